// A console reporter that remembers each benchmark's time per iteration, so that a benchmark
// program can print the ratio of ours to the reference at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quilla::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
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
    std::printf("ratio %-28s %6.2f  (throughput of ours / reference; goal >= %.2f)%s\n", label.c_str(), ratio, goal,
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
