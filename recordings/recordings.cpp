#include "recordings/recordings.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>

#include "text/csv_cells.h"
#include "text/dates.h"
#include "text/quoting.h"

namespace dravelin::plan {

namespace {

constexpr std::int64_t kSecondsPerHour = 3600;
constexpr std::int64_t kSecondsPerDay = 86400;

// a / b rounded down, for b > 0.
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The hour of the week (Monday 00:00 is 0) of the local hour `hour`, counted
// in hours since 1970-01-01 00:00, a Thursday.
int HourOfWeek(std::int64_t hour) {
  const std::int64_t day = FloorDiv(hour, 24);
  return static_cast<int>(text::Weekday(day) * 24 + (hour - day * 24));
}

}  // namespace

bool IsCameraNameTooLong(std::string_view name) {
  if (name.size() <= kMaxCameraNameCharacters) {
    return false;
  }
  // Characters are counted as UTF-8 sequences; a byte that is not UTF-8
  // counts as one.
  std::size_t characters = 0;
  for (std::size_t i = 0; i < name.size(); ++characters) {
    if (characters == kMaxCameraNameCharacters) {
      return true;
    }
    i += std::max<std::size_t>(1, text::Utf8SequenceLength(name.substr(i)));
  }
  return false;
}

std::size_t RecordingsBuilder::CameraOf(std::string_view name) {
  if (!cameras_.empty()) {
    if (cameras_[last_camera_].name == name) {
      return last_camera_;
    }
    const std::size_t guess = states_[last_camera_].next;
    if (cameras_[guess].name == name) {
      last_camera_ = guess;
      return guess;
    }
  }
  auto found = index_.find(name);
  if (found == index_.end()) {
    if (cameras_.size() >= kMaxRecordedCameras) {
      return kMaxRecordedCameras;
    }
    if (cameras_.size() == cameras_.capacity()) {
      // The cameras move: the entries of their maps stay, but no pointer
      // into them is kept across the move.
      for (CameraState& state : states_) {
        state.day_bytes = nullptr;
      }
    }
    CameraRecordings camera;
    camera.name = std::string(name);
    cameras_.push_back(std::move(camera));
    states_.emplace_back();
    found = index_.emplace(std::string(name), cameras_.size() - 1).first;
  }
  if (!cameras_.empty()) {
    states_[last_camera_].next = found->second;
  }
  last_camera_ = found->second;
  return last_camera_;
}

std::uint32_t RecordingsBuilder::StreamOf(std::string_view name) {
  if (name.empty()) {
    return 0;
  }
  if (last_stream_id_ != 0 && last_stream_ == name) {
    return last_stream_id_;
  }
  auto found = streams_.find(name);
  if (found == streams_.end()) {
    found =
        streams_.emplace(std::string(name), static_cast<std::uint32_t>(streams_.size() + 1)).first;
  }
  last_stream_ = name;
  last_stream_id_ = found->second;
  return last_stream_id_;
}

bool RecordingsBuilder::SeenBefore(CameraState& state, std::uint32_t stream,
                                   const Segment& segment) {
  Recent& recent = state.recent;
  const bool later = recent.count > 0 && segment.start_s > state.latest_start;
  for (std::size_t i = 0; !later && i < recent.count; ++i) {
    if (recent.start[i] == segment.start_s && recent.end[i] == segment.end_s &&
        recent.bytes[i] == segment.bytes && recent.stream[i] == stream) {
      return true;
    }
  }
  const std::size_t slot = recent.next;
  recent.start[slot] = segment.start_s;
  recent.end[slot] = segment.end_s;
  recent.bytes[slot] = segment.bytes;
  recent.stream[slot] = stream;
  recent.next = (slot + 1) % kRecentKeys;
  state.latest_start =
      recent.count == 0 ? segment.start_s : std::max(state.latest_start, segment.start_s);
  recent.count = std::min(recent.count + 1, kRecentKeys);
  return false;
}

bool RecordingsBuilder::Overlaps(CameraState& state, std::uint32_t stream, std::int64_t start,
                                 std::int64_t end) {
  // A stream's stretches beyond this many have their shortest gaps closed.
  constexpr std::size_t kMostStretches = 4096;
  auto of_stream = std::find_if(state.taken.begin(), state.taken.end(),
                                [&](const Stretches& s) { return s.stream == stream; });
  if (of_stream == state.taken.end()) {
    state.taken.push_back(Stretches{.stream = stream, .by_start = {}, .join = 0});
    of_stream = state.taken.end() - 1;
  }
  Stretches& taken = *of_stream;
  auto& by_start = taken.by_start;
  // The first stretch that starts after `start`, and the one before it.
  auto after = by_start.upper_bound(start);
  auto before = after == by_start.begin() ? by_start.end() : std::prev(after);
  if (start == end) {
    // A moment overlaps only when it lies inside a stretch.
    if (before != by_start.end() && before->first < start && before->second > start) {
      return true;
    }
  } else if ((before != by_start.end() && before->second > start) ||
             (after != by_start.end() && after->first < end)) {
    return true;
  }
  // Not taken yet: joined to the stretches it touches, or within `join`.
  if (before != by_start.end() && start - before->second <= taken.join) {
    before->second = std::max(before->second, end);
  } else {
    before = by_start.emplace_hint(after, start, end);
  }
  if (after != by_start.end() && after->first - before->second <= taken.join) {
    before->second = std::max(before->second, after->second);
    by_start.erase(after);
  }
  while (by_start.size() > kMostStretches) {
    // Close every gap of at most twice the last closed.
    taken.join = std::max<std::int64_t>(60, taken.join * 2);
    auto it = by_start.begin();
    for (auto next = std::next(it); next != by_start.end();) {
      if (next->first - it->second <= taken.join) {
        it->second = std::max(it->second, next->second);
        next = by_start.erase(next);
      } else {
        it = next++;
      }
    }
  }
  return false;
}

void RecordingsBuilder::AddToDay(std::size_t camera, std::int64_t day, double bytes) {
  CameraState& state = states_[camera];
  if (state.day_bytes == nullptr || state.day != day) {
    state.day = day;
    state.day_bytes = &cameras_[camera].bytes_by_day[day];
  }
  *state.day_bytes += bytes;
  if (stream_) {
    cameras_[camera].streams[*stream_].bytes_by_day[day] += bytes;
  }
}

void RecordingsBuilder::Add(const Segment& segment) {
  if (IsCameraNameTooLong(segment.camera)) {
    ++skipped_;
    return;
  }
  const std::size_t c = CameraOf(segment.camera);
  if (c == kMaxRecordedCameras) {
    if (!error_) {
      error_ = Error::About(
          ErrorKind::kValue, "",
          "the recordings name more than " + std::to_string(kMaxRecordedCameras) + " cameras",
          "max_cameras", static_cast<double>(kMaxRecordedCameras));
    }
    return;
  }
  CameraRecordings& camera = cameras_[c];
  const std::uint32_t stream = StreamOf(segment.stream);
  if (SeenBefore(states_[c], stream, segment)) {
    ++duplicates_;
    ++camera.duplicates;
    return;
  }
  const std::int64_t end_s = std::max(segment.end_s, segment.start_s);
  if (Overlaps(states_[c], stream, segment.start_s, end_s)) {
    ++overlaps_;
    ++camera.overlaps;
    return;
  }
  ++rows_;
  const std::int64_t length = end_s - segment.start_s;
  const double bytes = segment.bytes;
  stream_.reset();
  if (segment.stream.empty()) {
    camera.unnamed_bytes += bytes;
  } else {
    const auto named =
        std::find_if(camera.streams.begin(), camera.streams.end(),
                     [&](const CameraRecordings::Stream& s) { return s.name == segment.stream; });
    stream_ = static_cast<std::size_t>(named - camera.streams.begin());
    if (named == camera.streams.end()) {
      camera.streams.push_back({std::string(segment.stream), {}});
    }
  }
  if (camera.segments == 0) {
    camera.first_s = segment.start_s;
    camera.last_s = end_s;
  } else {
    camera.first_s = std::min(camera.first_s, segment.start_s);
    camera.last_s = std::max(camera.last_s, end_s);
  }
  ++camera.segments;
  camera.bytes += bytes;
  camera.recorded_seconds += static_cast<double>(length);
  if (segment.event) {
    camera.event_seconds += static_cast<double>(length);
  }

  // Local time from the zone (or the segment's offset), slice by slice:
  // each slice lies within one local hour and one period of the zone.
  std::int64_t offset = 0, until = 0;
  std::tie(offset, until) = OffsetAt(segment, segment.start_s);
  ++camera.segments_by_day[FloorDiv(segment.start_s + offset, kSecondsPerDay)];
  if (length == 0) {
    AddSlice(c, segment.start_s + offset, 0, bytes);
    return;
  }
  // Each slice its share of the time, the last one what is left, so that
  // the shares add up to the bytes.
  double given = 0;
  for (std::int64_t t = segment.start_s; t < end_s;) {
    if (t >= until) {
      std::tie(offset, until) = OffsetAt(segment, t);
    }
    const std::int64_t local = t + offset;
    const std::int64_t next =
        std::min({(FloorDiv(local, kSecondsPerHour) + 1) * kSecondsPerHour - offset, until, end_s});
    const std::int64_t seconds = next - t;
    const double share = next == end_s
                             ? bytes - given
                             : bytes * static_cast<double>(seconds) / static_cast<double>(length);
    given += share;
    AddSlice(c, local, seconds, share);
    t = next;
  }
}

std::pair<std::int64_t, std::int64_t> RecordingsBuilder::OffsetAt(const Segment& segment,
                                                                  std::int64_t utc_s) {
  if (!zone_) {
    return {segment.utc_offset_s, std::numeric_limits<std::int64_t>::max()};
  }
  if (utc_s < period_.from_s || utc_s >= period_.until_s) {
    period_ = zone_->PeriodAt(utc_s);
  }
  return {period_.offset_s, period_.until_s};
}

void RecordingsBuilder::AddSlice(std::size_t camera, std::int64_t local_s, std::int64_t seconds,
                                 double bytes) {
  CameraRecordings& recordings = cameras_[camera];
  const auto h = static_cast<std::size_t>(HourOfWeek(FloorDiv(local_s, kSecondsPerHour)));
  recordings.bytes_by_hour[h] += bytes;
  recordings.seconds_by_hour[h] += static_cast<double>(seconds);
  AddToDay(camera, FloorDiv(local_s, kSecondsPerDay), bytes);
}

Recordings RecordingsBuilder::Take() {
  Recordings recordings;
  recordings.cameras = std::move(cameras_);
  recordings.rows = rows_;
  recordings.duplicates = duplicates_;
  recordings.overlaps = overlaps_;
  recordings.skipped = skipped_;
  recordings.time_zone = zone_ ? zone_->name() : std::string();
  *this = RecordingsBuilder(std::move(zone_));
  return recordings;
}

namespace {

using text::CsvSplitter;
using text::Quoted;
using text::SeparatorOf;
using text::Trimmed;

// The most bytes a line may have; a longer one is an error.
constexpr std::size_t kMaxLineBytes = 1024 * 1024;
// The input is read in blocks of this many bytes.
constexpr std::size_t kBlock = 64 * 1024;

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

// What is wrong with a header or a row: nothing when `what` is empty; a
// broken limit with its rule and limit.
struct Problem {
  Problem() = default;
  Problem(std::string text) : what(std::move(text)) {}  // NOLINT: a plain problem
  Problem(std::string text, std::string_view broken, double at)
      : what(std::move(text)), rule(broken), limit(at) {}
  bool empty() const { return what.empty(); }

  std::string what;
  std::string_view rule;
  std::optional<double> limit;
  ErrorKind kind = ErrorKind::kValue;
};

// A limit as the messages write it: "366", "1048576", "1e18".
std::string LimitText(double limit) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.15g", limit);
  std::string text = buffer;
  const std::size_t e = text.find('e');
  if (e != std::string::npos) {
    std::size_t digits = e + 1;
    if (digits < text.size() && text[digits] == '+') {
      text.erase(digits, 1);
    }
    while (digits + 1 < text.size() && text[digits] == '0') {
      text.erase(digits, 1);
    }
  }
  return text;
}

// Reads the lines of a text, numbered from 1, without a UTF-8 byte order
// mark at the start. A line ends at a line feed, a carriage return and line
// feed, or a carriage return alone. A line longer than kMaxLineBytes is read
// past and too_long() is true; memory stays bounded by the block and that
// limit.
class LineReader {
 public:
  // `already_read`: the input's first bytes, read from `in` before.
  LineReader(std::istream& in, std::string_view already_read)
      : in_(in), buffer_(std::max(kBlock, already_read.size() * 2), '\0') {
    already_read.copy(buffer_.data(), already_read.size());
    end_ = already_read.size();
  }

  // Moves to the next line; false at the end of the input or when it cannot
  // be read (then bad() is true). A line is known to be too long as soon as
  // kMaxLineBytes of it are read without a line end: it is reported then,
  // and the rest of it is read past on the next call, so that an input
  // without line ends is refused at once if the caller stops there.
  bool Next() {
    too_long_ = false;
    std::size_t scanned = 0;  // bytes after pos_ known to hold no line end
    while (true) {
      if (after_cr_ && pos_ < end_) {
        if (buffer_[pos_] == '\n') {
          ++pos_;
        }
        after_cr_ = false;
      }
      if (!after_cr_) {
        const char* const first = buffer_.data() + pos_;
        const char* const last = buffer_.data() + end_;
        const char* p = first + scanned;
        while (p != last && *p != '\n' && *p != '\r') {
          ++p;
        }
        if (p != last) {
          after_cr_ = *p == '\r';
          pos_ = static_cast<std::size_t>(p - buffer_.data()) + 1;
          if (skipping_) {
            // The end of a line reported as too long.
            skipping_ = false;
            scanned = 0;
            continue;
          }
          Found(first, p);
          return true;
        }
        scanned = end_ - pos_;
        if (eof_) {
          if (scanned == 0 || skipping_) {
            skipping_ = false;
            return false;
          }
          Found(first, last);
          pos_ = end_;
          return true;
        }
        if (skipping_) {
          pos_ = end_;
          scanned = 0;
        } else if (scanned > kMaxLineBytes) {
          pos_ = end_;
          skipping_ = true;
          too_long_ = true;
          line_ = {};
          ++number_;
          return true;
        }
      } else if (eof_) {
        after_cr_ = false;
        continue;
      }
      if (!Fill()) {
        return false;
      }
    }
  }

  // The current line; valid until the next call of Next. Empty for a line
  // that is too long.
  std::string_view line() const { return line_; }
  bool too_long() const { return too_long_; }
  std::int64_t number() const { return number_; }
  bool bad() const { return bad_; }

 private:
  void Found(const char* first, const char* last) {
    line_ = std::string_view(first, static_cast<std::size_t>(last - first));
    if (line_.size() > kMaxLineBytes) {
      too_long_ = true;
      line_ = {};
    }
    if (number_ == 0 && line_.starts_with("\xEF\xBB\xBF")) {
      line_.remove_prefix(3);
    }
    ++number_;
  }

  // Keeps the unread bytes and reads more after them; sets eof_ when there
  // are no more. False when the input cannot be read.
  bool Fill() {
    if (pos_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
      end_ -= pos_;
      pos_ = 0;
    }
    if (end_ + kBlock / 2 > buffer_.size()) {
      buffer_.resize(buffer_.size() * 2);
    }
    std::streamsize got = 0;
    try {
      got = in_.rdbuf() == nullptr
                ? 0
                : in_.rdbuf()->sgetn(buffer_.data() + end_,
                                     static_cast<std::streamsize>(buffer_.size() - end_));
    } catch (...) {
      bad_ = true;
      return false;
    }
    if (got <= 0) {
      eof_ = true;
    }
    end_ += static_cast<std::size_t>(std::max<std::streamsize>(got, 0));
    return true;
  }

  std::istream& in_;
  std::string buffer_;
  std::size_t pos_ = 0;  // the first byte not read as a line
  std::size_t end_ = 0;  // the end of the bytes in buffer_
  std::string_view line_;
  bool eof_ = false;
  bool bad_ = false;
  bool after_cr_ = false;  // the last line ended in a carriage return
  bool too_long_ = false;
  bool skipping_ = false;  // reading past the rest of a line that is too long
  std::int64_t number_ = 0;
};

// Where the header puts each column; other columns are read past.
struct Columns {
  std::optional<std::size_t> camera, stream, start, end, bytes, event;
  std::size_t count = 0;
};

std::string ReadHeader(const std::vector<std::string_view>& cells, Columns& columns) {
  columns.count = cells.size();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::string name = text::HeaderName(cells[i]);
    std::optional<std::size_t>* slot = nullptr;
    if (name == "camera") {
      slot = &columns.camera;
    } else if (name == "stream") {
      slot = &columns.stream;
    } else if (name == "start") {
      slot = &columns.start;
    } else if (name == "end") {
      slot = &columns.end;
    } else if (name == "bytes") {
      slot = &columns.bytes;
    } else if (name == "event") {
      slot = &columns.event;
    } else {
      continue;
    }
    if (*slot) {
      std::string error = "the header names the column ";
      error += Quoted(name);
      error += " twice";
      return error;
    }
    *slot = i;
  }
  const std::pair<const std::optional<std::size_t>*, const char*> required[] = {
      {&columns.camera, "camera"},
      {&columns.start, "start"},
      {&columns.end, "end"},
      {&columns.bytes, "bytes"}};
  for (const auto& [column, name] : required) {
    if (!*column) {
      std::string error = "the header names no column \"";
      error += name;
      error += '"';
      return error;
    }
  }
  return {};
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The number the `count` digits at `text[at]` write, or -1 when they are not
// all digits.
int DigitsAt(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) {
    return -1;
  }
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!IsDigit(text[i])) {
      return -1;
    }
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

enum class TimeProblem { kNone, kNoZone, kNotATime };

struct Time {
  std::int64_t seconds = 0;  // Unix seconds, the fraction dropped
  std::int64_t offset = 0;   // of the local time written, in seconds
};

// Reads Unix seconds (digits, optionally a point and more digits) or an ISO
// 8601 time with a zone: YYYY-MM-DD, T or a space, HH:MM:SS, optionally a
// point and digits, then Z, +HH:MM, -HH:MM, +HHMM or -HHMM.
TimeProblem ReadTime(std::string_view text, Time& time) {
  std::size_t i = 0;
  while (i < text.size() && IsDigit(text[i])) {
    ++i;
  }
  if (i > 0 && (i == text.size() || text[i] == '.')) {
    if (i > 12) {
      return TimeProblem::kNotATime;
    }
    std::int64_t seconds = 0;
    for (std::size_t k = 0; k < i; ++k) {
      seconds = seconds * 10 + (text[k] - '0');
    }
    if (i < text.size()) {
      ++i;
      const std::size_t fraction = i;
      while (i < text.size() && IsDigit(text[i])) {
        ++i;
      }
      if (i == fraction || i != text.size()) {
        return TimeProblem::kNotATime;
      }
    }
    time.seconds = seconds;
    time.offset = 0;
    return TimeProblem::kNone;
  }
  const int year = DigitsAt(text, 0, 4);
  const int month = DigitsAt(text, 5, 2);
  const int day = DigitsAt(text, 8, 2);
  const int hour = DigitsAt(text, 11, 2);
  const int minute = DigitsAt(text, 14, 2);
  const int second = DigitsAt(text, 17, 2);
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > text::DaysInMonth(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != 't' && text[10] != ' ') ||
      text[13] != ':' || text[16] != ':') {
    return TimeProblem::kNotATime;
  }
  i = 19;
  if (i < text.size() && text[i] == '.') {
    ++i;
    const std::size_t fraction = i;
    while (i < text.size() && IsDigit(text[i])) {
      ++i;
    }
    if (i == fraction) {
      return TimeProblem::kNotATime;
    }
  }
  std::int64_t offset = 0;
  if (i == text.size()) {
    return TimeProblem::kNoZone;
  }
  if (text[i] == 'Z' || text[i] == 'z') {
    ++i;
  } else if (text[i] == '+' || text[i] == '-') {
    const bool west = text[i] == '-';
    const int zone_hours = DigitsAt(text, i + 1, 2);
    const bool colon = i + 3 < text.size() && text[i + 3] == ':';
    const int zone_minutes = DigitsAt(text, i + (colon ? 4 : 3), 2);
    if (zone_hours < 0 || zone_hours > 23 || zone_minutes < 0 || zone_minutes > 59) {
      return TimeProblem::kNotATime;
    }
    offset = (zone_hours * 60 + zone_minutes) * 60;
    offset = west ? -offset : offset;
    i += colon ? 6 : 5;
  } else {
    return TimeProblem::kNotATime;
  }
  if (i != text.size()) {
    return TimeProblem::kNotATime;
  }
  const std::int64_t local =
      text::DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
  time.seconds = local - offset;
  time.offset = offset;
  return TimeProblem::kNone;
}

// "NAME: MESSAGE", built by appending.
std::string About(const char* name, std::string_view message) {
  std::string text = name;
  text += ": ";
  text += message;
  return text;
}

Problem ReadTimeCell(const char* name, std::string_view cell, Time& time) {
  if (cell.empty()) {
    std::string error = name;
    error += " is missing";
    return error;
  }
  switch (ReadTime(cell, time)) {
    case TimeProblem::kNone:
      return {};
    case TimeProblem::kNoZone:
      return About(name, "a time needs a zone (Z or +HH:MM) or Unix seconds");
    case TimeProblem::kNotATime:
      break;
  }
  std::string error = About(name, Quoted(cell));
  error += " is not a time (ISO 8601 with a zone, or Unix seconds)";
  return error;
}

// Reads a count of bytes: a plain decimal number, at least 0 and at most
// kMaxSegmentBytes. Returns what is wrong, or nothing.
Problem ReadBytes(std::string_view cell, double& bytes) {
  if (cell.empty()) {
    return std::string("bytes is missing");
  }
  // Whole numbers of up to 15 digits, the common case, are exact as they are.
  if (cell.size() <= 15) {
    std::int64_t whole = 0;
    std::size_t i = 0;
    while (i < cell.size() && IsDigit(cell[i])) {
      whole = whole * 10 + (cell[i] - '0');
      ++i;
    }
    if (i == cell.size()) {
      bytes = static_cast<double>(whole);
      return {};
    }
  }
  if (!text::IsPlainNumber(cell)) {
    std::string error = About("bytes", Quoted(cell));
    error += " is not a number";
    return error;
  }
  std::string_view digits = cell;
  const bool negative = digits.front() == '-';
  if (negative || digits.front() == '+') {
    digits.remove_prefix(1);
  }
  double value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (negative && !(result.ec == std::errc() && value == 0)) {
    std::string error = About("bytes", Quoted(cell));
    error += " is negative";
    return error;
  }
  if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) {
    std::string error = About("bytes", Quoted(cell));
    error += " is out of range";
    return error;
  }
  if (!(value <= kMaxSegmentBytes)) {
    std::string error = About("bytes", Quoted(cell));
    error += " is more than ";
    error += LimitText(kMaxSegmentBytes);
    return Problem(std::move(error), "at_most", kMaxSegmentBytes);
  }
  bytes = value;
  return {};
}

// Reads one row into a segment; returns what is wrong, or nothing.
Problem ReadRow(const std::vector<std::string_view>& cells, const Columns& columns,
                Segment& segment) {
  if (cells.size() != columns.count) {
    Problem problem("the row has ");
    problem.what += std::to_string(cells.size());
    problem.what += " cells; the header names ";
    problem.what += std::to_string(columns.count);
    problem.kind = ErrorKind::kSyntax;
    return problem;
  }
  segment.camera = cells[*columns.camera];
  if (segment.camera.empty()) {
    return std::string("camera is missing");
  }
  if (IsCameraNameTooLong(segment.camera)) {
    std::string error = About("camera", Quoted(segment.camera));
    error += " is longer than ";
    error += std::to_string(kMaxCameraNameCharacters);
    error += " characters";
    return Problem(std::move(error), "max_characters",
                   static_cast<double>(kMaxCameraNameCharacters));
  }
  segment.stream = columns.stream ? cells[*columns.stream] : std::string_view();
  Time start, end;
  Problem problem = ReadTimeCell("start", cells[*columns.start], start);
  if (problem.empty()) {
    problem = ReadTimeCell("end", cells[*columns.end], end);
  }
  if (!problem.empty()) {
    return problem;
  }
  if (end.seconds < start.seconds) {
    return std::string("end is before start");
  }
  if (end.seconds - start.seconds > kMaxSegmentSeconds) {
    constexpr double kMaxDays = static_cast<double>(kMaxSegmentSeconds) / kSecondsPerDay;
    return Problem("end is more than " + LimitText(kMaxDays) + " days after start", "max_days",
                   kMaxDays);
  }
  segment.start_s = start.seconds;
  segment.end_s = end.seconds;
  segment.utc_offset_s = start.offset;
  problem = ReadBytes(cells[*columns.bytes], segment.bytes);
  if (!problem.empty()) {
    return problem;
  }
  segment.event = false;
  if (columns.event) {
    const std::string_view event = cells[*columns.event];
    if (event == "1") {
      segment.event = true;
    } else if (!event.empty() && event != "0") {
      std::string error = About("event", Quoted(event));
      error += " is not 0 or 1";
      return error;
    }
  }
  return {};
}

Error LineError(std::int64_t line, Problem problem) {
  return AtLine(
      Error::About(problem.kind, "", std::move(problem.what), problem.rule, problem.limit), line);
}

Problem TooLong() {
  std::string text = "the line is longer than ";
  text += std::to_string(kMaxLineBytes);
  text += " bytes";
  Problem problem(std::move(text), "max_line_bytes", static_cast<double>(kMaxLineBytes));
  problem.kind = ErrorKind::kSyntax;
  return problem;
}

}  // namespace

Expected<Recordings> TakeRead(RecordingsBuilder& builder, const Expected<std::int64_t>& skipped) {
  if (!skipped) {
    return skipped.error();
  }
  Recordings recordings = builder.Take();
  recordings.skipped += *skipped;
  return recordings;
}

Expected<Recordings> ReadRecordingsCsv(std::istream& in, const RecordingsOptions& options) {
  RecordingsBuilder builder(options.time_zone);
  return TakeRead(builder, AddRecordingsCsv(in, builder, options));
}

Expected<std::int64_t> AddRecordingsCsv(std::istream& in, RecordingsBuilder& builder,
                                        const RecordingsOptions& options,
                                        std::string_view already_read) {
  LineReader lines(in, already_read);
  bool have_header = false;
  while (!have_header && lines.Next()) {
    have_header = lines.too_long() || !IsBlank(lines.line());
  }
  if (lines.bad()) {
    return Error{"the file cannot be read", ErrorKind::kFile};
  }
  if (!have_header) {
    return Error{"the file is empty", ErrorKind::kSyntax};
  }
  if (lines.too_long()) {
    Problem problem = TooLong();
    return Error::About(problem.kind, "", "the header: " + problem.what, problem.rule,
                        problem.limit);
  }
  const char separator = SeparatorOf(lines.line());
  CsvSplitter splitter;
  Columns columns;
  std::string error = splitter.Split(lines.line(), separator);
  if (!error.empty()) {
    error.insert(0, "the header: ");
    return Error{std::move(error), ErrorKind::kSyntax};
  }
  error = ReadHeader(splitter.cells(), columns);
  if (!error.empty()) {
    return Error{std::move(error), ErrorKind::kSyntax};
  }

  std::int64_t skipped = 0;
  Segment segment;
  Problem problem;
  while (lines.Next()) {
    if (lines.too_long()) {
      problem = TooLong();
    } else if (IsBlank(lines.line())) {
      continue;
    } else {
      problem = Problem(splitter.Split(lines.line(), separator));
      problem.kind = ErrorKind::kSyntax;
      if (problem.empty()) {
        problem = ReadRow(splitter.cells(), columns, segment);
      }
    }
    if (!problem.empty()) {
      if (!options.skip_bad_rows) {
        return LineError(lines.number(), std::move(problem));
      }
      ++skipped;
      continue;
    }
    builder.Add(segment);
    if (builder.error()) {
      return *builder.error();
    }
  }
  if (lines.bad()) {
    std::string message = "the file cannot be read after line ";
    message += std::to_string(lines.number());
    return Error{std::move(message), ErrorKind::kFile};
  }
  return skipped;
}

}  // namespace dravelin::plan
