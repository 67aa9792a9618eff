// Frigate's recordings table read into Recordings: the sums, the rows
// skipped, the refusals, a locked database, and that the file is never
// written or created.
#include "recordings/frigate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#if defined(DRAVELIN_HAVE_SQLITE) && DRAVELIN_HAVE_SQLITE
#include <sqlite3.h>

#include "frigate_generator.h"
#endif

namespace {

namespace fs = std::filesystem;
using dravelin::plan::CameraRecordings;
using dravelin::plan::CanReadRecorderDatabases;
using dravelin::plan::ReadFrigateDatabase;

TEST(FrigateDatabase, BuildWithoutSqliteRefusesEveryRead) {
  if (CanReadRecorderDatabases())
    GTEST_SKIP() << "this build reads recorder databases";
  const auto read = ReadFrigateDatabase("frigate.db");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message, "this build cannot read recorder databases");
}

#if defined(DRAVELIN_HAVE_SQLITE) && DRAVELIN_HAVE_SQLITE

// Frigate's unit of segment_size, and the wait on a locked database.
constexpr double kMiB = 1048576.0;
constexpr std::chrono::milliseconds kShortWait(100);

using dravelin::plan::testing::kFrigateSchema;

// 2026-01-01 00:00:00 UTC, and its day number.
constexpr std::int64_t kNewYear = 1767225600;
constexpr std::int64_t kNewYearDay = 20454;

// An open SQLite connection for writing the test's databases.
class Db {
 public:
  explicit Db(const fs::path& path) {
    EXPECT_EQ(sqlite3_open(path.string().c_str(), &db_), SQLITE_OK) << path;
  }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  ~Db() { sqlite3_close(db_); }

  sqlite3* get() const { return db_; }

  void Exec(const std::string& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (message != nullptr ? message : "");
    sqlite3_free(message);
  }

 private:
  sqlite3* db_ = nullptr;
};

// One row of the recordings table, as SQL values ("NULL" for none).
struct Row {
  std::string camera;
  std::string start;
  std::string end;
  std::string segment_size;
  std::string motion = "0";
  std::string objects = "0";
};

// Inserts `rows` in one transaction, their ids counted from `first_id`.
void Insert(Db& db, const std::vector<Row>& rows, int first_id = 1) {
  db.Exec("BEGIN");
  int id = first_id - 1;
  for (const Row& row : rows) {
    ++id;
    std::string sql =
        "INSERT INTO recordings (id, camera, path, start_time, end_time, duration, motion, "
        "objects, segment_size, dBFS, regions) VALUES ('";
    sql += std::to_string(id);
    sql += "-abc123', '";
    sql += row.camera;
    sql += "', '/media/frigate/recordings/";
    sql += std::to_string(id);
    sql += ".mp4', ";
    sql += row.start;
    sql += ", ";
    sql += row.end;
    sql += ", 10.0, ";
    sql += row.motion;
    sql += ", ";
    sql += row.objects;
    sql += ", ";
    sql += row.segment_size;
    sql += ", 0, 0)";
    db.Exec(sql);
  }
  db.Exec("COMMIT");
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh directory of its own for each test, removed afterwards.
class FrigateDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CanReadRecorderDatabases())
      GTEST_SKIP() << "this build cannot read recorder databases";
    dir_ = fs::temp_directory_path() /
           ("dravelin-frigate-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(std::random_device{}()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty())
      fs::remove_all(dir_);
  }

  // A Frigate database at dir_/name holding `rows`.
  fs::path Frigate(const std::string& name, const std::vector<Row>& rows) {
    const fs::path path = dir_ / name;
    Db db(path);
    db.Exec(kFrigateSchema);
    Insert(db, rows);
    return path;
  }

  std::set<std::string> Files() const {
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      files.insert(entry.path().filename().string());
    }
    return files;
  }

  fs::path dir_;
};

struct CameraExpectation {
  std::string name;
  double bytes;
  std::int64_t segments;
  std::int64_t first_s;
  std::int64_t last_s;
  double recorded_seconds;
  double event_seconds;
};

struct SumCase {
  std::string name;
  std::vector<Row> rows;
  std::vector<CameraExpectation> cameras;  // in the order first seen
  std::int64_t rows_taken;
  std::int64_t skipped;
};

// SQL for kNewYear plus `offset` seconds.
std::string T(double offset) {
  std::string text = std::to_string(kNewYear);
  text += " + ";
  text += std::to_string(offset);
  return text;
}

TEST_F(FrigateDatabaseTest, SumsEachCamerasSegments) {
  const std::vector<SumCase> cases = {
      // Frigate's own values: fractional end times, sizes in MiB, motion
      // and objects counts; each time rounds to the nearest second, so that
      // back-to-back segments stay back to back.
      {"fractional",
       {{"front", T(0), T(10.4), "1.5", "3", "0"},
        {"front", T(10.4), T(20.8), "2.25", "0", "0"},
        {"back", T(0.6), T(10.2), "0.5", "NULL", "2"}},
       {{"front", 3.75 * kMiB, 2, kNewYear, kNewYear + 21, 21, 10},
        {"back", 0.5 * kMiB, 1, kNewYear + 1, kNewYear + 10, 9, 9}},
       3,
       0},
      // Whole seconds stored as integers; a zero size (Frigate writes 0 when
      // it cannot stat the file) and a zero-length segment are kept.
      {"integers",
       {{"yard", T(0), T(600), "512", "0", "NULL"},
        {"yard", T(600), T(1200), "0", "1", "1"},
        {"yard", T(1200), T(1200), "0.01", "0", "0"}},
       {{"yard", 512.01 * kMiB, 3, kNewYear, kNewYear + 1200, 1200, 600}},
       3,
       0},
      // Bad rows are skipped and counted: an end before the start, a
      // negative size, a missing size, times that are not numbers.
      {"bad rows",
       {{"gate", T(0), T(10), "1", "1", "0"},
        {"gate", T(20), T(10), "1", "1", "0"},
        {"gate", T(30), T(40), "-1", "1", "0"},
        {"gate", T(40), T(50), "NULL", "1", "0"},
        {"gate", "'yesterday'", T(60), "1", "1", "0"}},
       {{"gate", 1 * kMiB, 1, kNewYear, kNewYear + 10, 10, 10}},
       1,
       4},
      {"empty table", {}, {}, 0, 0},
  };
  int n = 0;
  for (const SumCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = Frigate("sum" + std::to_string(n++) + ".db", c.rows);
    const auto read = ReadFrigateDatabase(path);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->rows, c.rows_taken);
    EXPECT_EQ(read->skipped, c.skipped);
    ASSERT_EQ(read->cameras.size(), c.cameras.size());
    for (std::size_t i = 0; i < c.cameras.size(); ++i) {
      const CameraExpectation& want = c.cameras[i];
      const CameraRecordings& got = read->cameras[i];
      SCOPED_TRACE(want.name);
      EXPECT_EQ(got.name, want.name);
      EXPECT_EQ(got.bytes, want.bytes);
      EXPECT_EQ(got.segments, want.segments);
      EXPECT_EQ(got.first_s, want.first_s);
      EXPECT_EQ(got.last_s, want.last_s);
      EXPECT_EQ(got.recorded_seconds, want.recorded_seconds);
      EXPECT_EQ(got.event_seconds, want.event_seconds);
      // Every segment lies within the first day of 2026, UTC.
      EXPECT_EQ(got.bytes_by_day, (std::map<std::int64_t, double>{{kNewYearDay, want.bytes}}));
    }
  }
}

// Generated recordings written as Frigate writes them are read back to the
// generator's truth, and to the same recordings as the generated CSV file.
TEST_F(FrigateDatabaseTest, GeneratedDatabaseGivesTheGeneratorsTruth) {
  namespace gen = dravelin::plan::testing;
  struct Case {
    const char* name;
    std::int64_t segment_s;
    double duplicates;
    int step_day;
    bool stream_type;  // the newer schema's column that names each row's stream
  };
  for (const Case& c :
       {Case{"ten minutes", 600, 0, -1, false},
        Case{"five minutes, duplicated", 300, 0.05, 4, true}, Case{"hours", 3600, 0.1, 9, false},
        Case{"hours, streams named", 3600, 0, -1, true}}) {
    SCOPED_TRACE(c.name);
    gen::GeneratorOptions o;
    o.segment_s = c.segment_s;
    o.duplicate_chance = c.duplicates;
    o.step_day = c.step_day;
    o.seed = static_cast<std::uint64_t>(c.segment_s);
    const fs::path path =
        dir_ / (std::to_string(c.segment_s) + (c.stream_type ? "-streams.db" : ".db"));
    gen::GeneratedTruth truth;
    ASSERT_EQ(gen::WriteGeneratedFrigateDatabase(path, o, &truth, c.stream_type), "");
    const auto read = ReadFrigateDatabase(path);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->rows, truth.rows);
    EXPECT_EQ(read->duplicates, truth.duplicates);
    EXPECT_EQ(read->skipped, 0);
    ASSERT_EQ(read->cameras.size(), truth.cameras.size());
    for (std::size_t i = 0; i < truth.cameras.size(); ++i) {
      const CameraRecordings& got = read->cameras[i];
      SCOPED_TRACE(truth.cameras[i]);
      EXPECT_EQ(got.name, truth.cameras[i]);
      EXPECT_EQ(got.bytes_by_day, truth.bytes_by_day[i]);  // exactly
      EXPECT_EQ(got.bytes, truth.bytes[i]);
      EXPECT_EQ(got.event_seconds, truth.event_seconds[i]);
      // Each row's stream when the table names it (the generator's are all
      // "main"), else none.
      if (c.stream_type) {
        ASSERT_EQ(got.streams.size(), 1u);
        EXPECT_EQ(got.streams[0].name, "main");
        EXPECT_EQ(got.streams[0].bytes_by_day, truth.bytes_by_day[i]);
        EXPECT_EQ(got.unnamed_bytes, 0);
      } else {
        EXPECT_TRUE(got.streams.empty());
        EXPECT_EQ(got.unnamed_bytes, truth.bytes[i]);
      }
      for (std::size_t h = 0; h < truth.bytes_by_hour[i].size(); ++h) {
        EXPECT_NEAR(got.bytes_by_hour[h], truth.bytes_by_hour[i][h],
                    0.01 * truth.bytes_by_hour[i][h])
            << "hour " << h;
        EXPECT_EQ(got.seconds_by_hour[h], truth.seconds_by_hour[i][h]) << "hour " << h;
      }
    }
    // The CSV file of the same rows reads to the same recordings.
    std::istringstream csv(gen::GenerateRecordingsCsv(o));
    const auto from_csv = dravelin::plan::ReadRecordingsCsv(csv);
    ASSERT_TRUE(from_csv) << from_csv.error().message;
    ASSERT_EQ(from_csv->cameras.size(), read->cameras.size());
    for (std::size_t i = 0; i < read->cameras.size(); ++i) {
      EXPECT_EQ(from_csv->cameras[i].bytes_by_day, read->cameras[i].bytes_by_day);
      EXPECT_EQ(from_csv->cameras[i].bytes_by_hour, read->cameras[i].bytes_by_hour);
      EXPECT_EQ(from_csv->cameras[i].recorded_seconds, read->cameras[i].recorded_seconds);
      EXPECT_EQ(from_csv->cameras[i].first_s, read->cameras[i].first_s);
      EXPECT_EQ(from_csv->cameras[i].last_s, read->cameras[i].last_s);
    }
  }
}

TEST_F(FrigateDatabaseTest, ReadsAPathThatNeedsEscapingInAUri) {
  const fs::path sub = dir_ / "a b?c#d%20e";
  fs::create_directories(sub);
  const fs::path path = sub / "frigate.db";
  {
    Db db(path);
    db.Exec(kFrigateSchema);
    Insert(db, {{"front", T(0), T(10), "2", "1", "0"}});
  }
  const auto read = ReadFrigateDatabase(path);
  ASSERT_TRUE(read) << read.error().message;
  ASSERT_EQ(read->cameras.size(), 1u);
  EXPECT_EQ(read->cameras[0].bytes, 2 * kMiB);
}

struct RefusalCase {
  std::string name;
  std::string file;  // written as is when not empty and `sql` is empty
  std::string sql;   // run on a fresh database when not empty
  std::string message;
};

TEST_F(FrigateDatabaseTest, RefusesWhatIsNotFrigatesRecordingsTable) {
  const std::vector<RefusalCase> cases = {
      {"text file", "camera,start,end,bytes\nfront,0,10,100\n", "", "not a SQLite database"},
      {"other tables", "", "CREATE TABLE event (id VARCHAR(30) PRIMARY KEY, camera VARCHAR(20))",
       "no table \"recordings\" (is this a Frigate database?)"},
      {"before segment_size", "",
       "CREATE TABLE recordings (id VARCHAR(30) NOT NULL PRIMARY KEY, camera VARCHAR(20) NOT "
       "NULL, path VARCHAR(255) NOT NULL, start_time DATETIME NOT NULL, end_time DATETIME NOT "
       "NULL, duration REAL NOT NULL, objects INTEGER, motion INTEGER)",
       "table \"recordings\" has no column \"segment_size\""},
      {"no motion", "",
       "CREATE TABLE recordings (id VARCHAR(30) NOT NULL PRIMARY KEY, camera VARCHAR(20) NOT "
       "NULL, path VARCHAR(255) NOT NULL, start_time DATETIME NOT NULL, end_time DATETIME NOT "
       "NULL, duration REAL NOT NULL, segment_size REAL, objects INTEGER)",
       "table \"recordings\" has no column \"motion\""},
  };
  int n = 0;
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir_ / ("refused" + std::to_string(n++) + ".db");
    if (c.sql.empty()) {
      std::ofstream(path, std::ios::binary) << c.file;
    } else {
      Db db(path);
      db.Exec(c.sql);
    }
    const auto read = ReadFrigateDatabase(path, kShortWait);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, c.message);
  }
}

TEST_F(FrigateDatabaseTest, MissingFileIsRefusedAndNotCreated) {
  for (const fs::path& path : {dir_ / "frigate.db", dir_ / "no such folder" / "frigate.db"}) {
    SCOPED_TRACE(path.string());
    const auto read = ReadFrigateDatabase(path, kShortWait);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, "cannot open the database: no such file");
    EXPECT_FALSE(fs::exists(path));
  }
  EXPECT_TRUE(Files().empty());
}

TEST_F(FrigateDatabaseTest, LockedDatabaseIsRefusedAfterTheWaitThenRead) {
  const fs::path path = Frigate("frigate.db", {{"front", T(0), T(10), "1", "1", "0"}});
  Db writer(path);
  writer.Exec("BEGIN EXCLUSIVE");
  writer.Exec(
      "INSERT INTO recordings (id, camera, path, start_time, end_time, duration, "
      "segment_size) VALUES ('x', 'front', 'x.mp4', 1, 2, 1, 1)");
  const auto locked = ReadFrigateDatabase(path, kShortWait);
  ASSERT_FALSE(locked);
  EXPECT_EQ(locked.error().message, "the database is locked by another program; try again later");

  writer.Exec("ROLLBACK");
  const auto read = ReadFrigateDatabase(path, kShortWait);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->rows, 1);
}

// A live Frigate keeps its database in WAL mode: a reader sees what is
// committed while the recorder holds a write transaction, and waits for
// nothing.
TEST_F(FrigateDatabaseTest, ReadsALiveWalDatabaseWhileItIsWritten) {
  const fs::path path = Frigate(
      "frigate.db", {{"front", T(0), T(10), "1", "1", "0"}, {"back", T(0), T(10), "2", "0", "0"}});
  Db writer(path);
  writer.Exec("PRAGMA journal_mode=WAL");
  writer.Exec("BEGIN IMMEDIATE");
  writer.Exec(
      "INSERT INTO recordings (id, camera, path, start_time, end_time, duration, "
      "segment_size) VALUES ('x', 'side', 'x.mp4', 1, 2, 1, 1)");
  const auto read = ReadFrigateDatabase(path, kShortWait);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->rows, 2);
  ASSERT_EQ(read->cameras.size(), 2u);
  EXPECT_EQ(read->cameras[1].bytes, 2 * kMiB);
  writer.Exec("COMMIT");
}

// Neither a database in rollback-journal mode nor one that a recorder left
// in WAL mode, closed, is written: the same bytes, time and files after.
TEST_F(FrigateDatabaseTest, NeverWritesTheDatabase) {
  for (const std::string mode : {"DELETE", "WAL"}) {
    SCOPED_TRACE(mode);
    const fs::path path = Frigate(mode + ".db", {{"front", T(0), T(10), "1", "1", "0"},
                                                 {"front", T(10), T(5), "1", "1", "0"}});
    {
      Db db(path);
      db.Exec("PRAGMA journal_mode=" + mode);
    }
    // Far enough in the past that any write would move it.
    const auto mtime = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(path, mtime);
    const std::string bytes = Contents(path);
    const std::set<std::string> files = Files();

    const auto read = ReadFrigateDatabase(path, kShortWait);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->rows, 1);
    EXPECT_EQ(read->skipped, 1);
    EXPECT_EQ(fs::last_write_time(path), mtime);
    EXPECT_EQ(Contents(path), bytes);
    EXPECT_EQ(Files(), files);  // no journal, WAL or shared-memory file left behind
  }
}

// A database read through a symbolic link in another folder is the file it
// names: its live write-ahead log is read too.
TEST_F(FrigateDatabaseTest, ReadsALiveWalDatabaseThroughASymbolicLink) {
  fs::create_directories(dir_ / "data");
  fs::create_directories(dir_ / "links");
  const fs::path path = Frigate("data/frigate.db", {{"front", T(0), T(10), "1", "1", "0"}});
  Db writer(path);
  writer.Exec("PRAGMA journal_mode=WAL");
  writer.Exec("PRAGMA wal_autocheckpoint=0");
  Insert(writer, {{"back", T(0), T(10), "2", "0", "0"}}, 2);  // only in the log
  ASSERT_GT(fs::file_size(dir_ / "data" / "frigate.db-wal"), 0u);
  const fs::path link = dir_ / "links" / "frigate.db";
  fs::create_symlink(fs::path("..") / "data" / "frigate.db", link);

  const auto read = ReadFrigateDatabase(link, kShortWait);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->rows, 2);
  ASSERT_EQ(read->cameras.size(), 2u);
  EXPECT_EQ(read->cameras[1].bytes, 2 * kMiB);
  EXPECT_EQ(fs::directory_iterator(dir_ / "links")->path(), link);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "links"), fs::directory_iterator()), 1);
}

// Sets the header's file format write and read versions (bytes 18 and 19:
// 1 for a rollback journal, 2 for a write-ahead log).
void SetFormatVersions(const fs::path& path, char write_version, char read_version) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(18);
  file.put(write_version);
  file.put(read_version);
}

// Whatever the header says and whichever of the log ("-wal") and the shared
// memory ("-shm") lie beside it, a read leaves the folder as it found it and
// reads the rows of the log.
TEST_F(FrigateDatabaseTest, LeavesNothingBesideTheDatabase) {
  enum class Beside { kNothing, kEmptyLog, kLog, kLogAndSharedMemory, kSharedMemory };
  struct Case {
    const char* name;
    char write_version;  // 0: as SQLite wrote it
    char read_version;
    Beside beside;
    std::int64_t rows;
  };
  // clang-format off
  const Case cases[] = {
      {"rollback journal",                      0, 0, Beside::kNothing,            1},
      {"header: write 2, read 1",               2, 1, Beside::kNothing,            1},
      {"header: write 1, read 2",               1, 2, Beside::kNothing,            1},
      {"header: write 2, read 2",               2, 2, Beside::kNothing,            1},
      {"header: write 3, read 2",               3, 2, Beside::kNothing,            1},
      {"header: write 1, read 2, an empty log", 1, 2, Beside::kEmptyLog,           1},
      {"header: write 2, read 1, an empty log", 2, 1, Beside::kEmptyLog,           1},
      {"a log without shared memory",           0, 0, Beside::kLog,                2},
      {"a log and its shared memory",           0, 0, Beside::kLogAndSharedMemory, 2},
      {"shared memory without a log",           2, 2, Beside::kSharedMemory,       1},
  };
  // clang-format on
  // The temporary folder that a private copy is made in, watched.
  const fs::path temporary = dir_ / "tmp";
  fs::create_directory(temporary);
  struct RestoreTmpdir {
    const char* old = std::getenv("TMPDIR");
    std::string saved = old != nullptr ? old : "";
    ~RestoreTmpdir() {
      if (old != nullptr)
        setenv("TMPDIR", saved.c_str(), 1);
      else
        unsetenv("TMPDIR");
    }
  } restore;
  setenv("TMPDIR", temporary.c_str(), 1);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "db" + std::to_string(n++);
    const fs::path path = dir_ / (name + ".db");
    const Row first = {"front", T(0), T(10), "1", "1", "0"};
    if (c.beside == Beside::kLog || c.beside == Beside::kLogAndSharedMemory) {
      // As a recorder that stopped without closing the database leaves it:
      // a copy taken while the second row is only in the log.
      const fs::path live = Frigate(name + "-live.db", {first});
      {
        Db writer(live);
        writer.Exec("PRAGMA journal_mode=WAL");
        writer.Exec("PRAGMA wal_autocheckpoint=0");
        Insert(writer, {{"back", T(0), T(10), "2", "0", "0"}}, 2);
        fs::copy_file(live, path);
        fs::copy_file(live.string() + "-wal", path.string() + "-wal");
        if (c.beside == Beside::kLogAndSharedMemory)
          fs::copy_file(live.string() + "-shm", path.string() + "-shm");
      }
      fs::remove(live);
    } else {
      Frigate(name + ".db", {first});
      if (c.write_version != 0)
        SetFormatVersions(path, c.write_version, c.read_version);
      if (c.beside == Beside::kEmptyLog)
        std::ofstream(path.string() + "-wal");
      if (c.beside == Beside::kSharedMemory)
        std::ofstream(path.string() + "-shm");
    }
    const std::set<std::string> files = Files();
    const auto read = ReadFrigateDatabase(path, kShortWait);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->rows, c.rows);
    EXPECT_EQ(Files(), files);
    EXPECT_TRUE(fs::is_empty(temporary));  // a private copy is removed
  }
}

// Tells when a statement that reads the recordings table starts to run
// (after the reader's connection opened), through SQLite's trace hook.
struct ScanStarts {
  static inline std::function<void()> on_start;
  static int Trace(unsigned, void*, void* statement, void*) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (on_start && sql != nullptr &&
        std::string_view(sql).find("FROM recordings") != std::string_view::npos) {
      on_start();
    }
    return 0;
  }
  static int Install(sqlite3* db, char**, const void*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, Trace, nullptr);
    return SQLITE_OK;
  }
};

// A recorder in rollback-journal mode commits while a large database is
// read: the reader holds its lock for one batch of rows at a time, and the
// recorder's commit, tried from the reader's own thread as its second batch
// starts, succeeds at once. The row committed is read by a later batch.
TEST_F(FrigateDatabaseTest, TheRecorderCommitsWhileTheDatabaseIsRead) {
  using dravelin::plan::kFrigateRowsPerBatch;
  std::vector<Row> rows;
  for (std::int64_t i = 0; i < 2 * kFrigateRowsPerBatch + 1; ++i) {
    rows.push_back({"front", T(10.0 * i), T(10.0 * i + 10), "1", "0", "0"});
  }
  const fs::path path = Frigate("frigate.db", rows);
  Db writer(path);
  writer.Exec("BEGIN IMMEDIATE");
  writer.Exec(
      "INSERT INTO recordings (id, camera, path, start_time, end_time, duration, segment_size) "
      "VALUES ('late', 'late', 'late.mp4', " +
      T(0) + ", " + T(10) + ", 10, 3)");
  int starts = 0;
  int commit = -1;
  ScanStarts::on_start = [&] {
    if (++starts == 2) {
      sqlite3_busy_timeout(writer.get(), 100);
      commit = sqlite3_exec(writer.get(), "COMMIT", nullptr, nullptr, nullptr);
    }
  };
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(ScanStarts::Install));
  const auto read = ReadFrigateDatabase(path, kShortWait);
  sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(ScanStarts::Install));
  ScanStarts::on_start = nullptr;
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(commit, SQLITE_OK) << sqlite3_errstr(commit);
  EXPECT_EQ(read->rows, static_cast<std::int64_t>(rows.size()) + 1);
  ASSERT_EQ(read->cameras.size(), 2u);
  EXPECT_EQ(read->cameras[1].bytes, 3 * kMiB);
}

// A database of more cameras than a check takes is refused, as a CSV file.
TEST_F(FrigateDatabaseTest, TooManyCamerasAreRefused) {
  std::vector<Row> rows;
  for (std::size_t i = 0; i <= dravelin::plan::kMaxRecordedCameras; ++i) {
    rows.push_back({"c" + std::to_string(i), T(0), T(10), "1", "0", "0"});
  }
  const auto read = ReadFrigateDatabase(Frigate("frigate.db", rows), kShortWait);
  ASSERT_FALSE(read);
  std::istringstream csv("camera,start,end,bytes\n" + [&] {
    std::string text;
    for (const Row& row : rows) {
      text += row.camera + "," + std::to_string(kNewYear) + "," + std::to_string(kNewYear + 10) +
              ",1\n";
    }
    return text;
  }());
  const auto from_csv = dravelin::plan::ReadRecordingsCsv(csv);
  ASSERT_FALSE(from_csv);
  EXPECT_EQ(read.error().message, from_csv.error().message);
}

// SQLite's own messages carry names from the file: they are shown escaped.
TEST_F(FrigateDatabaseTest, ErrorMessagesShowNoControlCharacters) {
  const fs::path path = Frigate("frigate.db", {{"front", T(0), T(10), "1", "1", "0"}});
  {
    Db db(path);
    db.Exec("PRAGMA writable_schema=ON");
    db.Exec(
        "INSERT INTO sqlite_master VALUES ('table', 'x' || char(27) || '[2J' || char(10), 'x', 0, "
        "'CREATE TABLE x (')");
  }
  const auto read = ReadFrigateDatabase(path, kShortWait);
  ASSERT_FALSE(read);
  const std::string& message = read.error().message;
  EXPECT_NE(message.find("x\\x1b[2J\\x0a"), std::string::npos) << message;
  for (char ch : message) {
    EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) << message;
  }
}

// The caps every reader applies: a segment of more than 1e18 bytes or 366
// days is a bad row, as are sizes and times that are no finite number and a
// row with an empty camera name; a segment at a cap is taken.
TEST_F(FrigateDatabaseTest, RowsBeyondTheCapsAreBadRows) {
  const std::string kCapMiB = "953674316406.25";  // 1e18 bytes
  const std::string kYear = std::to_string(366 * 86400);
  struct Case {
    const char* name;
    Row row;
    bool taken;
  };
  // clang-format off
  const Case cases[] = {
      {"bytes at the cap",         {"a", T(0), T(10), kCapMiB, "0", "0"},                 true},
      {"bytes above the cap",      {"a", T(0), T(10), "953674316406.2501", "0", "0"},     false},
      {"a size of 1e308",          {"a", T(0), T(10), "1e308", "0", "0"},                 false},
      {"an infinite size",         {"a", T(0), T(10), "9e999", "0", "0"},                 false},
      {"366 days",                 {"a", T(0), T(0) + " + " + kYear, "1", "0", "0"},      true},
      {"366 days and a second",    {"a", T(0), T(1) + " + " + kYear, "1", "0", "0"},      false},
      {"times of 1e300",           {"a", "-1e300", "1e300", "1", "0", "0"},               false},
      {"an infinite end",          {"a", T(0), "9e999", "1", "0", "0"},                   false},
      {"an empty camera name",     {"", T(0), T(10), "1", "0", "0"},                      false},
      {"a name of 200 characters", {std::string(200, 'n'), T(0), T(10), "1", "0", "0"}, true},
      {"a name of 201 characters", {std::string(201, 'n'), T(0), T(10), "1", "0", "0"}, false},
      {"huge counts",              {"a", T(0), T(10), "1", "1e308", "-9e999"},            true},
  };
  // clang-format on
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = Frigate("caps" + std::to_string(n++) + ".db", {c.row});
    const auto read = ReadFrigateDatabase(path, kShortWait);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->rows, c.taken ? 1 : 0);
    EXPECT_EQ(read->skipped, c.taken ? 0 : 1);
    for (const CameraRecordings& camera : read->cameras) {
      EXPECT_TRUE(std::isfinite(camera.bytes) && std::isfinite(camera.recorded_seconds));
      for (const auto& [day, bytes] : camera.bytes_by_day) {
        EXPECT_TRUE(std::isfinite(bytes)) << day;
      }
    }
  }
}

#endif  // DRAVELIN_HAVE_SQLITE

}  // namespace
