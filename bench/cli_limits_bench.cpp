// Whole-process figures of `dravelin-cli plan` on the largest project files
// the reader takes and on hostile files it refuses: the CPU time and the
// peak memory of each run. Goal: every file within the reader's limits,
// accepted or refused, is answered in at most 2 s of CPU and 300 MB.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/goals.h"

namespace {

constexpr std::size_t kFileBytes = 16 * 1024 * 1024;  // the reader's largest file

std::string Repeat(const std::string& text, std::size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) {
    out += text;
  }
  return out;
}

// `head`, then as many of item(i) as fit in kFileBytes together with `tail`,
// separated by commas (at most `limit` of them), then `tail`.
template <class Item>
std::string Filled(const std::string& head, Item item, const std::string& tail, std::size_t limit) {
  std::string text = head;
  for (std::size_t i = 0; i < limit; ++i) {
    std::string next = i == 0 ? "" : ",";
    next += item(i);
    if (text.size() + next.size() + tail.size() > kFileBytes) {
      break;
    }
    text += next;
  }
  return text + tail;
}

const std::string kStorage =
    R"("storage":{"disk_tb":8,"raid":"raid60","raid_set_size":8,"max_disks_per_array":64,)"
    R"("hot_spares":1,"reserve_percent":5,"bays_per_recorder":24}})";

// The largest legal project: 20,000 groups (one estimated stream each,
// with every key) whose names are as long as the file allows, in
// four-byte characters.
std::string LargestProject() {
  const std::string stream =
      R"({"resolution":"2688x1520","fps":15,"codec":"h265","scene_activity":"low",)"
      R"("smart_factor":0.6,"audio_kbps":64,"estimate":"high","recording":{"mode":"event",)"
      R"("activity_percent":25,"pre_record_s":5,"post_record_s":5,"events_per_hour":2},)"
      R"("retention_days":31})";
  const std::string emoji = "\xF0\x9F\x98\x80";
  const std::string head = R"({"format":1,"name":")" + Repeat(emoji, 200) + R"(","groups":[)";
  for (std::size_t characters = 195;; --characters) {
    const std::string name = Repeat(emoji, characters);
    std::string text = head;
    for (std::size_t i = 0; i < 20000; ++i) {
      char number[8];
      std::snprintf(number, sizeof number, "%05zu", i);
      text += i == 0 ? "{" : ",{";
      text += R"("name":")";
      text += name;
      text += number;
      text += R"(","cameras":1,"streams":[)";
      text += stream;
      text += "]}";
    }
    text += "]," + kStorage;
    if (text.size() <= kFileBytes) {
      return text;
    }
  }
}

// The project files, written once into a temporary folder that is removed
// at the end.
class Files {
 public:
  Files() {
    char name[] = "/tmp/dravelin-limits-XXXXXX";
    if (mkdtemp(name) == nullptr) {
      return;
    }
    folder_ = name;
  }
  ~Files() {
    if (!folder_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(folder_, ignored);
    }
  }
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // The path of a file holding text() under `name`; empty when it cannot be
  // written. The text is made in a child process, so that this one stays
  // small: a child started from it counts this process's memory in its own
  // peak.
  std::string Write(const std::string& name, std::string (*text)()) const {
    if (folder_.empty()) {
      return {};
    }
    const std::string path = folder_ + "/" + name;
    const pid_t pid = fork();
    if (pid == 0) {
      std::ofstream out(path, std::ios::binary);
      out << text();
      _exit(out.flush() ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      return {};
    }
    return path;
  }
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

 private:
  std::string folder_;
};

const Files& TheFiles() {
  static const Files files;
  return files;
}

// Runs `dravelin-cli plan ARGS FILE` on the case's file: the iteration's
// time is the child's CPU time; the counter peak_mb its peak memory in MB.
void BM_PlanFile(benchmark::State& state, const std::string& name, std::string (*text)(),
                 std::vector<std::string> args, int status) {
  static std::map<std::string, std::string> written;
  std::string& path = written[name];
  if (path.empty()) {
    path = TheFiles().Write(name + ".json", text);
  }
  if (path.empty()) {
    state.SkipWithError("cannot write the project file");
    return;
  }
  std::vector<std::string> command = {DRAVELIN_CLI_PATH, "plan"};
  command.insert(command.end(), args.begin(), args.end());
  command.push_back(path);
  for (std::string& arg : command) {
    if (arg == "REPORT") {
      arg = TheFiles().Path(name + ".html");
    }
  }
  double peak = 0;
  for (auto _ : state) {
    const ChildTimes times = RunChild(command);
    if (times.status != status) {
      state.SkipWithError(("exit status " + std::to_string(times.status)).c_str());
      return;
    }
    state.SetIterationTime(times.cpuSeconds);
    peak = std::max(peak, times.peakBytes);
  }
  state.counters["peak_mb"] = peak / 1e6;
}

std::string EmptyGroups() {
  return Filled(R"({"format":1,"groups":[)", [](std::size_t) { return std::string("{}"); }, "]}",
                SIZE_MAX);
}
std::string LongKey() {
  return R"({"format":1,")" + std::string(kFileBytes - 20, 'k') + R"(":1})";
}
std::string LongName() {
  return R"({"format":1,"name":")" + std::string(kFileBytes - 40, 'n') + R"(","groups":[]})";
}
// Values nested to stay within every array's limit: refused at the count
// of values.
std::string EmptyObjects() {
  const std::string inner = "[" + Repeat("{},", 19999) + "{}]";
  return Filled(R"({"format":1,"x":[)", [&](std::size_t) { return inner; }, "]}", 20000);
}
// 20,000 groups of 16 streams: read whole, refused at the streams' count.
std::string ManyStreams() {
  const std::string stream = R"({"bitrate_kbps":1,"retention_days":1})";
  const std::string streams = stream + Repeat("," + stream, 15);
  return Filled(R"({"format":1,"groups":[)",
                [&](std::size_t i) {
                  std::string group = R"({"name":"g)";
                  group += std::to_string(i);
                  group += R"(","cameras":1,"streams":[)";
                  group += streams;
                  group += "]}";
                  return group;
                },
                "]," + kStorage, 20000);
}
// Objects of 64 keys of 64 bytes (unknown keys): read whole, refused at
// the first.
std::string WideObjects() {
  std::string object = "{";
  for (int k = 0; k < 64; ++k) {
    char key[80];
    std::snprintf(key, sizeof key, "%s\"%062d\":1", k == 0 ? "" : ",", k);
    object += key;
  }
  object += "}";
  std::string inner = "[";
  inner += object;
  inner += Repeat("," + object, 199);
  inner += "]";
  return Filled(R"({"format":1,"x":[)", [&](std::size_t) { return inner; }, "]}", 20000);
}

#define PLAN_FILE(label, text, status, ...)                                                  \
  BENCHMARK_CAPTURE(BM_PlanFile, label, #label, text, std::vector<std::string>{__VA_ARGS__}, \
                    status)                                                                  \
      ->UseManualTime()                                                                      \
      ->Unit(benchmark::kMillisecond)                                                        \
      ->Iterations(1)

PLAN_FILE(largest_text, LargestProject, 0, "size");
PLAN_FILE(largest_json, LargestProject, 0, "size", "--json");
PLAN_FILE(largest_csv, LargestProject, 0, "size", "--csv");
PLAN_FILE(largest_html, LargestProject, 0, "size", "--html", "REPORT");
PLAN_FILE(largest_time_json, LargestProject, 0, "time", "--disks", "1000", "--json");
PLAN_FILE(refused_empty_groups, EmptyGroups, 2, "size");
PLAN_FILE(refused_long_key, LongKey, 2, "size");
PLAN_FILE(refused_long_name, LongName, 2, "size");
PLAN_FILE(refused_empty_objects, EmptyObjects, 2, "size");
PLAN_FILE(refused_many_streams, ManyStreams, 2, "size");
PLAN_FILE(refused_wide_objects, WideObjects, 2, "size");

}  // namespace

int main(int argc, char** argv) {
  return RunWithGoals(argc, argv, [](GoalReporter& goals) {
    for (const char* name :
         {"largest_text", "largest_json", "largest_csv", "largest_html", "largest_time_json",
          "refused_empty_groups", "refused_long_key", "refused_long_name", "refused_empty_objects",
          "refused_many_streams", "refused_wide_objects"}) {
      const std::string full = std::string("BM_PlanFile/") + name;
      goals.AddTime(full, 2e9);
      goals.AddCounter(full, "peak_mb", 300);
    }
  });
}
