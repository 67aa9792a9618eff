/*
 * Renders an answered scenario, or a failed batch row, as an aligned table, a line of JSON or a
 * line of CSV. The writers of completed answers walk kDisplayOrder and ask IsListed and IsResult
 * what to show and where, so the formats agree on content. Nothing is kept between calls: a
 * batch's CSV header and rows line up only when the caller passes the same disks and the same name
 * column to each. Disk counts are matched to disks.capacitiesGB by index, so an answer must be
 * written with the disk set it was computed for.
 */
#include "cli/cli_output.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_text.h"
#include "form/calc_layout.h"

namespace cli {

namespace {

using Json = nlohmann::ordered_json;

bool IsDecimal(const DiskSet& disks) {
  return disks.convention == GbConvention::Decimal;
}

// Whether quantity q is an answer of the mode: the record size (GB, MB) for
// size, the three durations for time, the bitrate for bitrate.
bool IsResult(CalcMode mode, Quantity q) {
  switch (mode) {
    case CalcMode::RecordSize:
      return q == Quantity::SizeGB || q == Quantity::SizeMB;
    case CalcMode::RecordTime:
      return q == Quantity::Days || q == Quantity::Hours || q == Quantity::Minutes;
    case CalcMode::Bitrate:
      return q == Quantity::Bitrate;
  }
  return false;
}

// Whether the output lists quantity q for the scenario: every given quantity,
// the channel count, and the mode's results.
bool IsListed(const Scenario& scenario, Quantity q) {
  return scenario.Arg(q).has_value() || q == Quantity::Channels || IsResult(scenario.mode, q);
}

// label and value own their text because they are built per row, while unit is only a view, so the
// text behind it must outlive the table.
struct TableRow {
  std::string label;
  std::string value;
  std::string_view unit;
};

struct TableSection {
  std::string heading;
  std::vector<TableRow> rows;
};

// A value's "value" (exact) and "text" (the window's) members.
Json JsonValue(float value) {
  // Each inner pair starts with a string, so the library builds an object here rather than an
  // array.
  return {{"value", JsonNumber(value)}, {"text", ValueText(value)}};
}

void WriteJsonLine(std::string& out, const Json& object) {
  // Texts that are not UTF-8 (from a batch file) get U+FFFD, so the line stays JSON.
  out += object.dump(-1, ' ', false, Json::error_handler_t::replace);
  out += '\n';
}

using dravelin::text::AppendCsvText;

void AppendNumber(std::string& out, long number) {
  char digits[24];  // room for any long
  // to_chars writes no terminating zero; the end pointer it returns bounds the append.
  out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

// The line of a batch row, and its name when the file has a name column.
void AddRowId(Json& object, const RowId& row) {
  // ordered_json keeps insertion order, so callers add the row id before anything else to have it
  // lead the line.
  object["line"] = row.line;
  if (!row.nameColumn.empty()) {
    object[row.nameColumn] = row.name;
  }
}

// Leaves no trailing comma; the caller adds the one before the mode. An empty name still gets its
// cell, which keeps later columns in place.
void WriteCsvRowId(std::string& out, const RowId& row) {
  AppendNumber(out, row.line);
  if (!row.nameColumn.empty()) {
    out += ',';
    AppendCsvText(out, row.name);
  }
}

}  // namespace

void WriteTable(std::ostream& out, const Scenario& scenario, const DiskSet& disks,
                const Answer& answer) {
  TableSection given{"Given", {}};
  TableSection result{"Answer", {}};
  for (Quantity q : kDisplayOrder) {
    if (!IsListed(scenario, q)) {
      continue;
    }
    // Channels is not a result in any mode, so a defaulted count appears under the given values.
    TableSection& section = IsResult(scenario.mode, q) ? result : given;
    section.rows.push_back(
        {std::string(Info(q).label), ValueText(RecordValue(answer.values, q)), Info(q).unit});
  }
  TableSection counts{IsDecimal(disks) ? "Number of disks (decimal GB: 1 GB = 1000000000 bytes)"
                                       : "Number of disks (binary GB: 1 GB = 1024 MB)",
                      {}};
  for (std::size_t i = 0; i < answer.disks.size(); ++i) {
    counts.rows.push_back(
        {ValueText(disks.capacitiesGB[i]) + " GB", ValueText(answer.disks[i]), ""});
  }

  // The widths span all three sections, so their columns line up with each other. They also bound
  // every label and value below, so the unsigned padding subtractions cannot wrap.
  const TableSection* sections[] = {&given, &result, &counts};
  std::size_t labelWidth = 0;
  std::size_t valueWidth = 0;
  for (const TableSection* section : sections) {
    for (const TableRow& row : section->rows) {
      labelWidth = std::max(labelWidth, row.label.size());
      valueWidth = std::max(valueWidth, row.value.size());
    }
  }

  out << ModeCaption(scenario.mode) << '\n';
  for (const TableSection* section : sections) {
    out << section->heading << '\n';
    std::string_view previousLabel;
    for (const TableRow& row : section->rows) {
      // A quantity in several units is labelled once.
      const std::string_view label =
          row.label == previousLabel ? std::string_view() : std::string_view(row.label);
      // Keeps the row's full label, not the blanked one, so a third row in a run with the same
      // label is blanked too. Only adjacent rows are compared, and each section starts afresh.
      previousLabel = row.label;
      out << "  " << label << std::string(labelWidth - label.size(), ' ') << "  "
          << std::string(valueWidth - row.value.size(), ' ') << row.value;
      if (!row.unit.empty()) {
        out << "  " << row.unit;
      }
      out << '\n';
    }
  }
}

Json JsonNumber(float value) {
  // JSON has no literal for non-finite numbers, and the library would write them as null, losing
  // which one it was.
  if (std::isnan(value)) {
    return "nan";
  }
  if (std::isinf(value)) {
    return value > 0 ? "inf" : "-inf";
  }
  // Widening is exact, but the digits are then the double's: 0.1f comes out as
  // 0.10000000149011612.
  const double widened = value;
  // 4.0f passes and becomes the integer 4. The bound keeps the cast within int64_t, and the sign
  // test keeps negative zero a double, since an integer would drop its sign; negative whole values
  // therefore stay doubles too.
  if (std::trunc(widened) == widened && std::abs(widened) < 0x1p53 && !std::signbit(widened)) {
    return static_cast<std::int64_t>(widened);
  }
  return widened;
}

void WriteJson(std::string& out, const Scenario& scenario, const DiskSet& disks,
               const Answer& answer, const std::optional<RowId>& row) {
  Json object;
  if (row) {
    AddRowId(object, *row);
  }
  object["mode"] = ModeName(scenario.mode);
  object["title"] = ModeCaption(scenario.mode);
  Json inputs = Json::object();
  Json results = Json::object();
  for (Quantity q : kDisplayOrder) {
    if (!IsListed(scenario, q)) {
      continue;
    }
    const float value = RecordValue(answer.values, q);
    const std::string name(Info(q).name);
    if (IsResult(scenario.mode, q)) {
      results[name] = JsonValue(value);
    } else {
      const std::optional<Argument>& arg = scenario.Arg(q);
      inputs[name] = {{"arg", arg ? Json(arg->text) : Json(nullptr)}};
      // Merges the value and text in after "arg", which stays first.
      inputs[name].update(JsonValue(value));
    }
  }
  object["inputs"] = std::move(inputs);
  object["results"] = std::move(results);
  // Starts as an explicit array so that an empty disk set gives [] rather than null.
  Json counts = Json::array();
  for (std::size_t i = 0; i < answer.disks.size(); ++i) {
    Json count = {{"capacity_gb", JsonNumber(disks.capacitiesGB[i])}};
    count.update(JsonValue(answer.disks[i]));
    counts.push_back(std::move(count));
  }
  object["disks"] = {{"convention", IsDecimal(disks) ? "decimal" : "binary"},
                     {"bytes_per_gb", IsDecimal(disks) ? 1000000000 : 1073741824},
                     {"counts", std::move(counts)}};
  WriteJsonLine(out, object);
}

// Works from the cells' text, not a Scenario, so the mode and quantities are shown even if they
// could not be read as such.
void WriteJsonError(std::string& out, const RowId& row, const RowTexts& texts,
                    std::string_view error) {
  Json object;
  AddRowId(object, row);
  object["mode"] = texts.mode;
  Json inputs = Json::object();
  for (Quantity q : kDisplayOrder) {
    const std::string& text = texts.quantities[static_cast<std::size_t>(q)];
    if (!text.empty()) {
      inputs[std::string(Info(q).name)] = {{"arg", text}};
    }
  }
  object["inputs"] = std::move(inputs);
  object["error"] = error;
  WriteJsonLine(out, object);
}

void WriteCsvHeader(std::string& out, const DiskSet& disks, std::string_view nameColumn) {
  out += "line";
  if (!nameColumn.empty()) {
    out += ',';
    out += nameColumn;
  }
  out += ",mode";
  for (Quantity q : kDisplayOrder) {
    out += ',';
    out += Info(q).name;
  }
  for (float capacity : disks.capacitiesGB) {
    out += ",disks_";
    AppendValueText(out, capacity);
    // A capacity of 160 gives disks_160gb, or disks_160gb_decimal under the decimal convention.
    out += IsDecimal(disks) ? "gb_decimal" : "gb";
  }
  out += ",error\n";
}

void WriteCsvRow(std::string& out, const RowId& row, const Scenario& scenario, const DiskSet& disks,
                 const Answer& answer) {
  WriteCsvRowId(out, row);
  out += ',';
  out += ModeName(scenario.mode);
  for (Quantity q : kDisplayOrder) {
    // The comma comes before the test, so an unlisted quantity leaves an empty cell and later
    // values stay under their headings.
    out += ',';
    if (IsListed(scenario, q)) {
      AppendValueText(out, RecordValue(answer.values, q));
    }
  }
  // Counts by capacities, as the header does; answer.disks must hold at least as many entries.
  for (std::size_t i = 0; i < disks.capacitiesGB.size(); ++i) {
    out += ',';
    AppendValueText(out, answer.disks[i]);
  }
  out += ",\n";
}

void WriteCsvError(std::string& out, const RowId& row, const RowTexts& texts, const DiskSet& disks,
                   std::string_view error) {
  WriteCsvRowId(out, row);
  out += ',';
  AppendCsvText(out, texts.mode);
  for (Quantity q : kDisplayOrder) {
    out += ',';
    AppendCsvText(out, texts.quantities[static_cast<std::size_t>(q)]);
  }
  // An empty cell for each disk count.
  out.append(disks.capacitiesGB.size() + 1, ',');
  // The extra comma above opens this cell: two disks give three commas, hence two empty counts and
  // then the error.
  AppendCsvText(out, error);
  out += '\n';
}

}  // namespace cli
