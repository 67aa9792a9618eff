/*
 * Lays out a plan as plain text: title and units, the main table, the summary, the path's
 * sections, then the assumptions. One list of columns drives the headings, the stream and group
 * rows and the total, so their cells stay in step. Project texts are escaped before the table code
 * measures them, so the widths fit what is printed.
 */
#include <algorithm>

#include "report/assumptions.h"
#include "report/model.h"
#include "report/report.h"
#include "text/quoting.h"

namespace dravelin::report {

using namespace plan;

namespace {

// A text table: the first `left` columns left-aligned, the others
// right-aligned, two spaces apart, no trailing spaces.
std::string Table(const std::vector<std::vector<std::string>>& cells, std::size_t left) {
  std::vector<std::size_t> width;
  for (const auto& row : cells) {
    // Grows only: a row shorter than an earlier one must not drop the widths already found.
    width.resize(std::max(width.size(), row.size()));
    for (std::size_t c = 0; c < row.size(); ++c) {
      width[c] = std::max(width[c], row[c].size());
    }
  }
  std::string out;
  for (const auto& row : cells) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      // Cannot wrap below zero, as the first pass made each width at least the size of its
      // column's longest cell.
      const std::string pad(width[c] - row[c].size(), ' ');
      line += c == 0 ? "" : "  ";
      line += c < left ? row[c] + pad : pad + row[c];
    }
    while (!line.empty() && line.back() == ' ') {
      line.pop_back();
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace

std::string TextReport(const Plan& plan, const ReportOptions& options) {
  const SizeUnits u = UnitsOf(options);
  const auto columns = Columns(plan, u);
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> head = {"Group", "Stream", "Cameras", "Recording"};
  for (const Column& c : columns) {
    head.push_back(c.heading);
  }
  cells.push_back(head);
  for (const Row& r : Rows(plan)) {
    // Stream indexes start at 0 but are shown from 1; a row without a stream stands for its whole
    // group.
    std::vector<std::string> line = {
        text::Escaped(r.group->name), r.stream ? std::to_string(r.stream->stream + 1) : "all",
        std::to_string(r.group->cameras), r.stream ? RecordingText(r.stream->recording) : ""};
    for (const Column& c : columns) {
      const std::optional<double> v = ValueAt(c, r, u);
      // A missing value still adds an empty cell, or later values would slide under the wrong
      // heading.
      line.push_back(v ? Sig6(*v) : "");
    }
    cells.push_back(line);
  }
  std::vector<std::string> total = {"Total", "", std::to_string(TotalCameras(plan)), ""};
  for (const Column& c : columns) {
    total.push_back(c.total ? Sig6(c.total(plan, u)) : "");
  }
  cells.push_back(total);

  // The 4 matches the fixed text columns that start `head`; the number columns after them align
  // right.
  std::string out =
      text::Escaped(Title(plan)) + "\n(" + UnitsLine(options) + ")\n\n" + Table(cells, 4) + "\n";
  const auto summary = Summary(plan, u);
  std::size_t width = 0;
  for (const auto& [label, text] : summary) {
    width = std::max(width, label.size());
  }
  for (const auto& [label, text] : summary) {
    // With labels of 7 and 4 characters, the padding is 1 and 4 spaces, so both texts start after
    // 9 characters.
    out += label + ":" + std::string(width - label.size() + 1, ' ') + text::Escaped(text) + "\n";
  }
  for (const Section& s : PathSections(plan, u)) {
    out += "\n" + s.title + ":\n";
    if (!s.headings.empty()) {
      std::vector<std::vector<std::string>> table = {s.headings};
      for (const auto& row : s.rows) {
        std::vector<std::string> line;
        for (const Cell& cell : row) {
          line.push_back(text::Escaped(cell.text));
        }
        table.push_back(std::move(line));
      }
      out += Table(table, s.left);
    }
    for (const std::string& note : s.notes) {
      // Notes are bullets when they are the section's whole body, plain lines when they follow a
      // table.
      out += (s.headings.empty() ? "- " : "") + text::Escaped(note) + "\n";
    }
  }
  out += "\nAssumptions:\n";
  for (const Assumption& a : Assumptions(plan)) {
    out += "- " + text::Escaped(a.text) + "\n";
  }
  return out;
}

}  // namespace dravelin::report
