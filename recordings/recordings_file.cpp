/*
 * Sorts each recordings file to a reader by its first 16 bytes and turns whatever goes wrong into
 * one Error. The many-file read calls the one-file read for each path with the same builder, adds
 * the file's name to an error only there, and takes the sums once, after the last file.
 */
#include "recordings/recordings_file.h"

#include <array>
#include <cerrno>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "recordings/frigate.h"

namespace dravelin::plan {

namespace {

// The first bytes of every SQLite database file.
constexpr std::string_view kSqliteMagic("SQLite format 3\0", 16);

// `path` as UTF-8 text.
std::string NameOf(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(reinterpret_cast<const char*>(name.data()), name.size());
}

}  // namespace

Expected<std::int64_t> AddRecordingsFile(const std::filesystem::path& path,
                                         RecordingsBuilder& builder,
                                         const RecordingsOptions& options) {
  std::error_code code;
  if (std::filesystem::is_directory(path, code)) {
    return Error{"cannot open the file: it is a directory", ErrorKind::kFile};
  }
  // Cleared so that a failed open does not report a reason left by an earlier call.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return CannotOpenFile(errno);
  }
  std::array<char, kSqliteMagic.size()> first{};
  in.read(first.data(), first.size());
  const std::string_view already_read(first.data(), static_cast<std::size_t>(in.gcount()));
  // A file shorter than 16 bytes sets the stream's end and fail bits; without this the CSV reader
  // would get a failed stream. gcount() has already kept the true length.
  in.clear();
  Expected<std::int64_t> skipped = std::int64_t{0};
  if (already_read == kSqliteMagic) {
    if (!std::filesystem::is_regular_file(path, code)) {
      return Error{"a recorder's database must be a regular file", ErrorKind::kFile};
    }
    in.close();
    skipped = AddFrigateDatabase(path, builder);
  } else {
    skipped = AddRecordingsCsv(in, builder, options, already_read);
  }
  // Add returns nothing, so a broken limit shows only in error(); the reader's own error goes
  // first.
  if (skipped && builder.error()) {
    return *builder.error();
  }
  return skipped;
}

Expected<RecordingsRead> ReadRecordingsFiles(const std::vector<std::filesystem::path>& paths,
                                             const RecordingsOptions& options) {
  RecordingsBuilder builder(options.time_zone);
  RecordingsRead read;
  std::int64_t skipped_in_files = 0;
  for (const std::filesystem::path& path : paths) {
    const Expected<std::int64_t> skipped = AddRecordingsFile(path, builder, options);
    if (!skipped) {
      return InFile(skipped.error(), NameOf(path));
    }
    read.skipped_by_file.push_back(*skipped);
    skipped_in_files += *skipped;
  }
  // A plain count is passed, never a reader's error, so value() has sums to give.
  read.recordings = TakeRead(builder, skipped_in_files).value();
  return read;
}

}  // namespace dravelin::plan
