/*
 * Converts calendar dates to day numbers and back in integer arithmetic, and writes and reads both
 * as text. Both conversions count years from 1 March, so January and February belong to the year
 * before; 719468 is the number of days from 0000-03-01 to 1970-01-01. DayText and LongDayText take
 * a day number through CivilFromDays, while ReadDayText checks its whole text before it calls
 * DaysFromCivil.
 */
#include "text/dates.h"

#include <cstdio>

namespace dravelin::text {

namespace {

// a / b rounded down, for b > 0.
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  // Integer division truncates toward zero, so a negative quotient with a remainder is one too
  // high: -1 / 400 gives 0, and the floor is -1.
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

}  // namespace

bool IsLeapYear(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(std::int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // `month` indexes the table directly, so it must already be 1 to 12.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Howard Hinnant's algorithms: eras of 400 years (146097 days) from
// 0000-03-01, so that a leap day ends its year.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = FloorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;  // [0, 399]
  // With March as month 0, (153 * month + 2) / 5 is the number of days before the month: 31 for
  // April, 61 for May, 306 for January.
  const std::int64_t doy =
      (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;  // [0, 365]
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;     // [0, 146096]
  return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(std::int64_t day) {
  const std::int64_t z = day + 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;                                       // [0, 146096]
  // The divisions take out the leap days before dividing by 365. The last one holds the era's
  // final day in year 399: 146096 - 100 + 4 - 1 = 145999, and 145999 / 365 is 399.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // [0, 365]
  const std::int64_t mp = (5 * doy + 2) / 153;                                     // [0, 11]
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

int Weekday(std::int64_t day) {
  // The remainder is negative for days before 1969-12-29, hence the second step: day -4 gives -1,
  // then 6, a Sunday.
  return static_cast<int>(((day + 3) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
}

std::string DayText(std::int64_t day) {
  const CivilDate date = CivilFromDays(day);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02d", static_cast<long long>(date.year),
                date.month, date.day);
  return buffer;
}

std::optional<std::int64_t> ReadDayText(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
    return std::nullopt;
  }
  for (const std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
    if (text[i] < '0' || text[i] > '9') {
      return std::nullopt;
    }
  }
  const auto number = [&text](std::size_t at, std::size_t digits) {
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const int year = number(0, 4);
  const int month = number(5, 2);
  const int day = number(8, 2);
  // The month is tested before DaysInMonth uses it as an index.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
    return std::nullopt;
  }
  return DaysFromCivil(year, month, day);
}

std::string LongDayText(std::int64_t day) {
  static constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
  const CivilDate date = CivilFromDays(day);
  char year[32];
  std::snprintf(year, sizeof year, "%04lld", static_cast<long long>(date.year));
  return std::to_string(date.day) + " " + kMonths[date.month - 1] + " " + year;
}

}  // namespace dravelin::text
