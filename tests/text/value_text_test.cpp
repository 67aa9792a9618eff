#include "text/value_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace dravelin::text {
namespace {

std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    out += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return out;
}

std::u16string Widen(std::string_view text) {
  return std::u16string(text.begin(), text.end());
}

float FromBits(std::uint32_t bits) {
  return std::bit_cast<float>(bits);
}
std::uint32_t Bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

constexpr float kInf = std::numeric_limits<float>::infinity();

// A parsed value compared bit for bit, so that -0 and 0 differ.
::testing::AssertionResult SameValue(std::optional<float> actual, std::optional<float> expected) {
  if (!actual && !expected) {
    return ::testing::AssertionSuccess();
  }
  if (!actual || !expected) {
    return ::testing::AssertionFailure() << (actual ? "accepted" : "rejected") << ", expected "
                                         << (expected ? "accepted" : "rejected");
  }
  if (Bits(*actual) == Bits(*expected)) {
    return ::testing::AssertionSuccess();
  }
  char text[96];
  std::snprintf(text, sizeof text, "got %.9g (0x%08x), expected %.9g (0x%08x)",
                static_cast<double>(*actual), Bits(*actual), static_cast<double>(*expected),
                Bits(*expected));
  return ::testing::AssertionFailure() << text;
}

// ---------------------------------------------------------------------------
// An independent writer for the test: the exact decimal expansion from glibc's
// printf (which prints exact digits at any precision), then the two roundings
// done on the digit string. Plain arrays keep the sweeps fast under the
// sanitizers.
struct ShortText {
  char text[24];
  std::string_view view() const { return text; }
};

// Raises the digit string d[0..n) by one in its last place; returns true when
// the carry ran out of the first digit (d is then 1 followed by zeros).
bool IncrementDigits(char* d, int n) {
  for (int i = n - 1; i >= 0; --i) {
    if (d[i] != '9') {
      ++d[i];
      return false;
    }
    d[i] = '0';
  }
  d[0] = '1';
  return true;
}

ShortText ReferenceFormat(float value) {
  ShortText out{};
  if (value == 0) {
    std::snprintf(out.text, sizeof out.text, "%s", std::signbit(value) ? "-0" : "0");
    return out;
  }
  char exact[160];
  std::snprintf(exact, sizeof exact, "%.120e", std::fabs(static_cast<double>(value)));
  // exact is "d.ddd...e+XX": digits at 0 and from 2 on.
  char digits[18];
  digits[0] = exact[0];
  std::memcpy(digits + 1, exact + 2, 17);
  int exponent = std::atoi(std::strchr(exact, 'e') + 1);
  if (digits[17] >= '5' && IncrementDigits(digits, 17)) {
    ++exponent;
  }
  if (digits[6] >= '5' && IncrementDigits(digits, 6)) {
    ++exponent;
  }
  int count = 6;
  while (count > 1 && digits[count - 1] == '0') {
    --count;
  }
  char* p = out.text;
  if (std::signbit(value)) {
    *p++ = '-';
  }
  if (exponent < -4 || exponent >= 6) {
    *p++ = digits[0];
    if (count > 1) {
      *p++ = '.';
      for (int i = 1; i < count; ++i) {
        *p++ = digits[i];
      }
    }
    std::snprintf(p, 8, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent) % 1000);
  } else if (exponent >= 0) {
    for (int i = 0; i <= exponent; ++i) {
      *p++ = digits[i];
    }
    if (count > exponent + 1) {
      *p++ = '.';
      for (int i = exponent + 1; i < count; ++i) {
        *p++ = digits[i];
      }
    }
  } else {
    *p++ = '0';
    *p++ = '.';
    for (int i = 0; i < -exponent - 1; ++i) {
      *p++ = '0';
    }
    for (int i = 0; i < count; ++i) {
      *p++ = digits[i];
    }
  }
  return out;
}

// An independent reader for texts that are plain numbers: glibc's strtod
// (the nearest double), then the hardware's rounding to single.
// `digits` with a "." inserted before position `at`. (Built by appending:
// GCC 12 at -O3 warns falsely about inserting into a string here.)
std::string WithPointAt(const std::string& digits, std::size_t at) {
  std::string text = digits.substr(0, at);
  text += '.';
  text += digits.substr(at);
  return text;
}

float ReferenceParse(const char* text) {
  return static_cast<float>(std::strtod(text, nullptr));
}

// Whether ParseValue reads `text` as the reference does; adds a failure
// naming both results when it does not.
bool ReadsAsReference(const std::string& text) {
  const float expected = ReferenceParse(text.c_str());
  const std::optional<float> actual = ParseValue(Widen(text));
  if (actual && Bits(*actual) == Bits(expected)) {
    return true;
  }
  ADD_FAILURE() << text << " read as 0x" << std::hex << (actual ? Bits(*actual) : 0u)
                << ", expected 0x" << Bits(expected);
  return false;
}

// ---------------------------------------------------------------------------

TEST(ParseValue, FieldTexts) {
  const std::u16string s398(398, u' ');
  const std::u16string s399(399, u' ');
  // clang-format off
  struct {
    const char* name;
    std::u16string text;
    std::optional<float> value;
    const char16_t* written;
  } cases[] = {
    {"trailing letters",      u"12abc",       12.0f,     u"12"},
    {"leading space",         u" 7",          7.0f,      u"7"},
    {"leading tab",           u"\t7",         7.0f,      u"7"},
    {"leading no-break space", u"\u00A07",    7.0f,      u"7"},
    {"mixed white space",     u"\n\v\f\r \u3000\u2000\u200A\u1680\u2028\u2029\u202F\u205F7", 7.0f, u"7"},
    {"empty",                 u"",            std::nullopt, nullptr},
    {"spaces only",           u"   ",         std::nullopt, nullptr},
    {"negative zero",         u"-0",          -0.0f,     u"-0"},
    {"negative zero digits",  u"-0.000e5",    -0.0f,     u"-0"},
    {"exponent",              u"1e3",         1000.0f,   u"1000"},
    {"capital exponent",      u"1E3",         1000.0f,   u"1000"},
    {"signed exponent",       u"1e+3",        1000.0f,   u"1000"},
    {"plain thousand",        u"1000",        1000.0f,   u"1000"},
    {"leading point",         u".5",          0.5f,      u"0.5"},
    {"trailing point",        u"5.",          5.0f,      u"5"},
    {"negative fraction",     u"-.5",         -0.5f,     u"-0.5"},
    {"plus sign",             u"+5",          5.0f,      u"5"},
    {"point only",            u".",           std::nullopt, nullptr},
    {"minus only",            u"-",           std::nullopt, nullptr},
    {"two signs",             u"+-5",         std::nullopt, nullptr},
    {"space after sign",      u"- 5",         std::nullopt, nullptr},
    {"exponent only",         u"e5",          std::nullopt, nullptr},
    {"point exponent",        u".e5",         std::nullopt, nullptr},
    {"letters",               u"abc",         std::nullopt, nullptr},
    {"inf",                   u"inf",         std::nullopt, nullptr},
    {"nan",                   u"nan",         std::nullopt, nullptr},
    {"full-width digits",     u"\uFF11\uFF12", std::nullopt, nullptr},
    {"full-width after digit", u"1\uFF12",    1.0f,      u"1"},
    {"superscript digit",     u"\u00B2",      std::nullopt, nullptr},
    {"Arabic-Indic digit",    u"\u0661",      std::nullopt, nullptr},
    {"comma",                 u"1,5",         1.0f,      u"1"},
    {"thousands space",       u"1 000",       1.0f,      u"1"},
    {"second point",          u"1.5.6",       1.5f,      u"1.5"},
    {"hexadecimal",           u"0x10",        0.0f,      u"0"},
    {"bare exponent",         u"1e",          1.0f,      u"1"},
    {"exponent plus",         u"1e+",         1.0f,      u"1"},
    {"exponent minus",        u"1e-",         1.0f,      u"1"},
    {"exponent then letter",  u"1e5x",        100000.0f, u"100000"},
    {"one tenth",             u"0.1",         0.1f,      u"0.1"},
    {"infinity text",         u"1.#INF",      1.0f,      u"1"},
    {"quiet NaN text",        u"1.#QNAN",     1.0f,      u"1"},
    {"negative infinity text", u"-1.#INF",    -1.0f,     u"-1"},
    {"indefinite text",       u"-1.#IND",     -1.0f,     u"-1"},
    {"negative NaN text",     u"-1.#QNAN",    -1.0f,     u"-1"},
    {"beyond single",         u"1e39",        kInf,      u"1.#INF"},
    {"beyond double",         u"1e400",       kInf,      u"1.#INF"},
    {"far beyond double",     u"1e99999",     kInf,      u"1.#INF"},
    {"negative beyond",       u"-1e39",       -kInf,     u"-1.#INF"},
    {"largest single",        u"3.4028235e38", FromBits(0x7F7FFFFF), u"3.40282e+038"},
    {"just beyond largest",   u"3.4028236e38", kInf,     u"1.#INF"},
    {"smallest subnormal",    u"1e-45",       FromBits(1), u"1.4013e-045"},
    {"below subnormals",      u"1e-46",       0.0f,      u"0"},
    {"negative underflow",    u"-1e-999",     -0.0f,     u"-0"},
    {"398 spaces",            s398 + u"5",    5.0f,      u"5"},
    {"399 spaces",            s399 + u"5",    std::nullopt, nullptr},
    {"huge exponent",         u"1e99999999999999999999", kInf, u"1.#INF"},
    {"huge negative exponent", u"1e-99999999999999999999", 0.0f, u"0"},
    {"negative huge exponent", u"-1e99999999999999999999", -kInf, u"-1.#INF"},
    {"huge exponent of zero", u"0e99999999999999999999", 0.0f, u"0"},
    {"zeros then huge exponent", std::u16string(300, u'0') + u"1e99999999999999999999", kInf, u"1.#INF"},
    {"digits then huge negative exponent", u"1" + std::u16string(300, u'0') + u"e-99999999999999999999", 0.0f, u"0"},
    {"point zeros then huge exponent", u"-0." + std::u16string(300, u'0') + u"1e99999999999999999999", -kInf, u"-1.#INF"},
    {"exponent with leading zeros", u"1e-" + std::u16string(300, u'0') + u"99999999999999999999", 0.0f, u"0"},
    {"leading zeros",         std::u16string(300, u'0') + u"1e-5", 1e-5f, u"1e-005"},
    {"zeros after the point", u"0." + std::u16string(300, u'0') + u"1e305", 1e4f, u"10000"},
    {"digits shift exponent", u"1" + std::u16string(300, u'0') + u"e-300", 1.0f, u"1"},
    {"digits beyond double",  u"1" + std::u16string(320, u'0'), kInf, u"1.#INF"},
    {"fraction below double", u"0." + std::u16string(330, u'0') + u"1", 0.0f, u"0"},
    {"long exponent digits",  u"1e" + std::u16string(390, u'0') + u"5", 100000.0f, u"100000"},
    // The 399th unit is the last one read: the exponent digit below lies
    // beyond it, so only "1e" is read.
    {"exponent beyond limit", std::u16string(397, u' ') + u"1e5", 1.0f, u"1"},
    {"exponent at limit",     std::u16string(396, u' ') + u"1e5", 100000.0f, u"100000"},
    {"digit beyond limit",    u"0." + std::u16string(397, u'0') + u"1", 0.0f, u"0"},
    {"subnormal single",      u"1.17549421e-38", FromBits(0x007FFFFF), u"1.17549e-038"},
    {"smallest normal",       u"1.17549435e-38", FromBits(0x00800000), u"1.17549e-038"},
  };
  // clang-format on
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const std::optional<float> value = ParseValue(row.text);
    EXPECT_TRUE(SameValue(value, row.value));
    if (value && row.written) {
      EXPECT_EQ(FormatValue(*value), row.written);
    }
  }
}

// The text goes to the nearest double first, which is then rounded to single
// with ties to even; a text within half a double ulp of a midpoint between two
// singles therefore ends on the even one, whichever side of the midpoint it
// lies on.
TEST(ParseValue, RoundsToDoubleThenToSingle) {
  const float one = 1.0f;
  const float one_up = FromBits(0x3F800001);   // 1 + 2^-23, odd
  const float one_up2 = FromBits(0x3F800002);  // 1 + 2^-22, even
  const std::u16string above_half = u"1.00000005960464488641292746251565404236316680908203125";
  const std::u16string below_three_halves =
      u"1.00000017881393421514957253748434595763683319091796875";
  // clang-format off
  struct {
    const char* name;
    std::u16string text;
    float value;
  } cases[] = {
    // 1 + 2^-24 is the midpoint between 1 and 1 + 2^-23, and a double.
    {"midpoint",                      u"1.000000059604644775390625", one},
    {"just above midpoint",           u"1.0000000596046447753906250000001", one},
    {"just below midpoint",           u"1.0000000596046447753906249999999", one},
    // 1 + 2^-24 + 2^-53 is the midpoint between that double and the next.
    {"double midpoint above",         above_half, one},
    {"above double midpoint",         above_half + std::u16string(300, u'0') + u"1", one_up},
    {"below double midpoint",         u"1.000000059604644886412927462515654042363166809082031249999", one},
    // 1 + 3 * 2^-24 lies between 1 + 2^-23 (odd) and 1 + 2^-22 (even).
    {"just below upper midpoint",     u"1.0000001788139343261718749999999", one_up2},
    {"double midpoint below",         below_three_halves, one_up2},
    {"below double midpoint below",   below_three_halves.substr(0, below_three_halves.size() - 1) + u"4" + std::u16string(300, u'9'), one_up},
    // Digits beyond the seventeenth still decide the double.
    {"many digits",                   u"0.1000000000000000055511151231257827021181583404541015625", 0.1f},
  };
  // clang-format on
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    ASSERT_LE(row.text.size(), kFieldTextLimit);
    EXPECT_TRUE(SameValue(ParseValue(row.text), row.value));
  }
}

TEST(ParseValue, SubnormalAndOverflowEdges) {
  // clang-format off
  struct {
    const char* name;
    const char* text;
    float value;
  } cases[] = {
    {"double subnormal",          "4.9e-324",  0.0f},
    {"below double subnormals",   "2e-324",    0.0f},
    {"largest double",            "1.7976931348623157e308", kInf},
    {"beyond largest double",     "1.7976931348623159e308", kInf},
    {"negative beyond double",    "-1.8e308",  -kInf},
    // 2^128 - 2^103 is the midpoint between the largest single and 2^128.
    {"single midpoint at max",    "3.40282356779733661637539395458142568448e38", kInf},
    {"midpoint is nearest double", "3.40282356779733661637539395458142568447e38", kInf},
    {"below midpoint's double",   "3.4028235677973364e38", FromBits(0x7F7FFFFF)},
    {"half smallest subnormal",   "7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319094181060791015625e-46", 0.0f},
    {"half is nearest double",    "7.006492321624085354618647916449580656401309709382578858785341419448955413429303007433190941810607910156251e-46", 0.0f},
    {"above half's double",       "7.0064923216240862e-46", FromBits(1)},
    {"three halves subnormal",    "2.1019476964872256063855943749348741969203929128147736576356024258346866240287909022299572825431823730468750e-45", FromBits(2)},
    {"negative subnormal",        "-1.4e-45",  -FromBits(1)},
  };
  // clang-format on
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(SameValue(ParseValue(Widen(row.text)), row.value));
  }
}

// Every way through the reader: up to 25 digits (with runs of zeros, so that
// trailing zeros push the count past 19), a point anywhere and exponents from
// far below the subnormals to the top of the single range, against the
// independent reader.
TEST(ParseValue, AgreesWithReferenceOnDigitStrings) {
  std::mt19937_64 random(20261215);
  std::size_t failures = 0;
  for (int i = 0; i < 400000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 25);
    std::string text;
    for (int d = 0; d < digits; ++d) {
      // Zeros one time in three, to make trailing and inner runs of them.
      text += random() % 3 == 0 ? '0' : static_cast<char>('0' + random() % 10);
    }
    if (random() % 2 == 0) {
      text = WithPointAt(text, random() % (text.size() + 1));
    }
    const int exponent = static_cast<int>(random() % 100) - 70;  // up to 1e29 * 1e9 digits
    text += 'e';
    text += std::to_string(exponent);
    if (std::strtod(text.c_str(), nullptr) >= 3.4e38) {
      continue;  // the reference's conversion to single is defined in range only
    }
    if (!ReadsAsReference(text) && ++failures > 20) {
      return;
    }
  }
}

// The short texts that the reader takes in one step (digits and a point,
// no exponent) and their neighbours: up to 17 digits, a point anywhere and
// a tail that ends the number, starts an exponent or adds a second point.
TEST(ParseValue, AgreesWithReferenceOnShortTexts) {
  std::mt19937_64 random(20261216);
  const char* const tails[] = {"", "x", "e", "E", "e3", "E-2", ".", ".5", "-", " 7"};
  std::size_t failures = 0;
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 17);
    std::string text;
    for (int d = 0; d < digits; ++d) {
      text += random() % 3 == 0 ? '0' : static_cast<char>('0' + random() % 10);
    }
    if (random() % 2 == 0) {
      text = WithPointAt(text, random() % (text.size() + 1));
    }
    text += tails[random() % std::size(tails)];
    if (!ReadsAsReference(text) && ++failures > 20) {
      return;
    }
  }
}

// Texts without exponent of 13 to 17 significant digits next to the
// midpoints between two singles from 10^-3 to 10^14: the one-step reading
// and its neighbours must round exactly there.
TEST(ParseValue, ShortTextsNearMidpoints) {
  std::size_t failures = 0;
  for (std::uint32_t bits = 0x3A83126Fu; bits < 0x56B5E621u; bits += 4099) {
    const double low = static_cast<double>(FromBits(bits));
    const double high = static_cast<double>(FromBits(bits + 1));
    const double midpoint = low + (high - low) / 2;
    const int whole = midpoint >= 1 ? static_cast<int>(std::floor(std::log10(midpoint))) + 1 : 0;
    for (int digits = 13; digits <= 17; ++digits) {
      char text[48];
      std::snprintf(text, sizeof text, "%.*f", std::max(digits - whole, 0), midpoint);
      if (!ReadsAsReference(text) && ++failures > 20) {
        return;
      }
    }
  }
}

// Texts of 12 to 17 significant digits next to the midpoints between two
// singles, below 10^-17 and above 10^22, where the reader decides from an
// approximate product or falls back to the exact conversion.
TEST(ParseValue, AgreesWithReferenceNearMidpoints) {
  std::size_t failures = 0;
  const std::uint32_t ranges[][2] = {{0x00000001u, 0x24000000u}, {0x65000000u, 0x7F7FFFFFu}};
  for (const auto& range : ranges) {
    for (std::uint32_t bits = range[0]; bits < range[1]; bits += 12289) {
      const double low = static_cast<double>(FromBits(bits));
      const double high = static_cast<double>(FromBits(bits + 1));
      const double midpoint = low + (high - low) / 2;
      for (int digits = 12; digits <= 17; ++digits) {
        char text[40];
        std::snprintf(text, sizeof text, "%.*e", digits - 1, midpoint);
        if (!ReadsAsReference(text) && ++failures > 20) {
          return;
        }
      }
    }
  }
}

// The boundaries of the reader's exact ways: 2^53 and one past it, 19 digits,
// and the powers of ten up to and past 10^22 and 10^37.
TEST(ParseValue, ExactPathBoundaries) {
  const char* const texts[] = {
      "9007199254740992",
      "9007199254740993",
      "9007199254740993e-22",
      "9007199254740991e22",
      "1234567890123456789",
      "1234567890123456789e-30",
      "12345e30",
      "123456789e30",
      "900719925474099e23",
      "9007199254740992e23",
      "1e37",
      "3.4028234e38",
      "1e22",
      "100000000000000000000000",
      "0.00000000000000000000001000000",
      "1.0000000000000000000000000e-40",
      "45035996273704985e1",
      "4503599627370497.5",
      "999999999999999",
      "9999999999999999",
      "0.00000000000001",
      "0.000000000000001",
      ".123456789012345",
      "123456789012345.",
      "16777217",
      "0.1",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const std::optional<float> value = ParseValue(Widen(text));
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(Bits(*value), Bits(ReferenceParse(text)));
  }
}

TEST(ParseValue, LooksAtFirst399UnitsOnly) {
  // A number that runs past the limit is cut there.
  std::u16string text = u"1." + std::u16string(396, u'0') + u"5";  // 399 units
  ASSERT_EQ(text.size(), kFieldTextLimit);
  EXPECT_TRUE(SameValue(ParseValue(text), 1.0f));
  std::u16string digits(kFieldTextLimit, u'1');
  EXPECT_TRUE(SameValue(ParseValue(digits + u"e-400"), kInf));
  EXPECT_TRUE(SameValue(ParseValue(u"-" + digits), -kInf));
}

TEST(IsFieldSpace, ExactSet) {
  const std::vector<char16_t> spaces = {
      u'\t',     u'\n',     u'\v',     u'\f',     u'\r',     u' ',      u'\u00A0', u'\u1680',
      u'\u2000', u'\u2001', u'\u2002', u'\u2003', u'\u2004', u'\u2005', u'\u2006', u'\u2007',
      u'\u2008', u'\u2009', u'\u200A', u'\u2028', u'\u2029', u'\u202F', u'\u205F', u'\u3000'};
  for (std::uint32_t c = 0; c <= 0xFFFF; ++c) {
    const auto unit = static_cast<char16_t>(c);
    const bool expected = std::find(spaces.begin(), spaces.end(), unit) != spaces.end();
    EXPECT_EQ(IsFieldSpace(unit), expected) << "U+" << std::hex << c;
  }
  // Look-alikes that are not white space end the number's search.
  for (const char16_t* text : {u"\u00857", u"\u200B7", u"\uFEFF7", u"\u180E7"}) {
    EXPECT_FALSE(ParseValue(text).has_value()) << Narrow(text);
  }
}

// ---------------------------------------------------------------------------

TEST(FormatValue, Values) {
  // clang-format off
  struct {
    const char* name;
    float value;
    const char16_t* text;
  } cases[] = {
    {"zero",                  0.0f,                  u"0"},
    {"negative zero",         -0.0f,                 u"-0"},
    {"one",                   1.0f,                  u"1"},
    {"512",                   512.0f,                u"512"},
    {"12.5",                  12.5f,                 u"12.5"},
    {"-123.456",              -123.456f,             u"-123.456"},
    {"one third",             1.0f / 3.0f,           u"0.333333"},
    {"two thirds",            2.0f / 3.0f,           u"0.666667"},
    {"65536",                 65536.0f,              u"65536"},
    {"123456",                123456.0f,             u"123456"},
    {"half up",               100000.5f,             u"100001"},
    {"half up odd",           123456.5f,             u"123457"},
    {"carry to 100000",       99999.95f,             u"100000"},
    {"carry to exponent",     999999.5f,             u"1e+006"},
    {"million",               1000000.0f,            u"1e+006"},
    {"1234567",               1234567.0f,            u"1.23457e+006"},
    {"exact tie to odd",      1234565.0f,            u"1.23457e+006"},
    {"exact tie",             1234575.0f,            u"1.23458e+006"},
    {"8388608",               8388608.0f,            u"8.38861e+006"},
    {"12345678",              12345678.0f,           u"1.23457e+007"},
    {"1.5e10",                1.5e10f,               u"1.5e+010"},
    {"0.0001",                0.0001f,               u"0.0001"},
    {"0.000099999",           0.000099999f,          u"9.9999e-005"},
    {"0.00001",               0.00001f,              u"1e-005"},
    {"0.00001234",            0.00001234f,           u"1.234e-005"},
    {"largest",               FromBits(0x7F7FFFFF),  u"3.40282e+038"},
    {"negative largest",      -FromBits(0x7F7FFFFF), u"-3.40282e+038"},
    {"smallest normal",       FromBits(0x00800000),  u"1.17549e-038"},
    {"largest subnormal",     FromBits(0x007FFFFF),  u"1.17549e-038"},
    {"smallest subnormal",    FromBits(1),           u"1.4013e-045"},
    {"negative subnormal",    -FromBits(1),          u"-1.4013e-045"},
    {"two subnormals",        FromBits(2),           u"2.8026e-045"},
    {"longest text",          -1.23456789e38f,       u"-1.23457e+038"},
    {"fixed with zeros",      0.00012f,              u"0.00012"},
    {"fixed below one",       0.5f,                  u"0.5"},
    {"integer with zeros",    100000.0f,             u"100000"},
    {"exponent zero digits",  1e10f,                 u"1e+010"},
    {"power of two",          1099511627776.0f,      u"1.09951e+012"},
    {"just below 1e-4",       0.000099999997f,       u"0.0001"},
    // The 7th digit follows 4999999993...: it rounds down. No single has
    // digits 7 to 17 of 49999999999 with an 18th of 5 or more (an
    // exhaustive search over all singles finds at most eight nines after
    // the 4), so rounding to 17 digits first never changes the result
    // against rounding the exact value halfway away from zero.
    {"closest to half",       FromBits(0x0269FA95),  u"1.719e-037"},
    {"infinity",              kInf,                  u"1.#INF"},
    {"negative infinity",     -kInf,                 u"-1.#INF"},
    {"indefinite",            FromBits(0xFFC00000),  u"-1.#IND"},
    {"quiet NaN",             FromBits(0x7FC00000),  u"1.#QNAN"},
    {"negative quiet NaN",    FromBits(0xFFC00001),  u"-1.#QNAN"},
    {"positive indefinite",   FromBits(0x7FC00000),  u"1.#QNAN"},
    {"signalling NaN",        FromBits(0x7F800001),  u"1.#QNAN"},
    {"negative signalling",   FromBits(0xFF800001),  u"-1.#QNAN"},
    {"signalling high bit",   FromBits(0xFFA00000),  u"-1.#QNAN"},
    {"quiet NaN all bits",    FromBits(0xFFFFFFFF),  u"-1.#QNAN"},
  };
  // clang-format on
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FormatValue(row.value), row.text);
    char16_t buffer[kMaxValueTextLength];
    const std::size_t length = FormatValueTo(row.value, buffer);
    EXPECT_EQ(std::u16string(buffer, length), row.text);
    char ascii[kMaxValueTextLength];
    const std::size_t asciiLength = FormatValueTo(row.value, ascii);
    EXPECT_EQ(std::u16string(ascii, ascii + asciiLength), row.text);
  }
}

TEST(FormatValue, WrittenAndReadBack) {
  // clang-format off
  struct {
    const char* name;
    float value;
    float read_back;
  } cases[] = {
    {"1234567",          1234567.0f,           1234570.0f},
    {"8388608",          8388608.0f,           8388610.0f},
    {"one third",        1.0f / 3.0f,          0.333333f},
    {"infinity",         kInf,                 1.0f},
    {"quiet NaN",        FromBits(0x7FC00000), 1.0f},
    {"negative infinity", -kInf,               -1.0f},
    {"indefinite",       FromBits(0xFFC00000), -1.0f},
    {"0.1",              0.1f,                 0.1f},
    {"512",              512.0f,               512.0f},
    {"100001",           100001.0f,            100001.0f},
  };
  // clang-format on
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(SameValue(ParseValue(FormatValue(row.value)), row.read_back));
  }
  EXPECT_EQ(Bits(0.333333f), 0x3EAAAA9Fu);  // 0.333332986...
}

// The patterns of the property sweep: every 2053rd pattern, and all
// patterns around zero, the normal/subnormal boundary, the largest value,
// the infinities and the singles nearest the powers of ten and the
// six-digit carries, each with both signs.
const std::vector<std::uint32_t>& SweepPatterns() {
  static const std::vector<std::uint32_t> patterns = [] {
    std::vector<std::uint32_t> all;
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 2053) {
      all.push_back(static_cast<std::uint32_t>(bits));
    }
    std::vector<std::uint32_t> centres = {0x00000000, 0x00800000,      0x7F7FFFFF,     0x7F800000,
                                          0x3F800000, Bits(999999.5f), Bits(99999.95f)};
    for (int k = -45; k <= 38; ++k) {
      for (const char* digits : {"1e", "9.999995e", "1.000005e"}) {
        centres.push_back(Bits(std::strtof((digits + std::to_string(k)).c_str(), nullptr)));
      }
    }
    for (std::uint32_t centre : centres) {
      for (std::int64_t delta = -256; delta <= 256; ++delta) {
        const std::int64_t bits = static_cast<std::int64_t>(centre) + delta;
        if (bits >= 0 && bits <= 0x7FFFFFFF) {
          all.push_back(static_cast<std::uint32_t>(bits));
          all.push_back(static_cast<std::uint32_t>(bits) | 0x80000000u);
        }
      }
    }
    return all;
  }();
  return patterns;
}

bool IsFinite(std::uint32_t bits) {
  return (bits & 0x7F800000u) != 0x7F800000u;
}

// Writing, reading back and writing again gives the same text, and a finite
// value comes back as the single nearest to its text.
TEST(FormatValue, SweepReadsBackStably) {
  std::size_t failures = 0;
  for (std::uint32_t bits : SweepPatterns()) {
    const float value = FromBits(bits);
    char16_t text[kMaxValueTextLength];
    const std::size_t length = FormatValueTo(value, text);
    const std::u16string_view view(text, length);
    const std::optional<float> back = ParseValue(view);
    ASSERT_TRUE(back.has_value()) << std::hex << bits;
    char16_t again[kMaxValueTextLength];
    const std::u16string_view again_view(again, FormatValueTo(*back, again));
    // The ASCII writer gives the same text.
    char narrow[kMaxValueTextLength];
    const std::size_t narrowLength = FormatValueTo(value, narrow);
    ASSERT_TRUE(std::equal(text, text + length, narrow, narrow + narrowLength)) << std::hex << bits;
    if (IsFinite(bits)) {
      char ascii[kMaxValueTextLength + 1] = {};
      std::copy(text, text + length, ascii);
      const float expected = ReferenceParse(ascii);
      if (Bits(*back) != Bits(expected) || again_view != view) {
        ADD_FAILURE() << std::hex << "0x" << bits << " " << ascii << " read back as 0x"
                      << Bits(*back) << ", written again as " << Narrow(again_view);
        if (++failures > 20) {
          return;
        }
      }
    } else {
      EXPECT_EQ(again_view, (bits >> 31) != 0 ? u"-1" : u"1") << std::hex << bits;
    }
  }
}

// The digits against the exact expansion from the C library, for every
// third pattern of the sweep.
TEST(FormatValue, SweepMatchesExactDigits) {
  const std::vector<std::uint32_t>& patterns = SweepPatterns();
  std::size_t failures = 0;
  for (std::size_t i = 0; i < patterns.size(); i += 3) {
    const std::uint32_t bits = patterns[i];
    if (!IsFinite(bits)) {
      continue;
    }
    const float value = FromBits(bits);
    const ShortText expected = ReferenceFormat(value);
    char16_t text[kMaxValueTextLength];
    const std::size_t length = FormatValueTo(value, text);
    if (!std::equal(text, text + length, expected.text,
                    expected.text + std::strlen(expected.text))) {
      ADD_FAILURE() << std::hex << "0x" << bits << ": " << Narrow({text, length}) << ", expected "
                    << expected.text;
      if (++failures > 20) {
        return;
      }
    }
  }
}

// The reference writer agrees with the written-value table, so the sweep's
// comparison rests on a checked reference.
TEST(FormatValue, ReferenceWriterAgreesWithTable) {
  // clang-format off
  struct {
    float value;
    const char* text;
  } cases[] = {
    {100000.5f, "100001"},         {999999.5f, "1e+006"},      {1234565.0f, "1.23457e+006"},
    {0.000099999f, "9.9999e-005"}, {-FromBits(1), "-1.4013e-045"}, {0.0001f, "0.0001"},
    {-0.0f, "-0"},                 {1e10f, "1e+010"},          {123.456f, "123.456"},
  };
  // clang-format on
  for (const auto& row : cases) {
    EXPECT_EQ(ReferenceFormat(row.value).view(), row.text);
  }
}

}  // namespace
}  // namespace dravelin::text
