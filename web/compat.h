// What the C++ library of the web build (emscripten's libc++) lacks of the
// C++20 library that the core's and the planner's sources use:
// std::bit_cast, and std::from_chars and std::to_chars for double. The build includes this header
// before every source; with a library that has both it declares nothing.
#pragma once

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <type_traits>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000

namespace std {

// The object representation of `from` as a `To` of the same size.
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

// Reads a decimal number without sign from [first, last), as from_chars
// with chars_format::general does: the nearest double (the C library's
// strtod, which rounds correctly), result_out_of_range when it overflows or
// underflows, invalid_argument when no number starts at `first`. Texts
// longer than 63 characters are refused as invalid_argument.
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  char text[64];
  const auto length = static_cast<size_t>(last - first);
  if (length >= sizeof text || length == 0 || first[0] == '-' || first[0] == '+') {
    return {first, errc::invalid_argument};
  }
  memcpy(text, first, length);
  text[length] = '\0';
  char* end = nullptr;
  errno = 0;
  const double parsed = strtod(text, &end);
  if (end == text) {
    return {first, errc::invalid_argument};
  }
  const char* stop = first + (end - text);
  if (errno == ERANGE) {
    return {stop, errc::result_out_of_range};
  }
  value = parsed;
  return {stop, errc{}};
}

// Writes the shortest text that reads back to `value`, as to_chars without
// a format does: the fewest significant digits that read back (among those
// the nearest, which "%.*e" rounding gives), in fixed or scientific form,
// whichever is shorter, fixed on a tie (a whole number in fixed form with
// its exact digits); "inf", "-inf", "nan", "-nan" for
// the non-finite values. value_too_large when [first, last) is too short.
inline to_chars_result to_chars(char* first, char* last, double value) {
  char text[48];
  std::size_t length = 0;
  const bool negative = signbit(value);
  if (isnan(value) || isinf(value)) {
    length = static_cast<size_t>(
        snprintf(text, sizeof text, "%s%s", negative ? "-" : "", isnan(value) ? "nan" : "inf"));
  } else if (value == 0) {
    length = static_cast<size_t>(snprintf(text, sizeof text, "%s0", negative ? "-" : ""));
  } else {
    char scientific[40];
    for (int precision = 0; precision < 17; ++precision) {
      snprintf(scientific, sizeof scientific, "%.*e", precision, fabs(value));
      if (strtod(scientific, nullptr) == fabs(value)) {
        break;
      }
    }
    char digits[24];
    size_t count = 0;
    const char* p = scientific;
    for (; *p != 'e'; ++p) {
      if (*p != '.') {
        digits[count++] = *p;
      }
    }
    const int exponent = atoi(p + 1);
    char fixed[400];
    size_t fixedLength = 0;
    if (exponent >= 0 && count <= static_cast<size_t>(exponent) + 1) {
      // A whole number: its exact digits, as to_chars writes them.
      fixedLength = static_cast<size_t>(snprintf(fixed, sizeof fixed, "%.0f", fabs(value)));
    } else if (exponent >= 0) {
      for (size_t i = 0; i < count || i <= static_cast<size_t>(exponent); ++i) {
        if (i == static_cast<size_t>(exponent) + 1) {
          fixed[fixedLength++] = '.';
        }
        fixed[fixedLength++] = i < count ? digits[i] : '0';
      }
    } else {
      fixed[fixedLength++] = '0';
      fixed[fixedLength++] = '.';
      for (int i = -1; i > exponent; --i) {
        fixed[fixedLength++] = '0';
      }
      for (size_t i = 0; i < count; ++i) {
        fixed[fixedLength++] = digits[i];
      }
    }
    char exponentText[8];
    const int exponentLength =
        snprintf(exponentText, sizeof exponentText, "e%c%02d", exponent < 0 ? '-' : '+',
                 exponent < 0 ? -exponent : exponent);
    const size_t scientificLength =
        count + (count > 1 ? 1 : 0) + static_cast<size_t>(exponentLength);
    if (negative) {
      text[length++] = '-';
    }
    if (fixedLength <= scientificLength && fixedLength < sizeof text - 1) {
      memcpy(text + length, fixed, fixedLength);
      length += fixedLength;
    } else {
      text[length++] = digits[0];
      if (count > 1) {
        text[length++] = '.';
        memcpy(text + length, digits + 1, count - 1);
        length += count - 1;
      }
      memcpy(text + length, exponentText, static_cast<size_t>(exponentLength));
      length += static_cast<size_t>(exponentLength);
    }
  }
  if (static_cast<size_t>(last - first) < length) {
    return {last, errc::value_too_large};
  }
  memcpy(first, text, length);
  return {first + length, errc{}};
}

}  // namespace std

#endif
