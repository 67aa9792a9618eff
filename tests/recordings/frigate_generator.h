// Generated recordings (recordings_generator.h) written as a recorder's
// database: the recordings table as Frigate's migrations build it, one row
// per generated segment, as Frigate fills it (times in Unix seconds as
// reals, segment_size in MiB, motion and active-object counts above 0 for
// events, a unique id and path per row). A row that the generator writes
// twice gets an id and path of its own, as a recorder that indexed one
// file twice would write it.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "recordings_generator.h"

namespace dravelin::plan::testing {

// The recordings table as Frigate's migrations build it: the table of the
// first recordings migration, then the columns added since (motion and
// active objects, segment_size in MiB, dBFS, regions).
inline constexpr const char* kFrigateSchema =
    "CREATE TABLE IF NOT EXISTS \"recordings\" (\"id\" VARCHAR(30) NOT NULL PRIMARY KEY, "
    "\"camera\" VARCHAR(20) NOT NULL, \"path\" VARCHAR(255) NOT NULL, \"start_time\" DATETIME "
    "NOT NULL, \"end_time\" DATETIME NOT NULL, \"duration\" REAL NOT NULL);"
    "CREATE INDEX IF NOT EXISTS \"recordings_camera\" ON \"recordings\" (\"camera\");"
    "CREATE UNIQUE INDEX IF NOT EXISTS \"recordings_path\" ON \"recordings\" (\"path\");"
    "CREATE INDEX IF NOT EXISTS \"recordings_start_time_end_time\" ON \"recordings\" "
    "(start_time, end_time);"
    "ALTER TABLE \"recordings\" ADD COLUMN \"objects\" INTEGER;"
    "ALTER TABLE \"recordings\" ADD COLUMN \"motion\" INTEGER;"
    "ALTER TABLE \"recordings\" ADD COLUMN \"segment_size\" REAL DEFAULT 0;"
    "ALTER TABLE \"recordings\" ADD COLUMN \"dBFS\" INTEGER;"
    "ALTER TABLE \"recordings\" ADD COLUMN \"regions\" INTEGER;";

// The column of the newer schema that names the stream a row records
// ("main", "sub").
inline constexpr const char* kFrigateStreamTypeColumn =
    "ALTER TABLE \"recordings\" ADD COLUMN \"stream_type\" VARCHAR(20);";

// Writes `o`'s rows into a new database at `path` (which must not exist);
// the truth in `truth`. With `stream_type`, the table has the newer schema's
// stream_type column, filled with each row's stream. A recorder's database holds UTC times, so the
// truth's days are UTC days only when o.utc_offset_s is 0. Returns SQLite's message on failure,
// else an empty text.
inline std::string WriteGeneratedFrigateDatabase(const std::filesystem::path& path,
                                                 const GeneratorOptions& o,
                                                 GeneratedTruth* truth = nullptr,
                                                 bool stream_type = false) {
  sqlite3* db = nullptr;
  std::string error;
  const auto failed = [&]() {
    if (error.empty())
      error = db != nullptr ? sqlite3_errmsg(db) : "cannot open the database";
    return true;
  };
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_open(path.string().c_str(), &db) != SQLITE_OK ||
      sqlite3_exec(db, kFrigateSchema, nullptr, nullptr, nullptr) != SQLITE_OK ||
      (stream_type &&
       sqlite3_exec(db, kFrigateStreamTypeColumn, nullptr, nullptr, nullptr) != SQLITE_OK) ||
      sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db,
                         stream_type
                             ? "INSERT INTO recordings (id, camera, path, start_time, end_time, "
                               "duration, motion, objects, segment_size, dBFS, regions, "
                               "stream_type) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"
                             : "INSERT INTO recordings (id, camera, path, start_time, end_time, "
                               "duration, motion, objects, segment_size, dBFS, regions) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)",
                         -1, &insert, nullptr) != SQLITE_OK) {
    failed();
  }
  std::int64_t row = 0;
  GeneratedTruth t = GenerateRecordings(o, [&](const GeneratedSegment& s) {
    if (!error.empty())
      return;
    ++row;
    std::string id = std::to_string(s.start_s);
    id += "-r";
    id += std::to_string(row);
    std::string file = "/media/frigate/recordings/";
    file += s.camera;
    file += '/';
    file += id;
    file += ".mp4";
    const std::string camera(s.camera);
    sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, camera.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, file.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(insert, 4, static_cast<double>(s.start_s));
    sqlite3_bind_double(insert, 5, static_cast<double>(s.end_s));
    sqlite3_bind_double(insert, 6, static_cast<double>(s.end_s - s.start_s));
    sqlite3_bind_int(insert, 7, s.event ? 40 : 0);
    sqlite3_bind_int(insert, 8, s.event ? 1 : 0);
    // A whole number of bytes over 2^20 is exact in a double.
    sqlite3_bind_double(insert, 9, static_cast<double>(s.bytes) / 1048576.0);
    sqlite3_bind_int(insert, 10, s.event ? 4 : 0);
    if (stream_type) {
      const std::string stream(s.stream);
      sqlite3_bind_text(insert, 11, stream.c_str(), -1, SQLITE_TRANSIENT);
    }
    if (sqlite3_step(insert) != SQLITE_DONE || sqlite3_reset(insert) != SQLITE_OK)
      failed();
  });
  sqlite3_finalize(insert);
  if (error.empty() && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    failed();
  sqlite3_close(db);
  if (truth != nullptr)
    *truth = std::move(t);
  return error;
}

}  // namespace dravelin::plan::testing
