/*
 * Builds the JSON object for a Storage key by key; ordered_json keeps insertion order, so the
 * order of the statements is the key order of the output.
 */
#include "project/storage_json.h"

#include "plan/names.h"
#include "plan/storage.h"

namespace dravelin::plan {

nlohmann::ordered_json StorageJson(const Storage& storage) {
  nlohmann::ordered_json j;
  // The size is written unconverted and the key carries its unit: a disk_size of 16 gives
  // "disk_tib": 16 when disk_binary is set, else "disk_tb": 16.
  j[storage.disk_binary ? "disk_tib" : "disk_tb"] = storage.disk_size;
  j["raid"] = KeyOf(storage.raid);
  if (SetsOf(storage.raid)) {
    j["raid_set_size"] = storage.raid_set_size;
  }
  j["max_disks_per_array"] = storage.max_disks_per_array;
  j["hot_spares"] = storage.hot_spares;
  j["reserve_percent"] = storage.reserve_percent;
  // An unset setting leaves no key, not a null, while one set to 0 is still written.
  if (storage.fill_target_percent) {
    j["fill_target_percent"] = *storage.fill_target_percent;
  }
  if (storage.bays_per_recorder) {
    j["bays_per_recorder"] = *storage.bays_per_recorder;
  }
  if (storage.workload_tb_per_year) {
    j["workload_tb_per_year"] = *storage.workload_tb_per_year;
  }
  // The reliability figures are written where they differ from the
  // defaults, so that a file keeps its shape when the defaults are cited.
  const struct {
    const char* key;
    double value;
    double fallback;
  } figures[] = {
      {"afr_percent", storage.afr_percent, kDefaultAfrPercent},
      {"ure_per_bit", storage.ure_per_bit, kDefaultUrePerBit},
      {"rebuild_mb_per_s", storage.rebuild_mb_per_s, kDefaultRebuildMbPerS},
      {"replace_hours", storage.replace_hours, kDefaultReplaceHours},
      {"playback_percent", storage.playback_percent, 0},
  };
  for (const auto& f : figures) {
    // The comparison is exact, with no tolerance: a playback_percent of 0 is left out, 0.5 is
    // written.
    if (f.value != f.fallback) {
      j[f.key] = f.value;
    }
  }
  return j;
}

}  // namespace dravelin::plan
