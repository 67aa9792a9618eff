#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "plan/names.h"

#include "report/model.h"
#include "report/report.h"
#include "report/sha256.h"

namespace dravelin::report {

using namespace plan;

namespace {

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

// Appends each of `parts` to `out`.
template <class... Parts>
void Append(std::string& out, const Parts&... parts) {
  (out += ... += parts);
}

// One series of a bar chart: a value per label.
struct Series {
  const char* name;
  const char* color;
  std::vector<double> values;
};

// The chart colours: distinct in hue and in lightness, so that a series
// still tells apart printed in grey.
constexpr const char* kBlue = "#2f6db5";
constexpr const char* kOrange = "#e08a2c";
constexpr const char* kGreen = "#3a9a5b";

// A legend: a swatch and the name of each series, in a row from (x, y).
std::string Legend(int x, int y, const std::vector<std::pair<std::string, std::string>>& items) {
  std::string svg;
  for (const auto& [name, swatch] : items) {
    svg += "<g class=\"legend\">";
    if (swatch.starts_with("line:")) {
      const std::string color = swatch.substr(5);
      Append(svg, "<line x1=\"", std::to_string(x), "\" x2=\"", std::to_string(x + 14), "\" y1=\"",
             std::to_string(y - 4), "\" y2=\"", std::to_string(y - 4), "\" stroke=\"", color,
             "\" stroke-width=\"2\" stroke-dasharray=\"4 2\"/>");
    } else {
      Append(svg, "<rect x=\"", std::to_string(x), "\" y=\"", std::to_string(y - 10),
             "\" width=\"12\" height=\"12\" fill=\"", swatch, "\"/>");
    }
    Append(svg, "<text x=\"", std::to_string(x + 18), "\" y=\"", std::to_string(y), "\">",
           Escape(name), "</text></g>\n");
    x += 30 + 7 * static_cast<int>(name.size());
  }
  return svg;
}

// A horizontal bar chart with its title and, for more than one series, a
// legend: one bar per label and series.
std::string BarChart(const std::string& title, const std::vector<std::string>& labels,
                     const std::vector<Series>& series, const std::string& unit) {
  double top = 0;
  for (const Series& s : series) {
    for (double v : s.values) {
      top = std::max(top, v);
    }
  }
  if (!(top > 0)) {
    top = 1;
  }
  const int label_width = 160;
  const int bar_width = 380;
  const int width = 640;
  const int head = series.size() > 1 ? 48 : 30;
  const int row = 6 + 18 * static_cast<int>(series.size());
  const int height = head + row * static_cast<int>(labels.size()) + 10;
  std::string svg;
  Append(svg, "<figure>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ",
         std::to_string(width), " ", std::to_string(height), "\" width=\"", std::to_string(width),
         "\" height=\"", std::to_string(height), "\" role=\"img\" aria-label=\"", Escape(title),
         "\">\n<text x=\"0\" y=\"16\" font-weight=\"bold\">", Escape(title), "</text>\n");
  if (series.size() > 1) {
    std::vector<std::pair<std::string, std::string>> items;
    for (const Series& s : series) {
      items.emplace_back(s.name, s.color);
    }
    svg += Legend(0, 38, items);
  }
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const int y = head + row * static_cast<int>(i);
    std::string label = labels[i];
    if (label.size() > 24) {
      // Cut at a character's start, so that the label stays UTF-8.
      std::size_t cut = 22;
      while (cut > 0 && (static_cast<unsigned char>(label[cut]) & 0xC0) == 0x80) {
        --cut;
      }
      label.resize(cut);
      label += "\u2026";
    }
    Append(svg, "<text x=\"0\" y=\"", std::to_string(y + 13), "\"><title>", Escape(labels[i]),
           "</title>", Escape(label), "</text>\n");
    for (std::size_t k = 0; k < series.size(); ++k) {
      const Series& s = series[k];
      const double v = s.values[i];
      const double w = v / top * bar_width;
      const int dy = 18 * static_cast<int>(k);
      Append(svg, "<rect x=\"", std::to_string(label_width), "\" y=\"", std::to_string(y + dy),
             "\" width=\"", Sig6(w), "\" height=\"16\" fill=\"", s.color, "\"><title>",
             Escape(labels[i]), " ", s.name, ": ", Sig3(v), " ", unit, "</title></rect>\n");
      Append(svg, "<text x=\"", Sig6(label_width + w + 6), "\" y=\"", std::to_string(y + dy + 13),
             "\">", Sig3(v), " ", unit, "</text>\n");
    }
  }
  svg += "</svg>\n</figure>\n";
  return svg;
}

// One measured group's bytes per day as bars, with the plan's daily bytes
// as a dashed line across them, titled and with a legend.
std::string DailyChart(const std::string& name, const MeasuredGroup& m, const SizeUnits& u) {
  const double planned = m.planned_bps / 8 * 86400 / u.day_divisor;
  double top = planned;
  for (double bytes : m.daily_bytes) {
    top = std::max(top, bytes / u.day_divisor);
  }
  if (!(top > 0)) {
    top = 1;
  }
  const int width = 600;
  const int height = 160;
  const int head = 44;
  const double step = static_cast<double>(width) / static_cast<double>(m.daily_bytes.size());
  std::string title = name;
  title += ": bytes per day (";
  title += u.day;
  title += ")";
  std::string svg;
  Append(svg, "<figure>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ",
         std::to_string(width), " ", std::to_string(height + head), "\" width=\"",
         std::to_string(width), "\" height=\"", std::to_string(height + head),
         "\" role=\"img\" aria-label=\"", Escape(title),
         ", measured bars, planned dashed line\">\n<text x=\"0\" y=\"14\" font-weight=\"bold\">",
         Escape(title), "</text>\n");
  svg += Legend(0, 34, {{"measured", kBlue}, {"planned", std::string("line:") + kOrange}});
  for (std::size_t d = 0; d < m.daily_bytes.size(); ++d) {
    const double value = m.daily_bytes[d] / u.day_divisor;
    const double h = value / top * height;
    Append(svg, "<rect x=\"", Sig6(static_cast<double>(d) * step), "\" y=\"",
           Sig6(head + height - h), "\" width=\"", Sig6(std::max(1.0, step - 1)), "\" height=\"",
           Sig6(h), "\" fill=\"", kBlue, "\"><title>day ", std::to_string(d + 1), ": ", Sig3(value),
           " ", u.day, "</title></rect>\n");
  }
  const double y = head + height - planned / top * height;
  Append(svg, "<line x1=\"0\" x2=\"", std::to_string(width), "\" y1=\"", Sig6(y), "\" y2=\"",
         Sig6(y), "\" stroke=\"", kOrange,
         "\" stroke-width=\"2\" stroke-dasharray=\"6 4\"><title>planned: ", Sig3(planned), " ",
         u.day, "</title></line>\n</svg>\n</figure>\n");
  return svg;
}

// The shades of the heat maps: a cell of shade n (0 to 100, its percent of
// the highest hour) has the class "sn", which the report's style colours;
// `shades[n]` is set for each shade drawn.
using Shades = std::array<bool, 101>;

// One measured group's bitrate while recording by hour of the week: a
// table of 7 days by 24 hours, each cell shaded by its share of the
// highest hour and titled with its value.
std::string HeatMap(const std::string& name, const MeasuredGroup& m, Shades& shades) {
  static constexpr const char* kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  double top = 0;
  for (double bps : m.profile_bps) {
    top = std::max(top, bps);
  }
  std::string html;
  Append(html, "<table class=\"heat\" aria-label=\"", Escape(name),
         ": bitrate while recording by hour of the week (kbps per camera)\">\n<caption>",
         Escape(name),
         ": bitrate while recording by hour of the week (kbps per camera; darker is higher)"
         "</caption>\n<tr><th></th>");
  for (int h = 0; h < 24; ++h) {
    Append(html, "<th>", std::to_string(h), "</th>");
  }
  html += "</tr>\n";
  for (int d = 0; d < 7; ++d) {
    Append(html, "<tr><th>", kDays[d], "</th>");
    for (int h = 0; h < 24; ++h) {
      const double bps = m.profile_bps[static_cast<std::size_t>(d * 24 + h)];
      const int shade = top > 0 ? static_cast<int>(std::lround(bps / top * 100)) : 0;
      shades[static_cast<std::size_t>(shade)] = true;
      Append(html, "<td class=\"s", std::to_string(shade), "\" title=\"", kDays[d], " ",
             std::to_string(h), ":00: ", Sig3(bps / 1000), " kbps\"></td>");
    }
    html += "</tr>\n";
  }
  html += "</table>\n";
  return html;
}

// The groups the charts draw, in the plan's order: every group, or the
// kMaxChartedGroups that store the most (the earlier of equal ones).
std::vector<std::size_t> ChartedGroups(const Plan& plan) {
  std::vector<std::size_t> order(plan.groups.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i] = i;
  }
  if (order.size() > kMaxChartedGroups) {
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return plan.groups[a].stored_bytes > plan.groups[b].stored_bytes;
    });
    order.resize(kMaxChartedGroups);
    std::sort(order.begin(), order.end());
  }
  return order;
}

// The sources of the assumptions, numbered in the order they are first
// cited.
class Sources {
 public:
  // " [n]" for `text`.
  std::string Cite(const std::string& text) {
    auto it = std::find(texts_.begin(), texts_.end(), text);
    if (it == texts_.end()) {
      texts_.push_back(text);
      it = texts_.end() - 1;
    }
    std::string mark = " [";
    mark += std::to_string(it - texts_.begin() + 1);
    mark += "]";
    return mark;
  }
  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  std::vector<std::string> texts_;
};

constexpr const char* kEstimateSource =
    "Bitrate estimates: the Kush gauge (Kush Amerasinghe, \"H.264 for the rest of us\", Adobe) "
    "and the bitrates OpenCV fitted for its Intel Media SDK video writer (estimateBitrate in "
    "modules/videoio/src/cap_mfx_writer.cpp of OpenCV); low and high are the two, typical their "
    "geometric mean; for H.265 the gauge is scaled by the ratio of the two codecs' fits. MJPEG "
    "has no published fit: the gauge times 10, an assumption.";
constexpr const char* kRiskSource =
    "The chance of losing recordings: a Markov chain of the failed disks of each redundancy "
    "group (array or set), a read error during a rebuild without redundancy counted as a loss; "
    "the planner's risk model, docs/plan/risk.md.";
constexpr const char* kUreSource = "A common rating in hard disk datasheets.";
constexpr const char* kLinkSource =
    "A common network design rule, leaving room for bursts and retransmissions.";

std::string DaysRange(double low, double high) {
  const std::string from = Sig3(low);
  const std::string to = Sig3(high);
  std::string text = from;
  if (to != from) {
    text += " to ";
    text += to;
  }
  text += to == "1" ? " day" : " days";
  return text;
}

// An amount of money in whole units, thousands separated ("18,100"); past
// what a whole number holds, as Sig3.
std::string Money(double value) {
  if (!(std::fabs(value) < 9e18)) {
    return Sig3(value);
  }
  return Grouped(std::llround(value));
}

// "10 × 12 TB disks in one RAID 6 array and a hot spare": the layout's
// disks, or with a recorder model the recorders' own.
std::string DisksWords(const Plan& plan, Layout l) {
  const Storage& st = plan.storage;
  const std::int64_t recorders =
      plan.recorders ? static_cast<std::int64_t>(plan.recorders->list.size()) : l.recorders;
  std::string text = Grouped(l.total_disks);
  text += " \u00d7 ";
  text += Sig3(st.disk_size);
  text += st.disk_binary ? " TiB" : " TB";
  text += l.total_disks == 1 ? " disk" : " disks";
  // " one" or " N": a count of recorders or arrays.
  const auto count = [](std::int64_t n) {
    std::string words = " ";
    words += n == 1 ? std::string("one") : Grouped(n);
    return words;
  };
  if (recorders > 0) {
    text += " in";
    text += count(recorders);
    text += recorders == 1 ? " recorder:" : " recorders:";
  } else if (st.raid != RaidLevel::kNone) {
    text += " in";
  }
  if (st.raid == RaidLevel::kNone) {
    text += recorders > 0 ? " single disks" : l.total_disks == 1 ? "" : ", each on its own";
  } else if (st.raid == RaidLevel::kRaid1) {
    text += count(l.arrays);
    text += l.arrays == 1 ? " mirrored pair" : " mirrored pairs";
  } else {
    text += count(l.arrays);
    text += " ";
    text += TitleOf(st.raid);
    text += l.arrays == 1 ? " array" : " arrays";
  }
  if (l.hot_spares == 1) {
    text += " and a hot spare";
  } else if (l.hot_spares > 1) {
    text += " and ";
    text += Grouped(l.hot_spares);
    text += " hot spares";
  }
  if (l.unused_disks > 0) {
    text += " (";
    text += Grouped(l.unused_disks);
    text += " unused)";
  }
  return text;
}

// The plan in one sentence, in the words a customer reads.
std::string SummarySentence(const Plan& plan, const SizeUnits& u) {
  const std::int64_t cameras = TotalCameras(plan);
  std::string text = Grouped(cameras);
  text += cameras == 1 ? " camera" : " cameras";
  if (!plan.streams.empty()) {
    double low = plan.streams.front().retention_days;
    double high = low;
    for (const StreamResult& s : plan.streams) {
      low = std::min(low, s.retention_days);
      high = std::max(high, s.retention_days);
    }
    text += ", ";
    text += DaysRange(low, high);
  }
  if (plan.layout) {
    text += "; ";
    text += DisksWords(plan, *plan.layout);
  }
  text += "; ";
  text += Sig3(plan.capacity_bytes / u.store_divisor);
  text += " ";
  text += u.store;
  text += " usable";
  // With recorders, each its own factor: the site's is the smallest.
  const bool by_recorder = plan.recorders && plan.recorders->list.size() > 1;
  switch (plan.question) {
    case Question::kSize:
      text += ", ";
      text += PercentForPeople((plan.factor - 1) * 100);
      text += "% above the need";
      break;
    case Question::kTime:
    case Question::kCheck: {
      double low = 0;
      double high = 0;
      for (std::size_t i = 0; i < plan.streams.size(); ++i) {
        const double kept = plan.streams[i].result_retention_days;
        low = i == 0 ? kept : std::min(low, kept);
        high = i == 0 ? kept : std::max(high, kept);
      }
      if (plan.forecast) {
        text += ", which at the measured rates keep every retention ";
        text += std::isinf(plan.forecast->factor_median)
                    ? std::string("without limit")
                    : Sig3(plan.forecast->factor_median) + " times its target";
        text += " (median)";
        text += plan.forecast->factor_median < 1 ? ", short of the targets" : "";
      } else {
        text += plan.question == Question::kCheck ? ", which at the measured rates keep "
                                                  : ", which keep ";
        text += DaysRange(low, high);
        text += by_recorder ? ", every retention at least " : ", every retention ";
        text += Sig3(plan.factor);
        text += " times its target";
        text += plan.factor < 1 ? ", short of the targets" : "";
      }
      break;
    }
    case Question::kBitrate:
      text += by_recorder ? ", room for every video bitrate at least "
                          : ", room for every video bitrate ";
      text += Sig3(plan.factor);
      text += " times the planned one";
      break;
  }
  text += "; ";
  text += Sig3(plan.average_bps / 1e6);
  text += " Mbps average, ";
  text += Sig3(plan.peak_bps / 1e6);
  text += " Mbps peak";
  if (plan.cost) {
    text += "; ";
    text += Money(plan.cost->total);
    if (!plan.currency.empty()) {
      text += " ";
      text += plan.currency;
    }
    text += " over ";
    text += Sig3(plan.cost_years);
    text += " years";
  }
  if (!plan.warnings.empty()) {
    text += "; ";
    text += Plural(static_cast<std::int64_t>(plan.warnings.size()), "warning", "warnings");
    text += " below";
  }
  text += ".";
  return text;
}

// A stream's camera: "1080p, 25 fps, H.264", or empty without an
// estimate's inputs.
std::string CameraText(const StreamResult& s) {
  if (!s.estimate) {
    return {};
  }
  const EstimateInput& e = s.estimate->input;
  std::string text = e.resolution;
  text += ", ";
  text += Sig3(e.fps);
  text += " fps, ";
  text += TitleOf(e.codec);
  return text;
}

// A figure of the project file as given: up to 6 significant digits (Sig6),
// thousands separated by commas ("4,096", "12.5").
std::string AsGiven(double value) {
  return WithThousands(Sig6(value));
}

// Whether a stream plans with an estimated bitrate.
bool Estimated(const StreamResult& s) {
  return s.estimate && (s.estimate_used || s.at_confidence);
}

// `value` as a power of ten with a superscript exponent ("10¹⁵") where it
// is one (to 9 digits), else as Sig3.
std::string PowerOfTen(double value) {
  const double exponent = std::round(std::log10(value));
  if (!(exponent >= 1 && exponent <= 99) ||
      !(std::fabs(std::pow(10.0, exponent) - value) <= 1e-9 * value)) {
    return Sig3(value);
  }
  static constexpr const char* kSuperscripts[] = {"\u2070", "\u00b9", "\u00b2", "\u00b3", "\u2074",
                                                  "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
  std::string text = "10";
  for (const char digit : std::to_string(static_cast<int>(exponent))) {
    text += kSuperscripts[digit - '0'];
  }
  return text;
}

// What the answer assumes in plain words, citing `sources`.
std::vector<std::string> PlainAssumptions(const Plan& plan, Sources& sources) {
  std::vector<std::string> lines;
  lines.push_back(
      "Recording: each stream records at its average bitrate: all day when continuous, for its "
      "hours on a schedule, and on events for the share of the time with activity plus the "
      "seconds kept before and after each event.");
  lines.push_back(
      "Bandwidth: the average is what the cameras send over a day; the peak has every camera "
      "recording at once.");
  const Storage& st = plan.storage;
  std::string disks = "Disks: ";
  disks += Sig3(st.disk_size);
  disks += st.disk_binary ? " TiB" : " TB";
  disks +=
      " as sold; the usable space is what the data disks of each array hold (parity, mirror "
      "copies and hot spares hold no recordings)";
  if (st.reserve_percent > 0) {
    disks += ", less the ";
    disks += Sig3(st.reserve_percent);
    disks += "% the recorder keeps back";
  }
  if (st.fill_target_percent) {
    disks += ", filled to at most ";
    disks += Sig3(*st.fill_target_percent);
    disks += "%";
  }
  lines.push_back(disks + ".");
  // "; planned at 4,760 kbps, the bitrate it stays below with 90% chance."
  const auto planned_at_confidence = [&plan](const StreamResult& r) {
    std::string text = "; planned at ";
    text += Sig3(r.video_kbps);
    text += " kbps, the bitrate it stays below with ";
    text += Sig3(*plan.confidence_percent);
    text += "% chance.";
    return text;
  };
  for (const StreamResult& r : plan.streams) {
    if (!r.estimate && !r.at_confidence) {
      continue;
    }
    std::string line = plan.groups[r.group].name;
    line += ", stream ";
    line += std::to_string(r.stream + 1);
    if (!r.estimate) {
      line += ": the bitrate given, with a stated spread of ";
      line += Sig3(*r.spread_percent);
      line += "% (it stays below the bitrate plus the spread with 95% chance)";
      line += planned_at_confidence(r);
      lines.push_back(line);
      continue;
    }
    const Estimate& e = *r.estimate;
    line += ": bitrate estimated from resolution, frame rate, codec and scene activity (";
    line += CameraText(r);
    line += ", ";
    line += KeyOf(e.input.activity);
    line += " activity";
    if (e.input.smart_factor != 1) {
      line += ", a smart codec keeping ";
      line += Sig3(e.input.smart_factor * 100);
      line += "%";
    }
    line += "): ";
    line += Sig3(e.low_kbps);
    line += " to ";
    line += Sig3(e.high_kbps);
    line += " kbps, typically ";
    line += Sig3(e.typical_kbps);
    line += " kbps";
    line += sources.Cite(kEstimateSource);
    if (r.at_confidence) {
      line += planned_at_confidence(r);
    } else if (r.estimate_used) {
      line += "; planned at the ";
      line += KeyOf(*r.estimate_used);
      line += " value.";
    } else {
      line += "; the bitrate given instead is used.";
    }
    if (e.model == EstimateModel::kMjpegGauge) {
      line += " MJPEG estimates are rough: measure where possible.";
    }
    lines.push_back(line);
  }
  if (plan.confidence_percent) {
    std::string line = "Confidence: the storage holds every retention with ";
    line += Sig3(*plan.confidence_percent);
    line +=
        "% chance, each estimated bitrate taken to lie between its low and high values with 90% "
        "chance and the estimates to err together";
    line += sources.Cite(kEstimateSource);
    line += "; given bitrates are taken as exact unless a stream states how far they may be off.";
    lines.push_back(line);
  }
  if (plan.forecast) {
    std::string line =
        "Measured: the whole days the recorders wrote (the first and last left out), each "
        "group's cameras scaled to its camera count; the band comes from ";
    line += Grouped(plan.forecast->resamples);
    line += " random draws of those days; the miss date counts from the first day recorded.";
    lines.push_back(line);
  }
  if (plan.question == Question::kCheck && !plan.forecast) {
    lines.push_back(
        "Measured: each group's bytes written over the hours given, as its average bitrate; "
        "groups without a measurement at their plan.");
  }
  if (plan.audio_kept) {
    lines.push_back("Audio stays at its given bitrate; only the video bitrates scale.");
  }
  if (plan.storage_from_size_plan) {
    lines.push_back("Storage: the disks that the storage plan recommends.");
  }
  if (plan.recorders) {
    lines.push_back(
        "Recorders: the cameras go to the fewest recorders the search finds that stay within "
        "a recorder's limits, a group kept on one recorder where it fits unless splitting it "
        "saves a recorder; each recorder keeps its own cameras' recordings on its own disks.");
  }
  if (!plan.links.empty()) {
    std::string line = "Network links: loaded at peak to at most ";
    line += Sig3(plan.max_link_percent);
    line += "% of their capacity";
    if (plan.max_link_percent == kDefaultMaxLinkPercent) {
      line += sources.Cite(kLinkSource);
    }
    lines.push_back(line + ".");
  }
  if (plan.workload) {
    std::string line =
        "Disk workload: a year of 365 days at the average bandwidth, each disk writing its "
        "share of its array's data, parity and mirror copies included";
    if (st.playback_percent > 0) {
      line += ", and reading back ";
      line += Sig3(st.playback_percent);
      line += "% of it";
    }
    lines.push_back(line + ".");
  }
  if (plan.risk) {
    std::string line = "Risk: each disk fails with ";
    line += Sig3(st.afr_percent);
    line += "% chance a year";
    if (st.afr_percent == kDefaultAfrPercent) {
      std::string source = "Annual failure rate: ";
      source += kDefaultAfrSource;
      source += " (269,756 data drives, 4,189 failures; published February 2024).";
      line += sources.Cite(source);
    } else {
      line += " (as given)";
    }
    if (st.ure_per_bit > 0) {
      line += "; one unreadable bit in ";
      line += PowerOfTen(1 / st.ure_per_bit);
      line += " bits read";
      line += st.ure_per_bit == kDefaultUrePerBit ? sources.Cite(kUreSource) : " (as given)";
    } else {
      line += "; no unreadable bits (as given)";
    }
    line += "; a rebuild runs at ";
    line += Sig3(st.rebuild_mb_per_s);
    line += " MB/s and starts ";
    line += Sig3(st.replace_hours);
    line += " hours after a failure";
    if (SpareStartsRebuilds(plan)) {
      line += ", at once where a hot spare stands in";
    }
    line += st.rebuild_mb_per_s == kDefaultRebuildMbPerS && st.replace_hours == kDefaultReplaceHours
                ? " (assumptions)"
                : " (as given)";
    line += sources.Cite(kRiskSource);
    lines.push_back(line + ".");
  }
  if (plan.cost) {
    lines.push_back(
        "Cost: the purchase, the energy at the given power all year round, and the disks "
        "expected to fail replaced at the disk price.");
  }
  return lines;
}

// "17 December 2026" for "2026-12-17" (IsReportDate).
std::string DateText(std::string_view date) {
  static constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
  const int month = (date[5] - '0') * 10 + (date[6] - '0');
  std::string text =
      date[8] == '0' ? std::string(date.substr(9, 1)) : std::string(date.substr(8, 2));
  text += " ";
  text += kMonths[month - 1];
  text += " ";
  text += date.substr(0, 4);
  return text;
}

// Today's local date as YYYY-MM-DD.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
  return buffer;
}

// A section's cell for people: counts whole, percentages to one decimal,
// money to whole units, other numbers to 3 significant figures.
std::string CellText(const Section& section, std::size_t column, const Cell& cell) {
  if (!cell.value) {
    return cell.text;
  }
  if (cell.count) {
    return Grouped(static_cast<std::int64_t>(*cell.value));
  }
  if (section.key == "cost" && column == 2) {
    return Money(*cell.value);
  }
  if (section.headings[column].find("(%)") != std::string::npos) {
    return PercentForPeople(*cell.value);
  }
  return Sig3(*cell.value);
}

constexpr const char* kStyle =
    "body{font-family:system-ui,\"Segoe UI\",Roboto,Helvetica,Arial,sans-serif;margin:2em auto;"
    "max-width:62rem;padding:0 1em;color:#111;line-height:1.4}\n"
    "header.title{border-bottom:2px solid #2f6db5;margin-bottom:1em}\n"
    "header.title h1{margin:0 0 .2em}\n"
    "header.title p.question{margin:0 0 .6em;color:#444}\n"
    "dl.details{display:grid;grid-template-columns:max-content 1fr;gap:.1em 1em;margin:0 0 .8em}\n"
    "dl.details dt{font-weight:bold}\n"
    "dl.details dd{margin:0}\n"
    "p.notes{white-space:pre-line;margin:0 0 .8em}\n"
    "p.summary{font-size:1.15em;background:#eef3fa;border-left:4px solid #2f6db5;"
    "padding:.6em .8em}\n"
    "table{border-collapse:collapse;margin:.5em 0 1em;font-size:.9em}\n"
    "table.wide{font-size:.8em}\n"
    "th,td{border:1px solid #999;padding:.2em .45em;vertical-align:top}\n"
    "thead th{background:#eef3fa}\n"
    "td.n{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}\n"
    "tr.group td,tr.total td{font-weight:bold}\n"
    "tr.total td{border-top:2px solid #333}\n"
    "span.est{font-size:.85em;color:#8a4b00}\n"
    "figure{margin:1em 0}\n"
    "svg{max-width:100%;height:auto}\n"
    "svg text{font-size:12px;font-family:system-ui,Helvetica,Arial,sans-serif}\n"
    "table.heat td{width:1.2em;height:1.2em;border:1px solid #ddd;padding:0}\n"
    "table.heat th{font-weight:normal;font-size:10px;padding:0 2px}\n"
    "ol.sources{font-size:.9em}\n"
    "p.units{font-size:.85em;color:#444}\n"
    "@page{size:auto;margin:14mm 12mm}\n"
    "@media print{body{margin:0;max-width:none;padding:0;font-size:10pt}"
    "table{font-size:8.5pt}table.wide{font-size:7pt}thead{display:table-header-group}"
    "tr,figure,svg,dl,p.summary{break-inside:avoid}"
    "h1,h2,h3,caption{break-after:avoid}"
    "p.summary,thead th{-webkit-print-color-adjust:exact;print-color-adjust:exact}}\n";

}  // namespace

bool IsReportDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
    return false;
  }
  for (const std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
    if (text[i] < '0' || text[i] > '9') {
      return false;
    }
  }
  const auto number = [&text](std::size_t at, std::size_t digits) {
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const int year = number(0, 4);
  const int month = number(5, 2);
  const int day = number(8, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1) {
    return false;
  }
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string HtmlReport(const Plan& plan, const ReportOptions& options,
                       std::string_view date_given) {
  const SizeUnits u = UnitsOf(options);
  const auto columns = Columns(plan, u);
  // The group names a number of the notes could be taken from: those with
  // a decimal number in them (few or none, so that rounding stays quick).
  std::vector<std::string> names;
  for (const GroupResult& g : plan.groups) {
    for (std::size_t i = 1; i + 1 < g.name.size(); ++i) {
      const auto digit = [](char c) { return c >= '0' && c <= '9'; };
      if (g.name[i] == '.' && digit(g.name[i - 1]) && digit(g.name[i + 1])) {
        names.push_back(g.name);
        break;
      }
    }
  }
  const auto rounded = [&names](std::string_view text) { return RoundedForPeople(text, names); };
  const std::string date = IsReportDate(date_given) ? std::string(date_given) : Today();
  // The body; the head, whose style colours the shades drawn, goes before
  // it at the end.
  std::string html;
  Shades shades{};

  // The title block.
  const std::string project =
      plan.project_name.empty() ? std::string("Storage plan") : plan.project_name;
  const char* question = "";
  switch (plan.question) {
    case Question::kSize:
      question = "Storage plan: the disks that keep every camera's recordings for its retention";
      break;
    case Question::kTime:
      question = "Retention plan: how long the storage keeps the recordings";
      break;
    case Question::kBitrate:
      question = "Bitrate plan: the highest bitrates that keep every retention on the storage";
      break;
    case Question::kCheck:
      question = "Check: the measured bitrates, against every retention";
      break;
  }
  if (plan.forecast) {
    question = "Check: what the recorders wrote, against every retention";
  }
  Append(html, "<header class=\"title\">\n<h1>", Escape(project), "</h1>\n<p class=\"question\">",
         question, "</p>\n<dl class=\"details\">\n");
  const ProjectDetails& d = plan.details;
  for (const auto& [label, text] :
       {std::pair<const char*, const std::string&>{"Customer", d.customer},
        {"Site", d.site},
        {"Prepared by", d.prepared_by}}) {
    if (!text.empty()) {
      Append(html, "<dt>", label, "</dt><dd>", Escape(text), "</dd>\n");
    }
  }
  Append(html, "<dt>Date</dt><dd><time datetime=\"", date, "\">", DateText(date),
         "</time></dd>\n</dl>\n");
  if (!d.notes.empty()) {
    Append(html, "<p class=\"notes\">", Escape(d.notes), "</p>\n");
  }
  html += "</header>\n";

  // The summary.
  Append(html, "<h2>Summary</h2>\n<p class=\"summary\">", Escape(SummarySentence(plan, u)),
         "</p>\n");

  // The streams, the groups and the total.
  const bool cameras_known =
      std::any_of(plan.streams.begin(), plan.streams.end(),
                  [](const StreamResult& s) { return s.estimate.has_value(); });
  Append(html, "<h2>Cameras and streams</h2>\n<table class=\"streams",
         columns.size() > 6 ? " wide" : "",
         "\">\n<thead><tr><th>Group</th><th>Stream</th><th>Cameras</th>",
         cameras_known ? "<th>Camera</th>" : "", "<th>Recording</th>");
  for (const Column& c : columns) {
    Append(html, "<th>", Escape(c.heading), "</th>");
  }
  html += "</tr></thead>\n<tbody>\n";
  bool any_estimated = false;
  for (const Row& r : Rows(plan)) {
    html += r.stream ? "<tr>" : "<tr class=\"group\">";
    Append(html, "<td>", Escape(r.group->name), "</td><td>",
           r.stream ? std::to_string(r.stream->stream + 1) : std::string("all"),
           "</td><td class=\"n\">", Grouped(r.group->cameras), "</td>");
    if (cameras_known) {
      html += "<td>";
      if (r.stream) {
        html += Escape(CameraText(*r.stream));
        if (Estimated(*r.stream)) {
          any_estimated = true;
          html += " <span class=\"est\">bitrate estimated</span>";
        }
      }
      html += "</td>";
    }
    Append(html, "<td>", r.stream ? Escape(rounded(RecordingText(r.stream->recording))) : "",
           "</td>");
    for (const Column& c : columns) {
      const std::optional<double> v = ValueAt(c, r, u);
      // The file's own figures (a given bitrate, a target) as given.
      const bool given =
          c.key == "retention_days" || (c.key == "video_kbps" && r.stream && !Estimated(*r.stream));
      Append(html, "<td class=\"n\">", v ? (given ? AsGiven(*v) : Sig3(*v)) : std::string(),
             "</td>");
    }
    html += "</tr>\n";
  }
  Append(html, "</tbody>\n<tfoot>\n<tr class=\"total\"><td>Total</td><td></td><td class=\"n\">",
         Grouped(TotalCameras(plan)), "</td><td></td>", cameras_known ? "<td></td>" : "");
  for (const Column& c : columns) {
    Append(html, "<td class=\"n\">", c.total ? Sig3(c.total(plan, u)) : std::string(), "</td>");
  }
  html += "</tr>\n</tfoot>\n</table>\n";
  if (any_estimated) {
    html +=
        "<p>A bitrate marked estimated comes from the camera's resolution, frame rate, codec and "
        "scene activity (see the assumptions); measure it where possible.</p>\n";
  }

  // The storage.
  html += "<h2>Storage</h2>\n<table class=\"storage\">\n";
  for (const auto& [label, text] : Summary(plan, u)) {
    Append(html, "<tr><th>", Escape(label), "</th><td>", Escape(rounded(text)), "</td></tr>\n");
  }
  html += "</table>\n";

  // The path from camera to disk.
  for (const Section& section : PathSections(plan, u)) {
    Append(html, "<h2>", Escape(section.title), "</h2>\n");
    if (!section.headings.empty()) {
      html += section.headings.size() > 8 ? "<table class=\"wide\">\n<thead><tr>"
                                          : "<table>\n<thead><tr>";
      for (const std::string& heading : section.headings) {
        Append(html, "<th>", Escape(heading), "</th>");
      }
      html += "</tr></thead>\n<tbody>\n";
      for (const auto& row : section.rows) {
        html += "<tr>";
        for (std::size_t c = 0; c < row.size(); ++c) {
          Append(html, c < section.left ? "<td>" : "<td class=\"n\">",
                 Escape(c < section.left ? row[c].text : CellText(section, c, row[c])), "</td>");
        }
        html += "</tr>\n";
      }
      html += "</tbody>\n</table>\n";
      for (const std::string& note : section.notes) {
        Append(html, "<p>", Escape(rounded(note)), "</p>\n");
      }
    } else {
      html += "<ul>\n";
      for (const std::string& note : section.notes) {
        Append(html, "<li>", Escape(rounded(note)), "</li>\n");
      }
      html += "</ul>\n";
    }
  }
  if (plan.forecast) {
    html += "<h2>Measured by day and by hour</h2>\n";
    std::size_t drawn = 0;
    for (const MeasuredGroup& m : plan.forecast->groups) {
      if (drawn++ == kMaxChartedGroups) {
        break;
      }
      const std::string& name = plan.groups[m.group].name;
      html += DailyChart(name, m, u);
      html += HeatMap(name, m, shades);
    }
  }

  // The charts.
  html += "<h2>Charts</h2>\n";
  std::vector<std::string> charted_names;
  Series stored{"stored", kBlue, {}};
  Series average{"average", kGreen, {}};
  Series peak{"peak", kOrange, {}};
  const std::vector<std::size_t> charted = ChartedGroups(plan);
  for (const std::size_t i : charted) {
    const GroupResult& g = plan.groups[i];
    charted_names.push_back(g.name);
    stored.values.push_back(g.stored_bytes / u.store_divisor);
    average.values.push_back(g.average_bps / 1e6);
    peak.values.push_back(g.peak_bps / 1e6);
  }
  if (charted.size() < plan.groups.size()) {
    Append(html, "<p>The charts show the ", std::to_string(charted.size()),
           " groups that store the most, of ", std::to_string(plan.groups.size()), ".</p>\n");
  }
  html +=
      BarChart(std::string("Storage by group (") + u.store + ")", charted_names, {stored}, u.store);
  html += BarChart("Bandwidth by group (Mbps, average and peak)", charted_names, {average, peak},
                   "Mbps");

  // The assumptions and their sources.
  Sources sources;
  html += "<h2>Assumptions</h2>\n<ul class=\"assumptions\">\n";
  for (const std::string& a : PlainAssumptions(plan, sources)) {
    Append(html, "<li>", Escape(a), "</li>\n");
  }
  html += "</ul>\n";
  if (!sources.Texts().empty()) {
    html += "<h3>Sources</h3>\n<ol class=\"sources\">\n";
    for (const std::string& text : sources.Texts()) {
      Append(html, "<li>", Escape(text), "</li>\n");
    }
    html += "</ol>\n";
  }
  Append(html, "<p class=\"units\">", Escape(UnitsLine(options)), ".</p>\n</body>\n</html>\n");

  // The style element's text, all of it, as its digest covers it.
  std::string style = "\n";
  style += kStyle;
  for (std::size_t n = 0; n < shades.size(); ++n) {
    if (shades[n]) {
      Append(style, "table.heat td.s", std::to_string(n), "{background:color-mix(in srgb,#2f6db5 ",
             std::to_string(n), "%,#fff)}\n");
    }
  }
  // The policy lets the report fetch nothing, run nothing and apply no
  // style but its own element's, named by its digest: opened from a mail,
  // it stays a document.
  std::string head;
  Append(head, "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n",
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; ",
         "style-src 'sha256-", Sha256Base64(style), "'; base-uri 'none'; form-action 'none'\">\n",
         "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n<title>",
         Escape(Title(plan)), "</title>\n<style>", style, "</style>\n</head>\n<body>\n");
  return head + html;
}

}  // namespace dravelin::report
