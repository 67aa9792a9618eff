/*
 * Checks the command-line calculator by running tables of inputs and comparing the results with
 * exact texts, exit statuses and float bit patterns. Number reading, disk lists, quoting and the
 * calculations are called directly; where the window has its own routine for the same job, its
 * result is the reference. Whole runs go through cli::RunCli with string streams in place of the
 * console, mostly by way of RunWith, which hands back the status and both outputs. Small stream
 * buffers stand in for a slow input, a full disk and a failed allocation. The helpers keep no
 * state between calls, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/cli_app.h"
#include "cli/cli_batch.h"
#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "cli/cli_scenario.h"
#include "cli/cli_text.h"
#include "core/storage_calc.h"
#include "text/quoting.h"
#include "text/value_text.h"

using dravelin::text::ParseValue;

namespace {

using cli::NumberProblem;
using cli::Quantity;
using dravelin::text::kWhole;

// Floats are compared through their bits because == is too loose and too strict at once: it takes
// -0.0 and 0.0 as equal, and a NaN as unequal to itself.
std::uint32_t Bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

// Each text goes through ReadNumber, and an accepted one must give the same float as the literal
// and as ParseValue. Underflow is accepted and overflow is not: "1e-46" reads as 0, while "1e39"
// is NotFinite. A minus sign is refused by its presence, not by the value, so "-0" and "-1e-999"
// are Negative too.
TEST(CliNumber, AcceptsOnlyAWholeNumberAndReadsItAsTheWindowDoes) {
  // With "5" added the text has 399 characters, with "05" it has 400. Both spell the number five,
  // so only the length can make the second one TooLong.
  const std::string longZeros(398, '0');
  // clang-format off
  struct { std::string text; NumberProblem problem; float value; } const cases[] = {
    {"512",            NumberProblem::None,       512.0f},
    {"91.3",           NumberProblem::None,       91.3f},
    {".5",             NumberProblem::None,       0.5f},
    {"5.",             NumberProblem::None,       5.0f},
    {"+5",             NumberProblem::None,       5.0f},
    {"1e3",            NumberProblem::None,       1000.0f},
    {"1E+3",           NumberProblem::None,       1000.0f},
    {"25e-1",          NumberProblem::None,       2.5f},
    {"0",              NumberProblem::None,       0.0f},
    {"1e-46",          NumberProblem::None,       0.0f},
    {"1e-45",          NumberProblem::None,       std::numeric_limits<float>::denorm_min()},
    {"3.4028235e38",   NumberProblem::None,       std::numeric_limits<float>::max()},
    {longZeros + "5",  NumberProblem::None,       5.0f},  // 399 characters: read whole
    {longZeros + "05", NumberProblem::TooLong,    0.0f},  // 400: the window would cut it
    {"3.4028236e38",   NumberProblem::NotFinite,  0.0f},
    {"1e39",           NumberProblem::NotFinite,  0.0f},
    {"1e400",          NumberProblem::NotFinite,  0.0f},
    {"-5",             NumberProblem::Negative,   0.0f},
    {"-0",             NumberProblem::Negative,   0.0f},
    {"-1e-999",        NumberProblem::Negative,   0.0f},
    {"12abc",          NumberProblem::NotANumber, 0.0f},
    {"",               NumberProblem::NotANumber, 0.0f},
    {"1e",             NumberProblem::NotANumber, 0.0f},
    {"1e+",            NumberProblem::NotANumber, 0.0f},
    {"1e5x",           NumberProblem::NotANumber, 0.0f},
    {"inf",            NumberProblem::NotANumber, 0.0f},
    {"nan",            NumberProblem::NotANumber, 0.0f},
    {" 7",             NumberProblem::NotANumber, 0.0f},
    {"7 ",             NumberProblem::NotANumber, 0.0f},
    {"1,5",            NumberProblem::NotANumber, 0.0f},
    {"1.5.6",          NumberProblem::NotANumber, 0.0f},
    {"0x10",           NumberProblem::NotANumber, 0.0f},
    {".",              NumberProblem::NotANumber, 0.0f},
    {"-",              NumberProblem::NotANumber, 0.0f},
    {"+-5",            NumberProblem::NotANumber, 0.0f},
    {"e5",             NumberProblem::NotANumber, 0.0f},
    {".e5",            NumberProblem::NotANumber, 0.0f},
    {"1.#INF",         NumberProblem::NotANumber, 0.0f},
    {"\xEF\xBC\x91",   NumberProblem::NotANumber, 0.0f},  // full-width digit one
    {std::string("5\0", 2), NumberProblem::NotANumber, 0.0f},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Only the first 20 characters are shown, with the full length beside them, so that a failure
    // in a row of hundreds of zeros stays readable.
    SCOPED_TRACE("text \"" + c.text.substr(0, 20) + "\" of length " +
                 std::to_string(c.text.size()));
    const cli::NumberReading reading = cli::ReadNumber(c.text);
    EXPECT_EQ(reading.problem, c.problem);
    // A refused text has no value to compare; the 0.0f in those rows is not looked at.
    if (c.problem != NumberProblem::None) {
      continue;
    }
    // Compared as bits, so "1e-45" must give exactly the smallest subnormal and not a zero or a
    // neighbour.
    EXPECT_EQ(Bits(reading.value), Bits(c.value));
    // The very value that the window's text rule gives.
    const std::optional<float> window = ParseValue(std::u16string(c.text.begin(), c.text.end()));
    // An ASSERT leaves the test at once, so the optional is not dereferenced when it is empty. The
    // widening to UTF-16 above goes character by character, which is right because the accepted
    // rows hold only ASCII.
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(Bits(reading.value), Bits(*window));
  }
}

TEST(CliNumber, ProblemsAreOneLineAndNameTheOptionAndText) {
  // clang-format off
  struct { std::string text; NumberProblem problem; std::string line; } const cases[] = {
    {"12abc", NumberProblem::NotANumber, "--bitrate: \"12abc\" is not a number"},
    {"",      NumberProblem::NotANumber, "--bitrate: \"\" is not a number"},
    {"-5",    NumberProblem::Negative,
     "--bitrate: \"-5\" is negative; quantities cannot be negative"},
    {"1e39",  NumberProblem::NotFinite,
     "--bitrate: \"1e39\" is not finite: it exceeds the largest single-precision number, "
     "3.40282e+038"},
    {"a\nb\"\\", NumberProblem::NotANumber, "--bitrate: \"a\\x0ab\\\"\\\\\" is not a number"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(cli::DescribeProblem("--bitrate", c.text, c.problem), c.line);
  }
}

// Sizes that exercise the last bit of the quotients: exact, repeating,
// subnormal, huge, infinite and NaN.
std::vector<float> AwkwardSizes() {
  // Both zeros are listed because they differ only in the sign bit, which the callers compare as
  // well.
  std::vector<float> sizes = {0.0f,
                              -0.0f,
                              1.0f,
                              632.8125f,
                              0.1f,
                              1.0f / 3.0f,
                              123456.789f,
                              std::numeric_limits<float>::denorm_min(),
                              std::numeric_limits<float>::min(),
                              std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
  // Starts at the bit pattern of 1.0f and moves seven representable floats at a time, which gives
  // 715 sizes from 1 up to about 1.0006. Neighbours this close round differently when divided, so
  // a quotient computed in another order or precision shows up.
  for (std::uint32_t bits = 0x3f800000u; bits < 0x3f800000u + 5000u; bits += 7u) {
    sizes.push_back(std::bit_cast<float>(bits));
  }
  return sizes;
}

// Counts each standard disk with DiskCount and compares it with the slot of the same index in the
// table that FillHddCounts fills. The order of the standard capacities therefore matters as much
// as their values.
TEST(CliDisks, TheStandardBinaryCountsAreTheWindowsBitForBit) {
  const cli::DiskSet standard = cli::StandardDisks();
  // Must hold before the loops, which index the capacities by every position of the window's
  // table.
  ASSERT_EQ(standard.capacitiesGB.size(), static_cast<std::size_t>(kHddCount));
  for (SizeSource unit : {SizeSource::Gigabytes, SizeSource::Megabytes}) {
    for (float size : AwkwardSizes()) {
      // The size is traced as bits because std::to_string prints six decimals, and the subnormal
      // sizes would all read 0.000000.
      SCOPED_TRACE(std::to_string(static_cast<int>(unit)) + " size bits " +
                   std::to_string(Bits(size)));
      // A new record for each size, so no count can be left over from the size before.
      CCalcValues values;
      FillHddCounts(values, size, unit);
      for (int i = 0; i < kHddCount; ++i) {
        const float count = DiskCount(
            size, unit, standard.capacitiesGB[static_cast<std::size_t>(i)], standard.convention);
        EXPECT_EQ(Bits(count), Bits(values.m_fHdd[i])) << "disk " << i;
      }
    }
  }
}

// Builds a scenario from typed texts. Each argument keeps the text beside the value read from it,
// because messages repeat the text as typed, such as "--bitrate 0.0". A quantity that is not
// listed stays as a new Scenario has it, which is how the rows without channels test the default.
cli::Scenario MakeScenario(CalcMode mode,
                           std::initializer_list<std::pair<Quantity, std::string>> given) {
  cli::Scenario scenario;
  scenario.mode = mode;
  for (const auto& [q, text] : given) {
    const cli::NumberReading reading = cli::ReadNumber(text);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, so it compiles only in
    // functions that return void.
    EXPECT_EQ(reading.problem, NumberProblem::None) << text;
    scenario.Arg(q) = cli::Argument{text, reading.value};
  }
  return scenario;
}

// Each row states one case twice: as option texts, and as the record the window would hold. The
// record is put through the named calculation function, the scenario through cli::Calculate, and
// the two records must then match byte for byte.
TEST(CliCalculate, FillsTheRecordAsTheWindowDoesAndRunsTheSameCalculation) {
  using Q = Quantity;
  // Each row: the scenario, and the record the window holds after its save
  // exchange of the same texts, with the selectors its clicks set.
  struct Case {
    const char* name;
    cli::Scenario scenario;
    // The state before the calculation: inputs and selectors only. The results are filled in on a
    // copy.
    CCalcValues record;
    // The function that the scenario's mode has to lead to; called here directly to produce the
    // expected record.
    CalcResult (*calculation)(CCalcValues&);
  };
  // Fields that are not listed keep the values of a new CCalcValues. In the row without channels
  // the expected count is therefore the record's own default, not a number repeated in the test.
  auto record = [](CalcMode mode, TimeSource time, SizeSource size,
                   std::initializer_list<std::pair<Q, float>> values) {
    CCalcValues v;
    v.m_nMode = mode;
    v.m_nTimeSource = time;
    v.m_nSizeSource = size;
    for (const auto& [q, value] : values) {
      // RecordValue gives a reference to the field for a quantity, so it serves for writing here
      // and for reading a result back in a later test.
      cli::RecordValue(v, q) = value;
    }
    return v;
  };
  // clang-format off
  const Case cases[] = {
    {"size from days",
     MakeScenario(CalcMode::RecordSize, {{Q::Bitrate, "512"}, {Q::Channels, "4"}, {Q::Days, "30"}}),
     record(CalcMode::RecordSize, TimeSource::Days, SizeSource::None,
            {{Q::Bitrate, 512.0f}, {Q::Channels, 4.0f}, {Q::Days, 30.0f}}),
     CalculateRecordSize},
    {"size from typed 91.3 days",
     MakeScenario(CalcMode::RecordSize, {{Q::Bitrate, "1024"}, {Q::Channels, "5"}, {Q::Days, "91.3"}}),
     record(CalcMode::RecordSize, TimeSource::Days, SizeSource::None,
            {{Q::Bitrate, 1024.0f}, {Q::Channels, 5.0f}, {Q::Days, 91.3f}}),
     CalculateRecordSize},
    {"size from minutes, one channel by default",
     MakeScenario(CalcMode::RecordSize, {{Q::Bitrate, "512"}, {Q::Minutes, "90"}}),
     record(CalcMode::RecordSize, TimeSource::Minutes, SizeSource::None,
            {{Q::Bitrate, 512.0f}, {Q::Minutes, 90.0f}}),
     CalculateRecordSize},
    {"time from GB",
     MakeScenario(CalcMode::RecordTime, {{Q::SizeGB, "1000"}, {Q::Bitrate, "512"}, {Q::Channels, "4"}}),
     record(CalcMode::RecordTime, TimeSource::None, SizeSource::Gigabytes,
            {{Q::SizeGB, 1000.0f}, {Q::Bitrate, 512.0f}, {Q::Channels, 4.0f}}),
     CalculateRecordTime},
    {"time from MB, 2.5 channels",
     MakeScenario(CalcMode::RecordTime, {{Q::SizeMB, "777.7"}, {Q::Bitrate, "96"}, {Q::Channels, "2.5"}}),
     record(CalcMode::RecordTime, TimeSource::None, SizeSource::Megabytes,
            {{Q::SizeMB, 777.7f}, {Q::Bitrate, 96.0f}, {Q::Channels, 2.5f}}),
     CalculateRecordTime},
    {"bitrate from MB and hours",
     MakeScenario(CalcMode::Bitrate, {{Q::SizeMB, "512000"}, {Q::Hours, "168"}, {Q::Channels, "16"}}),
     record(CalcMode::Bitrate, TimeSource::Hours, SizeSource::Megabytes,
            {{Q::SizeMB, 512000.0f}, {Q::Hours, 168.0f}, {Q::Channels, 16.0f}}),
     CalculateBitrate},
    {"bitrate, infinite over infinite",
     MakeScenario(CalcMode::Bitrate, {{Q::SizeGB, "3e38"}, {Q::Days, "3e38"}}),
     record(CalcMode::Bitrate, TimeSource::Days, SizeSource::Gigabytes,
            {{Q::SizeGB, 3e38f}, {Q::Days, 3e38f}}),
     CalculateBitrate},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty string means the scenario is acceptable. Checking it first makes a badly written
    // row fail here and not as a puzzling difference in the results.
    ASSERT_EQ(cli::CheckScenario(c.scenario, cli::Naming::Option), "");
    // The calculation writes its results into the record it is given, and the row is const, so it
    // works on a copy.
    CCalcValues expected = c.record;
    ASSERT_TRUE(c.calculation(expected));
    const cli::Answer answer =
        cli::Calculate(c.scenario, cli::StandardDisks(), cli::Naming::Option);
    ASSERT_TRUE(answer.completed);
    // Comparing all the bytes also covers the selectors and the fields that this mode should leave
    // alone. It lets a NaN, as from infinity over infinity, match itself, which == on the fields
    // would not.
    EXPECT_EQ(std::memcmp(&answer.values, &expected, sizeof expected), 0);
    // Guards the indexing below; the standard set has one count for each slot of the window's
    // table.
    ASSERT_EQ(answer.disks.size(), static_cast<std::size_t>(kHddCount));
    for (int i = 0; i < kHddCount; ++i) {
      EXPECT_EQ(Bits(answer.disks[static_cast<std::size_t>(i)]), Bits(expected.m_fHdd[i]));
    }
  }
}

// A division by zero is reported with the option and its text as typed, in the order bitrate, then
// channels. What counts is the value after reading: "1e-60" is not written as zero but underflows
// to it. In the long row the text has 62 characters and is cut to 40, which leaves "0." and 38
// zeros before the dots.
TEST(CliCalculate, SaysWhichInputWasZero) {
  using Q = Quantity;
  // clang-format off
  struct { const char* name; cli::Scenario scenario; std::string failure; } const cases[] = {
    {"time, zero bitrate",
     MakeScenario(CalcMode::RecordTime, {{Q::SizeGB, "1"}, {Q::Bitrate, "0"}}),
     "cannot calculate the record time: the bitrate is zero (--bitrate 0)"},
    {"time, zero bitrate and channels: the bitrate is tested first",
     MakeScenario(CalcMode::RecordTime, {{Q::SizeGB, "1"}, {Q::Bitrate, "0.0"}, {Q::Channels, "0"}}),
     "cannot calculate the record time: the bitrate is zero (--bitrate 0.0)"},
    {"time, channels that read as zero",
     MakeScenario(CalcMode::RecordTime, {{Q::SizeMB, "1"}, {Q::Bitrate, "1"}, {Q::Channels, "1e-60"}}),
     "cannot calculate the record time: the channel count is zero (--channels 1e-60)"},
    {"bitrate, zero minutes",
     MakeScenario(CalcMode::Bitrate, {{Q::SizeGB, "1"}, {Q::Minutes, "0"}}),
     "cannot calculate the bitrate: the record time is zero (--minutes 0)"},
    {"bitrate, zero channels",
     MakeScenario(CalcMode::Bitrate, {{Q::SizeGB, "1"}, {Q::Days, "2"}, {Q::Channels, "0"}}),
     "cannot calculate the bitrate: the channel count is zero (--channels 0)"},
    {"a long zero is cut as a quoted text is",
     MakeScenario(CalcMode::Bitrate, {{Q::SizeGB, "1"}, {Q::Hours, "0." + std::string(60, '0')}}),
     "cannot calculate the bitrate: the record time is zero (--hours 0." + std::string(38, '0') +
     "...)"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const cli::Answer answer =
        cli::Calculate(c.scenario, cli::StandardDisks(), cli::Naming::Option);
    EXPECT_FALSE(answer.completed);
    EXPECT_EQ(answer.failure, c.failure);
    // Without a result there is no size to count disks from, so the list must be empty and not
    // full of zeros.
    EXPECT_TRUE(answer.disks.empty());
  }
}

// Runs each scenario with both GB conventions and a list of disks that the window does not offer.
// The basis and unit of a row say which field of the answered record the counts have to come from.
TEST(CliCalculate, OtherDisksAreCountedFromTheSizeTheWindowCountsFrom) {
  using Q = Quantity;
  // size counts from the calculated GB, time and bitrate from the given size.
  // The tiny record size is subnormal in GB, so GB and MB disagree there.
  // clang-format off
  struct { const char* name; cli::Scenario scenario; Quantity basis; SizeSource unit; } const cases[] = {
    {"size, ordinary",
     MakeScenario(CalcMode::RecordSize, {{Q::Bitrate, "512"}, {Q::Channels, "4"}, {Q::Days, "30"}}),
     Q::SizeGB, SizeSource::Gigabytes},
    {"size, subnormal GB",
     MakeScenario(CalcMode::RecordSize,
                  {{Q::Bitrate, "1.1754944e-38"}, {Q::Channels, "1.2345678"}, {Q::Minutes, "1"}}),
     Q::SizeGB, SizeSource::Gigabytes},
    {"time from MB",
     MakeScenario(CalcMode::RecordTime, {{Q::SizeMB, "777.7"}, {Q::Bitrate, "96"}}),
     Q::SizeMB, SizeSource::Megabytes},
    {"bitrate from GB",
     MakeScenario(CalcMode::Bitrate, {{Q::SizeGB, "3.3e-42"}, {Q::Hours, "2"}}),
     Q::SizeGB, SizeSource::Gigabytes},
  };
  // clang-format on
  for (const auto& c : cases) {
    for (bool decimal : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (decimal ? ", decimal" : ", binary"));
      cli::DiskSet disks;
      // ReadDiskList fills the set through its last argument and returns the error text, which is
      // empty on success.
      ASSERT_EQ(cli::ReadDiskList("1.5,3,2000", "--disks", disks), "");
      // The list gives only the capacities; the convention is a separate choice, as the --decimal
      // option is on the command line.
      disks.convention = decimal ? GbConvention::Decimal : GbConvention::Binary;
      const cli::Answer answer = cli::Calculate(c.scenario, disks, cli::Naming::Option);
      ASSERT_TRUE(answer.completed);
      // The loop below indexes three counts, one for each capacity in the list, in the order of
      // the list.
      ASSERT_EQ(answer.disks.size(), 3u);
      for (std::size_t i = 0; i < 3; ++i) {
        // The size is taken from the answer and not from the scenario, because in size mode the GB
        // figure is a result and the scenario does not hold it.
        const float expected =
            DiskCount(cli::RecordValue(answer.values, c.basis), c.unit, disks.capacitiesGB[i],
                      decimal ? GbConvention::Decimal : GbConvention::Binary);
        EXPECT_EQ(Bits(answer.disks[i]), Bits(expected)) << "disk " << i;
      }
    }
  }
}

TEST(CliJson, NumbersReadBackToTheSameValue) {
  for (float value : AwkwardSizes()) {
    // Infinities and NaN have no JSON number and are written as strings, which from_chars would
    // refuse at the opening quote. The table below covers them.
    if (!std::isfinite(value)) {
      continue;
    }
    SCOPED_TRACE(Bits(value));
    const std::string text = cli::JsonNumber(value).dump();
    double back = 0.0;
    // from_chars ignores the locale and stops at the first character that does not belong to the
    // number, so the end pointer is checked as well as the error code.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(result.ec, std::errc());
    EXPECT_EQ(result.ptr, text.data() + text.size());
    // The expected value is the float widened to double, not the decimal it was typed as; widening
    // is exact, so any difference comes from the written text.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back),
              std::bit_cast<std::uint64_t>(static_cast<double>(value)));
    EXPECT_EQ(Bits(nlohmann::json::parse(text).get<float>()), Bits(value));
  }
  // clang-format off
  struct { float value; const char* text; } const cases[] = {
    {std::numeric_limits<float>::infinity(),  "\"inf\""},
    {-std::numeric_limits<float>::infinity(), "\"-inf\""},
    {std::numeric_limits<float>::quiet_NaN(), "\"nan\""},
    {0.1f,                                    "0.10000000149011612"},
    {4.0f,                                    "4"},
    {0x1p53f,                                 "9.007199254740992e+15"},
  };
  // clang-format on
  for (const auto& c : cases) {
    // The finite rows fix the written form as well as the value: 4.0f has no fraction, and two to
    // the 53rd, 9007199254740992, appears with an exponent.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cli::JsonNumber(c.value).dump(), c.text);
  }
}

// What a caller of the program would see: the exit status and the two output streams, kept apart
// so that a test can demand that one of them is empty.
struct RunResult {
  int status;
  std::string out;
  std::string err;
};

// Runs the program in memory. The input is what a batch named "-" reads, and messages then call it
// <stdin>. The streams are new for each call, so one run cannot affect the next.
RunResult RunWith(std::vector<std::string> args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int status = cli::RunCli(args, in, out, err);
  return {status, out.str(), err.str()};
}

// The rows include two that succeed, two with a bad value and one that is too short. Whatever
// happens to a row, its output line must have as many cells as the header, so that a spreadsheet
// keeps its columns. The disk lists change the number of columns between runs, not within one.
TEST(CliRun, EveryBatchOutputLineHasTheHeadersColumns) {
  const std::string input =
      "mode,bitrate,channels,days,gb,mb\n"
      "size,512,4,30,,\n"
      "time,512,4,,1000,\n"
      "size,x,4,30,,\n"
      "size,1,2\n"
      "bitrate,,4,30,,\"1,5\"\n";
  for (const char* disks : {"160", "2000,4000,8000,1.5"}) {
    SCOPED_TRACE(disks);
    const RunResult run = RunWith({"batch", "-", "--disks", disks}, input);
    // One failed row is enough for this status, although the other rows are still answered.
    EXPECT_EQ(run.status, cli::kExitFailed);
    std::istringstream lines(run.out);
    std::string line;
    std::vector<long> commas;
    while (std::getline(lines, line)) {
      // Error texts may hold quoted commas; count the cells outside quotes.
      long count = 0;
      bool quoted = false;
      for (char c : line) {
        // Flips at each quote character. A doubled quote inside a cell flips twice and so leaves
        // the state as it was.
        quoted ^= c == '"';
        count += !quoted && c == ',';
      }
      commas.push_back(count);
    }
    // The header and one line for each of the five rows. It also makes sure that front() below has
    // an element.
    ASSERT_EQ(commas.size(), 6u);
    for (long count : commas) {
      EXPECT_EQ(count, commas.front());
    }
  }
}

TEST(CliRun, BatchReadsEveryLineEndSeparatorAndHeaderCaseLikePlainLines) {
  const RunResult plain = RunWith({"batch", "-"}, "mode,bitrate,days\nsize,512,30\n\ntime,5\n");
  EXPECT_EQ(plain.status, cli::kExitFailed);
  // The output starts with the input's line number, and the 1 after the bitrate is the channel
  // count filled in because the file has no such column.
  EXPECT_NE(plain.out.find("\n2,size,512,1,30,"), std::string::npos) << plain.out;
  EXPECT_EQ(plain.err,
            "dravelin-cli batch: <stdin>:4: the row has 2 cells; the header names 3\n"
            "dravelin-cli batch: 1 row failed\n");
  // clang-format off
  struct { const char* name; std::string input; } const cases[] = {
    {"CRLF and a byte order mark",
     "\xEF\xBB\xBFmode,bitrate,days\r\nsize,512,30\r\n\r\ntime,5\r\n"},
    {"CR only",               "mode,bitrate,days\rsize,512,30\r\rtime,5\r"},
    {"CR only, no last end",  "mode,bitrate,days\rsize,512,30\r\rtime,5"},
    {"CR, LF and CRLF mixed", "mode,bitrate,days\rsize,512,30\n\r\ntime,5"},
    {"semicolons",            "mode;bitrate;days\nsize;512;30\n\ntime;5\n"},
    {"header in capitals",    "MODE,Bitrate,DaYs\nsize,512,30\n\ntime,5\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = RunWith({"batch", "-"}, c.input);
    // Equal output also means that the header's capitals and semicolons are not carried over into
    // the columns written.
    EXPECT_EQ(run.status, plain.status);
    EXPECT_EQ(run.out, plain.out);
    EXPECT_EQ(run.err, plain.err);
  }
}

// Lines of any length, around 64 KiB here (the size of an output block), with
// every kind of line end, give what the same rows give with line feeds.
TEST(CliRun, BatchLinesAcrossReadBlocksAreReadWhole) {
  // The two ends differ in what may straddle a block: CRLF can be split between its characters,
  // while after a lone CR the reader must look at the next character to know that no line feed
  // follows.
  for (const char* end : {"\r\n", "\r"}) {
    // The name runs from 96 bytes below 65536 to 24 above it, one byte at a time. The end of the
    // long row, the empty line and the rows after it thus fall on different sides of that
    // boundary.
    for (std::size_t length = 65440; length <= 65560; ++length) {
      // For the lone CR, end[1] is the string's terminating zero, so the test tells the two ends
      // apart without reading past the text.
      SCOPED_TRACE(testing::Message()
                   << "name of " << length << ", ends " << (end[1] ? "CRLF" : "CR"));
      const std::string name(length, 'n');
      const std::string rows[] = {"name,mode,bitrate,days", name + ",size,512,30", "",
                                  "b,time,512,", "c,bitrate,,30"};
      std::string lf;
      std::string other;
      for (const std::string& row : rows) {
        lf += row + "\n";
        other += row + end;
      }
      // The same rows with line feeds give the expected result, so the test needs no copy of the
      // long output.
      const RunResult expected = RunWith({"batch", "-"}, lf);
      const RunResult run = RunWith({"batch", "-"}, other);
      // Compared whole, but not printed: each output holds the long name.
      ASSERT_EQ(run.status, expected.status);
      // A plain comparison inside ASSERT_TRUE prints only the message; ASSERT_EQ would print both
      // texts of more than 64 KiB.
      ASSERT_TRUE(run.out == expected.out) << "the outputs differ";
      ASSERT_EQ(run.err, expected.err);
      ASSERT_NE(expected.err.find("<stdin>:4: "), std::string::npos) << expected.err;
    }
  }
}

// A line longer than the limit fails as one row, reported where it stands
// in the output, and the rows after it are answered; a header that long
// stops the batch. A line of exactly the limit is read whole.
TEST(CliRun, BatchLinesBeyondTheLimitFailAsOneRow) {
  const std::string header = "name,mode,bitrate,days\n";
  // The 12 characters of ",size,512,30" are taken off the limit, so the row comes to exactly the
  // limit. The line feed is not part of that length.
  const std::string fits(cli::kMaxLineBytes - std::string(",size,512,30").size(), 'n');
  const RunResult whole = RunWith({"batch", "-"}, header + fits + ",size,512,30\n");
  EXPECT_EQ(whole.status, cli::kExitOk) << whole.err;

  for (const char* end : {"\n", "\r", "\r\n"}) {
    SCOPED_TRACE(end[0] == '\n' ? "LF" : end[1] ? "CRLF" : "CR");
    // Three times the limit, so the rest of the line has to be skipped over a long stretch before
    // the next row begins.
    const std::string longer(cli::kMaxLineBytes * 3, 'n');
    // An ordinary row stands on each side of the long one: the first must be answered, and the
    // last must be read from its true start. The last one lacks a size, so its message shows the
    // line number it was given.
    const RunResult run = RunWith({"batch", "-"}, header + "a,size,512,30" + end + longer +
                                                      ",size,512,30" + end + "b,time,512," + end);
    EXPECT_EQ(run.status, cli::kExitFailed);
    EXPECT_EQ(run.err,
              "dravelin-cli batch: <stdin>:3: the line is longer than 1048576 bytes\n"
              "dravelin-cli batch: <stdin>:4: the record size is missing: give gb or mb\n"
              "dravelin-cli batch: 2 rows failed\n")
        << run.err.substr(0, 300);
    // The long line must not be echoed in the output. ASSERT also keeps the checks below from
    // printing megabytes when they fail.
    ASSERT_LT(run.out.size(), 4096u);
    // Only the line number and the error are filled in. The cells between them stay empty because
    // the line was not split into columns.
    EXPECT_NE(run.out.find("\n3,,,,,,,,,,,,,,,,,the line is longer than 1048576 bytes\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\n2,a,size,512"), std::string::npos) << run.out;
  }

  // One byte over the limit is enough. Without a header the columns have no names, so no row could
  // be read.
  const RunResult header_too_long =
      RunWith({"batch", "-"}, std::string(cli::kMaxLineBytes + 1, 'm') + "\nsize,512,30\n");
  // This is the status of a refused input, not of failed rows, and not even an output header is
  // written.
  EXPECT_EQ(header_too_long.status, cli::kExitUsage);
  EXPECT_EQ(header_too_long.err,
            "dravelin-cli batch: <stdin>:1: the line is longer than 1048576 bytes\n");
  EXPECT_EQ(header_too_long.out, "");
}

// Input that arrives a line at a time, as typed or piped in: hands out one
// line each time the reader asks, and notes how much output had been
// written by then.
class LineAtATime : public std::streambuf {
 public:
  // Holds only a reference to the output stream, which must therefore outlive this buffer; the
  // lines are moved in and owned.
  LineAtATime(std::vector<std::string> lines, const std::ostringstream& out)
      : lines_(std::move(lines)), out_(out) {}

  // The output's length when each line was asked for.
  const std::vector<std::size_t>& written() const { return written_; }

 protected:
  // The stream calls this when the current line is used up, so each call stands for the reader
  // waiting for more input. The lines must not be empty, since front() is taken and an empty
  // stretch would hand out nothing.
  int_type underflow() override {
    if (next_ == lines_.size()) {
      return traits_type::eof();
    }
    // Noted before the line is handed over, so entry i is the amount of output at the moment line
    // i was asked for.
    written_.push_back(out_.str().size());
    std::string& line = lines_[next_++];
    // The stream reads straight from the stored string. The vector must not change while the
    // buffer is in use, or these pointers would dangle.
    setg(line.data(), line.data(), line.data() + line.size());
    // to_int_type keeps a byte such as 0xFF from turning into the value that means end of input.
    return traits_type::to_int_type(line.front());
  }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  const std::ostringstream& out_;
  std::vector<std::size_t> written_;
};

// Each row is answered before the next line is waited for, not when a block
// of output has filled.
TEST(CliRun, BatchAnswersEachRowBeforeWaitingForTheNext) {
  // Declared before the input buffer because that buffer keeps a reference to it.
  std::ostringstream out;
  std::ostringstream err;
  LineAtATime input({"mode,bitrate,days\n", "size,512,30\n", "time,512,\n", "size,1024,7\n"}, out);
  std::istream in(&input);
  // The row "time,512," gives no size and so fails; a failed row has to appear as promptly as an
  // answered one.
  EXPECT_EQ(cli::RunCli({"batch", "-"}, in, out, err), cli::kExitFailed);
  const std::string text = out.str();
  // Where each output line ends: the header's, then one per row.
  std::vector<std::size_t> ends;
  // Stores the position just after each line feed, which is the length of the output once that
  // line is complete.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
    ends.push_back(at + 1);
  }
  // The header and three rows. With the count of input lines below it, this makes the indexing in
  // the loop valid.
  ASSERT_EQ(ends.size(), 4u) << text;
  ASSERT_EQ(input.written().size(), 4u);
  for (std::size_t row = 1; row < 4; ++row) {
    // Equality asks for exactly the lines answered so far. When the second input line is asked
    // for, the output header must be there already; when the third is, the first row's answer too,
    // and nothing beyond it.
    EXPECT_EQ(input.written()[row], ends[row - 1]) << "output before line " << row + 1;
  }
}

// Output that cannot be written, as on a full disk: every write fails.
class FullOutput : public std::streambuf {
 protected:
  // Both ways of writing are closed. An end-of-file result here, or a count of 0 from xsputn,
  // makes the output stream set its badbit, which is how a full disk shows itself to the program.
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// Input handed out a line at a time, counting the lines asked for.
class CountedLines : public std::streambuf {
 public:
  explicit CountedLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  // The position of the next line is also the number handed out. Asking again after the last line
  // does not raise it.
  std::size_t asked() const { return next_; }

 protected:
  // Hands out one line per call, from the stored string itself, under the same conditions as
  // LineAtATime: lines that are not empty and a vector that does not change.
  int_type underflow() override {
    if (next_ == lines_.size()) {
      return traits_type::eof();
    }
    std::string& line = lines_[next_++];
    setg(line.data(), line.data(), line.data() + line.size());
    return traits_type::to_int_type(line.front());
  }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

// The batch stops at the first write that fails instead of reading the
// rest of its input, whether the input arrives a line at a time or is
// read ahead in blocks.
TEST(CliRun, BatchStopsAtTheFirstFailedWrite) {
  // At 12 bytes a row and 18 for the header, the input is 240018 bytes, several times a 64 KiB
  // block.
  constexpr std::size_t kRows = 20000;  // far more than one block of output
  std::vector<std::string> lines = {"mode,bitrate,days\n"};
  // resize leaves the header in place and fills the rest with copies of the row.
  lines.resize(kRows + 1, "size,512,30\n");
  std::string text;
  for (const std::string& line : lines) {
    text += line;
  }
  struct {
    const char* name;
    std::vector<std::string> args;
    // Selects the buffer, and with it the way of measuring how far the input was read.
    bool piped;  // a line at a time, else read ahead
  } cases[] = {
      {"piped, CSV", {"batch", "-"}, true},
      {"piped, JSON", {"batch", "-", "--json"}, true},
      {"read ahead, CSV", {"batch", "-"}, false},
      {"read ahead, JSON", {"batch", "-", "--json"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FullOutput full;
    std::ostream out(&full);
    std::ostringstream err;
    CountedLines piped(lines);
    std::stringbuf ahead(text, std::ios::in);
    // The cast gives both branches a common type; pointers to two different buffer classes have
    // none that the conditional operator would find.
    std::istream in(c.piped ? static_cast<std::streambuf*>(&piped) : &ahead);
    EXPECT_EQ(cli::RunCli(c.args, in, out, err), cli::kExitFailed);
    // Exactly one line: the failed write is reported once for the run and not again for each row.
    EXPECT_EQ(err.str(), "dravelin-cli: cannot write the output\n");
    if (c.piped) {
      // asked() would equal the number of lines had the batch gone on to the end.
      EXPECT_LT(piped.asked(), lines.size());
    } else {
      // The buffer's read position tells how much was taken from it; it would stand at the text's
      // size if everything had been read.
      EXPECT_LT(ahead.pubseekoff(0, std::ios::cur, std::ios::in), std::streamoff(text.size()));
    }
  }
}

// The header alone decides the separator for the whole file. With a comma in it, a semicolon is
// ordinary text, so "size;30;512" is a single cell. In a file separated by semicolons, a quoted
// cell may still hold one, as "a;b" does.
TEST(CliRun, SemicolonsSeparateOnlyWhenTheHeaderHasNoComma) {
  // clang-format off
  struct { std::string input; std::string row; } const cases[] = {
    {"mode;days;bitrate\nsize;30;512\n",              "2,size,512,1,30,"},
    {"\"mode;x\",days\nsize,30\n",                     "unknown column \"mode;x\""},
    {"mode,days,bitrate\nsize;30;512\n",              "the row has 1 cells; the header names 3"},
    {"name;mode;days;bitrate\n\"a;b\";size;30;512\n", "2,a;b,size,512,1,30,"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const RunResult run = RunWith({"batch", "-"}, c.input);
    // A row of the table expects either an answer or a message, so both streams are searched
    // together.
    EXPECT_NE((run.out + run.err).find(c.row), std::string::npos) << run.out << run.err;
  }
}

// A failed row returns what the file gave, unread: "12abc" stays in its column, and the row that
// is too short keeps the two cells it has. The result columns stay empty. The name column takes
// its title from the file's header, here in lower case.
TEST(CliRun, AFailedRowKeepsItsNameModeAndInputsAsGiven) {
  const std::string input =
      "Label,mode,bitrate,channels,days,gb\n"
      "\"north, gate\",size,12abc,4,30,\n"
      "south,time,0,2.5,,1000\n"
      "east,bitrate\n";
  // A single disk keeps the expected lines short: it adds just the column disks_2000gb.
  const RunResult csv = RunWith({"batch", "-", "--disks", "2000"}, input);
  EXPECT_EQ(csv.status, cli::kExitFailed);
  EXPECT_EQ(csv.out,
            "line,label,mode,bitrate,channels,days,hours,minutes,gb,mb,disks_2000gb,error\n"
            "2,\"north, gate\",size,12abc,4,30,,,,,,\"bitrate: \"\"12abc\"\" is not a number\"\n"
            "3,south,time,0,2.5,,,,1000,,,"
            "cannot calculate the record time: the bitrate is zero (bitrate 0)\n"
            "4,east,bitrate,,,,,,,,,the row has 2 cells; the header names 6\n");
  const RunResult json = RunWith({"batch", "-", "--json"}, input);
  std::istringstream lines(json.out);
  std::string line;
  // The JSON output has no header line, so the first line is already the first row.
  ASSERT_TRUE(std::getline(lines, line));
  const nlohmann::json first = nlohmann::json::parse(line);
  EXPECT_EQ(first["line"], 2);
  EXPECT_EQ(first["label"], "north, gate");
  EXPECT_EQ(first["mode"], "size");
  // The argument is kept as a string, since a text like "12abc" could not be a JSON number.
  EXPECT_EQ(first["inputs"]["bitrate"]["arg"], "12abc");
  EXPECT_EQ(first["inputs"]["days"]["arg"], "30");
  // An empty cell counts as not given and is left out, not written as an empty string.
  EXPECT_FALSE(first["inputs"].contains("gb"));
}

// A batch's CSV output starts no formula from a name or a cell echoed as
// the file gave it; numbers, the program's and the file's, stay numbers.
// The JSON lines keep every text exactly.
TEST(CliRun, BatchCsvTextsStartNoFormula) {
  // clang-format off
  struct { std::string row; std::string csv; std::string name; } const cases[] = {
    {"=1+1,size,512,30",          "2,\"'=1+1\",size,512,1,30,,,158.203,162000,0.158203,\n", "=1+1"},
    {"\"@SUM(1,1)\",size,512,30", "2,\"'@SUM(1,1)\",size,512,1,30,,,158.203,162000,0.158203,\n", "@SUM(1,1)"},
    {"-1+1,size,=2+5,30",
     "2,\"'-1+1\",size,\"'=2+5\",,30,,,,,,\"bitrate: \"\"=2+5\"\" is not a number\"\n", "-1+1"},
    {"gate,+1+1,512,30",
     "2,gate,\"'+1+1\",512,,30,,,,,,\"mode: \"\"+1+1\"\" is not size, time or bitrate\"\n", "gate"},
    {"\"\t=1+1\",size,-3.5,30",    "2,\"'\t=1+1\",size,-3.5,,30,,,,,,"
     "\"bitrate: \"\"-3.5\"\" is negative; quantities cannot be negative\"\n", "\t=1+1"},
    {"-2,size,512,30",            "2,-2,size,512,1,30,,,158.203,162000,0.158203,\n", "-2"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const std::string input = "name,mode,bitrate,days\n" + c.row + "\n";
    // One disk of 1000 GB makes the results easy to check: 512 times 2592000 seconds, over 8 and
    // 1024, is 162000 MB; over 1024 again that is 158.203 GB, and 0.158203 disks.
    const RunResult csv = RunWith({"batch", "-", "--disks", "1000"}, input);
    // Skips the header line; what remains is the one row, compared whole with its line end.
    const std::size_t line = csv.out.find('\n') + 1;
    EXPECT_EQ(csv.out.substr(line), c.csv);
    const RunResult json = RunWith({"batch", "-", "--json"}, input);
    // With one input row the whole output is a single JSON object. The name must come back without
    // the apostrophe that the CSV puts before it.
    EXPECT_EQ(nlohmann::json::parse(json.out)["name"], c.name) << json.out;
  }
}

TEST(CliText, QuotedCutsLongTextsAndEscapesWhatIsNotPrintableUtf8) {
  // Forty characters are the longest text shown whole; one more letter and the dots appear.
  const std::string forty(40, 'a');
  // With the euro sign after 39 letters the limit falls at a character of three bytes. It must be
  // kept whole, as half of it would no longer be UTF-8.
  const std::string xs(39, 'x');
  // clang-format off
  struct { std::string text; std::string quoted; } const cases[] = {
    {"12abc",                  "\"12abc\""},
    {"a\"b\\c",                "\"a\\\"b\\\\c\""},
    {"tab\there\x7f",           "\"tab\\x09here\\x7f\""},
    {forty,                    "\"" + forty + "\""},
    {forty + "b",              "\"" + forty + "...\""},
    {"\xC3\xA9t\xC3\xA9",          "\"\xC3\xA9t\xC3\xA9\""},             // UTF-8 kept
    {xs + "\xE2\x82\xAC" + "x",
     "\"" + xs + "\xE2\x82\xAC...\""},              // cut after a whole character
    {"size\xff",               "\"size\\xff\""},                  // not UTF-8
    {"\xC3",                   "\"\\xc3\""},                      // a cut sequence
    {"\xC0\xAF",               "\"\\xc0\\xaf\""},                // an overlong form
    {"\xED\xA0\x80",           "\"\\xed\\xa0\\x80\""},           // a surrogate
    {"\xF4\x90\x80\x80",       "\"\\xf4\\x90\\x80\\x80\""},      // above U+10FFFF
    {"\xF0\x9F\x92\xBE",       "\"\xF0\x9F\x92\xBE\""},             // U+1F4BE
    {"\xC2\x9B" "2J\xC2\xA0",    "\"\\xc2\\x9b2J\xC2\xA0\""},          // U+009B, a C1 control; U+00A0 kept
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quoted);
    // Bytes that do not form valid UTF-8 are escaped one by one. U+009B is valid but a control
    // character, so its two bytes are escaped too, while U+00A0 right after it is kept.
    EXPECT_EQ(cli::Quoted(c.text), c.quoted);
  }
}

// Texts from outside as a terminal or a text report shows them: control
// characters escaped, nothing quoted, cut only when asked.
TEST(CliText, EscapedShowsNoControlCharacter) {
  // Ten characters over kQuotedLimit, so the same name comes back whole with kWhole and as 40
  // letters and dots with the limit.
  const std::string long_name(50, 'n');
  // clang-format off
  struct { std::string text; std::size_t limit; std::string shown; } const cases[] = {
    {"Gate \"north\" C:\\cams",             kWhole,       "Gate \"north\" C:\\cams"},
    {"\x1b]0;PWNED\x07\x1b[2J",               kWhole,       "\\x1b]0;PWNED\\x07\\x1b[2J"},
    {"Gate\nTotal  forged  999",             kWhole,       "Gate\\x0aTotal  forged  999"},
    {"cr\rtab\tdel\x7f",                     kWhole,       "cr\\x0dtab\\x09del\\x7f"},
    {"\xC2\x9B" "2J \xC3\xA9t\xC3\xA9 \xff",       kWhole,       "\\xc2\\x9b2J \xC3\xA9t\xC3\xA9 \\xff"},
    {long_name,                             kWhole,       long_name},
    {long_name,                             cli::kQuotedLimit, std::string(40, 'n') + "..."},
    {"\x1b\x1b",                              1,            "\\x1b..."},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    // Unlike Quoted, this leaves quotes and backslashes alone. The limit counts the characters of
    // the source and not what they become: with a limit of 1, one escape character still takes
    // four places in the result.
    EXPECT_EQ(cli::Escaped(c.text, c.limit), c.shown);
  }
}

// A text cell never starts a formula in a spreadsheet; a number stays a
// number.
TEST(CliText, CsvTextCellsStartNoFormula) {
  // clang-format off
  struct { std::string cell; std::string field; } const cases[] = {
    {"=1+1",                 "\"'=1+1\""},
    {"+1+1",                 "\"'+1+1\""},
    {"-1+1",                 "\"'-1+1\""},
    {"@SUM(1,1)",            "\"'@SUM(1,1)\""},
    {"=HYPERLINK(\"x\")",    "\"'=HYPERLINK(\"\"x\"\")\""},
    {"\t=1+1",               "\"'\t=1+1\""},
    {"\r=1+1",               "\"'\r=1+1\""},
    {"-",                    "\"'-\""},
    {"-3.5",                 "-3.5"},
    {"+2",                   "+2"},
    {"-1e3",                 "-1e3"},
    {"-.5",                  "-.5"},
    {"-1e",                  "\"'-1e\""},
    {"Gate; north",          "Gate; north"},
    {"north, gate",          "\"north, gate\""},
    {"a=b",                  "a=b"},
    {"",                     ""},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    // AppendCsvText adds to the end of the string, so each row starts with an empty one.
    std::string out;
    // A cell that begins with =, +, -, @, a tab or a carriage return gets an apostrophe and is
    // quoted, unless all of it reads as a number. So "-1e3" stays bare, but "-1e" lacks the digits
    // of its exponent and becomes "'-1e". An equals sign further in, as in "a=b", changes nothing.
    dravelin::text::AppendCsvText(out, c.cell);
    EXPECT_EQ(out, c.field);
  }
}

// A suggestion is made only for a name that is close: a letter missing, added, swapped or in the
// wrong case, or the start of a longer name. "--chan" is four letters short of "--channels" and is
// still found, as an abbreviation.
TEST(CliOptions, AMisspeltOptionGetsTheNearestOne) {
  const std::vector<std::string> names = {"--bitrate", "--days", "--hours",    "--minutes",
                                          "--gb",      "--mb",   "--channels", "--disks",
                                          "--decimal", "--json", "--help"};
  // clang-format off
  struct { std::string typed; std::string nearest; } const cases[] = {
    {"--day",      "--days"},
    {"--channel",  "--channels"},
    {"--chan",     "--channels"},     // an abbreviation
    {"--bitrtae",  "--bitrate"},      // two letters swapped
    {"--gib",      "--gb"},
    {"-json",      "--json"},
    {"--Days",     "--days"},
    {"--dyas",     "--days"},
    {"--x",        ""},
    {"--xyz",      ""},
    {"--colour",   ""},
    {"--",         ""},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // No suggestion is an empty optional, which the table writes as an empty text.
    EXPECT_EQ(cli::NearestName(c.typed, names).value_or(""), c.nearest);
  }
}

// Capacities are kept in GB, with TB in either case counted as 1000. Duplicates are found by value
// and not by spelling, so "2TB" and "2000" clash. The range is checked after the conversion: 1e36
// fits a float, but 1e36TB is 1e39 GB and does not. A comma at the end leaves an empty last entry,
// which is refused.
TEST(CliOptions, DiskListsTakeSpacesUnitsAndEachCapacityOnce) {
  // clang-format off
  struct { std::string list; std::vector<float> capacities; std::string error; } const cases[] = {
    {"2000,4000",            {2000.0f, 4000.0f},         ""},
    {"2TB, 4TB, 8TB",        {2000.0f, 4000.0f, 8000.0f}, ""},
    {" 1.5tb ,500 GB,\t750gb", {1500.0f, 500.0f, 750.0f},  ""},
    {"0.1TB",                {100.0f},                   ""},
    {"2TB,2000",             {}, "--disks: \"2TB\" and \"2000\" are the same capacity; give each capacity once"},
    {"500, 500",             {}, "--disks: \"500\" given twice; give each capacity once"},
    {"2 T B",                {}, "--disks: \"2 T B\" is not a number"},
    {"TB",                   {}, "--disks: \"TB\" is not a number"},
    {"2PB",                  {}, "--disks: \"2PB\" is not a number"},
    {"-2TB",                 {}, "--disks: \"-2TB\" is negative; quantities cannot be negative"},
    {"0TB",                  {}, "--disks: \"0TB\" is zero; a disk capacity must be positive"},
    {"1e36TB",               {}, "--disks: \"1e36TB\" is not finite: it exceeds the largest "
                                 "single-precision number, 3.40282e+038"},
    {"2000,",                {}, "--disks: \"\" is not a number"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    cli::DiskSet disks;
    EXPECT_EQ(cli::ReadDiskList(c.list, "--disks", disks), c.error);
    // For a refused list only the message matters; what the set then holds is not checked.
    if (c.error.empty()) {
      // Compares exact floats in the order of the list, so "0.1TB" has to come out as 100 and not
      // as a neighbour of it.
      EXPECT_EQ(disks.capacitiesGB, c.capacities);
    }
  }
}

TEST(CliRun, JsonLinesStayJsonWhenTheFileIsNotUtf8) {
  const RunResult run = RunWith({"batch", "-", "--json"}, "mode\nsize\xff\n");
  EXPECT_EQ(run.status, cli::kExitFailed);
  // parse throws on a string that is not UTF-8, so a raw 0xFF byte let through would already fail
  // here.
  const nlohmann::json line = nlohmann::json::parse(run.out);
  // The echoed cell gets U+FFFD in place of the bad byte, while the message shows the byte itself
  // as an escape. The original byte can thus still be found in the error.
  EXPECT_EQ(line["mode"], "size\xEF\xBF\xBD");
  EXPECT_EQ(line["error"], "mode: \"size\\xff\" is not size, time or bitrate");
}

TEST(CliRun, AnOutputThatCannotBeWrittenIsAFailure) {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  // The stream is bad before the run starts, so nothing can be written. The same command succeeds
  // with a working stream, which leaves the output as the only reason for the failure.
  out.setstate(std::ios::badbit);
  const int status = cli::RunCli({"size", "--bitrate", "512", "--days", "30"}, in, out, err);
  EXPECT_EQ(status, cli::kExitFailed);
  EXPECT_EQ(err.str(), "dravelin-cli: cannot write the output\n");
}

// A stream buffer whose every write fails as an allocation does: with
// std::bad_alloc, or with std::length_error as a reservation past
// max_size() does.
class FailingAllocation : public std::streambuf {
 public:
  explicit FailingAllocation(bool length) : length_(length) {}

 protected:
  // Needs no return statement because Fail never returns. Both ways of writing throw, so it does
  // not matter which one the stream uses.
  int_type overflow(int_type) override { Fail(); }
  std::streamsize xsputn(const char*, std::streamsize) override { Fail(); }

 private:
  // noreturn tells the compiler that the callers, which promise a value, cannot run past this
  // call.
  [[noreturn]] void Fail() const {
    if (length_) {
      throw std::length_error("vector::reserve");
    }
    throw std::bad_alloc();
  }
  bool length_;
};

// An allocation that fails anywhere in a run is one line on the error
// stream and the status of a refused input, never an abort: here the
// output of a command fails so (the stream rethrows what its buffer
// threw).
TEST(CliRun, AnAllocationThatFailsIsARefusal) {
  // Valid commands that are answered when the output works, so the status can come only from the
  // exception.
  const std::vector<std::string> answer = {"size", "--bitrate", "512", "--days", "30"};
  const std::vector<std::string> json = {"size", "--bitrate", "512", "--days", "30", "--json"};
  struct {
    const char* name;
    std::vector<std::string> args;
    // Both exception types are tried because neither derives from the other: a handler for
    // std::bad_alloc alone would let std::length_error through.
    bool length;  // std::length_error, else std::bad_alloc
  } cases[] = {
      {"the version", {"--version"}, false}, {"the help", {"--help"}, true},
      {"an answer", answer, false},          {"an answer, a reservation", answer, true},
      {"an answer in JSON", json, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FailingAllocation failing(c.length);
    std::istringstream in;
    std::ostream out(&failing);
    // By default a stream catches what its buffer throws and only sets badbit, which would look
    // like a full disk. With badbit in the exception mask it rethrows the original exception, so
    // the program meets the failed allocation itself.
    out.exceptions(std::ios::badbit);
    std::ostringstream err;
    // The status differs from that of an output that cannot be written, which is kExitFailed.
    EXPECT_EQ(cli::RunCli(c.args, in, out, err), cli::kExitUsage);
    EXPECT_EQ(err.str(), "dravelin-cli: out of memory: the input is too large to answer\n");
  }
}

// Every command reads its options alike: a value missing at the end, an
// empty value, a misspelt option.
TEST(CliRun, EveryCommandRefusesItsOptionsInTheSameWords) {
  // clang-format off
  struct { std::vector<std::string> args; std::string err; } const cases[] = {
    {{"size", "--days", "30", "--bitrate"},    "dravelin-cli size: --bitrate: needs a number"},
    {{"time", "--bitrate", "1", "--gb="},      "dravelin-cli time: --gb: \"\" is not a number"},
    {{"batch", "-", "--disks"},                "dravelin-cli batch: --disks: needs a list of disk capacities"},
    {{"plan", "time", "f.json", "--disks"},    "dravelin-cli plan: --disks: needs a number of disks"},
    {{"plan", "time", "f.json", "--usable-tib"}, "dravelin-cli plan: --usable-tib: needs a size in TiB"},
    {{"plan", "size", "f.json", "--html="},    "dravelin-cli plan: --html: needs a file name"},
    {{"plan", "time", "f.json", "--usable-tb", "-1"},
     "dravelin-cli plan: --usable-tb: \"-1\" is negative; quantities cannot be negative"},
    {{"plan", "time", "f.json", "--usable-tb", "1e10"},
     "dravelin-cli plan: --usable-tb: \"1e10\" is more than the largest usable size, 1000000000 TB"},
    {{"bitrate", "--gb", "1", "--day", "3"},   "dravelin-cli bitrate: --day: unknown option; did you mean --days?"},
    {{"plan", "size", "f.json", "--jsn"},      "dravelin-cli plan: --jsn: unknown option; did you mean --json?"},
    {{"plan", "size", "f.json", "--usable"},   "dravelin-cli plan: --usable: unknown option; did you mean --usable-tb?"},
    {{"plan", "size", "f.json", "--colour"},   "dravelin-cli plan: --colour: unknown option; try 'dravelin-cli plan --help'"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    // The plan rows name f.json, but the message expected is about the option. A wrong option is
    // thus reported ahead of anything to do with the file.
    const RunResult run = RunWith(c.args);
    EXPECT_EQ(run.status, cli::kExitUsage);
    EXPECT_EQ(run.err, c.err + "\n");
    // A refused command writes nothing to the normal output, so a script reading it cannot take a
    // message for a result.
    EXPECT_EQ(run.out, "");
  }
}

// Zero shows the line between the first two statuses: a size with bitrate 0 is a product and can
// be answered, while a time with bitrate 0 is a division and fails. A command that is itself wrong
// is refused: an option given twice, even once as "--days 30" and once as "--days=30", a list with
// an empty entry, or a stray word. --help is answered whatever options stand beside it.
TEST(CliRun, ExitStatusesTellAnswerFromFailureFromRefusal) {
  // clang-format off
  struct { std::vector<std::string> args; int status; } const cases[] = {
    {{"size", "--bitrate", "512", "--days", "30"},               cli::kExitOk},
    {{"size", "--bitrate", "0", "--days", "30"},                 cli::kExitOk},
    {{"time", "--gb", "1", "--bitrate", "0"},                    cli::kExitFailed},
    {{"bitrate", "--gb", "1", "--days", "0"},                    cli::kExitFailed},
    {{"size", "--bitrate", "512", "--days"},                     cli::kExitUsage},
    {{"size", "--bitrate", "512", "--days", "30", "--days=30"},  cli::kExitUsage},
    {{"size", "--bitrate", "512", "--days", "30", "--decimal", "--decimal"}, cli::kExitUsage},
    {{"size", "--bitrate", "512", "--days", "30", "--disks", "1", "--disks", "2"}, cli::kExitUsage},
    {{"size", "--bitrate", "512", "--days", "30", "--disks", ""}, cli::kExitUsage},
    {{"size", "--bitrate", "512", "--days", "30", "--disks", "1,"}, cli::kExitUsage},
    {{"size", "--bitrate", "512", "--days", "30", "-"},          cli::kExitUsage},
    {{"size", "--bitrate", "512", "--days", "30", "--"},         cli::kExitUsage},
    {{"batch", "-", "extra"},                                    cli::kExitUsage},
    {{"batch", "--"},                                            cli::kExitUsage},
    {{"--version", "size"},                                      cli::kExitUsage},
    {{"--version"},                                              cli::kExitOk},
    {{"bitrate", "--help", "--bitrate", "1"},                    cli::kExitOk},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Joined only for the trace, so that a failure names the whole command.
    std::string line;
    for (const std::string& arg : c.args) {
      line += " " + arg;
    }
    SCOPED_TRACE(line);
    const RunResult run = RunWith(c.args);
    EXPECT_EQ(run.status, c.status);
    if (c.status == cli::kExitOk) {
      // A success must be silent on the error stream, so that anything there means trouble.
      EXPECT_EQ(run.err, "");
    } else {
      // Exactly one line.
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
      // Unlike a batch, which still prints its rows when some fail, a single command that fails
      // leaves the output empty.
      EXPECT_EQ(run.out, "");
    }
  }
}

}  // namespace
