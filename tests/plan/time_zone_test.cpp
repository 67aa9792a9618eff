/*
 * Checks how a time-zone name becomes a set of UTC offsets and how recorded segments are then
 * split into local days and hours of the week. The tests go from the form of a name, through the
 * offset in force at an instant, to a RecordingsBuilder that takes a zone, is fed segments and is
 * emptied with Take. Expected values rest on fixed dates of 2026 around the two clock changes in
 * Berlin. Tests of region names that have to load are skipped without a time-zone database. The
 * last suite sends the same generated recordings through the CSV and the database reader and
 * compares the results.
 */
#include "plan/time_zone.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "recordings/frigate.h"
#include "recordings/recordings.h"
#include "tests/recordings/recordings_generator.h"
#if defined(DRAVELIN_HAVE_SQLITE) && DRAVELIN_HAVE_SQLITE
#include "tests/recordings/frigate_generator.h"
#endif

namespace dravelin::plan {
namespace {

constexpr std::int64_t kDay = 86400;
// Dates are whole days since 1970-01-01, so a date times kDay is its midnight in UTC. 2026-01-01
// is day 20454, and the 59 days of January and February lead to 20513. From here to 1 July it is
// 31 + 30 + 31 + 30 = 122 days.
constexpr std::int64_t kMar1 = 20513;         // 2026-03-01, a Sunday
constexpr std::int64_t kMar29 = kMar1 + 28;   // clocks go forward at 01:00 UTC
constexpr std::int64_t kJul1 = kMar1 + 122;   // a Wednesday
constexpr std::int64_t kOct25 = kMar1 + 238;  // clocks go back at 01:00 UTC
// Hours of the week count from Monday 00:00 as 0 to Sunday 23:00 as 167, so Sunday starts at 144
// and its 15:00 is hour 159.
constexpr int kSunday = 6 * 24;               // its first hour of the week
constexpr int kWednesday = 2 * 24;

// A name that does not load is recorded as a failure and gives nullptr, but the test goes on:
// ASSERT_TRUE cannot stand here, because it needs a function that returns void. A caller that
// dereferences the zone has to check the pointer first.
std::shared_ptr<const TimeZone> Zone(const std::string& name) {
  Expected<std::shared_ptr<const TimeZone>> zone = LoadTimeZone(name);
  EXPECT_TRUE(zone.has_value()) << zone.error().message;
  return zone ? zone.value() : nullptr;
}

bool NeedsDatabase(const std::string& zone) {
  // The slash of a region name tells the two kinds apart: Europe/Berlin needs the database, UTC
  // and +05:30 do not.
  return zone.find('/') != std::string::npos;
}

// ---- Names ----

TEST(TimeZoneName, TakesIanaNamesUtcAndOffsetsOnly) {
  // The accepted forms include two slashes, a sign and digits after a slash, hyphens inside a
  // place name, and offsets with and without the colon.
  for (const char* name : {"Europe/Berlin", "America/Argentina/Buenos_Aires", "Etc/GMT+1",
                           "America/Port-au-Prince", "UTC", "+01:00", "-05:30", "+0100"}) {
    EXPECT_TRUE(IsTimeZoneName(name)) << name;
  }
  // Paths, empty or dotted components, white space, colons, a backslash and a non-ASCII letter are
  // refused. The offsets fail on range or width: 24 hours and 60 minutes are too many, and the
  // hour takes two digits.
  for (const char* name :
       {"", "/etc/passwd", "../zoneinfo/UTC", "Europe/../UTC", "Europe//Berlin", "Europe/", "./UTC",
        "Europe/Berlin\n", "Europe Berlin", "libc:localtime", "Fixed/UTC+01:00:00",
        "Europe\\Berlin", "Europe/Berlin\xC3\xA9", "+24:00", "+01:60", "+1:00"}) {
    EXPECT_FALSE(IsTimeZoneName(name)) << name;
  }
  // Plain letters alone, so it is the length of 101 characters that is refused.
  EXPECT_FALSE(IsTimeZoneName(std::string(101, 'A')));
}

// LoadTimeZone applies the rule for the form itself, so a caller need not ask IsTimeZoneName
// first. The message differs from the one for a well-formed name that is not known.
TEST(TimeZoneName, RefusesANameNotOfTheForm) {
  const Expected<std::shared_ptr<const TimeZone>> zone = LoadTimeZone("../../etc/passwd");
  ASSERT_FALSE(zone.has_value());
  EXPECT_EQ(zone.error().message,
            "\"../../etc/passwd\" is not a time zone (an IANA name such as Europe/Berlin, UTC, "
            "or an offset such as +01:00)");
}

TEST(TimeZoneName, AnUnknownNameIsAnErrorThatNamesIt) {
  const Expected<std::shared_ptr<const TimeZone>> zone = LoadTimeZone("Mars/Olympus_Mons");
  ASSERT_FALSE(zone.has_value());
  // The name has the right form, so it gets as far as the lookup. Without a database nobody can
  // tell whether such a zone exists, hence the second wording, which says what the build does
  // take.
  EXPECT_EQ(zone.error().message,
            HasTimeZoneDatabase()
                ? "\"Mars/Olympus_Mons\" is not a known time zone"
                : "\"Mars/Olympus_Mons\": time zones by name need a build with a time-zone "
                  "database (here only UTC and offsets such as +01:00)");
  if (HasTimeZoneDatabase()) {
    // The machine's own zone is no site's.
    EXPECT_FALSE(LoadTimeZone("localtime").has_value());
  }
}

// ---- Periods ----

TEST(TimeZonePeriods, FixedZonesHaveOnePeriod) {
  // The sign covers hours and minutes together: -05:30 is -(5 * 3600 + 30 * 60) = -19800, and
  // +0545 is 5 * 3600 + 45 * 60 = 20700.
  for (const auto& [name, offset] : std::vector<std::pair<std::string, std::int64_t>>{
           {"UTC", 0}, {"+01:00", 3600}, {"-05:30", -19800}, {"+0545", 20700}}) {
    const auto zone = Zone(name);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->name(), name);
    const TimeZone::Period p = zone->PeriodAt(kMar29 * kDay);
    EXPECT_EQ(p.offset_s, offset) << name;
    // With no change on either side, the period spans the whole range of the type. Arithmetic on
    // these two bounds can overflow, so compare with them rather than add to them.
    EXPECT_EQ(p.from_s, std::numeric_limits<std::int64_t>::min()) << name;
    EXPECT_EQ(p.until_s, std::numeric_limits<std::int64_t>::max()) << name;
  }
}

TEST(TimeZonePeriods, BerlinChangesAtOneUtcOnTheLastSundays) {
  if (!HasTimeZoneDatabase()) {
    GTEST_SKIP() << "this build has no time-zone database";
  }
  const auto zone = Zone("Europe/Berlin");
  ASSERT_NE(zone, nullptr);
  const std::int64_t spring = kMar29 * kDay + 3600;
  const std::int64_t autumn = kOct25 * kDay + 3600;
  // A from or until of 0 means that this bound is not checked, as it belongs to a clock change
  // other than the two above.
  struct Case {
    std::int64_t at, offset, from, until;
  };
  // The rows stand one second before and exactly at a change. A period includes its first second
  // and excludes its end: at spring - 1 the offset is still 3600, at spring it is 7200 and from_s
  // is that very instant.
  for (const Case& c : {Case{spring - 1, 3600, 0, spring}, Case{spring, 7200, spring, autumn},
                        Case{autumn - 1, 7200, spring, autumn}, Case{autumn, 3600, autumn, 0}}) {
    const TimeZone::Period p = zone->PeriodAt(c.at);
    EXPECT_EQ(p.offset_s, c.offset) << c.at;
    if (c.from != 0) {
      EXPECT_EQ(p.from_s, c.from) << c.at;
    }
    if (c.until != 0) {
      EXPECT_EQ(p.until_s, c.until) << c.at;
    }
    EXPECT_LE(p.from_s, c.at);
    EXPECT_GT(p.until_s, c.at);
  }
}

// ---- Days and hours in the site's zone ----

struct LocalCase {
  // Becomes part of the test's name in gtest, so it must be unique among the rows and made of
  // letters, digits or underscores.
  const char* name;
  const char* zone;
  // UTC seconds; the recorded time expected is end_s - start_s.
  std::int64_t start_s, end_s;
  std::int64_t own_offset;  // the segment's own, which a zone overrides
  // Shared out by time where the segment crosses an hour or a day: 3600 bytes in 3600 s give 1800
  // to either half hour.
  double bytes;
  // (local day, bytes) and (hour of week, bytes, seconds) expected.
  std::vector<std::pair<std::int64_t, double>> days;
  // The hour is kept as a double beside the two amounts and cast back to an index in the test.
  // Hours not listed are expected to be 0.
  std::vector<std::array<double, 3>> hours;
};

// gtest finds this overload by argument-dependent lookup and prints a failing case with it instead
// of the raw bytes of the struct.
void PrintTo(const LocalCase& c, std::ostream* os) {
  *os << c.name << ": zone " << c.zone << ", start_s " << c.start_s << ", end_s " << c.end_s
      << ", own_offset " << c.own_offset << ", bytes " << c.bytes << ", days "
      << ::testing::PrintToString(c.days) << ", hours " << ::testing::PrintToString(c.hours);
}

class LocalDaysAndHours : public ::testing::TestWithParam<LocalCase> {};

TEST_P(LocalDaysAndHours, AreTheZones) {
  const LocalCase& t = GetParam();
  if (NeedsDatabase(t.zone) && !HasTimeZoneDatabase()) {
    GTEST_SKIP() << "this build has no time-zone database";
  }
  RecordingsBuilder builder(Zone(t.zone));
  Segment s;
  s.camera = "a";
  s.start_s = t.start_s;
  s.end_s = t.end_s;
  // Set beside the zone to show which of the two wins. In the UTC row, an offset of 3600 would
  // move the segment to 00:30 to 01:30 on Monday, while the row expects 23:30 on Sunday to 00:30.
  s.utc_offset_s = t.own_offset;
  s.bytes = t.bytes;
  builder.Add(s);
  const Recordings r = builder.Take();
  EXPECT_EQ(r.time_zone, t.zone);
  ASSERT_EQ(r.cameras.size(), 1u);
  const CameraRecordings& c = r.cameras[0];
  EXPECT_EQ(c.recorded_seconds, static_cast<double>(t.end_s - t.start_s));
  EXPECT_EQ(c.bytes_by_day, (std::map<std::int64_t, double>(t.days.begin(), t.days.end())));
  EXPECT_EQ(c.segments_by_day.begin()->first, t.days.front().first);
  // Zeroed first and compared as a whole, so bytes that land in an hour the row does not list fail
  // the test too.
  std::array<double, kHoursPerWeek> bytes{}, seconds{};
  for (const auto& h : t.hours) {
    bytes[static_cast<std::size_t>(h[0])] = h[1];
    seconds[static_cast<std::size_t>(h[0])] = h[2];
  }
  EXPECT_EQ(c.bytes_by_hour, bytes);
  EXPECT_EQ(c.seconds_by_hour, seconds);
}

// Start and end are UTC, days and hours local. In the weekend row, 5400 s before the UTC midnight
// is 22:30, which at +01:00 is 23:30 on Sunday; the recording then ends at 00:30 on Monday, in
// hour 0 of the week.
INSTANTIATE_TEST_SUITE_P(Cases, LocalDaysAndHours,
                         ::testing::Values(
                             // 14:00 to 14:30 UTC on a winter Sunday is 15:00 in Berlin.
                             LocalCase{"BerlinWinter",
                                       "Europe/Berlin",
                                       kMar1* kDay + 14 * 3600,
                                       kMar1* kDay + 14 * 3600 + 1800,
                                       0,
                                       1000,
                                       {{kMar1, 1000}},
                                       {{kSunday + 15, 1000, 1800}}},
                             // 10:00 UTC on a summer Wednesday is 12:00 in Berlin.
                             LocalCase{"BerlinSummer",
                                       "Europe/Berlin",
                                       kJul1* kDay + 10 * 3600,
                                       kJul1* kDay + 10 * 3600 + 1800,
                                       0,
                                       1000,
                                       {{kJul1, 1000}},
                                       {{kWednesday + 12, 1000, 1800}}},
                             // Sunday 22:30 to 23:30 UTC in winter: the weekend ends at local
                             // midnight, half of it on Monday.
                             LocalCase{"BerlinWeekendEndsAtLocalMidnight",
                                       "Europe/Berlin",
                                       (kMar1 + 1) * kDay - 5400,
                                       (kMar1 + 1) * kDay - 1800,
                                       0,
                                       3600,
                                       {{kMar1, 1800}, {kMar1 + 1, 1800}},
                                       {{kSunday + 23, 1800, 1800}, {0, 1800, 1800}}},
                             // 00:30 to 01:30 UTC on 2026-03-29 is 01:30 CET to 03:30 CEST: an
                             // hour of real time, none of it in the hour 02:00 that is skipped.
                             LocalCase{"BerlinSpringForward",
                                       "Europe/Berlin",
                                       kMar29* kDay + 1800,
                                       kMar29* kDay + 5400,
                                       0,
                                       3600,
                                       {{kMar29, 3600}},
                                       {{kSunday + 1, 1800, 1800}, {kSunday + 3, 1800, 1800}}},
                             // 00:30 to 01:30 UTC on 2026-10-25 is 02:30 CEST to 02:30 CET: the
                             // hour 02:00 comes twice and gets both halves.
                             LocalCase{"BerlinFallBack",
                                       "Europe/Berlin",
                                       kOct25* kDay + 1800,
                                       kOct25* kDay + 5400,
                                       0,
                                       3600,
                                       {{kOct25, 3600}},
                                       {{kSunday + 2, 3600, 3600}}},
                             // UTC given as the zone: the segment's own +01:00 no longer counts.
                             LocalCase{"UtcOverridesTheSegmentsOffset",
                                       "UTC",
                                       (kMar1 + 1) * kDay - 1800,
                                       (kMar1 + 1) * kDay + 1800,
                                       3600,
                                       3600,
                                       {{kMar1, 1800}, {kMar1 + 1, 1800}},
                                       {{kSunday + 23, 1800, 1800}, {0, 1800, 1800}}},
                             // 14:00 UTC is 19:30 at +05:30.
                             LocalCase{"FixedOffset",
                                       "+05:30",
                                       kMar1* kDay + 14 * 3600,
                                       kMar1* kDay + 14 * 3600 + 1800,
                                       0,
                                       1000,
                                       {{kMar1, 1000}},
                                       {{kSunday + 19, 1000, 1800}}}),
                         [](const ::testing::TestParamInfo<LocalCase>& param_info) {
                           return param_info.param.name;
                         });

TEST(LocalDays, ADayOfTheClockChangesIsOneDayOfItsRealHours) {
  if (!HasTimeZoneDatabase()) {
    GTEST_SKIP() << "this build has no time-zone database";
  }
  // From local midnight to local midnight, one segment a minute, a byte a
  // second: 23 hours on 2026-03-29, 25 on 2026-10-25.
  for (const auto& [day, hours] : {std::pair{kMar29, 23}, std::pair{kOct25, 25}}) {
    RecordingsBuilder builder(Zone("Europe/Berlin"));
    Segment s;
    s.camera = "a";
    // Local midnight in UTC: 2026-03-29 begins in winter time, so at 23:00 UTC the day before, and
    // 2026-10-25 begins in summer time, so at 22:00.
    const std::int64_t midnight = day * kDay - 3600 * (day == kMar29 ? 1 : 2);
    // Runs from ten minutes before the day to 26 hours after its start, past even the day of 25
    // hours, so both neighbouring days get segments that must stay out of the count. Steps of 60 s
    // meet local midnight exactly, and no segment is split between days.
    for (std::int64_t t = midnight - 600; t < midnight + 26 * 3600; t += 60) {
      s.start_s = t;
      s.end_s = t + 60;
      s.bytes = 60;
      builder.Add(s);
    }
    const Recordings r = builder.Take();
    const CameraRecordings& c = r.cameras[0];
    EXPECT_EQ(c.bytes_by_day.at(day), hours * 3600.0) << day;
    EXPECT_EQ(c.segments_by_day.at(day), hours * 60) << day;
    // The hour from 02:00 does not exist in spring and comes twice in autumn, 2 * 3600 = 7200 s.
    // The span is little longer than a day, so no other Sunday adds to this slot.
    EXPECT_EQ(c.seconds_by_hour[kSunday + 2], day == kMar29 ? 0.0 : 7200.0) << day;
  }
}

// ---- A CSV and a recorder's database give the same local days ----

struct SourcesCase {
  const char* name;
  std::int64_t first_day;
  bool truth_holds;  // the generator's fixed +01:00 is Berlin's all along
};

void PrintTo(const SourcesCase& c, std::ostream* os) {
  *os << c.name << ": first_day " << c.first_day << ", truth_holds " << c.truth_holds;
}

class SourcesInBerlin : public ::testing::TestWithParam<SourcesCase> {};

TEST_P(SourcesInBerlin, GiveTheSameLocalDaysAndHours) {
#if defined(DRAVELIN_HAVE_SQLITE) && DRAVELIN_HAVE_SQLITE
  if (!HasTimeZoneDatabase() || !CanReadRecorderDatabases()) {
    GTEST_SKIP() << "this build has no time-zone database or cannot read databases";
  }
  const SourcesCase& t = GetParam();
  testing::GeneratorOptions o;
  o.cameras = 2;
  o.first_day = t.first_day;
  o.days = 10;
  o.utc_offset_s = 3600;  // the CSV's times written at +01:00
  testing::GeneratedTruth truth;
  const std::string csv = testing::GenerateRecordingsCsv(o, &truth);
  // The row's name and a random number keep rows and parallel runs from sharing a file.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / (std::string("dravelin-zone-") + t.name + "-" +
                                                std::to_string(std::random_device{}()) + ".db");
  std::filesystem::remove(path);
  // The writer reports a failure as text, so an empty string is success and anything else is
  // printed by the check.
  ASSERT_EQ(testing::WriteGeneratedFrigateDatabase(path, o), "");

  RecordingsBuilder from_csv(Zone("Europe/Berlin"));
  std::istringstream in(csv);
  ASSERT_TRUE(AddRecordingsCsv(in, from_csv).has_value());
  RecordingsBuilder from_database(Zone("Europe/Berlin"));
  const Expected<std::int64_t> read = AddFrigateDatabase(path, from_database);
  // Removed before the result is checked, because a failed ASSERT leaves the test at once and the
  // file would stay behind.
  std::filesystem::remove(path);
  ASSERT_TRUE(read.has_value()) << read.error().message;
  const Recordings a = from_csv.Take();
  const Recordings b = from_database.Take();
  ASSERT_EQ(a.cameras.size(), 2u);
  ASSERT_EQ(b.cameras.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(a.cameras[i].bytes_by_day, b.cameras[i].bytes_by_day);
    EXPECT_EQ(a.cameras[i].segments_by_day, b.cameras[i].segments_by_day);
    EXPECT_EQ(a.cameras[i].bytes_by_hour, b.cameras[i].bytes_by_hour);
    EXPECT_EQ(a.cameras[i].seconds_by_hour, b.cameras[i].seconds_by_hour);
    if (t.truth_holds) {
      EXPECT_EQ(a.cameras[i].bytes_by_day, truth.bytes_by_day[i]);
      EXPECT_EQ(a.cameras[i].bytes_by_hour, truth.bytes_by_hour[i]);
    }
  }
  if (!t.truth_holds) {
    // After the change, a day begins an hour earlier in UTC than the
    // generator's +01:00 day.
    EXPECT_NE(a.cameras[0].bytes_by_day, truth.bytes_by_day[0]);
  }
#else
  GTEST_SKIP() << "this build cannot write databases";
#endif
}

// Ten days from 2 March end before the clock change, so +01:00 is right throughout. Ten days from
// 25 March reach 3 April, and the local days after 29 March begin at 22:00 UTC instead of 23:00.
INSTANTIATE_TEST_SUITE_P(Cases, SourcesInBerlin,
                         ::testing::Values(SourcesCase{"Winter", kMar1 + 1, true},
                                           SourcesCase{"AcrossTheChange", kMar29 - 4, false}),
                         [](const ::testing::TestParamInfo<SourcesCase>& param_info) {
                           return param_info.param.name;
                         });

}  // namespace
}  // namespace dravelin::plan
