// The risk of losing recordings to disk failures: how long one disk's
// rebuild takes, the chance that a rebuild meets an unrecoverable read error,
// the chance that an array loses data within a year and its mean time to
// data loss, from a continuous-time Markov chain of failures and repairs
// (docs/plan/risk.md gives the model, its formulas and a worked example).
//
// Units: sizes in bytes, rates in MB/s (10^6 bytes per second), times in
// hours; a year is 8760 hours. Chances are 0 to 1.
#pragma once

#include <cstdint>
#include <vector>

#include "plan/project.h"

namespace dravelin::plan {

// The hours of the year a loss chance is computed for.
inline constexpr double kHoursPerYear = 8760;

// The disks' reliability figures. The caller checks them: afr_percent more
// than 0 and less than 100, ure_per_bit at least 0, rebuild_mb_per_s more
// than 0, replace_hours at least 0.
struct DiskReliability {
  double afr_percent = kDefaultAfrPercent;  // annualised failure rate, more than 0, less than 100
  double ure_per_bit = kDefaultUrePerBit;   // unrecoverable read errors per bit read
  double rebuild_mb_per_s = kDefaultRebuildMbPerS;  // MB = 10^6 bytes
  double replace_hours = kDefaultReplaceHours;      // from a failure until its rebuild starts
  // The failed disks at a time, in one array, that hot spares stand in for:
  // while no more than these have failed, each rebuild starts at once;
  // beyond them, replace_hours after the failure. 0 or less: no spares.
  int spare_covered_failures = 0;
};

// The failed disks at a time that `spares` hot spares, serving `arrays`
// arrays alike, cover in each of them: spares / arrays, rounded down (one
// spare stands in for one failed disk at a time; with fewer spares than
// arrays none is counted, since a spare cannot be promised to any one of
// them). 0 when either is 0 or less.
int SpareCoveredFailures(std::int64_t spares, std::int64_t arrays);

// One array as the storage rules build it (storage.h): kNone one disk (an
// array of its own, whatever `disks` says); kRaid0 `disks` disks striped;
// kRaid1 one mirrored pair; kRaid5 and kRaid6 one set of `disks` disks;
// kRaid10 disks / 2 mirrored pairs; kRaid50 and kRaid60 disks / set_size
// sets of set_size disks. A redundancy group smaller than its level allows
// (a set of fewer disks than its parity and one) counts as that least size,
// and an array of fewer disks than one group as one group, so that any
// shape gives finite figures.
struct ArrayShape {
  RaidLevel raid = RaidLevel::kNone;
  std::int64_t disks = 1;  // disks in this array
  int set_size = 0;        // raid50, raid60: disks per set
  double disk_bytes = 0;   // one disk's size
};

struct ArrayRisk {
  // One disk's rebuild: disk_bytes / rebuild rate, in hours.
  double rebuild_hours = 0;
  // The chance of at least one unrecoverable read error while reading what
  // a rebuild reads with one failed disk (the other disks of its mirrored
  // pair or set); 0 for kNone and kRaid0, where nothing is rebuilt.
  double read_error_one_failed = 0;
  // The same when as many disks of the pair or set have failed as the level
  // tolerates: two for kRaid6 and kRaid60, else equal to
  // read_error_one_failed.
  double read_error_no_redundancy = 0;
  // The chance of losing data within one year (8760 h), starting with all
  // disks working.
  double loss_chance_year = 0;
  // The mean time to data loss, in hours; infinite when data cannot be lost.
  double mttdl_hours = 0;
};

// The risk of one array, from a continuous-time Markov chain of its disks'
// failures and rebuilds. Never NaN; chances are 0 to 1.
ArrayRisk RiskOf(const ArrayShape& array, const DiskReliability& disks);

// The risk of several independent arrays together: the chance that at least
// one loses data within a year, and their combined mean time to data loss
// (1 / the sum of 1 / MTTDL; infinite when none can lose data).
struct SiteRisk {
  double loss_chance_year = 0;
  double mttdl_hours = 0;
};

// counts[i] arrays of the risk arrays[i]; a count of 0 or less, or a
// missing one (counts shorter than arrays), adds nothing.
SiteRisk CombinedRisk(const std::vector<ArrayRisk>& arrays,
                      const std::vector<std::int64_t>& counts);

}  // namespace dravelin::plan
