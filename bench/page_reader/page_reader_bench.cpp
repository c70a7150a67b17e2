// Parse throughput of CPageParser against pugixml on the same 48 KB element-only answer, and
// the time CreatePageFromNode takes for a 200-row list page. Prints the throughput ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "core/page_parser.h"
#include "core/page_reader.h"

namespace {

std::string ListItem(int i) {
  const std::string n = std::to_string(i);
  return "<listItem><actionCode>QXR?T=1&amp;SA=" + n + "</actionCode><shortLabel>\xE8\xA1\x8C\xE6\x83\x85 " + n +
         "</shortLabel><commandType>1</commandType><getVar><varName>CODE</varName><varValue>60" + n +
         "</varValue></getVar></listItem>";
}

std::string ListPage(int rows) {
  std::string page = "<list><pageCode>QXR</pageCode><pageTitle>\xE8\xA1\x8C\xE6\x83\x85</pageTitle>"
                     "<pageType>2</pageType><bufferType>0</bufferType><url>QXR?T=1</url>"
                     "<at><tl>L</tl><tm>M</tm><ct>C</ct><nt>N</nt></at>"
                     "<zvkAction><n>START</n><k>\xE9\xA6\x96\xE9\xA1\xB5</k></zvkAction>"
                     "<setVar><a>_SA</a><b>600000</b></setVar>";
  for (int i = 0; i < rows; ++i) page += ListItem(i);
  return page + "</list>";
}

// A page answer of about 48 KB.
const std::string& Document() {
  static const std::string document = [] {
    std::string d = "<mypack><package><type>1</type>";
    int rows = 0;
    while (ListPage(rows).size() + 40 < 48 * 1024) ++rows;
    d += ListPage(rows - 1) + "</package></mypack>";
    return d;
  }();
  return document;
}

void BM_PageParser(benchmark::State& state) {
  const CUtf8String document(Document().c_str());
  for (auto _ : state) {
    CPageParser parser(document);
    std::unique_ptr<CPageNode> root(parser.Parse());
    benchmark::DoNotOptimize(root.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Document().size()));
}
// The machine the benchmarks run on is shared: the ratio compares the fastest of several runs.
double Fastest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }
void Repeated(benchmark::internal::Benchmark* b) {
  b->Repetitions(7)->ComputeStatistics("min", Fastest)->DisplayAggregatesOnly(true);
}

BENCHMARK(BM_PageParser)->Apply(Repeated);

void BM_Pugixml(benchmark::State& state, unsigned options) {
  const std::string& document = Document();
  for (auto _ : state) {
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(document.data(), document.size(), options);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document.size()));
}
BENCHMARK_CAPTURE(BM_Pugixml, default, pugi::parse_default)->Apply(Repeated);
BENCHMARK_CAPTURE(BM_Pugixml, minimal, pugi::parse_minimal)->Apply(Repeated);

void BM_CreatePageFromNode(benchmark::State& state) {
  CPageParser parser(CUtf8String(ListPage(200).c_str()));
  std::unique_ptr<CPageNode> root(parser.Parse());
  for (auto _ : state) {
    std::unique_ptr<CPage> page(CreatePageFromNode(root.get()));
    benchmark::DoNotOptimize(page.get());
  }
}
BENCHMARK(BM_CreatePageFromNode);

// Keeps the fastest time of every repeated benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") {
        std::string name = run.benchmark_name();
        name = name.substr(0, name.find("/repeats:"));
        fastest[name] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> fastest;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("document: %zu bytes\n", Document().size());
  // Both parse the same bytes: the throughput ratio is the inverse ratio of the times.
  const double ours = reporter.fastest["BM_PageParser"];
  for (const char* other : {"BM_Pugixml/default", "BM_Pugixml/minimal"}) {
    const double theirs = reporter.fastest[other];
    if (ours > 0 && theirs > 0) {
      std::printf("throughput ratio CPageParser / pugixml (%s): %.2f (goal: at least 0.50)\n", other + 11,
                  theirs / ours);
    }
  }
  benchmark::Shutdown();
  return 0;
}
