// Batch files from arbitrary bytes. The first byte chooses the options: bit 0
// JSON lines instead of CSV, bit 1 decimal GB, bit 2 the disks
// 2000, 160 and 1.5 GB; the bytes after it are the file, read as standard input.
//
// Checked: the exit status is one of the three; a refused file writes no
// output and one error line; every error line is printable and of readable
// length; every CSV line has the header's number of cells, and every JSON
// line is a JSON object with the line number of a row; as many rows carry
// an error as the last error line counts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_app.h"
#include "cli/cli_batch.h"
#include "cli/cli_options.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      Fail("a line without its line feed", text);
    }
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The cells of a CSV line as the batch output writes it: separated by
// commas, a cell in quotes with "" for a quote. Fails on a malformed line.
std::size_t CsvCellCount(std::string_view line) {
  std::size_t cells = 1;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == '"') {
      ++i;
      while (true) {
        if (i == line.size()) {
          Fail("an unclosed quote in the output", line);
        }
        if (line[i] == '"' && (i + 1 == line.size() || line[i + 1] != '"')) {
          ++i;
          break;
        }
        i += line[i] == '"' ? 2 : 1;
      }
      if (i < line.size() && line[i] != ',') {
        Fail("text after a quoted output cell", line);
      }
    } else if (line[i] == ',') {
      ++cells;
      ++i;
    } else {
      ++i;
    }
  }
  return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  cli::Options options;
  options.batch = true;
  options.file = "-";
  options.json = (data[0] & 1) != 0;
  if ((data[0] & 2) != 0) {
    options.disks.convention = GbConvention::Decimal;
  }
  if ((data[0] & 4) != 0) {
    options.disks.capacitiesGB = {2000.0f, 160.0f, 1.5f};
  }
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  std::ostringstream out;
  std::ostringstream err;
  const int status = cli::RunBatch(options, "dravelin-cli batch: ", in, out, err);
  const std::string output = out.str();
  const std::string errors = err.str();

  const std::vector<std::string_view> errorLines = Lines(errors);
  for (std::string_view line : errorLines) {
    if (line.size() > 400) {
      Fail("an error line too long to read", line);
    }
    for (char c : line) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
        Fail("a control character in an error line", line);
      }
    }
  }
  switch (status) {
    case cli::kExitOk:
      if (!errors.empty()) {
        Fail("errors with status 0", errors);
      }
      break;
    case cli::kExitFailed:
      if (errorLines.empty() || !errorLines.back().ends_with(" failed")) {
        Fail("status 1 without the count of failed rows", errors);
      }
      break;
    case cli::kExitUsage:
      if (!output.empty() || errorLines.size() != 1) {
        Fail("a refused file with output or not one error line", errors);
      }
      return 0;
    default:
      Fail("an unknown exit status", std::to_string(status));
  }

  const std::vector<std::string_view> outputLines = Lines(output);
  std::size_t failedRows = 0;
  if (options.json) {
    for (std::string_view line : outputLines) {
      const nlohmann::json row = nlohmann::json::parse(line, nullptr, false);
      if (!row.is_object() || !row.contains("line") || !row["line"].is_number_integer()) {
        Fail("a JSON line that is not a row object", line);
      }
      failedRows += row.contains("error") ? 1 : 0;
    }
  } else {
    if (outputLines.empty() || !outputLines.front().starts_with("line,")) {
      Fail("no CSV header", output);
    }
    const std::size_t cells = CsvCellCount(outputLines.front());
    for (std::string_view line : outputLines) {
      if (CsvCellCount(line) != cells) {
        Fail("a CSV line with another cell count than the header", line);
      }
      failedRows += line.ends_with(",") ? 0 : 1;
    }
    --failedRows;  // the header
  }
  const std::string expected = failedRows == 0
                                   ? std::string()
                                   : "dravelin-cli batch: " + std::to_string(failedRows) +
                                         (failedRows == 1 ? " row failed" : " rows failed");
  if ((failedRows == 0) != (status == cli::kExitOk) ||
      (failedRows > 0 && errorLines.back() != expected)) {
    Fail("the failed rows and the count disagree", errors);
  }
  return 0;
}
