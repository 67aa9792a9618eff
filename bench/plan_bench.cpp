// The planner on a generated project of 10,000 groups: solving each
// question, and reading and writing its project file. Goals: solving in
// under 10 ms on one core; a site of 10,000 groups and about 100,000 cameras
// with recorders, links, risk and cost in under 20 ms; one array's risk in
// under 10 us; the cameras of such a site to recorders in a few ms; a
// recordings CSV file read at at least 2 million rows a second on one core
// and a recorder's database at at least 1 million, in memory that grows with
// the cameras and days, never with the rows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#if defined(DRAVELIN_HAVE_SQLITE) && DRAVELIN_HAVE_SQLITE
#include <sqlite3.h>
#include <unistd.h>
#endif

#include "plan/ask.h"
#include "plan/recorders.h"
#include "plan/risk.h"
#include "project/project_file.h"
#include "recordings/frigate.h"
#include "recordings/recordings.h"
#include "report/report.h"
#include "tests/recordings/recordings_generator.h"

#if defined(__unix__)
#include <sys/resource.h>
#endif

namespace {

using namespace dravelin::plan;
using namespace dravelin::report;

// 10,000 groups of 1 to 64 cameras; every third group has a sub-stream, and
// the recording modes and retentions vary.
const Project& Generated() {
  static const Project project = [] {
    Project p;
    p.name = "Generated";
    for (int g = 0; g < 10000; ++g) {
      Group group;
      group.name = "Group " + std::to_string(g);
      group.cameras = 1 + g % 64;
      Stream main;
      main.bitrate_kbps = 1024 + (g % 29) * 256;
      main.retention_days = 7 + g % 84;
      switch (g % 3) {
        case 0:
          break;
        case 1:
          main.recording.mode = RecordingMode::kSchedule;
          main.recording.hours_per_day = 6 + g % 18;
          break;
        default:
          main.recording.mode = RecordingMode::kEvent;
          main.recording.activity_percent = 5 + g % 60;
          main.recording.pre_record_s = 5;
          main.recording.post_record_s = 10;
          main.recording.events_per_hour = g % 12;
          break;
      }
      group.streams.push_back(main);
      if (g % 3 == 0) {
        Stream sub;
        sub.bitrate_kbps = 384;
        sub.retention_days = 90;
        group.streams.push_back(sub);
      }
      p.groups.push_back(group);
    }
    p.storage.disk_size = 20;
    p.storage.raid = RaidLevel::kRaid6;
    p.storage.max_disks_per_array = 12;
    p.storage.hot_spares = 8;
    p.storage.reserve_percent = 5;
    p.storage.bays_per_recorder = 36;
    return p;
  }();
  return project;
}

// The generated site cut to about 100,000 cameras (1 to 20 per group), on
// recorders of 64 cameras, 320 Mbps of ingest, 36 bays and a 1 Gbps
// interface with live viewing, an uplink on every fifth group, disk ratings
// and prices: the whole path.
const Project& GeneratedSite() {
  static const Project project = [] {
    Project p = Generated();
    std::int64_t cameras = 0;
    for (std::size_t g = 0; g < p.groups.size(); ++g) {
      p.groups[g].cameras = 1 + static_cast<std::int64_t>(g * 7 % 20);
      cameras += p.groups[g].cameras;
      if (g % 5 == 0) {
        p.groups[g].uplink_mbps = 1000;
      }
    }
    p.storage.hot_spares = 0;
    p.storage.workload_tb_per_year = 550;
    Recorder r;
    r.max_cameras = 64;
    r.max_ingest_mbps = 320;
    r.bays = 36;
    r.nic_mbps = 1000;
    r.hot_spares = 1;
    r.viewing_streams = 4;
    r.viewing_kbps = 2048;
    p.recorder = r;
    Cost c;
    c.currency = "EUR";
    c.disk_price = 450;
    c.recorder_price = 2500;
    c.camera_price = 120;
    c.disk_watts = 7;
    c.recorder_watts = 60;
    c.kwh_price = 0.3;
    p.cost = c;
    return p;
  }();
  return project;
}

// Goal: the whole path of the site in under 20 ms on one core.
void BM_PlanSite(benchmark::State& state) {
  const Project& p = GeneratedSite();
  std::size_t recorders = 0;
  for (auto _ : state) {
    auto plan = Ask(p, Question::kSize, {});
    if (!plan) {
      state.SkipWithError(plan.error().message.c_str());
      break;
    }
    recorders = plan->recorders->list.size();
    benchmark::DoNotOptimize(plan);
  }
  std::int64_t cameras = 0;
  for (const Group& g : p.groups) {
    cameras += g.cameras;
  }
  state.counters["cameras"] = static_cast<double>(cameras);
  state.counters["recorders"] = static_cast<double>(recorders);
}
BENCHMARK(BM_PlanSite)->Unit(benchmark::kMillisecond);

void BM_PlanSize(benchmark::State& state) {
  const Project& p = Generated();
  for (auto _ : state) {
    auto plan = Ask(p, Question::kSize, {});
    benchmark::DoNotOptimize(plan);
  }
}
BENCHMARK(BM_PlanSize)->Unit(benchmark::kMillisecond);

void BM_PlanTime(benchmark::State& state) {
  const Project& p = Generated();
  StorageChoice disks;
  disks.disks = 2000;
  for (auto _ : state) {
    auto plan = Ask(p, Question::kTime, disks);
    benchmark::DoNotOptimize(plan);
  }
}
BENCHMARK(BM_PlanTime)->Unit(benchmark::kMillisecond);

void BM_PlanBitrate(benchmark::State& state) {
  const Project& p = Generated();
  StorageChoice disks;
  disks.disks = 2000;
  for (auto _ : state) {
    auto plan = Ask(p, Question::kBitrate, disks);
    benchmark::DoNotOptimize(plan);
  }
}
BENCHMARK(BM_PlanBitrate)->Unit(benchmark::kMillisecond);

void BM_WriteProject(benchmark::State& state) {
  const Project& p = Generated();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = WriteProject(p);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteProject)->Unit(benchmark::kMillisecond);

void BM_ReadProject(benchmark::State& state) {
  const std::string text = WriteProject(Generated());
  for (auto _ : state) {
    auto project = ReadProject(text);
    if (!project) {
      state.SkipWithError(project.error().message.c_str());
      break;
    }
    benchmark::DoNotOptimize(project);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadProject)->Unit(benchmark::kMillisecond);

void BM_JsonReport(benchmark::State& state) {
  const auto plan = Ask(Generated(), Question::kSize, {});
  for (auto _ : state) {
    const std::string text = JsonReport(*plan);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_JsonReport)->Unit(benchmark::kMillisecond);

// The risk of one array: a RAID 6 of 12 disks of 20 TB, a RAID 5 of 8 of
// 8 TB and a RAID 60 of 24 in sets of 8, at the default reliability figures.
// Goal: one array's risk in under 10 us.
void BM_ArrayRisk(benchmark::State& state) {
  ArrayShape shape;
  switch (state.range(0)) {
    case 5:
      shape = {RaidLevel::kRaid5, 8, 0, 8e12};
      break;
    case 6:
      shape = {RaidLevel::kRaid6, 12, 0, 20e12};
      break;
    default:
      shape = {RaidLevel::kRaid60, 24, 8, 20e12};
      break;
  }
  const DiskReliability disks;
  for (auto _ : state) {
    ArrayRisk risk = RiskOf(shape, disks);
    benchmark::DoNotOptimize(risk);
  }
}
BENCHMARK(BM_ArrayRisk)->Arg(5)->Arg(6)->Arg(60)->Unit(benchmark::kMicrosecond);

// Times AssignCameras on `groups` and reports the cameras, the recorders
// and the lower bound beside the time.
void TimeAssignment(benchmark::State& state, const std::vector<GroupLoad>& groups,
                    const RecorderLimits& limits, std::int64_t cameras) {
  std::size_t recorders = 0;
  std::int64_t lower_bound = 0;
  for (auto _ : state) {
    auto assignment = AssignCameras(groups, limits);
    if (!assignment) {
      state.SkipWithError(assignment.error().message.c_str());
      break;
    }
    recorders = assignment->recorders.size();
    lower_bound = assignment->lower_bound;
    benchmark::DoNotOptimize(assignment);
  }
  state.counters["cameras"] = static_cast<double>(cameras);
  state.counters["recorders"] = static_cast<double>(recorders);
  state.counters["lower_bound"] = static_cast<double>(lower_bound);
}

// 10,000 groups of 1 to 20 cameras (about 105,000), peaks of 1 to 12 Mbps,
// averages of a third to all of the peak, 7 to 90 days kept; recorders of
// 64 cameras, 320 Mbps of ingest, a 1 Gbps link and 100 TB.
void BM_AssignCameras(benchmark::State& state) {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (int g = 0; g < 10000; ++g) {
      std::string name = "Group ";
      name += std::to_string(g);
      n.push_back(name);
    }
    return n;
  }();
  std::vector<GroupLoad> groups;
  std::int64_t cameras = 0;
  for (int g = 0; g < 10000; ++g) {
    GroupLoad load;
    load.name = names[static_cast<std::size_t>(g)];
    load.cameras = 1 + (g * 7) % 20;
    load.peak_bps = 1e6 + ((g * 37) % 45) * 0.25e6;
    load.average_bps = load.peak_bps * (1 + g % 3) / 3;
    load.stored_bytes = load.average_bps / 8 * 86400 * (7 + (g * 13) % 84);
    cameras += load.cameras;
    groups.push_back(load);
  }
  RecorderLimits limits;
  limits.max_cameras = 64;
  limits.max_ingest_bps = 320e6;
  limits.max_link_bps = 1e9;
  limits.max_stored_bytes = 100e12;
  TimeAssignment(state, groups, limits, cameras);
}
BENCHMARK(BM_AssignCameras)->Unit(benchmark::kMillisecond);

// Groups that fit side by side only when split and mixed: 6,000 groups,
// in turn 20 cameras of 2 Mbps (most of a recorder's cameras) and 9 of
// 15 Mbps (most of its ingest), on recorders of 32 cameras and 200 Mbps.
// Kept whole, each group takes a recorder of its own; split, the first
// fit spreads them (a site too large for the search).
void BM_AssignCamerasSplit(benchmark::State& state) {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (int g = 0; g < 6000; ++g) {
      n.push_back("Group " + std::to_string(g));
    }
    return n;
  }();
  std::vector<GroupLoad> groups;
  std::int64_t cameras = 0;
  for (int g = 0; g < 6000; ++g) {
    GroupLoad load;
    load.name = names[static_cast<std::size_t>(g)];
    load.cameras = g % 2 == 0 ? 20 : 9;
    load.peak_bps = g % 2 == 0 ? 2e6 : 15e6;
    load.average_bps = load.peak_bps;
    load.stored_bytes = load.average_bps / 8 * 86400 * 30;
    cameras += load.cameras;
    groups.push_back(load);
  }
  RecorderLimits limits;
  limits.max_cameras = 32;
  limits.max_ingest_bps = 200e6;
  TimeAssignment(state, groups, limits, cameras);
}
BENCHMARK(BM_AssignCamerasSplit)->Unit(benchmark::kMillisecond);

// The peak resident memory of the process so far, in bytes (0 where unknown).
double PeakMemory() {
#if defined(__unix__)
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024;
#else
  return 0;
#endif
}

// 1,000 cameras over 30 days in 10-minute segments, ISO 8601 times at
// +01:00, in time order: 4.32 million rows, about 330 MB, written once to a
// temporary file in blocks. Goal: at least 2 million rows a second on one
// core, and memory that does not grow with the rows: peak_growth_mb, what
// reading adds to the peak, stays that of the per-camera sums and the
// reader's buffer, a few MB.
void BM_ImportRecordingsCsv(benchmark::State& state) {
  // The file is removed when the program ends.
  struct TemporaryFile {
    std::filesystem::path path;
    ~TemporaryFile() {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  };
  static const TemporaryFile temporary{[] {
    namespace gen = dravelin::plan::testing;
    gen::GeneratorOptions o;
    o.cameras = 1000;
    o.days = 30;
    o.segment_s = 600;
    o.utc_offset_s = 3600;
    o.gap_chance = 0;
    o.duplicate_chance = 0;
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "dravelin_bench_recordings.csv";
    std::ofstream out(path, std::ios::binary);
    std::string block = "camera,stream,start,end,bytes,event\n";
    gen::GenerateRecordings(o, [&](const gen::GeneratedSegment& s) {
      gen::AppendCsvRow(block, s, o.unix_seconds);
      if (block.size() > (1 << 20)) {
        out << block;
        block.clear();
      }
    });
    out << block;
    return path;
  }()};
  const std::filesystem::path& file = temporary.path;
  const double before = PeakMemory();
  std::int64_t rows = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    std::ifstream in(file, std::ios::binary);
    auto recordings = ReadRecordingsCsv(in);
    if (!recordings) {
      state.SkipWithError(recordings.error().message.c_str());
      break;
    }
    rows += recordings->rows;
    bytes += static_cast<std::int64_t>(std::filesystem::file_size(file));
    benchmark::DoNotOptimize(recordings);
  }
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  state.counters["peak_growth_mb"] = (PeakMemory() - before) / 1e6;
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ImportRecordingsCsv)->Unit(benchmark::kMillisecond);
#if defined(DRAVELIN_HAVE_SQLITE) && DRAVELIN_HAVE_SQLITE

// A Frigate database of 1,000 cameras recording 30 days in 10-minute
// segments (4.32 million rows, in the order a recorder inserts them: each
// slot for every camera in turn), written once to a temporary file and
// removed at exit. Empty when it cannot be written.
class FrigateDatabaseFile {
 public:
  static constexpr int kCameras = 1000;
  static constexpr int kDays = 30;
  static constexpr int kSegmentsPerDay = 144;
  static constexpr std::int64_t kRows = std::int64_t{kCameras} * kDays * kSegmentsPerDay;

  FrigateDatabaseFile() {
    std::string name = "dravelin-bench-frigate-";
    name += std::to_string(getpid());
    name += ".db";
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove(path_);
    if (!Write()) {
      std::filesystem::remove(path_);
      path_.clear();
    }
  }
  ~FrigateDatabaseFile() {
    if (!path_.empty())
      std::filesystem::remove(path_);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  bool Write() {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path_.string().c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db,
                           "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                           "CREATE TABLE recordings (id VARCHAR(30) NOT NULL PRIMARY KEY, camera "
                           "VARCHAR(20) NOT NULL, path VARCHAR(255) NOT NULL, start_time DATETIME "
                           "NOT NULL, end_time DATETIME NOT NULL, duration REAL NOT NULL, objects "
                           "INTEGER, motion INTEGER, segment_size REAL DEFAULT 0, dBFS INTEGER, "
                           "regions INTEGER); BEGIN",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db,
                                  "INSERT INTO recordings (id, camera, path, start_time, end_time, "
                                  "duration, objects, motion, segment_size, dBFS, regions) VALUES "
                                  "(?, ?, ?, ?, ?, 600.0, ?, ?, ?, 0, ?)",
                                  -1, &insert, nullptr) == SQLITE_OK;
    const double start = 1767225600;  // 2026-01-01 00:00 UTC
    char text[128];
    std::int64_t row = 0;
    for (int slot = 0; ok && slot < kDays * kSegmentsPerDay; ++slot) {
      const double begin = start + slot * 600.0;
      for (int c = 0; ok && c < kCameras; ++c, ++row) {
        const int day = slot / kSegmentsPerDay;
        const int minute = (slot % kSegmentsPerDay) * 10;
        std::snprintf(text, sizeof text, "%.1f-%06d", begin, c);
        sqlite3_bind_text(insert, 1, text, -1, SQLITE_TRANSIENT);
        std::snprintf(text, sizeof text, "camera_%04d", c);
        sqlite3_bind_text(insert, 2, text, -1, SQLITE_TRANSIENT);
        std::snprintf(text, sizeof text,
                      "/media/frigate/recordings/2026-01-%02d/%02d/camera_%04d/%02d.00.mp4",
                      1 + day, minute / 60, c, minute % 60);
        sqlite3_bind_text(insert, 3, text, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 4, begin);
        sqlite3_bind_double(insert, 5, begin + 600.0 - 0.04 * (c % 7));
        const bool active = (row * 7919) % 10 < 3;
        sqlite3_bind_int(insert, 6, active ? 1 + c % 3 : 0);
        sqlite3_bind_int(insert, 7, active ? 12 + c % 40 : 0);
        sqlite3_bind_double(insert, 8, 80.0 + (row * 31) % 4000 / 100.0);
        sqlite3_bind_int(insert, 9, active ? 4 : 0);
        ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
      }
    }
    sqlite3_finalize(insert);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
  }

  std::filesystem::path path_;
};

void BM_ImportFrigateDatabase(benchmark::State& state) {
  static const FrigateDatabaseFile file;
  if (file.path().empty()) {
    state.SkipWithError("cannot write the database");
    return;
  }
  std::int64_t rows = 0;
  for (auto _ : state) {
    auto read = ReadFrigateDatabase(file.path());
    if (!read) {
      state.SkipWithError(read.error().message.c_str());
      break;
    }
    rows += read->rows;
    benchmark::DoNotOptimize(read);
  }
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  state.counters["rows"] = static_cast<double>(FrigateDatabaseFile::kRows);
}
BENCHMARK(BM_ImportFrigateDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif  // DRAVELIN_HAVE_SQLITE

}  // namespace

BENCHMARK_MAIN();
