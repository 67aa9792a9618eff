#include "cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <optional>

#include "cli/cli_text.h"
#include "core/edit_distance.h"

namespace cli {

namespace {

constexpr std::string_view kSizeHelp =
    R"(Usage: dravelin-cli size --bitrate KBPS (--days N | --hours N | --minutes N)
                         [--channels N] [--disks LIST] [--decimal] [--json]

Calculates the record size that the channels need at the bitrate for the
record time, and how many disks that size fills.

Options:
  --bitrate KBPS   bitrate of one channel, in Kbps
  --channels N     number of channels (default 1); a fraction such as 2.5
                   is taken as it is, as the window takes it
  --days N         record time in days,
  --hours N          or in hours,
  --minutes N        or in minutes: give one of the three
)";

constexpr std::string_view kTimeHelp =
    R"(Usage: dravelin-cli time (--gb N | --mb N) --bitrate KBPS
                         [--channels N] [--disks LIST] [--decimal] [--json]

Calculates how long the record size lasts for the channels at the bitrate, in
days, hours and minutes, and how many disks that size fills.

Options:
  --gb N           record size in GB (1 GB = 1024 MB),
  --mb N             or in MB: give one of the two
  --bitrate KBPS   bitrate of one channel, in Kbps
  --channels N     number of channels (default 1); a fraction such as 2.5
                   is taken as it is, as the window takes it
)";

constexpr std::string_view kBitrateHelp =
    R"(Usage: dravelin-cli bitrate (--gb N | --mb N) (--days N | --hours N | --minutes N)
                            [--channels N] [--disks LIST] [--decimal] [--json]

Calculates the bitrate of one channel that fits the channels into the record
size for the record time, and how many disks that size fills.

Options:
  --gb N           record size in GB (1 GB = 1024 MB),
  --mb N             or in MB: give one of the two
  --days N         record time in days,
  --hours N          or in hours,
  --minutes N        or in minutes: give one of the three
  --channels N     number of channels (default 1); a fraction such as 2.5
                   is taken as it is, as the window takes it
)";

constexpr std::string_view kBatchHelp =
    R"(Usage: dravelin-cli batch FILE [--disks LIST] [--decimal] [--json]

Answers the scenarios of a CSV file (FILE, or - for standard input), one per
row, and writes a CSV of the results to standard output.

The first line names the columns, in any case and order: mode, any of
bitrate, channels, days, hours, minutes, gb and mb, and optionally name (or
label), which is carried into the output. Cells are separated by commas, or
by semicolons when the first line has semicolons and no comma. Each row gives
a mode (size, time or bitrate) and the quantities that mode needs, as the
command of that name takes them; an empty cell gives nothing. Cells may be
quoted; spaces around them are dropped. Lines may end in LF, CRLF or CR;
empty lines are ignored.

The output has the columns line, name (when the file has one), mode,
bitrate, channels, days, hours, minutes, gb, mb, one disks_<capacity>gb
column per disk capacity, and error. A row that cannot be answered is
reported on standard error with its line number, and in the output with its
cells as given and its error; the other rows go on, and the exit status is 1.

Options:
)";

constexpr std::string_view kDisksHelp =
    R"(  --disks LIST     count disks of these capacities instead of
                   160,250,320,400,500,750,1000: in GB, or in TB with a TB
                   suffix (1 TB = 1000 GB), separated by commas, each once:
                   "2000,4000" or "2TB, 4TB"
  --decimal        count a GB of disk capacity as 10^9 bytes, as disks are
                   sold, instead of the window's 1024 MB
)";

constexpr std::string_view kNumbersHelp =
    R"(
Numbers are written as 512, 91.3, .5 or 1e3: no minus sign, no spaces,
nothing after the number. Each is rounded to single precision, as the window
rounds a typed value, and the answers are shown as the window shows them.
The units are the window's: 1 Kbps = 1024 bit/s, 1 MB = 1024 x 1024 bytes,
1 GB = 1024 MB.
)";

// The help of each mode's command, indexed by CalcMode.
constexpr std::string_view kModeHelp[] = {kSizeHelp, kTimeHelp, kBitrateHelp};

// Adds an option that takes one value per use and keeps every use's value,
// so that a repeated option can be refused with both values.
void AddValueOption(CLI::App& parser, const std::string& name, std::vector<std::string>& values) {
  parser.add_option(name, values)
      ->expected(1)
      ->allow_extra_args(false)
      ->take_all()
      ->type_name("value");
}

// An option as an error message names it: as typed when it is a plain word,
// quoted otherwise.
std::string OptionText(std::string_view option) {
  const bool plain =
      option.size() <= kQuotedLimit && std::all_of(option.begin(), option.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
      });
  return plain ? std::string(option) : Quoted(option);
}

// "--day: unknown option; did you mean --days?" when NearestName finds an
// option of the command near `option`, otherwise a pointer to the help.
std::string UnknownOption(std::string_view option, const std::vector<std::string>& known,
                          std::string_view command) {
  std::string message = OptionText(option) + ": unknown option; ";
  if (const std::optional<std::string> nearest = NearestName(option, known)) {
    return message + "did you mean " + *nearest + "?";
  }
  return message + "try 'dravelin-cli " + std::string(command) + " --help'";
}

using dravelin::text::Trimmed;

// Whether `text` ends with `suffix`, ignoring the case of ASCII letters.
bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) {
    return false;
  }
  const std::string_view end = text.substr(text.size() - suffix.size());
  return std::equal(end.begin(), end.end(), suffix.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

std::optional<std::string> NearestName(std::string_view typed,
                                       const std::vector<std::string>& names) {
  const std::string_view word = typed.substr(typed.find_first_not_of('-') == std::string_view::npos
                                                 ? typed.size()
                                                 : typed.find_first_not_of('-'));
  std::optional<std::string> best;
  std::size_t bestDistance = 0;
  for (const std::string& name : names) {
    const std::string_view candidate =
        std::string_view(name).substr(std::min(name.find_first_not_of('-'), name.size()));
    std::size_t distance = EditDistance(word, candidate);
    if (word.size() >= 3 && candidate.starts_with(word)) {
      distance = 1;  // an abbreviation
    }
    if (distance <= 2 && 2 * distance <= word.size() && (!best || distance < bestDistance)) {
      best = name;
      bestDistance = distance;
    }
  }
  return best;
}

std::string_view CommandName(const Options& options) {
  return options.batch ? "batch" : ModeName(options.scenario.mode);
}

void WriteHelp(std::ostream& out, const Options& options) {
  out << (options.batch ? kBatchHelp : kModeHelp[static_cast<std::size_t>(options.scenario.mode)]);
  out << kDisksHelp;
  if (options.batch) {
    out << "  --json           write one JSON object per row instead of CSV\n";
  } else {
    out << "  --json           print one JSON object instead of the table\n";
  }
  out << "  --help           show this help\n" << kNumbersHelp;
}

std::string ParseOptions(const std::vector<std::string>& args, Options& options) {
  CLI::App parser;
  parser.set_help_flag();  // help is answered before the options are read
  parser.allow_extras();   // and unknown arguments are refused below, in this program's words
  parser.allow_windows_style_options(false);  // "/path" is a file, not an option
  std::array<std::vector<std::string>, kQuantityCount> quantities;
  if (!options.batch) {
    for (int q = 0; q < kQuantityCount; ++q) {
      AddValueOption(parser, NameOf(static_cast<Quantity>(q), Naming::Option),
                     quantities[static_cast<std::size_t>(q)]);
    }
  }
  std::vector<std::string> diskLists;
  AddValueOption(parser, "--disks", diskLists);
  // Every option of the command, for the suggestion on a misspelt one.
  std::vector<std::string> known = {"--disks", "--decimal", "--json", "--help"};
  if (!options.batch) {
    for (int q = 0; q < kQuantityCount; ++q) {
      known.push_back(NameOf(static_cast<Quantity>(q), Naming::Option));
    }
  }
  const CLI::Option* decimal = parser.add_flag("--decimal");
  const CLI::Option* json = parser.add_flag("--json");
  std::vector<std::string> files;
  if (options.batch) {
    parser.add_option("FILE", files);
  }
  try {
    parser.parse(std::vector<std::string>(args.rbegin(), args.rend() - 1));
  } catch (const CLI::ParseError& error) {
    return error.what();
  }

  // The quantities first, as the values they take may look like options.
  for (int i = 0; i < kQuantityCount; ++i) {
    const auto q = static_cast<Quantity>(i);
    const std::vector<std::string>& texts = quantities[static_cast<std::size_t>(i)];
    if (texts.empty()) {
      continue;
    }
    const std::string name = NameOf(q, Naming::Option);
    const NumberReading reading = ReadNumber(texts[0]);
    if (reading.problem != NumberProblem::None) {
      return DescribeProblem(name, texts[0], reading.problem);
    }
    if (texts.size() > 1) {
      return name + " given twice (" + Quoted(texts[0]) + " and " + Quoted(texts[1]) + ")";
    }
    options.scenario.Arg(q) = Argument{texts[0], reading.value};
  }
  if (!diskLists.empty()) {
    std::string error = ReadDiskList(diskLists[0], "--disks", options.disks);
    if (!error.empty()) {
      return error;
    }
    if (diskLists.size() > 1) {
      return "--disks given twice";
    }
  }
  for (const auto& [flag, name] : {std::pair{decimal, "--decimal"}, std::pair{json, "--json"}}) {
    if (flag->count() > 1) {
      return std::string(name) + " given twice";
    }
    // A flag's result is "true", or the value given as in --json=yes.
    if (flag->count() == 1 && flag->results().front() != "true") {
      return std::string(name) + " takes no value";
    }
  }
  const std::vector<std::string> extras = parser.remaining();
  if (!extras.empty()) {
    const std::string& arg = extras.front();
    if (!arg.starts_with("--") || arg == "--") {
      return "unexpected argument " + Quoted(arg);
    }
    const std::string option = arg.substr(0, arg.find('='));
    if (options.batch && QuantityNamed(std::string_view(option).substr(2))) {
      return option + " does not apply to batch: give it as a column of the file";
    }
    return UnknownOption(option, known, CommandName(options));
  }
  if (files.size() > 1) {
    return "unexpected argument " + Quoted(files[1]);
  }
  options.disks.convention = decimal->count() > 0 ? GbConvention::Decimal : GbConvention::Binary;
  options.json = json->count() > 0;

  if (!options.batch) {
    return CheckScenario(options.scenario, Naming::Option);
  }
  if (files.empty()) {
    return "the scenario file is missing: give FILE, or - for standard input";
  }
  options.file = files[0];
  return {};
}

std::string ReadDiskList(std::string_view list, std::string_view name, DiskSet& disks) {
  std::vector<float> capacities;
  std::vector<std::string_view> items;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    const std::string_view item = Trimmed(list.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    const bool terabytes = EndsWithNoCase(item, "TB");
    const std::string_view number =
        terabytes || EndsWithNoCase(item, "GB") ? Trimmed(item.substr(0, item.size() - 2)) : item;
    NumberReading reading = ReadNumber(number);
    if (reading.problem == NumberProblem::None && terabytes) {
      // The number of TB, read to double precision, times 1000, rounded once
      // to single precision.
      reading.value =
          static_cast<float>(std::strtod(std::string(number).c_str(), nullptr) * 1000.0);
      if (!std::isfinite(reading.value)) {
        reading.problem = NumberProblem::NotFinite;
      }
    }
    if (reading.problem != NumberProblem::None) {
      return DescribeProblem(name, item, reading.problem);
    }
    if (reading.value == 0.0f) {
      return std::string(name) + ": " + Quoted(item) + " is zero; a disk capacity must be positive";
    }
    const auto same = std::find(capacities.begin(), capacities.end(), reading.value);
    if (same != capacities.end()) {
      const std::string_view first = items[static_cast<std::size_t>(same - capacities.begin())];
      return std::string(name) + ": " +
             (first == item ? Quoted(item) + " given twice"
                            : Quoted(first) + " and " + Quoted(item) + " are the same capacity") +
             "; give each capacity once";
    }
    capacities.push_back(reading.value);
    items.push_back(item);
    if (comma == std::string_view::npos) {
      break;
    }
    start = comma + 1;
  }
  disks.capacitiesGB = std::move(capacities);
  return {};
}

}  // namespace cli
