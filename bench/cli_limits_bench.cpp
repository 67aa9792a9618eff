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

#if defined(DRAVELIN_HAVE_SQLITE) && DRAVELIN_HAVE_SQLITE
#include <sqlite3.h>

#include "tests/recordings/frigate_generator.h"
#endif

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

// Runs `command` once per iteration, which must end with `status`: the
// iteration's time is the child's CPU time; the counter peak_mb its peak
// memory in MB.
void MeasureChild(benchmark::State& state, const std::vector<std::string>& command, int status) {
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

// Measures `dravelin-cli plan ARGS FILE` on the case's file (MeasureChild).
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
  MeasureChild(state, command, status);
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

// 8 groups of 100,000 cameras, one camera per recorder: refused at the
// count of recorders before any is built.
std::string ManyRecorders() {
  std::string text = R"({"format":1,"groups":[)";
  for (int g = 0; g < 8; ++g) {
    text += g == 0 ? "" : ",";
    text += R"({"name":"g)" + std::to_string(g) +
            R"(","cameras":100000,"streams":[{"bitrate_kbps":1000,"retention_days":30}]})";
  }
  return text + R"(],"recorder":{"max_cameras":1},)" + kStorage;
}
// Recorders of one bay each, asked about ten million disks.
std::string OneBayRecorders() {
  return R"({"format":1,"groups":[{"name":"g","cameras":4,"streams":[{"bitrate_kbps":1000,)"
         R"("retention_days":30}]}],"recorder":{"max_cameras":4,"bays":1},)"
         R"("storage":{"disk_tb":8,"raid":"none","max_disks_per_array":1}})";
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
PLAN_FILE(refused_many_recorders, ManyRecorders, 1, "size");
PLAN_FILE(refused_disks_in_recorders, OneBayRecorders, 1, "time", "--disks", "10000000");

// ---- Recordings: `plan check --recordings` on the worst files of each kind ----

// The site the recordings are checked against: cameras by pattern and by
// name, as the warehouse example names them.
std::string RecordedSite() {
  return R"({"format":1,"name":"Warehouse","groups":[)"
         R"({"name":"Entrances","cameras":16,"camera_match":"entrance-*",)"
         R"("streams":[{"bitrate_kbps":4000,"retention_days":30}]},)"
         R"({"name":"Yard","cameras":8,"camera_names":["yard-1"],)"
         R"("streams":[{"bitrate_kbps":2000,"retention_days":30}]}],)"
         R"("storage":{"disk_tb":8,"raid":"raid6","max_disks_per_array":8,"hot_spares":1}})";
}

// The bytes of a recordings CSV file: at most kFileBytes, as a project.
constexpr std::size_t kRecordingsBytes = 16 * 1024 * 1024;
constexpr long long kDec1 = 1764547200;  // 2026-12-01T00:00:00Z

// `rows` of "camera,start,end,bytes" until the file is full.
template <class Row>
std::string CsvOf(Row row) {
  std::string text = "camera,start,end,bytes\n";
  for (std::size_t i = 0;; ++i) {
    const std::string next = row(i);
    if (next.empty() || text.size() + next.size() > kRecordingsBytes) {
      return text;
    }
    text += next;
  }
}

// 30 days of 10-minute segments of two cameras, then rows at the epoch and
// on the last day Unix seconds of 12 digits reach (in the year 33658).
std::string FarOffRows() {
  std::string text = CsvOf([](std::size_t i) -> std::string {
    if (i >= 2 * 30 * 144) {
      return {};
    }
    const long long start = kDec1 + static_cast<long long>(i / 2) * 600;
    return (i % 2 == 0 ? "entrance-1," : "yard-1,") + std::to_string(start) + "," +
           std::to_string(start + 600) + ",300000000\n";
  });
  return text + "entrance-1,0,3600,1000000000\nentrance-1,999999990000,999999999999,1000000000\n";
}
// 10,000 cameras, the most the recordings may name, each with rows until
// the file is full.
std::string ManyCameras() {
  return CsvOf([](std::size_t i) {
    const long long start = kDec1 + static_cast<long long>(i / 10000) * 3600;
    return "entrance-" + std::to_string(i % 10000) + "," + std::to_string(start) + "," +
           std::to_string(start + 3600) + ",1000000\n";
  });
}
// 100,000 cameras: refused at the 10,001st.
std::string TooManyCameras() {
  return CsvOf([](std::size_t i) -> std::string {
    if (i >= 100000) {
      return {};
    }
    return "camera-" + std::to_string(i) + "," + std::to_string(kDec1) + "," +
           std::to_string(kDec1 + 60) + ",1\n";
  });
}
// 5,000 cameras of 200-character names, checked against patterns of many
// stars: at the budget of the matching, 1e9 byte pairs.
std::string LongNames() {
  return CsvOf([](std::size_t i) -> std::string {
    if (i >= 5000) {
      return {};
    }
    std::string name = std::to_string(i);
    name = std::string(200 - name.size(), 'e') + name;
    return name + "," + std::to_string(kDec1) + "," + std::to_string(kDec1 + 86400 * 3) +
           ",1000000000\n";
  });
}
std::string StarsSite() {
  std::string text = R"({"format":1,"groups":[)";
  for (int g = 0; g < 5; ++g) {
    std::string pattern;
    for (int k = 0; k < 99; ++k) {
      pattern += "*e";
    }
    pattern += std::to_string(g);
    pattern.resize(200, '*');
    text += g == 0 ? "" : ",";
    text += R"({"name":"g)" + std::to_string(g) + R"(","cameras":1000,"camera_match":")" + pattern +
            R"(","streams":[{"bitrate_kbps":1000,"retention_days":30}]})";
  }
  return text + "]," + kStorage;
}
// The same export three times over: every row after the first copy an
// overlap.
std::string Tripled() {
  const std::string once = CsvOf([](std::size_t i) -> std::string {
    if (i >= 16 * 30 * 144) {
      return {};
    }
    const long long start = kDec1 + static_cast<long long>(i / 16) * 600;
    return "entrance-" + std::to_string(i % 16) + "," + std::to_string(start) + "," +
           std::to_string(start + 600) + ",300000000\n";
  });
  const std::string rows = once.substr(once.find('\n') + 1);
  return once + rows + rows;
}

#if defined(DRAVELIN_HAVE_SQLITE) && DRAVELIN_HAVE_SQLITE
// The generated cameras' site.
std::string DatabaseSite() {
  return R"({"format":1,"groups":[{"name":"Cameras","cameras":16,"camera_match":"cam*",)"
         R"("streams":[{"bitrate_kbps":4000,"retention_days":30}]}],)" +
         kStorage;
}

// A recorder's database of 16 cameras over 30 days in 60-second segments
// (691,200 rows), with one row at 9e14 s and one spanning 0 to 9e14 s.
std::string LargeDatabase(const std::string& path) {
  dravelin::plan::testing::GeneratorOptions o;
  o.cameras = 16;
  o.days = 30;
  o.segment_s = 60;
  if (!dravelin::plan::testing::WriteGeneratedFrigateDatabase(path, o).empty()) {
    return {};
  }
  sqlite3* db = nullptr;
  const bool ok =
      sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
      sqlite3_exec(db,
                   "INSERT INTO recordings (id, camera, path, start_time, end_time, duration, "
                   "segment_size) VALUES ('far', 'cam0', 'far', 9e14, 9e14 + 10, 10, 1), "
                   "('long', 'cam1', 'long', 0, 9e14, 9e14, 1);",
                   nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok ? path : std::string();
}
#endif

// Measures `dravelin-cli plan check PROJECT --recordings FILE` on the
// case's files (MeasureChild).
void BM_CheckRecordings(benchmark::State& state, const std::string& name, std::string (*site)(),
                        std::string (*recordings)(), int status) {
  static std::map<std::string, std::pair<std::string, std::string>> written;
  auto& [project, file] = written[name];
  if (project.empty()) {
    project = TheFiles().Write(name + ".json", site);
    file = TheFiles().Write(name + ".csv", recordings);
  }
  if (project.empty() || file.empty()) {
    state.SkipWithError("cannot write the files");
    return;
  }
  const std::vector<std::string> command = {DRAVELIN_CLI_PATH, "plan",         "check",
                                            project,           "--recordings", file};
  MeasureChild(state, command, status);
}

#define RECORDINGS_FILE(label, site, recordings, status)                         \
  BENCHMARK_CAPTURE(BM_CheckRecordings, label, #label, site, recordings, status) \
      ->UseManualTime()                                                          \
      ->Unit(benchmark::kMillisecond)                                            \
      ->Iterations(1)

RECORDINGS_FILE(recordings_far_off_rows, RecordedSite, FarOffRows, 0);
RECORDINGS_FILE(recordings_many_cameras, RecordedSite, ManyCameras, 0);
RECORDINGS_FILE(recordings_too_many_cameras, RecordedSite, TooManyCameras, 2);
RECORDINGS_FILE(recordings_long_names, StarsSite, LongNames, 0);
RECORDINGS_FILE(recordings_tripled, RecordedSite, Tripled, 0);
#if defined(DRAVELIN_HAVE_SQLITE) && DRAVELIN_HAVE_SQLITE
// The database is written in place by SQLite, not as a text.
void BM_CheckDatabase(benchmark::State& state) {
  static const std::string project = TheFiles().Write("database.json", DatabaseSite);
  static const std::string file = LargeDatabase(TheFiles().Path("frigate.db"));
  if (project.empty() || file.empty()) {
    state.SkipWithError("cannot write the files");
    return;
  }
  const std::vector<std::string> command = {DRAVELIN_CLI_PATH, "plan",         "check",
                                            project,           "--recordings", file};
  MeasureChild(state, command, 0);
}
BENCHMARK(BM_CheckDatabase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

}  // namespace

int main(int argc, char** argv) {
  return RunWithGoals(argc, argv, [](GoalReporter& goals) {
    for (const char* name :
         {"largest_text", "largest_json", "largest_csv", "largest_html", "largest_time_json",
          "refused_empty_groups", "refused_long_key", "refused_long_name", "refused_empty_objects",
          "refused_many_streams", "refused_wide_objects", "refused_many_recorders",
          "refused_disks_in_recorders"}) {
      const std::string full = std::string("BM_PlanFile/") + name;
      goals.AddTime(full, 2e9);
      goals.AddCounter(full, "peak_mb", 300);
    }
    std::vector<std::string> checks;
    for (const char* name :
         {"recordings_far_off_rows", "recordings_many_cameras", "recordings_too_many_cameras",
          "recordings_long_names", "recordings_tripled"}) {
      checks.push_back(std::string("BM_CheckRecordings/") + name);
    }
#if defined(DRAVELIN_HAVE_SQLITE) && DRAVELIN_HAVE_SQLITE
    checks.push_back("BM_CheckDatabase");
#endif
    for (const std::string& full : checks) {
      goals.AddTime(full, 2e9);
      goals.AddCounter(full, "peak_mb", 300);
    }
  });
}
