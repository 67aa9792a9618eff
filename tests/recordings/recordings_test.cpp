/*
 * Checks the recordings import from two sides: through CSV text, which small helpers turn into a
 * Recordings or an error, and through segments handed straight to a RecordingsBuilder. Generated
 * exports come with a truth summed while their rows are written, so the import's totals are
 * compared with sums it had no part in. Hand-written cases pin down single rules around a few
 * fixed times: how a segment is shared over hours and days, what is a duplicate or an overlap,
 * which times, cells and line ends are read, and which message a refused row gives. Tests that use
 * the builder Add their segments first and then Take the result, and ask for its error separately.
 */
#include "recordings/recordings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/recordings/recordings_generator.h"

namespace dravelin::plan {
namespace {

using testing::GeneratedTruth;
using testing::GenerateRecordingsCsv;
using testing::GeneratorOptions;

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kMar1 = 20513;           // 2026-03-01, a Sunday
// 20513 * 86400 is 1772323200, the midnight that starts kMar1, and 14 hours (50400 s) more give
// this value. The three constants describe the same day and must change together.
constexpr std::int64_t kMar1At14 = 1772373600;  // 2026-03-01T14:00:00Z
// Hours of the week count from Monday 00:00, so Sunday begins at 144 and its hour from 14:00 is
// index 158.
constexpr int kSunday = 6 * 24;                 // its first hour of the week

// Hands back the error instead of failing the test, so refused input can be examined. No time zone
// is set in the options, which is why a time written without a zone is an error in the cases
// below.
Expected<Recordings> Read(const std::string& csv, bool skip_bad_rows = false) {
  std::istringstream in(csv);
  RecordingsOptions options;
  options.skip_bad_rows = skip_bad_rows;
  return ReadRecordingsCsv(in, options);
}

// The recordings of a CSV text that must be read without error.
Recordings ReadOk(const std::string& csv) {
  Expected<Recordings> read = Read(csv);
  EXPECT_TRUE(read.has_value()) << read.error().message;
  // EXPECT_TRUE records a failure but lets the test run on, so an empty Recordings is returned in
  // place of a value that does not exist. Callers therefore assert the number of cameras before
  // they index into them.
  return read ? read.value() : Recordings{};
}

// "camera,start,end,bytes" and then `rows`, each ended by a line feed.
std::string Csv(const std::vector<std::string>& rows) {
  std::string csv = "camera,start,end,bytes\n";
  for (const std::string& row : rows) {
    csv += row;
    csv += '\n';
  }
  return csv;
}

// ---- The truth of generated recordings ----

struct TruthCase {
  const char* name;
  GeneratorOptions options;
};

// A failing case names its generator's options.
void PrintTo(const TruthCase& c, std::ostream* os) {
  // GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
  // its type. An option added to the generator must be added here too, or a failing case will not
  // show it.
  const GeneratorOptions& o = c.options;
  *os << c.name << ": cameras " << o.cameras << ", days " << o.days << ", first_day " << o.first_day
      << ", segment_s " << o.segment_s << ", utc_offset_s " << o.utc_offset_s
      << ", base_bytes_per_s " << o.base_bytes_per_s << ", night_factor " << o.night_factor
      << ", weekend_factor " << o.weekend_factor << ", step_day " << o.step_day << ", step_factor "
      << o.step_factor << ", event_chance " << o.event_chance << ", event_factor " << o.event_factor
      << ", jitter " << o.jitter << ", gap_chance " << o.gap_chance << ", duplicate_chance "
      << o.duplicate_chance << ", unix_seconds " << o.unix_seconds << ", seed " << o.seed;
}

// A step_day of -1 means no step. When unix_seconds is true the offset must be 0: such rows carry
// no zone, so the reader could not recover local days and hours that the truth counts at another
// offset.
GeneratorOptions With(std::int64_t offset, bool unix_seconds, double duplicates,
                      std::int64_t segment_s, int step_day) {
  GeneratorOptions o;
  o.utc_offset_s = offset;
  o.unix_seconds = unix_seconds;
  o.duplicate_chance = duplicates;
  o.segment_s = segment_s;
  o.step_day = step_day;
  // Ties the random sequence to the case, so a case fails the same way on each run: 0 + 600 - 1
  // gives seed 599. A negative sum such as -19800 + 300 + 3 wraps around in the unsigned type,
  // which is well defined.
  o.seed = static_cast<std::uint64_t>(offset + segment_s + step_day);
  return o;
}

class RecordingsTruth : public ::testing::TestWithParam<TruthCase> {};

// Writes an export, reads it back and compares every camera with the truth. The generator's
// segments never cross an hour, so each one belongs to a single local hour and day and no share
// has to be rounded.
TEST_P(RecordingsTruth, ImportRecoversBytesPerDayProfileAndDuplicates) {
  const GeneratorOptions& o = GetParam().options;
  GeneratedTruth truth;
  const Recordings r = ReadOk(GenerateRecordingsCsv(o, &truth));
  ASSERT_EQ(r.cameras.size(), truth.cameras.size());
  EXPECT_EQ(r.rows, truth.rows);
  EXPECT_EQ(r.duplicates, truth.duplicates);
  EXPECT_EQ(r.skipped, 0);
  // Without this check, a case meant to have duplicates could pass by comparing 0 with 0.
  if (o.duplicate_chance > 0) {
    EXPECT_GT(truth.duplicates, 0);
  }
  std::int64_t segments = 0;
  for (std::size_t c = 0; c < truth.cameras.size(); ++c) {
    SCOPED_TRACE(truth.cameras[c]);
    const CameraRecordings& camera = r.cameras[c];
    EXPECT_EQ(camera.name, truth.cameras[c]);
    // Exact comparison of doubles works here because each segment holds a whole number of bytes,
    // and sums of whole numbers are exact in a double up to 2^53, whatever the order of adding.
    EXPECT_EQ(camera.bytes_by_day, truth.bytes_by_day[c]);  // exactly
    EXPECT_EQ(camera.bytes, truth.bytes[c]);
    EXPECT_EQ(camera.event_seconds, truth.event_seconds[c]);
    for (int h = 0; h < kHoursPerWeek; ++h) {
      const auto i = static_cast<std::size_t>(h);
      // The tolerance is one percent of the truth, so an hour for which the truth is 0 would have
      // to be exactly 0.
      EXPECT_NEAR(camera.bytes_by_hour[i], truth.bytes_by_hour[c][i],
                  0.01 * truth.bytes_by_hour[c][i])
          << "hour " << h;
      EXPECT_EQ(camera.seconds_by_hour[i], truth.seconds_by_hour[c][i]) << "hour " << h;
    }
    // A local day starts at its UTC midnight minus the offset: at +01:00, day 20514 starts at
    // 1772409600 - 3600. Gaps may remove the first or last segments, so the ends are only held to
    // the first and last local day. The upper bound on last_s includes equality because the last
    // segment may end exactly at midnight.
    EXPECT_GE(camera.first_s, o.first_day * kDay - o.utc_offset_s);
    EXPECT_LT(camera.first_s, (o.first_day + 1) * kDay - o.utc_offset_s);
    EXPECT_LE(camera.last_s, (o.first_day + o.days) * kDay - o.utc_offset_s);
    EXPECT_GT(camera.last_s, (o.first_day + o.days) * kDay - o.utc_offset_s - kDay);
    segments += camera.segments;
  }
  // Rows are counted over the whole import and segments for each camera; with duplicates left out
  // of both, the sums must agree.
  EXPECT_EQ(segments, truth.rows);
}

// The cases vary the offset to either side of UTC, the form of the times, the segment length, the
// step and the duplicates. Their names become parts of test names, so they must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Generated, RecordingsTruth,
    ::testing::Values(TruthCase{"Utc", With(0, false, 0, 600, -1)},
                      TruthCase{"PlusOneHour", With(3600, false, 0, 600, 5)},
                      TruthCase{"MinusFiveThirty", With(-19800, false, 0.05, 300, 3)},
                      TruthCase{"UnixSeconds", With(0, true, 0.05, 600, 7)},
                      TruthCase{"HourSegments", With(7200, false, 0.1, 3600, -1)}),
    [](const ::testing::TestParamInfo<TruthCase>& param_info) { return param_info.param.name; });

TEST(RecordingsProfile, ShowsTheNightWeekendAndStepOfTheGenerator) {
  GeneratorOptions o;
  o.cameras = 2;
  o.days = 14;  // two whole weeks from a Monday
  // With jitter, events and gaps off, only the camera's base rate and the night, weekend and step
  // factors are left, so the ratios below can be held to about one percent. No gaps also means
  // that no hour has 0 seconds to divide by.
  o.jitter = 0;
  o.event_chance = 0;
  o.gap_chance = 0;
  o.step_day = 7;
  const Recordings r = ReadOk(GenerateRecordingsCsv(o));
  ASSERT_EQ(r.cameras.size(), 2u);
  for (const CameraRecordings& camera : r.cameras) {
    SCOPED_TRACE(camera.name);
    // The average rate in one hour of the week, over both weeks. For the first camera Monday noon
    // gives 250000 * 1.25 = 312500 bytes per second and Monday 22:00 gives 500000, a ratio of 1.6.
    // The 1.25 from the step and the camera's own base rate cancel out in each ratio.
    const auto rate = [&](int h) {
      const auto i = static_cast<std::size_t>(h);
      return camera.bytes_by_hour[i] / camera.seconds_by_hour[i];
    };
    const double day = rate(12);  // Monday noon
    // Both weeks in each hour: the step makes every hour (1 + 1.5) / 2.
    EXPECT_NEAR(rate(22) / day, 1.6, 0.016);             // Monday night
    EXPECT_NEAR(rate(5 * 24 + 12) / day, 0.75, 0.0075);  // Saturday noon
    EXPECT_NEAR(rate(6 * 24 + 3) / day, 1.6 * 0.75, 0.012);
    // Days of the second week hold 1.5 times the first's.
    const double first = camera.bytes_by_day.at(o.first_day + 2);
    // Days 2 and 9 are both Wednesdays, one before and one after the step on day 7, so night hours
    // weigh the same in both and only the step factor is left in the ratio.
    const double second = camera.bytes_by_day.at(o.first_day + 9);
    EXPECT_NEAR(second / first, 1.5, 0.001);
  }
}

// ---- Segments over hours and days ----

struct SplitCase {
  const char* name;
  std::int64_t start_s, end_s, offset;
  double bytes;
  // (local day, bytes) and (hour of week, bytes, seconds) expected.
  std::vector<std::pair<std::int64_t, double>> days;
  // The hour's index is kept as a double beside the bytes and seconds, and the test casts it back.
  // Small whole numbers survive this exactly.
  std::vector<std::array<double, 3>> hours;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << c.name << ": start_s " << c.start_s << ", end_s " << c.end_s << ", offset " << c.offset
      << ", bytes " << c.bytes << ", days " << ::testing::PrintToString(c.days) << ", hours "
      << ::testing::PrintToString(c.hours);
}

class RecordingsSplit : public ::testing::TestWithParam<SplitCase> {};

// Goes straight to the builder, so times and offsets are given as numbers and no parsing is
// involved. Shares are compared exactly, which the cases allow because their shares are whole
// numbers: 3000 bytes over 1800 s give 1000 bytes for 600 s and 2000 for 1200 s.
TEST_P(RecordingsSplit, SharesBytesAndSecondsInProportionToTime) {
  const SplitCase& t = GetParam();
  RecordingsBuilder builder;
  Segment s;
  s.camera = "a";
  s.start_s = t.start_s;
  s.end_s = t.end_s;
  s.utc_offset_s = t.offset;
  s.bytes = t.bytes;
  builder.Add(s);
  const Recordings r = builder.Take();
  ASSERT_EQ(r.cameras.size(), 1u);
  const CameraRecordings& c = r.cameras[0];
  EXPECT_EQ(c.bytes, t.bytes);
  EXPECT_EQ(c.recorded_seconds, static_cast<double>(t.end_s - t.start_s));
  EXPECT_EQ(c.bytes_by_day, (std::map<std::int64_t, double>(t.days.begin(), t.days.end())));
  // Both arrays start at zero and only the listed hours are filled in, so the comparison also
  // fails if bytes or seconds land in an hour that the case does not name.
  std::array<double, kHoursPerWeek> bytes{}, seconds{};
  for (const auto& h : t.hours) {
    bytes[static_cast<std::size_t>(h[0])] = h[1];
    seconds[static_cast<std::size_t>(h[0])] = h[2];
  }
  EXPECT_EQ(c.bytes_by_hour, bytes);
  EXPECT_EQ(c.seconds_by_hour, seconds);
}

// Days and hours are those of the segment's own offset, not of UTC: WestOfUtc starts on Sunday at
// 00:30 UTC, which is Saturday 19:30 at -05:00, hour 5 * 24 + 19 = 139. OverSeveralHours spreads
// 8000 bytes over 14400 s, so a whole hour gets 2000. ZeroLengthAtItsStart has no length to share
// by: its 77 bytes all go to the hour it starts in, with 0 seconds.
INSTANTIATE_TEST_SUITE_P(Cases, RecordingsSplit,
                         ::testing::Values(
                             // 14:45 to 15:15 UTC on Sunday: half in each hour.
                             SplitCase{"AcrossAnHour",
                                       kMar1At14 + 2700,
                                       kMar1At14 + 4500,
                                       0,
                                       1000,
                                       {{kMar1, 1000}},
                                       {{kSunday + 14, 500, 900}, {kSunday + 15, 500, 900}}},
                             // 14:50 to 15:20: a third and two thirds.
                             SplitCase{"OneThirdTwoThirds",
                                       kMar1At14 + 3000,
                                       kMar1At14 + 4800,
                                       0,
                                       3000,
                                       {{kMar1, 3000}},
                                       {{kSunday + 14, 1000, 600}, {kSunday + 15, 2000, 1200}}},
                             // Sunday 23:30 to Monday 00:30 UTC: half on each day, the week wraps.
                             SplitCase{"AcrossMidnight",
                                       (kMar1 + 1) * kDay - 1800,
                                       (kMar1 + 1) * kDay + 1800,
                                       0,
                                       3600,
                                       {{kMar1, 1800}, {kMar1 + 1, 1800}},
                                       {{kSunday + 23, 1800, 1800}, {0, 1800, 1800}}},
                             // 22:30 to 23:30 UTC is 23:30 to 00:30 at +01:00.
                             SplitCase{"AcrossLocalMidnight",
                                       (kMar1 + 1) * kDay - 5400,
                                       (kMar1 + 1) * kDay - 1800,
                                       3600,
                                       3600,
                                       {{kMar1, 1800}, {kMar1 + 1, 1800}},
                                       {{kSunday + 23, 1800, 1800}, {0, 1800, 1800}}},
                             // 00:30 to 01:00 UTC is the evening before at -05:00.
                             SplitCase{"WestOfUtc",
                                       kMar1* kDay + 1800,
                                       kMar1* kDay + 3600,
                                       -18000,
                                       900,
                                       {{kMar1 - 1, 900}},
                                       {{5 * 24 + 19, 900, 1800}}},
                             // Three whole hours and two halves.
                             SplitCase{"OverSeveralHours",
                                       kMar1At14 + 1800,
                                       kMar1At14 + 5 * 3600 - 1800,
                                       0,
                                       8000,
                                       {{kMar1, 8000}},
                                       {{kSunday + 14, 1000, 1800},
                                        {kSunday + 15, 2000, 3600},
                                        {kSunday + 16, 2000, 3600},
                                        {kSunday + 17, 2000, 3600},
                                        {kSunday + 18, 1000, 1800}}},
                             SplitCase{"ZeroLengthAtItsStart",
                                       kMar1At14 + 3600,
                                       kMar1At14 + 3600,
                                       0,
                                       77,
                                       {{kMar1, 77}},
                                       {{kSunday + 15, 77, 0}}}),
                         [](const ::testing::TestParamInfo<SplitCase>& param_info) {
                           return param_info.param.name;
                         });

// Segments that touch make one stretch of time taken, however many: a gap
// of 30 s before an unbroken run of 5000 segments stays open, and a segment
// that fills it is taken, no overlap.
TEST(RecordingsBuilder, TouchingSegmentsLeaveAShortGapOpen) {
  RecordingsBuilder builder;
  Segment s;
  s.camera = "a";
  s.stream = "main";
  s.start_s = kMar1At14;
  s.end_s = kMar1At14 + 600;
  s.bytes = 100;
  builder.Add(s);
  // The run starts at 630 s and each segment starts where the one before ends. If these were kept
  // as 5000 separate stretches, the builder could close the 30 s gap to stay within its bound, and
  // the late segment that fills it would be counted as an overlap.
  for (int i = 0; i < 5000; ++i) {
    Segment run = s;
    run.start_s = kMar1At14 + 630 + 600 * i;
    run.end_s = run.start_s + 600;
    builder.Add(run);
  }
  Segment gap = s;
  gap.start_s = kMar1At14 + 600;
  gap.end_s = kMar1At14 + 630;
  builder.Add(gap);
  const Recordings r = builder.Take();
  EXPECT_EQ(r.overlaps, 0);
  EXPECT_EQ(r.rows, 5002);
  ASSERT_EQ(r.cameras.size(), 1u);
  // 600 s, the 30 s filler and 3000000 s of the run: 3000630 s, with nothing counted twice.
  EXPECT_EQ(r.cameras[0].recorded_seconds, 600 + 30 + 600 * 5000);
}

// Taken time is kept for each camera and stream separately. A repeat is a duplicate only while an
// equal row is still among the recent ones; otherwise a row that falls on taken time is an
// overlap. Neither kind adds to rows, segments or bytes.
TEST(RecordingsBuilder, CountsEachStreamsTimeOnce) {
  RecordingsBuilder builder;
  Segment s;
  s.camera = "a";
  s.stream = "main";
  s.start_s = kMar1At14;
  s.end_s = kMar1At14 + 600;
  s.bytes = 100;
  builder.Add(s);
  builder.Add(s);  // a duplicate
  Segment sub = s;
  sub.stream = "sub";
  builder.Add(sub);  // another stream
  Segment other = s;
  other.camera = "b";
  builder.Add(other);  // another camera
  Segment more = s;
  // The bytes are part of what makes two rows equal, so this row is no duplicate although its
  // camera, stream and times are the same.
  more.bytes = 101;
  builder.Add(more);  // the same time again, other bytes: an overlap
  // 64 later segments, each touching the one before, push the first out of
  // the camera's recent keys.
  for (int i = 1; i <= 64; ++i) {
    Segment later = s;
    later.start_s += 600 * i;
    later.end_s += 600 * i;
    builder.Add(later);
  }
  builder.Add(s);  // no longer recent, but its time is taken: an overlap
  Segment inside = s;
  // Covers 300 s to 1500 s after the first start, all of it time already taken.
  inside.start_s += 300;
  inside.end_s += 900;
  builder.Add(inside);  // across two segments taken
  Segment moment = s;
  moment.start_s = moment.end_s = kMar1At14 + 650;
  builder.Add(moment);  // a moment inside time taken
  Segment edge = moment;
  // The 64 later segments end at 600 + 64 * 600 = 39000 s, which is 65 * 600. A stretch includes
  // its start but not its end, so this moment is free, while the one at 650 s was not.
  edge.start_s = edge.end_s = kMar1At14 + 65 * 600;
  builder.Add(edge);  // a moment where the time taken ends: taken
  const Recordings r = builder.Take();
  EXPECT_EQ(r.duplicates, 1);
  EXPECT_EQ(r.overlaps, 4);
  // The first segment, the one of stream "sub" and the one of camera "b", then the 64 later ones
  // and the moment at the edge. The 4 overlaps are the row with 101 bytes, the late repeat, the
  // segment across taken time and the moment inside it.
  EXPECT_EQ(r.rows, 3 + 64 + 1);
  ASSERT_EQ(r.cameras.size(), 2u);
  EXPECT_EQ(r.cameras[0].name, "a");
  EXPECT_EQ(r.cameras[0].segments, 2 + 64 + 1);
  EXPECT_EQ(r.cameras[0].duplicates, 1);
  EXPECT_EQ(r.cameras[0].overlaps, 4);
  // 67 segments of 100 bytes: 65 in a row on "main", one on "sub" and the edge moment, which
  // carries its 100 bytes although it lasts 0 s.
  EXPECT_EQ(r.cameras[0].bytes, 100 * 67);
  EXPECT_EQ(r.cameras[1].segments, 1);
  EXPECT_EQ(r.cameras[0].first_s, kMar1At14);
  EXPECT_EQ(r.cameras[0].last_s, kMar1At14 + 65 * 600);
}

// Each named stream's bytes are summed by day as the camera's are (a
// segment across midnight shared out by its time); rows that name no
// stream count in the camera's unnamed bytes only; duplicates count in
// neither.
TEST(RecordingsBuilder, SumsEachNamedStreamByDay) {
  // The first three rows run for one hour on each side of midnight, so 800 bytes become 400 and
  // 400, and 100 become 50 and 50. "sub" covers the same time as "main" without being an overlap,
  // since they are different streams.
  const Recordings r = ReadOk(
      "camera,stream,start,end,bytes\n"
      "a,main,2026-03-01T23:00:00Z,2026-03-02T01:00:00Z,800\n"
      "a,sub,2026-03-01T23:00:00Z,2026-03-02T01:00:00Z,100\n"
      "a,sub,2026-03-01T23:00:00Z,2026-03-02T01:00:00Z,100\n"
      "a,,2026-03-02T02:00:00Z,2026-03-02T03:00:00Z,40\n"
      "a,main,2026-03-02T05:00:00Z,2026-03-02T06:00:00Z,7\n");
  ASSERT_EQ(r.cameras.size(), 1u);
  const CameraRecordings& a = r.cameras[0];
  ASSERT_EQ(a.streams.size(), 2u);
  EXPECT_EQ(a.streams[0].name, "main");
  EXPECT_EQ(a.streams[0].bytes_by_day,
            (std::map<std::int64_t, double>{{kMar1, 400}, {kMar1 + 1, 407}}));
  EXPECT_EQ(a.streams[1].name, "sub");
  EXPECT_EQ(a.streams[1].bytes_by_day,
            (std::map<std::int64_t, double>{{kMar1, 50}, {kMar1 + 1, 50}}));
  EXPECT_EQ(a.unnamed_bytes, 40);
  // The camera's days hold named and unnamed bytes together: 400 + 50 on the first day and 400 +
  // 50 + 40 + 7 on the second.
  EXPECT_EQ(a.bytes_by_day, (std::map<std::int64_t, double>{{kMar1, 450}, {kMar1 + 1, 497}}));
}

// The same export given twice, or concatenated, is counted once.
TEST(RecordingsBuilder, AnExportGivenTwiceIsCountedOnce) {
  GeneratorOptions o;
  o.days = 10;
  // With no repeats inside the export itself, every repeat found comes from the second copy, so
  // their number must equal the rows of one copy.
  o.duplicate_chance = 0;
  const std::string csv = GenerateRecordingsCsv(o);
  const Recordings once = ReadOk(csv);
  RecordingsBuilder builder;
  for (int copy = 0; copy < 2; ++copy) {
    std::istringstream in(csv);
    // Adds to a builder that the caller keeps, so recordings from several inputs run together
    // until Take. The stream is made anew for each copy because reading uses it up.
    ASSERT_TRUE(AddRecordingsCsv(in, builder).has_value());
  }
  const Recordings twice = builder.Take();
  EXPECT_EQ(twice.rows, once.rows);
  // Only the sum is fixed. Whether a repeated row is a duplicate or an overlap depends on whether
  // its first copy is still among the camera's recent rows.
  EXPECT_EQ(twice.duplicates + twice.overlaps, once.rows);
  ASSERT_EQ(twice.cameras.size(), once.cameras.size());
  for (std::size_t c = 0; c < once.cameras.size(); ++c) {
    EXPECT_EQ(twice.cameras[c].bytes_by_day, once.cameras[c].bytes_by_day);
  }
}

// A stream with more separate stretches than the builder keeps has its
// shortest gaps closed: memory stays bounded, and the time in order is
// still taken whole.
TEST(RecordingsBuilder, ManyShortRecordingsStayBounded) {
  RecordingsBuilder builder;
  Segment s;
  s.camera = "a";
  s.bytes = 10;
  constexpr int kEvents = 20000;
  for (int i = 0; i < kEvents; ++i) {
    // Each segment starts 90 s after the end of the one before, later than all time taken so far.
    // Closing gaps further back therefore cannot turn it into an overlap.
    s.start_s = kMar1At14 + 100 * i;  // 10 s every 100 s
    s.end_s = s.start_s + 10;
    builder.Add(s);
  }
  const Recordings r = builder.Take();
  EXPECT_EQ(r.rows, kEvents);
  EXPECT_EQ(r.overlaps, 0);
  // Recorded time is the sum of the segments, 20000 * 10 s = 200000 s; gaps closed to save memory
  // must not be added to it.
  EXPECT_EQ(r.cameras[0].recorded_seconds, 10.0 * kEvents);
}

TEST(RecordingsBuilder, RefusesTooManyCamerasAndTooLongNames) {
  RecordingsBuilder builder;
  Segment s;
  s.start_s = kMar1At14;
  s.end_s = kMar1At14 + 60;
  s.bytes = 1;
  std::vector<std::string> names;
  // The `<=` makes one name more than the limit; the last one is kept back for the step that has
  // to fail.
  for (std::size_t i = 0; i <= kMaxRecordedCameras; ++i) {
    names.push_back("camera " + std::to_string(i));
  }
  for (std::size_t i = 0; i < kMaxRecordedCameras; ++i) {
    s.camera = names[i];
    builder.Add(s);
  }
  EXPECT_FALSE(builder.error().has_value());
  s.camera = names[0];
  // Moved on by its own length, so the row is new time for the first camera and neither a
  // duplicate nor an overlap. It shows that a full list of cameras still takes rows for the ones
  // it knows.
  s.start_s += 60;
  s.end_s += 60;
  builder.Add(s);  // a camera already seen
  EXPECT_FALSE(builder.error().has_value());
  s.camera = names[kMaxRecordedCameras];
  builder.Add(s);  // one too many
  // One camera too many is an error of the whole import, held by the builder until it is asked
  // for. A name that is too long, below, only costs its own row.
  ASSERT_TRUE(builder.error().has_value());
  EXPECT_EQ(builder.error()->message, "the recordings name more than 10000 cameras");

  // Names: 200 characters (four-byte ones too) are taken, 201 are a bad row.
  const std::string four = "\xF0\x9F\x98\x80";
  // 200 characters of four bytes each make 800 bytes, so this name passes only if the limit counts
  // characters and not bytes.
  std::string at_limit;
  for (int i = 0; i < 200; ++i) {
    at_limit += four;
  }
  struct {
    std::string name;
    bool too_long;
  } cases[] = {{std::string(199, 'n'), false},
               {std::string(200, 'n'), false},
               {std::string(201, 'n'), true},
               {at_limit, false},
               {at_limit + "n", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.size());
    EXPECT_EQ(IsCameraNameTooLong(c.name), c.too_long);
    // A fresh builder for each name, because the first one already holds an error.
    RecordingsBuilder one;
    s.camera = c.name;
    one.Add(s);
    const Recordings r = one.Take();
    EXPECT_EQ(r.skipped, c.too_long ? 1 : 0);
    EXPECT_EQ(r.rows, c.too_long ? 0 : 1);
  }
}

// ---- Times and zones ----

struct TimeCase {
  const char* start;
  std::int64_t start_s;
  // The day on the clock of the time's own zone, in days since 1970-01-01. It can differ from the
  // UTC day and is negative before 1970.
  std::int64_t local_day;
};

void PrintTo(const TimeCase& c, std::ostream* os) {
  *os << "start " << c.start << ", start_s " << c.start_s << ", local_day " << c.local_day;
}

class RecordingsTimes : public ::testing::TestWithParam<TimeCase> {};

// The same text is used as start and end. The resulting segment of no length must have both its
// ends at the expected second and all its bytes on one local day.
TEST_P(RecordingsTimes, ReadAsUtcWithTheLocalDayOfTheirZone) {
  const TimeCase& t = GetParam();
  std::string row = "a,";
  row += t.start;
  row += ",";
  row += t.start;
  row += ",600";
  const Recordings r = ReadOk(Csv({row}));
  ASSERT_EQ(r.cameras.size(), 1u);
  EXPECT_EQ(r.cameras[0].first_s, t.start_s);
  EXPECT_EQ(r.cameras[0].last_s, t.start_s);
  ASSERT_EQ(r.cameras[0].bytes_by_day.size(), 1u);
  EXPECT_EQ(r.cameras[0].bytes_by_day.begin()->first, t.local_day);
}

// 00:30 on 2 March at +01:00 is still 1 March in UTC, yet its local day is 2 March. 20:00 on 28
// February at -18:00 is 14:00 UTC on 1 March, but counts for 28 February. Fractions of a second
// are dropped, even .75. The time at -3600 s must fall on day -1, so days round down and not
// towards zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingsTimes,
    ::testing::Values(TimeCase{"2026-03-01T14:00:00Z", kMar1At14, kMar1},
                      TimeCase{"2026-03-01 14:00:00Z", kMar1At14, kMar1},
                      TimeCase{"2026-03-01t14:00:00z", kMar1At14, kMar1},
                      TimeCase{"2026-03-01T14:00:00.250Z", kMar1At14, kMar1},
                      TimeCase{"2026-03-01T15:00:00+01:00", kMar1At14, kMar1},
                      TimeCase{"2026-03-02T00:30:00+01:00", (kMar1 + 1) * kDay - 1800, kMar1 + 1},
                      TimeCase{"2026-03-01T19:30:00+0530", kMar1At14, kMar1},
                      TimeCase{"2026-02-28T20:00:00-18:00", kMar1At14, kMar1 - 1},
                      TimeCase{"2024-02-29T00:00:00Z", 19782 * kDay, 19782},
                      TimeCase{"1969-12-31T23:00:00Z", -3600, -1},
                      TimeCase{"1772373600", kMar1At14, kMar1},
                      TimeCase{"1772373600.75", kMar1At14, kMar1},
                      TimeCase{"\"2026-03-01T14:00:00Z\"", kMar1At14, kMar1}));

// ---- Refused input ----

struct BadCase {
  const char* name;
  std::string csv;
  // The whole text must match. Errors in a row begin with the line number, and with the column's
  // name where one cell is at fault; errors of the file or its header have no number.
  std::string message;
};

void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name << ": csv " << ::testing::PrintToString(c.csv) << ", message "
      << ::testing::PrintToString(c.message);
}

class RecordingsRefused : public ::testing::TestWithParam<BadCase> {};

TEST_P(RecordingsRefused, WithOneMessage) {
  const Expected<Recordings> read = Read(GetParam().csv);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().message, GetParam().message);
}

// A valid row that moves the bad one further down. It may appear twice in a file: the second is a
// duplicate and not an error, so reading goes on to the bad row.
const std::string kGood = "a,2026-03-01T14:00:00Z,2026-03-01T14:10:00Z,600";

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingsRefused,
    ::testing::Values(
        BadCase{"Empty", "", "the file is empty"},
        BadCase{"OnlyBlankLines", "\n  \r\n\t\n", "the file is empty"},
        BadCase{"NoBytesColumn", "camera,start,end\na,1,2\n",
                "the header names no column \"bytes\""},
        BadCase{"NoCameraColumn", "Start,END,bytes\n", "the header names no column \"camera\""},
        BadCase{"ColumnTwice", "camera,start,end,bytes,Start\n",
                "the header names the column \"start\" twice"},
        BadCase{"EndBeforeStart", Csv({kGood, "a,2026-03-01T14:00:00Z,2026-03-01T13:59:59Z,1"}),
                "3: end is before start"},
        BadCase{"NegativeBytes", Csv({"a,1,2,-5"}), "2: bytes: \"-5\" is negative"},
        BadCase{"TextBytes", Csv({"a,1,2,12MB"}), "2: bytes: \"12MB\" is not a number"},
        BadCase{"TinyBytes", Csv({"a,1,2,1e-400"}), "2: bytes: \"1e-400\" is out of range"},
        BadCase{"InfiniteBytes", Csv({"a,1,2,inf"}), "2: bytes: \"inf\" is not a number"},
        BadCase{"HugeBytes", Csv({"a,1,2,1e400"}), "2: bytes: \"1e400\" is out of range"},
        BadCase{"TooManyBytes", Csv({"a,1,2,2e18"}), "2: bytes: \"2e18\" is more than 1e18"},
        BadCase{"MissingBytes", Csv({kGood, kGood, "a,1,2,"}), "4: bytes is missing"},
        BadCase{"NoZone", Csv({"a,2026-03-01T14:00:00,2026-03-01T14:10:00Z,1"}),
                "2: start: a time needs a zone (Z or +HH:MM) or Unix seconds"},
        BadCase{"NoZoneAtTheEnd", Csv({"a,1,2026-03-01T14:00:00.5,1"}),
                "2: end: a time needs a zone (Z or +HH:MM) or Unix seconds"},
        BadCase{"NotADate", Csv({"a,2026-02-30T14:00:00Z,2,1"}),
                "2: start: \"2026-02-30T14:00:00Z\" is not a time (ISO 8601 with a zone, or Unix "
                "seconds)"},
        BadCase{"BadZone", Csv({"a,2026-03-01T14:00:00+1,2,1"}),
                "2: start: \"2026-03-01T14:00:00+1\" is not a time (ISO 8601 with a zone, or "
                "Unix seconds)"},
        BadCase{"NegativeUnixSeconds", Csv({"a,-5,2,1"}),
                "2: start: \"-5\" is not a time (ISO 8601 with a zone, or Unix seconds)"},
        BadCase{"MissingCamera", Csv({" ,1,2,3"}), "2: camera is missing"},
        BadCase{"TooFewCells", Csv({kGood, "a,1,2"}), "3: the row has 3 cells; the header names 4"},
        BadCase{"TooManyCells", Csv({"a,1,2,3,4"}), "2: the row has 5 cells; the header names 4"},
        BadCase{"UnclosedQuote", Csv({"\"a,1,2,3"}), "2: a quoted cell has no closing quote"},
        BadCase{"TooLong", Csv({kGood, std::string(1024 * 1024 + 1, 'x'), kGood}),
                "3: the line is longer than 1048576 bytes"},
        BadCase{"Event", "camera,start,end,bytes,event\na,1,2,3,yes\n",
                "2: event: \"yes\" is not 0 or 1"},
        BadCase{"SegmentOverAYear", Csv({"a,0,31708800,3"}),
                "2: end is more than 366 days after start"},
        BadCase{"LineNumbersCountBlankLines", Csv({kGood, "", kGood, "a,2,1,0"}),
                "5: end is before start"}),
    [](const ::testing::TestParamInfo<BadCase>& param_info) { return param_info.param.name; });

TEST(RecordingsCsv, SkipsAndCountsBadRowsWhenAsked) {
  const std::string csv =
      Csv({kGood, "a,2,1,0", "a,1,2,-1", "a,2026-03-01T14:00:00,2,1", "x", kGood,
           "b,2026-03-01T14:00:00Z,2026-03-01T14:10:00Z,400", std::string(1024 * 1024 + 7, 'y')});
  const Expected<Recordings> read = Read(csv, true);
  ASSERT_TRUE(read.has_value()) << read.error().message;
  // The eight rows fall into three separate counts: 5 skipped, 1 duplicate and 2 taken. A line
  // that is too long is skipped like any other bad row.
  EXPECT_EQ(read->skipped, 5);
  EXPECT_EQ(read->duplicates, 1);
  EXPECT_EQ(read->rows, 2);
  ASSERT_EQ(read->cameras.size(), 2u);
  EXPECT_EQ(read->cameras[0].bytes, 600);
  EXPECT_EQ(read->cameras[1].bytes, 400);
  // Without the option the first bad row is the error.
  EXPECT_EQ(Read(csv).error().message, "3: end is before start");
}

class RecordingsLineEnds : public ::testing::TestWithParam<const char*> {};

// The reader takes its input in blocks of 64 KiB: a line end placed on
// either side of a block's last byte is still one line end.
TEST_P(RecordingsLineEnds, AreFoundAcrossTheReadersBlocks) {
  const std::string end = GetParam();
  for (std::size_t shift = 0; shift < 3; ++shift) {
    SCOPED_TRACE(shift);
    std::string csv = "camera,start,end,bytes,note";
    csv += end;
    // A row whose line end starts at byte 65535 - shift.
    const std::size_t note = 65535 - shift - csv.size() - 8;
    csv += "n,1,2,3,";
    csv += std::string(note, 'n');
    csv += end;
    for (int i = 0; i < 3; ++i) {
      csv += "b," + std::to_string(i + 1) + "," + std::to_string(i + 2) + ",";
      csv += std::to_string(i);
      csv += ",";
      csv += end;
    }
    const Recordings r = ReadOk(csv);
    EXPECT_EQ(r.rows, 4);
    ASSERT_EQ(r.cameras.size(), 2u);
    // Camera "n" has 3 bytes and camera "b" has 0 + 1 + 2 = 3, so either of them gives this value.
    EXPECT_EQ(r.cameras[1].bytes, 3);
    csv += "b,2,1,0,";  // line 6, the last, without a line end
    EXPECT_EQ(Read(csv).error().message, "6: end is before start");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordingsLineEnds, ::testing::Values("\n", "\r\n", "\r"));

// ---- Cells and lines as the batch reader reads them ----

struct FormCase {
  const char* name;
  std::string csv;
};

void PrintTo(const FormCase& c, std::ostream* os) {
  *os << c.name << ": csv " << ::testing::PrintToString(c.csv);
}

class RecordingsForms : public ::testing::TestWithParam<FormCase> {};

// Each file holds camera "cam A" with stream "main": 600 bytes from 14:00
// to 14:10 and 300 event bytes from 14:10 to 14:20, 2026-03-01 UTC.
TEST_P(RecordingsForms, ReadTheSameRecordings) {
  // The stream's name is not checked, since some of the forms have no stream column.
  const Recordings r = ReadOk(GetParam().csv);
  EXPECT_EQ(r.rows, 2);
  ASSERT_EQ(r.cameras.size(), 1u);
  const CameraRecordings& c = r.cameras[0];
  EXPECT_EQ(c.name, "cam A");
  EXPECT_EQ(c.bytes, 900);
  EXPECT_EQ(c.recorded_seconds, 1200);
  // Only the second segment's 600 s count, as its event cell is 1. An empty event cell, as in the
  // Crlf form, means no event.
  EXPECT_EQ(c.event_seconds, 600);
  EXPECT_EQ(c.bytes_by_hour[kSunday + 14], 900);
  EXPECT_EQ(c.first_s, kMar1At14);
  EXPECT_EQ(c.last_s, kMar1At14 + 1200);
}

// 1772374200 and 1772374800 are 14:10 and 14:20 as Unix seconds, so the forms with plain numbers
// describe the same two segments. Blanks around a cell are dropped, also outside its quotes, and
// separators inside quotes belong to the cell. The CrAlone form ends without a line end, and its
// last row must still be read.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingsForms,
    ::testing::Values(
        FormCase{"Plain",
                 "camera,stream,start,end,bytes,event\n"
                 "cam A,main,2026-03-01T14:00:00Z,2026-03-01T14:10:00Z,600,0\n"
                 "cam A,main,2026-03-01T14:10:00Z,2026-03-01T14:20:00Z,300,1\n"},
        FormCase{"SemicolonsAndDecimalBytes",
                 "Camera;Stream;Start;End;Bytes;Event\n"
                 "cam A;main;2026-03-01 14:00:00Z;2026-03-01 14:10:00+00:00;6e2;0\n"
                 "cam A;main;1772374200;1772374800;300.0;1\n"},
        FormCase{"Crlf",
                 "camera,start,end,bytes,event\r\n"
                 "cam A,1772373600,1772374200,600,\r\n"
                 "cam A,1772374200,1772374800,300,1\r\n"},
        FormCase{"CrAlone",
                 "camera,start,end,bytes,event\r"
                 "cam A,1772373600,1772374200,600,0\r\r"
                 "cam A,1772374200,1772374800,300,1"},
        FormCase{"ByteOrderMarkAndBlankLines",
                 "\xEF\xBB\xBF"
                 "camera,start,end,bytes,event\n\n"
                 "  cam A , 1772373600 ,\t1772374200,600,0\n   \n"
                 "cam A,1772374200,1772374800,300,1\n\n"},
        FormCase{"QuotedCellsAndOtherColumns",
                 "\"note\",\"camera\",start,end,bytes,event,\"size, MB\"\n"
                 "\"say \"\"hi\"\"\",\"cam A\",\"1772373600\",1772374200, \"600\" ,0,\"0,6\"\n"
                 "\"\",\"cam A\",1772374200,1772374800,300,1,\"\"\n"},
        FormCase{"DuplicateLeftOut",
                 "camera,stream,start,end,bytes,event\n"
                 "cam A,main,1772373600,1772374200,600,0\n"
                 "cam A,main,1772373600,1772374200,600,0\n"
                 "cam A,main,1772374200,1772374800,300,1\n"}),
    [](const ::testing::TestParamInfo<FormCase>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace dravelin::plan
