// The start of the desktop program against that of a bare dialog: each
// iteration runs one start program (qt_start_program.cpp) from exec until it
// has painted its window and ended, on Qt's offscreen platform (or the one
// named by $DRAVELIN_START_PLATFORM, e.g. xcb under Xvfb), with its output
// discarded. The time reported is the child's CPU time (user and system),
// as manual time.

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

void RunStart(benchmark::State& state, const char* program) {
  std::vector<std::string> environment = ChildEnvironment();
  std::vector<char*> envp;
  for (std::string& entry : environment) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);
  double wall = 0;
  for (auto _ : state) {
    const ChildTimes run = RunChild({program}, envp.data());
    if (!run.ok) {
      state.SkipWithError("the start program failed");
      break;
    }
    state.SetIterationTime(run.cpuSeconds);
    wall += run.wallSeconds;
  }
  state.counters["wall_ms"] = benchmark::Counter(wall * 1e3, benchmark::Counter::kAvgIterations);
}

void BM_DravelinStart(benchmark::State& state) {
  RunStart(state, DRAVELIN_START_CALCULATOR_PROGRAM);
}
BENCHMARK(BM_DravelinStart)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BareDialogStart(benchmark::State& state) {
  RunStart(state, DRAVELIN_START_BARE_PROGRAM);
}
BENCHMARK(BM_BareDialogStart)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunWithGoals(argc, argv, [](GoalReporter& goals) {
    goals.AddRatio("BM_DravelinStart", "BM_BareDialogStart", 1.2);
  });
}
