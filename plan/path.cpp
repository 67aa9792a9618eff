#include "plan/path.h"

#include <algorithm>
#include <cmath>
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

// One storage whose disks work together: a recorder's, or the site's
// without a recorder model.
struct DiskStore {
  std::optional<std::size_t> recorder;
  const Layout* layout = nullptr;
  double average_bps = 0;  // what its cameras write
};

// Arrays of one size that hot spares cover alike: `count` arrays of
// `disks` disks, `covered` failed disks at a time in each.
struct ArraySize {
  std::int64_t disks = 0;
  std::int64_t count = 0;
  int covered = 0;
};

// Adds `count` arrays of `disks` disks with `covered` to `sizes`.
void AddArrays(std::vector<ArraySize>& sizes, std::int64_t disks, std::int64_t count, int covered) {
  if (count <= 0 || disks <= 0) {
    return;
  }
  for (ArraySize& a : sizes) {
    if (a.disks == disks && a.covered == covered) {
      a.count += count;
      return;
    }
  }
  sizes.push_back({disks, count, covered});
}

// The arrays of a store's layout. Its hot spares serve its arrays alike;
// without a recorder model but with bays, each recorder's spares serve the
// arrays in that recorder only.
std::vector<ArraySize> ArraySizes(const Storage& storage, const DiskStore& store) {
  const Layout& l = *store.layout;
  std::vector<ArraySize> sizes;
  if (!store.recorder && storage.bays_per_recorder && l.recorders > 0) {
    for (const RecorderBays& b : RecorderContents(l, *storage.bays_per_recorder)) {
      const int covered = SpareCoveredFailures(b.spares, b.larger + b.smaller);
      AddArrays(sizes, l.larger_array_disks, b.count * b.larger, covered);
      AddArrays(sizes, l.disks_per_array, b.count * b.smaller, covered);
    }
  } else {
    const int covered = SpareCoveredFailures(l.hot_spares, l.arrays);
    for (const auto& [disks, arrays] : ArraysBySize(l)) {
      AddArrays(sizes, disks, arrays, covered);
    }
  }
  std::sort(sizes.begin(), sizes.end(), [](const ArraySize& a, const ArraySize& b) {
    return a.disks != b.disks ? a.disks < b.disks : a.covered < b.covered;
  });
  return sizes;
}

// The storages whose disks work together: each recorder's with data disks
// (a recorder model), else the site's when it has data disks.
std::vector<DiskStore> DiskStores(const Plan& plan) {
  std::vector<DiskStore> stores;
  if (plan.recorders) {
    for (std::size_t i = 0; i < plan.recorders->list.size(); ++i) {
      const RecorderResult& r = plan.recorders->list[i];
      if (r.layout.data_disks > 0) {
        stores.push_back({i, &r.layout, r.average_bps});
      }
    }
  } else if (plan.layout && plan.layout->data_disks > 0) {
    stores.push_back({std::nullopt, &*plan.layout, plan.average_bps});
  }
  return stores;
}

// What each of `stores` (at least one) writes and reads a year, per data
// disk against the disks' rating; the busiest store's per disk is the
// site's. A warning in `warnings` for each store above the rating.
Workload WorkloadOf(const Storage& storage, const std::vector<DiskStore>& stores,
                    std::vector<Warning>& warnings) {
  Workload w;
  if (storage.workload_tb_per_year) {
    w.rating_bytes_per_year = *storage.workload_tb_per_year * 1e12;
  }
  for (const DiskStore& store : stores) {
    DiskLoad load;
    load.recorder = store.recorder;
    load.written_bytes_per_year = store.average_bps / 8 * kSecondsPerYear;
    load.read_bytes_per_year = load.written_bytes_per_year * storage.playback_percent / 100;
    load.data_disks = store.layout->data_disks;
    load.per_disk_bytes_per_year = (load.written_bytes_per_year + load.read_bytes_per_year) /
                                   static_cast<double>(load.data_disks);
    if (w.rating_bytes_per_year) {
      load.percent = load.per_disk_bytes_per_year / *w.rating_bytes_per_year * 100;
      if (!AtMost(load.per_disk_bytes_per_year, *w.rating_bytes_per_year)) {
        Warning warning;
        warning.kind = WarningKind::kWorkload;
        warning.index = w.loads.size();
        warning.figure = load.per_disk_bytes_per_year;
        warning.limit = *w.rating_bytes_per_year;
        warning.clears_at = load.per_disk_bytes_per_year;
        warnings.push_back(warning);
      }
    }
    w.written_bytes_per_year += load.written_bytes_per_year;
    w.read_bytes_per_year += load.read_bytes_per_year;
    w.data_disks += load.data_disks;
    if (w.loads.empty() ||
        load.per_disk_bytes_per_year > w.loads[w.busiest].per_disk_bytes_per_year) {
      w.busiest = w.loads.size();
    }
    w.loads.push_back(load);
  }
  w.per_disk_bytes_per_year = w.loads[w.busiest].per_disk_bytes_per_year;
  w.percent = w.loads[w.busiest].percent;
  return w;
}

// The risk of losing recordings in each array size of `stores` and in the
// site's arrays together, with the camera-hours an array holds at the
// plan's average camera.
DiskRisk RiskOfStores(const Storage& storage, const std::vector<DiskStore>& stores,
                      const Plan& plan) {
  std::int64_t cameras = 0;
  for (const GroupResult& g : plan.groups) {
    cameras += g.cameras;
  }
  const double camera_bytes_per_hour = plan.average_bps / 8 * 3600 / static_cast<double>(cameras);
  DiskRisk risk;
  std::vector<ArrayRisk> risks;
  std::vector<std::int64_t> counts;
  for (const DiskStore& store : stores) {
    for (const ArraySize& size : ArraySizes(storage, store)) {
      DiskReliability reliability{storage.afr_percent, storage.ure_per_bit,
                                  storage.rebuild_mb_per_s, storage.replace_hours};
      reliability.spare_covered_failures = size.covered;
      ArrayRiskResult a;
      a.recorder = store.recorder;
      a.shape = {storage.raid, size.disks, storage.raid_set_size, storage.DiskBytes()};
      a.spare_covered_failures = size.covered;
      a.count = size.count;
      a.risk = RiskOf(a.shape, reliability);
      a.usable_bytes =
          UsableBytes(storage, ArrayDataDisks(storage.raid, size.disks, storage.raid_set_size));
      a.camera_hours = camera_bytes_per_hour > 0 ? a.usable_bytes / camera_bytes_per_hour : 0;
      risks.push_back(a.risk);
      counts.push_back(size.count);
      risk.arrays.push_back(a);
    }
  }
  risk.site = CombinedRisk(risks, counts);
  return risk;
}

// Each storage's workload and the risk of its arrays, of the disks of
// plan.storage; neither without data disks.
void AddDisks(Plan& plan) {
  const std::vector<DiskStore> stores = DiskStores(plan);
  if (stores.empty()) {
    return;
  }
  plan.workload = WorkloadOf(plan.storage, stores, plan.warnings);
  plan.risk = RiskOfStores(plan.storage, stores, plan);
}

// The cost of `disks` disks (the site's spares on the shelf included) at
// `c`'s prices, with the recorders: a recorder model's, else the recorders
// whose bays (plan.storage) the layout fills.
void AddCost(const Cost& c, Plan& plan, std::int64_t disks) {
  const Storage& storage = plan.storage;
  CostResult r;
  r.disks = disks;
  if (plan.recorders) {
    r.recorders = static_cast<std::int64_t>(plan.recorders->list.size());
  } else if (plan.layout && storage.bays_per_recorder) {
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
  r.replacement_disks = static_cast<double>(r.disks) * storage.afr_percent / 100 * c.years;
  r.replacement_cost = r.replacement_disks * c.disk_price;
  r.total = r.purchase + r.energy_cost + r.replacement_cost;
  plan.cost = r;
  plan.currency = c.currency;
  plan.cost_years = c.years;
}

}  // namespace

std::optional<Error> AddPath(const Project& project, Plan& plan) {
  AddLinks(project, plan);
  AddDisks(plan);
  std::int64_t disks = 0;
  if (plan.layout) {
    disks = plan.layout->total_disks;
  }
  if (plan.recorders && disks > 0) {
    // The site's spares on the shelf besides the recorders' own.
    disks += plan.recorders->shelf_spares;
  }
  if (project.cost && disks > 0) {
    AddCost(*project.cost, plan, disks);
  }
  return std::nullopt;
}

}  // namespace dravelin::plan
