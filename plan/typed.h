// The amounts a question is asked with, as people type them (the command
// line's options, the web page's fields): a number of disks, a usable size
// and a confidence; one reading of each, with the ranges that Ask takes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "plan/result.h"

namespace dravelin::plan {

// The largest usable size Ask accepts, in bytes (10^9 TB).
inline constexpr double kMaxUsableBytes = 1e21;

// Whether Ask takes `percent` as a confidence: more than 0 and less than 100.
constexpr bool IsConfidence(double percent) {
  return percent > 0 && percent < 100;
}

// Why a typed number was refused.
enum class TypedProblem {
  kNone,
  kNotANumber,  // not a plain decimal number (text::IsPlainNumber)
  kTooLong,     // longer than kFieldTextLimit characters
  kNegative,    // written with a "-" sign, "-0" included
  kTooSmall,    // a number below the amount's range
  kTooLarge,    // a number above it
};

struct TypedNumber {
  TypedProblem problem = TypedProblem::kNone;
  double value = 0;  // the number read (kNone, kTooSmall, kTooLarge)
};

// What refuses `text` as a typed number before its value is read:
// kNotANumber, kTooLong or kNegative as ReadTypedNumber says; else kNone.
TypedProblem NumberTextProblem(std::string_view text);

// A number as typed: a plain decimal number (text::IsPlainNumber: "512",
// "91.3", ".5", "1e3", an optional "+") of at most kFieldTextLimit
// characters and without a "-" sign, to the nearest double; beyond a
// double's range an infinity, below it 0. Never kTooSmall or kTooLarge.
TypedNumber ReadTypedNumber(std::string_view text);

// A usable size as typed, in units of `unit_bytes` (1e12 for TB, 2^40 for
// TiB): its value in bytes, more than 0 (else kTooSmall) and at most
// kMaxUsableBytes (else kTooLarge).
TypedNumber ReadUsableSize(std::string_view text, double unit_bytes);

// The message for the usable size `text` refused for `problem`: `"x" is
// not a size more than 0`, or for kTooLarge `"1e10" is more than the
// largest usable size, 1000000000 TB`.
std::string UsableSizeError(std::string_view text, TypedProblem problem);

// The refusal of a usable size out of range given to Ask: "usable size:
// must be more than 0 and at most 1000000000 TB", rule "at_most", limit
// kMaxUsableBytes (in bytes).
Error UsableSizeRefused();

// A confidence as typed, in percent: a number (ReadTypedNumber) for which
// IsConfidence. The error says `"100" is not a percentage more than 0 and
// less than 100`.
Expected<double> ReadConfidence(std::string_view text);

// A number of disks as typed: a whole decimal number more than 0 (digits
// only, as int64). The error says `"2.5" is not a whole number of disks
// more than 0`; a count above the plan's limit is refused by Ask.
Expected<std::int64_t> ReadDiskCount(std::string_view text);

}  // namespace dravelin::plan
