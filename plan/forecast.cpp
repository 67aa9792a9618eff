#include "plan/forecast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <string>
#include <unordered_map>
#include <utility>

#include "plan/ask.h"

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

std::string DayText(std::int64_t day) {
  // Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
  const std::int64_t z = day + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02d", static_cast<long long>(y),
                static_cast<int>(m), static_cast<int>(d));
  return buffer;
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

}  // namespace

Expected<Forecast> ForecastRecordings(const Project& project, const Plan& plan,
                                      const Recordings& recordings) {
  Forecast f;
  f.time_zone = recordings.time_zone;
  const std::size_t group_count = project.groups.size();
  const Expected<std::vector<std::size_t>> group_of = GroupsOfCameras(project, recordings);
  if (!group_of) {
    return group_of.error();
  }
  // Each recorded camera's group, and the bytes of every day recorded.
  std::vector<std::vector<const CameraRecordings*>> cameras(group_count);
  std::map<std::int64_t, double> recorded_days;
  for (std::size_t i = 0; i < recordings.cameras.size(); ++i) {
    const CameraRecordings& c = recordings.cameras[i];
    const std::size_t g = (*group_of)[i];
    if (g == group_count) {
      f.unmapped.push_back(c.name);
      continue;
    }
    cameras[g].push_back(&c);
    for (const auto& [day, bytes] : c.bytes_by_day) {
      recorded_days[day] += bytes;
    }
  }
  if (recorded_days.empty()) {
    return Error{
        "recordings: no recorded camera belongs to a group (name the cameras with "
        "camera_names or camera_match)"};
  }
  const auto [first_day, last_day] = RecordedPeriod(recorded_days);
  // What lies outside the period is set aside and counted; what was left
  // out as it was read, counted too.
  for (std::size_t g = 0; g < group_count; ++g) {
    for (const CameraRecordings* c : cameras[g]) {
      CameraLeftOut left{c->name, c->duplicates, c->overlaps, 0};
      for (const auto& [day, rows] : c->segments_by_day) {
        if (day < first_day || day > last_day) {
          left.set_aside += rows;
        }
      }
      for (const auto& [day, bytes] : c->bytes_by_day) {
        if (day < first_day || day > last_day) {
          f.set_aside_bytes += bytes;
        }
      }
      f.set_aside_rows += left.set_aside;
      if (left.duplicates > 0 || left.overlaps > 0 || left.set_aside > 0) {
        f.left_out.push_back(std::move(left));
      }
    }
  }
  // Whole days: the first and the last day are partial unless the data is
  // that short.
  std::int64_t from = first_day;
  std::int64_t to = last_day;
  if (to - from + 1 > 2) {
    ++from;
    --to;
  }
  f.first_day = from;
  f.days = to - from + 1;
  for (auto day = recorded_days.lower_bound(from); day != recorded_days.end() && day->first <= to;
       ++day) {
    f.recorded_days += day->second > 0 ? 1 : 0;
  }
  const std::size_t days = static_cast<std::size_t>(f.days);

  // Each group's planned daily bytes and needed bytes at its targets.
  std::vector<double> planned_daily(group_count, 0);
  std::vector<double> needed(group_count, 0);
  std::vector<double> share_weight(group_count, 0);
  std::vector<double> share_sum(group_count, 0);
  // Each planned stream's daily and needed bytes, by group.
  std::vector<std::vector<double>> stream_daily(group_count);
  std::vector<std::vector<double>> stream_needed(group_count);
  std::vector<std::vector<double>> stream_target(group_count);
  for (std::size_t g = 0; g < group_count; ++g) {
    const std::size_t streams = project.groups[g].streams.size();
    stream_daily[g].assign(streams, 0);
    stream_needed[g].assign(streams, 0);
    stream_target[g].assign(streams, 0);
  }
  for (const StreamResult& s : plan.streams) {
    const double daily = s.average_bps / 8 * kSecondsPerDay;
    planned_daily[s.group] += daily;
    needed[s.group] += daily * s.retention_days;
    stream_daily[s.group][s.stream] += daily;
    stream_needed[s.group][s.stream] += daily * s.retention_days;
    stream_target[s.group][s.stream] = s.retention_days;
    share_weight[s.group] += s.peak_bps;
    share_sum[s.group] += s.peak_bps * s.recorded_share;
  }
  double capacity = plan.capacity_bytes;
  double needed_unmeasured = 0;
  for (std::size_t g = 0; g < group_count; ++g) {
    if (cameras[g].empty()) {
      needed_unmeasured += needed[g];
    }
  }

  // The weekday of the first whole day, Monday 0 (1970-01-01 was a
  // Thursday).
  const std::size_t first_weekday = static_cast<std::size_t>(((from + 3) % 7 + 7) % 7);

  // Each day's need of the site at that day's rates, and each measured
  // group's part of it.
  std::vector<double> site_need(days, needed_unmeasured);
  std::vector<std::vector<double>> group_need;
  for (std::size_t g = 0; g < group_count; ++g) {
    if (cameras[g].empty()) {
      continue;
    }
    const Group& group = project.groups[g];
    MeasuredGroup m;
    m.group = g;
    m.cameras_seen = static_cast<std::int64_t>(cameras[g].size());
    const double scale =
        static_cast<double>(group.cameras) /
        static_cast<double>(std::max<std::int64_t>(1, std::min(m.cameras_seen, group.cameras)));
    m.daily_bytes.assign(days, 0);
    double recorded = 0;
    double span = 0;
    std::array<double, kHoursPerWeek> bytes{};
    std::array<double, kHoursPerWeek> seconds{};
    for (const CameraRecordings* c : cameras[g]) {
      for (auto it = c->bytes_by_day.lower_bound(from);
           it != c->bytes_by_day.end() && it->first <= to; ++it) {
        m.daily_bytes[static_cast<std::size_t>(it->first - from)] += it->second;
      }
      recorded += c->recorded_seconds;
      // Only the time within the recorded period, so that a row set aside
      // does not stretch it: a first start or last end more than a day
      // outside the period's days (a day for the local days' offset from
      // UTC) is taken at the period's first or last midnight.
      const std::int64_t period_from = first_day * kSecondsPerWholeDay;
      const std::int64_t period_to = (last_day + 1) * kSecondsPerWholeDay;
      const std::int64_t span_from =
          c->first_s < period_from - kSecondsPerWholeDay ? period_from : c->first_s;
      const std::int64_t span_to =
          c->last_s > period_to + kSecondsPerWholeDay ? period_to : c->last_s;
      span += static_cast<double>(std::max<std::int64_t>(0, span_to - span_from));
      for (int h = 0; h < kHoursPerWeek; ++h) {
        bytes[static_cast<std::size_t>(h)] += c->bytes_by_hour[static_cast<std::size_t>(h)];
        seconds[static_cast<std::size_t>(h)] += c->seconds_by_hour[static_cast<std::size_t>(h)];
      }
    }
    double total = 0;
    for (double& d : m.daily_bytes) {
      d *= scale;
      total += d;
    }
    const double mean_daily = total / static_cast<double>(days);
    m.measured_bps = mean_daily * 8 / kSecondsPerDay;
    m.planned_bps = planned_daily[g] * 8 / kSecondsPerDay;
    m.ratio = planned_daily[g] > 0 ? mean_daily / planned_daily[g] : 0;
    m.recorded_share = span > 0 ? std::min(1.0, recorded / span) : 0;
    m.planned_share = share_weight[g] > 0 ? share_sum[g] / share_weight[g] : 0;
    for (std::size_t h = 0; h < bytes.size(); ++h) {
      m.profile_bps[h] = seconds[h] > 0 ? bytes[h] * 8 / seconds[h] : 0;
    }
    if (days >= 14) {
      double last = 0;
      double before = 0;
      for (std::size_t d = 0; d < 7; ++d) {
        last += m.daily_bytes[days - 1 - d];
        before += m.daily_bytes[days - 8 - d];
      }
      if (before > 0) {
        m.trend_percent = (last / before - 1) * 100;
      }
    }
    // The weekly pattern comes out first (with two weeks or more), so that
    // a weekend is not taken for a change: each day over its weekday's
    // share of the mean.
    std::vector<double> steady = m.daily_bytes;
    if (days >= 14 && total > 0) {
      std::array<double, 7> sum{};
      std::array<double, 7> count{};
      for (std::size_t d = 0; d < days; ++d) {
        sum[(first_weekday + d) % 7] += m.daily_bytes[d];
        count[(first_weekday + d) % 7] += 1;
      }
      for (std::size_t d = 0; d < days; ++d) {
        const std::size_t weekday = (first_weekday + d) % 7;
        const double share = sum[weekday] / count[weekday] / mean_daily;
        if (share > 0) {
          steady[d] /= share;
        }
      }
    }
    if (const auto step = StepChange(steady)) {
      m.step_day = from + static_cast<std::int64_t>(step->first);
      m.step_percent = step->second;
    }
    m.target_days = plan.groups[g].retention_days;
    // Each recorded stream against its planned stream where every row names
    // a stream and each names a planned one; else whole cameras.
    bool named = false;
    bool unnamed = false;
    std::vector<std::pair<std::size_t, const CameraRecordings::Stream*>> recorded_streams;
    for (const CameraRecordings* c : cameras[g]) {
      named = named || !c->streams.empty();
      unnamed = unnamed || c->unnamed_bytes > 0;
      for (const CameraRecordings::Stream& stream : c->streams) {
        const std::optional<std::size_t> planned = PlannedStreamOf(group, stream.name);
        if (!planned) {
          if (m.unmatched_stream.empty()) {
            m.unmatched_stream = stream.name;
          }
          continue;
        }
        recorded_streams.emplace_back(*planned, &stream);
      }
    }
    m.streams_measured = !named                        ? StreamsMeasured::kWholeCameras
                         : unnamed                     ? StreamsMeasured::kPartlyNamed
                         : !m.unmatched_stream.empty() ? StreamsMeasured::kUnmatched
                                                       : StreamsMeasured::kPerStream;
    if (m.streams_measured != StreamsMeasured::kUnmatched) {
      m.unmatched_stream.clear();
    }
    std::vector<double> need(days, 0);
    if (m.streams_measured == StreamsMeasured::kPerStream) {
      for (std::size_t i = 0; i < group.streams.size(); ++i) {
        MeasuredStream ms;
        ms.stream = i;
        ms.target_days = stream_target[g][i];
        ms.planned_bps = stream_daily[g][i] * 8 / kSecondsPerDay;
        std::vector<double> daily(days, 0);
        for (const auto& [planned, stream] : recorded_streams) {
          if (planned != i) {
            continue;
          }
          if (ms.recorded.empty()) {
            ms.recorded = stream->name;
          }
          for (auto it = stream->bytes_by_day.lower_bound(from);
               it != stream->bytes_by_day.end() && it->first <= to; ++it) {
            daily[static_cast<std::size_t>(it->first - from)] += it->second;
          }
        }
        if (ms.recorded.empty()) {
          // Not recorded: at its plan.
          ms.measured_bps = ms.planned_bps;
          ms.ratio = 1;
          for (double& n : need) {
            n += stream_needed[g][i];
          }
        } else {
          double stream_total = 0;
          for (double& d : daily) {
            d *= scale;
            stream_total += d;
          }
          const double stream_mean = stream_total / static_cast<double>(days);
          ms.measured_bps = stream_mean * 8 / kSecondsPerDay;
          ms.ratio = stream_daily[g][i] > 0 ? stream_mean / stream_daily[g][i] : 0;
          for (std::size_t d = 0; d < days; ++d) {
            need[d] +=
                stream_daily[g][i] > 0 ? stream_needed[g][i] * daily[d] / stream_daily[g][i] : 0;
          }
        }
        m.streams.push_back(std::move(ms));
      }
    } else {
      for (std::size_t d = 0; d < days; ++d) {
        need[d] = planned_daily[g] > 0 ? needed[g] * m.daily_bytes[d] / planned_daily[g] : 0;
      }
    }
    for (std::size_t d = 0; d < days; ++d) {
      site_need[d] += need[d];
    }
    group_need.push_back(std::move(need));
    f.groups.push_back(std::move(m));
  }

  Stores stores;
  if (plan.recorders && !plan.recorders->list.empty()) {
    for (const RecorderResult& r : plan.recorders->list) {
      stores.capacity.push_back(r.usable_bytes);
      std::vector<double> need(days, 0.0);
      for (const RecorderResult::Share& share : r.shares) {
        const double part = static_cast<double>(share.cameras) /
                            static_cast<double>(project.groups[share.group].cameras);
        std::size_t i = 0;
        while (i < f.groups.size() && f.groups[i].group != share.group) {
          ++i;
        }
        for (std::size_t d = 0; d < days; ++d) {
          need[d] += part * (i < f.groups.size() ? group_need[i][d] : needed[share.group]);
        }
      }
      stores.need.push_back(std::move(need));
    }
  } else {
    stores.capacity = {capacity};
    stores.need = {site_need};
  }

  // The band: resamples of whole days, as many as the longest target.
  double longest = 0;
  double shortest = 0;
  for (const MeasuredGroup& m : f.groups) {
    longest = std::max(longest, m.target_days);
    shortest = shortest == 0 ? m.target_days : std::min(shortest, m.target_days);
    for (const MeasuredStream& ms : m.streams) {
      shortest = std::min(shortest, ms.target_days);
    }
  }
  const std::int64_t window = std::clamp<std::int64_t>(
      static_cast<std::int64_t>(std::ceil(longest)), 1, kMostResampledDays);
  const std::size_t next_weekday = (first_weekday + days) % 7;
  std::vector<std::size_t> all_days(days);
  std::iota(all_days.begin(), all_days.end(), std::size_t{0});
  const std::vector<double> factors =
      ResampledFactors(stores, all_days, first_weekday, next_weekday, window);
  f.resamples = kResamples;
  f.factor_median = Quantile(factors, 0.5);
  f.factor_p90 = Quantile(factors, 0.1);
  f.factor_p95 = Quantile(factors, 0.05);
  if (std::isnan(f.factor_median) || std::isnan(f.factor_p95)) {
    return Error{"recordings: the forecast is out of range"};
  }
  if (f.factor_median < 1) {
    // The storage fills first where a group's kept retention ends: from
    // the first day recorded, its shortest target times the factor.
    f.miss_day = first_day + static_cast<std::int64_t>(std::floor(shortest * f.factor_median));
  }
  f.forecast_first_day = from;
  f.forecast_days = f.days;

  // After a lasting change (the latest of the groups') with enough whole
  // days since, the forecast is of those days; the whole period's figures
  // are kept beside it.
  for (const MeasuredGroup& m : f.groups) {
    if (m.step_day && (!f.change_day || *m.step_day > *f.change_day)) {
      f.change_day = m.step_day;
    }
  }
  std::size_t since = 0;  // the first day forecast from, as an index
  if (f.change_day && to - *f.change_day + 1 >= kLeastBandDays) {
    since = static_cast<std::size_t>(*f.change_day - from);
    f.whole_period = Forecast::Figures{f.factor_median, f.factor_p90, f.factor_p95, f.miss_day};
    const std::vector<std::size_t> after(all_days.begin() + static_cast<std::ptrdiff_t>(since),
                                         all_days.end());
    const std::vector<double> after_factors =
        ResampledFactors(stores, after, first_weekday, next_weekday, window);
    f.forecast_first_day = *f.change_day;
    f.forecast_days = static_cast<std::int64_t>(after.size());
    f.factor_median = Quantile(after_factors, 0.5);
    f.factor_p90 = Quantile(after_factors, 0.1);
    f.factor_p95 = Quantile(after_factors, 0.05);
    if (std::isnan(f.factor_median) || std::isnan(f.factor_p95)) {
      return Error{"recordings: the forecast is out of range"};
    }
    f.miss_day.reset();
    if (f.factor_median < 1) {
      std::vector<double> before_need(stores.capacity.size());
      for (std::size_t s = 0; s < before_need.size(); ++s) {
        for (std::size_t d = 0; d < since; ++d) {
          before_need[s] += stores.need[s][d];
        }
        before_need[s] /= static_cast<double>(std::max<std::size_t>(since, 1));
      }
      const double before = SmallestFactor(stores, before_need);
      f.miss_day = before < 1 ? first_day + static_cast<std::int64_t>(std::floor(shortest * before))
                              : MissDayAfterChange(first_day, *f.change_day, shortest, before,
                                                   f.factor_median);
    }
  }

  // What drives a shortfall: each group's need at the rates of the days
  // forecast from, above its need at the plan.
  double excess_total = 0;
  for (std::size_t i = 0; i < f.groups.size(); ++i) {
    MeasuredGroup& m = f.groups[i];
    m.kept_median_days = m.target_days * f.factor_median;
    m.kept_p90_days = m.target_days * f.factor_p90;
    m.kept_p95_days = m.target_days * f.factor_p95;
    for (MeasuredStream& ms : m.streams) {
      ms.kept_median_days = ms.target_days * f.factor_median;
      ms.kept_p90_days = ms.target_days * f.factor_p90;
      ms.kept_p95_days = ms.target_days * f.factor_p95;
    }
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
  return f;
}

Expected<Plan> CheckRecordings(const Project& project, StorageChoice storage,
                               const Recordings& recordings) {
  bool recommended = false;
  Project on_storage = project;
  const bool stated = project.recorder && !project.recorder->disks.empty();
  if (!storage.disks && !storage.usable_bytes && !stated) {
    const auto size = Ask(project, Question::kSize, {});
    if (!size) {
      return size;
    }
    if (size->recorders) {
      // Each recorder the disks that size recommends for it.
      for (const RecorderResult& r : size->recorders->list) {
        on_storage.recorder->disks.push_back(r.disks);
      }
    } else {
      storage.disks = size->layout->total_disks;
    }
    recommended = true;
  }
  auto answer = Ask(on_storage, Question::kTime, storage);
  if (!answer) {
    return answer;
  }
  auto forecast = ForecastRecordings(project, *answer, recordings);
  if (!forecast) {
    return forecast.error();
  }
  Plan plan = std::move(answer).value();
  plan.storage_from_size_plan = recommended;
  plan.forecast = std::move(forecast).value();
  return plan;
}

}  // namespace dravelin::plan
