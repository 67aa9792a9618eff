#include "cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <array>
#include <cstddef>

#include "cli/cli_text.h"

namespace cli {

namespace {

constexpr std::string_view kSizeHelp =
    R"(Usage: dravelin-cli size --bitrate KBPS (--days N | --hours N | --minutes N)
                         [--channels N] [--disks LIST] [--decimal] [--json]

Calculates the record size that the channels need at the bitrate for the
record time, and how many disks that size fills.

Options:
  --bitrate KBPS   bitrate of one channel, in Kbps
  --channels N     number of channels (default 1)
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
  --channels N     number of channels (default 1)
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
  --channels N     number of channels (default 1)
)";

constexpr std::string_view kBatchHelp =
    R"(Usage: dravelin-cli batch FILE [--disks LIST] [--decimal] [--json]

Answers the scenarios of a CSV file (FILE, or - for standard input), one per
row, and writes a CSV of the results to standard output.

The first line names the columns: mode, and any of bitrate, channels, days,
hours, minutes, gb and mb, in any order. Each row gives a mode (size, time or
bitrate) and the quantities that mode needs, as the command of that name
takes them; an empty cell gives nothing. Cells may be quoted; spaces around
them are dropped. Empty lines are ignored.

The output has the columns line, mode, bitrate, channels, days, hours,
minutes, gb, mb, one disks_<capacity>gb column per disk capacity, and error.
A row that cannot be answered is reported on standard error with its line
number and in the output with its error; the other rows go on, and the exit
status is 1.

Options:
)";

constexpr std::string_view kDisksHelp =
    R"(  --disks LIST     count disks of these capacities in GB, comma separated,
                   instead of 160,250,320,400,500,750,1000
  --decimal        count a GB of disk capacity as 10^9 bytes, as disks are
                   sold, instead of the window's 1024 MB
)";

constexpr std::string_view kNumbersHelp =
    R"(
Numbers are written as 512, 91.3, .5 or 1e3: no minus sign, no spaces,
nothing after the number. Each is rounded to single precision, as the window
rounds a typed value, and the answers are shown as the window shows them.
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

}  // namespace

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
    return "unknown option " + Quoted(option);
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
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    const std::string_view item = list.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const NumberReading reading = ReadNumber(item);
    if (reading.problem != NumberProblem::None) {
      return DescribeProblem(name, item, reading.problem);
    }
    if (reading.value == 0.0f) {
      return std::string(name) + ": " + Quoted(item) + " is zero; a disk capacity must be positive";
    }
    capacities.push_back(reading.value);
    if (comma == std::string_view::npos) {
      break;
    }
    start = comma + 1;
  }
  disks.capacitiesGB = std::move(capacities);
  return {};
}

}  // namespace cli
