// Reads Frigate's `recordings` table with SQLite's C API, when the build has
// SQLite (DRAVELIN_HAVE_SQLITE); otherwise every read is refused.
//
// The table, as Frigate's recording maintainer fills it: one row a segment,
// `camera` the camera's name, `start_time` and `end_time` Unix seconds (UTC,
// with fractions), `segment_size` the file's size in MiB (bytes / 2^20,
// rounded to 2 decimals), `motion` and `objects` counts of motion boxes and
// active objects over the segment's frames.
#include "plan/frigate.h"

#if defined(DRAVELIN_HAVE_SQLITE) && DRAVELIN_HAVE_SQLITE

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace dravelin::plan {

namespace {

// The bytes of one unit of segment_size: Frigate divides the file's size by
// 2^20.
constexpr double kBytesPerSegmentSizeUnit = 1048576.0;

// The columns read, in the order of the query.
constexpr std::array<std::string_view, 6> kColumns = {"camera",       "start_time", "end_time",
                                                      "segment_size", "motion",     "objects"};

// Closes the connection when it goes out of scope.
class Connection {
 public:
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { sqlite3_close(db_); }
  sqlite3** out() { return &db_; }
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// Finalizes the statement when it goes out of scope.
class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }
  sqlite3_stmt** out() { return &stmt_; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Whether `path` is a database in WAL mode that no one has open: its header
// says WAL, and it has neither a "-wal" nor a "-shm" file beside it. SQLite
// would create both to read it, and leave them behind.
bool IsClosedWalDatabase(const std::filesystem::path& path) {
  std::array<char, 20> header{};
  {
    std::ifstream in(path, std::ios::binary);
    if (!in.read(header.data(), header.size()))
      return false;
  }
  // "SQLite format 3\0", then the write and read versions: 2 for WAL.
  if (std::string_view(header.data(), 16) != std::string_view("SQLite format 3\0", 16) ||
      header[18] != 2 || header[19] != 2) {
    return false;
  }
  std::error_code error;
  std::filesystem::path wal = path;
  wal += "-wal";
  std::filesystem::path shm = path;
  shm += "-shm";
  return !std::filesystem::exists(wal, error) && !error && !std::filesystem::exists(shm, error) &&
         !error;
}

// `path` as a URI of the file, made absolute, every byte outside the
// unreserved characters and '/' percent-escaped, opened read-only.
std::string ReadOnlyUri(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error)
    absolute = path;
  const std::string text = absolute.generic_string();
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  if (text.empty() || text.front() != '/')
    uri += '/';
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                            c == '~' || c == '/';
    if (unreserved) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xF];
    }
  }
  uri += "?mode=ro";
  return uri;
}

// The error for a result code that is not success, with SQLite's own words
// for the ones that have no message of their own.
Error ErrorOf(int code, sqlite3* db) {
  switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Error{"the database is locked by another program; try again later"};
    case SQLITE_NOTADB:
      return Error{"not a SQLite database"};
    default:
      break;
  }
  std::string message = "cannot read the database: ";
  message += db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  return Error{message};
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// A column's number, when it is one (an integer or a finite real).
bool NumberOf(sqlite3_stmt* stmt, int column, double& out) {
  const int type = sqlite3_column_type(stmt, column);
  if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
    return false;
  out = sqlite3_column_double(stmt, column);
  return std::isfinite(out);
}

// Unix seconds rounded to the nearest whole second (halves up), so that a
// segment's end and the next one's start, equal in the table, stay equal.
bool WholeSeconds(double seconds, std::int64_t& out) {
  const double rounded = std::floor(seconds + 0.5);
  // Well inside the range of int64, and of any date a recorder writes.
  if (!(std::fabs(rounded) < 1e15))
    return false;
  out = static_cast<std::int64_t>(rounded);
  return true;
}

}  // namespace

bool CanReadRecorderDatabases() {
  return true;
}

Expected<Recordings> ReadFrigateDatabase(const std::filesystem::path& path,
                                         std::chrono::milliseconds busy_wait) {
  RecordingsBuilder builder;
  const Expected<std::int64_t> skipped = AddFrigateDatabase(path, builder, busy_wait);
  if (!skipped) {
    return skipped.error();
  }
  Recordings recordings = builder.Take();
  recordings.skipped = *skipped;
  return recordings;
}

Expected<std::int64_t> AddFrigateDatabase(const std::filesystem::path& path,
                                          RecordingsBuilder& builder,
                                          std::chrono::milliseconds busy_wait) {
  std::error_code exists_error;
  if (!std::filesystem::exists(path, exists_error)) {
    if (exists_error && exists_error != std::errc::no_such_file_or_directory) {
      std::string message = "cannot open the database: ";
      message += exists_error.message();
      return Error{message};
    }
    return Error{"cannot open the database: no such file"};
  }
  Connection db;
  std::string uri = ReadOnlyUri(path);
  // A closed WAL database is read as immutable, which creates no file; a
  // live one (its "-wal" file is there) is read as the recorder's other
  // readers read it, through its shared-memory file.
  if (IsClosedWalDatabase(path))
    uri += "&immutable=1";
  int rc = sqlite3_open_v2(uri.c_str(), db.out(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = "cannot open the database: ";
    message += db.get() != nullptr ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc);
    return Error{message};
  }
  const auto wait_ms = std::clamp<std::chrono::milliseconds::rep>(busy_wait.count(), 0, INT_MAX);
  sqlite3_busy_timeout(db.get(), static_cast<int>(wait_ms));

  // The table's columns: every one read must be there.
  {
    Statement info;
    rc = sqlite3_prepare_v2(db.get(), "PRAGMA table_info(\"recordings\")", -1, info.out(), nullptr);
    if (rc != SQLITE_OK)
      return ErrorOf(rc, db.get());
    std::array<bool, kColumns.size()> found{};
    bool any = false;
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
      any = true;
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1));
      if (name == nullptr)
        continue;
      for (std::size_t i = 0; i < kColumns.size(); ++i) {
        if (SameName(name, kColumns[i]))
          found[i] = true;
      }
    }
    if (rc != SQLITE_DONE)
      return ErrorOf(rc, db.get());
    if (!any)
      return Error{"no table \"recordings\" (is this a Frigate database?)"};
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
      if (!found[i]) {
        std::string message = "table \"recordings\" has no column \"";
        message += kColumns[i];
        message += '"';
        return Error{message};
      }
    }
  }

  Statement select;
  rc = sqlite3_prepare_v2(
      db.get(),
      "SELECT camera, start_time, end_time, segment_size, motion, objects FROM recordings", -1,
      select.out(), nullptr);
  if (rc != SQLITE_OK)
    return ErrorOf(rc, db.get());

  std::int64_t skipped = 0;
  sqlite3_stmt* const stmt = select.get();
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    // A row without a camera name, times or size, or with an end before its
    // start or a negative size, is skipped and counted.
    const auto* camera = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    double start = 0, end = 0, size = 0;
    Segment segment;
    if (camera == nullptr || !NumberOf(stmt, 1, start) || !NumberOf(stmt, 2, end) ||
        !NumberOf(stmt, 3, size) || end < start || size < 0 ||
        !WholeSeconds(start, segment.start_s) || !WholeSeconds(end, segment.end_s)) {
      ++skipped;
      continue;
    }
    segment.camera =
        std::string_view(camera, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    segment.utc_offset_s = 0;
    segment.bytes = size * kBytesPerSegmentSizeUnit;
    // NULL counts (rows written before motion was recorded) are 0.
    segment.event = sqlite3_column_int64(stmt, 4) > 0 || sqlite3_column_int64(stmt, 5) > 0;
    builder.Add(segment);
  }
  if (rc != SQLITE_DONE)
    return ErrorOf(rc, db.get());
  return skipped;
}

}  // namespace dravelin::plan

#else  // !DRAVELIN_HAVE_SQLITE

namespace dravelin::plan {

bool CanReadRecorderDatabases() {
  return false;
}

Expected<Recordings> ReadFrigateDatabase(const std::filesystem::path&, std::chrono::milliseconds) {
  return Error{"this build cannot read recorder databases"};
}

Expected<std::int64_t> AddFrigateDatabase(const std::filesystem::path&, RecordingsBuilder&,
                                          std::chrono::milliseconds) {
  return Error{"this build cannot read recorder databases"};
}

}  // namespace dravelin::plan

#endif
