// A recorder's own database: the recordings table of the open-source NVR
// Frigate (SQLite), read into Recordings (recordings.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>

#include "plan/result.h"
#include "recordings/recordings.h"

namespace dravelin::plan {

// Whether this build can read recorder databases (it is linked with
// SQLite); when not, ReadFrigateDatabase always returns an error saying so.
bool CanReadRecorderDatabases();

// The most rows read in one read transaction: between batches the reader
// holds no lock on the database.
inline constexpr std::int64_t kFrigateRowsPerBatch = 4096;

// The segments of `path`'s `recordings` table (camera, start_time and
// end_time in Unix seconds, UTC, each rounded to the nearest second;
// segment_size in MiB, 2^20 bytes, as Frigate writes it; a motion or
// objects count above 0 makes a segment an event), summed as they are read.
// Rows without a camera name, with times or a size that are no finite
// number, with an end before the start, a negative size, more than
// kMaxSegmentBytes or a span of more than kMaxSegmentSeconds are skipped
// and counted in `skipped`. Errors name what is wrong: not a SQLite
// database, no table "recordings", a missing column; SQLite's own words
// are shown escaped (text::Escaped).
//
// The database is opened read-only, so that a live recorder is never
// written or slowed: the rows are read in batches of kFrigateRowsPerBatch
// by row id, each batch its own read transaction, so that between batches
// the reader holds no lock and the recorder can commit (rollback journal)
// or checkpoint (write-ahead log). Each batch sees the table as of its own
// moment: a row added during the read is read when its row id is above
// those read, a row deleted before its batch is not, and a VACUUM during
// the read (which may renumber row ids) may make rows be read twice or
// missed. A view or a table without row ids is read in one transaction. A
// busy or locked database is waited on for at most `busy_wait` at each
// batch, then refused with one message.
//
// Nothing is left beside the database that was not there before (a
// symbolic link is followed to the real file, beside which SQLite keeps
// the log "-wal" and its index "-shm"): a database in rollback-journal
// mode, or with both its log and index, is read as the recorder's other
// readers read it; a database in WAL mode (the header's read version is 2)
// without a log is read as immutable; a log without an index (no program
// has the database open, but the log may hold rows) is read from a private
// copy of the database and its log, in a folder of mode 0700 in the
// temporary folder that is always removed, and refused when either file
// changes while it is copied. Not guaranteed: a recorder that opens a
// closed WAL database while it is read as immutable may change the file
// under the reader (no lock is taken), so that rows are missed or the
// read is refused as malformed.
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
