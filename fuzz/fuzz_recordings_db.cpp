// A recorder's database from arbitrary bytes: the input chooses a schema
// and gives rows of values, which are written into a database in a private
// temporary folder; the database is then read with ReadFrigateDatabase
// (AddFrigateDatabase into a builder of its own).
//
// The input: byte 0 chooses the schema and the state the database is left
// in (see Choices), byte 1 is an argument of some choices, then a name (a
// length byte and its bytes) for the choices that need one, then values,
// six a row (camera, start_time, end_time, segment_size, motion, objects),
// each a tag byte and its bytes (see ReadValue).
//
// Checked: the read returns recordings or one error, a non-empty message
// with nothing to escape (no control characters, well-formed UTF-8); every
// sum is finite and not negative, each camera's days and hours add up to
// its sums, no more rows are taken or skipped than were written; and the
// read leaves the database's folder and the temporary folder as it found
// them. The folders are this process's own, emptied after each run and
// removed at exit.
#include <sqlite3.h>
#include <stdlib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz/recordings_checks.h"
#include "recordings/frigate.h"
#include "recordings/recordings.h"
#include "text/quoting.h"

namespace {

namespace fs = std::filesystem;

using fuzz::Fail;

// Byte 0 of the input.
enum Choices : std::uint8_t {
  kSchemaMask = 3,          // the table: Frigate's, untyped, WITHOUT ROWID, a view
  kHideRowId = 1 << 2,      // an extra column named "rowid"
  kMissingColumn = 1 << 3,  // the column of byte 1 % 6 left out
  kWal = 1 << 4,            // written in WAL mode, then closed
  kLogLeft = 1 << 5,        // a copy taken while the rows are in the log: "-wal", no "-shm"
  kBrokenSchema = 1 << 6,   // a schema entry named by the input that does not parse
  kHeader = 1 << 7,         // bytes 18 and 19 of the header set from byte 1
};

constexpr const char* kColumns[6] = {"camera",       "start_time", "end_time",
                                     "segment_size", "motion",     "objects"};

struct Blob {
  std::string bytes;
};
using Value = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

// Reads from the input, yielding zeros past its end.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint64_t Word() {
    std::uint64_t word = 0;
    for (int i = 0; i < 8; ++i) {
      word = word << 8 | Byte();
    }
    return word;
  }
  std::string Text() {
    const std::size_t length = Byte() % 33;
    std::string text;
    for (std::size_t i = 0; i < length && !empty(); ++i) {
      text += static_cast<char>(Byte());
    }
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

Value ReadValue(Input& in) {
  static constexpr double kReals[] = {1e308,
                                      -1e308,
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      953674316406.25,  // 1e18 bytes in MiB, the cap
                                      953674316406.2501,
                                      1e15,
                                      -1e15,
                                      0.5,
                                      1767225600.5,
                                      31622400,
                                      4.9e-324};
  static constexpr std::int64_t kIntegers[] = {std::numeric_limits<std::int64_t>::min(),
                                               std::numeric_limits<std::int64_t>::max(),
                                               0,
                                               -1,
                                               1767225600,
                                               1767225600 + 31622400};
  switch (in.Byte() % 10) {
    case 0:
      return std::monostate{};
    case 1:
      return static_cast<std::int64_t>(in.Word());
    case 2: {
      const std::uint64_t bits = in.Word();
      double real = 0;
      std::memcpy(&real, &bits, sizeof real);
      return real;
    }
    case 3:
      return in.Text();
    case 4:
      return Blob{in.Text()};
    case 5:
      return static_cast<std::int64_t>(static_cast<std::int8_t>(in.Byte()));
    case 6:
      return kReals[in.Byte() % std::size(kReals)];
    case 7:
      return kIntegers[in.Byte() % std::size(kIntegers)];
    case 8: {  // a time in 2026, in steps of 10 minutes
      const int high = in.Byte();
      const auto step = static_cast<std::int16_t>(high << 8 | in.Byte());
      return 1767225600.0 + 600.0 * step;
    }
    default:
      return in.Byte() / 4.0;
  }
}

void Bind(sqlite3_stmt* stmt, int index, const Value& value) {
  if (const auto* integer = std::get_if<std::int64_t>(&value)) {
    sqlite3_bind_int64(stmt, index, *integer);
  } else if (const auto* real = std::get_if<double>(&value)) {
    sqlite3_bind_double(stmt, index, *real);
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    sqlite3_bind_text(stmt, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
  } else if (const auto* blob = std::get_if<Blob>(&value)) {
    sqlite3_bind_blob(stmt, index, blob->bytes.data(), static_cast<int>(blob->bytes.size()),
                      SQLITE_TRANSIENT);
  } else {
    sqlite3_bind_null(stmt, index);
  }
}

bool Exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Writes the database the input describes at `path`; `scratch` is a folder
// for a live copy. Returns the rows written.
std::int64_t WriteDatabase(Input& in, const fs::path& path, const fs::path& scratch) {
  const std::uint8_t choices = in.Byte();
  const std::uint8_t argument = in.Byte();
  const std::string name = in.Text();
  const int schema = choices & kSchemaMask;
  const int missing = (choices & kMissingColumn) != 0 ? argument % 6 : -1;
  const bool log_left = (choices & kLogLeft) != 0;
  const fs::path file = log_left ? scratch / "live.db" : path;

  std::string columns;
  std::string values;
  for (int i = 0; i < 6; ++i) {
    if (i == missing)
      continue;
    columns += columns.empty() ? "" : ", ";
    columns += kColumns[i];
    values += values.empty() ? "?" : ", ?";
  }
  std::string create;
  std::string insert;
  switch (schema) {
    case 0:  // Frigate's columns and types
      create =
          "CREATE TABLE recordings (id VARCHAR(30) NOT NULL PRIMARY KEY, path VARCHAR(255) NOT "
          "NULL, duration REAL, ";
      for (int i = 0; i < 6; ++i) {
        static constexpr const char* kTypes[6] = {"VARCHAR(20)",    "DATETIME", "DATETIME",
                                                  "REAL DEFAULT 0", "INTEGER",  "INTEGER"};
        if (i == missing)
          continue;
        create += kColumns[i];
        create += ' ';
        create += kTypes[i];
        create += ", ";
      }
      create += "dBFS INTEGER)";
      insert = "INSERT INTO recordings (id, path, duration, " + columns +
               ") VALUES (?1 || 'i', ?1 || '.mp4', 10, " + values + ")";
      break;
    case 1:  // no types: values kept as given
      create = "CREATE TABLE recordings (n, " + columns +
               ((choices & kHideRowId) != 0 ? ", rowid)" : ")");
      insert = "INSERT INTO recordings (rowid, " + columns + ") VALUES (?1, " + values + ")";
      if ((choices & kHideRowId) != 0)
        insert =
            "INSERT INTO recordings (n, " + columns + ", rowid) VALUES (?1, " + values + ", -?1)";
      break;
    case 2:
      create = "CREATE TABLE recordings (n INTEGER PRIMARY KEY, " + columns + ") WITHOUT ROWID";
      insert = "INSERT INTO recordings (n, " + columns + ") VALUES (?1, " + values + ")";
      break;
    default:
      create = "CREATE TABLE r (n, " + columns + "); CREATE VIEW recordings AS SELECT * FROM r";
      insert = "INSERT INTO r (n, " + columns + ") VALUES (?1, " + values + ")";
      break;
  }
  // "?1" is the row's number (or row id); the values follow as ?2...
  {
    std::string numbered;
    int next = 2;
    for (std::size_t i = 0; i < insert.size(); ++i) {
      if (insert[i] == '?' && (i + 1 == insert.size() || insert[i + 1] != '1')) {
        numbered += '?';
        numbered += std::to_string(next++);
      } else {
        numbered += insert[i];
      }
    }
    insert = numbered;
  }

  sqlite3* db = nullptr;
  std::int64_t rows = 0;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return 0;
  }
  const bool wal = (choices & (kWal | kLogLeft)) != 0;
  Exec(db,
       wal ? "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0" : "PRAGMA journal_mode=MEMORY");
  Exec(db, "PRAGMA synchronous=OFF");
  if (Exec(db, create)) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, insert.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
      Exec(db, "BEGIN");
      // Row ids from the values of kind 7 reach the ends of int64.
      for (std::int64_t n = 0; n < 64 && !in.empty(); ++n) {
        const Value id = in.Byte() % 4 == 0 ? ReadValue(in) : Value{n};
        Bind(stmt, 1, std::holds_alternative<std::int64_t>(id) ? id : Value{n});
        int index = 2;
        for (int i = 0; i < 6; ++i) {
          const Value value = ReadValue(in);
          if (i != missing)
            Bind(stmt, index++, value);
        }
        if (sqlite3_step(stmt) == SQLITE_DONE)
          ++rows;
        sqlite3_reset(stmt);
      }
      Exec(db, "COMMIT");
    }
    sqlite3_finalize(stmt);
  }
  if ((choices & kBrokenSchema) != 0) {
    sqlite3_stmt* stmt = nullptr;
    Exec(db, "PRAGMA writable_schema=ON");
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO sqlite_master VALUES ('table', ?1, ?1, 0, "
                           "'CREATE TABLE ' || quote(?1) || ' (')",
                           -1, &stmt, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
      sqlite3_step(stmt);
    }
    sqlite3_finalize(stmt);
  }
  std::error_code ignored;
  if (log_left) {
    fs::copy_file(file, path, ignored);
    fs::copy_file(file.string() + "-wal", path.string() + "-wal", ignored);
  }
  sqlite3_close(db);
  if ((choices & kHeader) != 0) {
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(18);
    out.put(static_cast<char>(1 + argument % 4));
    out.put(static_cast<char>(1 + argument / 4 % 4));
  }
  return rows;
}

std::set<std::string> Files(const fs::path& folder) {
  std::set<std::string> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    files.insert(entry.path().filename().string());
  }
  return files;
}

void CheckRecordings(const dravelin::plan::Recordings& r, std::int64_t written) {
  fuzz::CheckRecordings(r);
  if (r.rows + r.skipped > written) {
    Fail("more rows taken or skipped than written", "");
  }
}

// This process's own folder: "db" holds each run's database, "live" its
// live copy, and "tmp" is the reader's temporary folder (TMPDIR, set once:
// setting the environment on every run would allocate on every run).
class ProcessFolder {
 public:
  ProcessFolder() {
    // In memory where the system has such a folder: a database written to
    // a disk on every run slows the fuzzer tenfold.
    std::error_code error;
    const fs::path base =
        fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string name = (base / "fuzz-recordings-db-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) {
      Fail("cannot make a temporary folder", name);
    }
    path_ = name;
    fs::create_directory(path_ / "tmp");
    ::setenv("TMPDIR", (path_ / "tmp").c_str(), 1);
  }
  ProcessFolder(const ProcessFolder&) = delete;
  ProcessFolder& operator=(const ProcessFolder&) = delete;
  ~ProcessFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& Process() {
  static const ProcessFolder folder;
  return folder.path();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Process();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path folder = Process() / "db";
  const fs::path live = Process() / "live";
  fs::create_directory(folder);
  fs::create_directory(live);
  Input in(data, size);
  const fs::path path = folder / "frigate.db";
  const std::int64_t written = WriteDatabase(in, path, live);

  const std::set<std::string> before = Files(folder);
  const auto read = dravelin::plan::ReadFrigateDatabase(path, std::chrono::milliseconds(0));
  if (Files(folder) != before) {
    Fail("files left beside the database", "");
  }
  if (!Files(Process() / "tmp").empty()) {
    Fail("files left in the temporary folder", "");
  }
  fs::remove_all(folder);
  fs::remove_all(live);

  if (!read) {
    const std::string& message = read.error().message;
    if (message.empty()) {
      Fail("an empty error message", message);
    }
    if (dravelin::text::Escaped(message) != message) {
      Fail("an error message with characters to escape", message);
    }
    return 0;
  }
  CheckRecordings(*read, written);
  return 0;
}
