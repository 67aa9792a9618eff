#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "report/model.h"
#include "report/report.h"
#include "text/quoting.h"

namespace dravelin::report {

using namespace plan;

namespace {

using Values = std::vector<std::optional<double>>;

// "row,group,stream,cameras,recording" and each column's key.
void AppendHeader(std::string& out, const std::vector<Column>& columns) {
  out += "row,group,stream,cameras,recording";
  for (const Column& c : columns) {
    out += "," + c.key;
  }
  out += "\n";
}

// One row of figures: its kind, group, stream, cameras, recording, then
// each value exact, or empty for none.
void AppendLine(std::string& out, const char* kind, const std::string& group,
                const std::string& stream, std::int64_t cameras, const std::string& recording,
                const Values& values) {
  out += kind;
  out += ',';
  text::AppendCsvText(out, group);
  out += "," + stream + "," + std::to_string(cameras) + ",";
  text::AppendCsvText(out, recording);
  for (const auto& v : values) {
    out += ',';
    if (v) {
      out += Exact(*v);
    }
  }
  out += "\n";
}

// Each group's streams then the group itself, then the totals;
// plan.streams lists the streams group by group.
void AppendFigureRows(std::string& out, const Plan& plan, const std::vector<Column>& columns,
                      const SizeUnits& u) {
  std::size_t next = 0;
  for (std::size_t gi = 0; gi < plan.groups.size(); ++gi) {
    const GroupResult& g = plan.groups[gi];
    for (; next < plan.streams.size() && plan.streams[next].group == gi; ++next) {
      const StreamResult& s = plan.streams[next];
      Values values;
      for (const Column& c : columns) {
        values.push_back(c.stream(s, u));
      }
      AppendLine(out, "stream", g.name, std::to_string(s.stream + 1), g.cameras,
                 RecordingText(s.recording), values);
    }
    Values values;
    for (const Column& c : columns) {
      values.push_back(c.group(g, u));
    }
    AppendLine(out, "group", g.name, "", g.cameras, "", values);
  }
  Values totals;
  for (const Column& c : columns) {
    totals.push_back(c.total ? std::optional<double>(c.total(plan, u)) : std::nullopt);
  }
  AppendLine(out, "total", "", "", TotalCameras(plan), "", totals);
}

// A section of the path as its own table after an empty line: a header
// naming the section's columns, its rows, then its notes.
void AppendSection(std::string& out, const Section& section) {
  out += "\nsection";
  for (const std::string& key : section.keys) {
    out += "," + key;
  }
  if (section.keys.empty()) {
    out += ",text";
  }
  out += "\n";
  for (const auto& row : section.rows) {
    out += section.key;
    for (const Cell& cell : row) {
      out += ',';
      if (cell.value) {
        out += Exact(*cell.value);
      } else {
        text::AppendCsvText(out, cell.text);
      }
    }
    out += "\n";
  }
  for (const std::string& note : section.notes) {
    out += section.key + (section.keys.empty() ? "," : "_note,");
    text::AppendCsvText(out, note);
    out += "\n";
  }
}

// The keys and exact figures of the JSON report's storage object, then its
// factor, and for a size the headroom above the need in percent.
std::vector<std::pair<std::string, double>> StorageFigures(const Plan& plan, const SizeUnits& u) {
  std::vector<std::pair<std::string, double>> storage = {
      {std::string("needed_") + u.store_key, plan.needed_bytes / u.store_divisor},
      {std::string("usable_") + u.store_key, plan.capacity_bytes / u.store_divisor}};
  if (plan.layout) {
    const Layout& l = *plan.layout;
    const auto count = [](std::int64_t n) { return static_cast<double>(n); };
    storage.insert(storage.end(),
                   {{std::string("raw_") + u.store_key, l.raw_bytes / u.store_divisor},
                    {"disks", count(l.total_disks)},
                    {"arrays", count(l.arrays)},
                    {"disks_per_array", count(l.disks_per_array)},
                    {"larger_arrays", count(l.larger_arrays)},
                    {"larger_array_disks", count(l.larger_array_disks)},
                    {"array_disks", count(l.array_disks)},
                    {"hot_spare_disks", count(l.hot_spares)},
                    {"unused_disks", count(l.unused_disks)},
                    {"data_disks", count(l.data_disks)}});
    if (plan.storage.bays_per_recorder) {
      storage.push_back({"recorders", count(l.recorders)});
    }
    if (plan.recorders) {
      storage.push_back({"shelf_spares", count(plan.recorders->shelf_spares)});
    }
  }
  storage.push_back({"factor", plan.factor});
  if (plan.recorders) {
    storage.push_back(
        {"factor_recorder", static_cast<double>(plan.recorders->factor_recorder + 1)});
  }
  if (plan.question == Question::kSize) {
    storage.push_back({"headroom_percent", (plan.factor - 1) * 100});
  }
  return storage;
}

// The storage as a table of one row after an empty line, appended piece
// by piece: the 32-bit cross compiler warns of "," + a temporary string
// (-Wrestrict).
void AppendStorage(std::string& out, const std::vector<std::pair<std::string, double>>& storage) {
  out += "\nsection";
  for (const auto& [key, value] : storage) {
    out += ',';
    out += key;
  }
  out += "\nstorage";
  for (const auto& [key, value] : storage) {
    out += ',';
    out += Exact(value);
  }
  out += "\n";
}

}  // namespace

std::string CsvReport(const Plan& plan, const ReportOptions& options) {
  const SizeUnits u = UnitsOf(options);
  const auto columns = Columns(plan, u);
  std::string out;
  AppendHeader(out, columns);
  AppendFigureRows(out, plan, columns, u);
  for (const Section& section : PathSections(plan, u)) {
    AppendSection(out, section);
  }
  AppendStorage(out, StorageFigures(plan, u));
  return out;
}

}  // namespace dravelin::report
