// The start of the desktop program against that of a bare dialog: each
// iteration runs both start programs (qt_start_program.cpp), each from exec
// until it has painted its window and ended, on Qt's offscreen platform (or
// the one named by $DRAVELIN_START_PLATFORM, e.g. xcb under Xvfb), with its
// output discarded. The times are the children's CPU times (user and
// system).

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/child_process.h"
#include "bench/goals.h"

namespace {

// The environment of this process with QT_QPA_PLATFORM set to
// $DRAVELIN_START_PLATFORM, or to "offscreen" when that is unset.
std::vector<std::string> ChildEnvironment() {
  constexpr std::string_view kPlatformVariable = "QT_QPA_PLATFORM=";
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!std::string_view(*entry).starts_with(kPlatformVariable)) {
      environment.emplace_back(*entry);
    }
  }
  const char* platform = std::getenv("DRAVELIN_START_PLATFORM");
  environment.push_back(std::string(kPlatformVariable) +
                        (platform != nullptr && *platform != '\0' ? platform : "offscreen"));
  return environment;
}

// The desktop program's start against the bare dialog's, started in pairs,
// by CPU time; the program's wall time is shown as a counter.
void BM_DravelinStart(benchmark::State& state) {
  std::vector<std::string> environment = ChildEnvironment();
  std::vector<char*> envp;
  for (std::string& entry : environment) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);
  const double wall = RunPairs(state, {DRAVELIN_START_CALCULATOR_PROGRAM},
                               {DRAVELIN_START_BARE_PROGRAM}, &ChildTimes::cpuSeconds, envp.data());
  state.counters["wall_ms"] = benchmark::Counter(wall * 1e3, benchmark::Counter::kAvgIterations);
}
// Each iteration takes about a tenth of a second: a longer repetition
// averages over more pairs.
BENCHMARK(BM_DravelinStart)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  return RunWithGoals(argc, argv,
                      [](GoalReporter& goals) { goals.AddPairedRatio("BM_DravelinStart", 1.2); });
}
