// Numbers as people read them, and the exact ones that programs read back:
// the one home of every number's text in reports and messages. (The field
// texts of the calculator are value_text.h's.)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dravelin::text {

// `value` as printf's %.*g writes it with `digits` significant digits (1 to
// 17): an exponent below 0.0001 and from 10^digits up ("1e-15",
// "1.23457e+06", "4096").
std::string Significant(double value, int digits);

// `value` to 6 significant digits as Significant writes them, or to 15
// where 6 would read the same as `other` does: so that a figure and the
// limit it is weighed against never read alike when they differ.
std::string SignificantApart(double value, double other);

// `value` for people: rounded to 6 significant digits, without an exponent.
// From 10^6 up, the six digits are followed by zeros to the units
// (1234567.8 is "1234570"); below, trailing zeros are dropped ("31.0458",
// "0.0000001728").
std::string Sig6(double value);

// `value` for people reading at a glance: rounded to 3 significant
// figures, without an exponent, trailing zeros dropped, thousands
// separated by commas from 1000 up ("1,230", "268", "0.0129", "2.5").
std::string Sig3(double value);

// A percentage for people: one decimal ("2.2", "100.0"); below 0.05 and
// above 0, where one decimal would read 0.0, 3 significant figures
// ("0.0129"); 0 is "0".
std::string PercentForPeople(double percent);

// `number` (a decimal number's text, without an exponent) with the
// thousands of its whole part separated by commas ("-12,345.678").
std::string WithThousands(std::string number);

// A whole number with thousands separated by commas ("12,345").
std::string Grouped(std::int64_t value);

// `text` (a line of words) with each decimal number that has a
// fractional part or 5 digits or more rounded for people: followed by "%"
// as PercentForPeople, else as Sig3. Whole numbers of up to 4 digits
// (counts, years), numbers that touch letters, dots or dashes ("H.264",
// "2026-05-01", "1e-15") and the occurrences of each of `names` (names
// that hold numbers) are left as they are.
std::string RoundedForPeople(std::string_view text, const std::vector<std::string>& names = {});

// `value` exactly: the shortest text that reads back to the same double.
std::string Exact(double value);

// An amount in whole units with thousands separated by commas ("18,100");
// past what a whole number holds, as Sig3.
std::string WholeGrouped(double value);

// `value` as a power of ten with a superscript exponent ("10¹⁵") where it
// is one (to 9 digits, exponent 1 to 99), else as Sig3.
std::string PowerOfTen(double value);

}  // namespace dravelin::text
