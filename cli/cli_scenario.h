#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/calc_values.h"

namespace cli {

// The quantities a scenario can give, in the order of the window's fields
// 1003 to 1009: Quantity q is the value of field IDC_BITRATE + q.
enum class Quantity : int { Bitrate, Days, Hours, Minutes, SizeGB, SizeMB, Channels };
inline constexpr int kQuantityCount = 7;

// The order in which quantities are listed in every output: table, JSON, CSV.
inline constexpr std::array<Quantity, kQuantityCount> kDisplayOrder = {
    Quantity::Bitrate, Quantity::Channels, Quantity::Days,  Quantity::Hours,
    Quantity::Minutes, Quantity::SizeGB,   Quantity::SizeMB};

struct QuantityInfo {
  std::string_view name;   // option name without "--", CSV column and JSON key
  std::string_view label;  // row label of the table
  std::string_view unit;   // unit shown after the value; empty for the channel count
};
const QuantityInfo& Info(Quantity q);

// The quantity whose option or column is `name` ("bitrate", "gb", ...).
std::optional<Quantity> QuantityNamed(std::string_view name);

// The record field that holds quantity q.
float& RecordValue(CCalcValues& values, Quantity q);
float RecordValue(const CCalcValues& values, Quantity q);

// "size", "time" and "bitrate": the command names of the three modes.
std::string_view ModeName(CalcMode mode);
std::optional<CalcMode> ModeNamed(std::string_view name);
// The caption of the mode's radio in the window: "Calculate Record Size", ...
std::string_view ModeTitle(CalcMode mode);

// Why a number text was refused; None when it was accepted.
enum class NumberProblem { None, NotANumber, TooLong, Negative, NotFinite };

struct NumberReading {
  NumberProblem problem = NumberProblem::None;
  float value = 0.0f;  // valid only when problem is None
};

// Reads one quantity text strictly. The whole text must be a number: an
// optional "+" or "-", digits with an optional "." (at least one digit in
// all), then optionally "e" or "E", an optional sign and at least one digit.
// No white space, nothing after the number. A text the window would cut
// short (longer than kFieldTextLimit) is TooLong; a text with a "-" sign,
// "-0" included, is Negative. The value is ParseValue's, so it is rounded to
// single precision exactly as a field text is; one that becomes an infinity
// is NotFinite. A number too small for single precision becomes 0.
NumberReading ReadNumber(std::string_view text);

// Whether `text` has the strict number form that ReadNumber asks for.
bool IsNumberText(std::string_view text);

// One line describing a refused text: `<name>: "<text>" is not a number`,
// and so on for the other problems. `name` is "--bitrate" or "bitrate".
std::string DescribeProblem(std::string_view name, std::string_view text, NumberProblem problem);

// `text` in double quotes, with quotes, backslashes and control characters
// escaped, so that an error message stays on one line.
std::string Quoted(std::string_view text);

// A given quantity: its text as given and its value as the window reads it.
struct Argument {
  std::string text;
  float value = 0.0f;
};

// One question: the mode and the quantities given for it.
struct Scenario {
  CalcMode mode = CalcMode::RecordSize;
  std::array<std::optional<Argument>, kQuantityCount> args;

  const std::optional<Argument>& Arg(Quantity q) const { return args[static_cast<int>(q)]; }
  std::optional<Argument>& Arg(Quantity q) { return args[static_cast<int>(q)]; }
};

// How errors name a quantity: "--bitrate" on the command line, "bitrate" in
// a batch file, where it is a column.
enum class Naming { Option, Column };
std::string NameOf(Quantity q, Naming naming);

// Checks that the scenario gives what its mode needs and nothing it does not
// use: size needs the bitrate and one duration; time needs the bitrate and
// one size; bitrate needs one size and one duration; the channel count is
// optional (1, as in the window). Returns a one-line message, or an empty
// string when the scenario is complete.
std::string CheckScenario(const Scenario& scenario, Naming naming);

// The disks to count: their capacities in GB and the size of a GB.
struct DiskSet {
  std::vector<float> capacitiesGB;
  bool decimal = false;  // 1 GB = 10^9 bytes instead of 1024 MB
};

// The window's seven capacities, 160 to 1000 GB, in binary GB.
DiskSet StandardDisks();

// Reads a comma-separated list of capacities in GB, each a number by
// ReadNumber's rules and not zero. Returns an error message (naming `name`
// and the offending item) or an empty string.
std::string ReadDiskList(std::string_view list, std::string_view name, DiskSet& disks);

// The outcome of one scenario.
struct Answer {
  CCalcValues values;        // the record after the calculation
  bool completed = false;    // false: the calculation stopped at a zero input
  std::string failure;       // when not completed: which input was zero
  std::vector<float> disks;  // one count per capacity of the disk set
};

// Fills a record as the window does after its OK command's save exchange
// (the given values, m_nTimeSource and m_nSizeSource for the given duration
// and size, the channel count 1 unless given), runs the mode's calculation
// and counts the disks with core's DiskCount (for the standard binary set, these are
// the record's own m_fHdd). The scenario must have passed CheckScenario.
Answer Calculate(const Scenario& scenario, const DiskSet& disks, Naming naming);

// FormatValue's text of a value, as the window shows it, in ASCII.
std::string ValueText(float value);

}  // namespace cli
