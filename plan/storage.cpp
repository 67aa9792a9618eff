#include "plan/storage.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plan/limit.h"
#include "plan/names.h"

namespace dravelin::plan {

namespace {

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
  return (a + b - 1) / b;
}

// The data disks of `units` units in `arrays` arrays.
std::int64_t DataDisks(const ArrayRule& rule, std::int64_t units, std::int64_t arrays) {
  return units * rule.data_per_unit - arrays * rule.parity_per_array;
}

// The arrays that `units` units make (the fewest the largest array allows),
// or 0 when the smallest of them would be below the minimum.
std::int64_t ArraysOf(const ArrayRule& rule, std::int64_t units) {
  if (units < rule.min_units) {
    return 0;
  }
  const std::int64_t arrays = CeilDiv(units, rule.max_units);
  return units / arrays >= rule.min_units ? arrays : 0;
}

// The arrays and spares of a layout as recorders take them: `larger`
// arrays of `larger_disks` disks, `smaller` arrays of `smaller_disks` disks
// and `spares` single disks. The larger arrays are one unit larger than the
// smaller ones, and the smaller ones a whole number of units.
struct Packing {
  std::int64_t larger = 0;
  std::int64_t larger_disks = 0;
  std::int64_t smaller = 0;
  std::int64_t smaller_disks = 0;
  std::int64_t spares = 0;
};

Packing PackingOf(const Layout& l) {
  return {l.larger_arrays, l.larger_array_disks, l.arrays - l.larger_arrays, l.disks_per_array,
          l.hot_spares};
}

// A packing in recorders of `bays` bays each (valid_: its sizes are as
// Packing states, and there are bays). In units of `unit` disks a recorder has `room` units for
// arrays; a smaller array takes `per_array` units and a larger one per_array + 1, so a recorder
// with n arrays holds up to LargerIn(n) = min(n, room - n * per_array) larger ones. LargerIn is
// concave in n: over R recorders, spreading the arrays as evenly as they go gives the most places
// for larger arrays.
class Bays {
 public:
  Bays(const Packing& p, std::int64_t bays) : p_(p), bays_(bays) {
    const std::int64_t arrays = p.larger + p.smaller;
    if (arrays == 0) {
      valid_ = bays > 0 && p.spares >= 0;
      return;
    }
    const std::int64_t unit = p.larger > 0 ? p.larger_disks - p.smaller_disks : p.smaller_disks;
    valid_ = bays > 0 && p.larger >= 0 && p.smaller >= 0 && p.spares >= 0 && unit > 0 &&
             p.smaller_disks > 0 && p.smaller_disks % unit == 0;
    if (valid_) {
      per_array_ = p.smaller_disks / unit;
      room_ = bays / unit;
      most_arrays_ = room_ / per_array_;
    }
  }

  std::int64_t LargerIn(std::int64_t n) const { return std::min(n, room_ - n * per_array_); }

  // Whether `recorders` recorders hold every array whole and every spare.
  bool Hold(std::int64_t recorders) const {
    const std::int64_t arrays = p_.larger + p_.smaller;
    if (!valid_ || recorders <= 0) {
      return valid_ && arrays == 0 && p_.spares == 0;
    }
    const std::int64_t even = arrays / recorders;
    const std::int64_t more = arrays % recorders;
    if (even + (more > 0 ? 1 : 0) > most_arrays_) {
      return false;
    }
    const std::int64_t larger_places =
        (recorders - more) * LargerIn(even) + (more > 0 ? more * LargerIn(even + 1) : 0);
    return larger_places >= p_.larger && recorders * bays_ >= Disks();
  }

  // The fewest recorders that hold the packing (Hold is monotone in the
  // count): a binary search between the bounds of the disks and of the
  // arrays per recorder, and one array per recorder plus recorders of spares.
  std::int64_t Fewest() const {
    const std::int64_t arrays = p_.larger + p_.smaller;
    if (!valid_ || (arrays > 0 && most_arrays_ == 0)) {
      return 0;
    }
    std::int64_t low = CeilDiv(Disks(), bays_);
    if (arrays > 0) {
      low = std::max(low, CeilDiv(arrays, most_arrays_));
    }
    std::int64_t high = std::max(low, arrays + CeilDiv(p_.spares, bays_));
    while (low < high) {
      const std::int64_t mid = low + (high - low) / 2;
      if (Hold(mid)) {
        high = mid;
      } else {
        low = mid + 1;
      }
    }
    return low;
  }

  // What each of `recorders` recorders holds (Hold(recorders) must be
  // true): the arrays spread evenly, the larger ones first into the
  // recorders with more arrays, evenly too, then the spares into free bays
  // recorder by recorder.
  std::vector<RecorderBays> Contents(std::int64_t recorders) const {
    const std::int64_t arrays = p_.larger + p_.smaller;
    const std::int64_t even = arrays / recorders;
    const std::int64_t more = arrays % recorders;
    struct Class {
      std::int64_t count, arrays, larger;
    };
    const std::int64_t larger_in_more =
        more > 0 ? std::min(p_.larger, more * LargerIn(even + 1)) : 0;
    const Class classes[2] = {{more, even + 1, larger_in_more},
                              {recorders - more, even, p_.larger - larger_in_more}};
    std::vector<RecorderBays> out;
    std::int64_t spares = p_.spares;
    const auto add = [&](std::int64_t count, std::int64_t larger, std::int64_t smaller) {
      if (count <= 0) {
        return;
      }
      const std::int64_t free = bays_ - larger * p_.larger_disks - smaller * p_.smaller_disks;
      const std::int64_t taken = std::min(spares, count * free);
      spares -= taken;
      const std::int64_t full = free > 0 ? taken / free : 0;
      const std::int64_t rest = free > 0 ? taken % free : 0;
      const std::int64_t none = count - full - (rest > 0 ? 1 : 0);
      for (const RecorderBays& r : {RecorderBays{full, larger, smaller, free},
                                    RecorderBays{rest > 0 ? 1 : 0, larger, smaller, rest},
                                    RecorderBays{none, larger, smaller, 0}}) {
        if (r.count == 0) {
          continue;
        }
        const auto same = std::find_if(out.begin(), out.end(), [&](const RecorderBays& o) {
          return o.larger == r.larger && o.smaller == r.smaller && o.spares == r.spares;
        });
        if (same != out.end()) {
          same->count += r.count;
        } else {
          out.push_back(r);
        }
      }
    };
    for (const Class& c : classes) {
      if (c.count == 0) {
        continue;
      }
      // Each recorder of the class takes c.larger / c.count larger arrays,
      // the first c.larger % c.count one more.
      const std::int64_t each = c.larger / c.count;
      const std::int64_t one_more = c.larger % c.count;
      add(one_more, each + 1, c.arrays - each - 1);
      add(c.count - one_more, each, c.arrays - each);
    }
    return out;
  }

 private:
  std::int64_t Disks() const {
    return p_.larger * p_.larger_disks + p_.smaller * p_.smaller_disks + p_.spares;
  }

  Packing p_;
  std::int64_t bays_ = 0;
  bool valid_ = false;
  std::int64_t per_array_ = 1;
  std::int64_t room_ = 0;
  std::int64_t most_arrays_ = 0;
};

std::int64_t FewestRecorders(const Packing& p, std::int64_t bays) {
  return Bays(p, bays).Fewest();
}

// `units` units in `arrays` arrays with `spares` spares, and the recorders
// that hold them.
Layout Arrange(const Storage& storage, const ArrayRule& rule, std::int64_t units,
               std::int64_t arrays, std::int64_t spares) {
  Layout l;
  l.arrays = arrays;
  const std::int64_t per_array = units / arrays;
  l.larger_arrays = units % arrays;
  l.disks_per_array = per_array * rule.unit_disks;
  l.larger_array_disks = l.larger_arrays > 0 ? (per_array + 1) * rule.unit_disks : 0;
  l.array_disks = units * rule.unit_disks;
  l.hot_spares = spares;
  l.total_disks = l.array_disks + spares;
  l.data_disks = DataDisks(rule, units, arrays);
  l.raw_bytes = static_cast<double>(l.total_disks) * storage.DiskBytes();
  l.usable_bytes = UsableBytes(storage, l.data_disks);
  if (storage.bays_per_recorder) {
    l.recorders = FewestRecorders(PackingOf(l), *storage.bays_per_recorder);
  }
  return l;
}

Error StorageError(const char* key, const std::string& what) {
  return Error::About(ErrorKind::kValue, std::string("storage.") + key, what);
}

}  // namespace

std::string DisksText(std::int64_t n) {
  return std::to_string(n) + (n == 1 ? " disk" : " disks");
}

std::vector<std::pair<std::int64_t, std::int64_t>> ArraysBySize(const Layout& layout) {
  std::vector<std::pair<std::int64_t, std::int64_t>> sizes;
  if (layout.arrays - layout.larger_arrays > 0) {
    sizes.emplace_back(layout.disks_per_array, layout.arrays - layout.larger_arrays);
  }
  if (layout.larger_arrays > 0) {
    sizes.emplace_back(layout.larger_array_disks, layout.larger_arrays);
  }
  return sizes;
}

std::optional<RaidSets> SetsOf(RaidLevel raid) {
  switch (raid) {
    case RaidLevel::kRaid50:
      return RaidSets{
          .inner = RaidLevel::kRaid5, .parity_disks = 1, .least_disks = 3, .common_disks = 5};
    case RaidLevel::kRaid60:
      return RaidSets{
          .inner = RaidLevel::kRaid6, .parity_disks = 2, .least_disks = 4, .common_disks = 6};
    default:
      return std::nullopt;
  }
}

int StartingSetSize(RaidLevel raid, int max_disks_per_array) {
  const std::optional<RaidSets> sets = SetsOf(raid);
  if (!sets) {
    return 0;
  }
  return std::max(sets->least_disks,
                  std::min(sets->common_disks, max_disks_per_array / sets->min_sets));
}

ArrayRule LevelRule(RaidLevel raid, int set_size) {
  ArrayRule rule;
  switch (raid) {
    case RaidLevel::kNone:
      break;
    case RaidLevel::kRaid0:
      rule.min_units = 2;
      break;
    case RaidLevel::kRaid1:
      rule.unit_disks = 2;
      break;
    case RaidLevel::kRaid5:
      rule.parity_per_array = 1;
      rule.min_units = 3;
      break;
    case RaidLevel::kRaid6:
      rule.parity_per_array = 2;
      rule.min_units = 4;
      break;
    case RaidLevel::kRaid10:
      rule.unit_disks = 2;
      rule.min_units = 2;
      break;
    case RaidLevel::kRaid50:
    case RaidLevel::kRaid60: {
      const RaidSets sets = *SetsOf(raid);
      rule.unit_disks = set_size;
      rule.data_per_unit = set_size - sets.parity_disks;
      rule.min_units = sets.min_sets;
      break;
    }
  }
  return rule;
}

std::int64_t ArrayDataDisks(RaidLevel raid, std::int64_t disks, int set_size) {
  const ArrayRule rule = LevelRule(raid, set_size);
  if (rule.unit_disks <= 0) {
    return 0;
  }
  return DataDisks(rule, disks / rule.unit_disks, 1);
}

Expected<ArrayRule> RuleOf(const Storage& storage) {
  const int set = storage.raid_set_size;
  if (const std::optional<RaidSets> sets = SetsOf(storage.raid)) {
    if (set < sets->least_disks) {
      return StorageError("raid_set_size", "must be at least " + std::to_string(sets->least_disks) +
                                               " for " + std::string(KeyOf(storage.raid)));
    }
  }
  ArrayRule rule = LevelRule(storage.raid, set);
  if (storage.DiskBytes() <= 0 || !std::isfinite(storage.DiskBytes())) {
    return StorageError("disk_tb", "must be more than 0");
  }
  if (storage.hot_spares < 0) {
    return StorageError("hot_spares", "must be at least 0");
  }
  if (!(storage.reserve_percent >= 0 && storage.reserve_percent < 100)) {
    return StorageError("reserve_percent", "must be at least 0 and less than 100");
  }
  if (storage.fill_target_percent &&
      !(*storage.fill_target_percent > 0 && *storage.fill_target_percent <= 100)) {
    return StorageError("fill_target_percent", "must be more than 0 and at most 100");
  }
  const int min_disks = rule.min_units * rule.unit_disks;
  const std::string level(KeyOf(storage.raid));
  if (storage.max_disks_per_array < min_disks) {
    return StorageError("max_disks_per_array",
                        "must be at least " + std::to_string(min_disks) + " for " + level);
  }
  int largest = storage.max_disks_per_array;
  if (storage.bays_per_recorder) {
    if (*storage.bays_per_recorder < min_disks) {
      return StorageError("bays_per_recorder",
                          "must be at least " + std::to_string(min_disks) + " for " + level);
    }
    largest = std::min(largest, *storage.bays_per_recorder);
  }
  // Single disks and mirrored pairs are arrays of one unit each.
  const bool one_unit = storage.raid == RaidLevel::kNone || storage.raid == RaidLevel::kRaid1;
  rule.max_units = one_unit ? 1 : largest / rule.unit_disks;
  return rule;
}

double UsableBytes(const Storage& storage, std::int64_t data_disks) {
  double bytes =
      static_cast<double>(data_disks) * storage.DiskBytes() * (100 - storage.reserve_percent) / 100;
  if (storage.fill_target_percent) {
    bytes = bytes * *storage.fill_target_percent / 100;
  }
  return bytes;
}

Expected<Layout> LayoutForNeed(const Storage& storage, double needed_bytes) {
  const auto rule = RuleOf(storage);
  if (!rule) {
    return rule.error();
  }
  const double per_disk = UsableBytes(storage, 1);
  const double estimate = std::ceil(needed_bytes / per_disk);
  // One more than the limit may still come down to it below.
  if (!(needed_bytes > 0) || !(estimate <= static_cast<double>(kMaxDisks) + 1)) {
    return Error{needed_bytes > 0
                     ? "the plan needs more than " + std::to_string(kMaxDisks) + " disks"
                     : std::string("the plan needs no storage")};
  }
  // The fewest data disks that hold the need (AtMost), by the same product
  // that UsableBytes computes.
  std::int64_t data = std::max<std::int64_t>(1, static_cast<std::int64_t>(estimate));
  while (data > 1 && AtMost(needed_bytes, UsableBytes(storage, data - 1))) {
    --data;
  }
  while (!AtMost(needed_bytes, UsableBytes(storage, data))) {
    ++data;
  }
  // The fewest arrays whose full size holds it, then the fewest units in
  // that many arrays.
  const ArrayRule& r = *rule;
  const std::int64_t full_array = DataDisks(r, r.max_units, 1);
  const std::int64_t arrays = CeilDiv(data, full_array);
  std::int64_t units = CeilDiv(data + arrays * r.parity_per_array, r.data_per_unit);
  units = std::max({units, arrays * r.min_units, (arrays - 1) * r.max_units + 1});
  if (units * r.unit_disks + storage.hot_spares > kMaxDisks) {
    return Error{"the plan needs more than " + std::to_string(kMaxDisks) + " disks"};
  }
  return Arrange(storage, r, units, arrays, storage.hot_spares);
}

std::vector<RecorderBays> RecorderContents(const Layout& layout, std::int64_t bays) {
  const Bays b(PackingOf(layout), bays);
  if (layout.recorders <= 0 || !b.Hold(layout.recorders)) {
    return {};
  }
  return b.Contents(layout.recorders);
}

Expected<Layout> LayoutForDisks(const Storage& storage, std::int64_t disks) {
  const auto rule = RuleOf(storage);
  if (!rule) {
    return rule.error();
  }
  const ArrayRule& r = *rule;
  if (disks < 1 || disks > kMaxDisks) {
    return Error::About(ErrorKind::kValue, "disks",
                        "must be at least 1 and at most " + std::to_string(kMaxDisks), "at_most",
                        static_cast<double>(kMaxDisks));
  }
  const std::int64_t units = std::max<std::int64_t>(0, disks - storage.hot_spares) / r.unit_disks;
  // The best layout fills the given units, or fills every array but one
  // level fewer (fewer, full arrays can hold more than more, partly full).
  std::int64_t best_units = 0;
  std::int64_t best_arrays = 0;
  std::int64_t best_data = 0;
  const auto consider = [&](std::int64_t u) {
    const std::int64_t a = ArraysOf(r, u);
    if (a == 0) {
      return;
    }
    const std::int64_t data = DataDisks(r, u, a);
    if (data > best_data) {
      best_units = u;
      best_arrays = a;
      best_data = data;
    }
  };
  const std::int64_t arrays = units > 0 ? CeilDiv(units, r.max_units) : 0;
  if (arrays > 1) {
    consider((arrays - 1) * r.max_units);
  }
  consider(units);
  if (best_data == 0) {
    return Error{"disks: " + DisksText(disks) + (disks == 1 ? " holds" : " hold") + " no " +
                 std::string(TitleOf(storage.raid)) + " array: it needs at least " +
                 DisksText(r.min_units * r.unit_disks) + ", plus " +
                 std::to_string(storage.hot_spares) + " hot spare" +
                 (storage.hot_spares == 1 ? "" : "s")};
  }
  Layout l = Arrange(storage, r, best_units, best_arrays, storage.hot_spares);
  l.unused_disks = disks - l.total_disks;
  l.total_disks = disks;
  l.raw_bytes = static_cast<double>(disks) * storage.DiskBytes();
  return l;
}

}  // namespace dravelin::plan
