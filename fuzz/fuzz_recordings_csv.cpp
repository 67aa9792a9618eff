// Recordings CSV files from arbitrary bytes. The first byte chooses the
// options: bit 0 skips bad rows; the bytes after it are the file.
//
// Checked: the reader returns recordings or one error, a non-empty message
// on one line without control characters; every sum is finite and not
// negative, the cameras' segments add up to the rows, and each camera's
// days and hours add up to its bytes and recorded seconds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "plan/recordings.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

void CheckSum(double value, const char* what) {
  if (!std::isfinite(value) || value < 0) {
    Fail("a sum not finite or negative", what);
  }
}

// Whether a and b, sums of the same non-negative parts in another order,
// agree to rounding.
bool Near(double a, double b) {
  return std::fabs(a - b) <= 1e-9 * std::fmax(1.0, std::fabs(b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  dravelin::plan::RecordingsOptions options;
  options.skip_bad_rows = (data[0] & 1) != 0;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  const auto read = dravelin::plan::ReadRecordingsCsv(in, options);
  if (!read) {
    const std::string& message = read.error().message;
    if (message.empty()) {
      Fail("an empty error message", message);
    }
    for (char c : message) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
        Fail("a control character in the error message", message);
      }
    }
    return 0;
  }
  const dravelin::plan::Recordings& r = *read;
  if (r.rows < 0 || r.skipped < 0 || r.duplicates < 0) {
    Fail("a negative count", "");
  }
  if (!options.skip_bad_rows && r.skipped != 0) {
    Fail("rows skipped without skip_bad_rows", "");
  }
  std::int64_t segments = 0;
  for (const dravelin::plan::CameraRecordings& c : r.cameras) {
    if (c.name.empty() || c.segments <= 0 || c.first_s > c.last_s) {
      Fail("a camera without a name, segments or a time span", c.name);
    }
    segments += c.segments;
    CheckSum(c.bytes, "bytes");
    CheckSum(c.recorded_seconds, "recorded_seconds");
    CheckSum(c.event_seconds, "event_seconds");
    if (c.event_seconds > c.recorded_seconds) {
      Fail("more event seconds than recorded seconds", c.name);
    }
    double by_day = 0;
    for (const auto& [day, bytes] : c.bytes_by_day) {
      CheckSum(bytes, "bytes_by_day");
      by_day += bytes;
    }
    double by_hour = 0;
    double seconds = 0;
    for (std::size_t h = 0; h < c.bytes_by_hour.size(); ++h) {
      CheckSum(c.bytes_by_hour[h], "bytes_by_hour");
      CheckSum(c.seconds_by_hour[h], "seconds_by_hour");
      by_hour += c.bytes_by_hour[h];
      seconds += c.seconds_by_hour[h];
    }
    if (!Near(by_day, c.bytes) || !Near(by_hour, c.bytes) || seconds != c.recorded_seconds) {
      Fail("the days or hours do not add up to the camera's sums", c.name);
    }
  }
  if (segments != r.rows) {
    Fail("the cameras' segments do not add up to the rows", "");
  }
  return 0;
}
