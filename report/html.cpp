#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "report/model.h"
#include "report/report.h"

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

// A horizontal bar chart: one bar per label and series.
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
  const int row = series.size() > 1 ? 40 : 24;
  const int height = 30 + row * static_cast<int>(labels.size()) + 20;
  std::string svg = "<figure><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"" +
                    std::to_string(height) + "\" role=\"img\" aria-label=\"" + Escape(title) +
                    "\">\n<text x=\"0\" y=\"16\" font-weight=\"bold\">" + Escape(title) +
                    "</text>\n";
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const int y = 30 + row * static_cast<int>(i);
    svg += "<text x=\"0\" y=\"" + std::to_string(y + 14) + "\">" + Escape(labels[i]) + "</text>\n";
    for (std::size_t k = 0; k < series.size(); ++k) {
      const Series& s = series[k];
      const double v = s.values[i];
      const double w = v / top * bar_width;
      const int dy = 18 * static_cast<int>(k);
      Append(svg, "<rect x=\"", std::to_string(label_width), "\" y=\"", std::to_string(y + dy),
             "\" width=\"", Sig6(w), "\" height=\"16\" fill=\"", s.color, "\"><title>",
             Escape(labels[i]), " ", s.name, ": ", Sig6(v), " ", unit, "</title></rect>\n");
      Append(svg, "<text x=\"", Sig6(label_width + w + 6), "\" y=\"", std::to_string(y + dy + 13),
             "\">", Sig6(v), " ", unit, "</text>\n");
    }
  }
  svg += "</svg></figure>\n";
  return svg;
}

// One measured group's bytes per day as bars, with the plan's daily bytes
// as a dashed line across them.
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
  const double step = static_cast<double>(width) / static_cast<double>(m.daily_bytes.size());
  std::string title = name;
  title += ": bytes per day (";
  title += u.day;
  title += "), measured bars, planned dashed line";
  std::string svg;
  Append(svg, "<figure><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"", std::to_string(width),
         "\" height=\"", std::to_string(height + 24), "\" role=\"img\" aria-label=\"",
         Escape(title), "\">\n<text x=\"0\" y=\"14\" font-weight=\"bold\">", Escape(title),
         "</text>\n");
  for (std::size_t d = 0; d < m.daily_bytes.size(); ++d) {
    const double value = m.daily_bytes[d] / u.day_divisor;
    const double h = value / top * height;
    Append(svg, "<rect x=\"", Sig6(static_cast<double>(d) * step), "\" y=\"", Sig6(24 + height - h),
           "\" width=\"", Sig6(std::max(1.0, step - 1)), "\" height=\"", Sig6(h),
           "\" fill=\"#3b6ea8\"><title>day ", std::to_string(d + 1), ": ", Sig6(value), " ", u.day,
           "</title></rect>\n");
  }
  const double y = 24 + height - planned / top * height;
  Append(svg, "<line x1=\"0\" x2=\"", std::to_string(width), "\" y1=\"", Sig6(y), "\" y2=\"",
         Sig6(y),
         "\" stroke=\"#c8783a\" stroke-width=\"2\" stroke-dasharray=\"6 4\"><title>planned: ",
         Sig6(planned), " ", u.day, "</title></line>\n</svg></figure>\n");
  return svg;
}

// One measured group's bitrate while recording by hour of the week: a
// table of 7 days by 24 hours, each cell shaded by its share of the
// highest hour and titled with its value.
std::string HeatMap(const std::string& name, const MeasuredGroup& m) {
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
      Append(html, "<td style=\"background:color-mix(in srgb,#3b6ea8 ", std::to_string(shade),
             "%,#fff)\" title=\"", kDays[d], " ", std::to_string(h), ":00: ", Sig6(bps / 1000),
             " kbps\"></td>");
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

}  // namespace

std::string HtmlReport(const Plan& plan, const ReportOptions& options) {
  const SizeUnits u = UnitsOf(options);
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
      "tr.group td,tr.total td{font-weight:bold}\n"
      "svg text{font-size:12px;font-family:sans-serif}\n"
      "table.heat td{width:1.2em;height:1.2em;border:1px solid #ddd;padding:0}\n"
      "table.heat th{font-weight:normal;font-size:10px;padding:0 2px}\n"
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
  for (const Row& r : Rows(plan)) {
    html += r.stream ? "<tr>" : "<tr class=\"group\">";
    html += "<td>" + Escape(r.group->name) + "</td><td>" +
            (r.stream ? std::to_string(r.stream->stream + 1) : std::string("all")) +
            "</td><td class=\"n\">" + std::to_string(r.group->cameras) + "</td><td>" +
            (r.stream ? Escape(RecordingText(r.stream->recording)) : std::string()) + "</td>";
    for (const Column& c : columns) {
      const std::optional<double> v = ValueAt(c, r, u);
      html += "<td class=\"n\">" + (v ? Sig6(*v) : std::string()) + "</td>";
    }
    html += "</tr>\n";
  }
  html += "</tbody>\n<tfoot>\n<tr class=\"total\"><td>Total</td><td></td><td class=\"n\">" +
          std::to_string(TotalCameras(plan)) + "</td><td></td>";
  for (const Column& c : columns) {
    html += "<td class=\"n\">" + (c.total ? Sig6(c.total(plan, u)) : std::string()) + "</td>";
  }
  html += "</tr>\n</tfoot>\n</table>\n<h2>Storage</h2>\n<table>\n";
  for (const auto& [label, text] : Summary(plan, u)) {
    html += "<tr><th>" + Escape(label) + "</th><td>" + Escape(text) + "</td></tr>\n";
  }
  html += "</table>\n";
  for (const Section& section : PathSections(plan, u)) {
    Append(html, "<h2>", Escape(section.title), "</h2>\n");
    if (!section.headings.empty()) {
      html += "<table>\n<thead><tr>";
      for (const std::string& heading : section.headings) {
        Append(html, "<th>", Escape(heading), "</th>");
      }
      html += "</tr></thead>\n<tbody>\n";
      for (const auto& row : section.rows) {
        html += "<tr>";
        for (std::size_t c = 0; c < row.size(); ++c) {
          Append(html, c < section.left ? "<td>" : "<td class=\"n\">", Escape(row[c].text),
                 "</td>");
        }
        html += "</tr>\n";
      }
      html += "</tbody>\n</table>\n";
      for (const std::string& note : section.notes) {
        Append(html, "<p>", Escape(note), "</p>\n");
      }
    } else {
      html += "<ul>\n";
      for (const std::string& note : section.notes) {
        Append(html, "<li>", Escape(note), "</li>\n");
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
      html += HeatMap(name, m);
    }
  }
  html += "<h2>Charts</h2>\n";
  std::vector<std::string> names;
  Series stored{"stored", "#3b6ea8", {}};
  Series average{"average", "#3b6ea8", {}};
  Series peak{"peak", "#c8783a", {}};
  const std::vector<std::size_t> charted = ChartedGroups(plan);
  for (const std::size_t i : charted) {
    const GroupResult& g = plan.groups[i];
    names.push_back(g.name);
    stored.values.push_back(g.stored_bytes / u.store_divisor);
    average.values.push_back(g.average_bps / 1e6);
    peak.values.push_back(g.peak_bps / 1e6);
  }
  if (charted.size() < plan.groups.size()) {
    Append(html, "<p>The charts show the ", std::to_string(charted.size()),
           " groups that store the most, of ", std::to_string(plan.groups.size()), ".</p>\n");
  }
  html += BarChart(std::string("Storage by group (") + u.store + ")", names, {stored}, u.store);
  html += BarChart("Bandwidth by group (Mbps, average and peak)", names, {average, peak}, "Mbps");
  html += "<h2>Assumptions</h2>\n<ul>\n";
  for (const std::string& a : Assumptions(plan)) {
    html += "<li>" + Escape(a) + "</li>\n";
  }
  html += "</ul>\n</body>\n</html>\n";
  return html;
}

}  // namespace dravelin::report
