// The planner's questions about a whole project:
//  - PlanSize: the storage each stream and group needs for its retention, and
//    the disks that hold it;
//  - PlanTime: the retention a storage gives, every retention scaled by one
//    common factor;
//  - PlanBitrate: the highest video bitrates, every stream's scaled by one
//    common factor, that keep every retention on a storage;
//  - PlanCheck: from measured writes, the real bitrates and the retention
//    they give on the planned storage, against the target.
// All in SI units: bit/s, bytes, days of 86400 s. Results that would
// overflow or divide by zero are errors, never infinities.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plan/estimate.h"
#include "plan/project.h"
#include "plan/result.h"
#include "plan/storage.h"

namespace dravelin::plan {

enum class Question { kSize, kTime, kBitrate, kCheck };

// The storage a question is asked about: a number of disks (hot spares
// included), arranged as the project's storage says, or a usable size
// that recordings may fill.
struct StorageChoice {
  std::optional<std::int64_t> disks;
  std::optional<double> usable_bytes;
};

// One stream of one group (all its cameras together unless "per camera").
struct StreamResult {
  std::size_t group = 0;
  std::size_t stream = 0;
  double video_kbps = 0;                       // per camera, planned with
  double audio_kbps = 0;                       // per camera
  std::optional<Estimate> estimate;            // when the stream has an estimate's inputs
  std::optional<EstimateLevel> estimate_used;  // set when video_kbps is the estimate
  Recording recording;
  double recorded_share = 0;  // of the time, 0 to 1
  double retention_days = 0;  // the target
  // The answer: the retention kept, the video bitrate per camera, and at
  // those the bytes written per day, the bytes kept, and the ingress.
  double result_retention_days = 0;
  double result_video_kbps = 0;
  double daily_bytes = 0;
  double stored_bytes = 0;
  double average_bps = 0;
  double peak_bps = 0;
};

// What measurements say about a group (PlanCheck).
struct MeasuredResult {
  double measured_kbps_per_camera = 0;  // average over the time, video and audio
  double planned_kbps_per_camera = 0;   // the plan's average
  double ratio = 0;                     // measured / planned
  double margin_days = 0;  // kept minus target, of the longest retention; negative: shortfall
};

struct GroupResult {
  std::string name;
  std::int64_t cameras = 0;
  double retention_days = 0;         // the longest target of its streams
  double result_retention_days = 0;  // the longest kept
  double daily_bytes = 0;
  double stored_bytes = 0;
  double average_bps = 0;
  double peak_bps = 0;
  std::optional<MeasuredResult> measured;
};

struct Plan {
  Question question = Question::kSize;
  std::string project_name;
  Storage storage;
  std::optional<Layout> layout;  // absent when a usable size was given
  std::vector<GroupResult> groups;
  std::vector<StreamResult> streams;  // group by group
  double needed_bytes = 0;    // usable storage the targets need (check: at the measured rates)
  double capacity_bytes = 0;  // usable storage of the answer
  // Capacity over need: for time the retention factor, for bitrate the
  // video bitrate factor; at least 1 when the storage holds the targets.
  double factor = 1;
  double average_bps = 0;
  double peak_bps = 0;
  std::vector<std::string> assumptions;  // in words, for the reports
};

// The share of the time `recording` records: 1; hours_per_day / 24 or the
// week's hours / 168; for events the activity share plus each event's pre-
// and post-record time, at most 1.
double RecordedShare(const Recording& recording);

Expected<Plan> PlanSize(const Project& project);
Expected<Plan> PlanTime(const Project& project, const StorageChoice& storage);
Expected<Plan> PlanBitrate(const Project& project, const StorageChoice& storage);
// Groups with a `measured` value use it; the others their plan. `storage`
// empty: the disks PlanSize recommends.
Expected<Plan> PlanCheck(const Project& project, const StorageChoice& storage);

}  // namespace dravelin::plan
