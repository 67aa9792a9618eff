// A recorder's own database: the recordings table of the open-source NVR
// Frigate (SQLite), read into Recordings (recordings.h).
#pragma once

#include <chrono>
#include <filesystem>

#include "plan/recordings.h"
#include "plan/result.h"

namespace dravelin::plan {

// Whether this build can read recorder databases (it is linked with
// SQLite); when not, ReadFrigateDatabase always returns an error saying so.
bool CanReadRecorderDatabases();

// The segments of `path`'s `recordings` table (camera, start_time and
// end_time in Unix seconds, UTC, each rounded to the nearest second;
// segment_size in MiB, 2^20 bytes, as Frigate writes it; a motion or
// objects count above 0 makes a segment an event), summed as they are read.
// Rows without a camera, times or size, with an end before the start or a
// negative size are skipped and counted in `skipped`. The database is opened
// read-only, so that a live recorder is never written, locked or slowed; a
// busy or locked database is waited on for at most `busy_wait`, then
// refused with one message. Errors name what is wrong: not a SQLite
// database, no table "recordings", a missing column.
Expected<Recordings> ReadFrigateDatabase(
    const std::filesystem::path& path,
    std::chrono::milliseconds busy_wait = std::chrono::milliseconds(2000));

// As ReadFrigateDatabase, adding the rows to `builder` (so that several
// files are summed, and checked for overlaps, as one): returns the number
// of rows skipped. On an error, the rows before it may have been added.
Expected<std::int64_t> AddFrigateDatabase(
    const std::filesystem::path& path, RecordingsBuilder& builder,
    std::chrono::milliseconds busy_wait = std::chrono::milliseconds(2000));

}  // namespace dravelin::plan
