#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <ostream>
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

// The completed answer as one JSON object on one line: every listed value
// with its argument text (null for a defaulted channel count), its exact
// value and its window text, then the disk convention and counts. `line`,
// when given, comes first (batch rows).
void WriteJson(std::ostream& out, const Scenario& scenario, const DiskSet& disks,
               const Answer& answer, std::optional<long> line);

// A failed batch row as a JSON object: {"line":N,"error":"..."}.
void WriteJsonError(std::ostream& out, long line, std::string_view error);

// The header of a batch's CSV output: line, mode, the seven quantities, one
// column per disk capacity (disks_160gb ..., with "_decimal" for decimal
// GB), and error.
void WriteCsvHeader(std::ostream& out, const DiskSet& disks);

// One CSV row of results: the window texts of the listed quantities, empty
// cells for the others, and an empty error.
void WriteCsvRow(std::ostream& out, long line, const Scenario& scenario, const DiskSet& disks,
                 const Answer& answer);

// One CSV row for a failed scenario: the line, empty values and the error.
void WriteCsvError(std::ostream& out, long line, const DiskSet& disks, std::string_view error);

}  // namespace cli
