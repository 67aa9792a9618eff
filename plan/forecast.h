// What recorders really wrote, held against the plan: each group's measured
// bitrate, recorded share, daily bytes, profile by hour of the week and
// trend, and the retention the storage keeps at the measured rates, as a
// median and a band from the day-to-day variation, with the date on which a
// short retention is missed and the groups that drive it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plan/plan.h"
#include "plan/project.h"
#include "plan/recorded.h"
#include "plan/result.h"

namespace dravelin::plan {

// A band of resampled days says little with fewer days than this that
// hold recordings.
inline constexpr std::int64_t kLeastBandDays = 7;

// Whether `name` is one of `group`'s cameras: named in camera_names, or
// matching camera_match (`*` any run of characters, `?` one character).
bool IsCameraOf(const Group& group, std::string_view name);

// The forecast of `recordings` on `plan`'s storage (its capacity and its
// groups' planned rates at their targets).
//
// The period forecast is the recorded period: the local days on which the
// groups' cameras recorded, split into runs wherever more than 31 days lie
// between two of them; the run that holds the most bytes (the later of
// equals), and of it at most the last 366 days. Rows on other days are set
// aside and counted (Forecast::set_aside_rows), so that one far-off time
// neither stretches the period nor moves its dates. Whole days only: the
// first and the last day of the period are left out when there are more
// than two.
//
// The band resamples whole days of all groups together (so that groups that
// rise together stay together), each resample as many days as the longest
// target, its mean the group's daily bytes. With a recorder model each
// recorder's storage fills with its own cameras' recordings: a resample's
// factor is the smallest of the recorders' usable over their need at its
// days (each recorder's need its share of each group's), else the site's.
// A resample whose days need no storage sets no limit: its factor is
// +infinity, never 0.
//
// Errors: no recorded camera maps to a group; matching the recorded
// cameras' names against the groups' camera_match patterns would take more
// than 1e9 byte comparisons (the bytes of the names times those of the
// patterns).
Expected<Forecast> ForecastRecordings(const Project& project, const Plan& plan,
                                      const Recordings& recordings);

// The day a lasting change in `daily` begins, as an index, with the change
// in percent: the split (at least 3 days on each side) whose means differ
// most against the days' spread around them (Welch's t above 5), when they
// differ by at least 10%; nullopt when there is none.
std::optional<std::pair<std::size_t, double>> StepChange(const std::vector<double>& daily);

}  // namespace dravelin::plan
