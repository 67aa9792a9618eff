/*
 * Turns a computed plan into the words and numbers a report shows, without deciding their layout.
 * The units come from UnitsOf and are then passed to Columns, Summary and ValueAt, so one choice
 * scales all the sizes. Columns returns functions rather than finished values, Rows returns
 * pointers into the plan, and ValueAt joins the two into one optional number for a cell. The rows
 * are therefore usable only while the plan they were made from is alive and its lists are
 * unchanged.
 */
#include "report/model.h"

#include <cmath>
#include <map>

#include "plan/ask.h"
#include "plan/names.h"
#include "plan/risk.h"
#include "plan/storage.h"

namespace dravelin::report {

using namespace plan;

namespace {

// Builds the line by appending a part only where it applies to this storage. Without a recorder
// model, 2 spares, a reserve of 10 and a fill target of 90 end it with "2 hot spares, 10% reserve,
// fill to 90%".
std::string StorageLine(const Plan& plan) {
  const Storage& st = plan.storage;
  std::string line = Sig6(st.disk_size) + (st.disk_binary ? " TiB" : " TB") + " disks, " +
                     std::string(TitleOf(st.raid));
  if (st.raid == RaidLevel::kRaid50 || st.raid == RaidLevel::kRaid60) {
    line += " of sets of " + std::to_string(st.raid_set_size);
  }
  // Single disks and mirrored pairs have no array width to choose, so the limit on disks per array
  // is shown for the other levels only.
  if (st.raid != RaidLevel::kNone && st.raid != RaidLevel::kRaid1) {
    line += ", at most " + Plural(st.max_disks_per_array, "disk", "disks") + " per array";
  }
  // With a recorder model the spares come from the model, counted per recorder; the storage's own
  // hot_spares is read only without one.
  if (plan.recorders) {
    line += ", " + Plural(plan.recorders->hot_spares, "hot spare", "hot spares") + " per recorder";
    if (plan.recorders->shelf_spares > 0) {
      line += " and " + std::to_string(plan.recorders->shelf_spares) + " on the shelf";
    }
  } else {
    line += ", " + Plural(st.hot_spares, "hot spare", "hot spares");
  }
  line += ", " + Sig6(st.reserve_percent) + "% reserve";
  if (st.fill_target_percent) {
    line += ", fill to " + Sig6(*st.fill_target_percent) + "%";
  }
  if (st.bays_per_recorder) {
    line += ", " + Plural(*st.bays_per_recorder, "bay", "bays") + " per recorder";
  }
  return line;
}

// Picks one of four wordings for the arrays, then appends the spares and unused disks in the same
// way for all of them. The tests run in order: the RAID level first, then the recorders' mixed
// sizes, and last the usual case of one or two sizes.
std::string ArraysText(const Plan& plan, const Layout& l) {
  std::string text;
  if (plan.storage.raid == RaidLevel::kNone) {
    text = Plural(l.array_disks, "single disk", "single disks");
  } else if (plan.storage.raid == RaidLevel::kRaid1) {
    text = Plural(l.arrays, "mirrored pair", "mirrored pairs");
  } else if (plan.recorders && l.arrays > 0 && l.disks_per_array == 0) {
    // Arrays of more sizes than two one unit apart: each size and its count.
    std::map<std::int64_t, std::int64_t> sizes;
    // The layout's disks_per_array of 0 means that no single size describes the site, so the sizes
    // are gathered again from each recorder's layout. The map merges equal sizes and sorts them: 2
    // arrays of 6 in one recorder with 1 of 6 and 1 of 9 in another give "3 arrays of 6 disks, 1
    // array of 9 disks".
    for (const RecorderResult& r : plan.recorders->list) {
      for (const auto& [disks, arrays] : ArraysBySize(r.layout)) {
        sizes[disks] += arrays;
      }
    }
    for (const auto& [disks, count] : sizes) {
      text += (text.empty() ? "" : ", ") + Plural(count, "array", "arrays") + " of " +
              std::to_string(disks) + " disks";
    }
  } else {
    // The count in arrays includes the larger ones, so the rest are the smaller ones. With 5
    // arrays, 2 of them larger, and sizes 7 and 8, the text is "3 arrays of 7 disks and 2 arrays
    // of 8 disks".
    const std::int64_t smaller = l.arrays - l.larger_arrays;
    if (smaller > 0) {
      text = Plural(smaller, "array", "arrays") + " of " + std::to_string(l.disks_per_array) +
             " disks";
    }
    if (l.larger_arrays > 0) {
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

// Sums over the groups, not the streams; the result is in bytes, and the caller divides it by the
// unit it shows.
double TotalBytes(const Plan& plan, bool daily) {
  double bytes = 0;
  for (const GroupResult& g : plan.groups) {
    bytes += daily ? g.daily_bytes : g.stored_bytes;
  }
  return bytes;
}

}  // namespace

// The divisor, the name and the key of a unit must change together, since the headings and keys
// are built from the same struct that scales the values. The binary divisors are 2^30 and 2^40.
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

// Only exactly 1 takes the singular, so zero reads "0 disks".
std::string Plural(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string RecordingText(const Recording& r) {
  const std::string mode(KeyOf(r.mode));
  switch (r.mode) {
    case RecordingMode::kContinuous:
      return mode;
    case RecordingMode::kSchedule:
      if (r.hours_per_day) {
        return mode + " " + Sig6(*r.hours_per_day) + " h/day";
      }
      // Without fixed hours a day, the recorded share is turned into hours of a week of 24 x 7 =
      // 168 hours: a share of 0.5 gives "84 h/week".
      return mode + " " + Sig6(RecordedShare(r) * 168) + " h/week";
    case RecordingMode::kEvent: {
      std::string text = mode + " " + Sig6(r.activity_percent) + "%";
      // The events add a part only when some are expected. The seconds are those before and after
      // an event together, so 5 before and 10 after show as 15.
      if (r.events_per_hour > 0) {
        text += " + " + Sig6(r.events_per_hour) + "/h x " + Sig6(r.pre_record_s + r.post_record_s) +
                " s";
      }
      return text;
    }
  }
  // Reached only by a value outside the listed modes; it gives every path a return value.
  return mode;
}

std::string Title(const Plan& plan) {
  const std::string project =
      plan.project_name.empty() ? std::string("Project") : plan.project_name;
  // A forecast takes precedence over the plan's question, which is then not named in the title.
  if (plan.forecast) {
    return project + ": plan check, the recordings against the retention on the storage";
  }
  return project + ": plan " + std::string(KeyOf(plan.question)) + ", " +
         std::string(TitleOf(plan.question));
}

// Chooses the leading columns by the question and then appends the size and rate columns that all
// questions share. The functions capture nothing, so that they convert to the plain pointers in
// Column; this is why the units are passed to each call instead of being held.
std::vector<Column> Columns(const Plan& plan, const SizeUnits& u) {
  using S = const StreamResult&;
  using G = const GroupResult&;
  using U = const SizeUnits&;
  using Value = std::optional<double>;
  // These two fill the stream or group side of a column that has no value there. They return empty
  // rather than 0, so that ValueAt can tell a missing figure from a real zero.
  const auto none = [](G, U) -> Value { return std::nullopt; };
  const auto no_stream = [](S, U) -> Value { return std::nullopt; };
  const Column given_kbps{"Bitrate (kbps)", "video_kbps",
                          [](S s, U) -> Value { return s.video_kbps; }, none};
  const Column result_kbps{"Bitrate (kbps)", "result_video_kbps",
                           [](S s, U) -> Value { return s.result_video_kbps; }, none};
  const Column target{"Target (days)", "retention_days",
                      [](S s, U) -> Value { return s.retention_days; },
                      [](G g, U) -> Value { return g.retention_days; }};
  const Column kept{"Retention (days)", "result_retention_days",
                    [](S s, U) -> Value { return s.result_retention_days; },
                    [](G g, U) -> Value { return g.result_retention_days; }};
  std::vector<Column> columns;
  switch (FiguresOf(plan)) {
    case Question::kSize:
      columns = {given_kbps, target};
      // The vector holds copies, so the new heading touches neither target nor its key, which
      // stays "retention_days".
      columns.back().heading = "Retention (days)";
      break;
    case Question::kTime:
      columns = {given_kbps, target, kept};
      break;
    case Question::kBitrate:
      columns = {given_kbps, result_kbps, kept};
      columns[0].heading = "Planned (kbps)";  // given or estimated, before the answer
      break;
    case Question::kCheck:
      // Measured rates and margins exist per group only, and only for groups that were measured; a
      // stream's side is empty, and ValueAt fills it from the group where the row allows.
      columns = {given_kbps,
                 {"Measured (kbps/camera)", "measured_kbps_per_camera", no_stream,
                  [](G g, U) -> Value {
                    return g.measured ? Value(g.measured->measured_kbps_per_camera) : std::nullopt;
                  }},
                 target,
                 kept,
                 {"Margin (days)", "margin_days", no_stream, [](G g, U) -> Value {
                    return g.measured ? Value(g.measured->margin_days) : std::nullopt;
                  }}};
      break;
  }
  const std::string day = u.day;
  const std::string store = u.store;
  // The columns from here on also carry a total. The sizes are summed from the groups, while the
  // rates come from the plan's own site figures.
  columns.push_back({"Per day (" + day + ")", std::string("daily_") + u.day_key,
                     [](S s, U v) -> Value { return s.daily_bytes / v.day_divisor; },
                     [](G g, U v) -> Value { return g.daily_bytes / v.day_divisor; },
                     [](const Plan& p, U v) { return TotalBytes(p, true) / v.day_divisor; }});
  columns.push_back({"Stored (" + store + ")", std::string("stored_") + u.store_key,
                     [](S s, U v) -> Value { return s.stored_bytes / v.store_divisor; },
                     [](G g, U v) -> Value { return g.stored_bytes / v.store_divisor; },
                     [](const Plan& p, U v) { return TotalBytes(p, false) / v.store_divisor; }});
  columns.push_back({"Average (Mbps)", "average_mbps",
                     [](S s, U) -> Value { return s.average_bps / 1e6; },
                     [](G g, U) -> Value { return g.average_bps / 1e6; },
                     [](const Plan& p, U) { return p.average_bps / 1e6; }});
  columns.push_back({"Peak (Mbps)", "peak_mbps", [](S s, U) -> Value { return s.peak_bps / 1e6; },
                     [](G g, U) -> Value { return g.peak_bps / 1e6; },
                     [](const Plan& p, U) { return p.peak_bps / 1e6; }});
  return columns;
}

// Relies on the streams of a group standing next to each other in plan.streams. A group with one
// stream gets a single row that also shows the group's values; a group with three streams gets
// four rows. A group without streams gets none.
std::vector<Row> Rows(const Plan& plan) {
  std::vector<std::size_t> counts(plan.groups.size());
  for (const StreamResult& s : plan.streams) {
    ++counts[s.group];
  }
  std::vector<Row> rows;
  for (std::size_t i = 0; i < plan.streams.size(); ++i) {
    const StreamResult& s = plan.streams[i];
    const bool alone = counts[s.group] == 1;
    rows.push_back({&plan.groups[s.group], &s, alone});
    // The group's own row must follow its last stream, which is found by looking at the next
    // stream's group; the length test comes first so that nothing past the end is read.
    const bool last = i + 1 == plan.streams.size() || plan.streams[i + 1].group != s.group;
    if (last && !alone) {
      rows.push_back({&plan.groups[s.group], nullptr, true});
    }
  }
  return rows;
}

std::optional<double> ValueAt(const Column& column, const Row& row, const SizeUnits& units) {
  // The stream's value wins, so the group is asked only when the stream has none and the row may
  // show group values. In a row that stands for both, the bitrate comes from the stream and the
  // measured rate from the group.
  std::optional<double> value = row.stream ? column.stream(*row.stream, units) : std::nullopt;
  if (!value && row.group_values) {
    value = column.group(*row.group, units);
  }
  return value;
}

std::int64_t TotalCameras(const Plan& plan) {
  std::int64_t cameras = 0;
  for (const GroupResult& g : plan.groups) {
    cameras += g.cameras;
  }
  return cameras;
}

std::vector<std::pair<std::string, std::string>> Summary(const Plan& plan, const SizeUnits& u) {
  std::vector<std::pair<std::string, std::string>> lines;
  const std::string store = u.store;
  lines.push_back({"Storage", StorageLine(plan)});
  // For a check, the need comes from the measured rates instead of the planned ones, and the label
  // says so.
  lines.push_back({FiguresOf(plan) == Question::kCheck ? "Needed at measured rates" : "Needed",
                   Sig6(plan.needed_bytes / u.store_divisor) + " " + store + " usable"});
  if (plan.layout) {
    const Layout& l = *plan.layout;
    lines.push_back({"Disks", std::to_string(l.total_disks) + " = " + ArraysText(plan, l) + " (" +
                                  Plural(l.data_disks, "data disk", "data disks") + ")"});
    if (plan.usable_given) {
      // Extends the Disks line just added, so this must run before another line is pushed.
      lines.back().second += ", the fewest that hold the usable size";
    }
    if (plan.recorders) {
      lines.push_back({"Recorders", std::to_string(plan.recorders->list.size()) +
                                        ", each with its own disks (below)"});
    } else if (l.recorders > 0) {
      lines.push_back({"Recorders", std::to_string(l.recorders)});
    }
    lines.push_back({"Raw", Sig6(l.raw_bytes / u.store_divisor) + " " + store});
  }
  lines.push_back({"Usable", Sig6(plan.capacity_bytes / u.store_divisor) + " " + store});
  // With recorders, each its own factor: the site's is the smallest.
  const bool by_recorder = plan.recorders && plan.recorders->list.size() > 1;
  // The recorder index counts from 0 and people count from 1, hence the added 1. With a single
  // recorder the text is empty, as its factor needs no naming.
  const std::string smallest = by_recorder
                                   ? " (the smallest, of recorder " +
                                         std::to_string(plan.recorders->factor_recorder + 1) +
                                         "; each recorder its own, below)"
                                   : std::string();
  switch (plan.question) {
    case Question::kSize:
      // The factor is storage over need, shown as the part above 1: a factor of 1.25 reads "25%
      // above the need".
      lines.push_back({"Headroom", Sig6((plan.factor - 1) * 100) + "% above the need" +
                                       (by_recorder ? " (each recorder its own, below)" : "")});
      break;
    case Question::kTime:
    case Question::kCheck:
      // With several recorders the factor is the smallest one, so the claim that it applies to
      // every retention is made only without them.
      lines.push_back(
          {"Retention factor",
           Sig6(plan.factor) + (by_recorder ? smallest : " (every retention times this)")});
      break;
    case Question::kBitrate:
      lines.push_back(
          {"Bitrate factor",
           Sig6(plan.factor) + (by_recorder ? smallest : " (every video bitrate times this)")});
      break;
  }
  lines.push_back({"Ingress", Sig6(plan.average_bps / 1e6) + " Mbps average, " +
                                  Sig6(plan.peak_bps / 1e6) + " Mbps peak"});
  return lines;
}

// An empty text means that the bitrate has no estimate behind it, so there are no camera details
// to show.
std::string CameraText(const StreamResult& s) {
  if (!s.estimate) {
    return {};
  }
  const EstimateInput& e = s.estimate->input;
  return e.resolution + ", " + Sig3(e.fps) + " fps, " + std::string(TitleOf(e.codec));
}

}  // namespace dravelin::report
