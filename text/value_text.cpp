#include "text/value_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

#include "core/storage_calc.h"

namespace dravelin::text {

namespace {

// ---------------------------------------------------------------------------
// Writing
//
// A finite nonzero single-precision value is m * 2^e with m < 2^24. Its digits
// come from T = floor(v * 10^s), an integer of 18 or 19 digits, computed
// exactly with 32-bit limbs (no 128-bit type is needed, so the same code runs
// on 32-bit targets).

// 5^s for s in 0..64 as five 32-bit limbs, least significant first.
constexpr int kMaxPow5 = 64;
using Pow5Limbs = std::array<std::uint32_t, 5>;

constexpr std::array<Pow5Limbs, kMaxPow5 + 1> MakePow5Table() {
  std::array<Pow5Limbs, kMaxPow5 + 1> table{};
  Pow5Limbs current{1, 0, 0, 0, 0};
  for (int s = 0; s <= kMaxPow5; ++s) {
    table[static_cast<std::size_t>(s)] = current;
    std::uint64_t carry = 0;
    for (auto& limb : current) {
      const std::uint64_t product = static_cast<std::uint64_t>(limb) * 5u + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
  }
  return table;
}

constexpr auto kPow5 = MakePow5Table();

// 10^n for n in 0..19.
constexpr std::array<std::uint64_t, 20> kPow10 = [] {
  std::array<std::uint64_t, 20> table{};
  std::uint64_t power = 1;
  for (auto& entry : table) {
    entry = power;
    power *= 10;
  }
  return table;
}();

// floor(m * 2^e * 10^s) for m < 2^24, when the result is below 10^19 (so it
// fits in 64 bits).
std::uint64_t ScaledFloor(std::uint32_t m, int e, int s) {
  if (s >= 0) {
    // m * 5^s * 2^(e + s), as a product of up to six limbs.
    const Pow5Limbs& pow5 = kPow5[static_cast<std::size_t>(s)];
    std::uint32_t product[8] = {};
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < pow5.size(); ++i) {
      const std::uint64_t part = static_cast<std::uint64_t>(pow5[i]) * m + carry;
      product[i] = static_cast<std::uint32_t>(part);
      carry = part >> 32;
    }
    product[5] = static_cast<std::uint32_t>(carry);
    const int shift = e + s;
    if (shift >= 0) {
      // The result is below 2^64, so only the low two limbs are set.
      const std::uint64_t low = product[0] | static_cast<std::uint64_t>(product[1]) << 32;
      return low << shift;
    }
    const int right = -shift;
    const int limb = right / 32;
    const int bit = right % 32;
    const std::uint64_t low = product[limb] | static_cast<std::uint64_t>(product[limb + 1]) << 32;
    const std::uint64_t high = product[limb + 2];
    return bit == 0 ? low : (low >> bit) | (high << (64 - bit));
  }
  // floor(m * 2^(e - k) / 5^k) with k = -s: here v >= 10^18, so e - k >= 0
  // and the dividend stays below 2^112.
  const int k = -s;
  const int shift = e - k;
  std::uint32_t dividend[5] = {};  // dividend[4] stays zero
  const std::uint64_t wide = static_cast<std::uint64_t>(m) << (shift % 32);
  dividend[shift / 32] = static_cast<std::uint32_t>(wide);
  dividend[shift / 32 + 1] = static_cast<std::uint32_t>(wide >> 32);
  // Divide by 5^k in steps whose divisors fit in 32 bits.
  int remaining = k;
  while (remaining > 0) {
    const int step = remaining < 13 ? remaining : 13;
    remaining -= step;
    const std::uint64_t divisor = kPow5[static_cast<std::size_t>(step)][0];
    std::uint64_t rest = 0;
    for (int i = 3; i >= 0; --i) {
      const std::uint64_t current = rest << 32 | dividend[i];
      dividend[i] = static_cast<std::uint32_t>(current / divisor);
      rest = current % divisor;
    }
  }
  return dividend[0] | static_cast<std::uint64_t>(dividend[1]) << 32;
}

// The six digits of a finite nonzero magnitude m * 2^e and its decimal
// exponent, by the rule: exact expansion rounded to 17 significant digits
// (the 18th deciding, 5 or more raising), then to six (the 7th deciding).
struct SixDigits {
  std::uint32_t digits;  // in [100000, 999999]
  int exponent;
};

// Inlined into both writers (char and char16_t): as a call it costs the
// writer about a tenth of its time.
[[gnu::always_inline]] inline SixDigits RoundToSixDigits(std::uint32_t m, int e) {
  // floor(log2 v), and from it an estimate of floor(log10 v) that is exact
  // or one too low (then T has 19 digits), or for tiny values possibly one
  // too high (then T is below 10^17 and is computed again).
  const int log2 = e + static_cast<int>(std::bit_width(m)) - 1;
  int exponent = (log2 * 78913) >> 18;
  std::uint64_t scaled = ScaledFloor(m, e, 17 - exponent);
  if (scaled < kPow10[17]) {
    --exponent;
    scaled = ScaledFloor(m, e, 17 - exponent);
  }
  if (scaled >= kPow10[18]) {
    ++exponent;
    scaled /= 10;
  }
  // 18 digits to 17.
  std::uint64_t digits17 = scaled / 10 + (scaled % 10 >= 5 ? 1 : 0);
  if (digits17 == kPow10[17]) {
    digits17 = kPow10[16];
    ++exponent;
  }
  // 17 digits to 6.
  auto digits6 = static_cast<std::uint32_t>(digits17 / kPow10[11]);
  if (digits17 / kPow10[10] % 10 >= 5) {
    ++digits6;
    if (digits6 == 1000000) {
      digits6 = 100000;
      ++exponent;
    }
  }
  return {digits6, exponent};
}

template <std::size_t N, typename Char>
std::size_t CopyAscii(const char (&text)[N], Char* out) {
  for (std::size_t i = 0; i + 1 < N; ++i) {
    out[i] = static_cast<Char>(text[i]);
  }
  return N - 1;
}

// ---------------------------------------------------------------------------
// Reading

// Powers of ten that a double holds exactly.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Exponents are read up to this magnitude; anything larger already lies far
// beyond the range of doubles whatever the digits.
constexpr int kExponentCap = 100000000;

// Decimal exponents of the first significant digit beyond which a number of
// at most kFieldTextLimit digits is certainly infinite or zero as a double.
constexpr int kInfiniteFrom = 310;
constexpr int kZeroBelow = -330;

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// ParseValue keeps this many significant digits in an integer (below 10^19).
constexpr int kIntegerDigits = 19;

// Every integer up to 2^53 is a double.
constexpr std::uint64_t kMaxExactInteger = std::uint64_t{1} << 53;

// ScaledToSingle takes powers of ten up to this magnitude.
constexpr int kMaxApproximateScale = 66;

// The single that integer * 10^scale becomes through its nearest double, for
// integer <= kMaxExactInteger and 22 < |scale| <= kMaxApproximateScale;
// nullopt when this cannot be decided quickly.
//
// The product computed here is within 3 rounding errors of the exact value
// (at most 3 ulps of its binade), and the nearest double within half an
// ulp, so the two lie within 7 ulps of each other at either side of a
// power of two. When the product is more than 16 of its ulps away from every
// midpoint between two singles (the overflow threshold among them), both
// round to the same single; otherwise nullopt.
std::optional<float> ScaledToSingle(std::uint64_t integer, int scale) {
  double value = static_cast<double>(integer);
  for (; scale > 22; scale -= 22) {
    value *= kExactPow10[22];
  }
  for (; scale < -22; scale += 22) {
    value /= kExactPow10[22];
  }
  value = scale >= 0 ? value * kExactPow10[scale] : value / kExactPow10[-scale];
  if (value >= 0x1p128) {
    return std::numeric_limits<float>::infinity();
  }
  // value is a normal double: 1 <= integer and |scale| <= 66.
  const int exponent = static_cast<int>(std::bit_cast<std::uint64_t>(value) >> 52) - 1023;
  // Half the spacing of the singles at this magnitude, as a power of two.
  const int half = (exponent < -126 ? -126 : exponent) - 24;
  const auto power_of_two = [](int n) {
    return std::bit_cast<double>(static_cast<std::uint64_t>(1023 + n) << 52);
  };
  // value in units of `half`: below 2^25, so the nearest odd number (the
  // midpoints' multiples) comes from the integer part.
  const double units = value * power_of_two(-half);
  const double odd = static_cast<double>(static_cast<std::int32_t>(units) | 1);
  const double distance = units > odd ? units - odd : odd - units;
  if (distance <= power_of_two(exponent - half - 52 + 4)) {
    return std::nullopt;
  }
  return RoundToSingle(value);
}

// FormatValueTo for either character type: the text is ASCII.
template <typename Char>
std::size_t WriteValueText(float value, Char* out) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t biased = (bits >> 23) & 0xFFu;
  const std::uint32_t fraction = bits & 0x7FFFFFu;

  if (biased == 0xFFu) {
    if (fraction == 0) {
      return negative ? CopyAscii("-1.#INF", out) : CopyAscii("1.#INF", out);
    }
    // Widening makes every NaN quiet; the NaN of invalid operations has no
    // fraction bit besides the quiet bit and its sign set.
    if (negative && (fraction & 0x3FFFFFu) == 0) {
      return CopyAscii("-1.#IND", out);
    }
    return negative ? CopyAscii("-1.#QNAN", out) : CopyAscii("1.#QNAN", out);
  }

  std::size_t length = 0;
  if (negative) {
    out[length++] = Char('-');
  }
  if (biased == 0 && fraction == 0) {
    out[length++] = Char('0');
    return length;
  }

  const std::uint32_t m = biased == 0 ? fraction : (fraction | 0x800000u);
  const int e = (biased == 0 ? 1 : static_cast<int>(biased)) - 150;

  // A whole number below 10^6 (here m * 2^e with -23 <= e <= -4) is its own
  // six digits, written without point or exponent.
  if (e >= -23 && e <= -4 && (m & ((1u << -e) - 1)) == 0 && (m >> -e) < 1000000) {
    Char digits[6];
    int count = 0;
    for (std::uint32_t rest = m >> -e; rest != 0; rest /= 10) {
      digits[count++] = static_cast<Char>('0' + rest % 10);
    }
    while (count > 0) {
      out[length++] = digits[--count];
    }
    return length;
  }
  const SixDigits six = RoundToSixDigits(m, e);

  Char digits[6];
  std::uint32_t rest = six.digits;
  for (int i = 5; i >= 0; --i) {
    digits[i] = static_cast<Char>('0' + rest % 10);
    rest /= 10;
  }
  int significant = 6;
  while (significant > 1 && digits[significant - 1] == Char('0')) {
    --significant;
  }

  const int x = six.exponent;
  if (x < -4 || x >= 6) {
    out[length++] = digits[0];
    if (significant > 1) {
      out[length++] = Char('.');
      for (int i = 1; i < significant; ++i) {
        out[length++] = digits[i];
      }
    }
    out[length++] = Char('e');
    out[length++] = x < 0 ? Char('-') : Char('+');
    const int magnitude = x < 0 ? -x : x;
    out[length++] = static_cast<Char>('0' + magnitude / 100);
    out[length++] = static_cast<Char>('0' + magnitude / 10 % 10);
    out[length++] = static_cast<Char>('0' + magnitude % 10);
  } else if (x >= 0) {
    for (int i = 0; i <= x; ++i) {
      out[length++] = digits[i];
    }
    if (significant > x + 1) {
      out[length++] = Char('.');
      for (int i = x + 1; i < significant; ++i) {
        out[length++] = digits[i];
      }
    }
  } else {
    out[length++] = Char('0');
    out[length++] = Char('.');
    for (int i = 0; i < -x - 1; ++i) {
      out[length++] = Char('0');
    }
    for (int i = 0; i < significant; ++i) {
      out[length++] = digits[i];
    }
  }
  return length;
}

}  // namespace

std::size_t FormatValueTo(float value, char16_t (&out)[kMaxValueTextLength]) {
  return WriteValueText(value, out);
}

std::size_t FormatValueTo(float value, char (&out)[kMaxValueTextLength]) {
  return WriteValueText(value, out);
}

std::optional<float> ParseValue(std::u16string_view text) {
  if (text.size() > kFieldTextLimit) {
    text = text.substr(0, kFieldTextLimit);
  }
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();

  // The usual text: from its first unit, at most kShortDigits digits with at
  // most one point, not followed by an exponent. Its digits form an exact
  // double and so does the power of ten, so a single correctly rounded
  // division gives the nearest double, as the general reading below does for
  // the same number.
  {
    constexpr int kShortDigits = 15;  // 10^15 < 2^53
    std::uint64_t digits = 0;
    int count = 0;
    int decimals = -1;  // digits after the point; -1 before a point
    const char16_t* q = p;
    for (; q != end && count <= kShortDigits; ++q) {
      const unsigned digit = static_cast<unsigned>(*q) - u'0';
      if (digit <= 9) {
        digits = digits * 10 + digit;
        ++count;
        decimals += decimals >= 0 ? 1 : 0;
      } else if (*q == u'.' && decimals < 0) {
        decimals = 0;
      } else {
        break;
      }
    }
    if (count > 0 && count <= kShortDigits && (q == end || (*q != u'e' && *q != u'E'))) {
      const auto exact = static_cast<double>(digits);
      return RoundToSingle(decimals > 0 ? exact / kExactPow10[decimals] : exact);
    }
  }

  // No unit from '!' to U+009F is white space: the usual first unit is
  // decided by one comparison.
  while (p != end && (*p <= u' ' || *p >= u'\u00A0') && IsFieldSpace(*p)) {
    ++p;
  }
  bool negative = false;
  if (p != end && (*p == u'-' || *p == u'+')) {
    negative = *p == u'-';
    ++p;
  }

  // The significant digits (from the first nonzero one) go into `buffer`,
  // followed later by an exponent, and the first 19 of them into `integer`;
  // `first` is the decimal exponent of the first significant digit.
  char buffer[kFieldTextLimit + 16];
  int count = 0;
  std::uint64_t integer = 0;
  bool any_digit = false;
  int integer_digits = 0;  // significant digits before the point
  int leading_zeros = 0;   // zeros after the point before the first significant digit
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned>(*p) - u'0';
    if (digit > 9) {
      break;
    }
    any_digit = true;
    if (count == 0 && digit == 0) {
      continue;
    }
    if (count < kIntegerDigits) {
      integer = integer * 10 + digit;
    }
    buffer[count++] = static_cast<char>(*p);
    ++integer_digits;
  }
  if (p != end && *p == u'.') {
    ++p;
    for (; p != end; ++p) {
      const unsigned digit = static_cast<unsigned>(*p) - u'0';
      if (digit > 9) {
        break;
      }
      any_digit = true;
      if (count == 0 && digit == 0) {
        ++leading_zeros;
        continue;
      }
      if (count < kIntegerDigits) {
        integer = integer * 10 + digit;
      }
      buffer[count++] = static_cast<char>(*p);
    }
  }
  if (!any_digit) {
    return std::nullopt;
  }

  int exponent = 0;
  if (p != end && (*p == u'e' || *p == u'E')) {
    ++p;
    bool exponent_negative = false;
    if (p != end && (*p == u'-' || *p == u'+')) {
      exponent_negative = *p == u'-';
      ++p;
    }
    for (; p != end && IsDigit(*p); ++p) {
      if (exponent < kExponentCap) {
        exponent = exponent * 10 + (*p - u'0');
      }
    }
    if (exponent_negative) {
      exponent = -exponent;
    }
  }

  const float zero = negative ? -0.0f : 0.0f;
  if (count == 0) {
    return zero;
  }
  const int first = (integer_digits > 0 ? integer_digits - 1 : -(leading_zeros + 1)) + exponent;
  if (first >= kInfiniteFrom) {
    return negative ? -std::numeric_limits<float>::infinity()
                    : std::numeric_limits<float>::infinity();
  }
  if (first < kZeroBelow) {
    return zero;
  }

  // The number is buffer[0..count) * 10^scale, and integer * 10^scale when
  // count <= kIntegerDigits.
  double magnitude = 0;
  int scale = first - count + 1;
  if (count > kIntegerDigits || integer > kMaxExactInteger || scale < -22) {
    // Without its trailing zeros the number may have fewer digits, an exact
    // integer or a smaller power of ten.
    while (buffer[count - 1] == '0') {
      --count;
    }
    scale = first - count + 1;
    if (count <= kIntegerDigits) {
      integer = 0;
      for (int i = 0; i < count; ++i) {
        integer = integer * 10 + static_cast<unsigned>(buffer[i] - '0');
      }
    }
  }
  if (count <= kIntegerDigits && integer <= kMaxExactInteger && scale >= -22 && scale <= 22) {
    // Both the digits and the power of ten are exact doubles, so one
    // correctly rounded operation gives the nearest double.
    const auto digits = static_cast<double>(integer);
    magnitude = scale >= 0 ? digits * kExactPow10[scale] : digits / kExactPow10[-scale];
  } else if (count <= kIntegerDigits && scale > 22 && scale - 22 <= 15 &&
             integer <= kMaxExactInteger / kPow10[static_cast<std::size_t>(scale - 22)]) {
    // integer * 10^(scale - 22) is still an exact double: again one operation.
    const std::uint64_t scaled = integer * kPow10[static_cast<std::size_t>(scale - 22)];
    magnitude = static_cast<double>(scaled) * kExactPow10[22];
  } else {
    if (count <= kIntegerDigits && integer <= kMaxExactInteger && scale >= -kMaxApproximateScale &&
        scale <= kMaxApproximateScale) {
      if (const std::optional<float> single = ScaledToSingle(integer, scale)) {
        return negative ? -*single : *single;
      }
    }
    // More than 19 digits, no exact double, a power of ten beyond 10^66 or
    // a value near a midpoint of two singles: the standard library's
    // conversion. The cases above hold every case of its floating-point fast
    // path, which the 32-bit library computes on the x87 unit, rounding
    // twice; its other paths use integers only.
    char* tail = buffer + count;
    *tail++ = 'e';
    tail = std::to_chars(tail, buffer + sizeof buffer, scale).ptr;
    const auto result = std::from_chars(buffer, tail, magnitude);
    if (result.ec == std::errc::result_out_of_range) {
      magnitude = first > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
  }
  const float single = RoundToSingle(magnitude);
  return negative ? -single : single;
}

bool IsFieldSpace(char16_t c) {
  switch (c) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u' ':
    case u'\u00A0':
    case u'\u1680':
    case u'\u2028':
    case u'\u2029':
    case u'\u202F':
    case u'\u205F':
    case u'\u3000':
      return true;
    default:
      return c >= u'\u2000' && c <= u'\u200A';
  }
}

}  // namespace dravelin::text
