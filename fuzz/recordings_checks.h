// What every recordings reader's result must satisfy, checked by the fuzz
// targets of the readers: each failure aborts with what broke.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "recordings/recordings.h"

namespace fuzz {

[[noreturn]] inline void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

inline void CheckSum(double value, const char* what) {
  if (!std::isfinite(value) || value < 0) {
    Fail("a sum not finite or negative", what);
  }
}

// Whether a and b, sums of the same non-negative parts in another order,
// agree to rounding.
inline bool Near(double a, double b) {
  return std::fabs(a - b) <= 1e-9 * std::fmax(1.0, std::fabs(b));
}

// The counts are not negative; each camera has a name, segments and a time
// span, finite sums that are not negative, no more event seconds than
// recorded ones, and days and hours that add up to its sums; the cameras'
// segments add up to the rows.
inline void CheckRecordings(const dravelin::plan::Recordings& r) {
  if (r.rows < 0 || r.skipped < 0 || r.duplicates < 0 || r.overlaps < 0) {
    Fail("a negative count", "");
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
}

}  // namespace fuzz
