#include "report/model.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "plan/ask.h"
#include "plan/names.h"
#include "plan/risk.h"
#include "plan/storage.h"

namespace dravelin::report {

using namespace plan;

namespace {

std::string StorageLine(const Plan& plan) {
  const Storage& st = plan.storage;
  std::string line = Sig6(st.disk_size) + (st.disk_binary ? " TiB" : " TB") + " disks, " +
                     std::string(TitleOf(st.raid));
  if (st.raid == RaidLevel::kRaid50 || st.raid == RaidLevel::kRaid60) {
    line += " of sets of " + std::to_string(st.raid_set_size);
  }
  if (st.raid != RaidLevel::kNone && st.raid != RaidLevel::kRaid1) {
    line += ", at most " + Plural(st.max_disks_per_array, "disk", "disks") + " per array";
  }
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

std::string ArraysText(const Plan& plan, const Layout& l) {
  std::string text;
  if (plan.storage.raid == RaidLevel::kNone) {
    text = Plural(l.array_disks, "single disk", "single disks");
  } else if (plan.storage.raid == RaidLevel::kRaid1) {
    text = Plural(l.arrays, "mirrored pair", "mirrored pairs");
  } else if (plan.recorders && l.arrays > 0 && l.disks_per_array == 0) {
    // Arrays of more sizes than two one unit apart: each size and its count.
    std::map<std::int64_t, std::int64_t> sizes;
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

double TotalBytes(const Plan& plan, bool daily) {
  double bytes = 0;
  for (const GroupResult& g : plan.groups) {
    bytes += daily ? g.daily_bytes : g.stored_bytes;
  }
  return bytes;
}

}  // namespace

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

std::string Sig6(double value) {
  char buffer[400];  // room for the digits of the smallest double
  if (value == 0 || !std::isfinite(value)) {
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
  }
  // The decimal exponent of the value rounded to 6 significant digits.
  char scientific[32];
  std::snprintf(scientific, sizeof scientific, "%.5e", value);
  const int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
  if (exponent >= 6) {
    // The six digits of the rounded mantissa, then zeros up to the units.
    std::string text = value < 0 ? "-" : "";
    for (const char* c = scientific; *c != 'e'; ++c) {
      if (*c >= '0' && *c <= '9') {
        text += *c;
      }
    }
    text.append(static_cast<std::size_t>(exponent - 5), '0');
    return text;
  } else if (exponent >= -4) {
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
  } else {
    // As %.6g would write it without the exponent: six digits after the
    // leading zeros, trailing zeros dropped.
    std::snprintf(buffer, sizeof buffer, "%.*f", 5 - exponent, value);
    std::string text = buffer;
    text.erase(text.find_last_not_of('0') + 1);
    return text;
  }
  return buffer;
}

std::string WithThousands(std::string number) {
  const std::size_t begin = number.starts_with('-') ? 1 : 0;
  std::size_t end = number.find('.');
  if (end == std::string::npos) {
    end = number.size();
  }
  for (std::size_t at = end; at > begin + 3; at -= 3) {
    number.insert(at - 3, 1, ',');
  }
  return number;
}

std::string Grouped(std::int64_t value) {
  return WithThousands(std::to_string(value));
}

std::string Sig3(double value) {
  if (value == 0) {
    return "0";
  }
  if (!std::isfinite(value)) {
    return Sig6(value);
  }
  char scientific[32];
  std::snprintf(scientific, sizeof scientific, "%.2e", value);
  const int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
  const double rounded = std::strtod(scientific, nullptr);
  if (exponent >= 2) {
    // A whole number; beyond 10^18, as %.0f writes it, without separators.
    if (std::fabs(rounded) < 9e18) {
      return Grouped(static_cast<std::int64_t>(std::llround(rounded)));
    }
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", rounded);
    return buffer;
  }
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", 2 - exponent, rounded);
  std::string text = buffer;
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') {
      text.pop_back();
    }
  }
  return text;
}

std::string PercentForPeople(double percent) {
  if (!(std::fabs(percent) >= 0.05) || !std::isfinite(percent)) {
    return Sig3(percent);  // 0, below what one decimal shows, or not a number
  }
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.1f", percent);
  return buffer;
}

std::string RoundedForPeople(std::string_view text, const std::vector<std::string>& names) {
  // The bytes inside a name are kept as they are.
  std::vector<bool> kept(text.size(), false);
  for (const std::string& name : names) {
    if (name.empty()) {
      continue;
    }
    for (std::size_t at = text.find(name); at != std::string_view::npos;
         at = text.find(name, at + 1)) {
      std::fill(kept.begin() + static_cast<std::ptrdiff_t>(at),
                kept.begin() + static_cast<std::ptrdiff_t>(at + name.size()), true);
    }
  }
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto joined = [&digit](char c) {
    return digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' ||
           c == '_';
  };
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const bool starts =
        digit(text[i]) && !kept[i] &&
        (i == 0 || !joined(text[i - 1]) || (text[i - 1] == '-' && (i == 1 || text[i - 2] == ' ')));
    if (!starts) {
      out += text[i++];
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && digit(text[end])) {
      ++end;
    }
    std::size_t fraction_end = end;
    if (end + 1 < text.size() && text[end] == '.' && digit(text[end + 1])) {
      fraction_end = end + 1;
      while (fraction_end < text.size() && digit(text[fraction_end])) {
        ++fraction_end;
      }
    }
    // A number with a fraction, or a whole one of 5 digits or more (4 may
    // be a year).
    const bool decimal = fraction_end > end || end - i >= 5;
    const bool free = fraction_end == text.size() || !joined(text[fraction_end]) ||
                      (text[fraction_end] == '.' &&
                       (fraction_end + 1 == text.size() || !joined(text[fraction_end + 1])));
    bool inside_name = false;
    for (std::size_t k = i; k < fraction_end; ++k) {
      inside_name = inside_name || kept[k];
    }
    if (!decimal || !free || inside_name) {
      // Copy the whole run of joined characters, so that no part of it is
      // taken for a number of its own.
      while (i < text.size() && (joined(text[i]) || i < fraction_end)) {
        out += text[i++];
      }
      continue;
    }
    const double value =
        std::strtod(std::string(text.substr(i, fraction_end - i)).c_str(), nullptr);
    const bool percent = fraction_end < text.size() && text[fraction_end] == '%';
    out += percent ? PercentForPeople(value) : Sig3(value);
    i = fraction_end;
  }
  return out;
}

std::string Exact(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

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
      return mode + " " + Sig6(RecordedShare(r) * 168) + " h/week";
    case RecordingMode::kEvent: {
      std::string text = mode + " " + Sig6(r.activity_percent) + "%";
      if (r.events_per_hour > 0) {
        text += " + " + Sig6(r.events_per_hour) + "/h x " + Sig6(r.pre_record_s + r.post_record_s) +
                " s";
      }
      return text;
    }
  }
  return mode;
}

std::string Title(const Plan& plan) {
  const std::string project =
      plan.project_name.empty() ? std::string("Project") : plan.project_name;
  if (plan.forecast) {
    return project + ": plan check, the recordings against the retention on the storage";
  }
  return project + ": plan " + std::string(KeyOf(plan.question)) + ", " +
         std::string(TitleOf(plan.question));
}

std::vector<Column> Columns(const Plan& plan, const SizeUnits& u) {
  using S = const StreamResult&;
  using G = const GroupResult&;
  using U = const SizeUnits&;
  using Value = std::optional<double>;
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
      columns.back().heading = "Retention (days)";
      break;
    case Question::kTime:
      columns = {given_kbps, target, kept};
      break;
    case Question::kBitrate:
      columns = {given_kbps, result_kbps, kept};
      columns[0].heading = "Given (kbps)";
      break;
    case Question::kCheck:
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
    const bool last = i + 1 == plan.streams.size() || plan.streams[i + 1].group != s.group;
    if (last && !alone) {
      rows.push_back({&plan.groups[s.group], nullptr, true});
    }
  }
  return rows;
}

std::optional<double> ValueAt(const Column& column, const Row& row, const SizeUnits& units) {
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
  lines.push_back({FiguresOf(plan) == Question::kCheck ? "Needed at measured rates" : "Needed",
                   Sig6(plan.needed_bytes / u.store_divisor) + " " + store + " usable"});
  if (plan.layout) {
    const Layout& l = *plan.layout;
    lines.push_back({"Disks", std::to_string(l.total_disks) + " = " + ArraysText(plan, l) + " (" +
                                  Plural(l.data_disks, "data disk", "data disks") + ")"});
    if (plan.usable_given) {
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
  const std::string smallest = by_recorder
                                   ? " (the smallest, of recorder " +
                                         std::to_string(plan.recorders->factor_recorder + 1) +
                                         "; each recorder its own, below)"
                                   : std::string();
  switch (plan.question) {
    case Question::kSize:
      lines.push_back({"Headroom", Sig6((plan.factor - 1) * 100) + "% above the need" +
                                       (by_recorder ? " (each recorder its own, below)" : "")});
      break;
    case Question::kTime:
    case Question::kCheck:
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

std::string EstimateBasis(const Estimate& e) {
  std::string basis;
  switch (e.model) {
    case EstimateModel::kH264FitAndGauge:
      basis =
          "H.264: OpenCV MFX fit (140 MP + 19) fps^0.6 x rank/2 kbps and Kush gauge W x H x fps x "
          "rank x 0.07 bit/s; typical = geometric mean";
      break;
    case EstimateModel::kH265FitAndGauge:
      basis =
          "H.265: OpenCV MFX fit (63 MP + 45) fps^0.6 x rank/2 kbps and Kush gauge times the "
          "H.265/H.264 fit ratio; typical = geometric mean";
      break;
    case EstimateModel::kMjpegGauge:
      basis = "MJPEG: Kush gauge times " + Sig6(e.mjpeg_factor) +
              " (assumed intra-only factor); low/high one motion rank below/above";
      break;
  }
  basis += "; motion rank " + Sig6(e.motion_rank) + " (" + std::string(KeyOf(e.input.activity)) +
           " activity)";
  if (e.input.smart_factor != 1) {
    basis += "; smart codec factor " + Sig6(e.input.smart_factor);
  }
  return basis;
}

// `value` as printf's %g writes it ("1e-15").
std::string Scientific(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

namespace {

// How the recorders' storage was found, in one sentence.
std::string RecorderStorageAssumption(const Plan& plan) {
  std::string text = "Recorder storage: ";
  if (plan.usable_given) {
    text +=
        "the usable size shared in proportion to each recorder's need at the targets, each "
        "share held by the fewest disks in its bays";
  } else if (plan.storage_from_size_plan && plan.recorders->disks_stated) {
    text += "each recorder the disks that size recommends for its own cameras' need";
  } else if (plan.recorders->disks_stated) {
    text += "each recorder the disks the project states (recorder.disks)";
  } else if (plan.question == Question::kSize || plan.storage_from_size_plan) {
    text += "each recorder the fewest disks that hold its own cameras' need";
  } else {
    text +=
        "each recorder first the fewest disks for one array and its hot spares, then each "
        "further disk to the recorder with the least usable storage for its need, within its "
        "bays";
  }
  text += plan.question == Question::kSize
              ? "; the site's figures are the recorders' sums."
              : "; each recorder answers for its own cameras, and the site's factor is the "
                "smallest of theirs.";
  return text;
}

}  // namespace

bool SpareStartsRebuilds(const Plan& plan) {
  if (!plan.risk) {
    return false;
  }
  for (const ArrayRiskResult& a : plan.risk->arrays) {
    if (a.spare_covered_failures > 0) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> Assumptions(const Plan& plan) {
  std::vector<std::string> lines;
  lines.push_back(
      "Recording: a day is 86400 s at each stream's average rate: continuous all day, a "
      "schedule for its hours, events for their activity share plus pre- and post-record time "
      "per event.");
  lines.push_back(
      "Peak ingress: every camera of every stream recording at once; average ingress: the "
      "recorded share of the time.");
  const Storage& st = plan.storage;
  std::string disks = "Disks: " + Sig6(st.disk_size) + (st.disk_binary ? " TiB" : " TB") +
                      " as sold; usable capacity is the data disks of each array (parity, "
                      "mirrors and hot spares hold no recordings) less the " +
                      Sig6(st.reserve_percent) + "% reserve";
  if (st.fill_target_percent) {
    disks += ", filled to " + Sig6(*st.fill_target_percent) + "%";
  }
  lines.push_back(disks + ".");
  // "planned at 4759.54 kbps, its 90% confidence bitrate."
  const auto planned_at_confidence = [&plan](const StreamResult& r) {
    return "planned at " + Sig6(r.video_kbps) + " kbps, its " + Sig6(*plan.confidence_percent) +
           "% confidence bitrate.";
  };
  for (const StreamResult& r : plan.streams) {
    if (!r.estimate && !r.at_confidence) {
      continue;
    }
    std::string line = plan.groups[r.group].name + ", stream " + std::to_string(r.stream + 1);
    if (!r.estimate) {
      lines.push_back(line + ": a stated spread of " + Sig6(*r.spread_percent) + "%; " +
                      planned_at_confidence(r));
      continue;
    }
    const Estimate& e = *r.estimate;
    line += ": estimate from " + e.input.resolution + " at " + Sig6(e.input.fps) + " fps, " +
            std::string(KeyOf(e.input.codec)) + ": low " + Sig6(e.low_kbps) + ", typical " +
            Sig6(e.typical_kbps) + ", high " + Sig6(e.high_kbps) + " kbps (" + EstimateBasis(e) +
            "); ";
    line += r.at_confidence ? planned_at_confidence(r)
            : r.estimate_used
                ? "planned with the " + std::string(KeyOf(*r.estimate_used)) + " value."
                : "the given bitrate overrides it.";
    lines.push_back(line);
  }
  if (plan.forecast) {
    lines.push_back(
        "Measured: whole days of the recordings (the first and last left out), each group's "
        "cameras scaled to its camera count; the retention at the measured rates is the "
        "storage over the need at each group's mean daily bytes (each stream's where the "
        "recordings name streams), of the days since a lasting change when at least 7 follow "
        "it, the band the 10th and 5th percentiles over " +
        std::to_string(plan.forecast->resamples) +
        " resamples of whole days (as many as the longest target, every group's same days, a "
        "weekday drawn from the weekdays and a weekend day from the weekend days); "
        "the miss date counts from the first day recorded.");
  }
  if (plan.confidence_percent) {
    lines.push_back(
        "Confidence: every estimated stream at the bitrate it stays at or below with a " +
        Sig6(*plan.confidence_percent) +
        "% chance, its true bitrate taken as log-normal with the typical value as median and the "
        "low and high values as its 5th and 95th percentiles; the estimates share one model, so "
        "their errors are taken to move together and the storage holds every retention with "
        "that chance. Given bitrates are taken as exact, unless a stream states a spread: then "
        "log-normal with the given value as median and the value plus the spread as its 95th "
        "percentile.");
  }
  if (plan.audio_kept) {
    lines.push_back("Audio stays at its given bitrate; only the video bitrates scale.");
  }
  if (plan.storage_from_size_plan) {
    lines.push_back("Storage: the disks that the size plan recommends.");
  }
  if (plan.recorders) {
    lines.push_back(
        "Recorders: whole cameras to the fewest recorders the search finds within its work "
        "(a first fit beyond it), groups in decreasing order of their largest share of a "
        "recorder's limits, each group on one recorder where it fits unless splitting it saves "
        "a recorder; every recorder keeps its own cameras' recordings, its arrays never span "
        "recorders.");
    lines.push_back(RecorderStorageAssumption(plan));
  }
  if (!plan.links.empty()) {
    lines.push_back(
        "Links: at peak ingress, used to at most " + Sig6(plan.max_link_percent) +
        "% of their capacity" +
        (plan.max_link_percent == kDefaultMaxLinkPercent ? " (a common design rule)" : "") + ".");
  }
  if (plan.workload) {
    lines.push_back(
        "Workload: a year of 365 days at the average ingress; every disk of an array writes the "
        "array's data over its data disks (parity and mirror copies included)" +
        (st.playback_percent > 0 ? ", and reads back " + Sig6(st.playback_percent) + "% of it."
                                 : std::string(".")));
  }
  if (plan.risk) {
    const auto marked = [](double value, double fallback, const char* source) {
      return value == fallback ? std::string(" (") + source + ")" : std::string(" (as given)");
    };
    lines.push_back(
        "Risk: annualised failure rate " + Sig6(st.afr_percent) + "%" +
        marked(st.afr_percent, kDefaultAfrPercent, kDefaultAfrSource) + ", " +
        (st.ure_per_bit > 0
             ? Scientific(st.ure_per_bit) + " unrecoverable read errors per bit read" +
                   marked(st.ure_per_bit, kDefaultUrePerBit, "a common datasheet rating")
             : std::string("no unrecoverable read errors (as given)")) +
        ", rebuilds at " + Sig6(st.rebuild_mb_per_s) + " MB/s" +
        marked(st.rebuild_mb_per_s, kDefaultRebuildMbPerS, "an assumption") + " starting " +
        Sig6(st.replace_hours) + " h after a failure" +
        marked(st.replace_hours, kDefaultReplaceHours, "an assumption") +
        (SpareStartsRebuilds(plan) ? ", at once where a hot spare stands in" : "") +
        "; losses from a Markov chain of failed disks per redundancy group, a read error in a "
        "rebuild without redundancy counted as a loss.");
  }
  if (plan.cost) {
    lines.push_back(
        "Cost: purchase, energy at the given watts all year round, and the disks expected to "
        "fail (disks x failure rate x years) replaced at the disk price.");
  }
  if (FiguresOf(plan) == Question::kCheck) {
    lines.push_back(
        "Measured: the bytes written over the hours given, as the group's average rate; groups "
        "without a measurement at their plan; a measured stream's peak ingress is its cameras at "
        "the configured bitrate, or at the measured average where that is higher.");
  }
  return lines;
}

}  // namespace dravelin::report
