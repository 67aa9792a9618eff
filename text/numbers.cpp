/*
 * Formats numbers for readers, and in Exact for programs. The rounding functions let printf round
 * first and take the decimal exponent from its scientific text, so a carry such as 999999.7 to
 * 1.00000e+06 is already counted when the layout is chosen. Sig3 is the common fallback:
 * PercentForPeople, WholeGrouped and PowerOfTen hand it the values they do not cover, and it
 * passes infinities and NaN on to Sig6. RoundedForPeople applies Sig3 and PercentForPeople to the
 * numbers inside a line of words.
 */
#include "text/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dravelin::text {

std::string Significant(double value, int digits) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
  return buffer;
}

std::string SignificantApart(double value, double other) {
  const std::string text = Significant(value, 6);
  // 0.9500001 against 0.95 reads "0.95" on both sides at 6 digits, so it is written with 15 as
  // "0.9500001". Equal values also take the 15-digit form.
  return text == Significant(other, 6) ? Significant(value, 15) : text;
}

std::string Sig6(double value) {
  char buffer[400];  // room for the digits of the smallest double
  // The text of an infinity or NaN has no 'e', so these must leave before the strchr below.
  if (value == 0 || !std::isfinite(value)) {
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
  }
  // The decimal exponent of the value rounded to 6 significant digits.
  char scientific[32];
  std::snprintf(scientific, sizeof scientific, "%.5e", value);
  const int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
  if (exponent >= 6) {
    // The six digits of the rounded mantissa, then zeros up to the units.
    std::string text = value < 0 ? "-" : "";
    for (const char* c = scientific; *c != 'e'; ++c) {
      if (*c >= '0' && *c <= '9') {
        text += *c;
      }
    }
    // 999999.7 has the digits 100000 and exponent 6, so one zero follows: "1000000".
    text.append(static_cast<std::size_t>(exponent - 5), '0');
    return text;
  } else if (exponent >= -4) {
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
  } else {
    // As %.6g would write it without the exponent: six digits after the
    // leading zeros, trailing zeros dropped.
    std::snprintf(buffer, sizeof buffer, "%.*f", 5 - exponent, value);
    std::string text = buffer;
    // The rounded value has a nonzero digit after the point, so the erase stops there and cannot
    // leave a bare point.
    text.erase(text.find_last_not_of('0') + 1);
    return text;
  }
  return buffer;
}

std::string WithThousands(std::string number) {
  const std::size_t begin = number.starts_with('-') ? 1 : 0;
  std::size_t end = number.find('.');
  if (end == std::string::npos) {
    end = number.size();
  }
  // Working from the right keeps the positions still to be visited valid. The bound counts from
  // after the sign, so "-123" does not become "-,123".
  for (std::size_t at = end; at > begin + 3; at -= 3) {
    number.insert(at - 3, 1, ',');
  }
  return number;
}

std::string Grouped(std::int64_t value) {
  return WithThousands(std::to_string(value));
}

std::string Sig3(double value) {
  if (value == 0) {
    return "0";
  }
  if (!std::isfinite(value)) {
    return Sig6(value);
  }
  char scientific[32];
  std::snprintf(scientific, sizeof scientific, "%.2e", value);
  const int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
  // The digits below are written from the rounded value, which matches `exponent`: 99.96 becomes
  // 1.00e+02 and reads "100".
  const double rounded = std::strtod(scientific, nullptr);
  if (exponent >= 2) {
    // A whole number; beyond 10^18, as %.0f writes it, without separators.
    if (std::fabs(rounded) < 9e18) {
      return Grouped(static_cast<std::int64_t>(std::llround(rounded)));
    }
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", rounded);
    return buffer;
  }
  char buffer[400];
  // Three figures need 2 - exponent decimals: 0.01288 has exponent -2, so 4 decimals give
  // "0.0129".
  std::snprintf(buffer, sizeof buffer, "%.*f", 2 - exponent, rounded);
  std::string text = buffer;
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    // 10 is written as "10.0" and loses its zero, which leaves the point to drop.
    if (text.back() == '.') {
      text.pop_back();
    }
  }
  return text;
}

std::string PercentForPeople(double percent) {
  // Comparisons with NaN are false, so the negated test sends NaN to Sig3 as well.
  if (!(std::fabs(percent) >= 0.05) || !std::isfinite(percent)) {
    return Sig3(percent);  // 0, below what one decimal shows, or not a number
  }
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.1f", percent);
  return buffer;
}

std::string RoundedForPeople(std::string_view text, const std::vector<std::string>& names) {
  // The bytes inside a name are kept as they are.
  std::vector<bool> kept(text.size(), false);
  for (const std::string& name : names) {
    if (name.empty()) {
      continue;
    }
    // The search resumes one byte further, not after the name, so overlapping occurrences are
    // marked too.
    for (std::size_t at = text.find(name); at != std::string_view::npos;
         at = text.find(name, at + 1)) {
      std::fill(kept.begin() + static_cast<std::ptrdiff_t>(at),
                kept.begin() + static_cast<std::ptrdiff_t>(at + name.size()), true);
    }
  }
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto joined = [&digit](char c) {
    return digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' ||
           c == '_';
  };
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    // A digit after a dash starts a number only where the dash can be a minus sign, at the start
    // of the text or after a space. The sign has been copied by then, so only the magnitude is
    // rounded.
    const bool starts =
        digit(text[i]) && !kept[i] &&
        (i == 0 || !joined(text[i - 1]) || (text[i - 1] == '-' && (i == 1 || text[i - 2] == ' ')));
    if (!starts) {
      out += text[i++];
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && digit(text[end])) {
      ++end;
    }
    std::size_t fraction_end = end;
    // A point belongs to the number only when a digit follows; in "12345." it ends the sentence
    // and stays outside.
    if (end + 1 < text.size() && text[end] == '.' && digit(text[end + 1])) {
      fraction_end = end + 1;
      while (fraction_end < text.size() && digit(text[fraction_end])) {
        ++fraction_end;
      }
    }
    // A number with a fraction, or a whole one of 5 digits or more (4 may
    // be a year).
    const bool decimal = fraction_end > end || end - i >= 5;
    // In "1.2.3" the second point is followed by a joined character, so "1.2" is not free and the
    // whole run is copied.
    const bool free = fraction_end == text.size() || !joined(text[fraction_end]) ||
                      (text[fraction_end] == '.' &&
                       (fraction_end + 1 == text.size() || !joined(text[fraction_end + 1])));
    bool inside_name = false;
    for (std::size_t k = i; k < fraction_end; ++k) {
      inside_name = inside_name || kept[k];
    }
    if (!decimal || !free || inside_name) {
      // Copy the whole run of joined characters, so that no part of it is
      // taken for a number of its own.
      while (i < text.size() && (joined(text[i]) || i < fraction_end)) {
        out += text[i++];
      }
      continue;
    }
    const double value =
        std::strtod(std::string(text.substr(i, fraction_end - i)).c_str(), nullptr);
    const bool percent = fraction_end < text.size() && text[fraction_end] == '%';
    // The percent sign is not consumed here; the next pass copies it, so "98.7654%" becomes
    // "98.8%".
    out += percent ? PercentForPeople(value) : Sig3(value);
    i = fraction_end;
  }
  return out;
}

std::string Exact(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating zero, so the length comes from result.ptr.
  return std::string(buffer, result.ptr);
}

std::string WholeGrouped(double value) {
  // The bound keeps llround within 64 bits, and the negated form also sends NaN to Sig3.
  if (!(std::fabs(value) < 9e18)) {
    return Sig3(value);
  }
  return Grouped(std::llround(value));
}

std::string PowerOfTen(double value) {
  const double exponent = std::round(std::log10(value));
  // The logarithm is minus infinity for 0 and NaN for a negative value; both fail this range test,
  // so neither reaches the conversion to int. The second test is relative: 1000.0000001 still
  // counts as 10^3.
  if (!(exponent >= 1 && exponent <= 99) ||
      !(std::fabs(std::pow(10.0, exponent) - value) <= 1e-9 * value)) {
    return Sig3(value);
  }
  static constexpr const char* kSuperscripts[] = {"\u2070", "\u00b9", "\u00b2", "\u00b3", "\u2074",
                                                  "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
  std::string text = "10";
  for (const char digit : std::to_string(static_cast<int>(exponent))) {
    text += kSuperscripts[digit - '0'];
  }
  return text;
}

}  // namespace dravelin::text
