// Dates of the proleptic Gregorian calendar, counted in days since
// 1970-01-01 (a Thursday; negative before it), and their texts: the one
// home of calendar arithmetic for the planner, the readers and the reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dravelin::text {

// A date: year, month 1 to 12, day of the month from 1.
struct CivilDate {
  std::int64_t year = 1970;
  int month = 1;
  int day = 1;

  bool operator==(const CivilDate&) const = default;
};

// Whether `year` has a 29 February.
bool IsLeapYear(std::int64_t year);

// The days of `month` (1 to 12) in `year`: 28 to 31.
int DaysInMonth(std::int64_t year, int month);

// The day number of `year`-`month`-`day` (month 1 to 12, day 1 to its
// month's days).
std::int64_t DaysFromCivil(std::int64_t year, int month, int day);

// The date of day number `day`; DaysFromCivil's inverse.
CivilDate CivilFromDays(std::int64_t day);

// The weekday of day number `day`: Monday 0 to Sunday 6.
int Weekday(std::int64_t day);

// "2026-03-14" for a day number: the year with at least 4 digits, the
// month and the day with 2.
std::string DayText(std::int64_t day);

// The day number of a date written YYYY-MM-DD (10 characters, digits and
// dashes only, year from 0001, a day its month has); nullopt for any other
// text.
std::optional<std::int64_t> ReadDayText(std::string_view text);

// "14 March 2026" for a day number: the year with at least 4 digits.
std::string LongDayText(std::int64_t day);

}  // namespace dravelin::text
