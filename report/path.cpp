/*
 * Builds the report's sections as tables of cells with notes below them, from measured recordings
 * through recorders, links and disks to cost and warnings. PathSections is the entry: it looks at
 * which optional results the plan holds and calls a builder for each one present. The builders
 * read those optionals without testing them again, so the tests in PathSections are their
 * preconditions. Within a section the headings, the keys and the cells of a row are matched by
 * position alone, so adding or moving a column means changing all three alike. Small helpers make
 * the cells, which pair a text for people with an exact number where one exists.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plan/forecast.h"
#include "plan/names.h"
#include "plan/storage.h"
#include "report/model.h"
#include "text/dates.h"

namespace dravelin::report {

using namespace plan;

namespace {

// Only the text is rounded; the unrounded value travels with it for the exact formats.
Cell Number(double value) {
  return {Sig6(value), value, false};
}

// The last field marks a count, so its digits are written in full. The number behind it is a
// double, which holds whole numbers exactly up to 2^53.
Cell Whole(std::int64_t value) {
  return {std::to_string(value), static_cast<double>(value), true};
}

// No number stands behind words, so the value is left empty rather than set to 0.
Cell Words(std::string text) {
  return {std::move(text), std::nullopt, false};
}

// A chance as a number in percent, within 0 to 100.
double PercentOf(double chance) {
  // Written as a negated comparison so that NaN, for which every comparison is false, also ends up
  // as 0 together with the negative values.
  if (!(chance >= 0)) {
    return 0;
  }
  return std::min(chance, 1.0) * 100;
}

// Text and value both pass through PercentOf, so people and exact formats see the same clamped
// figure: 0.02 becomes 2, and 1.5 becomes 100.
Cell Chance(double chance) {
  return {Sig6(PercentOf(chance)), PercentOf(chance), false};
}

// A mean time in years, or "never" when data cannot be lost.
Cell Years(double hours) {
  // An infinite time has no number to write, so the cell carries the word alone.
  if (!std::isfinite(hours)) {
    return {"never", std::nullopt, false};
  }
  return Number(hours / kHoursPerYear);
}

// The load of `value` against an optional limit, in percent, or an empty
// cell.
Cell Load(double value, std::optional<double> limit) {
  // Without a limit there is no load to state, and a limit of zero would divide by zero. The
  // negated test also turns away NaN. With 24 cameras against a limit of 32 the cell shows 75.
  if (!limit || !(*limit > 0)) {
    return {};
  }
  return Number(value / *limit * 100);
}

// "Entrances 16, Yard 8".
std::string SharesText(const Plan& plan, const RecorderResult& r) {
  // The shares keep the order the recorder lists them in; share.group is an index into
  // plan.groups, not a name.
  std::string text;
  for (const RecorderResult::Share& share : r.shares) {
    if (!text.empty()) {
      text += ", ";
    }
    text += plan.groups[share.group].name;
    text += " ";
    text += std::to_string(share.cameras);
  }
  return text;
}

// "Split across recorders: Yard (12 in recorder 1, 8 in recorder 2)." for
// the groups on more than one recorder, in the groups' order; empty when
// none is.
std::string SplitGroupsNote(const Plan& plan) {
  // Both lists are indexed by group, so one pass over the recorders fills them and a second pass
  // reads them in the groups' order. With 12 cameras of a group in the first recorder and 8 in the
  // second, its text becomes "12 in recorder 1, 8 in recorder 2" and its count 2.
  std::vector<std::string> parts(plan.groups.size());
  std::vector<int> recorders(plan.groups.size(), 0);
  const std::vector<RecorderResult>& list = plan.recorders->list;
  for (std::size_t i = 0; i < list.size(); ++i) {
    for (const RecorderResult::Share& share : list[i].shares) {
      std::string& text = parts[share.group];
      text += text.empty() ? "" : ", ";
      text += std::to_string(share.cameras) + " in recorder " + std::to_string(i + 1);
      // Counts shares, which equals the number of recorders as long as a recorder lists a group
      // only once.
      ++recorders[share.group];
    }
  }
  std::string note;
  for (std::size_t g = 0; g < parts.size(); ++g) {
    // A group that sits in one recorder is left out here, though its text was built; the first
    // group that passes also brings the opening words.
    if (recorders[g] > 1) {
      note += note.empty() ? "Split across recorders: " : "; ";
      note += plan.groups[g].name + " (" + parts[g] + ")";
    }
  }
  return note.empty() ? note : note + ".";
}

// Needs plan.recorders. The table has one row a recorder, and the notes compare the number of
// recorders with its lower bound, name the split groups and explain the network figure.
Section RecordersSection(const Plan& plan, const SizeUnits& u) {
  const Recorders& rs = *plan.recorders;
  Section s;
  s.title = "Recorders";
  s.key = "recorders";
  // The first two columns, the recorder and its groups, are the ones treated as words.
  s.left = 2;
  const std::string store = u.store;
  s.headings = {"Recorder",    "Groups (cameras)",       "Cameras",     "Average (Mbps)",
                "Peak (Mbps)", "Stored (" + store + ")", "Disks",       "Arrays",
                "Hot spares",  "Usable (" + store + ")", "Cameras (%)", "Ingest (%)",
                "Bays (%)",    "Network (Mbps)"};
  s.keys = {"recorder",        "groups",
            "cameras",         "average_mbps",
            "peak_mbps",       std::string("stored_") + u.store_key,
            "disks",           "arrays",
            "hot_spares",      std::string("usable_") + u.store_key,
            "cameras_percent", "ingest_percent",
            "bays_percent",    "network_mbps"};
  // Each recorder's own answer after its usable storage: its need and its
  // headroom or factor.
  const bool size = plan.question == Question::kSize;
  // A size question shows how far the storage exceeds the need; the other questions show the
  // factor itself, named after what it multiplies.
  const std::string factor_heading = size                                  ? "Headroom (%)"
                                     : plan.question == Question::kBitrate ? "Bitrate factor"
                                                                           : "Retention factor";
  // Position 10 is just after the usable storage, the tenth column. The keys take their pair at
  // the same position, and the row below places its need and factor cells there too; moving one
  // without the others would put figures under the wrong headings.
  s.headings.insert(s.headings.begin() + 10, {"Need (" + store + ")", factor_heading});
  s.keys.insert(s.keys.begin() + 10,
                {std::string("need_") + u.store_key, size ? "headroom_percent" : "factor"});
  for (std::size_t i = 0; i < rs.list.size(); ++i) {
    const RecorderResult& r = rs.list[i];
    // The cells follow the headings as they stand after the insertion. A load whose limit is not
    // set stays an empty cell, so the column is kept for every plan.
    s.rows.push_back({
        Whole(static_cast<std::int64_t>(i + 1)),
        Words(SharesText(plan, r)),
        Whole(r.cameras),
        Number(r.average_bps / 1e6),
        Number(r.peak_bps / 1e6),
        Number(r.stored_bytes / u.store_divisor),
        Whole(r.disks),
        Whole(r.arrays),
        Whole(r.hot_spares),
        Number(r.usable_bytes / u.store_divisor),
        Number(r.need_bytes / u.store_divisor),
        Number(size ? (r.factor - 1) * 100 : r.factor),
        Load(static_cast<double>(r.cameras),
             rs.max_cameras ? std::optional<double>(static_cast<double>(*rs.max_cameras))
                            : std::nullopt),
        Load(r.peak_bps, rs.max_ingest_bps),
        Load(static_cast<double>(r.disks),
             rs.bays ? std::optional<double>(*rs.bays) : std::nullopt),
        Number(r.nic_bps / 1e6),
    });
  }
  // The bound may be lower than any real plan can reach, so the note also says how far the result
  // can be relied on. With a bound of 4 and 5 recorders used it reads "the plan uses 5, 1 above
  // it", followed by the reason. Whether the count is proven is asked first, because the claims
  // about the fewest hold only then.
  const std::int64_t used = static_cast<std::int64_t>(rs.list.size());
  std::string bound = "Lower bound: ";
  bound += Plural(rs.lower_bound, "recorder", "recorders");
  bound += " (the largest of the site's total over each limit); ";
  bound += used == rs.lower_bound
               ? std::string("the plan meets it.")
               : "the plan uses " + std::to_string(used) + ", " +
                     std::to_string(used - rs.lower_bound) + " above it, " +
                     (!rs.fewest_proven      ? "and fewer may suffice."
                      : rs.groups_kept_whole ? "the fewest that keep the groups whole."
                                             : "the fewest that keep every limit.");
  s.notes.push_back(bound);
  // The note is empty when no group is split, and an empty note must not become a blank line in
  // the report.
  if (std::string split = SplitGroupsNote(plan); !split.empty()) {
    s.notes.push_back(std::move(split));
  }
  // Explains why a recorder's network figure is higher than its peak ingress; without live viewing
  // there is nothing to explain.
  if (rs.viewing_bps > 0) {
    s.notes.push_back("Network: each recorder's peak ingress plus " + Sig6(rs.viewing_bps / 1e6) +
                      " Mbps of live viewing.");
  }
  return s;
}

// Recorders filled with the layout's arrays (bays_per_recorder without a
// recorder model).
Section BaysSection(const Plan& plan) {
  const Layout& l = *plan.layout;
  Section s;
  s.title = "Recorders";
  s.key = "recorders";
  s.left = 1;
  s.headings = {"Recorders", "Arrays", "Arrays x disks", "Hot spares", "Disks each"};
  s.keys = {"recorders", "arrays", "disks_per_array", "hot_spares", "disks_each"};
  // Carries the number of the next recorder from run to run. A first run of 3 covers "1-3" and
  // moves this to 4, so a following run of 1 reads "4".
  std::int64_t first = 1;
  for (const RecorderBays& b : RecorderContents(l, *plan.storage.bays_per_recorder)) {
    const std::int64_t last = first + b.count - 1;
    std::string which =
        first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
    std::string sizes;
    // Larger arrays come first and sizes with no array are skipped: 2 of 8 disks and 1 of 7 read
    // "2 x 8, 1 x 7". A recorder that holds only spares leaves the text empty and shows "-"
    // instead.
    if (b.larger > 0) {
      sizes += std::to_string(b.larger) + " x " + std::to_string(l.larger_array_disks);
    }
    if (b.smaller > 0) {
      sizes += (sizes.empty() ? "" : ", ") + std::to_string(b.smaller) + " x " +
               std::to_string(l.disks_per_array);
    }
    // The last cell adds up the disks of one recorder of the run, spares included, not of the
    // whole run: 2 x 8 + 1 x 7 + 1 spare gives 24.
    s.rows.push_back(
        {Words(std::move(which)), Whole(b.larger + b.smaller),
         Words(sizes.empty() ? std::string("-") : sizes), Whole(b.spares),
         Whole(b.larger * l.larger_array_disks + b.smaller * l.disks_per_array + b.spares)});
    first = last + 1;
  }
  return s;
}

Section LinksSection(const Plan& plan) {
  Section s;
  s.title = "Links";
  s.key = "links";
  s.headings = {"Link", "Load at peak (Mbps)", "Capacity (Mbps)", "Utilisation (%)", "Limit (%)"};
  s.keys = {"link", "load_mbps", "capacity_mbps", "utilisation_percent", "limit_percent"};
  // The limit is one setting for the whole plan, repeated in each row so that a row can be read on
  // its own.
  for (const LinkResult& link : plan.links) {
    s.rows.push_back({Words(LinkName(plan, link)), Number(link.load_bps / 1e6),
                      Number(link.capacity_bps / 1e6), Number(link.percent),
                      Number(plan.max_link_percent)});
  }
  return s;
}

// The Disks table's headings and keys; with recorders, each recorder's
// arrays with its disks' workload.
void AddDisksColumns(Section& s, const Plan& plan, const SizeUnits& u) {
  const std::string store = u.store;
  s.title = "Disks: workload and risk";
  s.key = "disks";
  // All columns are numbers until the recorder column is added in front, which then makes one
  // column of words.
  s.left = 0;
  s.headings = {"Arrays",
                "Disks each",
                "Usable each (" + store + ")",
                "Camera-hours each",
                "Rebuild (h)",
                "Read error, 1 failed (%)",
                "Read error, no redundancy (%)",
                "Loss in a year (%)",
                "MTTDL (years)"};
  s.keys = {"arrays",
            "disks_each",
            std::string("usable_each_") + u.store_key,
            "camera_hours_each",
            "rebuild_hours",
            "read_error_one_failed_percent",
            "read_error_no_redundancy_percent",
            "loss_chance_year_percent",
            "mttdl_years"};
  if (plan.recorders) {
    s.left = 1;
    // The order of the two insertions matters. Once the recorder is in front, position 5 is just
    // after the camera-hours; inserted first, the workload would land one column later, after the
    // rebuild time. AddDisksRows repeats the same steps on its cells.
    s.headings.insert(s.headings.begin(), "Recorder");
    s.keys.insert(s.keys.begin(), "recorder");
    s.headings.insert(s.headings.begin() + 5, "Workload each disk (TB/yr)");
    s.keys.insert(s.keys.begin() + 5, "workload_per_disk_tb_per_year");
  }
}

// One row an array shape; with recorders, its recorder first and its
// disks' workload after the camera-hours.
void AddDisksRows(Section& s, const Plan& plan, const SizeUnits& u) {
  // Must use the same condition as AddDisksColumns, or the rows and headings would differ in
  // length.
  const bool by_recorder = plan.recorders.has_value();
  for (const ArrayRiskResult& a : plan.risk->arrays) {
    std::vector<Cell> row = {Whole(a.count),
                             Whole(a.shape.disks),
                             Number(a.usable_bytes / u.store_divisor),
                             Number(a.camera_hours),
                             Number(a.risk.rebuild_hours),
                             Chance(a.risk.read_error_one_failed),
                             Chance(a.risk.read_error_no_redundancy),
                             Chance(a.risk.loss_chance_year),
                             Years(a.risk.mttdl_hours)};
    if (by_recorder) {
      const std::size_t r = a.recorder.value_or(0);
      // Stays an empty cell when the plan has no workload or no load belongs to this recorder, so
      // the later cells keep their places.
      Cell load;
      if (plan.workload) {
        for (const DiskLoad& l : plan.workload->loads) {
          if (l.recorder == a.recorder) {
            // Workloads are given in decimal TB whatever units the report uses, as the fixed
            // heading "TB/yr" says; only the usable size follows the chosen units.
            load = Number(l.per_disk_bytes_per_year / 1e12);
          }
        }
      }
      row.insert(row.begin(), Whole(static_cast<std::int64_t>(r + 1)));
      // Position 5 counts the recorder cell just put in front, so this has to come second.
      row.insert(row.begin() + 5, load);
    }
    s.rows.push_back(std::move(row));
  }
}

// "Workload: the site writes … TB a year …; the busiest disks … ." or
// "…; each disk works … ." without recorders.
std::string WorkloadNote(const Workload& w) {
  std::string line =
      "Workload: the site writes " + Sig6(w.written_bytes_per_year / 1e12) + " TB a year";
  if (w.read_bytes_per_year > 0) {
    line += " and reads back " + Sig6(w.read_bytes_per_year / 1e12) + " TB";
  }
  // Needs at least one load, with busiest a valid index into them. Whether that load names a
  // recorder decides between the two wordings below.
  const DiskLoad& busiest = w.loads[w.busiest];
  if (busiest.recorder) {
    line += "; the busiest disks, recorder " + std::to_string(*busiest.recorder + 1) + "'s, work " +
            Sig6(w.per_disk_bytes_per_year / 1e12) + " TB/yr each (over " +
            Plural(busiest.data_disks, "data disk", "data disks") + ")";
    // The percentage is meaningful only against a rating, so both appear together or not at all.
    if (w.rating_bytes_per_year) {
      line += ", " + Sig6(w.percent) + "% of their " + Sig6(*w.rating_bytes_per_year / 1e12) +
              " TB/yr rating";
    }
  } else {
    line += "; each disk works " + Sig6(w.per_disk_bytes_per_year / 1e12) + " TB/yr (over " +
            Plural(w.data_disks, "data disk", "data disks") + ")";
    if (w.rating_bytes_per_year) {
      line += ", " + Sig6(w.percent) + "% of its " + Sig6(*w.rating_bytes_per_year / 1e12) +
              " TB/yr rating";
    }
  }
  return line + ".";
}

// The site's chance of a loss within a year and its mean time to one.
std::string SiteRiskNote(const SiteRisk& site) {
  return "Site: a chance of " + Percent(site.loss_chance_year) +
         " of losing recordings within a year; mean time to data loss " +
         (std::isfinite(site.mttdl_hours)
              ? Sig6(site.mttdl_hours / kHoursPerYear) + " years."
              : std::string("never: these arrays cannot lose data to disk failures."));
}

// Needs plan.risk. The workload is optional and its note comes before the site's risk, which is
// always given.
Section DisksSection(const Plan& plan, const SizeUnits& u) {
  Section s;
  AddDisksColumns(s, plan, u);
  AddDisksRows(s, plan, u);
  if (plan.workload) {
    s.notes.push_back(WorkloadNote(*plan.workload));
  }
  s.notes.push_back(SiteRiskNote(plan.risk->site));
  return s;
}

Section CostSection(const Plan& plan) {
  const CostResult& c = *plan.cost;
  // The currency is put in the heading once, so the cost cells stay plain numbers; without a
  // currency the heading is just "Cost".
  const std::string currency = plan.currency.empty() ? std::string() : " (" + plan.currency + ")";
  const std::string years = Sig6(plan.cost_years);
  Section s;
  s.title = "Cost";
  s.key = "cost";
  s.headings = {"Item", "Quantity", "Cost" + currency};
  s.keys = {"item", "quantity", "cost"};
  // Purchase and total have no quantity, and their empty cells keep the cost in the third column.
  // Disks, recorders and cameras are whole counts, while the replacements are an expected number
  // and may be a fraction.
  s.rows = {
      {Words("Disks, hot spares included"), Whole(c.disks), Number(c.disk_cost)},
      {Words("Recorders"), Whole(c.recorders), Number(c.recorder_cost)},
      {Words("Camera licences"), Whole(c.cameras), Number(c.camera_cost)},
      {Words("Purchase"), {}, Number(c.purchase)},
      {Words("Energy over " + years + " years (kWh)"), Number(c.energy_kwh), Number(c.energy_cost)},
      {Words("Disk replacements expected over " + years + " years"), Number(c.replacement_disks),
       Number(c.replacement_cost)},
      {Words("Total over " + years + " years"), {}, Number(c.total)},
  };
  return s;
}

// A retention kept in days, or "no limit" when the days need no storage.
Cell Kept(double days) {
  // An infinite number of days is given as words without a value, so that infinity is never
  // written as a number.
  return std::isinf(days) ? Words("no limit") : Number(days);
}

// "1.2 times", or "without limit".
std::string Times(double factor) {
  return std::isinf(factor) ? std::string("without limit") : Sig6(factor) + " times";
}

// "3 duplicate rows", "1 overlapping row": `count` of `what`, or nothing
// for none.
void AddCount(std::string& text, std::int64_t count, const char* one, const char* many) {
  // Skipping zero lets a caller append the counts one after another and get commas only between
  // those that exist. The words passed in bring their own leading space: 3 and then 1 can give "3
  // duplicates, 1 overlapping".
  if (count == 0) {
    return;
  }
  text += text.empty() ? "" : ", ";
  text += Grouped(count);
  text += count == 1 ? one : many;
}

// The Measured table: one row a measured group.
void AddMeasuredTable(Section& s, const Plan& plan, const Forecast& f) {
  s.title = "Measured";
  s.key = "measured";
  s.headings = {"Group",
                "Cameras seen",
                "Measured (Mbps)",
                "Planned (Mbps)",
                "Measured / planned",
                "Recorded (%)",
                "Planned recorded (%)",
                "Trend, 7 days (%)",
                "Target (days)",
                "Kept, median (days)",
                "Kept, P90 (days)",
                "Kept, P95 (days)",
                "Share of the excess (%)"};
  s.keys = {"group",
            "cameras_seen",
            "measured_mbps",
            "planned_mbps",
            "ratio",
            "recorded_percent",
            "planned_recorded_percent",
            "trend_percent",
            "target_days",
            "kept_median_days",
            "kept_p90_days",
            "kept_p95_days",
            "excess_share_percent"};
  for (const MeasuredGroup& m : f.groups) {
    // The recorded, planned and excess shares are fractions and are multiplied by 100 here, while
    // the trend is already in percent. A group without a trend gets an empty cell, not 0, which
    // would claim that the rate is steady.
    s.rows.push_back({Words(plan.groups[m.group].name), Whole(m.cameras_seen),
                      Number(m.measured_bps / 1e6), Number(m.planned_bps / 1e6), Number(m.ratio),
                      Number(m.recorded_share * 100), Number(m.planned_share * 100),
                      m.trend_percent ? Number(*m.trend_percent) : Cell{}, Number(m.target_days),
                      Kept(m.kept_median_days), Kept(m.kept_p90_days), Kept(m.kept_p95_days),
                      Number(m.excess_share * 100)});
  }
}

// The recordings' days, the storage's factors at the measured rates, the
// time zone, and the period the forecast is from.
void AddPeriodNotes(Section& s, const Forecast& f) {
  // The median, P90 and P95 factors come from the days the forecast uses, which may be fewer than
  // the days of data named at the start; the notes below say when that is so.
  s.notes.push_back("Data: " + std::to_string(f.days) +
                    (f.days == 1 ? " whole day" : " whole days") + " from " +
                    text::DayText(f.first_day) + "; the storage keeps " +
                    (std::isinf(f.factor_median) ? std::string("each target without limit")
                                                 : Sig6(f.factor_median) + " times each target") +
                    " at the measured rates (median), " + Times(f.factor_p90) +
                    " with 90% chance, " + Times(f.factor_p95) + " with 95%.");
  if (!f.time_zone.empty()) {
    s.notes.push_back("Days and hours in " + f.time_zone + ".");
  }
  // With whole_period set, the forecast rests on the days since a change, and the figures over all
  // days are given beside it for comparison. The change_day case is asked only otherwise, when the
  // forecast still covers all days.
  if (f.whole_period) {
    const Forecast::Figures& w = *f.whole_period;
    s.notes.push_back(
        "Forecast from the " + Grouped(f.forecast_days) + " days since the change on " +
        text::DayText(f.forecast_first_day) + "; over all " + Grouped(f.days) + " days: " +
        (std::isinf(w.factor_median) ? std::string("each target without limit")
                                     : Sig6(w.factor_median) + " times each target") +
        " (median), " + Times(w.factor_p90) + " with 90% chance, " + Times(w.factor_p95) +
        " with 95%" + (w.miss_day ? ", short from " + text::DayText(*w.miss_day) : std::string()) +
        ".");
  } else if (f.change_day) {
    // Counts the change day itself. With data from day 100 for 30 days, the last day is 129, and a
    // change on day 125 leaves 100 + 30 - 125 = 5 days.
    const std::int64_t since = f.first_day + f.days - *f.change_day;
    s.notes.push_back("The change on " + text::DayText(*f.change_day) + " leaves " +
                      Grouped(since) + (since == 1 ? " day" : " days") +
                      ", too few to forecast from (it needs " + std::to_string(kLeastBandDays) +
                      "): forecast over all days.");
  }
}

// "Group, measured per stream: stream 1 (main) … kbps a camera against …
// planned, kept … of its … (median); …".
std::string PerStreamNote(const GroupResult& group, const MeasuredGroup& m) {
  // At least 1, so that a group without cameras does not divide by zero. The streams' rates are
  // for the whole group: 48,000,000 bit/s over 12 cameras gives 4000 kbps a camera.
  const double cameras = static_cast<double>(std::max<std::int64_t>(1, group.cameras));
  std::string text = group.name + ", measured per stream:";
  for (std::size_t i = 0; i < m.streams.size(); ++i) {
    const MeasuredStream& ms = m.streams[i];
    text += i == 0 ? " " : "; ";
    text += "stream " + std::to_string(ms.stream + 1);
    // An empty recorded name means that no recording matched this stream. Its planned rate is then
    // stated in place of a measurement, and the retention that follows is given in both cases.
    if (!ms.recorded.empty()) {
      text += " (" + ms.recorded + ") " + Sig6(ms.measured_bps / 1e3 / cameras) +
              " kbps a camera against " + Sig6(ms.planned_bps / 1e3 / cameras) + " planned";
    } else {
      text += " not recorded, at its plan of " + Sig6(ms.planned_bps / 1e3 / cameras) +
              " kbps a camera";
    }
    text += ", kept " +
            (std::isinf(ms.kept_median_days) ? std::string("without limit")
                                             : Sig6(ms.kept_median_days) + " days") +
            " of its " + Sig6(ms.target_days) + " (median)";
  }
  return text + ".";
}

// How the recordings were held against the streams: one note for all
// groups measured as whole cameras, else one a group.
void AddStreamsMeasuredNotes(Section& s, const Plan& plan, const Forecast& f) {
  // Decided before the loop, since the single note replaces the separate ones only when no group
  // was measured in another way.
  const bool all_whole = std::all_of(f.groups.begin(), f.groups.end(), [](const MeasuredGroup& m) {
    return m.streams_measured == StreamsMeasured::kWholeCameras;
  });
  if (all_whole) {
    s.notes.push_back("Measured: whole cameras (the recordings name no streams).");
  }
  for (const MeasuredGroup& m : f.groups) {
    const GroupResult& group = plan.groups[m.group];
    switch (m.streams_measured) {
      case StreamsMeasured::kWholeCameras:
        // Said per group only in a mixed plan; otherwise the note above already covers the group.
        if (!all_whole) {
          s.notes.push_back(group.name +
                            ": measured as whole cameras (its recordings name no "
                            "streams).");
        }
        break;
      case StreamsMeasured::kUnmatched:
        s.notes.push_back(group.name + ": measured as whole cameras, the recorded stream \"" +
                          m.unmatched_stream +
                          "\" is none of its planned streams (name the streams to match).");
        break;
      case StreamsMeasured::kPartlyNamed:
        s.notes.push_back(group.name + ": measured as whole cameras, some rows name no stream.");
        break;
      case StreamsMeasured::kPerStream:
        s.notes.push_back(PerStreamNote(group, m));
        break;
    }
  }
}

// "Rows left out: …": the first few cameras by name with their counts,
// then how many more.
std::string LeftOutNote(const std::vector<CameraLeftOut>& left_out) {
  constexpr std::size_t kNamed = 10;
  std::string text = "Rows left out: ";
  // Stops at the tenth camera so that a long list cannot fill the report. With 12 cameras, ten are
  // named and the note goes on with "and 2 more cameras".
  for (std::size_t i = 0; i < left_out.size() && i < kNamed; ++i) {
    const CameraLeftOut& c = left_out[i];
    std::string counts;
    // Kinds with a count of zero add nothing, so a camera lists just the reasons that apply to it.
    AddCount(counts, c.duplicates, " duplicate", " duplicates");
    AddCount(counts, c.overlaps, " overlapping", " overlapping");
    AddCount(counts, c.set_aside, " set aside", " set aside");
    text += i == 0 ? "" : "; ";
    text += c.camera + " (" + counts + ")";
  }
  if (left_out.size() > kNamed) {
    text +=
        "; and " + Grouped(static_cast<std::int64_t>(left_out.size() - kNamed)) + " more cameras";
  }
  text +=
      ". Each camera's time is counted once: a row that repeats or overlaps one taken is "
      "left out.";
  return text;
}

// Too few recorded days, the rows set aside and the rows left out.
void AddDataNotes(Section& s, const Forecast& f) {
  // Tests the days that have recordings, not the length of the period: a long period with many
  // empty days can still be too thin for the P90 and P95 figures. They stay in the table, and this
  // note qualifies them.
  if (f.recorded_days < kLeastBandDays) {
    s.notes.push_back("Recorded days: " + Grouped(f.recorded_days) + " of " + Grouped(f.days) +
                      ", too few for a band (it needs " + std::to_string(kLeastBandDays) +
                      "), so the P90 and P95 figures say little.");
  }
  if (f.set_aside_rows > 0) {
    s.notes.push_back("Set aside: " + Grouped(f.set_aside_rows) +
                      (f.set_aside_rows == 1 ? " row" : " rows") + " (" +
                      Sig6(f.set_aside_bytes / 1e9) +
                      " GB) on days far from the recorded period, not in the forecast.");
  }
  if (!f.left_out.empty()) {
    s.notes.push_back(LeftOutNote(f.left_out));
  }
}

// Each group's lasting change, the first day short of a target, and the
// recorded cameras of no group.
void AddChangeNotes(Section& s, const Plan& plan, const Forecast& f) {
  // Groups without a lasting change are passed over. A plus sign is added to rises so that the
  // direction can be read from the number.
  for (const MeasuredGroup& m : f.groups) {
    if (m.step_day) {
      s.notes.push_back(plan.groups[m.group].name + ": a lasting change of " +
                        (m.step_percent > 0 ? "+" : "") + Sig6(m.step_percent) + "% from " +
                        text::DayText(*m.step_day) + " on.");
    }
  }
  if (f.miss_day) {
    s.notes.push_back(
        "Short: at the measured rates the oldest recordings kept are younger than "
        "a target from " +
        text::DayText(*f.miss_day) + " on.");
  }
  if (!f.unmapped.empty()) {
    std::string names;
    for (const std::string& name : f.unmapped) {
      names += names.empty() ? "" : ", ";
      names += name;
    }
    // These recordings belong to no row of the table, so this note is the only place in the
    // section that names them.
    s.notes.push_back("Recorded cameras of no group: " + names + ".");
  }
}

// Needs plan.forecast. The helpers all append to the same section, so the order of the calls is
// the order in which its notes are read.
Section MeasuredSection(const Plan& plan) {
  const Forecast& f = *plan.forecast;
  Section s;
  AddMeasuredTable(s, plan, f);
  AddPeriodNotes(s, f);
  AddStreamsMeasuredNotes(s, plan, f);
  AddDataNotes(s, f);
  AddChangeNotes(s, plan, f);
  return s;
}

}  // namespace

std::string Percent(double chance) {
  return Sig6(PercentOf(chance)) + "%";
}

// The link's kind decides what its index refers to: a recorder, counted from 0 and shown from 1,
// or a place in plan.groups. Every kind other than a recorder's interface is named as a group's
// uplink.
std::string LinkName(const Plan& plan, const LinkResult& link) {
  if (link.kind == LinkKind::kRecorderNic) {
    return "Recorder " + std::to_string(link.index + 1) + " network interface";
  }
  return plan.groups[link.index].name + " uplink";
}

std::vector<std::string> WarningTexts(const Plan& plan) {
  std::vector<std::string> lines;
  // A warning's kind decides both which list its index points into and the units of its figures,
  // so the index must not be used before the kind is known.
  for (const Warning& w : plan.warnings) {
    switch (w.kind) {
      case WarningKind::kLink: {
        const LinkResult& link = plan.links[w.index];
        // For a link the figure and the limit are in percent, while clears_at is a rate in bit/s:
        // 1,250,000,000 is shown as 1250 Mbps.
        lines.push_back(LinkName(plan, link) + ": " + Sig6(w.figure) +
                        "% of its capacity at peak, above the " + Sig6(w.limit) +
                        "% limit; a link of at least " + Sig6(w.clears_at / 1e6) +
                        " Mbps clears it.");
        break;
      }
      case WarningKind::kWorkload: {
        // Such a warning needs plan.workload to be set. Here the figure, the limit and clears_at
        // are all bytes a year for one disk, so one divisor serves for all three.
        const DiskLoad& load = plan.workload->loads[w.index];
        std::string whose =
            load.recorder ? "Recorder " + std::to_string(*load.recorder + 1) + " disk workload"
                          : std::string("Disk workload");
        lines.push_back(whose + ": each disk works " + Sig6(w.figure / 1e12) +
                        " TB/yr, above its " + Sig6(w.limit / 1e12) +
                        " TB/yr rating; disks rated for at least " + Sig6(w.clears_at / 1e12) +
                        " TB/yr, or more data disks, clear it.");
        break;
      }
    }
  }
  return lines;
}

std::vector<Section> PathSections(const Plan& plan, const SizeUnits& u) {
  std::vector<Section> sections;
  if (plan.forecast) {
    sections.push_back(MeasuredSection(plan));
  }
  // The two builders share the title and key "recorders", so at most one of them may run. The
  // recorder model wins, and the simpler table by bays is used only when the layout has recorders
  // to show.
  if (plan.recorders) {
    sections.push_back(RecordersSection(plan, u));
  } else if (plan.layout && plan.storage.bays_per_recorder && plan.layout->recorders > 0) {
    sections.push_back(BaysSection(plan));
  }
  if (!plan.links.empty()) {
    sections.push_back(LinksSection(plan));
  }
  if (plan.risk) {
    sections.push_back(DisksSection(plan, u));
  }
  if (plan.cost) {
    sections.push_back(CostSection(plan));
  }
  // This section has no table, so its headings, keys and rows stay empty and the warnings are its
  // notes. It is left out entirely when there are none.
  if (!plan.warnings.empty()) {
    Section s;
    s.title = "Warnings";
    s.key = "warnings";
    s.notes = WarningTexts(plan);
    sections.push_back(s);
  }
  return sections;
}

}  // namespace dravelin::report
