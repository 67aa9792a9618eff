// The benchmarks' goals, printed after the runs. Run with repetitions and
// --benchmark_enable_random_interleaving=true (scripts/bench does), so that
// the repetitions of the compared benchmarks alternate in one run over the
// same inputs.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The console output, then one line per goal: a ratio of two benchmarks'
// times per iteration, or one benchmark's time per iteration in
// nanoseconds, from the fastest repetitions and from the median ones, and
// whether the goal holds on the fastest ones. A repetition's time is the
// mean of many iterations, and a disturbance only ever adds to it; on a
// shared machine, whole periods of seconds run everything 1.3 to 1.7 times
// slower, which can move the median of either side but not the fastest
// undisturbed repetition. The median shows how disturbed the run was. A
// benchmark's time is its CPU time, or its
// manual time when it measures its own (UseManualTime: e.g. the CPU time of a
// child process).
class GoalReporter : public benchmark::ConsoleReporter {
 public:
  GoalReporter() : ConsoleReporter(OO_Tabular) {}

  // Goal: ours / theirs <= limit.
  void AddRatio(std::string ours, std::string theirs, double limit) {
    m_goals.push_back({std::move(ours), std::move(theirs), limit});
  }

  // Goal: the time of `name` <= limit nanoseconds.
  void AddTime(std::string name, double limit) { m_goals.push_back({std::move(name), "", limit}); }

  // Goal: the counter kPairedRatio of `name` <= limit. A benchmark that
  // times two things back to back in each iteration, in alternating order,
  // reports the ratio of their total times there; pairing already cancels
  // the machine's slow periods, so this goal is judged on the median
  // repetition.
  void AddPairedRatio(std::string name, double limit) {
    m_goals.push_back({std::move(name), std::string(kPairedRatio), limit});
  }

  static constexpr const char* kPairedRatio = "paired_ratio";

  // Goal: the counter `counter` of `name` <= limit, judged on its highest
  // repetition (for figures that a disturbance does not change, such as a
  // child's peak memory).
  void AddCounter(std::string name, std::string counter, double limit) {
    m_goals.push_back({std::move(name), std::move(counter), limit, true});
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        const double time = run.run_name.time_type == "manual_time" ? run.GetAdjustedRealTime()
                                                                    : run.GetAdjustedCPUTime();
        m_times[run.run_name.function_name].push_back(
            time / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9);
        if (const auto ratio = run.counters.find(kPairedRatio); ratio != run.counters.end()) {
          m_pairedRatios[run.run_name.function_name].push_back(ratio->second.value);
        }
        for (const auto& [counter, value] : run.counters) {
          m_counters[{run.run_name.function_name, counter}].push_back(value.value);
        }
      }
    }
  }

  // Prints the goals whose benchmarks ran.
  void PrintGoals() const {
    std::printf("\nGoals (CPU or manual time; fastest repetitions, then median ones):\n");
    for (const Goal& goal : m_goals) {
      if (goal.counter) {
        const auto it = m_counters.find({goal.ours, goal.theirs});
        if (it != m_counters.end()) {
          const double highest = *std::max_element(it->second.begin(), it->second.end());
          const std::string name = goal.ours + " " + goal.theirs;
          std::printf("  %-42s %9.1f (highest)  goal <= %g: %s\n", name.c_str(), highest,
                      goal.limit, highest <= goal.limit ? "holds" : "MISSED");
        }
        continue;
      }
      if (goal.theirs == kPairedRatio) {
        const auto it = m_pairedRatios.find(goal.ours);
        if (it != m_pairedRatios.end()) {
          const auto ratio = LowestAndMedian(it->second);
          const std::string name = goal.ours + " (paired)";
          std::printf("  %-42s %9.3f     %9.3f     goal <= %g: %s\n", name.c_str(), ratio.first,
                      ratio.second, goal.limit, ratio.second <= goal.limit ? "holds" : "MISSED");
        }
        continue;
      }
      const auto ours = Stats(goal.ours);
      if (ours.first <= 0) {
        continue;
      }
      if (goal.theirs.empty()) {
        std::printf("  %-42s %9.1f ns  %9.1f ns  goal <= %g ns: %s\n", goal.ours.c_str(),
                    ours.first, ours.second, goal.limit,
                    ours.first <= goal.limit ? "holds" : "MISSED");
        continue;
      }
      const auto theirs = Stats(goal.theirs);
      if (theirs.first <= 0) {
        continue;
      }
      const double fastest = ours.first / theirs.first;
      const double median = ours.second / theirs.second;
      const std::string name = goal.ours + " / " + goal.theirs;
      std::printf("  %-42s %9.3f     %9.3f     goal <= %g: %s\n", name.c_str(), fastest, median,
                  goal.limit, fastest <= goal.limit ? "holds" : "MISSED");
    }
  }

 private:
  struct Goal {
    std::string ours;
    std::string theirs;  // empty for a time goal; kPairedRatio for a paired ratio;
                         // the counter's name for a counter goal
    double limit;
    bool counter = false;
  };

  // The fastest and the median time of benchmark `name`; zeros when it did
  // not run.
  std::pair<double, double> Stats(const std::string& name) const {
    const auto it = m_times.find(name);
    if (it == m_times.end() || it->second.empty()) {
      return {0, 0};
    }
    return LowestAndMedian(it->second);
  }

  // The lowest and the median of `values`, which is not empty.
  static std::pair<double, double> LowestAndMedian(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    const double median = n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    return {times.front(), median};
  }

  std::vector<Goal> m_goals;
  std::map<std::string, std::vector<double>> m_times;
  std::map<std::string, std::vector<double>> m_pairedRatios;
  std::map<std::pair<std::string, std::string>, std::vector<double>> m_counters;
};

// The main function of a benchmark executable whose goals `add` declares on
// the reporter.
template <typename AddGoals>
int RunWithGoals(int argc, char** argv, AddGoals add) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  GoalReporter reporter;
  add(reporter);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintGoals();
  benchmark::Shutdown();
  return 0;
}
