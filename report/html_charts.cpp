/*
 * Draws the report's charts as inline SVG and HTML tables, with no script. The plan's groups feed
 * two bar charts, of storage and of bandwidth; a forecast adds a daily chart and an hourly heat
 * map for each measured group drawn. Each chart scales its figures to its own highest value, so
 * bar lengths and shades compare within one chart, not between charts. The heat maps also record
 * the shades they use in an array the caller passes in.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "report/html_parts.h"

namespace dravelin::report::html {

using namespace plan;

namespace {

// One series of a bar chart: a value per label.
struct Series {
  const char* name;
  const char* color;
  // BarChart reads this by the label's index, so it needs a value for each label, in the same
  // order.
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
    // A swatch of "line:" and a colour draws a dashed line in that colour; any other swatch is
    // itself the fill of a square.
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
    // The text's width is estimated at 7 units a byte, plus 30 for the swatch and gaps: after
    // "measured" the next item starts 30 + 56 = 86 further right.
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
  // With no values, or only zeros, a top of 1 gives bars of no width instead of dividing zero by
  // zero.
  if (!(top > 0)) {
    top = 1;
  }
  const int label_width = 160;
  const int bar_width = 380;
  const int width = 640;
  const int head = series.size() > 1 ? 48 : 30;
  // Each label's row holds its series' bars one under another, 18 apart, and a gap of 6. Two
  // series and three labels give rows of 42 and a height of 48 + 126 + 10 = 184.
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
      // Bytes of the form 10xxxxxx continue a UTF-8 character. If a two-byte character fills bytes
      // 21 and 22, the cut moves back from 22 to 21 and drops it whole. The full label stays in
      // the title element.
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
      // All series share one scale: with a top of 8, a value of 4 is 190 wide and its figure
      // starts at 160 + 190 + 6 = 356. The longest bar ends at 540, which leaves the rest of the
      // 640 for its figure.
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
  // Bits per second to bytes per day, then to the report's unit: 8 Mbps is 1,000,000 bytes a
  // second, or 86.4 billion bytes a day.
  const double planned = m.planned_bps / 8 * 86400 / u.day_divisor;
  // Starting from the planned figure keeps the dashed line inside the chart even when every
  // measured day is below it.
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
  // The days share the full width: 30 days get 20 each, drawn as bars 19 wide with a gap of 1.
  // Past 300 days the bars stay 1 wide, so that they still show.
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
    // SVG's y grows downwards, so a bar starts at its top edge: one 40 high starts at 44 + 160 -
    // 40 = 164 and ends on the base line at 204.
    Append(svg, "<rect x=\"", Sig6(static_cast<double>(d) * step), "\" y=\"",
           Sig6(head + height - h), "\" width=\"", Sig6(std::max(1.0, step - 1)), "\" height=\"",
           Sig6(h), "\" fill=\"", kBlue, "\"><title>day ", std::to_string(d + 1), ": ", Sig3(value),
           " ", u.day, "</title></rect>\n");
  }
  // Drawn after the bars, so that the line lies over them.
  const double y = head + height - planned / top * height;
  Append(svg, "<line x1=\"0\" x2=\"", std::to_string(width), "\" y1=\"", Sig6(y), "\" y2=\"",
         Sig6(y), "\" stroke=\"", kOrange,
         "\" stroke-width=\"2\" stroke-dasharray=\"6 4\"><title>planned: ", Sig3(planned), " ",
         u.day, "</title></line>\n</svg>\n</figure>\n");
  return svg;
}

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
      // The profile runs hour by hour from Monday 0:00, 168 values in all: Wednesday 5:00 is at 2
      // * 24 + 5 = 53.
      const double bps = m.profile_bps[static_cast<std::size_t>(d * 24 + h)];
      // A whole percentage of the group's highest hour, from 0 to 100: 750 against a top of 1000
      // gives 75. It names the cell's class and is also the index into `shades`, so the two must
      // stay in step.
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
    // Sorting is stable over indices in plan order, which is what lets the earlier of equal groups
    // win.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return plan.groups[a].stored_bytes > plan.groups[b].stored_bytes;
    });
    order.resize(kMaxChartedGroups);
    // Back to plan order after the cut: of groups storing 5, 7 and 9 with two kept, the sort gives
    // 2, 1 and the charts draw 1, 2.
    std::sort(order.begin(), order.end());
  }
  return order;
}

}  // namespace

std::string MeasuredSection(const Plan& plan, const SizeUnits& u, Shades& shades) {
  // Without a forecast the section is left out, heading included, and no shade is marked.
  if (!plan.forecast) {
    return {};
  }
  std::string html = "<h2>Measured by day and by hour</h2>\n";
  std::size_t drawn = 0;
  for (const MeasuredGroup& m : plan.forecast->groups) {
    // Compares before counting, so exactly kMaxChartedGroups are drawn. These are the first in the
    // forecast's order, not the ones that store the most.
    if (drawn++ == kMaxChartedGroups) {
      break;
    }
    const std::string& name = plan.groups[m.group].name;
    html += DailyChart(name, m, u);
    html += HeatMap(name, m, shades);
  }
  return html;
}

std::string ChartsSection(const Plan& plan, const SizeUnits& u) {
  std::string html = "<h2>Charts</h2>\n";
  std::vector<std::string> charted_names;
  Series stored{"stored", kBlue, {}};
  Series average{"average", kGreen, {}};
  Series peak{"peak", kOrange, {}};
  const std::vector<std::size_t> charted = ChartedGroups(plan);
  for (const std::size_t i : charted) {
    const GroupResult& g = plan.groups[i];
    // Names and values are added in the same pass, which keeps every series aligned with the
    // labels.
    charted_names.push_back(g.name);
    stored.values.push_back(g.stored_bytes / u.store_divisor);
    average.values.push_back(g.average_bps / 1e6);
    peak.values.push_back(g.peak_bps / 1e6);
  }
  // Tells the reader that groups were left out; when all are drawn the sentence is not needed.
  if (charted.size() < plan.groups.size()) {
    Append(html, "<p>The charts show the ", std::to_string(charted.size()),
           " groups that store the most, of ", std::to_string(plan.groups.size()), ".</p>\n");
  }
  html +=
      BarChart(std::string("Storage by group (") + u.store + ")", charted_names, {stored}, u.store);
  html += BarChart("Bandwidth by group (Mbps, average and peak)", charted_names, {average, peak},
                   "Mbps");
  return html;
}

}  // namespace dravelin::report::html
