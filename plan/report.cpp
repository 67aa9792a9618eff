/*
 * Renders a finished plan as text, JSON, CSV or HTML, and replaces a file on disk with given
 * content. Columns picks the value columns for the plan's question, and the four reports format
 * the same column list, calling its accessors with the SizeUnits that UnitsOf chose. The text and
 * HTML tables take their lines from Rows, while JSON and CSV walk the groups with a cursor into
 * the streams. Both ways need plan.streams to hold the streams of a group side by side, and the
 * cursor also needs them in the order of plan.groups. The plan is read and not changed, and the
 * reports come back as strings.
 */
#include "plan/report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#include "plan/estimate.h"

namespace dravelin::plan {

namespace {

// How sizes are shown.
struct SizeUnits {
  double day_divisor;     // bytes per "GB"
  double store_divisor;   // bytes per "TB"
  const char* day;        // "GB" or "GiB"
  const char* store;      // "TB" or "TiB"
  const char* day_key;    // "gb" or "gib"
  const char* store_key;  // "tb" or "tib"
};

// Divisor, label and key suffix are picked together, so a heading or key names the unit its figure
// was divided by. 2.2e12 stored bytes show as 2.2 under "TB", or as 2.00089 under "TiB".
SizeUnits UnitsOf(const ReportOptions& options) {
  if (options.binary) {
    return {1073741824.0, 1099511627776.0, "GiB", "TiB", "gib", "tib"};
  }
  return {1e9, 1e12, "GB", "TB", "gb", "tb"};
}

std::string UnitsLine(const ReportOptions& options) {
  return options.binary ? "binary sizes: 1 GiB = 2^30 bytes, 1 TiB = 2^40 bytes; bitrates SI: "
                          "1 kbps = 1000 bit/s, 1 Mbps = 10^6 bit/s"
                        : "SI units: 1 GB = 10^9 bytes, 1 TB = 10^12 bytes, 1 kbps = 1000 bit/s, "
                          "1 Mbps = 10^6 bit/s";
}

// `value` to 6 significant digits, without an exponent.
std::string Sig6(double value) {
  char buffer[64];
  // From 1e6 on, %.6g would turn to an exponent and write 1234567.8 as 1.23457e+06, so larger
  // values are printed as whole numbers with all their digits, here 1234568.
  if (std::fabs(value) < 1e6) {
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
  }
  return buffer;
}

// The shortest text that reads back to `value`.
std::string Exact(double value) {
  char buffer[64];
  // to_chars writes no terminating null, so the string is cut at result.ptr. It also ignores the
  // locale: the decimal mark stays a point and cannot clash with the commas of the CSV report. The
  // shortest form of a double takes at most 24 characters, well within the buffer.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Only exactly 1 takes the singular, so zero reads "0 hot spares".
std::string Plural(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string RecordingText(const Recording& r) {
  switch (r.mode) {
    case RecordingMode::kContinuous:
      return "continuous";
    case RecordingMode::kSchedule:
      if (r.hours_per_day) {
        return "schedule " + Sig6(*r.hours_per_day) + " h/day";
      }
      // Without daily hours the schedule is given per week, as a share of the week's 168 hours: a
      // share of 0.25 reads "schedule 42 h/week".
      return "schedule " + Sig6(RecordedShare(r) * 168) + " h/week";
    case RecordingMode::kEvent: {
      std::string text = "event " + Sig6(r.activity_percent) + "%";
      // The clip part appears only when events are counted, and adds the seconds before and after
      // an event: 20 percent activity, 4 events an hour, 5 s before and 10 s after read "event 20%
      // + 4/h x 15 s".
      if (r.events_per_hour > 0) {
        text += " + " + Sig6(r.events_per_hour) + "/h x " + Sig6(r.pre_record_s + r.post_record_s) +
                " s";
      }
      return text;
    }
  }
  // Reached only by a mode outside the enumerators; it gives such a value an empty text instead of
  // running off the end of the function.
  return "";
}

// The streams and groups of a plan in the order the reports list them:
// each group's streams, then the group itself when it has more than one.
struct Row {
  // Both pointers refer into the Plan given to Rows, so that plan must outlive the rows and its
  // vectors must not be resized meanwhile.
  const GroupResult* group;
  const StreamResult* stream;  // null for a group's total
};

// `counts` must come from StreamCounts on the same plan, as it is indexed by group. Two groups
// with one and two streams give four rows: the first group's stream, the second's two streams,
// then the second's total. A group without streams gets no row.
std::vector<Row> Rows(const Plan& plan, const std::vector<std::size_t>& counts) {
  std::vector<Row> rows;
  for (std::size_t i = 0; i < plan.streams.size(); ++i) {
    const StreamResult& s = plan.streams[i];
    rows.push_back({&plan.groups[s.group], &s});
    // The size test comes first so that streams[i + 1] is not read past the end. A change of group
    // marks the last stream, which is why streams of one group must be adjacent: a group in two
    // separate runs would get its total twice.
    const bool last = i + 1 == plan.streams.size() || plan.streams[i + 1].group != s.group;
    if (last && counts[s.group] > 1) {
      rows.push_back({&plan.groups[s.group], nullptr});
    }
  }
  return rows;
}

std::vector<std::size_t> StreamCounts(const Plan& plan) {
  // Starts at zero for every group, so a group without streams keeps 0. Each stream's group must
  // be a valid index into plan.groups.
  std::vector<std::size_t> counts(plan.groups.size());
  for (const StreamResult& s : plan.streams) {
    ++counts[s.group];
  }
  return counts;
}

std::string StorageLine(const Plan& plan) {
  const Storage& st = plan.storage;
  // The unit of the disk size follows the storage's own disk_binary, not the report's options, so
  // a line may speak of TB disks in a report that shows TiB.
  std::string line = Sig6(st.disk_size) + (st.disk_binary ? " TiB" : " TB") + " disks, " +
                     std::string(RaidTitle(st.raid));
  if (st.raid == RaidLevel::kRaid50 || st.raid == RaidLevel::kRaid60) {
    line += " of sets of " + std::to_string(st.raid_set_size);
  }
  // Single disks and mirrored pairs are left out here because their array size is not a matter of
  // this limit; ArraysText likewise describes them without one.
  if (st.raid != RaidLevel::kNone && st.raid != RaidLevel::kRaid1) {
    line += ", at most " + std::to_string(st.max_disks_per_array) + " disks per array";
  }
  line += ", " + Plural(st.hot_spares, "hot spare", "hot spares") + ", " +
          Sig6(st.reserve_percent) + "% reserve";
  if (st.fill_target_percent) {
    line += ", fill to " + Sig6(*st.fill_target_percent) + "%";
  }
  if (st.bays_per_recorder) {
    line += ", " + std::to_string(*st.bays_per_recorder) + " bays per recorder";
  }
  return line;
}

std::string ArraysText(const Plan& plan, const Layout& l) {
  std::string text;
  const bool single = plan.storage.raid == RaidLevel::kNone;
  if (single) {
    // Without RAID the count is of disks, from array_disks; the two other branches count arrays.
    text = Plural(l.array_disks, "single disk", "single disks");
  } else if (plan.storage.raid == RaidLevel::kRaid1) {
    text = Plural(l.arrays, "mirrored pair", "mirrored pairs");
  } else {
    // l.arrays counts arrays of both sizes, so the smaller ones are what remains. With 5 arrays, 2
    // of them larger, and sizes 8 and 9, the text is "3 arrays of 8 disks and 2 arrays of 9
    // disks".
    const std::int64_t smaller = l.arrays - l.larger_arrays;
    if (smaller > 0) {
      text = Plural(smaller, "array", "arrays") + " of " + std::to_string(l.disks_per_array) +
             " disks";
    }
    if (l.larger_arrays > 0) {
      // When all arrays are of the larger size nothing has been written yet, so the joining " and
      // " is dropped.
      text += (text.empty() ? "" : " and ") + Plural(l.larger_arrays, "array", "arrays") + " of " +
              std::to_string(l.larger_array_disks) + " disks";
    }
  }
  if (l.hot_spares > 0) {
    text += " + " + Plural(l.hot_spares, "hot spare", "hot spares");
  }
  if (l.unused_disks > 0) {
    text += " + " + std::to_string(l.unused_disks) + " unused";
  }
  return text;
}

// A text table: left-aligned first `left` columns, the others right-aligned.
std::string Table(const std::vector<std::vector<std::string>>& cells, std::size_t left) {
  std::vector<std::size_t> width;
  for (const auto& row : cells) {
    // Rows may differ in length: the list of widths grows to the longest row and never shrinks.
    width.resize(std::max(width.size(), row.size()));
    for (std::size_t c = 0; c < row.size(); ++c) {
      width[c] = std::max(width[c], row[c].size());
    }
  }
  std::string out;
  for (const auto& row : cells) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      // The subtraction cannot wrap below zero, since the first pass made width[c] at least the
      // size of every cell in its column.
      const std::string pad(width[c] - row[c].size(), ' ');
      line += c == 0 ? "" : "  ";
      line += c < left ? row[c] + pad : pad + row[c];
    }
    // Padding of a left-aligned or blank last cell would leave spaces at the line end, for
    // instance in the total row under columns that are not summed.
    while (!line.empty() && line.back() == ' ') {
      line.pop_back();
    }
    out += line + "\n";
  }
  return out;
}

// Works one character at a time, so the ampersand of a replacement is not escaped again. An
// apostrophe passes unchanged: text put into an attribute must therefore stand in double quotes,
// as the aria-label in BarChart does.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Quotes a field only if a comma, quote or line break would otherwise split or garble the row, and
// doubles the quotes inside. The name Gate "A", north becomes "Gate ""A"", north", while Lobby
// stays as it is.
std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    return std::string(text);
  }
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') {
      out += '"';
    }
  }
  return out + "\"";
}

// The columns every report shows for a question: heading, and the value of
// a stream row or a group row (empty when it has none).
struct Column {
  std::string heading;  // with its unit
  std::string key;      // JSON and CSV name, with its unit
  // Plain function pointers, so the lambdas stored here cannot capture anything; that is why the
  // units are passed in at each call.
  std::optional<double> (*stream)(const StreamResult&, const SizeUnits&);
  std::optional<double> (*group)(const GroupResult&, const SizeUnits&);
  // Sum tells the columns apart by their key, so a new summed column needs its own case there.
  // Without one it would show the total of the stored bytes.
  bool summed = false;  // the total row shows the sum of the groups
};

std::vector<Column> Columns(const Plan& plan, const SizeUnits& u) {
  using S = const StreamResult&;
  using G = const GroupResult&;
  using U = const SizeUnits&;
  // For columns that exist per stream only. An empty result becomes a blank cell in tables and CSV
  // and a missing key in JSON, so it cannot be mistaken for a zero.
  const auto none = [](G, U) -> std::optional<double> { return std::nullopt; };
  std::vector<Column> columns;
  const Column given_kbps{"Bitrate (kbps)", "video_kbps",
                          [](S s, U) -> std::optional<double> { return s.video_kbps; }, none};
  const Column result_kbps{"Bitrate (kbps)", "result_video_kbps",
                           [](S s, U) -> std::optional<double> { return s.result_video_kbps; },
                           none};
  const Column target{"Target (days)", "retention_days",
                      [](S s, U) -> std::optional<double> { return s.retention_days; },
                      [](G g, U) -> std::optional<double> { return g.retention_days; }};
  const Column kept{"Retention (days)", "result_retention_days",
                    [](S s, U) -> std::optional<double> { return s.result_retention_days; },
                    [](G g, U) -> std::optional<double> { return g.result_retention_days; }};
  // The question decides the leading columns and their order; the four size and bitrate columns
  // after the switch are common to all questions.
  switch (plan.question) {
    case Question::kSize:
      columns = {given_kbps, target};
      // Renames the copy in `columns`, not `target` itself. Here no resulting retention stands
      // beside it, so the plain heading is clear enough. The key stays retention_days, which keeps
      // the JSON and CSV names the same across questions.
      columns.back().heading = "Retention (days)";
      break;
    case Question::kTime:
      columns = {given_kbps, target, kept};
      break;
    case Question::kBitrate:
      columns = {given_kbps, result_kbps, kept};
      // Two bitrate columns stand side by side for this question, so the first is renamed to tell
      // the given rate from the resulting one.
      columns[0].heading = "Given (kbps)";
      break;
    case Question::kCheck:
      columns = {given_kbps,
                 {"Measured (kbps/camera)", "measured_kbps_per_camera",
                  [](S, U) -> std::optional<double> { return std::nullopt; },
                  [](G g, U) -> std::optional<double> {
                    // A group that was not measured gives no value rather than 0. Streams never
                    // have one, as measurements belong to the group.
                    if (!g.measured) {
                      return std::nullopt;
                    }
                    return g.measured->measured_kbps_per_camera;
                  }},
                 target,
                 kept,
                 {"Margin (days)", "margin_days",
                  [](S, U) -> std::optional<double> { return std::nullopt; },
                  [](G g, U) -> std::optional<double> {
                    if (!g.measured) {
                      return std::nullopt;
                    }
                    return g.measured->margin_days;
                  }}};
      break;
  }
  const std::string day = u.day;
  const std::string store = u.store;
  columns.push_back(
      {"Per day (" + day + ")", std::string("daily_") + u.day_key,
       [](S s, U v) -> std::optional<double> { return s.daily_bytes / v.day_divisor; },
       [](G g, U v) -> std::optional<double> { return g.daily_bytes / v.day_divisor; }, true});
  columns.push_back(
      {"Stored (" + store + ")", std::string("stored_") + u.store_key,
       [](S s, U v) -> std::optional<double> { return s.stored_bytes / v.store_divisor; },
       [](G g, U v) -> std::optional<double> { return g.stored_bytes / v.store_divisor; }, true});
  columns.push_back({"Average (Mbps)", "average_mbps",
                     [](S s, U) -> std::optional<double> { return s.average_bps / 1e6; },
                     [](G g, U) -> std::optional<double> { return g.average_bps / 1e6; }, true});
  columns.push_back({"Peak (Mbps)", "peak_mbps",
                     [](S s, U) -> std::optional<double> { return s.peak_bps / 1e6; },
                     [](G g, U) -> std::optional<double> { return g.peak_bps / 1e6; }, true});
  return columns;
}

// The total of a summed column, from the plan's bytes and bit/s summed
// over the groups.
double Sum(const Plan& plan, const Column& c, const SizeUnits& u) {
  // The bitrate totals are taken from the plan as they stand, while the byte totals below are
  // added up over the groups.
  if (c.key == "average_mbps") {
    return plan.average_bps / 1e6;
  }
  if (c.key == "peak_mbps") {
    return plan.peak_bps / 1e6;
  }
  // Tests the start of the key only, because its end varies with the units: daily_gb or daily_gib.
  // Any other key that gets this far is summed as stored bytes.
  const bool daily = c.key.rfind("daily_", 0) == 0;
  double bytes = 0;
  for (const GroupResult& g : plan.groups) {
    bytes += daily ? g.daily_bytes : g.stored_bytes;
  }
  return bytes / (daily ? u.day_divisor : u.store_divisor);
}

std::string Title(const Plan& plan) {
  // Indexed by the numeric value of the question, so the order must match the enumerators: size,
  // time, bitrate, check. A new question needs an entry here, or the index runs past the array. An
  // unnamed size plan is titled "Project: plan size, storage needed for every retention".
  static constexpr const char* kTitles[] = {
      "storage needed for every retention", "retention on the given storage",
      "highest bitrates for every retention", "measured against the plan"};
  return (plan.project_name.empty() ? std::string("Project") : plan.project_name) + ": plan " +
         std::string(QuestionName(plan.question)) + ", " + kTitles[static_cast<int>(plan.question)];
}

// The storage summary lines: label and text.
std::vector<std::pair<std::string, std::string>> Summary(const Plan& plan, const SizeUnits& u) {
  std::vector<std::pair<std::string, std::string>> lines;
  const std::string store = u.store;
  lines.push_back({"Storage", StorageLine(plan)});
  lines.push_back({plan.question == Question::kCheck ? "Needed at measured rates" : "Needed",
                   Sig6(plan.needed_bytes / u.store_divisor) + " " + store + " usable"});
  // A plan may come without a disk layout; then the disk, recorder and raw lines are left out, and
  // usable space is still shown.
  if (plan.layout) {
    const Layout& l = *plan.layout;
    lines.push_back({"Disks", std::to_string(l.total_disks) + " = " + ArraysText(plan, l) + " (" +
                                  Plural(l.data_disks, "data disk", "data disks") + ")"});
    // Zero means that no recorder count applies, so no line is written.
    if (l.recorders > 0) {
      lines.push_back({"Recorders", std::to_string(l.recorders)});
    }
    lines.push_back({"Raw", Sig6(l.raw_bytes / u.store_divisor) + " " + store});
  }
  lines.push_back({"Usable", Sig6(plan.capacity_bytes / u.store_divisor) + " " + store});
  // plan.factor reads differently by question: for size it compares the capacity with the need, so
  // 1.25 shows as 25% headroom; otherwise it is the multiplier of the retentions or of the video
  // bitrates.
  switch (plan.question) {
    case Question::kSize:
      lines.push_back({"Headroom", Sig6((plan.factor - 1) * 100) + "% above the need"});
      break;
    case Question::kTime:
    case Question::kCheck:
      lines.push_back({"Retention factor", Sig6(plan.factor) + " (every retention times this)"});
      break;
    case Question::kBitrate:
      lines.push_back({"Bitrate factor", Sig6(plan.factor) + " (every video bitrate times this)"});
      break;
  }
  lines.push_back({"Ingress", Sig6(plan.average_bps / 1e6) + " Mbps average, " +
                                  Sig6(plan.peak_bps / 1e6) + " Mbps peak"});
  return lines;
}

// Settings that do not apply are left out rather than written as null, so a reader must test for a
// key. The ordered type keeps the keys in the order they are set here.
nlohmann::ordered_json LayoutJson(const Plan& plan, const SizeUnits& u) {
  nlohmann::ordered_json j;
  const Storage& st = plan.storage;
  // The disk's unit is independent of the report's, so disk_tb and needed_tib can stand in the
  // same object. The key names are what tells them apart.
  j[st.disk_binary ? "disk_tib" : "disk_tb"] = st.disk_size;
  j["raid"] = RaidName(st.raid);
  if (st.raid == RaidLevel::kRaid50 || st.raid == RaidLevel::kRaid60) {
    j["raid_set_size"] = st.raid_set_size;
  }
  j["max_disks_per_array"] = st.max_disks_per_array;
  j["hot_spares"] = st.hot_spares;
  j["reserve_percent"] = st.reserve_percent;
  if (st.fill_target_percent) {
    j["fill_target_percent"] = *st.fill_target_percent;
  }
  if (st.bays_per_recorder) {
    j["bays_per_recorder"] = *st.bays_per_recorder;
  }
  j[std::string("needed_") + u.store_key] = plan.needed_bytes / u.store_divisor;
  j[std::string("usable_") + u.store_key] = plan.capacity_bytes / u.store_divisor;
  if (plan.layout) {
    const Layout& l = *plan.layout;
    j[std::string("raw_") + u.store_key] = l.raw_bytes / u.store_divisor;
    j["disks"] = l.total_disks;
    j["arrays"] = l.arrays;
    j["disks_per_array"] = l.disks_per_array;
    j["larger_arrays"] = l.larger_arrays;
    j["larger_array_disks"] = l.larger_array_disks;
    j["array_disks"] = l.array_disks;
    j["hot_spare_disks"] = l.hot_spares;
    j["unused_disks"] = l.unused_disks;
    j["data_disks"] = l.data_disks;
    // Tests the bays setting, not the count: the recorders key is present exactly when a layout
    // exists and bays_per_recorder was written above.
    if (st.bays_per_recorder) {
      j["recorders"] = l.recorders;
    }
  }
  return j;
}

// A horizontal bar chart: one bar (or two: average and peak) per group.
std::string BarChart(const std::string& title, const std::vector<std::string>& labels,
                     const std::vector<double>& values, const std::vector<double>& second,
                     const std::string& unit, const char* first_name, const char* second_name) {
  // One maximum over both series gives all bars the same scale, so average and peak can be
  // compared by length. `values` needs an entry for each label, and `second` is either empty or
  // just as long.
  double top = 0;
  for (double v : values) {
    top = std::max(top, v);
  }
  for (double v : second) {
    top = std::max(top, v);
  }
  // With no groups or only zeros the division by `top` below would be by zero; 1 gives bars of no
  // width instead.
  if (!(top > 0)) {
    top = 1;
  }
  const int label_width = 160;
  // Labels and the longest bar take 160 + 380 = 540 of the 640 units of width. A full bar's figure
  // starts at 546, so about 94 units are left for its text.
  const int bar_width = 380;
  // A bar is 16 high. One fits a row of 24; two start at 0 and 18 and end at 34, inside a row of
  // 40. Changing the offsets passed to `bar` means changing this too.
  const int row = second.empty() ? 24 : 40;
  // 30 for the title above the rows and 20 below: three groups with two bars each give 30 + 120 +
  // 20 = 170.
  const int height = 30 + row * static_cast<int>(labels.size()) + 20;
  std::string svg = "<figure><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"" +
                    std::to_string(height) + "\" role=\"img\" aria-label=\"" + Escape(title) +
                    "\">\n<text x=\"0\" y=\"16\" font-weight=\"bold\">" + Escape(title) +
                    "</text>\n";
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const int y = 30 + row * static_cast<int>(i);
    svg += "<text x=\"0\" y=\"" + std::to_string(y + 14) + "\">" + Escape(labels[i]) + "</text>\n";
    const auto bar = [&](double v, int dy, const char* color, const char* name) {
      // A value of 5 with a maximum of 10 gets a width of 190, and its figure is written 6 further
      // right, at 160 + 190 + 6 = 356.
      const double w = v / top * bar_width;
      svg += "<rect x=\"" + std::to_string(label_width) + "\" y=\"" + std::to_string(y + dy) +
             "\" width=\"" + Sig6(w) + "\" height=\"16\" fill=\"" + color + "\"><title>" +
             Escape(labels[i]) + " " + name + ": " + Sig6(v) + " " + unit + "</title></rect>\n";
      svg += "<text x=\"" + Sig6(label_width + w + 6) + "\" y=\"" + std::to_string(y + dy + 13) +
             "\">" + Sig6(v) + " " + unit + "</text>\n";
    };
    bar(values[i], 0, "#3b6ea8", first_name);
    if (!second.empty()) {
      bar(second[i], 18, "#c8783a", second_name);
    }
  }
  svg += "</svg></figure>\n";
  return svg;
}

}  // namespace

// These words are written to the JSON report and the titles, so changing one changes the output
// that readers of the reports see. The views refer to literals and stay valid for the whole run.
std::string_view QuestionName(Question question) {
  switch (question) {
    case Question::kSize:
      return "size";
    case Question::kTime:
      return "time";
    case Question::kBitrate:
      return "bitrate";
    case Question::kCheck:
      return "check";
  }
  return "size";
}

std::string TextReport(const Plan& plan, const ReportOptions& options) {
  const SizeUnits u = UnitsOf(options);
  const auto counts = StreamCounts(plan);
  const auto columns = Columns(plan, u);
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> head = {"Group", "Stream", "Cameras", "Recording"};
  for (const Column& c : columns) {
    head.push_back(c.heading);
  }
  cells.push_back(head);
  for (const Row& r : Rows(plan, counts)) {
    std::vector<std::string> line = {
        r.group->name, r.stream ? std::to_string(r.stream->stream + 1) : "all",
        std::to_string(r.group->cameras), r.stream ? RecordingText(r.stream->recording) : ""};
    // A group with one stream has no "all" row, so its stream row also carries the figures known
    // only for the group, such as margin_days in a check. With more streams they appear on the
    // group's row alone.
    const bool group_values = r.stream == nullptr || counts[r.stream->group] == 1;
    for (const Column& c : columns) {
      std::optional<double> v = r.stream ? c.stream(*r.stream, u) : std::nullopt;
      // The stream's own value comes first; the group's only fills a gap.
      if (!v && group_values) {
        v = c.group(*r.group, u);
      }
      line.push_back(v ? Sig6(*v) : "");
    }
    cells.push_back(line);
  }
  // Four leading cells, matching the four fixed headings, so that the sums land under their
  // columns.
  std::vector<std::string> total = {"Total", "", "", ""};
  std::int64_t cameras = 0;
  for (const GroupResult& g : plan.groups) {
    cameras += g.cameras;
  }
  total[2] = std::to_string(cameras);
  for (const Column& c : columns) {
    total.push_back(c.summed ? Sig6(Sum(plan, c, u)) : "");
  }
  cells.push_back(total);

  std::string out = Title(plan) + "\n(" + UnitsLine(options) + ")\n\n" + Table(cells, 4) + "\n";
  const auto summary = Summary(plan, u);
  std::size_t width = 0;
  for (const auto& [label, text] : summary) {
    width = std::max(width, label.size());
  }
  for (const auto& [label, text] : summary) {
    // Pads after the colon so that the texts line up, with one space after the longest label. With
    // a width of 16, "Raw:" is followed by 16 - 3 + 1 = 14 spaces.
    out += label + ":" + std::string(width - label.size() + 1, ' ') + text + "\n";
  }
  out += "\nAssumptions:\n";
  for (const std::string& a : plan.assumptions) {
    out += "- " + a + "\n";
  }
  return out;
}

std::string JsonReport(const Plan& plan, const ReportOptions& options) {
  using ordered = nlohmann::ordered_json;
  const SizeUnits u = UnitsOf(options);
  const auto columns = Columns(plan, u);
  ordered root;
  root["question"] = QuestionName(plan.question);
  root["project"] = plan.project_name;
  root["units"] = options.binary ? "binary" : "si";
  root["groups"] = ordered::array();
  std::size_t next = 0;  // plan.streams lists the streams group by group
  for (std::size_t gi = 0; gi < plan.groups.size(); ++gi) {
    const GroupResult& g = plan.groups[gi];
    ordered group;
    group["name"] = g.name;
    group["cameras"] = g.cameras;
    for (const Column& c : columns) {
      if (const auto v = c.group(g, u)) {
        group[c.key] = *v;
      }
    }
    if (g.measured) {
      group["planned_kbps_per_camera"] = g.measured->planned_kbps_per_camera;
      group["measured_ratio"] = g.measured->ratio;
    }
    group["streams"] = ordered::array();
    // The cursor only moves forward and is shared by all groups. A group without streams leaves it
    // in place and keeps its empty array.
    for (; next < plan.streams.size() && plan.streams[next].group == gi; ++next) {
      const StreamResult& s = plan.streams[next];
      ordered stream;
      stream["stream"] = s.stream + 1;
      stream["recording"] = RecordingText(s.recording);
      stream["recorded_share"] = s.recorded_share;
      stream["audio_kbps"] = s.audio_kbps;
      for (const Column& c : columns) {
        if (const auto v = c.stream(s, u)) {
          stream[c.key] = *v;
        }
      }
      // Written for every question. For a bitrate question the column loop has already set this
      // key, and the assignment replaces it with the same value instead of adding a second entry.
      stream["result_video_kbps"] = s.result_video_kbps;
      if (s.estimate) {
        ordered e;
        e["low_kbps"] = s.estimate->low_kbps;
        e["typical_kbps"] = s.estimate->typical_kbps;
        e["high_kbps"] = s.estimate->high_kbps;
        e["basis"] = s.estimate->basis;
        // An estimate that was made but not used is marked with null, whereas a stream without an
        // estimate has no "estimate" object at all.
        e["used"] = s.estimate_used ? ordered(LevelName(*s.estimate_used)) : ordered(nullptr);
        stream["estimate"] = std::move(e);
      }
      group["streams"].push_back(std::move(stream));
    }
    root["groups"].push_back(std::move(group));
  }
  root["storage"] = LayoutJson(plan, u);
  root["factor"] = plan.factor;
  root["ingress"] = {{"average_mbps", plan.average_bps / 1e6}, {"peak_mbps", plan.peak_bps / 1e6}};
  root["assumptions"] = plan.assumptions;
  // With the replace handler, invalid UTF-8 in a name or assumption turns into the replacement
  // character; the default handler would throw and no report would come out. Other non-ASCII text
  // is written as it is, not as escapes.
  return root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string CsvReport(const Plan& plan, const ReportOptions& options) {
  const SizeUnits u = UnitsOf(options);
  const auto columns = Columns(plan, u);
  std::string out = "row,group,stream,cameras,recording";
  for (const Column& c : columns) {
    out += "," + c.key;
  }
  out += "\n";
  // Every row has the five fixed fields and then one per column. A missing value still gets its
  // comma, so the fields stay under their headings. The stream field needs no quoting, being a
  // number or empty.
  const auto line = [&](const char* kind, const std::string& group, const std::string& stream,
                        std::int64_t cameras, const std::string& recording,
                        const std::vector<std::optional<double>>& values) {
    out += std::string(kind) + "," + CsvField(group) + "," + stream + "," +
           std::to_string(cameras) + "," + CsvField(recording);
    for (const auto& v : values) {
      out += ',';
      if (v) {
        // Written in full, unlike the six digits of the text report, so that a program reading the
        // file gets back the same double.
        out += Exact(*v);
      }
    }
    out += "\n";
  };
  std::size_t next = 0;  // plan.streams lists the streams group by group
  for (std::size_t gi = 0; gi < plan.groups.size(); ++gi) {
    const GroupResult& g = plan.groups[gi];
    for (; next < plan.streams.size() && plan.streams[next].group == gi; ++next) {
      const StreamResult& s = plan.streams[next];
      std::vector<std::optional<double>> values;
      for (const Column& c : columns) {
        values.push_back(c.stream(s, u));
      }
      line("stream", g.name, std::to_string(s.stream + 1), g.cameras, RecordingText(s.recording),
           values);
    }
    std::vector<std::optional<double>> values;
    for (const Column& c : columns) {
      values.push_back(c.group(g, u));
    }
    // Every group gets this row, even with a single stream, where Rows would leave it out. Summing
    // a column over the whole file would count the same bytes several times, so a reader must
    // first select by the "row" field.
    line("group", g.name, "", g.cameras, "", values);
  }
  std::vector<std::optional<double>> totals;
  std::int64_t cameras = 0;
  for (const GroupResult& g : plan.groups) {
    cameras += g.cameras;
  }
  for (const Column& c : columns) {
    // The explicit optional gives both branches a common type; a bare double and nullopt have
    // none.
    totals.push_back(c.summed ? std::optional<double>(Sum(plan, c, u)) : std::nullopt);
  }
  line("total", "", "", cameras, "", totals);
  return out;
}

// Builds one page that stands by itself, with its styles inline and its charts as embedded SVG.
// Names, labels and assumptions pass through Escape on their way into the markup; new text from
// the plan must do so too.
std::string HtmlReport(const Plan& plan, const ReportOptions& options) {
  const SizeUnits u = UnitsOf(options);
  const auto counts = StreamCounts(plan);
  const auto columns = Columns(plan, u);
  const std::string title = Title(plan);
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
      Escape(title) +
      "</title>\n<style>\n"
      "body{font-family:sans-serif;margin:2em;color:#111}\n"
      "table{border-collapse:collapse;margin:1em 0}\n"
      "th,td{border:1px solid #999;padding:.25em .5em}\n"
      "td.n{text-align:right;font-variant-numeric:tabular-nums}\n"
      "tr.group td{font-weight:bold}\n"
      "svg text{font-size:12px;font-family:sans-serif}\n"
      "@media print{body{margin:0}figure,table{break-inside:avoid}}\n"
      "</style>\n</head>\n<body>\n<h1>" +
      Escape(title) + "</h1>\n<p>" + Escape(UnitsLine(options)) + "</p>\n";
  html +=
      "<h2>Streams and groups</h2>\n<table>\n<thead><tr><th>Group</th><th>Stream</th>"
      "<th>Cameras</th><th>Recording</th>";
  for (const Column& c : columns) {
    html += "<th>" + Escape(c.heading) + "</th>";
  }
  html += "</tr></thead>\n<tbody>\n";
  for (const Row& r : Rows(plan, counts)) {
    // Same rule as in TextReport; the two must agree for both tables to show the same cells.
    const bool group_values = r.stream == nullptr || counts[r.stream->group] == 1;
    html += r.stream ? "<tr>" : "<tr class=\"group\">";
    html += "<td>" + Escape(r.group->name) + "</td><td>" +
            (r.stream ? std::to_string(r.stream->stream + 1) : std::string("all")) +
            "</td><td class=\"n\">" + std::to_string(r.group->cameras) + "</td><td>" +
            (r.stream ? Escape(RecordingText(r.stream->recording)) : std::string()) + "</td>";
    for (const Column& c : columns) {
      std::optional<double> v = r.stream ? c.stream(*r.stream, u) : std::nullopt;
      if (!v && group_values) {
        v = c.group(*r.group, u);
      }
      html += "<td class=\"n\">" + (v ? Sig6(*v) : std::string()) + "</td>";
    }
    html += "</tr>\n";
  }
  html += "</tbody>\n</table>\n<h2>Storage</h2>\n<table>\n";
  for (const auto& [label, text] : Summary(plan, u)) {
    html += "<tr><th>" + Escape(label) + "</th><td>" + Escape(text) + "</td></tr>\n";
  }
  html += "</table>\n<h2>Charts</h2>\n";
  std::vector<std::string> names;
  std::vector<double> stored, average, peak;
  for (const GroupResult& g : plan.groups) {
    names.push_back(g.name);
    stored.push_back(g.stored_bytes / u.store_divisor);
    average.push_back(g.average_bps / 1e6);
    peak.push_back(g.peak_bps / 1e6);
  }
  // The empty second series selects the one-bar form, so the empty second name is not used.
  html += BarChart(std::string("Storage by group (") + u.store + ")", names, stored, {}, u.store,
                   "stored", "");
  html += BarChart("Bandwidth by group (Mbps, average and peak)", names, average, peak, "Mbps",
                   "average", "peak");
  html += "<h2>Assumptions</h2>\n<ul>\n";
  for (const std::string& a : plan.assumptions) {
    html += "<li>" + Escape(a) + "</li>\n";
  }
  html += "</ul>\n</body>\n</html>\n";
  return html;
}

// Writes a temporary file in the target's directory and renames it over the target, so that a
// failed write leaves the previous file in place. Returns nothing on success, otherwise the error
// after trying to remove the temporary file.
std::optional<Error> WriteFileAtomically(const std::filesystem::path& path,
                                         std::string_view content) {
  std::random_device random;
  // Two 32-bit draws fill the upper and lower half, so runs writing to the same path at once are
  // very unlikely to pick the same temporary name.
  const std::uint64_t tag = (static_cast<std::uint64_t>(random()) << 32) ^ random();
  char suffix[32];
  // The suffix is 5 characters and 16 hex digits, 22 bytes with the null, so it fits the buffer of
  // 32.
  std::snprintf(suffix, sizeof suffix, ".tmp-%016llx", static_cast<unsigned long long>(tag));
  std::filesystem::path temporary = path;
  // Appends to the file name itself, where /= would name an entry inside it. Staying in the same
  // directory normally keeps the rename within one file system, which it needs.
  temporary += suffix;
  {
    // Binary mode keeps the bytes as given, without line-end translation on Windows. The block
    // ends the stream's life before the rename, as Windows may refuse to move an open file.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      return Error{"cannot create " + temporary.string()};
    }
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closing flushes the buffer, so a full disk may show only now; the state has to be tested
    // after this call, not before it.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return Error{"cannot write " + temporary.string()};
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    // A separate code, so that the cleanup does not overwrite the rename's error, whose message is
    // returned below. This overload of remove also reports failure without throwing.
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return Error{"cannot replace " + path.string() + ": " + error.message()};
  }
  return std::nullopt;
}

}  // namespace dravelin::plan
