// What recorders wrote, summed per camera: the plain values that the
// recordings readers (recordings/) produce and the forecast takes. Days are
// local day numbers (days since 1970-01-01 in the site's or the segment's
// local time), hours are hours of the week.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dravelin::plan {

// Hours of the week, Monday 00:00 to 01:00 first.
inline constexpr int kHoursPerWeek = 168;

// One camera's recordings, summed. A segment's bytes and seconds are shared
// out over the days and hours it spans in proportion to its time in each
// (a segment of zero length counts at its start).
struct CameraRecordings {
  std::string name;
  // Local day number (days since 1970-01-01 in the segment's local time)
  // to the bytes recorded that day.
  std::map<std::int64_t, double> bytes_by_day;
  // Local day number to the segments that start that day.
  std::map<std::int64_t, std::int64_t> segments_by_day;
  std::array<double, kHoursPerWeek> bytes_by_hour{};    // over all weeks
  std::array<double, kHoursPerWeek> seconds_by_hour{};  // recorded, over all weeks
  // The bytes of each stream the rows name, by local day as bytes_by_day,
  // in the order first seen; rows that name no stream count in
  // unnamed_bytes only.
  struct Stream {
    std::string name;
    std::map<std::int64_t, double> bytes_by_day;
  };
  std::vector<Stream> streams;
  double unnamed_bytes = 0;
  double bytes = 0;
  double recorded_seconds = 0;
  double event_seconds = 0;
  std::int64_t first_s = 0;  // the earliest start
  std::int64_t last_s = 0;   // the latest end
  std::int64_t segments = 0;
  std::int64_t duplicates = 0;  // segments left out as duplicates of one taken
  std::int64_t overlaps = 0;    // segments left out as overlapping time taken
};

struct Recordings {
  std::vector<CameraRecordings> cameras;  // in the order first seen
  std::int64_t rows = 0;                  // segments taken
  std::int64_t skipped = 0;               // bad rows skipped (with skip_bad_rows)
  std::int64_t duplicates = 0;            // rows equal to one already taken, left out
  std::int64_t overlaps = 0;              // rows overlapping time already taken, left out
  // The name of the site's time zone the days and hours are in; empty when
  // none was given (each segment's own offset).
  std::string time_zone;
};

}  // namespace dravelin::plan
