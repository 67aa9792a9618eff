// Recordings with known truth, for the tests and benchmarks of the
// recordings readers: cameras that record segments of a fixed length over a
// run of days, each segment's bytes from the camera's base rate, a night
// factor, a weekend factor, a step change from a given day on, event bursts
// and a little jitter; some segments missing (gaps) and, if asked, some rows
// written twice. Every segment holds a whole number of bytes, so that the
// sums of the truth are exact. The same options and seed give the same rows
// on every platform.
#pragma once

#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dravelin::plan::testing {

struct GeneratorOptions {
  int cameras = 3;
  int days = 14;
  // The first local day, in days since 1970-01-01: 2026-03-02, a Monday.
  std::int64_t first_day = 20514;
  std::int64_t segment_s = 600;      // a divisor of 3600, so segments keep within an hour
  std::int64_t utc_offset_s = 0;     // the recorder's local time
  double base_bytes_per_s = 250000;  // camera c records (1 + c % 5 / 4) times this
  double night_factor = 1.6;         // 20:00 to 06:00 local
  double weekend_factor = 0.75;      // Saturday and Sunday
  int step_day = -1;  // from this day (counted from 0) on, the rate times step_factor
  double step_factor = 1.5;
  double event_chance = 0.05;  // of a segment being an event burst
  double event_factor = 2.5;
  double jitter = 0.05;         // each segment's bytes vary by up to this fraction
  double gap_chance = 0.02;     // of a segment being missing
  double duplicate_chance = 0;  // of a row being written twice
  bool unix_seconds = false;    // times as Unix seconds instead of ISO 8601
  std::uint64_t seed = 1;
};

// One generated row.
struct GeneratedSegment {
  std::string_view camera;
  std::string_view stream;
  std::int64_t start_s = 0;  // Unix seconds
  std::int64_t end_s = 0;
  std::int64_t utc_offset_s = 0;
  std::int64_t bytes = 0;
  bool event = false;
};

// What the rows hold, duplicates left out; cameras in the order of their names.
struct GeneratedTruth {
  std::vector<std::string> cameras;
  std::vector<std::map<std::int64_t, double>> bytes_by_day;  // local day to bytes
  std::vector<std::array<double, 168>> bytes_by_hour;        // Monday 00:00 first
  std::vector<std::array<double, 168>> seconds_by_hour;
  std::vector<double> bytes;
  std::vector<double> event_seconds;
  std::int64_t rows = 0;        // segments, each once
  std::int64_t duplicates = 0;  // rows written a second time
};

namespace generator_detail {

// splitmix64: a small generator whose sequence is fixed by its seed.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

 private:
  std::uint64_t state_;
};

// Appends `value` with at least `width` digits.
inline void AppendPadded(std::string& out, std::int64_t value, int width) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (int i = n; i < width; ++i) {
    out += '0';
  }
  while (n > 0) {
    out += digits[--n];
  }
}

// Appends the Unix time `utc` as ISO 8601 in the local time of `offset`.
inline void AppendIso(std::string& out, std::int64_t utc, std::int64_t offset) {
  const std::int64_t local = utc + offset;
  std::int64_t z = local / 86400;  // generated times are after 1970
  const std::int64_t in_day = local % 86400;
  // civil_from_days
  z += 719468;
  const std::int64_t era = z / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  AppendPadded(out, y, 4);
  out += '-';
  AppendPadded(out, m, 2);
  out += '-';
  AppendPadded(out, d, 2);
  out += 'T';
  AppendPadded(out, in_day / 3600, 2);
  out += ':';
  AppendPadded(out, in_day / 60 % 60, 2);
  out += ':';
  AppendPadded(out, in_day % 60, 2);
  if (offset == 0) {
    out += 'Z';
    return;
  }
  out += offset < 0 ? '-' : '+';
  const std::int64_t minutes = (offset < 0 ? -offset : offset) / 60;
  AppendPadded(out, minutes / 60, 2);
  out += ':';
  AppendPadded(out, minutes % 60, 2);
}

}  // namespace generator_detail

// The name of generated camera c: "cam0001" for 1.
inline std::string GeneratedCameraName(int c) {
  std::string name = "cam";
  generator_detail::AppendPadded(name, c, 4);
  return name;
}

// Generates the rows in time order (each segment slot, every camera) and
// calls on_segment(const GeneratedSegment&) for each; returns the truth.
template <class OnSegment>
GeneratedTruth GenerateRecordings(const GeneratorOptions& o, OnSegment&& on_segment) {
  assert(o.segment_s > 0 && 3600 % o.segment_s == 0);
  generator_detail::Random random(o.seed);
  GeneratedTruth truth;
  const auto cameras = static_cast<std::size_t>(o.cameras);
  for (int c = 0; c < o.cameras; ++c) {
    truth.cameras.push_back(GeneratedCameraName(c));
  }
  truth.bytes_by_day.resize(cameras);
  truth.bytes_by_hour.resize(cameras);
  truth.seconds_by_hour.resize(cameras);
  truth.bytes.assign(cameras, 0);
  truth.event_seconds.assign(cameras, 0);
  const std::int64_t slots = 86400 / o.segment_s;
  for (int day = 0; day < o.days; ++day) {
    const std::int64_t local_day = o.first_day + day;
    const std::int64_t weekday = (local_day + 3) % 7;  // Monday 0
    const double weekend = weekday >= 5 ? o.weekend_factor : 1;
    const double step = o.step_day >= 0 && day >= o.step_day ? o.step_factor : 1;
    for (std::int64_t slot = 0; slot < slots; ++slot) {
      const std::int64_t local = local_day * 86400 + slot * o.segment_s;
      const std::int64_t hour = local % 86400 / 3600;
      const double night = hour >= 20 || hour < 6 ? o.night_factor : 1;
      for (std::size_t c = 0; c < cameras; ++c) {
        const double gap = random.Uniform();
        const double burst = random.Uniform();
        const double jitter = random.Uniform();
        const double twice = random.Uniform();
        if (gap < o.gap_chance) {
          continue;
        }
        const bool event = burst < o.event_chance;
        const double rate = o.base_bytes_per_s * (1 + static_cast<double>(c % 5) / 4) * night *
                            weekend * step * (event ? o.event_factor : 1) *
                            (1 + o.jitter * (2 * jitter - 1));
        GeneratedSegment s;
        s.camera = truth.cameras[c];
        s.stream = "main";
        s.start_s = local - o.utc_offset_s;
        s.end_s = s.start_s + o.segment_s;
        s.utc_offset_s = o.utc_offset_s;
        s.bytes = std::llround(rate * static_cast<double>(o.segment_s));
        s.event = event;
        const auto b = static_cast<double>(s.bytes);
        const auto h = static_cast<std::size_t>(weekday * 24 + hour);
        truth.bytes_by_day[c][local_day] += b;
        truth.bytes_by_hour[c][h] += b;
        truth.seconds_by_hour[c][h] += static_cast<double>(o.segment_s);
        truth.bytes[c] += b;
        truth.event_seconds[c] += event ? static_cast<double>(o.segment_s) : 0;
        ++truth.rows;
        on_segment(static_cast<const GeneratedSegment&>(s));
        if (twice < o.duplicate_chance) {
          ++truth.duplicates;
          on_segment(static_cast<const GeneratedSegment&>(s));
        }
      }
    }
  }
  return truth;
}

// Appends a CSV row "camera,stream,start,end,bytes,event" for `s`.
inline void AppendCsvRow(std::string& out, const GeneratedSegment& s, bool unix_seconds) {
  out += s.camera;
  out += ',';
  out += s.stream;
  out += ',';
  if (unix_seconds) {
    generator_detail::AppendPadded(out, s.start_s, 1);
    out += ',';
    generator_detail::AppendPadded(out, s.end_s, 1);
  } else {
    generator_detail::AppendIso(out, s.start_s, s.utc_offset_s);
    out += ',';
    generator_detail::AppendIso(out, s.end_s, s.utc_offset_s);
  }
  out += ',';
  generator_detail::AppendPadded(out, s.bytes, 1);
  out += s.event ? ",1\n" : ",0\n";
}

// The generated rows as a CSV file with a header; the truth in `truth`.
inline std::string GenerateRecordingsCsv(const GeneratorOptions& o,
                                         GeneratedTruth* truth = nullptr) {
  std::string csv = "camera,stream,start,end,bytes,event\n";
  GeneratedTruth t = GenerateRecordings(
      o, [&](const GeneratedSegment& s) { AppendCsvRow(csv, s, o.unix_seconds); });
  if (truth != nullptr) {
    *truth = std::move(t);
  }
  return csv;
}

}  // namespace dravelin::plan::testing
