#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/calc_values.h"
#include "core/storage_calc.h"

namespace cli {

// The quantities a scenario can give, in the order of the window's fields
// from IDC_BITRATE to IDC_CHANNELS: Quantity q is the value of field
// IDC_BITRATE + q.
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
  GbConvention convention = GbConvention::Binary;
};

// The window's seven capacities, 160 to 1000 GB, in binary GB.
DiskSet StandardDisks();

// The outcome of one scenario.
struct Answer {
  CCalcValues values;        // the record after the calculation
  bool completed = false;    // false: the calculation stopped at a zero input
  std::string failure;       // when not completed: which input was zero, as given
  std::vector<float> disks;  // one count per capacity of the disk set
};

// Fills a record as the window does after its OK command's save exchange
// (the given values, m_nTimeSource and m_nSizeSource for the given duration
// and size, the channel count 1 unless given), runs the mode's calculation
// and counts the disks with DiskCount from the size the window counts from:
// the calculated GB for size, the given GB or MB otherwise (for the standard
// binary set, these are the record's own m_fHdd). The scenario must have
// passed CheckScenario.
Answer Calculate(const Scenario& scenario, const DiskSet& disks, Naming naming);

}  // namespace cli
