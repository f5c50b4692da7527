#pragma once
// A console reporter that also keeps each benchmark's items per second, so that a
// benchmark program can print the ratios of its pairs from the same run (the goals are
// ratios, never absolute times). With --benchmark_repetitions the median is used.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class Ratio_Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      auto rate = run.counters.find("items_per_second");
      if (run.error_occurred || rate == run.counters.end()) continue;
      const std::string name = run.run_name.str();
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      if (median || !medians_.count(name)) rates_[name] = rate->second.value;
      if (median) medians_[name] = true;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Items per second of a benchmark (by its full name, "BM_Load/rules:0"), 0 if it did
  // not run.
  double Rate(const std::string& name) const {
    auto it = rates_.find(name);
    return it == rates_.end() ? 0 : it->second;
  }

  // "what: 2.31 (goal >= 2)" for rate(a) / rate(b); nothing when either did not run.
  void Print_Ratio(const char* what, const std::string& a, const std::string& b,
                   const char* goal) const {
    if (Rate(a) == 0 || Rate(b) == 0) return;
    std::printf("  %-58s %6.2f  %s\n", what, Rate(a) / Rate(b), goal);
  }
  void Print_Rate(const char* what, const std::string& a, const char* goal) const {
    if (Rate(a) == 0) return;
    std::printf("  %-58s %6.2f M/s  %s\n", what, Rate(a) / 1e6, goal);
  }

 private:
  std::map<std::string, double> rates_;
  std::map<std::string, bool> medians_;
};

}  // namespace bench
