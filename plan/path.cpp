#include "plan/path.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "plan/limit.h"
#include "plan/names.h"
#include "plan/recorders.h"
#include "plan/risk.h"
#include "plan/storage.h"

namespace dravelin::plan {

namespace {

constexpr double kSecondsPerYear = kHoursPerYear * 3600;

// `value` to 6 significant digits.
std::string Short(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  return buffer;
}

// The storage one recorder's bays hold: the project's, with the recorder's
// bays and its own hot spares.
Storage RecorderStorage(const Project& project) {
  Storage s = project.storage;
  if (project.recorder->bays) {
    s.bays_per_recorder = project.recorder->bays;
  }
  s.hot_spares = project.recorder->hot_spares;
  return s;
}

// The cameras' assignment to recorders and each recorder's disks. `layouts`
// gets each recorder's own layout when the plan sizes the storage.
std::optional<Error> AddRecorders(const Project& project, Plan& plan,
                                  std::vector<Layout>& layouts) {
  const Recorder& model = *project.recorder;
  const Storage storage = RecorderStorage(project);
  Recorders result;
  result.max_cameras = model.max_cameras;
  if (model.max_ingest_mbps) {
    result.max_ingest_bps = *model.max_ingest_mbps * 1e6;
  }
  result.bays = storage.bays_per_recorder;
  if (model.nic_mbps) {
    result.nic_bps = *model.nic_mbps * 1e6;
  }
  result.viewing_bps = model.viewing_streams * model.viewing_kbps * 1000;

  RecorderLimits limits;
  limits.max_cameras = result.max_cameras;
  limits.max_ingest_bps = result.max_ingest_bps;
  if (result.nic_bps) {
    const double room = *result.nic_bps * project.max_link_percent / 100 - result.viewing_bps;
    if (!(room > 0)) {
      std::string message = "recorder.viewing: live viewing (";
      message += Short(result.viewing_bps / 1e6);
      message += " Mbps) leaves no room for cameras on a ";
      message += Short(*result.nic_bps / 1e6);
      message += " Mbps network interface used to at most ";
      message += Short(project.max_link_percent);
      message += "%";
      return Error{message};
    }
    limits.max_link_bps = room;
  }
  const bool sizing = plan.question == Question::kSize;
  if (sizing && storage.bays_per_recorder) {
    const auto full = LayoutForDisks(storage, *storage.bays_per_recorder);
    if (!full) {
      std::string message = "recorder.bays: ";
      message += std::to_string(*storage.bays_per_recorder);
      message += " bays hold no ";
      message += TitleOf(storage.raid);
      message += " array with ";
      message += std::to_string(storage.hot_spares);
      message += storage.hot_spares == 1 ? " hot spare" : " hot spares";
      return Error{message};
    }
    limits.max_stored_bytes = full->usable_bytes;
  }

  std::vector<GroupLoad> loads;
  loads.reserve(plan.groups.size());
  for (const GroupResult& g : plan.groups) {
    const double cameras = static_cast<double>(g.cameras);
    loads.push_back({g.name, g.cameras, g.average_bps / cameras, g.peak_bps / cameras,
                     g.stored_bytes / cameras});
  }
  auto assignment = AssignCameras(loads, limits);
  if (!assignment) {
    return assignment.error();
  }
  result.lower_bound = assignment->lower_bound;
  for (const RecorderLoad& load : assignment->recorders) {
    RecorderResult r;
    for (const RecorderShare& share : load.shares) {
      r.shares.push_back({share.group, share.cameras});
    }
    r.cameras = load.cameras;
    r.average_bps = load.average_bps;
    r.peak_bps = load.peak_bps;
    r.stored_bytes = load.stored_bytes;
    r.nic_bps = r.peak_bps + result.viewing_bps;
    result.list.push_back(std::move(r));
  }

  if (sizing) {
    for (RecorderResult& r : result.list) {
      auto layout = LayoutForNeed(storage, r.stored_bytes);
      if (!layout) {
        return layout.error();
      }
      r.disks = layout->total_disks;
      r.arrays = layout->arrays;
      r.hot_spares = layout->hot_spares;
      r.usable_bytes = layout->usable_bytes;
      layouts.push_back(*layout);
    }
  } else if (plan.layout && storage.bays_per_recorder) {
    // The given disks fill the recorders' bays as the layout packs them;
    // recorders that only hold disks follow those with cameras.
    const Layout& l = *plan.layout;
    std::size_t next = 0;
    for (const RecorderBays& bays : RecorderContents(l, *storage.bays_per_recorder)) {
      for (std::int64_t i = 0; i < bays.count; ++i, ++next) {
        if (next == result.list.size()) {
          result.list.emplace_back();
          result.list.back().nic_bps = result.viewing_bps;
        }
        RecorderResult& r = result.list[next];
        r.arrays = bays.larger + bays.smaller;
        r.hot_spares = bays.spares;
        const std::int64_t data =
            bays.larger *
                ArrayDataDisks(storage.raid, l.larger_array_disks, storage.raid_set_size) +
            bays.smaller * ArrayDataDisks(storage.raid, l.disks_per_array, storage.raid_set_size);
        r.disks =
            bays.larger * l.larger_array_disks + bays.smaller * l.disks_per_array + bays.spares;
        r.usable_bytes = UsableBytes(storage, data);
      }
    }
  }
  for (const RecorderResult& r : result.list) {
    result.disks += r.disks;
  }
  plan.recorders = std::move(result);
  return std::nullopt;
}

void AddLinks(const Project& project, Plan& plan) {
  plan.max_link_percent = project.max_link_percent;
  const auto add = [&](LinkKind kind, std::size_t index, double load, double capacity) {
    LinkResult link{kind, index, load, capacity, load / capacity * 100};
    plan.links.push_back(link);
    if (!AtMost(load * 100, capacity * project.max_link_percent)) {
      Warning w;
      w.kind = WarningKind::kLink;
      w.index = plan.links.size() - 1;
      w.figure = link.percent;
      w.limit = project.max_link_percent;
      w.clears_at = load * 100 / project.max_link_percent;
      plan.warnings.push_back(w);
    }
  };
  if (plan.recorders && plan.recorders->nic_bps) {
    for (std::size_t i = 0; i < plan.recorders->list.size(); ++i) {
      add(LinkKind::kRecorderNic, i, plan.recorders->list[i].nic_bps, *plan.recorders->nic_bps);
    }
  }
  for (std::size_t i = 0; i < project.groups.size(); ++i) {
    if (project.groups[i].uplink_mbps) {
      add(LinkKind::kGroupUplink, i, plan.groups[i].peak_bps, *project.groups[i].uplink_mbps * 1e6);
    }
  }
}

// Adds the arrays of `layout` to `shapes` (disks per array, arrays).
void CollectArrays(const Layout& layout,
                   std::vector<std::pair<std::int64_t, std::int64_t>>& shapes) {
  const auto add = [&](std::int64_t disks, std::int64_t count) {
    if (count <= 0 || disks <= 0) {
      return;
    }
    for (auto& [d, c] : shapes) {
      if (d == disks) {
        c += count;
        return;
      }
    }
    shapes.emplace_back(disks, count);
  };
  add(layout.larger_array_disks, layout.larger_arrays);
  add(layout.disks_per_array, layout.arrays - layout.larger_arrays);
}

void AddDisks(const Project& project, Plan& plan, const std::vector<Layout>& layouts) {
  const Storage& storage = project.storage;
  std::vector<std::pair<std::int64_t, std::int64_t>> shapes;  // disks per array, arrays
  std::int64_t data_disks = 0;
  for (const Layout& l : layouts) {
    CollectArrays(l, shapes);
    data_disks += l.data_disks;
  }
  if (data_disks <= 0) {
    return;
  }
  std::sort(shapes.begin(), shapes.end());

  Workload w;
  w.written_bytes_per_year = plan.average_bps / 8 * kSecondsPerYear;
  w.read_bytes_per_year = w.written_bytes_per_year * storage.playback_percent / 100;
  w.data_disks = data_disks;
  w.per_disk_bytes_per_year =
      (w.written_bytes_per_year + w.read_bytes_per_year) / static_cast<double>(data_disks);
  if (storage.workload_tb_per_year) {
    w.rating_bytes_per_year = *storage.workload_tb_per_year * 1e12;
    w.percent = w.per_disk_bytes_per_year / *w.rating_bytes_per_year * 100;
    if (!AtMost(w.per_disk_bytes_per_year, *w.rating_bytes_per_year)) {
      Warning warning;
      warning.kind = WarningKind::kWorkload;
      warning.figure = w.per_disk_bytes_per_year;
      warning.limit = *w.rating_bytes_per_year;
      warning.clears_at = w.per_disk_bytes_per_year;
      plan.warnings.push_back(warning);
    }
  }
  plan.workload = w;

  const DiskReliability reliability{storage.afr_percent, storage.ure_per_bit,
                                    storage.rebuild_mb_per_s, storage.replace_hours};
  std::int64_t cameras = 0;
  for (const GroupResult& g : plan.groups) {
    cameras += g.cameras;
  }
  const double camera_bytes_per_hour = plan.average_bps / 8 * 3600 / static_cast<double>(cameras);
  DiskRisk risk;
  std::vector<ArrayRisk> risks;
  std::vector<std::int64_t> counts;
  for (const auto& [disks, count] : shapes) {
    ArrayRiskResult a;
    a.shape = {storage.raid, disks, storage.raid_set_size, storage.DiskBytes()};
    a.count = count;
    a.risk = RiskOf(a.shape, reliability);
    a.usable_bytes =
        UsableBytes(storage, ArrayDataDisks(storage.raid, disks, storage.raid_set_size));
    a.camera_hours = camera_bytes_per_hour > 0 ? a.usable_bytes / camera_bytes_per_hour : 0;
    risks.push_back(a.risk);
    counts.push_back(count);
    risk.arrays.push_back(a);
  }
  risk.site = CombinedRisk(risks, counts);
  plan.risk = std::move(risk);
}

void AddCost(const Project& project, Plan& plan, std::int64_t disks) {
  const Cost& c = *project.cost;
  CostResult r;
  r.disks = disks;
  if (plan.recorders) {
    r.recorders = static_cast<std::int64_t>(plan.recorders->list.size());
  } else if (plan.layout && project.storage.bays_per_recorder) {
    r.recorders = plan.layout->recorders;
  }
  for (const GroupResult& g : plan.groups) {
    r.cameras += g.cameras;
  }
  r.disk_cost = static_cast<double>(r.disks) * c.disk_price;
  r.recorder_cost = static_cast<double>(r.recorders) * c.recorder_price;
  r.camera_cost = static_cast<double>(r.cameras) * c.camera_price;
  r.purchase = r.disk_cost + r.recorder_cost + r.camera_cost;
  const double watts = static_cast<double>(r.disks) * c.disk_watts +
                       static_cast<double>(r.recorders) * c.recorder_watts;
  r.energy_kwh = watts * kHoursPerYear * c.years / 1000;
  r.energy_cost = r.energy_kwh * c.kwh_price;
  r.replacement_disks = static_cast<double>(r.disks) * project.storage.afr_percent / 100 * c.years;
  r.replacement_cost = r.replacement_disks * c.disk_price;
  r.total = r.purchase + r.energy_cost + r.replacement_cost;
  plan.cost = r;
  plan.currency = c.currency;
  plan.cost_years = c.years;
}

}  // namespace

std::optional<Error> AddPath(const Project& project, Plan& plan) {
  std::vector<Layout> layouts;
  if (project.recorder) {
    if (auto error = AddRecorders(project, plan, layouts)) {
      return error;
    }
  }
  AddLinks(project, plan);
  if (layouts.empty() && plan.layout) {
    layouts.push_back(*plan.layout);
  }
  AddDisks(project, plan, layouts);
  std::int64_t disks = 0;
  if (plan.recorders && plan.question == Question::kSize) {
    // Each recorder's own disks, and the site's spares on the shelf.
    disks = plan.recorders->disks + project.storage.hot_spares;
  } else if (plan.layout) {
    disks = plan.layout->total_disks;
  }
  if (project.cost && disks > 0) {
    AddCost(project, plan, disks);
  }
  return std::nullopt;
}

}  // namespace dravelin::plan
