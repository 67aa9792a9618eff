#include "cli/cli_text.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "form/value_text.h"

namespace cli {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Whether `text` has the strict number form that ReadNumber asks for.
bool IsNumberText(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    ++i;
  }
  std::size_t digits = 0;
  while (i < n && IsDigit(text[i])) {
    ++i;
    ++digits;
  }
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) {
      ++i;
      ++digits;
    }
  }
  if (digits == 0) {
    return false;
  }
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      ++i;
    }
    std::size_t exponentDigits = 0;
    while (i < n && IsDigit(text[i])) {
      ++i;
      ++exponentDigits;
    }
    if (exponentDigits == 0) {
      return false;
    }
  }
  return i == n;
}

// The length of the well-formed UTF-8 sequence at the start of `text`: 1 for
// ASCII, 2 to 4 for a multi-byte character; 0 when the bytes there are not
// UTF-8 (a stray continuation byte, a cut sequence, an overlong form, a
// surrogate or a code point above U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    return 1;
  }
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    low = lead == 0xe0 ? 0xa0 : 0x80;
    high = lead == 0xed ? 0x9f : 0xbf;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    low = lead == 0xf0 ? 0x90 : 0x80;
    high = lead == 0xf4 ? 0x8f : 0xbf;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) {
    return 0;
  }
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xbf) {
      return 0;
    }
  }
  return length;
}

}  // namespace

NumberReading ReadNumber(std::string_view text) {
  if (!IsNumberText(text)) {
    return {NumberProblem::NotANumber};
  }
  // ParseValue looks at the first kFieldTextLimit units only; a longer text
  // would be read as a different number than the one written.
  if (text.size() > kFieldTextLimit) {
    return {NumberProblem::TooLong};
  }
  if (text.front() == '-') {
    return {NumberProblem::Negative};
  }
  // The text is ASCII by now, so each char is one UTF-16 unit.
  char16_t wide[kFieldTextLimit];
  std::copy(text.begin(), text.end(), wide);
  const std::optional<float> value = ParseValue(std::u16string_view(wide, text.size()));
  if (!value) {
    return {NumberProblem::NotANumber};
  }
  if (!std::isfinite(*value)) {
    return {NumberProblem::NotFinite};
  }
  return {NumberProblem::None, *value};
}

std::string Quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string quoted = "\"";
  std::size_t shown = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (shown == kQuotedLimit) {
      quoted += "...";
      break;
    }
    ++shown;
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    const std::size_t length = Utf8SequenceLength(text.substr(i));
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (u < 0x20 || u == 0x7f || length == 0) {
      quoted += "\\x";
      quoted += kHex[u >> 4];
      quoted += kHex[u & 0xf];
    } else {
      quoted += text.substr(i, length);
      i += length;
      continue;
    }
    ++i;
  }
  quoted += '"';
  return quoted;
}

std::string DescribeProblem(std::string_view name, std::string_view text, NumberProblem problem) {
  std::string line(name);
  line += ": ";
  line += Quoted(text);
  switch (problem) {
    case NumberProblem::None:
      line += " is a number";
      break;
    case NumberProblem::NotANumber:
      line += " is not a number";
      break;
    case NumberProblem::TooLong:
      line += " is longer than " + std::to_string(kFieldTextLimit) + " characters";
      break;
    case NumberProblem::Negative:
      line += " is negative; quantities cannot be negative";
      break;
    case NumberProblem::NotFinite:
      line += " is not finite: it exceeds the largest single-precision number, " +
              ValueText(3.40282347e38f);
      break;
  }
  return line;
}

void AppendValueText(std::string& out, float value) {
  char text[kMaxValueTextLength];
  out.append(text, FormatValueTo(value, text));
}

std::string ValueText(float value) {
  std::string text;
  AppendValueText(text, value);
  return text;
}

}  // namespace cli
