// Field texts from arbitrary bytes. The first byte chooses the decoding: when
// its low bit is clear the bytes after it are UTF-16 units (little end
// first), otherwise each byte is one unit, which reaches the digit grammar
// more often. The first four bytes are also a single-precision bit pattern.
//
// Checked: ParseValue agrees with the C library's strtod (then rounded to
// single) on the number at the text's start, and writing a value, reading it
// back and writing again is stable.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "text/value_text.h"

using dravelin::text::FormatValue;
using dravelin::text::FormatValueTo;
using dravelin::text::IsFieldSpace;
using dravelin::text::kFieldTextLimit;
using dravelin::text::kMaxValueTextLength;
using dravelin::text::ParseValue;

namespace {

[[noreturn]] void Fail(const char* what, float value) {
  std::fprintf(stderr, "%s: %.9g (0x%08x)\n", what, static_cast<double>(value),
               std::bit_cast<std::uint32_t>(value));
  std::abort();
}

bool IsAsciiDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// The number at the start of `text` by the field grammar, scanned here
// independently of ParseValue; empty when it has no digit.
std::string LeadingNumber(std::u16string_view text) {
  if (text.size() > kFieldTextLimit) {
    text = text.substr(0, kFieldTextLimit);
  }
  std::size_t i = 0;
  while (i < text.size() && IsFieldSpace(text[i])) {
    ++i;
  }
  std::string number;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    number += static_cast<char>(text[i++]);
  }
  std::size_t digits = 0;
  for (; i < text.size() && IsAsciiDigit(text[i]); ++i, ++digits) {
    number += static_cast<char>(text[i]);
  }
  if (i < text.size() && text[i] == u'.') {
    number += '.';
    for (++i; i < text.size() && IsAsciiDigit(text[i]); ++i, ++digits) {
      number += static_cast<char>(text[i]);
    }
  }
  if (digits == 0) {
    return {};
  }
  if (i + 1 < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (text[j] == u'+' || text[j] == u'-') {
      exponent += static_cast<char>(text[j++]);
    }
    if (j < text.size() && IsAsciiDigit(text[j])) {
      for (; j < text.size() && IsAsciiDigit(text[j]); ++j) {
        exponent += static_cast<char>(text[j]);
      }
      number += exponent;
    }
  }
  return number;
}

float ReferenceSingle(const std::string& number) {
  const double wide = std::strtod(number.c_str(), nullptr);
  // Doubles from the largest single plus half an ulp on round to infinity.
  if (std::fabs(wide) >= 0x1.ffffffp127) {
    return wide < 0 ? -std::numeric_limits<float>::infinity()
                    : std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(wide);
}

void CheckCycle(float value) {
  const std::u16string text = FormatValue(value);
  char16_t buffer[kMaxValueTextLength];
  const std::size_t length = FormatValueTo(value, buffer);
  if (text.size() > kMaxValueTextLength || text != std::u16string_view(buffer, length)) {
    Fail("FormatValueTo differs from FormatValue", value);
  }
  const auto back = ParseValue(text);
  if (!back) {
    Fail("written text rejected", value);
  }
  const std::u16string again = FormatValue(*back);
  if (std::isfinite(value) && again != text) {
    Fail("finite value's text changes on a second cycle", value);
  }
  const auto third = ParseValue(again);
  if (!third || FormatValue(*third) != again) {
    Fail("cycle not stable", value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  std::u16string text;
  if ((data[0] & 1) != 0) {
    text.assign(data + 1, data + size);
  } else {
    for (std::size_t i = 1; i + 1 < size; i += 2) {
      text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    }
  }

  const auto value = ParseValue(text);
  const std::string number = LeadingNumber(text);
  if (value.has_value() != !number.empty()) {
    Fail(value ? "accepted a text without a number" : "rejected a number", value.value_or(0));
  }
  if (value) {
    const float expected = ReferenceSingle(number);
    if (std::bit_cast<std::uint32_t>(*value) != std::bit_cast<std::uint32_t>(expected)) {
      std::fprintf(stderr, "number: %s\nexpected %.9g\n", number.c_str(),
                   static_cast<double>(expected));
      Fail("differs from strtod", *value);
    }
    CheckCycle(*value);
  }

  if (size >= 4) {
    std::uint32_t bits;
    std::memcpy(&bits, data, sizeof bits);
    CheckCycle(std::bit_cast<float>(bits));
  }
  return 0;
}
