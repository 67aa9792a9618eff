// Recordings files of any kind the planner reads, found by their first
// bytes: a recorder's database or a generic CSV file (recordings.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "plan/result.h"
#include "recordings/recordings.h"

namespace dravelin::plan {

// Adds the recordings of `path` to `builder`: a recorder's database
// (frigate.h) when the file starts as a SQLite database does, else a CSV
// file (ReadRecordingsCsv). The first bytes are peeked without seeking
// back, so that a pipe is read as CSV; a database must be a regular file.
// Returns the number of bad rows skipped. Errors: the readers' own, a CSV
// error on a line with that line (Error::line); "cannot open the file" with the system's reason
// (with "it is a directory"); a limit of the builder broken
// (RecordingsBuilder::error). The error names no file.
Expected<std::int64_t> AddRecordingsFile(const std::filesystem::path& path,
                                         RecordingsBuilder& builder,
                                         const RecordingsOptions& options = {});

// What ReadRecordingsFiles read: every file's recordings as one, and the
// bad rows skipped in each file, in the order of the paths.
struct RecordingsRead {
  Recordings recordings;
  std::vector<std::int64_t> skipped_by_file;
};

// The recordings of all of `paths`, each file read as AddRecordingsFile
// reads it, into one builder in options.time_zone, so that several files
// are summed, and checked for duplicates and overlaps, as one (a camera's
// time counted once across them); Recordings::skipped is the sum of the
// files' bad rows. The first error stops the read and names its file
// (Error::file, the path as UTF-8): "FILE:LINE: end is before start",
// "FILE: cannot open the file: No such file or directory".
Expected<RecordingsRead> ReadRecordingsFiles(const std::vector<std::filesystem::path>& paths,
                                             const RecordingsOptions& options = {});

}  // namespace dravelin::plan
