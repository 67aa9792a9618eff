#include <cerrno>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

#include "report/report.h"
#include "text/quoting.h"

namespace dravelin::report {

using namespace plan;

namespace {

// `path` as UTF-8, whatever the system's code page.
std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The system's words for `code`, or `fallback` when there is none.
std::string Reason(int code, const char* fallback) {
  return code != 0 ? std::generic_category().message(code) : fallback;
}

}  // namespace

std::optional<Error> WriteFileAtomically(const std::filesystem::path& path,
                                         std::string_view content) {
  std::random_device random;
  const std::uint64_t tag = (static_cast<std::uint64_t>(random()) << 32) ^ random();
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".tmp-%016llx", static_cast<unsigned long long>(tag));
  std::filesystem::path temporary = path;
  temporary += suffix;
  const std::string target = text::Escaped(PathText(path));
  {
    errno = 0;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      return Error{"cannot write " + target + ": " + Reason(errno, "cannot create a file there")};
    }
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    errno = 0;
    out.close();
    if (!out) {
      const int code = errno;
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return Error{"cannot write " + target + ": " + Reason(code, "the write failed")};
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return Error{"cannot write " + target + ": " + error.message()};
  }
  return std::nullopt;
}

}  // namespace dravelin::report
