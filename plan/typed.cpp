/*
 * Reads amounts typed as text and returns checked values, or the reason for refusing them.
 * ReadTypedNumber converts only what NumberTextProblem lets through, and ReadUsableSize and
 * ReadConfidence then put their own ranges on its result. ReadDiskCount stands apart and parses an
 * integer directly, so "1e3" can be a size but not a disk count.
 */
#include "plan/typed.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "text/quoting.h"
#include "text/value_text.h"

namespace dravelin::plan {

TypedProblem NumberTextProblem(std::string_view text) {
  if (!text::IsPlainNumber(text)) {
    return TypedProblem::kNotANumber;
  }
  // The calculator's fields read no more than kFieldTextLimit characters;
  // a longer text would read as a different number than the one written.
  if (text.size() > text::kFieldTextLimit) {
    return TypedProblem::kTooLong;
  }
  // front() needs at least one character, so this test stays behind the form check.
  if (text.front() == '-') {
    return TypedProblem::kNegative;
  }
  return TypedProblem::kNone;
}

TypedNumber ReadTypedNumber(std::string_view text) {
  if (const TypedProblem problem = NumberTextProblem(text); problem != TypedProblem::kNone) {
    return {problem};
  }
  // The text is a number in the C locale's form by now: strtod reads it
  // whole, to the nearest double, HUGE_VAL beyond the range.
  return {TypedProblem::kNone, std::strtod(std::string(text).c_str(), nullptr)};
}

TypedNumber ReadUsableSize(std::string_view text, double unit_bytes) {
  TypedNumber size = ReadTypedNumber(text);
  if (size.problem != TypedProblem::kNone) {
    return size;
  }
  size.value *= unit_bytes;
  // Both tests are negated so that a NaN would be refused too. A number too small for a double
  // arrives as 0 and ends here, an infinity in the next branch.
  if (!(size.value > 0)) {
    size.problem = TypedProblem::kTooSmall;
  } else if (!(size.value <= kMaxUsableBytes)) {
    size.problem = TypedProblem::kTooLarge;
  }
  return size;
}

std::string UsableSizeError(std::string_view text, TypedProblem problem) {
  if (problem == TypedProblem::kTooLarge) {
    // 1e21 / 1e12 is 1e9; the cast drops the decimals to_string would print for a double.
    return text::Quoted(text) + " is more than the largest usable size, " +
           std::to_string(static_cast<std::int64_t>(kMaxUsableBytes / 1e12)) + " TB";
  }
  return text::Quoted(text) + " is not a size more than 0";
}

Error UsableSizeRefused() {
  char most[32];
  std::snprintf(most, sizeof most, "%.15g", kMaxUsableBytes / 1e12);
  return Error::About(ErrorKind::kValue, "usable size",
                      std::string("must be more than 0 and at most ") + most + " TB", "at_most",
                      kMaxUsableBytes);
}

Expected<double> ReadConfidence(std::string_view text) {
  const TypedNumber percent = ReadTypedNumber(text);
  if (percent.problem != TypedProblem::kNone || !IsConfidence(percent.value)) {
    return Error{text::Quoted(text) + " is not a percentage more than 0 and less than 100"};
  }
  return percent.value;
}

Expected<std::int64_t> ReadDiskCount(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "2.5" leaves end at the dot and is
  // refused. It takes no "+", while "-3" parses and fails the last test.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value <= 0) {
    return Error{text::Quoted(text) + " is not a whole number of disks more than 0"};
  }
  return value;
}

}  // namespace dravelin::plan
