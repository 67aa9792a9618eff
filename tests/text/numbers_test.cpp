/*
 * Checks the functions that turn doubles into text, from plain six-digit and rounded forms for
 * readers to printf-like and exact forms. Most tests walk a table of inputs and expected strings,
 * and the trace or streamed value names the row that failed. The tests share no state, so they can
 * run in any order. The exact form is also parsed back and compared with the double it came from.
 */
#include "text/numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace dravelin::text {
namespace {

TEST(Numbers, Sig6SixDigitsWithoutAnExponent) {
  struct {
    double value;
    const char* text;
  } cases[] = {
      {0.1234567, "0.123457"},
      {31.04577, "31.0458"},
      {999999.4, "999999"},
      {999999.7, "1000000"},
      {1e6, "1000000"},
      {1234567.8, "1234570"},
      {-1234567.8, "-1234570"},
      {98765432, "98765400"},
      {4.398148148148148e62, "439815000000000000000000000000000000000000000000000000000000000"},
      {-2.5, "-2.5"},
      {0, "0"},
      {0.0001, "0.0001"},
      {0.00001234567, "0.0000123457"},
      {1.728e-7, "0.0000001728"},
      {-9.999996e-5, "-0.0001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Sig6(c.value), c.text);
  }
  SCOPED_TRACE("the largest double");
  // The largest double is about 1.79769e308, so it has 309 digits before the point: six kept ones
  // and 303 zeros.
  EXPECT_EQ(Sig6(std::numeric_limits<double>::max()), "179769" + std::string(303, '0'));
}

// Numbers for people: 3 significant figures, percentages to one decimal,
// and the numbers inside a sentence rounded the same way, names left alone.
TEST(Numbers, RoundedForPeople) {
  const struct {
    double value;
    const char* sig3;
    // One decimal applies from 0.05, which gives 0.1; the smaller 0.0129322 keeps three figures
    // instead of vanishing to 0.0. Unlike sig3, thousands are not grouped here.
    const char* percent;
  } numbers[] = {
      {0, "0", "0"},
      {267.84, "268", "267.8"},
      {2.15054, "2.15", "2.2"},
      {0.0129322, "0.0129", "0.0129"},
      {0.05, "0.05", "0.1"},
      {99.96, "100", "100.0"},
      {999.6, "1,000", "999.6"},
      {3153.6, "3,150", "3153.6"},
      {121600, "122,000", "121600.0"},
      {1234567.8, "1,230,000", "1234567.8"},
      {-15.44, "-15.4", "-15.4"},
      {2.5, "2.5", "2.5"},
      {1e-7, "0.0000001", "0.0000001"},
  };
  for (const auto& n : numbers) {
    SCOPED_TRACE(n.value);
    EXPECT_EQ(Sig3(n.value), n.sig3);
    EXPECT_EQ(PercentForPeople(n.value), n.percent);
  }
  EXPECT_EQ(Grouped(-1234567), "-1,234,567");
  EXPECT_EQ(Grouped(999), "999");
  const struct {
    const char* text;
    // Whole numbers of four digits, such as 2026 and 8640, stay as they are, but 184366 becomes
    // 184,000 and the fractional 3153.6 becomes 3,150. Dates, versions and exponent forms pass
    // through unchanged.
    const char* rounded;
  } lines[] = {
      {"Headroom 15.4192% above the need", "Headroom 15.4% above the need"},
      {"3153.6 TB a year over 16 data disks, 7666.85 years.",
       "3,150 TB a year over 16 data disks, 7,670 years."},
      {"0.0129322% of losing recordings", "0.0129% of losing recordings"},
      {"in 2026, 8640 GB and 184366 years", "in 2026, 8640 GB and 184,000 years"},
      {"H.264 at 12.5 fps, 1e-15 per bit, from 2026-05-01",
       "H.264 at 12.5 fps, 1e-15 per bit, from 2026-05-01"},
      {"a change of -12.3456% from v1.2.3", "a change of -12.3% from v1.2.3"},
      {"Cam 2.54 uplink: 91.4286% of its capacity", "Cam 2.54 uplink: 91.4% of its capacity"},
  };
  for (const auto& l : lines) {
    EXPECT_EQ(RoundedForPeople(l.text, {"Cam 2.54"}), l.rounded);
  }
  EXPECT_EQ(RoundedForPeople("Cam 2.54 uplink"), "Cam 2.54 uplink");
  // With no list of names, the number in a name is rounded like any other.
  EXPECT_EQ(RoundedForPeople("Cam 2.546 uplink"), "Cam 2.55 uplink");
}

// printf's %g texts, and a figure told apart from the limit it is weighed
// against where six digits would read the same.
TEST(Numbers, SignificantAsPrintfWritesIt) {
  const struct {
    double value;
    int digits;
    const char* text;
  } cases[] = {
      {1e-15, 6, "1e-15"}, {1234567.8, 6, "1.23457e+06"},    {4096, 6, "4096"},
      {0.1, 15, "0.1"},    {0.1, 17, "0.10000000000000001"}, {-2.5, 6, "-2.5"},
      {1e21, 15, "1e+21"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Significant(c.value, c.digits), c.text) << c.value;
  }
  const struct {
    double value;
    // Six digits serve when they separate the two, as with 12.3456789 against 13. Against
    // 12.3456701 both would read 12.3457, so the longer text is expected.
    double other;
    const char* text;
  } apart[] = {
      {1000, 999.9999, "1000"},     {1000.0000001, 1000, "1000.0000001"},
      {1000, 1000.0000001, "1000"}, {12.3456789, 12.3456701, "12.3456789"},
      {12.3456789, 13, "12.3457"},
  };
  for (const auto& c : apart) {
    EXPECT_EQ(SignificantApart(c.value, c.other), c.text) << c.value;
  }
}

// The exact text reads back to the same double, and is the shortest that
// does.
TEST(Numbers, ExactReadsBack) {
  for (const double value : {0.1, 1.0 / 3, 22.032, 1e-300, 4.398148148148148e62, -0.0,
                             std::numeric_limits<double>::max()}) {
    const std::string text = Exact(value);
    // A failed from_chars leaves this 0, which then fails for each listed value, -0.0 included
    // through its sign.
    double back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    // -0.0 == 0.0 holds, so only the sign bit can show a lost minus.
    EXPECT_EQ(std::signbit(back), std::signbit(value)) << text;
    EXPECT_EQ(back, value) << text;
  }
  // Reading back alone would also accept 0.10000000000000001; these pin the shortest text.
  EXPECT_EQ(Exact(0.1), "0.1");
  EXPECT_EQ(Exact(22.032), "22.032");
}

TEST(Numbers, WholeAmountsAndPowersOfTen) {
  EXPECT_EQ(WholeGrouped(18123.5), "18,124");
  // A negative amount that rounds to zero loses its minus sign.
  EXPECT_EQ(WholeGrouped(-0.4), "0");
  // 1e19 is beyond a signed 64-bit integer and is expected without separators.
  EXPECT_EQ(WholeGrouped(1e19), "10000000000000000000");
  EXPECT_EQ(WholeGrouped(INFINITY), "inf");
  EXPECT_EQ(WithThousands("-12345.678"), "-12,345.678");
  EXPECT_EQ(WithThousands("123"), "123");
  EXPECT_EQ(PowerOfTen(1e15), "10\u00b9\u2075");
  EXPECT_EQ(PowerOfTen(1e14), "10\u00b9\u2074");
  EXPECT_EQ(PowerOfTen(10), "10\u00b9");
  // Not a power of ten, so the grouped digits are expected instead of a superscript.
  EXPECT_EQ(PowerOfTen(2e15), "2,000,000,000,000,000");
  EXPECT_EQ(PowerOfTen(1), "1");
}

}  // namespace
}  // namespace dravelin::text
