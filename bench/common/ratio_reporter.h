// A console reporter that remembers each benchmark's CPU time per iteration (the machine is
// shared: time spent waiting for a core is not the code's), so that a benchmark program can
// print the ratio of ours to the reference at the end, and the settings that make such a
// comparison fair.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quilla::bench {

// The machine the benchmarks run on is shared: a benchmark given Repeated() runs seven times
// and the ratios take the fastest run.
inline double Fastest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }
inline void Repeated(benchmark::internal::Benchmark* b) {
  b->Repetitions(7)->ComputeStatistics("min", Fastest)->DisplayAggregatesOnly(true);
}

// Lets the heap keep its pages between iterations. Without it glibc gives a large freed block
// back to the system after every run, and whichever side frees the most pays a page fault per
// page on the next run instead of the work being measured. Called first in main.
inline void KeepHeapPages() {
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
  mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration && r.iterations > 0 && r.repetitions <= 1) {
        times_[r.benchmark_name()] = r.GetAdjustedCPUTime();
      } else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min") {
        // The fastest of the repetitions, under the benchmark's plain name.
        std::string name = r.benchmark_name();
        name = name.substr(0, name.find("/repeats:"));
        times_[name] = r.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints "ours / reference" as a throughput ratio (reference time / our time): 1.0 means as
  // fast as the reference, 0.5 half as fast.
  void PrintRatio(const std::string& label, const std::string& ours, const std::string& reference, double goal) const {
    const auto a = times_.find(ours);
    const auto b = times_.find(reference);
    if (a == times_.end() || b == times_.end() || a->second <= 0) return;
    const double ratio = b->second / a->second;
    std::printf("ratio %-36s %6.2f  (throughput of ours / reference; goal >= %.2f)%s\n", label.c_str(), ratio, goal,
                ratio >= goal ? "" : "  BELOW GOAL");
  }

  // Prints the time of ours over the reference's: how many reference runs one of ours costs.
  void PrintTimeRatio(const std::string& label, const std::string& ours, const std::string& reference) const {
    const auto a = times_.find(ours);
    const auto b = times_.find(reference);
    if (a == times_.end() || b == times_.end() || b->second <= 0) return;
    std::printf("ratio %-28s %8.2f  (time of ours / reference)\n", label.c_str(), a->second / b->second);
  }

  // Prints the time of ours in units of the reference's time (ours / reference): 40.0 means it
  // takes as long as 40 runs of the reference.
  void PrintCost(const std::string& label, const std::string& ours, const std::string& unit, double limit) const {
    const auto a = times_.find(ours);
    const auto b = times_.find(unit);
    if (a == times_.end() || b == times_.end() || b->second <= 0) return;
    const double cost = a->second / b->second;
    std::printf("cost  %-28s %8.2f  (time of ours / reference; goal <= %.2f)%s\n", label.c_str(), cost, limit,
                cost <= limit ? "" : "  ABOVE GOAL");
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace quilla::bench
