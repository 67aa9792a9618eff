// The storage object of the project file, as the project file and the JSON
// report both write it.
#pragma once

#include <nlohmann/json.hpp>

#include "plan/project.h"

namespace dravelin::plan {

// `storage`'s settings in the documented key order: the disk size (disk_tb
// or disk_tib), raid, raid_set_size (raid50 and raid60), max_disks_per_array,
// hot_spares, reserve_percent, and fill_target_percent and bays_per_recorder
// when given.
nlohmann::ordered_json StorageJson(const Storage& storage);

}  // namespace dravelin::plan
