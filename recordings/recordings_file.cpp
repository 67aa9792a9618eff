#include "recordings/recordings_file.h"

#include <array>
#include <fstream>
#include <string_view>
#include <system_error>

#include "recordings/frigate.h"

namespace dravelin::plan {

namespace {

// The first bytes of every SQLite database file.
constexpr std::string_view kSqliteMagic("SQLite format 3\0", 16);

}  // namespace

Expected<std::int64_t> AddRecordingsFile(const std::filesystem::path& path,
                                         RecordingsBuilder& builder,
                                         const RecordingsOptions& options) {
  std::error_code code;
  if (std::filesystem::is_directory(path, code)) {
    return Error{"cannot open the file: it is a directory"};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return Error{"cannot open the file"};
  }
  std::array<char, kSqliteMagic.size()> first{};
  in.read(first.data(), first.size());
  const std::string_view already_read(first.data(), static_cast<std::size_t>(in.gcount()));
  in.clear();
  Expected<std::int64_t> skipped = std::int64_t{0};
  if (already_read == kSqliteMagic) {
    if (!std::filesystem::is_regular_file(path, code)) {
      return Error{"a recorder's database must be a regular file"};
    }
    in.close();
    skipped = AddFrigateDatabase(path, builder);
  } else {
    skipped = AddRecordingsCsv(in, builder, options, already_read);
  }
  if (skipped && builder.error()) {
    return *builder.error();
  }
  return skipped;
}

}  // namespace dravelin::plan
