// What the C++ library of the web build (emscripten's libc++) lacks of the
// C++20 library that the core's sources use: std::bit_cast and
// std::from_chars for double. The build includes this header before every
// source; with a library that has both it declares nothing.
#pragma once

#include <bit>
#include <cerrno>
#include <charconv>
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

}  // namespace std

#endif
