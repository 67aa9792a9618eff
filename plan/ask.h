// The planner's one entry point: a question about a project, on a storage,
// answered with a Plan (plan.h) of numbers and facts.
//  - size: the storage each stream and group needs for its retention, and
//    the disks that hold it;
//  - time: the retention a storage gives, every retention scaled by one
//    common factor;
//  - bitrate: the highest video bitrates, every stream's scaled by one
//    common factor, that keep every retention on a storage;
//  - check: from measured writes, the real bitrates and the retention they
//    give on the storage, against the target; with recordings (what the
//    recorders wrote, AskOptions::recordings), the retention at the planned
//    rates with the forecast of the recordings (forecast.h).
// All in SI units: bit/s, bytes, days of 86400 s. Results that would
// overflow or divide by zero are errors, never infinities.
#pragma once

#include <cstdint>
#include <string_view>

#include "plan/plan.h"
#include "plan/project.h"
#include "plan/result.h"
#include "plan/typed.h"

namespace dravelin::plan {

// The answer to `question` about `project` on `storage`. The storage must
// fit the question (StorageUseOf in names.h): none for size, a number of
// disks or a usable size for time and bitrate, either or none for check
// (none: the disks that size recommends); a storage that does not fit, or
// both a number of disks and a usable size, is an error of kind
// ErrorKind::kStorageChoice. A confidence (options) is for size only, more
// than 0 and less than 100; else an error. Recordings are for check only;
// else an error. A check with recordings answers on `storage` (none: an
// existing site's recorder.disks, else the disks that size recommends, each
// recorder its own) as time does, with question kCheck, the forecast in
// plan.forecast and the figures of time (FiguresOf, plan.h). Other errors:
// a project that cannot be planned, a storage that cannot be arranged, a
// usable size out of range (UsableSizeRefused, typed.h), more than
// kMaxRecorders recorders (recorders.h), a result out of range, the
// forecast's (ForecastRecordings).
Expected<Plan> Ask(const Project& project, Question question, const StorageChoice& storage,
                   const AskOptions& options = {});

// The share of the time `recording` records: 1; hours_per_day / 24 or the
// week's hours / 168; for events the activity share plus each event's pre-
// and post-record time, at most 1.
double RecordedShare(const Recording& recording);

}  // namespace dravelin::plan
