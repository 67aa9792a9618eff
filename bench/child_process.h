// Whole-process figures for the benchmarks: runs a program and reports the
// child's own times, alone or paired with another program.
#pragma once

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/goals.h"

extern char** environ;

struct ChildTimes {
  bool ok = false;  // the program ran and exited with 0
  int status = -1;  // its exit status; -1 when it did not run or exit
  double wallSeconds = 0;
  double cpuSeconds = 0;  // user and system
  double peakBytes = 0;   // its largest resident set
};

// Runs `args` (the program's path first) in `environment` (null-terminated;
// this process's by default), with standard output and error going to
// /dev/null, and waits for it.
inline ChildTimes RunChild(const std::vector<std::string>& args,
                           char* const* environment = environ) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  ChildTimes times;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    return times;
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) {
    return times;
  }
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
  };
  times.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  times.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  times.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024;
  times.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  times.ok = times.status == 0;
  return times;
}

// Times `ours` against `theirs` in pairs: each iteration starts both, one
// right after the other and in alternating order. The iteration's time is
// the `time` of `ours` (&ChildTimes::wallSeconds or &ChildTimes::cpuSeconds),
// and the ratio of the two programs' totals of it goes to the counter that
// GoalReporter::AddPairedRatio reads. Returns the total wall time of `ours`;
// stops the benchmark with an error when either program fails.
inline double RunPairs(benchmark::State& state, const std::vector<std::string>& ours,
                       const std::vector<std::string>& theirs, double ChildTimes::*time,
                       char* const* environment = environ) {
  double oursTotal = 0;
  double theirsTotal = 0;
  double oursWall = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    const ChildTimes first = RunChild(oursFirst ? ours : theirs, environment);
    const ChildTimes second = RunChild(oursFirst ? theirs : ours, environment);
    const ChildTimes& oursRun = oursFirst ? first : second;
    const ChildTimes& theirsRun = oursFirst ? second : first;
    oursFirst = !oursFirst;
    if (!oursRun.ok || !theirsRun.ok) {
      state.SkipWithError(("cannot run " + (oursRun.ok ? theirs : ours).front()).c_str());
      return oursWall;
    }
    state.SetIterationTime(oursRun.*time);
    oursTotal += oursRun.*time;
    theirsTotal += theirsRun.*time;
    oursWall += oursRun.wallSeconds;
  }
  state.counters[GoalReporter::kPairedRatio] = oursTotal / theirsTotal;
  return oursWall;
}
