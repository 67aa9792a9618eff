#include "cli/cli_batch.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli_app.h"
#include "cli/cli_output.h"
#include "cli/cli_text.h"

namespace cli {

namespace {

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

// Where the header puts each column.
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

// Reads the lines of a scenario file, numbered from 1, without a UTF-8 byte
// order mark at the start and a carriage return at the end.
class LineReader {
 public:
  explicit LineReader(std::istream& in) : in_(in) {}

  bool Next() {
    if (!std::getline(in_, line_)) {
      return false;
    }
    ++number_;
    if (number_ == 1 && line_.starts_with("\xEF\xBB\xBF")) {
      line_.erase(0, 3);
    }
    if (!line_.empty() && line_.back() == '\r') {
      line_.pop_back();
    }
    return true;
  }

  const std::string& line() const { return line_; }
  long number() const { return number_; }
  bool bad() const { return in_.bad(); }

 private:
  std::istream& in_;
  std::string line_;
  long number_ = 0;
};

}  // namespace

int RunBatch(const Options& options, std::string_view prefix, std::istream& in, std::ostream& out,
             std::ostream& err) {
  const bool fromStdin = options.file == "-";
  const std::string source = fromStdin ? "<stdin>" : options.file;
  std::ifstream file;
  if (!fromStdin) {
    const std::string& name = options.file;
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
  LineReader lines(fromStdin ? in : file);
  auto where = [&]() {
    return std::string(prefix) + source + ":" + std::to_string(lines.number()) + ": ";
  };

  bool haveHeader = false;
  while (!haveHeader && lines.Next()) {
    haveHeader = !IsBlank(lines.line());
  }
  if (!haveHeader) {
    if (lines.bad()) {
      err << prefix << "cannot read " << Quoted(source) << '\n';
    } else {
      err << prefix << source << ": no header line naming the columns\n";
    }
    return kExitUsage;
  }
  std::vector<std::string> cells;
  Columns columns;
  std::string error = SplitCsvLine(lines.line(), cells);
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
  while (lines.Next()) {
    if (IsBlank(lines.line())) {
      continue;
    }
    Scenario scenario;
    error = SplitCsvLine(lines.line(), cells);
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
        WriteJsonError(out, lines.number(), error);
      } else {
        WriteCsvError(out, lines.number(), options.disks, error);
      }
    } else if (options.json) {
      WriteJson(out, scenario, options.disks, answer, lines.number());
    } else {
      WriteCsvRow(out, lines.number(), scenario, options.disks, answer);
    }
  }
  if (lines.bad()) {
    err << prefix << "cannot read " << Quoted(source) << " after line " << lines.number() << '\n';
    return kExitUsage;
  }
  if (failed > 0) {
    err << prefix << failed << (failed == 1 ? " row" : " rows") << " failed\n";
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace cli
