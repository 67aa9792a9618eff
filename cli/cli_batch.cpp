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
#include <utility>
#include <vector>

#include "cli/cli_app.h"
#include "cli/cli_output.h"
#include "cli/cli_text.h"
#include "text/csv_cells.h"

namespace cli {

namespace {

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

using dravelin::text::CsvSplitter;
using dravelin::text::SeparatorOf;
using dravelin::text::Trimmed;

// Where the header puts each column, and how it names the name column.
struct Columns {
  std::optional<std::size_t> mode;
  std::optional<std::size_t> name;
  std::string nameColumn;  // "name" or "label"
  std::array<std::optional<std::size_t>, kQuantityCount> quantities;
  std::size_t count = 0;
};

std::string ReadHeader(const std::vector<std::string_view>& cells, Columns& columns) {
  columns.count = cells.size();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::string name = dravelin::text::HeaderName(cells[i]);
    std::optional<std::size_t>* slot = nullptr;
    if (name == "mode") {
      slot = &columns.mode;
    } else if (name == "name" || name == "label") {
      slot = &columns.name;
    } else if (const std::optional<Quantity> q = QuantityNamed(name)) {
      slot = &columns.quantities[static_cast<std::size_t>(*q)];
    } else {
      return "unknown column " + Quoted(cells[i]) +
             " (the columns are mode, bitrate, channels, days, hours, minutes, gb, mb, and name "
             "or label)";
    }
    if (*slot) {
      return dravelin::text::HeaderName(cells[**slot]) == name
                 ? "column " + Quoted(cells[i]) + " named twice"
                 : "columns " + Quoted(cells[**slot]) + " and " + Quoted(cells[i]) +
                       " both name the rows";
    }
    *slot = i;
    if (slot == &columns.name) {
      columns.nameColumn = name;
    }
  }
  if (!columns.mode) {
    return "the header names no mode column";
  }
  return {};
}

// The cell of `column` in `cells`; empty when the row has no such cell.
std::string_view CellOf(const std::vector<std::string_view>& cells,
                        const std::optional<std::size_t>& column) {
  return column && *column < cells.size() ? cells[*column] : std::string_view();
}

// The row's mode and quantity cells as written, as far as the row has them.
void ReadRowTexts(const std::vector<std::string_view>& cells, const Columns& columns,
                  RowTexts& texts) {
  texts.mode = CellOf(cells, columns.mode);
  for (std::size_t q = 0; q < texts.quantities.size(); ++q) {
    texts.quantities[q] = CellOf(cells, columns.quantities[q]);
  }
}

// Reads one row into a scenario; returns an error message, or an empty string.
std::string ReadRow(const std::vector<std::string_view>& cells, const Columns& columns,
                    Scenario& scenario) {
  if (cells.size() != columns.count) {
    return "the row has " + std::to_string(cells.size()) + " cells; the header names " +
           std::to_string(columns.count);
  }
  const std::string_view modeCell = cells[*columns.mode];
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
    const std::string_view text = cells[*column];
    const NumberReading reading = ReadNumber(text);
    if (reading.problem != NumberProblem::None) {
      return DescribeProblem(Info(static_cast<Quantity>(q)).name, text, reading.problem);
    }
    scenario.Arg(static_cast<Quantity>(q)) = Argument{std::string(text), reading.value};
  }
  return CheckScenario(scenario, Naming::Column);
}

// Reads the lines of a scenario file, numbered from 1, without a UTF-8 byte
// order mark at the start. A line ends at a line feed, a carriage return and
// line feed, or a carriage return alone. Of a line longer than
// kMaxLineBytes, only the first kMaxLineBytes bytes are kept and
// too_long() is true; the rest is read past, so memory stays bounded.
class LineReader {
 public:
  explicit LineReader(std::istream& in) : in_(in) {}

  // Moves to the next line; false at the end of the input or when it cannot
  // be read (then error() tells why).
  bool Next() {
    std::streambuf& buffer = *in_.rdbuf();
    using traits = std::char_traits<char>;
    line_.clear();
    too_long_ = false;
    errno = 0;
    try {
      int c = buffer.sbumpc();
      if (after_cr_ && c == '\n') {
        c = buffer.sbumpc();
      }
      after_cr_ = false;
      if (c == traits::eof()) {
        in_.setstate(std::ios::eofbit);
        return false;
      }
      while (c != traits::eof() && c != '\n' && c != '\r') {
        if (line_.size() < kMaxLineBytes) {
          line_ += static_cast<char>(c);
        } else {
          too_long_ = true;
        }
        c = buffer.sbumpc();
      }
      // A line feed after a carriage return is taken now only when it is
      // there already, so that a line typed at a terminal is answered at once.
      if (c == '\r') {
        if (buffer.in_avail() > 0) {
          if (buffer.sgetc() == '\n') {
            buffer.sbumpc();
          }
        } else {
          after_cr_ = true;
        }
      }
    } catch (...) {
      error_ = errno;
      in_.setstate(std::ios::badbit);
      return false;
    }
    if (number_ == 0 && line_.starts_with("\xEF\xBB\xBF")) {
      line_.erase(0, 3);
    }
    ++number_;
    return true;
  }

  // The current line; valid until the next call of Next.
  std::string_view line() const { return line_; }
  bool too_long() const { return too_long_; }
  long number() const { return number_; }
  bool bad() const { return in_.bad(); }
  // Why the input could not be read: an errno value, or 0 when unknown.
  int error() const { return error_; }

  // Whether the next line can be had without waiting for the input: the
  // stream holds text it has read ahead (a file's buffer, not a terminal or
  // pipe that has given what it has).
  bool Ready() const { return in_.rdbuf()->in_avail() > 0; }

 private:
  std::istream& in_;
  std::string line_;
  bool too_long_ = false;
  bool after_cr_ = false;  // the last line ended in a carriage return
  long number_ = 0;
  int error_ = 0;
};

// The output is written in blocks of about this many bytes.
constexpr std::size_t kOutputBlock = 64 * 1024;

// ": <the system's reason>" for an errno value, or nothing for 0.
std::string Reason(int error) {
  return error != 0 ? ": " + std::generic_category().message(error) : std::string();
}

std::string TooLongLine() {
  return "the line is longer than " + std::to_string(kMaxLineBytes) + " bytes";
}

// Opens the scenario file options.file (not "-", standard input) into
// `file`; says why it cannot into `err`, returning false.
bool OpenScenarioFile(const Options& options, std::string_view prefix, std::ifstream& file,
                      std::ostream& err) {
  const std::string& name = options.file;
  const std::filesystem::path path = PathFromUtf8(name);
  std::error_code ignored;
  errno = 0;
  if (std::filesystem::is_directory(path, ignored)) {
    errno = EISDIR;
  } else {
    file.open(path);
  }
  if (!file.is_open()) {
    err << prefix << "cannot open " << Quoted(name) << Reason(errno) << '\n';
    return false;
  }
  return true;
}

// A scenario file being read: its lines, and once its header is read the
// header's separator and columns.
class BatchInput {
 public:
  BatchInput(std::string_view prefix, std::string source, std::istream& in)
      : prefix_(prefix), source_(std::move(source)), lines_(in) {}

  LineReader& lines() { return lines_; }
  const Columns& columns() const { return columns_; }
  const std::string& source() const { return source_; }

  // "<prefix><source>:<line>: ", the start of a message about the current
  // line.
  std::string Where() const {
    return std::string(prefix_) + source_ + ":" + std::to_string(lines_.number()) + ": ";
  }

  // Reads the header, the first line that is not blank: its separator and
  // its columns (ReadHeader). Says what is wrong into `err`, returning
  // false: no such line, a line that cannot be read, too long or split.
  bool ReadHeaderLine(std::ostream& err) {
    bool haveHeader = false;
    while (!haveHeader && lines_.Next()) {
      haveHeader = lines_.too_long() || !IsBlank(lines_.line());
    }
    if (!haveHeader) {
      if (lines_.bad()) {
        err << prefix_ << "cannot read " << Quoted(source_) << Reason(lines_.error()) << '\n';
      } else {
        err << prefix_ << source_ << ": no header line naming the columns\n";
      }
      return false;
    }
    if (lines_.too_long()) {
      err << Where() << TooLongLine() << '\n';
      return false;
    }
    separator_ = SeparatorOf(lines_.line());
    std::string error = splitter_.Split(lines_.line(), separator_);
    if (error.empty()) {
      error = ReadHeader(splitter_.cells(), columns_);
    }
    if (!error.empty()) {
      err << Where() << error << '\n';
      return false;
    }
    return true;
  }

  // Splits the current line (not too long) into cells(); returns an error
  // message, or an empty string.
  std::string Split() { return splitter_.Split(lines_.line(), separator_); }
  const std::vector<std::string_view>& cells() const { return splitter_.cells(); }

 private:
  std::string_view prefix_;
  std::string source_;
  LineReader lines_;
  char separator_ = ',';
  CsvSplitter splitter_;
  Columns columns_;
};

// The output, gathered and written in blocks of whole rows. What is
// gathered goes out before each error line, so that a reader of both
// streams sees them in order, and whenever the next row would have to wait
// for the input, so that rows typed or piped in are answered at once.
class GatheredOutput {
 public:
  explicit GatheredOutput(std::ostream& out) : out_(out) { text_.reserve(kOutputBlock + 4096); }

  std::string& text() { return text_; }
  bool full() const { return text_.size() >= kOutputBlock; }

  // Writes what is gathered; whether the output could be written (the
  // batch stops at the first write that fails, without reading the rest of
  // its input).
  bool Write() {
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
    return static_cast<bool>(out_.flush());
  }

 private:
  std::ostream& out_;
  std::string text_;
};

enum class RowOutcome { kAnswered, kFailed, kOutputFailed };

// Answers the current line's row (not blank): its answer into `output`;
// or its error into `err`, after what is gathered is written, and its
// error row into `output`. `id` is the row's line and name.
RowOutcome AnswerRow(BatchInput& input, const Options& options, RowId& id, GatheredOutput& output,
                     std::ostream& err) {
  const LineReader& lines = input.lines();
  id.line = lines.number();
  id.name.clear();
  Scenario scenario;
  std::string error = lines.too_long() ? TooLongLine() : input.Split();
  const bool split = error.empty();
  if (split) {
    id.name = CellOf(input.cells(), input.columns().name);
    error = ReadRow(input.cells(), input.columns(), scenario);
  }
  Answer answer;
  if (error.empty()) {
    answer = Calculate(scenario, options.disks, Naming::Column);
    error = answer.failure;
  }
  if (error.empty()) {
    if (options.json) {
      WriteJson(output.text(), scenario, options.disks, answer, id);
    } else {
      WriteCsvRow(output.text(), id, scenario, options.disks, answer);
    }
    return RowOutcome::kAnswered;
  }
  RowTexts texts;
  if (split) {
    ReadRowTexts(input.cells(), input.columns(), texts);
  }
  if (!output.Write()) {
    return RowOutcome::kOutputFailed;
  }
  err << input.Where() << error << '\n';
  if (options.json) {
    WriteJsonError(output.text(), id, texts, error);
  } else {
    WriteCsvError(output.text(), id, texts, options.disks, error);
  }
  return RowOutcome::kFailed;
}

}  // namespace

int RunBatch(const Options& options, std::string_view prefix, std::istream& in, std::ostream& out,
             std::ostream& err) {
  const bool fromStdin = options.file == "-";
  std::ifstream file;
  if (!fromStdin && !OpenScenarioFile(options, prefix, file, err)) {
    return kExitUsage;
  }
  BatchInput input(prefix, fromStdin ? "<stdin>" : Escaped(options.file), fromStdin ? in : file);
  if (!input.ReadHeaderLine(err)) {
    return kExitUsage;
  }
  LineReader& lines = input.lines();
  GatheredOutput output(out);
  if (!options.json) {
    WriteCsvHeader(output.text(), options.disks, input.columns().nameColumn);
  }
  long failed = 0;
  RowId id{0, input.columns().nameColumn, {}};
  while (true) {
    if ((output.full() || !lines.Ready()) && !output.Write()) {
      return kExitFailed;
    }
    if (!lines.Next()) {
      break;
    }
    if (!lines.too_long() && IsBlank(lines.line())) {
      continue;
    }
    const RowOutcome outcome = AnswerRow(input, options, id, output, err);
    if (outcome == RowOutcome::kOutputFailed) {
      return kExitFailed;
    }
    failed += outcome == RowOutcome::kFailed ? 1 : 0;
  }
  if (!output.Write()) {
    return kExitFailed;
  }
  if (lines.bad()) {
    err << prefix << "cannot read " << Quoted(input.source()) << " after line " << lines.number()
        << Reason(lines.error()) << '\n';
    return kExitUsage;
  }
  if (failed > 0) {
    err << prefix << failed << (failed == 1 ? " row" : " rows") << " failed\n";
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace cli
