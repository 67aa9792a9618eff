#pragma once

#include <array>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/cli_scenario.h"

namespace cli {

// The completed answer as an aligned table: the title, the given values, the
// answer and the disk counts, each value as the window shows it, with its unit.
void WriteTable(std::ostream& out, const Scenario& scenario, const DiskSet& disks,
                const Answer& answer);

// A value as a JSON number that reads back as the same single-precision
// value, and as the same double when widened: the shortest decimal text of
// the widened value, a whole value below 2^53 without a fraction ("4", not
// "4.0"). Non-finite values become the strings "inf", "-inf" and "nan".
nlohmann::ordered_json JsonNumber(float value);

// A batch row as its output names it: its line in the file and, when the
// file has a name column, the column's name and the row's cell.
struct RowId {
  long line = 0;
  std::string nameColumn;  // "name" or "label"; empty when the file has none
  std::string name;
};

// The cells of a batch row as written: for the output row of a failed
// scenario, which shows what the row gave.
struct RowTexts {
  std::string mode;
  std::array<std::string, kQuantityCount> quantities;  // indexed by Quantity
};

// The batch and JSON writers below append whole lines to `out`, so that a
// caller can gather many rows and write them at once. In CSV, the texts (the
// name, the cells of a failed row as given, the error) are written as
// text::AppendCsvText writes them, so that none starts a formula; the
// numbers that the program writes as they are.

// The completed answer as one JSON object on one line: every listed value
// with its argument text (null for a defaulted channel count), its exact
// value and its window text, then the disk convention and counts. `row`,
// when given, comes first (batch rows): "line", then the name column's
// name and the row's name when the file has one.
void WriteJson(std::string& out, const Scenario& scenario, const DiskSet& disks,
               const Answer& answer, const std::optional<RowId>& row);

// A failed batch row as a JSON object: "line" (and the name as WriteJson
// writes it), "mode" and "inputs" as the row gave them (each non-empty
// quantity cell as {"arg": text}), and "error".
void WriteJsonError(std::string& out, const RowId& row, const RowTexts& texts,
                    std::string_view error);

// The header of a batch's CSV output: line, the name column when
// `nameColumn` is not empty, mode, the seven quantities, one column per disk
// capacity (disks_160gb ..., with "_decimal" for decimal GB), and error.
void WriteCsvHeader(std::string& out, const DiskSet& disks, std::string_view nameColumn);

// One CSV row of results: the line and name, the window texts of the listed
// quantities, empty cells for the others, and an empty error.
void WriteCsvRow(std::string& out, const RowId& row, const Scenario& scenario, const DiskSet& disks,
                 const Answer& answer);

// One CSV row for a failed scenario: the line and name, the mode and
// quantity cells as the row gave them, empty disk counts and the error.
void WriteCsvError(std::string& out, const RowId& row, const RowTexts& texts, const DiskSet& disks,
                   std::string_view error);

}  // namespace cli
