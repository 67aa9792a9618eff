#include "cli/cli_output.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <system_error>

namespace cli {

namespace {

struct TableRow {
  std::string label;
  std::string value;
  std::string_view unit;
};

struct TableSection {
  std::string heading;
  std::vector<TableRow> rows;
};

std::string DiskLabel(float capacityGB) {
  return ValueText(capacityGB) + " GB";
}

std::string DiskColumn(const DiskSet& disks, float capacityGB) {
  return "disks_" + ValueText(capacityGB) + "gb" + (disks.decimal ? "_decimal" : "");
}

void WriteJsonValue(std::ostream& out, float value) {
  out << "\"value\":" << JsonNumber(value) << ",\"text\":" << JsonString(ValueText(value));
}

constexpr int kCsvValueColumns = kQuantityCount;

}  // namespace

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

bool IsListed(const Scenario& scenario, Quantity q) {
  return scenario.Arg(q).has_value() || q == Quantity::Channels || IsResult(scenario.mode, q);
}

std::string_view ConventionText(const DiskSet& disks) {
  return disks.decimal ? "decimal GB: 1 GB = 1000000000 bytes" : "binary GB: 1 GB = 1024 MB";
}

void WriteTable(std::ostream& out, const Scenario& scenario, const DiskSet& disks,
                const Answer& answer) {
  TableSection given{"Given", {}};
  TableSection result{"Answer", {}};
  for (Quantity q : kDisplayOrder) {
    if (!IsListed(scenario, q)) {
      continue;
    }
    TableSection& section = IsResult(scenario.mode, q) ? result : given;
    section.rows.push_back(
        {std::string(Info(q).label), ValueText(RecordValue(answer.values, q)), Info(q).unit});
  }
  TableSection counts{"Number of disks (" + std::string(ConventionText(disks)) + ")", {}};
  for (std::size_t i = 0; i < answer.disks.size(); ++i) {
    counts.rows.push_back({DiskLabel(disks.capacitiesGB[i]), ValueText(answer.disks[i]), ""});
  }

  const TableSection* sections[] = {&given, &result, &counts};
  std::size_t labelWidth = 0;
  std::size_t valueWidth = 0;
  for (const TableSection* section : sections) {
    for (const TableRow& row : section->rows) {
      labelWidth = std::max(labelWidth, row.label.size());
      valueWidth = std::max(valueWidth, row.value.size());
    }
  }

  out << ModeTitle(scenario.mode) << '\n';
  for (const TableSection* section : sections) {
    out << section->heading << '\n';
    std::string_view previousLabel;
    for (const TableRow& row : section->rows) {
      // A quantity in several units is labelled once.
      const std::string_view label =
          row.label == previousLabel ? std::string_view() : std::string_view(row.label);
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

std::string JsonNumber(float value) {
  if (std::isnan(value)) {
    return "\"nan\"";
  }
  if (std::isinf(value)) {
    return value > 0 ? "\"inf\"" : "\"-inf\"";
  }
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value));
  return std::string(buffer, result.ptr);
}

std::string JsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string json = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        json += "\\\"";
        break;
      case '\\':
        json += "\\\\";
        break;
      case '\n':
        json += "\\n";
        break;
      case '\r':
        json += "\\r";
        break;
      case '\t':
        json += "\\t";
        break;
      default:
        if (u < 0x20) {
          json += "\\u00";
          json += kHex[u >> 4];
          json += kHex[u & 0xf];
        } else {
          json += c;
        }
    }
  }
  json += '"';
  return json;
}

void WriteJson(std::ostream& out, const Scenario& scenario, const DiskSet& disks,
               const Answer& answer, std::optional<long> line) {
  out << '{';
  if (line) {
    out << "\"line\":" << *line << ',';
  }
  out << "\"mode\":" << JsonString(ModeName(scenario.mode))
      << ",\"title\":" << JsonString(ModeTitle(scenario.mode));
  for (bool results : {false, true}) {
    out << (results ? ",\"results\":{" : ",\"inputs\":{");
    bool first = true;
    for (Quantity q : kDisplayOrder) {
      if (!IsListed(scenario, q) || IsResult(scenario.mode, q) != results) {
        continue;
      }
      out << (first ? "" : ",") << JsonString(Info(q).name) << ":{";
      first = false;
      if (!results) {
        const auto& arg = scenario.Arg(q);
        out << "\"arg\":" << (arg ? JsonString(arg->text) : "null") << ',';
      }
      WriteJsonValue(out, RecordValue(answer.values, q));
      out << '}';
    }
    out << '}';
  }
  out << ",\"disks\":{\"convention\":" << JsonString(disks.decimal ? "decimal" : "binary")
      << ",\"bytes_per_gb\":" << (disks.decimal ? "1000000000" : "1073741824") << ",\"counts\":[";
  for (std::size_t i = 0; i < answer.disks.size(); ++i) {
    out << (i == 0 ? "" : ",") << "{\"capacity_gb\":" << JsonNumber(disks.capacitiesGB[i]) << ',';
    WriteJsonValue(out, answer.disks[i]);
    out << '}';
  }
  out << "]}}\n";
}

void WriteJsonError(std::ostream& out, long line, std::string_view error) {
  out << "{\"line\":" << line << ",\"error\":" << JsonString(error) << "}\n";
}

std::string CsvField(std::string_view cell) {
  if (cell.find_first_of(",\"\r\n") == std::string_view::npos) {
    return std::string(cell);
  }
  std::string field = "\"";
  for (char c : cell) {
    if (c == '"') {
      field += '"';
    }
    field += c;
  }
  field += '"';
  return field;
}

void WriteCsvHeader(std::ostream& out, const DiskSet& disks) {
  out << "line,mode";
  for (Quantity q : kDisplayOrder) {
    out << ',' << Info(q).name;
  }
  for (float capacity : disks.capacitiesGB) {
    out << ',' << DiskColumn(disks, capacity);
  }
  out << ",error\n";
}

void WriteCsvRow(std::ostream& out, long line, const Scenario& scenario, const DiskSet& disks,
                 const Answer& answer) {
  out << line << ',' << ModeName(scenario.mode);
  for (Quantity q : kDisplayOrder) {
    out << ',';
    if (IsListed(scenario, q)) {
      out << ValueText(RecordValue(answer.values, q));
    }
  }
  for (std::size_t i = 0; i < disks.capacitiesGB.size(); ++i) {
    out << ',' << ValueText(answer.disks[i]);
  }
  out << ",\n";
}

void WriteCsvError(std::ostream& out, long line, const DiskSet& disks, std::string_view error) {
  out << line << ',';
  const std::size_t emptyCells = kCsvValueColumns + disks.capacitiesGB.size();
  out << std::string(emptyCells, ',') << ',' << CsvField(error) << '\n';
}

}  // namespace cli
