/*
 * Turns a plan into the summary sentence and the tables of the HTML report. The sentence grows in
 * one string passed through a chain of helpers in a fixed order, where each helper after the first
 * begins with its own separator, and it is escaped as a whole at the end. The tables take their
 * columns, rows and sections from the shared report model and add markup, number formats and
 * totals. The plan is only read, and each public function returns one finished piece of the page's
 * body.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "plan/names.h"
#include "report/html_parts.h"

namespace dravelin::report::html {

using namespace plan;

namespace {

// "3 days", "2 to 5 days": a range of days for people.
std::string DaysRange(double low, double high) {
  // The rounded texts are compared, not the numbers, so 30.01 and 30.04 read as "30 days" and not
  // as "30 to 30 days". The upper text alone decides between day and days: 0.5 and 1 give "0.5 to
  // 1 day".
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

// "10 × 12 TB disks in one RAID 6 array and a hot spare": the layout's
// disks, or with a recorder model the recorders' own.
std::string DisksWords(const Plan& plan, Layout l) {
  // The recorder count comes from the recorder model if there is one, else from the layout, and
  // zero leaves recorders out of the words. For 24 disks of 8 TB in 2 recorders with 4 RAID 6
  // arrays, the pieces join to "24 × 8 TB disks in 2 recorders: 4 RAID 6 arrays".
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
  // The pieces from count() begin with a space, so this step ends without one. Without recorders,
  // " in" is added only for RAID, because the wording for single disks begins with a comma or is
  // empty.
  if (recorders > 0) {
    text += " in";
    text += count(recorders);
    text += recorders == 1 ? " recorder:" : " recorders:";
  } else if (st.raid != RaidLevel::kNone) {
    text += " in";
  }
  if (st.raid == RaidLevel::kNone) {
    // In recorders the words follow the colon: "in 2 recorders: single disks". Without recorders,
    // 4 disks read "disks, each on its own", and one disk needs no more words.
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

// "12 cameras, 14 to 30 days": the cameras and the retentions asked for.
void AppendCamerasAndTargets(std::string& text, const Plan& plan) {
  const std::int64_t cameras = TotalCameras(plan);
  text += Grouped(cameras);
  text += cameras == 1 ? " camera" : " cameras";
  if (!plan.streams.empty()) {
    // Both ends start from the first stream, so the list must not be empty here; a plan without
    // streams shows its camera count alone.
    double low = plan.streams.front().retention_days;
    double high = low;
    for (const StreamResult& s : plan.streams) {
      low = std::min(low, s.retention_days);
      high = std::max(high, s.retention_days);
    }
    text += ", ";
    text += DaysRange(low, high);
  }
}

// "; 8 disks …; 40 TB usable": the disks and the usable size.
void AppendDisksAndUsable(std::string& text, const Plan& plan, const SizeUnits& u) {
  // The layout is optional. Without one the sentence goes straight to the usable size.
  if (plan.layout) {
    text += "; ";
    text += DisksWords(plan, *plan.layout);
  }
  text += "; ";
  text += Sig3(plan.capacity_bytes / u.store_divisor);
  text += " ";
  text += u.store;
  text += " usable";
}

// ", which keep …": what the storage keeps of the retentions asked for, at
// the forecast's median when there are recordings.
void AppendKept(std::string& text, const Plan& plan, bool by_recorder) {
  // With a forecast the median factor answers for all streams and the function ends here, so
  // neither the range of days nor by_recorder plays a part. An infinite factor is put in words,
  // and it does not count as short of the targets.
  if (plan.forecast) {
    text += ", which at the measured rates keep every retention ";
    text += std::isinf(plan.forecast->factor_median)
                ? std::string("without limit")
                : Sig3(plan.forecast->factor_median) + " times its target";
    text += " (median)";
    text += plan.forecast->factor_median < 1 ? ", short of the targets" : "";
    return;
  }
  double low = 0;
  double high = 0;
  for (std::size_t i = 0; i < plan.streams.size(); ++i) {
    const double kept = plan.streams[i].result_retention_days;
    // The first stream sets both ends. Starting from the zeros above would pin the low end at 0.
    low = i == 0 ? kept : std::min(low, kept);
    high = i == 0 ? kept : std::max(high, kept);
  }
  text +=
      plan.question == Question::kCheck ? ", which at the measured rates keep " : ", which keep ";
  text += DaysRange(low, high);
  // With several recorders plan.factor is the smallest of theirs, so it is a lower bound for the
  // others and the words say "at least".
  text += by_recorder ? ", every retention at least " : ", every retention ";
  text += Sig3(plan.factor);
  text += " times its target";
  text += plan.factor < 1 ? ", short of the targets" : "";
}

// The answer to the question: the headroom, what is kept, or the room for
// the bitrates. With recorders, each its own factor: the site's is the
// smallest.
void AppendAnswer(std::string& text, const Plan& plan) {
  // A single recorder's factor is the site's own, so the wording with "at least" starts from two
  // recorders.
  const bool by_recorder = plan.recorders && plan.recorders->list.size() > 1;
  switch (plan.question) {
    case Question::kSize:
      text += ", ";
      // The factor is usable size against need: 1.25 becomes (1.25 - 1) * 100, 25% above the need.
      text += PercentForPeople((plan.factor - 1) * 100);
      text += "% above the need";
      break;
    case Question::kTime:
    case Question::kCheck:
      AppendKept(text, plan, by_recorder);
      break;
    case Question::kBitrate:
      text += by_recorder ? ", room for every video bitrate at least "
                          : ", room for every video bitrate ";
      text += Sig3(plan.factor);
      text += " times the planned one";
      break;
  }
}

// "; 30 Mbps average, 45 Mbps peak; 12,000 over 5 years; 2 warnings below".
void AppendIngressCostAndWarnings(std::string& text, const Plan& plan) {
  text += "; ";
  // Rates are held in bits per second: 30,000,000 reads as 30 Mbps.
  text += Sig3(plan.average_bps / 1e6);
  text += " Mbps average, ";
  text += Sig3(plan.peak_bps / 1e6);
  text += " Mbps peak";
  if (plan.cost) {
    text += "; ";
    text += text::WholeGrouped(plan.cost->total);
    // A plan without a currency shows the bare amount, with no stray space.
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
}

// The plan in one sentence, in the words a customer reads.
std::string SummarySentence(const Plan& plan, const SizeUnits& u) {
  std::string text;
  AppendCamerasAndTargets(text, plan);
  AppendDisksAndUsable(text, plan, u);
  AppendAnswer(text, plan);
  AppendIngressCostAndWarnings(text, plan);
  text += ".";
  return text;
}

// A figure of the project file as given: up to 6 significant digits (Sig6),
// thousands separated by commas ("4,096", "12.5").
std::string AsGiven(double value) {
  return WithThousands(Sig6(value));
}

// Whether a stream plans with an estimated bitrate.
bool Estimated(const StreamResult& s) {
  // Holding an estimate is not enough, as a stream can have one beside a bitrate that was given.
  // StreamsSection uses this both for the mark beside the camera and for choosing how the bitrate
  // is rounded.
  return s.estimate && (s.estimate_used || s.at_confidence);
}

// A section's cell for people: counts whole, percentages to one decimal,
// money to whole units, other numbers to 3 significant figures.
std::string CellText(const Section& section, std::size_t column, const Cell& cell) {
  // The order of the tests matters. A cell without a value shows its text, and a count is written
  // whole before the heading is looked at.
  if (!cell.value) {
    return cell.text;
  }
  if (cell.count) {
    return Grouped(static_cast<std::int64_t>(*cell.value));
  }
  // Money is found by position: if the cost section's columns move, this index must move with
  // them.
  if (section.key == "cost" && column == 2) {
    return text::WholeGrouped(*cell.value);
  }
  // The heading alone marks a percentage, so renaming one without "(%)" changes its format. Each
  // valued cell that gets here needs a heading at its index.
  if (section.headings[column].find("(%)") != std::string::npos) {
    return PercentForPeople(*cell.value);
  }
  return Sig3(*cell.value);
}

}  // namespace

std::string SummarySection(const Plan& plan, const SizeUnits& u) {
  std::string html;
  Append(html, "<h2>Summary</h2>\n<p class=\"summary\">", Escape(SummarySentence(plan, u)),
         "</p>\n");
  return html;
}

std::string StreamsSection(const Plan& plan, const SizeUnits& u, const Rounder& rounded) {
  const auto columns = Columns(plan, u);
  std::string html;
  // One stream with an estimate, used or not, brings in the Camera column. The head, the rows and
  // the total row all test this flag, so their cell counts stay equal.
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
  // A row without a stream stands for its whole group. Its stream cell reads "all", and its camera
  // and recording cells stay empty.
  for (const Row& r : Rows(plan)) {
    html += r.stream ? "<tr>" : "<tr class=\"group\">";
    // Streams are counted from 0 in the plan and from 1 on the page.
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
      // A column may have no value for a row, and the cell is then left blank, not shown as zero.
      const std::optional<double> v = ValueAt(c, r, u);
      // The file's own figures (a given bitrate, a target) as given.
      const bool given =
          c.key == "retention_days" || (c.key == "video_kbps" && r.stream && !Estimated(*r.stream));
      // A given bitrate of 4096 shows as "4,096", the figure the reader typed, where three
      // significant figures would turn it into another number. Targets are treated the same way,
      // while calculated and estimated values are rounded.
      Append(html, "<td class=\"n\">", v ? (given ? AsGiven(*v) : Sig3(*v)) : std::string(),
             "</td>");
    }
    html += "</tr>\n";
  }
  Append(html, "</tbody>\n<tfoot>\n<tr class=\"total\"><td>Total</td><td></td><td class=\"n\">",
         Grouped(TotalCameras(plan)), "</td><td></td>", cameras_known ? "<td></td>" : "");
  // A column without a total function still needs its empty cell, or the totals after it would
  // shift to the left.
  for (const Column& c : columns) {
    Append(html, "<td class=\"n\">", c.total ? Sig3(c.total(plan, u)) : std::string(), "</td>");
  }
  html += "</tr>\n</tfoot>\n</table>\n";
  // The flag is set while the rows are written, so this note can only come after the table.
  if (any_estimated) {
    html +=
        "<p>A bitrate marked estimated comes from the camera's resolution, frame rate, codec and "
        "scene activity (see the assumptions); measure it where possible.</p>\n";
  }
  return html;
}

std::string StorageSection(const Plan& plan, const SizeUnits& u, const Rounder& rounded) {
  std::string html = "<h2>Storage</h2>\n<table class=\"storage\">\n";
  for (const auto& [label, text] : Summary(plan, u)) {
    // Rounding comes before escaping because the rounder knows the group names as the plan spells
    // them, and escaping would alter a name with & in it.
    Append(html, "<tr><th>", Escape(label), "</th><td>", Escape(rounded(text)), "</td></tr>\n");
  }
  html += "</table>\n";
  return html;
}

std::string PathSectionsPart(const Plan& plan, const SizeUnits& u, const Rounder& rounded) {
  std::string html;
  for (const Section& section : PathSections(plan, u)) {
    Append(html, "<h2>", Escape(section.title), "</h2>\n");
    // A section without headings has no table: its notes become list items, and its rows, if it
    // had some, would not be shown.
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
          // The first `left` cells of a row are words and take the cell's text as it is. The rest
          // are figures, right-aligned and formatted by CellText.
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
  return html;
}

}  // namespace dravelin::report::html
