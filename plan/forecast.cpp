#include "plan/forecast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <unordered_map>
#include <utility>

#include "plan/ask.h"
#include "text/dates.h"

namespace dravelin::plan {

namespace {

constexpr double kSecondsPerDay = 86400;
constexpr std::int64_t kSecondsPerWholeDay = 86400;
// Resamples of whole days for the band.
constexpr std::int64_t kResamples = 2000;
// The most days one resample takes (a retention longer than a year is
// resampled as a year: its mean varies no more than a year's).
constexpr std::int64_t kMostResampledDays = 366;
// The recorded period: days with recordings more than kMostGapDays apart
// belong to separate runs, and the period is at most kMostForecastDays
// long.
constexpr std::int64_t kMostGapDays = 31;
constexpr std::int64_t kMostForecastDays = 366;
// The most work matching cameras against patterns may take: the bytes of
// the recorded cameras' names times the bytes of the groups' patterns (a
// match costs at most the product of its two lengths).
constexpr double kMostMatchWork = 1e9;

// Whether `text` matches `pattern`: `*` any run of characters, `?` one
// byte, anything else itself.
bool Matches(std::string_view pattern, std::string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

// A small, fast generator with a fixed seed, so that a forecast is the
// same on every run (splitmix64).
class Random {
 public:
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n).
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }

 private:
  std::uint64_t state_ = 20261215;
};

// The `q` quantile (0 to 1) of sorted `values`, by linear interpolation;
// +infinity where an infinite value weighs in.
double Quantile(const std::vector<double>& sorted, double q) {
  const double at = q * static_cast<double>(sorted.size() - 1);
  const std::size_t low = static_cast<std::size_t>(std::floor(at));
  const std::size_t high = std::min(low + 1, sorted.size() - 1);
  const double weight = at - static_cast<double>(low);
  if (std::isinf(sorted[low]) || (weight > 0 && std::isinf(sorted[high]))) {
    return INFINITY;
  }
  return sorted[low] + (sorted[high] - sorted[low]) * weight;
}

}  // namespace

std::optional<std::pair<std::size_t, double>> StepChange(const std::vector<double>& daily) {
  constexpr std::size_t kSide = 3;  // days on each side of a split, at least
  constexpr double kLeastT = 5;     // Welch's t of a lasting change
  constexpr double kLeastShare = 0.1;
  const std::size_t n = daily.size();
  if (n < 2 * kSide) {
    return std::nullopt;
  }
  std::optional<std::pair<std::size_t, double>> best;
  double best_t = kLeastT;
  for (std::size_t k = kSide; k + kSide <= n; ++k) {
    double before = 0;
    double after = 0;
    for (std::size_t d = 0; d < n; ++d) {
      (d < k ? before : after) += daily[d];
    }
    const double nb = static_cast<double>(k);
    const double na = static_cast<double>(n - k);
    before /= nb;
    after /= na;
    double vb = 0;
    double va = 0;
    for (std::size_t d = 0; d < n; ++d) {
      const double e = daily[d] - (d < k ? before : after);
      (d < k ? vb : va) += e * e;
    }
    vb /= nb - 1;
    va /= na - 1;
    const double spread = std::sqrt(vb / nb + va / na);
    const double diff = std::fabs(after - before);
    const double t = spread > 0 ? diff / spread : (diff > 0 ? INFINITY : 0);
    if (t > best_t && before > 0 && diff >= kLeastShare * before) {
      best_t = t;
      best = std::make_pair(k, (after / before - 1) * 100);
    }
  }
  return best;
}

bool IsCameraOf(const Group& group, std::string_view name) {
  if (!group.camera_names.empty()) {
    return std::find(group.camera_names.begin(), group.camera_names.end(), name) !=
           group.camera_names.end();
  }
  if (!group.camera_match.empty()) {
    return Matches(group.camera_match, name);
  }
  return false;
}

namespace {

// The groups of the recorded cameras, in the order of `recordings`; the
// group count for a camera of no group. A camera is the first group's
// (in the project's order) that names it in camera_names or matches it
// with camera_match; else the first group's without either that has its
// name. Names are looked up by hash; patterns are matched camera by camera.
Expected<std::vector<std::size_t>> GroupsOfCameras(const Project& project,
                                                   const Recordings& recordings) {
  const std::size_t group_count = project.groups.size();
  std::unordered_map<std::string_view, std::size_t> named;
  std::unordered_map<std::string_view, std::size_t> by_group_name;
  std::vector<std::size_t> patterns;
  double pattern_bytes = 0;
  for (std::size_t g = 0; g < group_count; ++g) {
    const Group& group = project.groups[g];
    for (const std::string& name : group.camera_names) {
      named.emplace(name, g);
    }
    if (!group.camera_match.empty()) {
      patterns.push_back(g);
      pattern_bytes += static_cast<double>(group.camera_match.size());
    }
    if (group.camera_names.empty() && group.camera_match.empty()) {
      by_group_name.emplace(group.name, g);
    }
  }
  double name_bytes = 0;
  for (const CameraRecordings& c : recordings.cameras) {
    name_bytes += static_cast<double>(c.name.size());
  }
  if (name_bytes * pattern_bytes > kMostMatchWork) {
    return Error{
        "recordings: too many cameras to match against the groups' camera_match patterns (the "
        "bytes of the cameras' names times those of the patterns: at most 1e9); name the "
        "cameras with camera_names"};
  }
  std::vector<std::size_t> groups;
  groups.reserve(recordings.cameras.size());
  for (const CameraRecordings& c : recordings.cameras) {
    const auto by_name = named.find(c.name);
    std::size_t found = by_name == named.end() ? group_count : by_name->second;
    for (std::size_t g : patterns) {
      if (g >= found) {
        break;
      }
      if (Matches(project.groups[g].camera_match, c.name)) {
        found = g;
      }
    }
    if (found == group_count) {
      const auto same = by_group_name.find(c.name);
      found = same == by_group_name.end() ? group_count : same->second;
    }
    groups.push_back(found);
  }
  return groups;
}

// The recorded period of the days with recordings (day to bytes): the days
// split into runs wherever more than kMostGapDays lie between two of them;
// the run that holds the most bytes (the later of equals), at most its
// last kMostForecastDays. Returns its first and last day.
std::pair<std::int64_t, std::int64_t> RecordedPeriod(const std::map<std::int64_t, double>& days) {
  std::int64_t best_first = 0;
  std::int64_t best_last = 0;
  double best_bytes = -1;
  auto it = days.begin();
  while (it != days.end()) {
    const std::int64_t first = it->first;
    std::int64_t last = first;
    double bytes = 0;
    for (; it != days.end() && it->first - last <= kMostGapDays + 1; ++it) {
      last = it->first;
      bytes += it->second;
    }
    if (bytes >= best_bytes) {
      best_first = first;
      best_last = last;
      best_bytes = bytes;
    }
  }
  return {std::max(best_first, best_last - (kMostForecastDays - 1)), best_last};
}

// The planned stream of `group` that the recorded stream `name` is: the one
// of that name when any of its streams is named, else "main" the first and
// "sub" the second; none otherwise.
std::optional<std::size_t> PlannedStreamOf(const Group& group, std::string_view name) {
  const bool named = std::any_of(group.streams.begin(), group.streams.end(),
                                 [](const Stream& s) { return !s.name.empty(); });
  if (named) {
    for (std::size_t i = 0; i < group.streams.size(); ++i) {
      if (group.streams[i].name == name) {
        return i;
      }
    }
    return std::nullopt;
  }
  if (name == "main") {
    return 0;
  }
  if (name == "sub" && group.streams.size() > 1) {
    return 1;
  }
  return std::nullopt;
}

// The storages that fill on their own: each recorder's with a recorder
// model (its usable storage, and each day's need of its share of every
// group's cameras), else the site's one.
struct Stores {
  std::vector<double> capacity;
  std::vector<std::vector<double>> need;  // by store, then by day
};

// The factor of the stores at their mean needs: the smallest capacity over
// need; a store that needs nothing sets no limit (+infinity).
double SmallestFactor(const Stores& stores, const std::vector<double>& mean_need) {
  double factor = INFINITY;
  for (std::size_t s = 0; s < stores.capacity.size(); ++s) {
    if (mean_need[s] > 0) {
      factor = std::min(factor, stores.capacity[s] / mean_need[s]);
    }
  }
  return factor;
}

// The sorted factors (capacity over need) of kResamples resamples of
// `window` days from `days` (indices into the stores' days, the first a day
// of weekday `first_weekday`, Monday 0): each resampled day drawn from the
// days of its own kind, a weekday from the weekdays and a Saturday or
// Sunday from the weekend days, following the calendar from the day after
// the data (`next_weekday`); with no day of a kind, from all of `days`.
// Each resample's factor is the smallest of the stores' (SmallestFactor),
// all at the same days: +infinity when its days need no storage.
std::vector<double> ResampledFactors(const Stores& stores, const std::vector<std::size_t>& days,
                                     std::size_t first_weekday, std::size_t next_weekday,
                                     std::int64_t window) {
  const auto is_weekend = [](std::size_t weekday) { return weekday >= 5; };
  std::array<std::vector<std::size_t>, 2> of_kind;
  for (std::size_t d : days) {
    of_kind[is_weekend((first_weekday + d) % 7) ? 1 : 0].push_back(d);
  }
  std::array<const std::vector<std::size_t>*, 7> pool{};
  for (std::size_t w = 0; w < 7; ++w) {
    const std::vector<std::size_t>& kind = of_kind[is_weekend(w) ? 1 : 0];
    pool[w] = kind.empty() ? &days : &kind;
  }
  Random random;
  std::vector<double> factors;
  factors.reserve(kResamples);
  std::vector<double> need(stores.capacity.size());
  for (std::int64_t b = 0; b < kResamples; ++b) {
    std::fill(need.begin(), need.end(), 0.0);
    for (std::int64_t i = 0; i < window; ++i) {
      const std::vector<std::size_t>& from_pool =
          *pool[(next_weekday + static_cast<std::size_t>(i)) % 7];
      const std::size_t day = from_pool[random.Below(from_pool.size())];
      for (std::size_t s = 0; s < need.size(); ++s) {
        need[s] += stores.need[s][day];
      }
    }
    for (double& n : need) {
      n /= static_cast<double>(window);
    }
    factors.push_back(SmallestFactor(stores, need));
  }
  std::sort(factors.begin(), factors.end());
  return factors;
}

// The day on which the oldest recordings kept become younger than the
// shortest target `target` (days) after a lasting change on day `change`,
// the site's factor `before` at the days' mean rate before it and `after`
// (below 1) from it on, recording from day `first`: each day uses
// 1 / (target × factor) of the storage at its rate, and the target is
// missed from the first moment t at which the days from max(first,
// t - target) to t use all of it.
std::int64_t MissDayAfterChange(std::int64_t first, std::int64_t change, double target,
                                double before, double after) {
  const double start = static_cast<double>(first);
  const double at = static_cast<double>(change);
  const double use_before = std::isinf(before) ? 0 : 1 / (target * before);
  const double use_after = 1 / (target * after);
  // The share of the storage the days from a to b use.
  const auto used = [&](double a, double b) {
    const double before_days = std::max(0.0, std::min(b, at) - std::max(a, start));
    const double after_days = std::max(0.0, b - std::max(a, at));
    return use_before * before_days + use_after * after_days;
  };
  const auto kept = [&](double t) { return used(std::max(start, t - target), t); };
  // The share used is linear between these moments.
  std::array<double, 4> moments = {start, at, start + target, at + target};
  std::sort(moments.begin(), moments.end());
  double previous = start;
  double previous_used = 0;
  for (double moment : moments) {
    if (moment <= previous) {
      continue;
    }
    const double now = kept(moment);
    if (now >= 1) {
      const double t = previous + (1 - previous_used) / (now - previous_used) * (moment - previous);
      return static_cast<std::int64_t>(std::floor(t));
    }
    previous = moment;
    previous_used = now;
  }
  // Not reached: from at + target on, the share used is 1 / after > 1.
  return change + static_cast<std::int64_t>(std::ceil(target));
}

// The recorded cameras of each group, in the order of the recordings, and
// the bytes of every day they recorded.
struct CamerasByGroup {
  std::vector<std::vector<const CameraRecordings*>> cameras;  // by group
  std::map<std::int64_t, double> recorded_days;               // day to bytes
};

// Sorts the recorded cameras into their groups (`group_of`, the group count
// for a camera of no group: its name goes to `unmapped`).
CamerasByGroup SortCameras(const Recordings& recordings, const std::vector<std::size_t>& group_of,
                           std::size_t group_count, std::vector<std::string>& unmapped) {
  CamerasByGroup sorted;
  sorted.cameras.resize(group_count);
  for (std::size_t i = 0; i < recordings.cameras.size(); ++i) {
    const CameraRecordings& c = recordings.cameras[i];
    const std::size_t g = group_of[i];
    if (g == group_count) {
      unmapped.push_back(c.name);
      continue;
    }
    sorted.cameras[g].push_back(&c);
    for (const auto& [day, bytes] : c.bytes_by_day) {
      sorted.recorded_days[day] += bytes;
    }
  }
  return sorted;
}

// The days forecast: the recorded period and its whole days.
struct Period {
  std::int64_t first_day = 0;  // the recorded period (RecordedPeriod)
  std::int64_t last_day = 0;
  std::int64_t from = 0;  // its first and last whole day
  std::int64_t to = 0;
  std::size_t days = 0;           // whole days, to - from + 1
  std::size_t first_weekday = 0;  // the weekday of `from`, Monday 0
};

// The whole days of the recorded period `recorded` (first and last day):
// the first and the last day are partial unless the period is two days or
// shorter.
Period WholeDaysOf(std::pair<std::int64_t, std::int64_t> recorded) {
  Period period;
  period.first_day = recorded.first;
  period.last_day = recorded.second;
  period.from = recorded.first;
  period.to = recorded.second;
  if (period.to - period.from + 1 > 2) {
    ++period.from;
    --period.to;
  }
  period.days = static_cast<std::size_t>(period.to - period.from + 1);
  period.first_weekday = static_cast<std::size_t>(text::Weekday(period.from));
  return period;
}

// Counts in `f` what lies outside the recorded period (set aside: its rows
// and bytes) and, camera by camera, what was left out as it was read.
void CountLeftOut(const std::vector<std::vector<const CameraRecordings*>>& cameras,
                  const Period& period, Forecast& f) {
  for (const std::vector<const CameraRecordings*>& of_group : cameras) {
    for (const CameraRecordings* c : of_group) {
      CameraLeftOut left{c->name, c->duplicates, c->overlaps, 0};
      for (const auto& [day, rows] : c->segments_by_day) {
        if (day < period.first_day || day > period.last_day) {
          left.set_aside += rows;
        }
      }
      for (const auto& [day, bytes] : c->bytes_by_day) {
        if (day < period.first_day || day > period.last_day) {
          f.set_aside_bytes += bytes;
        }
      }
      f.set_aside_rows += left.set_aside;
      if (left.duplicates > 0 || left.overlaps > 0 || left.set_aside > 0) {
        f.left_out.push_back(std::move(left));
      }
    }
  }
}

// The whole days of `period` that hold any recording.
std::int64_t CountRecordedDays(const std::map<std::int64_t, double>& recorded_days,
                               const Period& period) {
  std::int64_t count = 0;
  for (auto day = recorded_days.lower_bound(period.from);
       day != recorded_days.end() && day->first <= period.to; ++day) {
    count += day->second > 0 ? 1 : 0;
  }
  return count;
}

// The plan's figures by group: the daily bytes at the planned rates, the
// bytes needed at the targets, and the weights of the planned recorded
// share; the same by planned stream.
struct Planned {
  std::vector<double> daily;  // by group
  std::vector<double> needed;
  std::vector<double> share_weight;               // the streams' peak bitrates
  std::vector<double> share_sum;                  // the same, times their recorded shares
  std::vector<std::vector<double>> stream_daily;  // by group, then stream
  std::vector<std::vector<double>> stream_needed;
  std::vector<std::vector<double>> stream_target;  // retention, days
};

Planned PlannedBytes(const Project& project, const Plan& plan) {
  const std::size_t group_count = project.groups.size();
  Planned p;
  p.daily.assign(group_count, 0);
  p.needed.assign(group_count, 0);
  p.share_weight.assign(group_count, 0);
  p.share_sum.assign(group_count, 0);
  p.stream_daily.resize(group_count);
  p.stream_needed.resize(group_count);
  p.stream_target.resize(group_count);
  for (std::size_t g = 0; g < group_count; ++g) {
    const std::size_t streams = project.groups[g].streams.size();
    p.stream_daily[g].assign(streams, 0);
    p.stream_needed[g].assign(streams, 0);
    p.stream_target[g].assign(streams, 0);
  }
  for (const StreamResult& s : plan.streams) {
    const double daily = s.average_bps / 8 * kSecondsPerDay;
    p.daily[s.group] += daily;
    p.needed[s.group] += daily * s.retention_days;
    p.stream_daily[s.group][s.stream] += daily;
    p.stream_needed[s.group][s.stream] += daily * s.retention_days;
    p.stream_target[s.group][s.stream] = s.retention_days;
    p.share_weight[s.group] += s.peak_bps;
    p.share_sum[s.group] += s.peak_bps * s.recorded_share;
  }
  return p;
}

// The bytes the groups without recordings need at their targets, at the
// plan.
double NeedOfUnmeasured(const Planned& planned,
                        const std::vector<std::vector<const CameraRecordings*>>& cameras) {
  double need = 0;
  for (std::size_t g = 0; g < cameras.size(); ++g) {
    if (cameras[g].empty()) {
      need += planned.needed[g];
    }
  }
  return need;
}

// Adds to `daily` (one entry per whole day of `period`) the bytes of
// `bytes_by_day` on those days.
void AddWholeDays(std::vector<double>& daily, const std::map<std::int64_t, double>& bytes_by_day,
                  const Period& period) {
  for (auto it = bytes_by_day.lower_bound(period.from);
       it != bytes_by_day.end() && it->first <= period.to; ++it) {
    daily[static_cast<std::size_t>(it->first - period.from)] += it->second;
  }
}

// Scales each day of `daily` by `scale`; returns their sum, day by day.
double ScaleDays(std::vector<double>& daily, double scale) {
  double total = 0;
  for (double& d : daily) {
    d *= scale;
    total += d;
  }
  return total;
}

// The sums of a group's recorded cameras.
struct CameraSums {
  std::vector<double> daily_bytes;  // by whole day, as recorded
  double recorded_seconds = 0;
  double span_seconds = 0;  // from each first start to its last end, within the period
  std::array<double, kHoursPerWeek> bytes_by_hour{};
  std::array<double, kHoursPerWeek> seconds_by_hour{};
};

CameraSums SumCameras(const std::vector<const CameraRecordings*>& cameras, const Period& period) {
  CameraSums sums;
  sums.daily_bytes.assign(period.days, 0);
  // Only the time within the recorded period counts, so that a row set
  // aside does not stretch it: a first start or last end more than a day
  // outside the period's days (a day for the local days' offset from UTC)
  // is taken at the period's first or last midnight.
  const std::int64_t period_from = period.first_day * kSecondsPerWholeDay;
  const std::int64_t period_to = (period.last_day + 1) * kSecondsPerWholeDay;
  for (const CameraRecordings* c : cameras) {
    AddWholeDays(sums.daily_bytes, c->bytes_by_day, period);
    sums.recorded_seconds += c->recorded_seconds;
    const std::int64_t span_from =
        c->first_s < period_from - kSecondsPerWholeDay ? period_from : c->first_s;
    const std::int64_t span_to =
        c->last_s > period_to + kSecondsPerWholeDay ? period_to : c->last_s;
    sums.span_seconds += static_cast<double>(std::max<std::int64_t>(0, span_to - span_from));
    for (std::size_t h = 0; h < sums.bytes_by_hour.size(); ++h) {
      sums.bytes_by_hour[h] += c->bytes_by_hour[h];
      sums.seconds_by_hour[h] += c->seconds_by_hour[h];
    }
  }
  return sums;
}

// The last 7 days of `daily` against the 7 before, in percent; none with
// fewer than 14 days or nothing in the 7 before.
std::optional<double> TrendPercent(const std::vector<double>& daily) {
  const std::size_t days = daily.size();
  if (days < 14) {
    return std::nullopt;
  }
  double last = 0;
  double before = 0;
  for (std::size_t d = 0; d < 7; ++d) {
    last += daily[days - 1 - d];
    before += daily[days - 8 - d];
  }
  if (before > 0) {
    return (last / before - 1) * 100;
  }
  return std::nullopt;
}

// `daily` (its first day of weekday `first_weekday`, its mean `mean_daily`
// and its sum `total`) without its weekly pattern, so that a weekend is not
// taken for a change: with two weeks or more, each day over its weekday's
// share of the mean; else as it is.
std::vector<double> WithoutWeeklyPattern(const std::vector<double>& daily,
                                         std::size_t first_weekday, double mean_daily,
                                         double total) {
  std::vector<double> steady = daily;
  const std::size_t days = daily.size();
  if (!(days >= 14 && total > 0)) {
    return steady;
  }
  std::array<double, 7> sum{};
  std::array<double, 7> count{};
  for (std::size_t d = 0; d < days; ++d) {
    sum[(first_weekday + d) % 7] += daily[d];
    count[(first_weekday + d) % 7] += 1;
  }
  for (std::size_t d = 0; d < days; ++d) {
    const std::size_t weekday = (first_weekday + d) % 7;
    const double share = sum[weekday] / count[weekday] / mean_daily;
    if (share > 0) {
      steady[d] /= share;
    }
  }
  return steady;
}

// How a group's recordings hold against its planned streams: each recorded
// stream against its planned stream where every row names a stream and each
// names a planned one (kPerStream); else whole cameras.
struct RecordedStreams {
  StreamsMeasured measured = StreamsMeasured::kWholeCameras;
  std::string unmatched;  // kUnmatched: the first recorded stream matched to none
  // Each recorded stream that names a planned one, with its index.
  std::vector<std::pair<std::size_t, const CameraRecordings::Stream*>> matched;
};

RecordedStreams MatchStreams(const Group& group,
                             const std::vector<const CameraRecordings*>& cameras) {
  RecordedStreams r;
  bool named = false;
  bool unnamed = false;
  for (const CameraRecordings* c : cameras) {
    named = named || !c->streams.empty();
    unnamed = unnamed || c->unnamed_bytes > 0;
    for (const CameraRecordings::Stream& stream : c->streams) {
      const std::optional<std::size_t> planned = PlannedStreamOf(group, stream.name);
      if (!planned) {
        if (r.unmatched.empty()) {
          r.unmatched = stream.name;
        }
        continue;
      }
      r.matched.emplace_back(*planned, &stream);
    }
  }
  r.measured = !named                 ? StreamsMeasured::kWholeCameras
               : unnamed              ? StreamsMeasured::kPartlyNamed
               : !r.unmatched.empty() ? StreamsMeasured::kUnmatched
                                      : StreamsMeasured::kPerStream;
  if (r.measured != StreamsMeasured::kUnmatched) {
    r.unmatched.clear();
  }
  return r;
}

// Planned stream `i` of group `g` against the recorded streams matched to
// it, their daily bytes scaled by `scale`; adds its need of each whole day
// to `need`: at the day's rate where recorded, else at its plan.
MeasuredStream MeasureStream(std::size_t g, std::size_t i, const RecordedStreams& recorded,
                             const Planned& planned, const Period& period, double scale,
                             std::vector<double>& need) {
  const double planned_daily = planned.stream_daily[g][i];
  const double planned_need = planned.stream_needed[g][i];
  MeasuredStream ms;
  ms.stream = i;
  ms.target_days = planned.stream_target[g][i];
  ms.planned_bps = planned_daily * 8 / kSecondsPerDay;
  std::vector<double> daily(period.days, 0);
  for (const auto& [planned_stream, stream] : recorded.matched) {
    if (planned_stream != i) {
      continue;
    }
    if (ms.recorded.empty()) {
      ms.recorded = stream->name;
    }
    AddWholeDays(daily, stream->bytes_by_day, period);
  }
  if (ms.recorded.empty()) {
    ms.measured_bps = ms.planned_bps;
    ms.ratio = 1;
    for (double& n : need) {
      n += planned_need;
    }
    return ms;
  }
  const double stream_mean = ScaleDays(daily, scale) / static_cast<double>(period.days);
  ms.measured_bps = stream_mean * 8 / kSecondsPerDay;
  ms.ratio = planned_daily > 0 ? stream_mean / planned_daily : 0;
  for (std::size_t d = 0; d < period.days; ++d) {
    need[d] += planned_daily > 0 ? planned_need * daily[d] / planned_daily : 0;
  }
  return ms;
}

// A measured group with its need of each whole day at that day's rates.
struct GroupMeasure {
  MeasuredGroup group;
  std::vector<double> need;
};

// Group `g` (its recorded `cameras`) against its plan: its daily bytes
// scaled from the cameras seen to the group's cameras, its rates, recorded
// share, hourly profile, trend and lasting change, its streams, and its
// need of each day (per stream with kPerStream, else in proportion to its
// daily bytes).
GroupMeasure MeasureGroup(const Project& project, const Plan& plan, std::size_t g,
                          const std::vector<const CameraRecordings*>& cameras, const Period& period,
                          const Planned& planned) {
  const Group& group = project.groups[g];
  MeasuredGroup m;
  m.group = g;
  m.cameras_seen = static_cast<std::int64_t>(cameras.size());
  const double scale =
      static_cast<double>(group.cameras) /
      static_cast<double>(std::max<std::int64_t>(1, std::min(m.cameras_seen, group.cameras)));
  CameraSums sums = SumCameras(cameras, period);
  m.daily_bytes = std::move(sums.daily_bytes);
  const double total = ScaleDays(m.daily_bytes, scale);
  const double mean_daily = total / static_cast<double>(period.days);
  m.measured_bps = mean_daily * 8 / kSecondsPerDay;
  m.planned_bps = planned.daily[g] * 8 / kSecondsPerDay;
  m.ratio = planned.daily[g] > 0 ? mean_daily / planned.daily[g] : 0;
  m.recorded_share =
      sums.span_seconds > 0 ? std::min(1.0, sums.recorded_seconds / sums.span_seconds) : 0;
  m.planned_share =
      planned.share_weight[g] > 0 ? planned.share_sum[g] / planned.share_weight[g] : 0;
  for (std::size_t h = 0; h < sums.bytes_by_hour.size(); ++h) {
    m.profile_bps[h] =
        sums.seconds_by_hour[h] > 0 ? sums.bytes_by_hour[h] * 8 / sums.seconds_by_hour[h] : 0;
  }
  m.trend_percent = TrendPercent(m.daily_bytes);
  if (const auto step = StepChange(
          WithoutWeeklyPattern(m.daily_bytes, period.first_weekday, mean_daily, total))) {
    m.step_day = period.from + static_cast<std::int64_t>(step->first);
    m.step_percent = step->second;
  }
  m.target_days = plan.groups[g].retention_days;
  const RecordedStreams recorded = MatchStreams(group, cameras);
  m.streams_measured = recorded.measured;
  m.unmatched_stream = recorded.unmatched;
  std::vector<double> need(period.days, 0);
  if (m.streams_measured == StreamsMeasured::kPerStream) {
    for (std::size_t i = 0; i < group.streams.size(); ++i) {
      m.streams.push_back(MeasureStream(g, i, recorded, planned, period, scale, need));
    }
  } else {
    for (std::size_t d = 0; d < period.days; ++d) {
      need[d] = planned.daily[g] > 0 ? planned.needed[g] * m.daily_bytes[d] / planned.daily[g] : 0;
    }
  }
  return {std::move(m), std::move(need)};
}

// The measured groups (those with recorded cameras, in the project's
// order), each one's need of each whole day, and the site's need of each
// day: the measured groups' needs added group by group to the need of the
// groups without recordings at the plan.
struct Measured {
  std::vector<MeasuredGroup> groups;
  std::vector<std::vector<double>> group_need;  // as groups
  std::vector<double> site_need;
};

Measured MeasureGroups(const Project& project, const Plan& plan,
                       const std::vector<std::vector<const CameraRecordings*>>& cameras,
                       const Period& period, const Planned& planned) {
  Measured measured;
  measured.site_need.assign(period.days, NeedOfUnmeasured(planned, cameras));
  for (std::size_t g = 0; g < cameras.size(); ++g) {
    if (cameras[g].empty()) {
      continue;
    }
    GroupMeasure measure = MeasureGroup(project, plan, g, cameras[g], period, planned);
    for (std::size_t d = 0; d < period.days; ++d) {
      measured.site_need[d] += measure.need[d];
    }
    measured.group_need.push_back(std::move(measure.need));
    measured.groups.push_back(std::move(measure.group));
  }
  return measured;
}

// The stores (Stores) of `plan`: each recorder's with a recorder model, its
// need of each day its share of each group's (`group_need` for the measured
// `groups`, else the group's need at the plan, `needed`); else the site's
// storage with `site_need`.
Stores StoresOf(const Project& project, const Plan& plan, const std::vector<MeasuredGroup>& groups,
                const std::vector<std::vector<double>>& group_need,
                const std::vector<double>& needed, std::vector<double> site_need) {
  Stores stores;
  if (!plan.recorders || plan.recorders->list.empty()) {
    stores.capacity = {plan.capacity_bytes};
    stores.need = {std::move(site_need)};
    return stores;
  }
  const std::size_t days = site_need.size();
  for (const RecorderResult& r : plan.recorders->list) {
    stores.capacity.push_back(r.usable_bytes);
    std::vector<double> need(days, 0.0);
    for (const RecorderResult::Share& share : r.shares) {
      const double part = static_cast<double>(share.cameras) /
                          static_cast<double>(project.groups[share.group].cameras);
      std::size_t i = 0;
      while (i < groups.size() && groups[i].group != share.group) {
        ++i;
      }
      for (std::size_t d = 0; d < days; ++d) {
        need[d] += part * (i < groups.size() ? group_need[i][d] : needed[share.group]);
      }
    }
    stores.need.push_back(std::move(need));
  }
  return stores;
}

// The longest and the shortest target (days) of the measured groups and
// their measured streams.
std::pair<double, double> LongestAndShortestTarget(const std::vector<MeasuredGroup>& groups) {
  double longest = 0;
  double shortest = 0;
  for (const MeasuredGroup& m : groups) {
    longest = std::max(longest, m.target_days);
    shortest = shortest == 0 ? m.target_days : std::min(shortest, m.target_days);
    for (const MeasuredStream& ms : m.streams) {
      shortest = std::min(shortest, ms.target_days);
    }
  }
  return {longest, shortest};
}

// The day indices `first` to `end` - 1 (into the stores' days).
std::vector<std::size_t> DayIndices(std::size_t first, std::size_t end) {
  std::vector<std::size_t> days(end - first);
  std::iota(days.begin(), days.end(), first);
  return days;
}

// The band of the resamples of `days` (ResampledFactors): the median and
// the factors kept with 90% and 95% chance, no miss day; an error when the
// forecast is out of range.
Expected<Forecast::Figures> Band(const Stores& stores, const std::vector<std::size_t>& days,
                                 const Period& period, std::int64_t window) {
  const std::size_t next_weekday = (period.first_weekday + period.days) % 7;
  const std::vector<double> factors =
      ResampledFactors(stores, days, period.first_weekday, next_weekday, window);
  Forecast::Figures band;
  band.factor_median = Quantile(factors, 0.5);
  band.factor_p90 = Quantile(factors, 0.1);
  band.factor_p95 = Quantile(factors, 0.05);
  if (std::isnan(band.factor_median) || std::isnan(band.factor_p95)) {
    return Error{"recordings: the forecast is out of range"};
  }
  return band;
}

// Sets f's band figures.
void SetBand(const Forecast::Figures& band, Forecast& f) {
  f.factor_median = band.factor_median;
  f.factor_p90 = band.factor_p90;
  f.factor_p95 = band.factor_p95;
}

// Forecasts from every whole day: sets f's band (resamples of `window`
// days), the miss day when the median falls short, and the days forecast
// from.
std::optional<Error> ForecastWholePeriod(const Stores& stores, const Period& period,
                                         std::int64_t window, double shortest, Forecast& f) {
  const Expected<Forecast::Figures> band = Band(stores, DayIndices(0, period.days), period, window);
  if (!band) {
    return band.error();
  }
  f.resamples = kResamples;
  SetBand(*band, f);
  if (f.factor_median < 1) {
    // The storage fills first where a group's kept retention ends: from
    // the first day recorded, its shortest target times the factor.
    f.miss_day =
        period.first_day + static_cast<std::int64_t>(std::floor(shortest * f.factor_median));
  }
  f.forecast_first_day = period.from;
  f.forecast_days = f.days;
  return std::nullopt;
}

// The latest lasting change of the measured groups (MeasuredGroup::step_day).
std::optional<std::int64_t> LatestChange(const std::vector<MeasuredGroup>& groups) {
  std::optional<std::int64_t> latest;
  for (const MeasuredGroup& m : groups) {
    if (m.step_day && (!latest || *m.step_day > *latest)) {
      latest = m.step_day;
    }
  }
  return latest;
}

// The day the shortest target `shortest` is missed when the days from the
// change (the index `since`) on fill the stores at factor `after` (below
// 1): the factor at the days' mean need before the change (SmallestFactor)
// decides whether it is missed before the change or after it
// (MissDayAfterChange).
std::int64_t MissDayFromChange(const Stores& stores, const Period& period, std::size_t since,
                               std::int64_t change_day, double shortest, double after) {
  std::vector<double> before_need(stores.capacity.size());
  for (std::size_t s = 0; s < before_need.size(); ++s) {
    for (std::size_t d = 0; d < since; ++d) {
      before_need[s] += stores.need[s][d];
    }
    before_need[s] /= static_cast<double>(std::max<std::size_t>(since, 1));
  }
  const double before = SmallestFactor(stores, before_need);
  return before < 1 ? period.first_day + static_cast<std::int64_t>(std::floor(shortest * before))
                    : MissDayAfterChange(period.first_day, change_day, shortest, before, after);
}

// Forecasts from f.change_day on: keeps f's whole period figures in
// f.whole_period and sets its band, miss day and days forecast from the
// resamples of the days since the change. Returns the change day's index
// among the whole days.
Expected<std::size_t> ForecastFromChange(const Stores& stores, const Period& period,
                                         std::int64_t window, double shortest, Forecast& f) {
  const std::size_t since = static_cast<std::size_t>(*f.change_day - period.from);
  f.whole_period = Forecast::Figures{f.factor_median, f.factor_p90, f.factor_p95, f.miss_day};
  const std::vector<std::size_t> after = DayIndices(since, period.days);
  const Expected<Forecast::Figures> band = Band(stores, after, period, window);
  if (!band) {
    return band.error();
  }
  f.forecast_first_day = *f.change_day;
  f.forecast_days = static_cast<std::int64_t>(after.size());
  SetBand(*band, f);
  f.miss_day.reset();
  if (f.factor_median < 1) {
    f.miss_day = MissDayFromChange(stores, period, since, *f.change_day, shortest, f.factor_median);
  }
  return since;
}

// Sets the retentions each measured group and stream keeps at f's band.
void SetKeptDays(Forecast& f) {
  for (MeasuredGroup& m : f.groups) {
    m.kept_median_days = m.target_days * f.factor_median;
    m.kept_p90_days = m.target_days * f.factor_p90;
    m.kept_p95_days = m.target_days * f.factor_p95;
    for (MeasuredStream& ms : m.streams) {
      ms.kept_median_days = ms.target_days * f.factor_median;
      ms.kept_p90_days = ms.target_days * f.factor_p90;
      ms.kept_p95_days = ms.target_days * f.factor_p95;
    }
  }
}

// What drives a shortfall: sets each measured group's share of the excess,
// its mean need (`group_need`) over the days from index `since` on above
// its need at the plan (`needed`).
void ShareExcess(const std::vector<std::vector<double>>& group_need,
                 const std::vector<double>& needed, std::size_t since, Forecast& f) {
  double excess_total = 0;
  for (std::size_t i = 0; i < f.groups.size(); ++i) {
    MeasuredGroup& m = f.groups[i];
    const std::size_t days = group_need[i].size();
    double need = 0;
    for (std::size_t d = since; d < days; ++d) {
      need += group_need[i][d];
    }
    need /= static_cast<double>(days - since);
    m.excess_share = std::max(0.0, need - needed[m.group]);
    excess_total += m.excess_share;
  }
  for (MeasuredGroup& m : f.groups) {
    m.excess_share = excess_total > 0 ? m.excess_share / excess_total : 0;
  }
}

}  // namespace

Expected<Forecast> ForecastRecordings(const Project& project, const Plan& plan,
                                      const Recordings& recordings) {
  Forecast f;
  f.time_zone = recordings.time_zone;
  const Expected<std::vector<std::size_t>> group_of = GroupsOfCameras(project, recordings);
  if (!group_of) {
    return group_of.error();
  }
  const CamerasByGroup sorted =
      SortCameras(recordings, *group_of, project.groups.size(), f.unmapped);
  if (sorted.recorded_days.empty()) {
    return Error{
        "recordings: no recorded camera belongs to a group (name the cameras with "
        "camera_names or camera_match)"};
  }
  const Period period = WholeDaysOf(RecordedPeriod(sorted.recorded_days));
  CountLeftOut(sorted.cameras, period, f);
  f.first_day = period.from;
  f.days = static_cast<std::int64_t>(period.days);
  f.recorded_days = CountRecordedDays(sorted.recorded_days, period);

  const Planned planned = PlannedBytes(project, plan);
  Measured measured = MeasureGroups(project, plan, sorted.cameras, period, planned);
  f.groups = std::move(measured.groups);
  const Stores stores = StoresOf(project, plan, f.groups, measured.group_need, planned.needed,
                                 std::move(measured.site_need));

  // The band: resamples of whole days, as many as the longest target.
  const auto [longest, shortest] = LongestAndShortestTarget(f.groups);
  const std::int64_t window = std::clamp<std::int64_t>(
      static_cast<std::int64_t>(std::ceil(longest)), 1, kMostResampledDays);
  if (auto error = ForecastWholePeriod(stores, period, window, shortest, f)) {
    return *error;
  }

  // After a lasting change with enough whole days since, the forecast is of
  // those days; the whole period's figures are kept beside it.
  f.change_day = LatestChange(f.groups);
  std::size_t since = 0;  // the first day forecast from, as an index
  if (f.change_day && period.to - *f.change_day + 1 >= kLeastBandDays) {
    const Expected<std::size_t> from_change =
        ForecastFromChange(stores, period, window, shortest, f);
    if (!from_change) {
      return from_change.error();
    }
    since = *from_change;
  }
  SetKeptDays(f);
  ShareExcess(measured.group_need, planned.needed, since, f);
  return f;
}

}  // namespace dravelin::plan
