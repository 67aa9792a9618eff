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

// Which time per iteration a goal reads: the CPU time of the benchmark's
// thread, or the time the benchmark reports itself (UseManualTime), such as
// the wall or CPU time of a child process.
enum class GoalClock { Cpu, Manual };

// The console output, then one line per goal: a ratio of two benchmarks'
// times per iteration, or one benchmark's time per iteration in
// nanoseconds, from the fastest repetitions and from the median ones, and
// whether the goal holds on the median ones (a single lucky repetition of
// either side moves the fastest).
class GoalReporter : public benchmark::ConsoleReporter {
 public:
  GoalReporter() : ConsoleReporter(OO_Tabular) {}

  // Goal: ours / theirs <= limit.
  void AddRatio(std::string ours, std::string theirs, double limit,
                GoalClock clock = GoalClock::Cpu) {
    m_goals.push_back({std::move(ours), std::move(theirs), limit, clock});
  }

  // Goal: the time of `name` <= limit nanoseconds.
  void AddTime(std::string name, double limit, GoalClock clock = GoalClock::Cpu) {
    m_goals.push_back({std::move(name), "", limit, clock});
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        const double toNanoseconds = 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        Times& times = m_times[run.run_name.function_name];
        times.cpu.push_back(run.GetAdjustedCPUTime() * toNanoseconds);
        times.manual.push_back(run.GetAdjustedRealTime() * toNanoseconds);
      }
    }
  }

  // Prints the goals whose benchmarks ran.
  void PrintGoals() const {
    std::printf("\nGoals (CPU time unless marked; fastest repetitions, then median ones):\n");
    for (const Goal& goal : m_goals) {
      const auto ours = Stats(goal.ours, goal.clock);
      if (ours.first <= 0) {
        continue;
      }
      const char* const marked = goal.clock == GoalClock::Manual ? " (own time)" : "";
      if (goal.theirs.empty()) {
        const std::string name = goal.ours + marked;
        std::printf("  %-42s %9.4g ns  %9.4g ns  goal <= %g ns: %s\n", name.c_str(), ours.first,
                    ours.second, goal.limit, ours.second <= goal.limit ? "holds" : "MISSED");
        continue;
      }
      const auto theirs = Stats(goal.theirs, goal.clock);
      if (theirs.first <= 0) {
        continue;
      }
      const double fastest = ours.first / theirs.first;
      const double median = ours.second / theirs.second;
      const std::string name = goal.ours + " / " + goal.theirs + marked;
      std::printf("  %-42s %9.3f     %9.3f     goal <= %g: %s\n", name.c_str(), fastest, median,
                  goal.limit, median <= goal.limit ? "holds" : "MISSED");
    }
  }

 private:
  struct Goal {
    std::string ours;
    std::string theirs;  // empty for a time goal
    double limit;
    GoalClock clock;
  };

  // A benchmark's times per iteration in nanoseconds, one per repetition.
  struct Times {
    std::vector<double> cpu;
    std::vector<double> manual;  // the adjusted real time: the manual time when one is set
  };

  // The fastest and the median time of benchmark `name` by `clock`; zeros
  // when it did not run.
  std::pair<double, double> Stats(const std::string& name, GoalClock clock) const {
    const auto it = m_times.find(name);
    if (it == m_times.end() || it->second.cpu.empty()) {
      return {0, 0};
    }
    std::vector<double> times = clock == GoalClock::Cpu ? it->second.cpu : it->second.manual;
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    const double median = n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    return {times.front(), median};
  }

  std::vector<Goal> m_goals;
  std::map<std::string, Times> m_times;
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
