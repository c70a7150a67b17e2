// Parse throughput of CPageParser against pugixml on the same 48 KB element-only answer (with
// pugixml's default options and with parse_minimal: the page language has no entities), and
// the time CreatePageFromNode takes for a 200-row list page against the parse of that page.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "bench/common/ratio_reporter.h"
#include "core/page_parser.h"
#include "core/page_reader.h"

namespace {

using quilla::bench::Repeated;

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

// The parse of the 200-row list page, the unit the page building is measured in.
void BM_ParseListPage(benchmark::State& state) {
  const CUtf8String document(ListPage(200).c_str());
  for (auto _ : state) {
    CPageParser parser(document);
    std::unique_ptr<CPageNode> root(parser.Parse());
    benchmark::DoNotOptimize(root.get());
  }
}
BENCHMARK(BM_ParseListPage)->Apply(Repeated);

void BM_CreatePageFromNode(benchmark::State& state) {
  CPageParser parser(CUtf8String(ListPage(200).c_str()));
  std::unique_ptr<CPageNode> root(parser.Parse());
  for (auto _ : state) {
    std::unique_ptr<CPage> page(CreatePageFromNode(root.get()));
    benchmark::DoNotOptimize(page.get());
  }
}
BENCHMARK(BM_CreatePageFromNode)->Apply(Repeated);

}  // namespace

int main(int argc, char** argv) {
  quilla::bench::KeepHeapPages();
  benchmark::Initialize(&argc, argv);
  quilla::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("document: %zu bytes; list page: %zu bytes\n", Document().size(), ListPage(200).size());
  // Both parse the same bytes: the throughput ratio is the inverse ratio of the times.
  reporter.PrintRatio("CPageParser / pugixml default", "BM_PageParser", "BM_Pugixml/default", 1.2);
  reporter.PrintRatio("CPageParser / pugixml parse_minimal", "BM_PageParser", "BM_Pugixml/minimal", 1.0);
  reporter.PrintCost("page building / its parse", "BM_CreatePageFromNode", "BM_ParseListPage", 1.0);
  benchmark::Shutdown();
  return 0;
}
