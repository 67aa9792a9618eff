// The start of the desktop program against that of a bare dialog: each
// iteration runs one start program (qt_start_program.cpp) from exec until it
// has painted its window and ended, on Qt's offscreen platform (or the one
// named by $DRAVELIN_START_PLATFORM, e.g. xcb under Xvfb), with its output
// discarded. The time reported is the child's CPU time (user and system),
// as manual time.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/goals.h"

extern char** environ;

namespace {

double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
}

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

struct ChildRun {
  bool ok = false;
  double cpuSeconds = 0;
  double wallSeconds = 0;
};

// Runs `program` without arguments in `environment`, its standard output and
// error going to /dev/null, and waits for it. ok when it exited with 0.
ChildRun RunChild(const char* program, std::vector<std::string>& environment) {
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (std::string& entry : environment) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);
  std::string name = program;
  char* argv[] = {name.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  ChildRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    return run;
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) {
    return run;
  }
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

void RunStart(benchmark::State& state, const char* program) {
  std::vector<std::string> environment = ChildEnvironment();
  double wall = 0;
  for (auto _ : state) {
    const ChildRun run = RunChild(program, environment);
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
