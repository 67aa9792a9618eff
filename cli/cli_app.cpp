#include "cli/cli_app.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

#include "cli/cli_output.h"
#include "cli/cli_scenario.h"

#ifndef DRAVELIN_VERSION
#error "DRAVELIN_VERSION must be defined by the build"
#endif

namespace cli {

namespace {

constexpr std::string_view kProgram = "dravelin-cli";

constexpr std::string_view kMainHelp =
    R"(Usage: dravelin-cli COMMAND [OPTIONS]

Plans the disk storage of a multi-channel recorder, with the arithmetic and
the number texts of the Dravelin window.

Commands:
  size      record size from bitrate, channels and record time
  time      record time from record size, bitrate and channels
  bitrate   bitrate per channel from record size, record time and channels
  batch     many scenarios from a CSV file

  dravelin-cli COMMAND --help   shows the options of a command
  dravelin-cli --version        shows the version

Exit status: 0 answered; 1 the calculation could not complete (an input it
divides by is zero) or a batch row failed; 2 the command line was refused.
)";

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

struct Options {
  bool batch = false;  // the batch command; otherwise scenario.mode names the command
  Scenario scenario;
  DiskSet disks = StandardDisks();
  bool disksGiven = false;
  bool decimalGiven = false;
  bool json = false;
  std::optional<std::string> file;
};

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

// Reads the options after the command into `options`; returns an error
// message, or an empty string.
std::string ParseOptions(const std::vector<std::string>& args, Options& options) {
  const bool batch = options.batch;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!arg.starts_with("--") || arg == "--") {
      if (batch && !options.file && arg != "--") {
        options.file = arg;
        continue;
      }
      return "unexpected argument " + Quoted(arg);
    }
    const std::size_t equals = arg.find('=');
    const std::string option = arg.substr(0, equals);
    const std::string_view name = std::string_view(option).substr(2);
    std::optional<std::string> value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    }

    if (name == "decimal" || name == "json") {
      if (value) {
        return option + " takes no value";
      }
      bool& flag = name == "json" ? options.json : options.decimalGiven;
      if (flag) {
        return option + " given twice";
      }
      flag = true;
      continue;
    }

    const std::optional<Quantity> quantity = QuantityNamed(name);
    if (!quantity && name != "disks") {
      return "unknown option " + Quoted(option);
    }
    if (quantity && batch) {
      return option + " does not apply to batch: give it as a column of the file";
    }
    if (!value) {
      if (i + 1 == args.size()) {
        return option + " needs a value";
      }
      value = args[++i];
    }

    if (!quantity) {
      if (options.disksGiven) {
        return option + " given twice";
      }
      options.disksGiven = true;
      std::string error = ReadDiskList(*value, option, options.disks);
      if (!error.empty()) {
        return error;
      }
      continue;
    }
    std::optional<Argument>& slot = options.scenario.Arg(*quantity);
    if (slot) {
      return option + " given twice (" + Quoted(slot->text) + " and " + Quoted(*value) + ")";
    }
    const NumberReading reading = ReadNumber(*value);
    if (reading.problem != NumberProblem::None) {
      return DescribeProblem(option, *value, reading.problem);
    }
    slot = Argument{*value, reading.value};
  }
  options.disks.decimal = options.decimalGiven;
  if (batch && !options.file) {
    return "the scenario file is missing: give FILE, or - for standard input";
  }
  if (!batch) {
    return CheckScenario(options.scenario, Naming::Option);
  }
  return {};
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Splits one CSV line into its cells: separated by commas, each trimmed of
// spaces and tabs; a cell in double quotes keeps what the quotes hold, with
// "" for a quote. Returns an error message, or an empty string.
std::string SplitCsvLine(std::string_view line, std::vector<std::string>& cells) {
  cells.clear();
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
      ++i;
    }
    std::string cell;
    if (i < line.size() && line[i] == '"') {
      ++i;
      while (true) {
        if (i == line.size()) {
          return "a quoted cell has no closing quote";
        }
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            cell += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        cell += line[i++];
      }
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
        ++i;
      }
      if (i < line.size() && line[i] != ',') {
        return "text follows the closing quote of cell " + std::to_string(cells.size() + 1);
      }
    } else {
      const std::size_t end = std::min(line.find(',', i), line.size());
      cell = Trimmed(line.substr(i, end - i));
      i = end;
    }
    cells.push_back(std::move(cell));
    if (i == line.size()) {
      return {};
    }
    ++i;  // the comma
  }
}

struct Columns {
  std::optional<std::size_t> mode;
  std::array<std::optional<std::size_t>, kQuantityCount> quantities;
  std::size_t count = 0;
};

std::string ReadHeader(const std::vector<std::string>& cells, Columns& columns) {
  columns.count = cells.size();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::string& name = cells[i];
    std::optional<std::size_t>* slot = nullptr;
    if (name == "mode") {
      slot = &columns.mode;
    } else if (const std::optional<Quantity> q = QuantityNamed(name)) {
      slot = &columns.quantities[static_cast<std::size_t>(*q)];
    } else {
      return "unknown column " + Quoted(name) +
             " (the columns are mode, bitrate, channels, days, hours, minutes, gb, mb)";
    }
    if (*slot) {
      return "column " + Quoted(name) + " named twice";
    }
    *slot = i;
  }
  if (!columns.mode) {
    return "the header names no mode column";
  }
  return {};
}

// Reads one row into a scenario; returns an error message, or an empty string.
std::string ReadRow(const std::vector<std::string>& cells, const Columns& columns,
                    Scenario& scenario) {
  if (cells.size() != columns.count) {
    return "the row has " + std::to_string(cells.size()) + " cells; the header names " +
           std::to_string(columns.count);
  }
  const std::string& modeCell = cells[*columns.mode];
  if (modeCell.empty()) {
    return "mode is missing";
  }
  const std::optional<CalcMode> mode = ModeNamed(modeCell);
  if (!mode) {
    return "mode: " + Quoted(modeCell) + " is not size, time or bitrate";
  }
  scenario.mode = *mode;
  for (int q = 0; q < kQuantityCount; ++q) {
    const auto& column = columns.quantities[static_cast<std::size_t>(q)];
    if (!column || cells[*column].empty()) {
      continue;
    }
    const std::string& text = cells[*column];
    const NumberReading reading = ReadNumber(text);
    if (reading.problem != NumberProblem::None) {
      return DescribeProblem(Info(static_cast<Quantity>(q)).name, text, reading.problem);
    }
    scenario.Arg(static_cast<Quantity>(q)) = Argument{text, reading.value};
  }
  return CheckScenario(scenario, Naming::Column);
}

// Runs the batch command; `prefix` ("dravelin-cli batch: ") starts each
// error line.
int RunBatch(const Options& options, const std::string& prefix, std::istream& stdinStream,
             std::ostream& out, std::ostream& err) {
  const bool fromStdin = *options.file == "-";
  const std::string source = fromStdin ? "<stdin>" : *options.file;
  std::ifstream file;
  if (!fromStdin) {
    const std::string& name = *options.file;
    errno = 0;
    file.open(std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(name.data()), name.size())));
    if (!file.is_open()) {
      const int error = errno;
      err << prefix << "cannot open " << Quoted(name)
          << (error != 0 ? ": " + std::generic_category().message(error) : std::string()) << '\n';
      return kExitUsage;
    }
  }
  std::istream& in = fromStdin ? stdinStream : file;

  std::string line;
  long number = 0;
  std::vector<std::string> cells;
  auto nextLine = [&]() -> bool {
    if (!std::getline(in, line)) {
      return false;
    }
    ++number;
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) {
      line.erase(0, 3);  // a UTF-8 byte order mark
    }
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    return true;
  };
  auto where = [&]() { return prefix + source + ":" + std::to_string(number) + ": "; };

  bool haveHeader = false;
  while (nextLine()) {
    if (!IsBlank(line)) {
      haveHeader = true;
      break;
    }
  }
  if (!haveHeader) {
    if (in.bad()) {
      err << prefix << "cannot read " << Quoted(source) << '\n';
    } else {
      err << prefix << source << ": no header line naming the columns\n";
    }
    return kExitUsage;
  }
  Columns columns;
  std::string error = SplitCsvLine(line, cells);
  if (error.empty()) {
    error = ReadHeader(cells, columns);
  }
  if (!error.empty()) {
    err << where() << error << '\n';
    return kExitUsage;
  }

  if (!options.json) {
    WriteCsvHeader(out, options.disks);
  }
  long failed = 0;
  while (nextLine()) {
    if (IsBlank(line)) {
      continue;
    }
    Scenario scenario;
    error = SplitCsvLine(line, cells);
    if (error.empty()) {
      error = ReadRow(cells, columns, scenario);
    }
    Answer answer;
    if (error.empty()) {
      answer = Calculate(scenario, options.disks, Naming::Column);
      error = answer.failure;
    }
    if (!error.empty()) {
      ++failed;
      err << where() << error << '\n';
      if (options.json) {
        WriteJsonError(out, number, error);
      } else {
        WriteCsvError(out, number, options.disks, error);
      }
      continue;
    }
    if (options.json) {
      WriteJson(out, scenario, options.disks, answer, number);
    } else {
      WriteCsvRow(out, number, scenario, options.disks, answer);
    }
  }
  if (in.bad()) {
    err << prefix << "cannot read " << Quoted(source) << " after line " << number << '\n';
    return kExitUsage;
  }
  if (failed > 0) {
    err << prefix << failed << (failed == 1 ? " row" : " rows") << " failed\n";
    return kExitFailed;
  }
  return kExitOk;
}

int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err) {
  const std::string top = std::string(kProgram) + ": ";
  if (args.empty()) {
    err << top << "no command; try 'dravelin-cli --help'\n";
    return kExitUsage;
  }
  const std::string& first = args[0];
  if (first == "--help" || first == "-h" || first == "--version") {
    if (args.size() > 1) {
      err << top << "unexpected argument " << Quoted(args[1]) << " after " << first << '\n';
      return kExitUsage;
    }
    if (first == "--version") {
      out << kProgram << ' ' << DRAVELIN_VERSION << '\n';
    } else {
      out << kMainHelp;
    }
    return kExitOk;
  }

  Options options;
  if (first == "batch") {
    options.batch = true;
  } else if (const std::optional<CalcMode> mode = ModeNamed(first)) {
    options.scenario.mode = *mode;
  } else {
    err << top << "unknown command " << Quoted(first) << "; try 'dravelin-cli --help'\n";
    return kExitUsage;
  }
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      WriteHelp(out, options);
      return kExitOk;
    }
  }

  const std::string prefix = std::string(kProgram) + " " + std::string(CommandName(options)) + ": ";
  const std::string error = ParseOptions(args, options);
  if (!error.empty()) {
    err << prefix << error << '\n';
    return kExitUsage;
  }
  if (options.batch) {
    return RunBatch(options, prefix, in, out, err);
  }

  const Answer answer = Calculate(options.scenario, options.disks, Naming::Option);
  if (!answer.completed) {
    err << prefix << answer.failure << '\n';
    return kExitFailed;
  }
  if (options.json) {
    WriteJson(out, options.scenario, options.disks, answer, std::nullopt);
  } else {
    WriteTable(out, options.scenario, options.disks, answer);
  }
  return kExitOk;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err) {
  int status = Run(args, in, out, err);
  out.flush();
  if (!out) {
    err << kProgram << ": cannot write the output\n";
    status = kExitFailed;
  }
  return status;
}

}  // namespace cli
