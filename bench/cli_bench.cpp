// Whole-process figures of dravelin-cli: the wall time of one question
// against that of /bin/true, run in pairs, and the CPU time of a batch of a
// million rows.
// Each iteration starts the program with its output going to /dev/null and
// reports the child's own time as the iteration's (manual) time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/goals.h"

namespace {

constexpr long kBatchRows = 1000000;

// One question against /bin/true, started in pairs, by wall time.
void BM_CliQuestion(benchmark::State& state) {
  RunPairs(state, {DRAVELIN_CLI_PATH, "size", "--bitrate", "512", "--channels", "4", "--days", "7"},
           {"/bin/true"}, &ChildTimes::wallSeconds);
}
BENCHMARK(BM_CliQuestion)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A batch file of kBatchRows rows, a third of each mode, with varied values;
// removed when the benchmark ends.
class BatchFile {
 public:
  BatchFile() {
    char name[] = "/tmp/dravelin-bench-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) {
      return;
    }
    close(fd);
    path_ = name;
    std::FILE* file = std::fopen(name, "w");
    if (file == nullptr) {
      return;
    }
    static const char* const kBitrates[] = {"256", "512", "768", "1024", "2048", "384.5", "4096"};
    std::uint64_t state = 7;
    const auto next = [&state](std::uint64_t range) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      return (state >> 33) % range;
    };
    std::fputs("mode,bitrate,channels,days,hours,minutes,gb,mb\n", file);
    for (long row = 0; row < kBatchRows; ++row) {
      const char* bitrate = kBitrates[next(7)];
      const unsigned channels = static_cast<unsigned>(1 + next(32));
      switch (row % 3) {
        case 0:
          std::fprintf(file, "size,%s,%u,%u,,,,\n", bitrate, channels,
                       static_cast<unsigned>(1 + next(90)));
          break;
        case 1:
          std::fprintf(file, "time,%s,%u,,,,%u,\n", bitrate, channels,
                       static_cast<unsigned>(100 + next(15900)));
          break;
        default:
          std::fprintf(file, "bitrate,,%u,,%u,,,%u\n", channels,
                       static_cast<unsigned>(1 + next(2000)),
                       static_cast<unsigned>(1000 + next(899000)));
          break;
      }
    }
    written_ = std::fclose(file) == 0;
  }
  ~BatchFile() {
    if (!path_.empty()) {
      std::remove(path_.c_str());
    }
  }
  BatchFile(const BatchFile&) = delete;
  BatchFile& operator=(const BatchFile&) = delete;

  const std::string& path() const { return path_; }
  bool written() const { return written_; }

 private:
  std::string path_;
  bool written_ = false;
};

// A million rows by the CPU time of the process that answers them: at most
// one second means at least a million rows a second on one core.
void BM_CliBatchMillionRows(benchmark::State& state) {
  static const BatchFile file;
  if (!file.written()) {
    state.SkipWithError("cannot write the batch file");
    return;
  }
  for (auto _ : state) {
    const ChildTimes times = RunChild({DRAVELIN_CLI_PATH, "batch", file.path()});
    if (!times.ok) {
      state.SkipWithError("the batch failed");
      return;
    }
    state.SetIterationTime(times.cpuSeconds);
  }
  state.counters["rows_per_cpu_s"] =
      benchmark::Counter(static_cast<double>(kBatchRows) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CliBatchMillionRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return RunWithGoals(argc, argv, [](GoalReporter& goals) {
    goals.AddPairedRatio("BM_CliQuestion", 1.2);
    goals.AddTime("BM_CliBatchMillionRows", 1e9);
  });
}
