// A recordings file of any kind the planner reads, found by its first
// bytes: a recorder's database or a generic CSV file (recordings.h).
#pragma once

#include <cstdint>
#include <filesystem>

#include "plan/result.h"
#include "recordings/recordings.h"

namespace dravelin::plan {

// Adds the recordings of `path` to `builder`: a recorder's database
// (frigate.h) when the file starts as a SQLite database does, else a CSV
// file (ReadRecordingsCsv). The first bytes are peeked without seeking
// back, so that a pipe is read as CSV; a database must be a regular file.
// Returns the number of bad rows skipped. Errors: the readers' own, a CSV
// error on a line as "LINE: message"; "cannot open the file" (with "it is
// a directory"); a limit of the builder broken (RecordingsBuilder::error).
Expected<std::int64_t> AddRecordingsFile(const std::filesystem::path& path,
                                         RecordingsBuilder& builder,
                                         const RecordingsOptions& options = {});

}  // namespace dravelin::plan
