// The field-text rules of numbers: how the calculator writes a value into
// a field and reads it back.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dravelin::text {

// The longest text that FormatValue writes ("-1.23457e+038").
inline constexpr std::size_t kMaxValueTextLength = 13;

// ParseValue looks at no more than this many UTF-16 units of a field text.
inline constexpr std::size_t kFieldTextLimit = 399;

// The field text of a single-precision value: six significant digits, "."
// as the decimal point, exponent form with three exponent digits below
// 0.0001 or from 1e+006 on after rounding, halves rounded away from zero,
// and "1.#INF", "-1.#INF", "-1.#IND", "1.#QNAN", "-1.#QNAN" for the
// non-finite values.
std::u16string FormatValue(float value);

// Writes FormatValue(value) into `out` without allocating; returns its length.
std::size_t FormatValueTo(float value, char16_t (&out)[kMaxValueTextLength]);
// The same text in ASCII characters.
std::size_t FormatValueTo(float value, char (&out)[kMaxValueTextLength]);

// Defined here, so that a program that only calls FormatValueTo links no
// string code.
inline std::u16string FormatValue(float value) {
  char16_t buffer[kMaxValueTextLength];
  const std::size_t length = FormatValueTo(value, buffer);
  return std::u16string(buffer, length);
}

// Reads a field text: optional white space (IsFieldSpace), an optional sign,
// digits with an optional "." and optional exponent; whatever follows the
// number is ignored. Returns nullopt when no digit was read within the first
// kFieldTextLimit units. The number goes to the nearest double first, which
// is then rounded to the nearest single (ties to even); the sign of zero is
// kept and out-of-range magnitudes become infinities or zeros.
std::optional<float> ParseValue(std::u16string_view text);

// The white space skipped before a number: U+0009..U+000D, U+0020, U+00A0,
// and Unicode's White_Space characters above U+00FF.
bool IsFieldSpace(char16_t c);

}  // namespace dravelin::text
