// Reads Frigate's `recordings` table with SQLite's C API, when the build has
// SQLite (DRAVELIN_HAVE_SQLITE); otherwise every read is refused.
//
// The table, as Frigate's recording maintainer fills it: one row a segment,
// `camera` the camera's name, `start_time` and `end_time` Unix seconds (UTC,
// with fractions), `segment_size` the file's size in MiB (bytes / 2^20,
// rounded to 2 decimals), `motion` and `objects` counts of motion boxes and
// active objects over the segment's frames; in newer schemas `stream_type`
// the stream a row records ("main", "sub"), read when the table has it.
#include "recordings/frigate.h"

#if defined(DRAVELIN_HAVE_SQLITE) && DRAVELIN_HAVE_SQLITE

#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "text/quoting.h"

namespace dravelin::plan {

namespace {

// The bytes of one unit of segment_size: Frigate divides the file's size by
// 2^20.
constexpr double kBytesPerSegmentSizeUnit = 1048576.0;

// The columns read, in the order of the query.
constexpr std::array<std::string_view, 6> kColumns = {"camera",       "start_time", "end_time",
                                                      "segment_size", "motion",     "objects"};
// The column that names a row's stream, read after kColumns when the table
// has it.
constexpr std::string_view kStreamColumn = "stream_type";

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

// How a database is opened so that nothing is left beside it that was not
// there before (SQLite keeps a database's write-ahead log in "-wal" and
// its index in "-shm"; a read-only connection creates them when they are
// missing, and cannot remove them).
enum class OpenAs {
  // As the recorder's other readers open it: a database in rollback-journal
  // mode (its header's read version is not 2) without a log, or one with
  // both its log and its shared memory (live, or left by a crash).
  kShared,
  // Without locks and without the log: a database in WAL mode without a
  // log, which has no rows outside the file.
  kImmutable,
  // A private copy of the database and its log: a log without shared
  // memory (no program has the database open, but the log may hold rows),
  // which SQLite reads in WAL mode whatever the header says.
  kPrivateCopy,
};

std::filesystem::path Beside(const std::filesystem::path& path, const char* suffix) {
  std::filesystem::path beside = path;
  beside += suffix;
  return beside;
}

bool Exists(const std::filesystem::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// How to open `path`, the database's real file (no symbolic link).
OpenAs HowToOpen(const std::filesystem::path& path) {
  const bool log = Exists(Beside(path, "-wal"));
  if (log)
    return Exists(Beside(path, "-shm")) ? OpenAs::kShared : OpenAs::kPrivateCopy;
  std::array<char, 20> header{};
  {
    std::ifstream in(path, std::ios::binary);
    if (!in.read(header.data(), header.size()))
      return OpenAs::kShared;
  }
  // "SQLite format 3\0", then the write and read versions; SQLite reads a
  // database in WAL mode when the read version is 2.
  const bool wal =
      std::string_view(header.data(), 16) == std::string_view("SQLite format 3\0", 16) &&
      header[19] == 2;
  return wal ? OpenAs::kImmutable : OpenAs::kShared;
}

// What identifies a file's contents for a copy: when any of it changes
// while the copy is taken, the copy may be torn.
struct FileState {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const FileState&) const = default;
};

FileState StateOf(const std::filesystem::path& path) {
  struct stat info;
  FileState state;
  if (::stat(path.c_str(), &info) != 0)
    return state;
  state.exists = true;
  state.device = info.st_dev;
  state.inode = info.st_ino;
  state.size = info.st_size;
  state.modified_ns = std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
  state.changed_ns = std::int64_t{info.st_ctim.tv_sec} * 1000000000 + info.st_ctim.tv_nsec;
  return state;
}

// A folder of this process's own (mode 0700) in the system's temporary
// folder, removed with everything in it when this goes out of scope.
class PrivateFolder {
 public:
  PrivateFolder() = default;
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  ~PrivateFolder() {
    if (!path_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(path_, ignored);
    }
  }
  // Creates the folder; returns an error message, or an empty string.
  std::string Create() {
    std::error_code error;
    std::string name =
        (std::filesystem::temp_directory_path(error) / "dravelin-db-XXXXXX").string();
    if (error)
      return error.message();
    if (::mkdtemp(name.data()) == nullptr)
      return std::generic_category().message(errno);
    path_ = name;
    return {};
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Copies the database `path` and its log into `folder`; returns the copy's
// path, or an error. A copy during which either file changed (a program
// opened the database meanwhile) is refused, since it may be torn.
Expected<std::filesystem::path> CopyWithLog(const std::filesystem::path& path,
                                            const std::filesystem::path& folder) {
  const std::filesystem::path log = Beside(path, "-wal");
  const FileState database_before = StateOf(path);
  const FileState log_before = StateOf(log);
  const std::filesystem::path copy = folder / "recordings.db";
  std::error_code error;
  std::filesystem::copy_file(path, copy, error);
  if (!error && log_before.exists)
    std::filesystem::copy_file(log, Beside(copy, "-wal"), error);
  if (error) {
    std::string message = "cannot copy the database: ";
    message += text::Escaped(error.message());
    return Error{message};
  }
  if (!(StateOf(path) == database_before) || !(StateOf(log) == log_before))
    return Error{"the database changed while it was read; try again"};
  return copy;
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
  message += text::Escaped(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code));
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

// Takes the row of `stmt` whose columns from `first` on are those of
// kColumns, then kStreamColumn when `with_stream` (NULL: no stream named);
// returns false for a bad row: no camera name or one longer than
// kMaxCameraNameCharacters, a time or size
// that is no finite number, an end before the start, a negative size, or a
// segment beyond the caps (kMaxSegmentSeconds, kMaxSegmentBytes).
bool TakeRow(sqlite3_stmt* stmt, int first, bool with_stream, RecordingsBuilder& builder) {
  const auto* camera = reinterpret_cast<const char*>(sqlite3_column_text(stmt, first));
  double start = 0, end = 0, size = 0;
  Segment segment;
  if (camera == nullptr || !NumberOf(stmt, first + 1, start) || !NumberOf(stmt, first + 2, end) ||
      !NumberOf(stmt, first + 3, size) || end < start || size < 0 ||
      !WholeSeconds(start, segment.start_s) || !WholeSeconds(end, segment.end_s)) {
    return false;
  }
  segment.bytes = size * kBytesPerSegmentSizeUnit;
  if (!(segment.bytes <= kMaxSegmentBytes) || segment.end_s - segment.start_s > kMaxSegmentSeconds)
    return false;
  segment.camera =
      std::string_view(camera, static_cast<std::size_t>(sqlite3_column_bytes(stmt, first)));
  if (segment.camera.empty() || IsCameraNameTooLong(segment.camera))
    return false;
  segment.utc_offset_s = 0;
  // NULL counts (rows written before motion was recorded) are 0.
  segment.event =
      sqlite3_column_int64(stmt, first + 4) > 0 || sqlite3_column_int64(stmt, first + 5) > 0;
  if (with_stream) {
    if (const auto* stream = reinterpret_cast<const char*>(sqlite3_column_text(stmt, first + 6))) {
      segment.stream =
          std::string_view(stream, static_cast<std::size_t>(sqlite3_column_bytes(stmt, first + 6)));
    }
  }
  builder.Add(segment);
  return true;
}

// The names by which SQLite knows a table's row id; a column of the same
// name hides it.
constexpr std::array<std::string_view, 3> kRowIdNames = {"rowid", "_rowid_", "oid"};

// The real file of the database at `path`, whose log and shared memory
// SQLite keeps beside it, not beside a symbolic link to it; or why it
// cannot be opened.
Expected<std::filesystem::path> RealDatabasePath(const std::filesystem::path& path) {
  std::error_code exists_error;
  if (!std::filesystem::exists(path, exists_error)) {
    if (exists_error && exists_error != std::errc::no_such_file_or_directory) {
      std::string message = "cannot open the database: ";
      message += text::Escaped(exists_error.message());
      return Error{message};
    }
    return Error{"cannot open the database: no such file"};
  }
  std::error_code real_error;
  std::filesystem::path real = std::filesystem::canonical(path, real_error);
  if (real_error) {
    std::string message = "cannot open the database: ";
    message += text::Escaped(real_error.message());
    return Error{message};
  }
  return real;
}

// Opens the database `real` read-only into `db` as HowToOpen says, a
// private copy in `folder`, which must outlive `db`; busy, it waits up to
// `busy_wait` for a lock. Returns the error, or nothing.
std::optional<Error> OpenReadOnly(const std::filesystem::path& real,
                                  std::chrono::milliseconds busy_wait, PrivateFolder& folder,
                                  Connection& db) {
  const OpenAs how = HowToOpen(real);
  std::filesystem::path file = real;
  if (how == OpenAs::kPrivateCopy) {
    const std::string folder_error = folder.Create();
    if (!folder_error.empty()) {
      std::string message = "cannot copy the database: ";
      message += text::Escaped(folder_error);
      return Error{message};
    }
    Expected<std::filesystem::path> copy = CopyWithLog(real, folder.path());
    if (!copy)
      return copy.error();
    file = *copy;
  }
  std::string uri = ReadOnlyUri(file);
  if (how == OpenAs::kImmutable)
    uri += "&immutable=1";
  const int rc =
      sqlite3_open_v2(uri.c_str(), db.out(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = "cannot open the database: ";
    message += text::Escaped(db.get() != nullptr ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc));
    return Error{message};
  }
  const auto wait_ms = std::clamp<std::chrono::milliseconds::rep>(busy_wait.count(), 0, INT_MAX);
  sqlite3_busy_timeout(db.get(), static_cast<int>(wait_ms));
  return std::nullopt;
}

// What the table "recordings" has besides kColumns.
struct TableShape {
  std::array<bool, kRowIdNames.size()> hidden{};  // each row id name hidden by a column
  bool with_stream = false;                       // the table has kStreamColumn
};

// The shape of the table "recordings" of `db`, whose every column of
// kColumns must be there; or why it cannot be read.
Expected<TableShape> ReadTableShape(sqlite3* db) {
  TableShape shape;
  Statement info;
  int rc = sqlite3_prepare_v2(db, "PRAGMA table_info(\"recordings\")", -1, info.out(), nullptr);
  if (rc != SQLITE_OK)
    return ErrorOf(rc, db);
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
    shape.with_stream = shape.with_stream || SameName(name, kStreamColumn);
    for (std::size_t i = 0; i < kRowIdNames.size(); ++i) {
      if (SameName(name, kRowIdNames[i]))
        shape.hidden[i] = true;
    }
  }
  if (rc != SQLITE_DONE)
    return ErrorOf(rc, db);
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
  return shape;
}

// The columns that the queries select, after the row id if any.
std::string SelectedColumns(const TableShape& shape) {
  return shape.with_stream ? "camera, start_time, end_time, segment_size, motion, objects, "
                             "stream_type"
                           : "camera, start_time, end_time, segment_size, motion, objects";
}

// Prepares into `select` the query of one batch of rows by row id (bound as
// ?1, the least row id), selecting the row id then `columns`. Returns
// false when the table has no row id by a name that no column hides (a
// view, or a table without row ids), or an error.
Expected<bool> PrepareBatches(sqlite3* db, const TableShape& shape, const std::string& columns,
                              Statement& select) {
  std::string row_id;
  for (std::size_t i = 0; i < kRowIdNames.size() && row_id.empty(); ++i) {
    if (!shape.hidden[i])
      row_id = kRowIdNames[i];
  }
  if (row_id.empty() ||
      sqlite3_table_column_metadata(db, nullptr, "recordings", row_id.c_str(), nullptr, nullptr,
                                    nullptr, nullptr, nullptr) != SQLITE_OK) {
    return false;
  }
  std::string batched = "SELECT " + row_id + ", " + columns + " FROM recordings WHERE " + row_id +
                        " >= ?1 ORDER BY " + row_id + " LIMIT " +
                        std::to_string(kFrigateRowsPerBatch);
  const int rc = sqlite3_prepare_v2(db, batched.c_str(), -1, select.out(), nullptr);
  if (rc != SQLITE_OK && (rc & 0xFF) != SQLITE_ERROR)
    return ErrorOf(rc, db);
  return rc == SQLITE_OK;
}

// Adds the rows of `select` (PrepareBatches) to `builder`, batch after
// batch, each batch its own read transaction, so that a recorder in
// rollback-journal mode can commit between batches and one in WAL mode can
// checkpoint. Returns the number of rows skipped, or an error.
Expected<std::int64_t> AddInBatches(sqlite3* db, sqlite3_stmt* select, bool with_stream,
                                    RecordingsBuilder& builder) {
  std::int64_t skipped = 0;
  std::int64_t from = INT64_MIN;
  for (;;) {
    sqlite3_bind_int64(select, 1, from);
    std::int64_t rows = 0;
    bool last = false;
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
      ++rows;
      const std::int64_t id = sqlite3_column_int64(select, 0);
      if (id == INT64_MAX)
        last = true;
      else
        from = id + 1;
      if (!TakeRow(select, 1, with_stream, builder))
        ++skipped;
      if (builder.error())
        return *builder.error();
    }
    if (rc != SQLITE_DONE)
      return ErrorOf(rc, db);
    // Ends the batch's read transaction (done already) and its lock.
    sqlite3_reset(select);
    if (last || rows < kFrigateRowsPerBatch)
      return skipped;
  }
}

// Adds every row of the table "recordings" of `db`, selecting `columns`,
// to `builder` in one read transaction. Returns the number of rows skipped,
// or an error.
Expected<std::int64_t> AddAtOnce(sqlite3* db, const std::string& columns, bool with_stream,
                                 RecordingsBuilder& builder) {
  Statement whole;
  const std::string all = "SELECT " + columns + " FROM recordings";
  int rc = sqlite3_prepare_v2(db, all.c_str(), -1, whole.out(), nullptr);
  if (rc != SQLITE_OK)
    return ErrorOf(rc, db);
  std::int64_t skipped = 0;
  while ((rc = sqlite3_step(whole.get())) == SQLITE_ROW) {
    if (!TakeRow(whole.get(), 0, with_stream, builder))
      ++skipped;
    if (builder.error())
      return *builder.error();
  }
  if (rc != SQLITE_DONE)
    return ErrorOf(rc, db);
  return skipped;
}

}  // namespace

bool CanReadRecorderDatabases() {
  return true;
}

Expected<Recordings> ReadFrigateDatabase(const std::filesystem::path& path,
                                         std::chrono::milliseconds busy_wait) {
  RecordingsBuilder builder;
  return TakeRead(builder, AddFrigateDatabase(path, builder, busy_wait));
}

Expected<std::int64_t> AddFrigateDatabase(const std::filesystem::path& path,
                                          RecordingsBuilder& builder,
                                          std::chrono::milliseconds busy_wait) {
  const Expected<std::filesystem::path> real = RealDatabasePath(path);
  if (!real)
    return real.error();
  // Declared before the connection, so that it is removed after it closes.
  PrivateFolder folder;
  Connection db;
  if (std::optional<Error> error = OpenReadOnly(*real, busy_wait, folder, db))
    return *std::move(error);
  const Expected<TableShape> shape = ReadTableShape(db.get());
  if (!shape)
    return shape.error();
  const std::string columns = SelectedColumns(*shape);
  Statement select;
  const Expected<bool> batched = PrepareBatches(db.get(), *shape, columns, select);
  if (!batched)
    return batched.error();
  if (*batched)
    return AddInBatches(db.get(), select.get(), shape->with_stream, builder);
  // A view or a table without row ids (Frigate makes neither).
  return AddAtOnce(db.get(), columns, shape->with_stream, builder);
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
