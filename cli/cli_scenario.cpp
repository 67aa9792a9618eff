/*
 * Turns a question given as optional arguments, one slot per Quantity, into either a one-line
 * error or a calculated record with disk counts. CheckScenario comes first: Calculate relies on it
 * for at most one duration, at most one size and the inputs its mode needs. Calculate then copies
 * the arguments into the record by field id, sets the source selectors, runs the mode's
 * calculation and either counts disks or lets StopText explain the zero input. Errors name
 * quantities through NameOf, so the caller's Naming fixes their wording.
 */
#include "cli/cli_scenario.h"

#include <cstddef>

#include "cli/cli_text.h"
#include "core/field_ids.h"

namespace cli {

namespace {

// clang-format off
constexpr std::array<QuantityInfo, kQuantityCount> kQuantities = {{
  {"bitrate",  "Bitrate",     "Kbps"},
  {"days",     "Record time", "days"},
  {"hours",    "Record time", "hours"},
  {"minutes",  "Record time", "minutes"},
  {"gb",       "Record size", "GB"},
  {"mb",       "Record size", "MB"},
  {"channels", "Channels",    ""},
}};
// clang-format on

constexpr std::array<Quantity, 3> kDurations = {Quantity::Days, Quantity::Hours, Quantity::Minutes};
// The order within a group decides which quantity front() gives and how messages list them, here
// GB before MB.
constexpr std::array<Quantity, 2> kSizes = {Quantity::SizeGB, Quantity::SizeMB};

// Some of the quantities of a group of at most three, in order.
class QuantityList {
 public:
  // Has no bounds check of its own: GivenAmong's static_assert keeps a group within the three
  // slots, and CheckScenario adds a lone bitrate to an empty list.
  void push_back(Quantity q) { items_[count_++] = q; }
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  Quantity operator[](std::size_t i) const { return items_[i]; }
  // On an empty list this yields Quantity 0, the bitrate, because items_ is zero-initialized;
  // callers must know that something was given.
  Quantity front() const { return items_[0]; }

 private:
  std::array<Quantity, 3> items_{};
  std::size_t count_ = 0;
};

// The given quantities among `group`, in order.
template <std::size_t N>
QuantityList GivenAmong(const Scenario& scenario, const std::array<Quantity, N>& group) {
  static_assert(N <= 3);
  QuantityList given;
  for (Quantity q : group) {
    if (scenario.Arg(q)) {
      given.push_back(q);
    }
  }
  return given;
}

// "--days, --hours or --minutes"
template <std::size_t N>
std::string Alternatives(const std::array<Quantity, N>& group, Naming naming) {
  std::string text;
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) {
      // With three names the separators are ", " before the second and " or " before the last;
      // with two names only " or " appears.
      text += i + 1 == N ? " or " : ", ";
    }
    text += NameOf(group[i], naming);
  }
  return text;
}

// "--bitrate 0": the quantity's name and its text as given (a number text,
// so ASCII), cut as Quoted cuts a text.
std::string GivenText(const Scenario& scenario, Quantity q, Naming naming) {
  // Dereferences the argument unchecked, so q must have been given. The zero reports meet this:
  // CheckScenario requires the bitrate or duration that the mode divides by, and a channel count
  // not given is 1, not 0.
  const std::string& text = scenario.Arg(q)->text;
  return NameOf(q, naming) + " " +
         (text.size() > kQuotedLimit ? text.substr(0, kQuotedLimit) + "..." : text);
}

// Why the scenario's calculation stopped, naming the zero input as given:
// "cannot calculate the record time: the bitrate is zero (--bitrate 0)".
std::string StopText(const Scenario& scenario, CalcStop stop, Naming naming) {
  // Two openings suffice because CalculateRecordSize never stops.
  std::string text = scenario.mode == CalcMode::RecordTime ? "cannot calculate the record time: "
                                                           : "cannot calculate the bitrate: ";
  switch (stop) {
    case CalcStop::ZeroBitrate:
      return text + "the bitrate is zero (" + GivenText(scenario, Quantity::Bitrate, naming) + ")";
    case CalcStop::ZeroChannels:
      return text + "the channel count is zero (" +
             GivenText(scenario, Quantity::Channels, naming) + ")";
    case CalcStop::ZeroDuration:
      return text + "the record time is zero (" +
             GivenText(scenario, GivenAmong(scenario, kDurations).front(), naming) + ")";
    case CalcStop::None:
      break;
  }
  return text;
}

}  // namespace

const QuantityInfo& Info(Quantity q) {
  // The enumerators count up from 0 in the table's order, so reordering either one alone would
  // attach the wrong names and units.
  return kQuantities[static_cast<std::size_t>(q)];
}

std::optional<Quantity> QuantityNamed(std::string_view name) {
  for (int i = 0; i < kQuantityCount; ++i) {
    if (kQuantities[static_cast<std::size_t>(i)].name == name) {
      return static_cast<Quantity>(i);
    }
  }
  return std::nullopt;
}

float& RecordValue(CCalcValues& values, Quantity q) {
  // The pointer is not null for the seven quantities: SizeGB is 4, and 1003 + 4 is 1007,
  // IDC_SIZE_GB.
  return *FieldValue(values, IDC_BITRATE + static_cast<int>(q));
}

float RecordValue(const CCalcValues& values, Quantity q) {
  return *FieldValue(values, IDC_BITRATE + static_cast<int>(q));
}

std::string_view ModeName(CalcMode mode) {
  switch (mode) {
    case CalcMode::RecordSize:
      return "size";
    case CalcMode::RecordTime:
      return "time";
    case CalcMode::Bitrate:
      return "bitrate";
  }
  // Reached only by a CalcMode value outside the three enumerators, which its fixed underlying
  // type allows.
  return "";
}

std::optional<CalcMode> ModeNamed(std::string_view name) {
  for (CalcMode mode : {CalcMode::RecordSize, CalcMode::RecordTime, CalcMode::Bitrate}) {
    if (ModeName(mode) == name) {
      return mode;
    }
  }
  return std::nullopt;
}

std::string NameOf(Quantity q, Naming naming) {
  std::string name = naming == Naming::Option ? "--" : "";
  name += Info(q).name;
  return name;
}

// Only the first fault found is returned: inapplicable inputs, then duplicates, then missing ones.
// A size question with a GB value and no bitrate therefore complains about the GB value.
std::string CheckScenario(const Scenario& scenario, Naming naming) {
  const CalcMode mode = scenario.mode;
  // What the mode calculates cannot be given.
  QuantityList unused;
  switch (mode) {
    case CalcMode::RecordSize:
      unused = GivenAmong(scenario, kSizes);
      break;
    case CalcMode::RecordTime:
      unused = GivenAmong(scenario, kDurations);
      break;
    case CalcMode::Bitrate:
      if (scenario.Arg(Quantity::Bitrate)) {
        unused.push_back(Quantity::Bitrate);
      }
      break;
  }
  if (!unused.empty()) {
    std::string_view what = mode == CalcMode::RecordSize   ? "the record size"
                            : mode == CalcMode::RecordTime ? "the record time"
                                                           : "the bitrate";
    return NameOf(unused.front(), naming) + " does not apply to " + std::string(ModeName(mode)) +
           ": it calculates " + std::string(what);
  }

  const QuantityList durations = GivenAmong(scenario, kDurations);
  if (durations.size() > 1) {
    return NameOf(durations[0], naming) + " and " + NameOf(durations[1], naming) +
           " both given; give one record time";
  }
  const QuantityList sizes = GivenAmong(scenario, kSizes);
  if (sizes.size() > 1) {
    return NameOf(sizes[0], naming) + " and " + NameOf(sizes[1], naming) +
           " both given; give one record size";
  }

  // Each mode leaves out exactly the input it calculates. The channel count is not tested, since
  // the record's default of 1 serves.
  const bool needsBitrate = mode != CalcMode::Bitrate;
  const bool needsDuration = mode != CalcMode::RecordTime;
  const bool needsSize = mode != CalcMode::RecordSize;
  if (needsBitrate && !scenario.Arg(Quantity::Bitrate)) {
    return NameOf(Quantity::Bitrate, naming) + " is missing";
  }
  if (needsSize && sizes.empty()) {
    return "the record size is missing: give " + Alternatives(kSizes, naming);
  }
  if (needsDuration && durations.empty()) {
    return "the record time is missing: give " + Alternatives(kDurations, naming);
  }
  return {};
}

DiskSet StandardDisks() {
  DiskSet disks;
  for (double capacity : kHddCapacitiesGB) {
    disks.capacitiesGB.push_back(static_cast<float>(capacity));
  }
  return disks;
}

Answer Calculate(const Scenario& scenario, const DiskSet& disks, Naming naming) {
  Answer answer;
  CCalcValues& v = answer.values;
  v.m_nMode = scenario.mode;
  // A quantity not given keeps the record's default: 1 for the channels, 0 for the others.
  for (int i = 0; i < kQuantityCount; ++i) {
    const auto q = static_cast<Quantity>(i);
    if (scenario.Arg(q)) {
      RecordValue(v, q) = scenario.Arg(q)->value;
    }
  }
  // In time mode no duration is given, so the source stays None; CalculateRecordTime does not read
  // it.
  if (scenario.Arg(Quantity::Days)) {
    v.m_nTimeSource = TimeSource::Days;
  } else if (scenario.Arg(Quantity::Hours)) {
    v.m_nTimeSource = TimeSource::Hours;
  } else if (scenario.Arg(Quantity::Minutes)) {
    v.m_nTimeSource = TimeSource::Minutes;
  }
  if (scenario.Arg(Quantity::SizeGB)) {
    v.m_nSizeSource = SizeSource::Gigabytes;
  } else if (scenario.Arg(Quantity::SizeMB)) {
    v.m_nSizeSource = SizeSource::Megabytes;
  }

  CalcResult result;
  switch (scenario.mode) {
    case CalcMode::RecordSize:
      result = CalculateRecordSize(v);
      break;
    case CalcMode::RecordTime:
      result = CalculateRecordTime(v);
      break;
    case CalcMode::Bitrate:
      result = CalculateBitrate(v);
      break;
  }
  answer.completed = static_cast<bool>(result);
  // On a stop the disk list stays empty, while the record keeps its inputs and any disk counts
  // already refreshed.
  if (!answer.completed) {
    answer.failure = StopText(scenario, result.stop, naming);
    return answer;
  }
  // The size the window counts disks from: the record size it has just
  // calculated in GB, or the size that was given.
  const bool inGB =
      scenario.mode == CalcMode::RecordSize || v.m_nSizeSource == SizeSource::Gigabytes;
  // The mode test matters because size mode leaves m_nSizeSource at None: without it the MB value
  // would be chosen, not the GB value that FillHddCounts used.
  const float diskSize = inGB ? v.m_fSizeGB : v.m_fSizeMB;
  const SizeSource diskUnit = inGB ? SizeSource::Gigabytes : SizeSource::Megabytes;
  answer.disks.reserve(disks.capacitiesGB.size());
  for (float capacity : disks.capacitiesGB) {
    answer.disks.push_back(DiskCount(diskSize, diskUnit, capacity, disks.convention));
  }
  return answer;
}

}  // namespace cli
