// What recorders really wrote, read in and summed as it is read: per
// camera, the bytes of each day and of each hour of the week, and the time
// recorded. Readers (a generic CSV file, a recorder's own database) feed
// RecordingsBuilder one segment at a time, so that memory grows with the
// cameras and days, never with the rows.
//
// Times are Unix seconds. Days and hours of the week are counted in the
// site's time zone when the builder is given one (time_zone.h), so that a
// day is the site's local day, with its daylight saving; else in the
// segment's own time: the UTC offset its timestamps carried (0 for Unix
// seconds and for databases that store UTC).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "plan/recorded.h"
#include "plan/result.h"
#include "plan/time_zone.h"

namespace dravelin::plan {

// One recorded segment (or interval) of one camera.
struct Segment {
  std::string_view camera;
  std::string_view stream;   // empty when the source names none
  std::int64_t start_s = 0;  // Unix seconds, start <= end
  std::int64_t end_s = 0;
  std::int64_t utc_offset_s = 0;  // of the source's local time (without a site's zone)
  double bytes = 0;               // at least 0
  bool event = false;
};

// What every reader takes as one segment: it spans at most this many
// seconds (366 days) and holds at most this many bytes, so that its share
// of the days stays small and every sum stays finite. A longer or larger
// row is a bad row.
inline constexpr std::int64_t kMaxSegmentSeconds = 366 * 86400;
inline constexpr double kMaxSegmentBytes = 1e18;
// A camera's name has at most this many characters (UTF-8 sequences), as
// a name in a project file; a row with a longer one is a bad row.
inline constexpr std::size_t kMaxCameraNameCharacters = 200;
// The recordings of one check name at most this many cameras.
inline constexpr std::size_t kMaxRecordedCameras = 10'000;

// Whether `name` is longer than kMaxCameraNameCharacters characters.
bool IsCameraNameTooLong(std::string_view name);

// Sums segments as they come, each camera's time counted once:
// - An exact duplicate of a segment already taken for the same camera and
//   stream (same start, end and bytes) among the camera's recent segments
//   (the last 64) is counted in `duplicates` and left out.
// - Any other segment whose time overlaps time already taken for the same
//   camera and stream (the same export given twice or concatenated, a
//   segment written twice) is counted in `overlaps` and left out: the
//   first taken counts. Segments that only touch (one ends where the next
//   starts) do not overlap; a segment of zero length overlaps when it lies
//   inside time taken.
// The time taken is kept as stretches of recorded time per camera and
// stream, so that memory grows with the gaps between recordings, not with
// the segments. When a stream has more than 4,096 separate stretches, the
// shortest gaps are closed (its oldest detail is given up), so that memory
// stays bounded: a segment that falls into such a closed gap counts as an
// overlap. Files in time order never do.
//
// At most kMaxRecordedCameras cameras: a segment of a camera beyond them is
// not taken, and error() says so from then on.
class RecordingsBuilder {
 public:
  // Days and hours in `zone`'s local time: a segment's start and end are
  // made local and its time split into local hours, across a change of
  // offset by its real seconds (a local day of 23 or 25 hours is one day,
  // an hour that is repeated gets both). Without a zone, in each segment's
  // own utc_offset_s.
  explicit RecordingsBuilder(std::shared_ptr<const TimeZone> zone = nullptr)
      : zone_(std::move(zone)) {}

  // Takes one segment; an end before the start counts as a segment of zero
  // length at the start. The views of `segment` need not outlive the call.
  // A camera name longer than kMaxCameraNameCharacters is a bad row, counted
  // in `skipped` (readers that fail at a bad row check it first).
  void Add(const Segment& segment);
  // The limit broken so far, if any.
  const std::optional<Error>& error() const { return error_; }
  // The sums so far, the cameras in the order first seen; the builder
  // starts afresh, in the same zone.
  Recordings Take();

 private:
  // The keys of a camera's last kRecentKeys segments, to spot duplicates:
  // a ring, `next` the slot to write.
  static constexpr std::size_t kRecentKeys = 64;
  struct Recent {
    std::array<std::int64_t, kRecentKeys> start{};
    std::array<std::int64_t, kRecentKeys> end{};
    std::array<double, kRecentKeys> bytes{};
    std::array<std::uint32_t, kRecentKeys> stream{};
    std::size_t count = 0;
    std::size_t next = 0;
  };
  // The time taken for one stream of a camera: disjoint stretches, start to
  // end, none touching another; gaps of at most `join` seconds are closed.
  struct Stretches {
    std::uint32_t stream = 0;
    std::map<std::int64_t, std::int64_t> by_start;
    std::int64_t join = 0;
  };
  // What is kept of a camera besides its sums: the recent keys, the time
  // taken per stream, and the day last added to with its entry of
  // bytes_by_day (null when none). `next` is the camera that came after
  // this one last time (a guess for files that go round the cameras in
  // turn), `latest_start` the latest start taken (a later one cannot be a
  // duplicate).
  struct CameraState {
    Recent recent;
    std::vector<Stretches> taken;
    std::int64_t day = 0;
    double* day_bytes = nullptr;
    std::size_t next = 0;
    std::int64_t latest_start = 0;
  };
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>()(name);
    }
  };

  // The camera's index; kMaxRecordedCameras when it would be one too many.
  std::size_t CameraOf(std::string_view name);
  std::uint32_t StreamOf(std::string_view name);
  // Whether the key is among the camera's recent keys; if not, it is added.
  static bool SeenBefore(CameraState& state, std::uint32_t stream, const Segment& segment);
  // Whether [start, end] overlaps the stream's time taken; if not, it is
  // added to it.
  static bool Overlaps(CameraState& state, std::uint32_t stream, std::int64_t start,
                       std::int64_t end);
  // Adds to the camera's day and, when it names one, to stream_'s day.
  void AddToDay(std::size_t camera, std::int64_t day, double bytes);
  // The offset of local time at `utc_s` for `segment` and the UTC second at
  // which it may next change; the zone's period is kept, so that times in
  // one period need no lookup.
  std::pair<std::int64_t, std::int64_t> OffsetAt(const Segment& segment, std::int64_t utc_s);
  // Adds `seconds` (within one local hour from `local_s`) and their bytes.
  void AddSlice(std::size_t camera, std::int64_t local_s, std::int64_t seconds, double bytes);

  std::shared_ptr<const TimeZone> zone_;
  TimeZone::Period period_{.offset_s = 0, .from_s = 0, .until_s = 0};  // none yet
  std::vector<CameraRecordings> cameras_;
  std::vector<CameraState> states_;  // one for each of cameras_
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> index_;
  std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>>
      streams_;                  // to 1, 2, ...
  std::size_t last_camera_ = 0;  // the camera of the last segment, when there is one
  std::string last_stream_;
  std::uint32_t last_stream_id_ = 0;
  // The segment being added: its stream's index in its camera's streams, or
  // none.
  std::optional<std::size_t> stream_;
  std::int64_t rows_ = 0;
  std::int64_t duplicates_ = 0;
  std::int64_t overlaps_ = 0;
  std::int64_t skipped_ = 0;
  std::optional<Error> error_;
};

struct RecordingsOptions {
  bool skip_bad_rows = false;  // count bad rows instead of failing at the first
  // The site's time zone for the whole readers (ReadRecordingsCsv,
  // ReadRecordingsFiles); none: each segment's own offset. The Add readers
  // take the builder's.
  std::shared_ptr<const TimeZone> time_zone;
};

// A generic recordings file: CSV with a header naming `camera`, `start`,
// `end`, `bytes` and optionally `stream` and `event` (0 or 1, empty for 0),
// in any order and case; other columns are read past. Cells as the batch
// reader reads them (double quotes, `;` when the header has semicolons and
// no comma, LF, CRLF or CR line ends, a UTF-8 byte order mark, blank lines
// read past, lines of at most 1 MiB). Times are ISO 8601 with a zone
// ("2026-03-01T14:00:00Z", "2026-03-01 14:00:00+01:00", "...+0100",
// fractions of a second allowed) or Unix seconds (digits, optionally with a
// fraction); fractions are dropped, and a row's local time is that of its
// start. A segment spans at most 366 days; bytes are a plain decimal number
// from 0 to 1e18. Reading is one pass in blocks, memory bounded by the
// sums. Errors: a row's with its line (Error::line, lines counted from 1;
// the message "12: end is before start"), or, without a line, a message
// about the header ("the header names no column \"bytes\"") or "the file is
// empty". A broken limit gives its rule and limit (Error::rule, limit).
Expected<Recordings> ReadRecordingsCsv(std::istream& in, const RecordingsOptions& options = {});

// The end of a whole read into `builder`: the reader's error, or the sums
// taken from the builder with the reader's `skipped` bad rows added.
Expected<Recordings> TakeRead(RecordingsBuilder& builder, const Expected<std::int64_t>& skipped);

// As ReadRecordingsCsv, adding the rows to `builder` (so that several files
// are summed, and checked for overlaps, as one): returns the number of bad
// rows skipped. `already_read` is the text's start when the caller has read
// it from `in` already (a pipe cannot seek back). On an error, the rows
// before it may have been added.
Expected<std::int64_t> AddRecordingsCsv(std::istream& in, RecordingsBuilder& builder,
                                        const RecordingsOptions& options = {},
                                        std::string_view already_read = {});

}  // namespace dravelin::plan
