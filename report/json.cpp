/*
 * Writes a plan, or an error, as JSON text for other programs to read. JsonReport fixes the units
 * and the columns once and hands them down, so a key that names a unit and the figure under it
 * come from the same SizeUnits. Helpers that dereference an optional part of the plan rely on
 * their caller to have tested it. The object type keeps keys in the order they are added, so the
 * order of the assignments is the order of the output. Figures are converted to their units but
 * not rounded for people, as they are in the HTML tables.
 */
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "plan/forecast.h"
#include "plan/names.h"
#include "project/storage_json.h"
#include "report/assumptions.h"
#include "report/model.h"
#include "report/report.h"
#include "text/dates.h"

namespace dravelin::report {

using namespace plan;

namespace {

using ordered = nlohmann::ordered_json;

// The storage's settings, then what the answer makes of them.
ordered StorageResultJson(const Plan& plan, const SizeUnits& u) {
  // The settings come first, and the results are added to the same object. A result whose key the
  // settings already hold would replace that value, so new keys here must not clash with theirs.
  ordered j = StorageJson(plan.storage);
  // The unit is part of the key: with a store_key of "tb" this would be "needed_tb". Key and
  // divisor must come from the same `u`, or the name would not fit the number.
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
    // The recorder count is written only if the storage has bays per recorder, so its absence
    // means that no such limit was set, not zero recorders.
    if (plan.storage.bays_per_recorder) {
      j["recorders"] = l.recorders;
    }
    if (plan.recorders) {
      j["shelf_spares"] = plan.recorders->shelf_spares;
    }
    j["usable_given"] = plan.usable_given;
  }
  // This stands outside the layout's block, as it depends only on the recorder model. The plan
  // holds an index from 0 and the report counts from 1: index 2 is written as 3.
  if (plan.recorders) {
    j["factor_recorder"] = plan.recorders->factor_recorder + 1;
  }
  return j;
}

// Needs s.estimate to be set; StreamJson tests it before the call.
ordered EstimateJson(const StreamResult& s) {
  const Estimate& e = *s.estimate;
  ordered j;
  j["low_kbps"] = e.low_kbps;
  j["typical_kbps"] = e.typical_kbps;
  j["high_kbps"] = e.high_kbps;
  j["basis"] = EstimateBasis(e);
  // Null here means that estimate_used is empty, which is also possible for a stream whose
  // at_confidence is set. Both branches are wrapped in the JSON type because the two sides of ?:
  // need a common type.
  j["used"] = s.estimate_used ? ordered(KeyOf(*s.estimate_used)) : ordered(nullptr);
  return j;
}

// A number, or null for an infinite one (a mean time to a loss that never
// comes).
ordered Finite(double value) {
  // JSON has no way to write infinity. NaN takes the same path and also becomes null.
  return std::isfinite(value) ? ordered(value) : ordered(nullptr);
}

// The groups on more than one recorder, in the groups' order, each with
// its cameras on each recorder (numbered from 1).
ordered SplitGroupsJson(const Plan& plan) {
  // One array per group, filled while walking the recorders, so each group's parts end up in
  // recorder order. Every share's group must be a valid index into plan.groups.
  std::vector<ordered> parts(plan.groups.size(), ordered::array());
  const std::vector<RecorderResult>& list = plan.recorders->list;
  for (std::size_t i = 0; i < list.size(); ++i) {
    for (const RecorderResult::Share& share : list[i].shares) {
      // A group with 10 cameras on the first recorder and 6 on the second collects two parts,
      // recorder 1 with 10 and recorder 2 with 6, and so counts as split.
      parts[share.group].push_back({{"recorder", i + 1}, {"cameras", share.cameras}});
    }
  }
  ordered split = ordered::array();
  for (std::size_t g = 0; g < parts.size(); ++g) {
    // A group with all its cameras in one share has a single part and is left out. The result is
    // an empty array, not null, if no group is split.
    if (parts[g].size() > 1) {
      split.push_back({{"group", plan.groups[g].name}, {"parts", std::move(parts[g])}});
    }
  }
  return split;
}

// Needs plan.recorders, which JsonReport tests. The totals and limits come first, then one entry
// for each recorder in the model's own order, which is the order the recorder numbers elsewhere
// refer to.
ordered RecordersJson(const Plan& plan, const SizeUnits& u) {
  const Recorders& rs = *plan.recorders;
  ordered j;
  j["count"] = rs.list.size();
  j["lower_bound"] = rs.lower_bound;
  // Reaching the lower bound is itself a proof: with 3 recorders and a lower bound of 3, no
  // smaller number is possible, even if the flag is not set.
  j["fewest_proven"] =
      rs.fewest_proven || static_cast<std::int64_t>(rs.list.size()) == rs.lower_bound;
  j["split_groups"] = SplitGroupsJson(plan);
  // A limit that is not set leaves its key out, so a reader must not take a missing limit for
  // zero. The viewing rate is written in every case.
  ordered limits = ordered::object();
  if (rs.max_cameras) {
    limits["max_cameras"] = *rs.max_cameras;
  }
  if (rs.max_ingest_bps) {
    limits["max_ingest_mbps"] = *rs.max_ingest_bps / 1e6;
  }
  if (rs.bays) {
    limits["bays"] = *rs.bays;
  }
  if (rs.nic_bps) {
    limits["nic_mbps"] = *rs.nic_bps / 1e6;
  }
  limits["viewing_mbps"] = rs.viewing_bps / 1e6;
  j["limits"] = std::move(limits);
  j["disks"] = rs.disks;
  ordered list = ordered::array();
  for (const RecorderResult& r : rs.list) {
    ordered one;
    ordered groups = ordered::array();
    for (const RecorderResult::Share& share : r.shares) {
      // Shares name their group by index, and the report gives the name, so a reader need not
      // count groups.
      groups.push_back({{"group", plan.groups[share.group].name}, {"cameras", share.cameras}});
    }
    one["groups"] = std::move(groups);
    one["cameras"] = r.cameras;
    one["average_mbps"] = r.average_bps / 1e6;
    one["peak_mbps"] = r.peak_bps / 1e6;
    one[std::string("stored_") + u.store_key] = r.stored_bytes / u.store_divisor;
    one["disks"] = r.disks;
    one["arrays"] = r.arrays;
    one["hot_spares"] = r.hot_spares;
    one[std::string("usable_") + u.store_key] = r.usable_bytes / u.store_divisor;
    one[std::string("need_") + u.store_key] = r.need_bytes / u.store_divisor;
    // Each recorder has its own factor. The site's, written at the root, is the smallest of them.
    one["factor"] = r.factor;
    const Layout& l = r.layout;
    // The arrays of this recorder alone. The same keys under "storage" describe the layout of the
    // whole plan.
    one["layout"] = {{"arrays", l.arrays},
                     {"disks_per_array", l.disks_per_array},
                     {"larger_arrays", l.larger_arrays},
                     {"larger_array_disks", l.larger_array_disks},
                     {"hot_spare_disks", l.hot_spares},
                     {"unused_disks", l.unused_disks},
                     {"data_disks", l.data_disks}};
    // This is the recorder's own figure, not the network limit, which stands under "limits" as
    // nic_mbps.
    one["network_mbps"] = r.nic_bps / 1e6;
    list.push_back(std::move(one));
  }
  j["list"] = std::move(list);
  return j;
}

// Needs plan.risk, which JsonReport tests; the workload is optional and its key is left out
// without one.
ordered DisksJson(const Plan& plan, const SizeUnits& u) {
  ordered j;
  if (plan.workload) {
    const Workload& w = *plan.workload;
    ordered workload;
    // The yearly loads are in decimal terabytes whatever units the report uses:
    // 250,000,000,000,000 bytes are written as 250. The arrays' usable size below follows the
    // chosen units instead.
    workload["written_tb_per_year"] = w.written_bytes_per_year / 1e12;
    workload["read_tb_per_year"] = w.read_bytes_per_year / 1e12;
    workload["data_disks"] = w.data_disks;
    workload["per_disk_tb_per_year"] = w.per_disk_bytes_per_year / 1e12;
    // The percentage compares the load with a rating, so neither key appears when the disks have
    // none.
    if (w.rating_bytes_per_year) {
      workload["rating_tb_per_year"] = *w.rating_bytes_per_year / 1e12;
      workload["rating_percent"] = w.percent;
    }
    if (plan.recorders) {
      // Each recorder's disks, the busiest's figures above.
      ordered loads = ordered::array();
      for (const DiskLoad& l : w.loads) {
        ordered one;
        // Recorder numbers start at 1 here; a load without a recorder is counted with the first.
        one["recorder"] = l.recorder.value_or(0) + 1;
        one["written_tb_per_year"] = l.written_bytes_per_year / 1e12;
        one["read_tb_per_year"] = l.read_bytes_per_year / 1e12;
        one["data_disks"] = l.data_disks;
        one["per_disk_tb_per_year"] = l.per_disk_bytes_per_year / 1e12;
        // The rating belongs to the workload as a whole, so one test decides for every recorder's
        // entry.
        if (w.rating_bytes_per_year) {
          one["rating_percent"] = l.percent;
        }
        loads.push_back(std::move(one));
      }
      workload["recorders"] = std::move(loads);
    }
    j["workload"] = std::move(workload);
  }
  ordered arrays = ordered::array();
  for (const ArrayRiskResult& a : plan.risk->arrays) {
    ordered one;
    // Without a recorder index the key is left out, and the entry stands for arrays that are not
    // tied to one recorder.
    if (a.recorder) {
      one["recorder"] = *a.recorder + 1;
    }
    one["arrays"] = a.count;
    one["disks_each"] = a.shape.disks;
    one["spare_covered_failures"] = a.spare_covered_failures;
    one[std::string("usable_each_") + u.store_key] = a.usable_bytes / u.store_divisor;
    one["camera_hours_each"] = a.camera_hours;
    one["rebuild_hours"] = a.risk.rebuild_hours;
    one["read_error_one_failed"] = a.risk.read_error_one_failed;
    one["read_error_no_redundancy"] = a.risk.read_error_no_redundancy;
    one["loss_chance_year"] = a.risk.loss_chance_year;
    // The mean time to a loss can be infinite, hence Finite here and for the site below, while the
    // chances are written as they are.
    one["mttdl_hours"] = Finite(a.risk.mttdl_hours);
    arrays.push_back(std::move(one));
  }
  j["arrays"] = std::move(arrays);
  j["site"] = {{"loss_chance_year", plan.risk->site.loss_chance_year},
               {"mttdl_hours", Finite(plan.risk->site.mttdl_hours)}};
  return j;
}

// Needs plan.cost, which JsonReport tests. All the amounts are in plan.currency, written as the
// plan has it even if empty, and cover cost_years.
ordered CostJson(const Plan& plan) {
  const CostResult& c = *plan.cost;
  ordered j;
  j["currency"] = plan.currency;
  j["years"] = plan.cost_years;
  j["disks"] = c.disks;
  j["recorders"] = c.recorders;
  j["cameras"] = c.cameras;
  j["disk_cost"] = c.disk_cost;
  j["recorder_cost"] = c.recorder_cost;
  j["camera_cost"] = c.camera_cost;
  j["purchase"] = c.purchase;
  j["energy_kwh"] = c.energy_kwh;
  j["energy_cost"] = c.energy_cost;
  j["replacement_disks"] = c.replacement_disks;
  j["replacement_cost"] = c.replacement_cost;
  j["total"] = c.total;
  return j;
}

// The question, the project and its details, and the units, in that order.
void AddHeadingJson(ordered& root, const Plan& plan, const ReportOptions& options) {
  root["question"] = KeyOf(plan.question);
  root["project"] = plan.project_name;
  for (const auto& [key, text] : plan.details.Keyed()) {
    if (!text->empty()) {
      root[key] = *text;
    }
  }
  root["units"] = options.binary ? "binary" : "si";
}

// Fixed keys come first, then those of the columns, then the optional ones. The columns are the
// ones the HTML table shows, so a column added to the model appears in both reports.
ordered StreamJson(const StreamResult& s, const std::vector<Column>& columns, const SizeUnits& u) {
  ordered stream;
  stream["stream"] = s.stream + 1;
  stream["recording"] = RecordingText(s.recording);
  stream["recorded_share"] = s.recorded_share;
  stream["audio_kbps"] = s.audio_kbps;
  for (const Column& c : columns) {
    // A column without a value for this stream leaves its key out instead of writing null. A
    // column must not reuse a key set above, or it would replace that value.
    if (const auto v = c.stream(s, u)) {
      stream[c.key] = *v;
    }
  }
  stream["result_video_kbps"] = s.result_video_kbps;
  if (s.spread_percent) {
    stream["bitrate_spread_percent"] = *s.spread_percent;
  }
  if (s.estimate) {
    stream["estimate"] = EstimateJson(s);
  }
  return stream;
}

// Each group with its streams; plan.streams lists the streams group by group.
ordered GroupsJson(const Plan& plan, const std::vector<Column>& columns, const SizeUnits& u) {
  ordered groups = ordered::array();
  // This index runs on across the groups and is never set back. For streams of groups 0, 0 and 1,
  // the first group takes entries 0 and 1 and the second takes entry 2.
  std::size_t next = 0;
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
    // Set before the loop so that a group without streams still shows an empty array.
    group["streams"] = ordered::array();
    // Stops at the first stream of another group. This relies on the streams lying in the groups'
    // order: one out of place would hold the index back, and it and those after it could be
    // missed.
    for (; next < plan.streams.size() && plan.streams[next].group == gi; ++next) {
      group["streams"].push_back(StreamJson(plan.streams[next], columns, u));
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

ordered LinksJson(const Plan& plan) {
  ordered links = ordered::array();
  for (const LinkResult& link : plan.links) {
    // A braced list of pairs that each start with a string becomes an object, so each link is one
    // entry of the array. The limit is the plan's single one, repeated beside each link's load for
    // easy comparison.
    links.push_back({{"link", LinkName(plan, link)},
                     {"load_mbps", link.load_bps / 1e6},
                     {"capacity_mbps", link.capacity_bps / 1e6},
                     {"utilisation_percent", link.percent},
                     {"limit_percent", plan.max_link_percent}});
  }
  return links;
}

// A day's text, or null for no day.
ordered DayOrNull(const std::optional<std::int64_t>& day) {
  // A reader sees the key in either case and can tell "no such day" from a key it does not know.
  return day ? ordered(text::DayText(*day)) : ordered(nullptr);
}

// The recordings' period, what was set aside and the forecast's figures.
void AddForecastFiguresJson(ordered& measured, const Forecast& f) {
  // Fills the object it is given and does not return one, so that MeasuredJson can add the groups
  // after these keys.
  measured["first_day"] = text::DayText(f.first_day);
  measured["days"] = f.days;
  measured["recorded_days"] = f.recorded_days;
  measured["time_zone"] = f.time_zone.empty() ? ordered(nullptr) : ordered(f.time_zone);
  measured["set_aside_rows"] = f.set_aside_rows;
  measured["set_aside_bytes"] = f.set_aside_bytes;
  // The factors may be infinite. They are stored as numbers, and the library writes a number that
  // is not finite as null.
  measured["factor_median"] = f.factor_median;
  measured["factor_p90"] = f.factor_p90;
  measured["factor_p95"] = f.factor_p95;
  measured["miss_day"] = DayOrNull(f.miss_day);
  measured["unmapped_cameras"] = f.unmapped;
  ordered left_out = ordered::array();
  for (const CameraLeftOut& c : f.left_out) {
    left_out.push_back(ordered{{"camera", c.camera},
                               {"duplicate_rows", c.duplicates},
                               {"overlapping_rows", c.overlaps},
                               {"set_aside_rows", c.set_aside}});
  }
  measured["left_out"] = std::move(left_out);
  measured["resamples"] = f.resamples;
  measured["change_day"] = DayOrNull(f.change_day);
  measured["forecast_first_day"] = text::DayText(f.forecast_first_day);
  measured["forecast_days"] = f.forecast_days;
  // The key is there either way: null says that there are no separate figures for the whole
  // period. The inner keys repeat the names used above, so both sets can be read by the same code.
  if (f.whole_period) {
    const Forecast::Figures& w = *f.whole_period;
    measured["whole_period"] = ordered{{"factor_median", w.factor_median},
                                       {"factor_p90", w.factor_p90},
                                       {"factor_p95", w.factor_p95},
                                       {"miss_day", DayOrNull(w.miss_day)}};
  } else {
    measured["whole_period"] = nullptr;
  }
}

// The switch has no default, so a compiler can warn when a new enumerator is not handled.
// kWholeCameras leaves the switch for the return at the end, which also serves a value outside the
// enum.
const char* StreamsMeasuredKey(StreamsMeasured streams_measured) {
  switch (streams_measured) {
    case StreamsMeasured::kWholeCameras:
      break;
    case StreamsMeasured::kPerStream:
      return "per_stream";
    case StreamsMeasured::kUnmatched:
      return "unmatched";
    case StreamsMeasured::kPartlyNamed:
      return "partly_named";
  }
  return "whole_cameras";
}

// A measured group's streams, their rates per camera of the group.
ordered MeasuredStreamsJson(const Plan& plan, const MeasuredGroup& m) {
  ordered streams = ordered::array();
  // The planned number of cameras, not the number seen in the recordings, is the divisor, and at
  // least 1 so that a group without cameras does not divide by zero. A stream measured at
  // 8,000,000 bits per second over 4 cameras gives 8000 / 4, 2000 kbps each.
  const double cameras =
      static_cast<double>(std::max<std::int64_t>(1, plan.groups[m.group].cameras));
  for (const MeasuredStream& ms : m.streams) {
    // An empty recorded name means none is known for this stream and is written as null, not as an
    // empty string.
    streams.push_back(
        ordered{{"stream", ms.stream + 1},
                {"recorded_stream", ms.recorded.empty() ? ordered(nullptr) : ordered(ms.recorded)},
                {"measured_kbps_per_camera", ms.measured_bps / 1e3 / cameras},
                {"planned_kbps_per_camera", ms.planned_bps / 1e3 / cameras},
                {"ratio", ms.ratio},
                {"target_days", ms.target_days},
                {"kept_median_days", ms.kept_median_days},
                {"kept_p90_days", ms.kept_p90_days},
                {"kept_p95_days", ms.kept_p95_days}});
  }
  return streams;
}

ordered MeasuredGroupJson(const Plan& plan, const MeasuredGroup& m, const SizeUnits& u) {
  ordered g;
  g["group"] = plan.groups[m.group].name;
  g["cameras_seen"] = m.cameras_seen;
  g["measured_mbps"] = m.measured_bps / 1e6;
  g["planned_mbps"] = m.planned_bps / 1e6;
  g["ratio"] = m.ratio;
  g["recorded_share"] = m.recorded_share;
  g["planned_recorded_share"] = m.planned_share;
  g["trend_percent"] = m.trend_percent ? ordered(*m.trend_percent) : ordered(nullptr);
  g["step_day"] = DayOrNull(m.step_day);
  // The size of a step only has a meaning with its day, so both are null together.
  g["step_percent"] = m.step_day ? ordered(m.step_percent) : ordered(nullptr);
  g["target_days"] = m.target_days;
  g["kept_median_days"] = m.kept_median_days;
  g["kept_p90_days"] = m.kept_p90_days;
  g["kept_p95_days"] = m.kept_p95_days;
  g["excess_share"] = m.excess_share;
  g["streams_measured"] = StreamsMeasuredKey(m.streams_measured);
  // The name is written only in the state it belongs to; in the other states the member's content
  // is not passed on.
  g["unmatched_stream"] = m.streams_measured == StreamsMeasured::kUnmatched
                              ? ordered(m.unmatched_stream)
                              : ordered(nullptr);
  g["streams"] = MeasuredStreamsJson(plan, m);
  // The days carry no dates of their own: a value's place in the array is all that tells its day.
  // They are in the unit for daily amounts, which has its own divisor and key, apart from those
  // for storage.
  ordered daily = ordered::array();
  for (double bytes : m.daily_bytes) {
    daily.push_back(bytes / u.day_divisor);
  }
  g[std::string("daily_") + u.day_key] = std::move(daily);
  ordered profile = ordered::array();
  // Bits per second become kbps, in the order the profile holds its hours.
  for (double bps : m.profile_bps) {
    profile.push_back(bps / 1e3);
  }
  g["profile_kbps_by_hour_of_week"] = std::move(profile);
  return g;
}

// Needs plan.forecast, which JsonReport tests. The groups are those of the forecast, which name
// their planned group by index.
ordered MeasuredJson(const Plan& plan, const SizeUnits& u) {
  const Forecast& f = *plan.forecast;
  ordered measured;
  AddForecastFiguresJson(measured, f);
  ordered groups = ordered::array();
  for (const MeasuredGroup& m : f.groups) {
    groups.push_back(MeasuredGroupJson(plan, m, u));
  }
  measured["groups"] = std::move(groups);
  return measured;
}

std::vector<std::string> AssumptionTexts(const Plan& plan) {
  std::vector<std::string> assumptions;
  for (const Assumption& a : Assumptions(plan)) {
    assumptions.push_back(a.text);
  }
  return assumptions;
}

}  // namespace

// The sections that every plan has are written in every case. Recorders, links, disks, cost and
// measurements appear only if the plan has them, so a reader must test for those keys.
std::string JsonReport(const Plan& plan, const ReportOptions& options) {
  const SizeUnits u = UnitsOf(options);
  ordered root;
  AddHeadingJson(root, plan, options);
  // The columns are built once for this plan and these units, and serve both the groups and their
  // streams.
  root["groups"] = GroupsJson(plan, Columns(plan, u), u);
  root["storage"] = StorageResultJson(plan, u);
  root["factor"] = plan.factor;
  root["ingress"] = {{"average_mbps", plan.average_bps / 1e6}, {"peak_mbps", plan.peak_bps / 1e6}};
  if (plan.recorders) {
    root["recorders"] = RecordersJson(plan, u);
  }
  if (!plan.links.empty()) {
    root["links"] = LinksJson(plan);
  }
  if (plan.risk) {
    root["disks"] = DisksJson(plan, u);
  }
  if (plan.cost) {
    root["cost"] = CostJson(plan);
  }
  if (plan.forecast) {
    root["measured"] = MeasuredJson(plan, u);
  }
  root["warnings"] = WarningTexts(plan);
  root["assumptions"] = AssumptionTexts(plan);
  // Two spaces of indent, and text beyond ASCII stays as UTF-8. With `replace`, a name holding
  // invalid UTF-8 gets replacement characters, where the library's default would throw and lose
  // the whole report.
  return root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// The kind and the message are always written; each other key appears only if the error carries
// that detail, so a missing line or column means unknown, not 0. All of it sits under the single
// root key "error".
std::string JsonError(const Error& error) {
  ordered parts;
  parts["kind"] = KeyOf(error.kind);
  parts["message"] = error.message;
  if (!error.file.empty()) {
    parts["file"] = error.file;
  }
  if (error.line) {
    parts["line"] = *error.line;
  }
  if (error.column) {
    parts["column"] = *error.column;
  }
  if (!error.path.empty()) {
    parts["path"] = error.path;
  }
  if (!error.rule.empty()) {
    parts["rule"] = error.rule;
  }
  if (error.limit) {
    parts["limit"] = *error.limit;
  }
  ordered root;
  root["error"] = std::move(parts);
  // Bad bytes in the message, file or path are replaced as in JsonReport, so that reporting one
  // error does not raise another.
  return root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace dravelin::report
