// RAID levels and the arrangement of disks into arrays, hot spares and
// recorders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plan/plan.h"
#include "plan/project.h"
#include "plan/result.h"

namespace dravelin::plan {

// The most disks a plan may have.
inline constexpr std::int64_t kMaxDisks = 10'000'000;

// How one RAID level builds arrays. An array is a whole number of units
// (a unit is one disk; a mirrored pair for raid1 and raid10; one RAID 5 or
// RAID 6 set for raid50 and raid60); an array of u units holds
// u * data_per_unit - parity_per_array disks of data.
struct ArrayRule {
  int unit_disks = 1;
  int data_per_unit = 1;
  int parity_per_array = 0;
  int min_units = 1;
  int max_units = 1;  // from max_disks_per_array and bays_per_recorder
};

// The sets of a nested RAID level: raid50 stripes RAID 5 sets and raid60
// RAID 6 sets, at least min_sets of them in an array.
struct RaidSets {
  RaidLevel inner = RaidLevel::kNone;  // kRaid5 or kRaid6
  int parity_disks = 0;                // per set: 1 or 2
  int least_disks = 0;                 // the fewest disks in a set: 3 or 4
  int most_disks = 64;                 // the most disks in a set
  int common_disks = 0;                // the set most often built: 5 or 6 disks
  int min_sets = 2;                    // per array
};

// The sets of `raid`; nothing for a level that builds no sets.
std::optional<RaidSets> SetsOf(RaidLevel raid);

// The set size a project starts from when it turns to `raid` with arrays
// of at most `max_disks_per_array` disks: the common set, or the largest
// that fits min_sets times in an array, never below the least; 0 for a
// level that builds no sets.
int StartingSetSize(RaidLevel raid, int max_disks_per_array);

// How arrays of `raid` are built, before any storage limit: the unit, its
// data and the parity; max_units stays 1. For raid50 and raid60,
// `set_size` disks per set (RuleOf checks it).
ArrayRule LevelRule(RaidLevel raid, int set_size);

// The disks' worth of data one array of `disks` disks holds at `raid`
// (`set_size` for raid50 and raid60; 0 without one).
std::int64_t ArrayDataDisks(RaidLevel raid, std::int64_t disks, int set_size);

// The rule of `storage`'s level, or an error naming the storage value that
// makes its arrays impossible (a largest array below the level's minimum, a
// missing or too small set size).
Expected<ArrayRule> RuleOf(const Storage& storage);

// "1 disk", "12 disks".
std::string DisksText(std::int64_t n);

// The arrays of `layout` by size: pairs of disks per array and arrays of
// that size, the smaller arrays first; a size without arrays left out.
std::vector<std::pair<std::int64_t, std::int64_t>> ArraysBySize(const Layout& layout);

// What `data_disks` disks' worth of data hold for recordings: their size
// less the reserve, times the fill target.
double UsableBytes(const Storage& storage, std::int64_t data_disks);

// The fewest disks that hold `needed_bytes` (more than 0) for recordings: the
// fewest arrays, balanced, none below the level's minimum, plus the hot
// spares and, with bays, the fewest recorders that hold every array whole
// and every spare (see RecorderContents). Errors: an impossible rule, or
// more than kMaxDisks disks.
Expected<Layout> LayoutForNeed(const Storage& storage, double needed_bytes);

// The layout of `disks` disks (hot spares included) that holds the most,
// with the fewest disks among equals; disks left over are unused. Errors:
// an impossible rule, fewer disks than one array and the spares need, or
// more than kMaxDisks. Its recorders, with bays, hold the arrays and the
// spares as LayoutForNeed's do; unused disks take no bay.
Expected<Layout> LayoutForDisks(const Storage& storage, std::int64_t disks);

// Recorders that hold the same: `count` recorders, each with `larger`
// larger arrays, `smaller` smaller arrays and `spares` hot spares.
struct RecorderBays {
  std::int64_t count = 0;
  std::int64_t larger = 0;
  std::int64_t smaller = 0;
  std::int64_t spares = 0;
};

// How the layout's arrays and hot spares fill its layout.recorders
// recorders of `bays` bays each: every array whole in one recorder, the
// arrays spread as evenly as they go, the spares in free bays. The counts
// sum to layout.recorders and the entries hold every array and spare; the
// recorders with more arrays come first. Empty without recorders
// (bays_per_recorder not given), or when that many recorders of `bays` bays
// cannot hold the layout.
std::vector<RecorderBays> RecorderContents(const Layout& layout, std::int64_t bays);

}  // namespace dravelin::plan
