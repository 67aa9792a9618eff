// What every report of a plan shows, before it is laid out: the units, the
// columns of the streams and groups with their values and totals, the rows
// in order, the storage summary and the sections of the path from camera to
// disk (the assumptions: assumptions.h). The text, JSON, CSV and HTML
// writers (report.h) lay these out; the numbers for people go through Sig6
// or Sig3, the exact ones through Exact (text/numbers.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plan/plan.h"
#include "report/report.h"
#include "text/numbers.h"

namespace dravelin::report {

// The numbers of the reports, for people and exact (text/numbers.h).
using text::Exact;
using text::Grouped;
using text::PercentForPeople;
using text::RoundedForPeople;
using text::Sig3;
using text::Sig6;
using text::WithThousands;

// How sizes are shown.
struct SizeUnits {
  double day_divisor;     // bytes per "GB"
  double store_divisor;   // bytes per "TB"
  const char* day;        // "GB" or "GiB"
  const char* store;      // "TB" or "TiB"
  const char* day_key;    // "gb" or "gib"
  const char* store_key;  // "tb" or "tib"
};

SizeUnits UnitsOf(const ReportOptions& options);

// The line that names the units of a report.
std::string UnitsLine(const ReportOptions& options);

// "1 hot spare", "2 hot spares".
std::string Plural(std::int64_t n, const char* one, const char* many);

// A stream's recording in a few words: "continuous", "schedule 12 h/day",
// "event 25% + 4/h x 15 s".
std::string RecordingText(const plan::Recording& recording);

// The title of a report: the project's name, the question and what it asks.
std::string Title(const plan::Plan& plan);

// One column of the streams and groups table: heading with its unit, key
// (JSON and CSV, with its unit), the value of a stream row and of a group
// row (empty when it has none), and the total row's value (null for a
// column without a total).
struct Column {
  std::string heading;
  std::string key;
  std::optional<double> (*stream)(const plan::StreamResult&, const SizeUnits&);
  std::optional<double> (*group)(const plan::GroupResult&, const SizeUnits&);
  double (*total)(const plan::Plan&, const SizeUnits&) = nullptr;
};

// The columns of `plan`'s question, after the group, stream, cameras and
// recording.
std::vector<Column> Columns(const plan::Plan& plan, const SizeUnits& units);

// The streams' and groups' rows in the order the tables list them: each
// group's streams, then the group itself when it has more than one stream.
struct Row {
  const plan::GroupResult* group;
  const plan::StreamResult* stream;  // null for a group's own row
  bool group_values;                 // the row shows the group's values too
};
std::vector<Row> Rows(const plan::Plan& plan);

// The value of `column` in `row`: the stream's, else the group's where the
// row shows them.
std::optional<double> ValueAt(const Column& column, const Row& row, const SizeUnits& units);

// The cameras of every group.
std::int64_t TotalCameras(const plan::Plan& plan);

// The storage summary: label and text, one line each.
std::vector<std::pair<std::string, std::string>> Summary(const plan::Plan& plan,
                                                         const SizeUnits& units);

// A stream's camera: "1080p, 25 fps, H.264", or empty without an
// estimate's inputs.
std::string CameraText(const plan::StreamResult& stream);

// One cell of a section's table: the text for people, and the exact number
// behind it where there is one (JSON and CSV write that); `count` marks a
// whole number of things, never rounded for people.
struct Cell {
  std::string text;
  std::optional<double> value;
  bool count = false;
};

// A section of the path from camera to disk: a title, a table (headings for
// people, keys for CSV, rows of cells; the first `left` columns are words)
// and lines of notes below it.
struct Section {
  std::string title;
  std::string key;
  std::vector<std::string> headings;
  std::vector<std::string> keys;
  std::size_t left = 1;
  std::vector<std::vector<Cell>> rows;
  std::vector<std::string> notes;
};

// The sections the plan has, in order: Recorders, Links, Disks: workload
// and risk, Cost, Warnings (notes only).
std::vector<Section> PathSections(const plan::Plan& plan, const SizeUnits& units);

// Each warning in words: the figure, the limit, and a change that clears
// it.
std::vector<std::string> WarningTexts(const plan::Plan& plan);

// The name of a link in words: "Recorder 2 network interface", "Yard
// uplink".
std::string LinkName(const plan::Plan& plan, const plan::LinkResult& link);

// A chance (0 to 1) in percent for people: never above 100, never NaN.
std::string Percent(double chance);

}  // namespace dravelin::report
