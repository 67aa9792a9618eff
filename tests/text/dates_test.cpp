#include "text/dates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace dravelin::text {
namespace {

// Known days: the epoch, leap days, the turn of centuries, before 1970 and
// far from it, each with its weekday and texts.
TEST(Dates, KnownDays) {
  const struct {
    std::int64_t day;
    CivilDate date;
    int weekday;  // Monday 0
    const char* text;
    const char* long_text;
  } cases[] = {
      {0, {1970, 1, 1}, 3, "1970-01-01", "1 January 1970"},
      {-1, {1969, 12, 31}, 2, "1969-12-31", "31 December 1969"},
      {11016, {2000, 2, 29}, 1, "2000-02-29", "29 February 2000"},
      {19782, {2024, 2, 29}, 3, "2024-02-29", "29 February 2024"},
      {20000, {2024, 10, 4}, 4, "2024-10-04", "4 October 2024"},
      {20804, {2026, 12, 17}, 3, "2026-12-17", "17 December 2026"},
      {-25508, {1900, 3, 1}, 3, "1900-03-01", "1 March 1900"},
      {-719162, {1, 1, 1}, 0, "0001-01-01", "1 January 0001"},
      {2932896, {9999, 12, 31}, 4, "9999-12-31", "31 December 9999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DaysFromCivil(c.date.year, c.date.month, c.date.day), c.day);
    EXPECT_EQ(CivilFromDays(c.day), c.date);
    EXPECT_EQ(Weekday(c.day), c.weekday);
    EXPECT_EQ(DayText(c.day), c.text);
    EXPECT_EQ(LongDayText(c.day), c.long_text);
    EXPECT_EQ(ReadDayText(c.text), c.day);
  }
}

// Every day of four centuries around the epoch goes to its date and back,
// one day after the other, on weekdays in turn.
TEST(Dates, EveryDayRoundTrips) {
  CivilDate previous = CivilFromDays(-73049);
  for (std::int64_t day = -73048; day <= 73049; ++day) {
    const CivilDate date = CivilFromDays(day);
    ASSERT_EQ(DaysFromCivil(date.year, date.month, date.day), day);
    ASSERT_GE(date.day, 1);
    ASSERT_LE(date.day, DaysInMonth(date.year, date.month));
    const bool next_in_month =
        date.year == previous.year && date.month == previous.month && date.day == previous.day + 1;
    const bool next_month =
        date.day == 1 && previous.day == DaysInMonth(previous.year, previous.month);
    ASSERT_TRUE(next_in_month || next_month) << DayText(day);
    ASSERT_EQ(Weekday(day), (Weekday(day - 1) + 1) % 7);
    previous = date;
  }
}

TEST(Dates, LeapYearsAndMonths) {
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2026));
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2026, 4), 30);
  EXPECT_EQ(DaysInMonth(2026, 12), 31);
}

// Only a date of the calendar written YYYY-MM-DD is read.
TEST(Dates, ReadsOnlyCalendarDates) {
  for (const char* text :
       {"", "2026-3-31", "2026-04-31", "2025-02-29", "1900-02-29", "0000-01-01", "2026-00-10",
        "2026-13-01", "2026-01-00", "2026/01/10", "2026-01-10 ", "+026-01-01", "-026-01-01"}) {
    EXPECT_FALSE(ReadDayText(text)) << text;
  }
  EXPECT_EQ(ReadDayText("2024-02-29"), DaysFromCivil(2024, 2, 29));
}

}  // namespace
}  // namespace dravelin::text
