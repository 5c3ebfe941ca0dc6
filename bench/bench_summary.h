// The summary lines the benchmark programs print after their tables: for each
// run, the median of its repetitions' time per iteration (run with
// --benchmark_repetitions=N; without, the single repetition). Medians, not
// minima, because this machine is shared and its load varies.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace tapsmith::bench {

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  enum class Clock { kReal, kProcessor };
  explicit MedianReporter(Clock clock) : clock_(clock) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const double time = clock_ == Clock::kReal ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
      if (run.run_type == Run::RT_Iteration) {
        samples_[Key(run)].push_back(time);
      } else if (run.aggregate_name == "median") {
        medians_[Key(run)] = time;  // reported when only the aggregates are
      }
    }
  }

  // "function" or "function args", as the table names the run ("edit 10001").
  static std::string Key(const Run& run) {
    return run.run_name.function_name + (run.run_name.args.empty() ? "" : " " + run.run_name.args);
  }

  // The median time of a run in the table's unit; 0 when it did not run.
  double Median(const std::string& key) const {
    const auto given = medians_.find(key);
    if (given != medians_.end()) return given->second;
    const auto found = samples_.find(key);
    if (found == samples_.end() || found->second.empty()) return 0.0;
    std::vector<double> times = found->second;
    std::sort(times.begin(), times.end());
    const size_t middle = times.size() / 2;
    return times.size() % 2 ? times[middle] : 0.5 * (times[middle - 1] + times[middle]);
  }

 private:
  Clock clock_;
  std::map<std::string, std::vector<double>> samples_;
  std::map<std::string, double> medians_;
};

}  // namespace tapsmith::bench
