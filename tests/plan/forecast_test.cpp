#include "plan/forecast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "plan/ask.h"
#include "plan/estimate.h"
#include "project/project_file.h"
#include "recordings/recordings.h"
#include "tests/recordings/recordings_generator.h"
#include "text/dates.h"

namespace dravelin::plan {
namespace {

Project Example(const char* file) {
  const auto p = ReadProjectFile(std::filesystem::path(DRAVELIN_PLAN_EXAMPLES) / file);
  EXPECT_TRUE(p) << p.error().message;
  return *p;
}

TEST(Forecast, CamerasMapByNameOrPattern) {
  Group named;
  named.camera_names = {"gate-1", "gate-2"};
  Group pattern;
  pattern.camera_match = "entrance-*-?";
  struct {
    const Group* group;
    const char* camera;
    bool is;
  } cases[] = {
      {&named, "gate-1", true},
      {&named, "gate-3", false},
      {&named, "gate-1 ", false},
      {&pattern, "entrance-north-1", true},
      {&pattern, "entrance--1", true},
      {&pattern, "entrance-north-12", false},
      {&pattern, "Entrance-north-1", false},
      {&pattern, "entrance-1", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsCameraOf(*c.group, c.camera), c.is) << c.camera;
  }
}

// The warehouse's two groups, each camera recording `scale` times its
// planned daily bytes every day for `days` days (from day 20000), one
// camera per group named as the group.
struct Site {
  Project project = Example("warehouse.json");
  Plan plan;
  Recordings recordings;

  Site(double entrances_scale, double yard_scale, int days, bool vary = false) {
    StorageChoice six;
    six.disks = 6;
    plan = *Ask(project, Question::kTime, six);
    const double scales[] = {entrances_scale, yard_scale};
    for (std::size_t g = 0; g < 2; ++g) {
      CameraRecordings c;
      c.name = project.groups[g].name;
      // One camera of the group: its share of the group's daily bytes.
      const double per_camera =
          plan.groups[g].average_bps / 8 * 86400 / static_cast<double>(project.groups[g].cameras);
      for (int d = 0; d < days; ++d) {
        const double wobble = vary ? (d % 2 == 0 ? 0.8 : 1.2) : 1.0;
        c.bytes_by_day[20000 + d] = per_camera * scales[g] * wobble;
      }
      c.first_s = 20000LL * 86400;
      c.last_s = (20000LL + days) * 86400;
      c.recorded_seconds = static_cast<double>(c.last_s - c.first_s);
      recordings.cameras.push_back(c);
    }
  }
};

TEST(Forecast, AtThePlannedRatesItKeepsThePlan) {
  const Site site(1, 1, 30);
  const auto f = ForecastRecordings(site.project, site.plan, site.recordings);
  ASSERT_TRUE(f) << f.error().message;
  EXPECT_EQ(f->days, 28);  // the first and last day left out
  ASSERT_EQ(f->groups.size(), 2u);
  for (const MeasuredGroup& m : f->groups) {
    EXPECT_NEAR(m.ratio, 1, 1e-12);
    EXPECT_EQ(m.cameras_seen, 1);
    ASSERT_TRUE(m.trend_percent);
    EXPECT_NEAR(*m.trend_percent, 0, 1e-9);
  }
  // Every day alike: the band is the point.
  EXPECT_NEAR(f->factor_median, site.plan.factor, 1e-12);
  EXPECT_NEAR(f->factor_p95, site.plan.factor, 1e-12);
  EXPECT_FALSE(f->miss_day);
  EXPECT_TRUE(f->unmapped.empty());
}

TEST(Forecast, AGroupAboveItsPlanDrivesTheShortfall) {
  const Site site(2, 1, 30);
  const auto f = ForecastRecordings(site.project, site.plan, site.recordings);
  ASSERT_TRUE(f) << f.error().message;
  EXPECT_NEAR(f->groups[0].ratio, 2, 1e-12);
  EXPECT_NEAR(f->groups[0].excess_share, 1, 1e-12);
  EXPECT_EQ(f->groups[1].excess_share, 0);
  // The need at the measured rates: the entrances' 20.736 TB twice over.
  const double need = 2 * 20.736e12 + 1.296e12;
  EXPECT_NEAR(f->factor_median, site.plan.capacity_bytes / need, 1e-12);
  ASSERT_TRUE(f->miss_day);
  // From the first day recorded, 30 days times the factor.
  EXPECT_EQ(*f->miss_day, 20000 + static_cast<std::int64_t>(30 * f->factor_median));
  EXPECT_EQ(text::DayText(20000), "2024-10-04");
}

TEST(Forecast, TheBandWidensWithTheDaysVariation) {
  const Site site(1, 1, 60, true);
  const auto f = ForecastRecordings(site.project, site.plan, site.recordings);
  ASSERT_TRUE(f) << f.error().message;
  EXPECT_LT(f->factor_p95, f->factor_p90);
  EXPECT_LT(f->factor_p90, f->factor_median);
  EXPECT_NEAR(f->factor_median, site.plan.factor, 0.05 * site.plan.factor);
  for (const MeasuredGroup& m : f->groups) {
    EXPECT_NEAR(m.kept_p90_days, m.target_days * f->factor_p90, 1e-9);
  }
}

// One far-off row neither stretches the period nor moves its dates: it is
// set aside and counted. The period is at most a year long.
TEST(Forecast, RowsFarFromTheRecordedPeriodAreSetAside) {
  struct {
    const char* name;
    std::int64_t far_day;  // a row of the first camera on this day
    int days;
    std::int64_t first_day;  // of the forecast
    std::int64_t forecast_days;
  } cases[] = {
      {"at the epoch", 0, 30, 20001, 28},
      {"in 33,658 (1e12 s)", 11574074, 30, 20001, 28},
      {"a month after", 20000 + 29 + 33, 30, 20001, 28},
      {"within a month: one run", 20000 + 29 + 31, 30, 20001, 59},
      {"two years of data: the last 366 days", 20000 + 5, 731, 20000 + 731 - 366 + 1, 364},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Site site(1, 1, c.days);
    CameraRecordings& camera = site.recordings.cameras[0];
    camera.bytes_by_day[c.far_day] += 1e9;
    camera.segments_by_day[c.far_day] += 1;
    camera.first_s = std::min(camera.first_s, c.far_day * 86400);
    camera.last_s = std::max(camera.last_s, (c.far_day + 1) * 86400);
    const auto f = ForecastRecordings(site.project, site.plan, site.recordings);
    ASSERT_TRUE(f) << f.error().message;
    EXPECT_EQ(f->first_day, c.first_day);
    EXPECT_EQ(f->days, c.forecast_days);
    const bool outside = c.far_day < c.first_day - 1 || c.far_day > c.first_day + c.forecast_days;
    EXPECT_EQ(f->set_aside_rows, outside ? 1 : 0);
    if (outside) {
      ASSERT_EQ(f->left_out.size(), 1u);
      EXPECT_EQ(f->left_out[0].set_aside, 1);
      EXPECT_EQ(f->left_out[0].camera, "Entrances");
    }
    EXPECT_GT(f->factor_p95, 0);
    ASSERT_FALSE(f->miss_day && *f->miss_day < c.first_day - 1);
    // A row set aside does not stretch the time the camera recorded over.
    EXPECT_GT(f->groups[0].recorded_share, outside ? 0.99 : 0.45) << f->groups[0].recorded_share;
  }
}

// Days that need no storage set no limit, never a factor of 0: one hour on
// 3 of 62 days gives an unlimited median and a band of whole factors.
TEST(Forecast, SparseRecordingsNeverGiveAFactorOfZero) {
  Site site(1, 1, 0);
  for (CameraRecordings& c : site.recordings.cameras) {
    for (const std::int64_t day : {20000, 20030, 20061}) {
      c.bytes_by_day[day] = 1e9;
      c.segments_by_day[day] = 1;
    }
  }
  const auto f = ForecastRecordings(site.project, site.plan, site.recordings);
  ASSERT_TRUE(f) << f.error().message;
  EXPECT_EQ(f->days, 60);
  EXPECT_EQ(f->recorded_days, 1);
  EXPECT_TRUE(std::isinf(f->factor_median));
  EXPECT_GT(f->factor_p95, 1);
  EXPECT_FALSE(f->miss_day);
  for (const MeasuredGroup& m : f->groups) {
    EXPECT_TRUE(std::isinf(m.kept_median_days));
  }
}

// Cameras map to the first group, in the project's order, that names or
// matches them, however many names there are.
TEST(Forecast, ManyNamesMapByLookupAndPatternsWithinTheirBudget) {
  Project project = Example("warehouse.json");
  StorageChoice six;
  six.disks = 6;
  const Plan plan = *Ask(project, Question::kTime, six);
  // Entrances name 100,000 cameras, the yard matches "*-1".
  project.groups[0].camera_names.clear();
  for (int i = 0; i < 100'000; ++i) {
    project.groups[0].camera_names.push_back("cam-" + std::to_string(i));
  }
  project.groups[1].camera_match = "*-1";
  Recordings recordings;
  for (const char* name : {"cam-1", "cam-99999", "yard-1", "Yard", "cam-100000"}) {
    CameraRecordings c;
    c.name = name;
    c.bytes_by_day[20000] = 1e9;
    recordings.cameras.push_back(c);
  }
  const auto f = ForecastRecordings(project, plan, recordings);
  ASSERT_TRUE(f) << f.error().message;
  ASSERT_EQ(f->groups.size(), 2u);
  EXPECT_EQ(f->groups[0].cameras_seen, 2);  // cam-1 named before the yard's pattern
  EXPECT_EQ(f->groups[1].cameras_seen, 1);  // yard-1
  EXPECT_EQ(f->unmapped, (std::vector<std::string>{"Yard", "cam-100000"}));

  // Long names against many long patterns: refused before matching.
  for (Group& g : project.groups) {
    g.camera_names.clear();
    g.camera_match = std::string(100, '*') + "x" + std::string(99, '?');
  }
  recordings.cameras.clear();
  for (int i = 0; i < 30'000; ++i) {
    CameraRecordings c;
    c.name = std::string(190, 'n') + std::to_string(i);
    c.bytes_by_day[20000] = 1e9;
    recordings.cameras.push_back(c);
  }
  const auto refused = ForecastRecordings(project, plan, recordings);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message.find("too many cameras to match"), std::string::npos);
}

TEST(Forecast, CamerasOfNoGroupAreListed) {
  Site site(1, 1, 10);
  CameraRecordings stray;
  stray.name = "parking-7";
  stray.bytes_by_day[20001] = 1e9;
  site.recordings.cameras.push_back(stray);
  const auto f = ForecastRecordings(site.project, site.plan, site.recordings);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->unmapped, std::vector<std::string>{"parking-7"});

  Recordings none;
  none.cameras.push_back(stray);
  const auto refused = ForecastRecordings(site.project, site.plan, none);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message.rfind("recordings: no recorded camera belongs", 0), 0u);
}

// A site of one group, "cams", of the generator's cameras (matched by
// name), one stream kept 14 days.
Project GeneratedSite(std::int64_t cameras) {
  Project p;
  Group group;
  group.name = "cams";
  group.cameras = cameras;
  group.camera_match = "cam*";
  Stream s;
  s.bitrate_kbps = 4000;
  s.retention_days = 14;
  group.streams.push_back(s);
  p.groups.push_back(group);
  p.storage.disk_size = 8;
  return p;
}

// The generator's segment as the builder takes it.
Segment SegmentOf(const testing::GeneratedSegment& g) {
  return {g.camera, g.stream, g.start_s, g.end_s, g.utc_offset_s, static_cast<double>(g.bytes),
          g.event};
}

// The time plan of `project` on 10 TB usable.
Plan OnTenTerabytes(const Project& project) {
  StorageChoice usable;
  usable.usable_bytes = 10e12;
  const auto plan = Ask(project, Question::kTime, usable);
  EXPECT_TRUE(plan) << plan.error().message;
  return plan ? *plan : Plan{};
}

// One camera `name` of the generated site recording `daily[i]` bytes on
// day 20000 + i (day 20000 a Friday).
CameraRecordings DailyCamera(const std::string& name, const std::vector<double>& daily) {
  CameraRecordings c;
  c.name = name;
  for (std::size_t i = 0; i < daily.size(); ++i) {
    c.bytes_by_day[20000 + static_cast<std::int64_t>(i)] = daily[i];
    c.segments_by_day[20000 + static_cast<std::int64_t>(i)] = 1;
  }
  c.first_s = 20000LL * 86400;
  c.last_s = (20000LL + static_cast<std::int64_t>(daily.size())) * 86400;
  c.recorded_seconds = static_cast<double>(c.last_s - c.first_s);
  return c;
}

// A camera of 4000 kbps recording continuously: its planned bytes a day.
constexpr double kPlannedDaily = 4000e3 / 8 * 86400;

// A group's recorded bytes stand for all its cameras: scaled up when fewer
// cameras were recorded than it has, and as they are when as many or more
// were (never scaled down).
TEST(Forecast, TheRecordedCamerasStandForTheGroup) {
  struct {
    std::int64_t group_cameras;
    int recorded;
    double ratio;
  } cases[] = {
      {2, 1, 1},
      {2, 2, 1},
      {2, 3, 1.5},
      {3, 6, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.recorded) + " of " + std::to_string(c.group_cameras));
    const Project project = GeneratedSite(c.group_cameras);
    const Plan plan = OnTenTerabytes(project);
    Recordings recordings;
    for (int i = 1; i <= c.recorded; ++i) {
      recordings.cameras.push_back(
          DailyCamera("cam" + std::to_string(i), std::vector<double>(10, kPlannedDaily)));
    }
    const auto f = ForecastRecordings(project, plan, recordings);
    ASSERT_TRUE(f) << f.error().message;
    ASSERT_EQ(f->groups.size(), 1u);
    EXPECT_EQ(f->groups[0].cameras_seen, c.recorded);
    EXPECT_NEAR(f->groups[0].ratio, c.ratio, 1e-12);
  }
}

// The band resamples a Saturday or a Sunday from the weekend days and a
// weekday from the weekdays: days that differ only by their kind make no
// band. Each resample of 14 days (the target) holds 10 weekdays and 4
// weekend days, so the band is the one factor of that mix.
TEST(Forecast, AWeeklyPatternAloneMakesNoBand) {
  const Project project = GeneratedSite(1);
  const Plan plan = OnTenTerabytes(project);
  for (const double weekend : {2.0, 0.5}) {
    SCOPED_TRACE(weekend);
    std::vector<double> daily;
    for (std::int64_t day = 20000; day < 20030; ++day) {
      const bool saturday_or_sunday = (day + 3) % 7 >= 5;
      daily.push_back(kPlannedDaily * (saturday_or_sunday ? weekend : 1));
    }
    Recordings recordings;
    recordings.cameras.push_back(DailyCamera("cam1", daily));
    const auto f = ForecastRecordings(project, plan, recordings);
    ASSERT_TRUE(f) << f.error().message;
    // The storage's need at the target: 14 days at the resample's mean.
    const double need = kPlannedDaily * (10 + 4 * weekend);
    EXPECT_NEAR(f->factor_median, plan.capacity_bytes / need, 1e-12 * f->factor_median);
    EXPECT_EQ(f->factor_p90, f->factor_median);
    EXPECT_EQ(f->factor_p95, f->factor_median);
  }
}

// The trend holds the last 7 days against the 7 before, from 14 whole days
// on; with fewer there is none.
TEST(Forecast, TheTrendFromTwoWeeks) {
  const Project project = GeneratedSite(1);
  const Plan plan = OnTenTerabytes(project);
  struct {
    int whole_days;
    std::optional<double> trend_percent;
  } cases[] = {
      {7, std::nullopt}, {13, std::nullopt}, {14, 20}, {15, 20}, {21, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.whole_days);
    // The whole days between a first and a last day, which are left out;
    // the last 7 whole days (and the last day) a fifth above the others.
    std::vector<double> daily(static_cast<std::size_t>(c.whole_days + 2), kPlannedDaily);
    for (std::size_t d = daily.size() - 8; d < daily.size(); ++d) {
      daily[d] *= 1.2;
    }
    Recordings recordings;
    recordings.cameras.push_back(DailyCamera("cam1", daily));
    const auto f = ForecastRecordings(project, plan, recordings);
    ASSERT_TRUE(f) << f.error().message;
    ASSERT_EQ(f->days, c.whole_days);
    const MeasuredGroup& m = f->groups.at(0);
    ASSERT_EQ(m.trend_percent.has_value(), c.trend_percent.has_value());
    if (c.trend_percent) {
      EXPECT_NEAR(*m.trend_percent, *c.trend_percent, 1e-9);
    }
  }
}

// The recorded period: days more than 31 days apart are separate runs, of
// which the one with the most bytes (the later of equals) is taken; of it
// the first and the last day are left out when there are more than two.
TEST(Forecast, TheRecordedPeriodAndItsWholeDays) {
  const Project project = GeneratedSite(1);
  const Plan plan = OnTenTerabytes(project);
  struct {
    const char* name;
    std::vector<std::int64_t> days;  // recorded, each with the same bytes
    std::int64_t first_day;
    std::int64_t forecast_days;
  } cases[] = {
      {"one day", {20000}, 20000, 1},
      {"two days, both kept", {20000, 20001}, 20000, 2},
      {"three days, the middle one", {20000, 20001, 20002}, 20001, 1},
      {"four days", {20000, 20001, 20002, 20003}, 20001, 2},
      {"31 days between: one run", {20000, 20032}, 20001, 31},
      {"32 days between: the later run", {20000, 20033}, 20033, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CameraRecordings camera = DailyCamera("cam1", {});
    for (const std::int64_t day : c.days) {
      camera.bytes_by_day[day] = kPlannedDaily;
      camera.segments_by_day[day] = 1;
    }
    camera.first_s = c.days.front() * 86400;
    camera.last_s = (c.days.back() + 1) * 86400;
    Recordings recordings;
    recordings.cameras.push_back(camera);
    const auto f = ForecastRecordings(project, plan, recordings);
    ASSERT_TRUE(f) << f.error().message;
    EXPECT_EQ(f->first_day, c.first_day);
    EXPECT_EQ(f->days, c.forecast_days);
  }
}

// A group's recorded share is its cameras' recorded time over their span,
// at most all of it (streams recorded side by side count their time each).
TEST(Forecast, TheRecordedShareIsAtMostAll) {
  const Project project = GeneratedSite(1);
  const Plan plan = OnTenTerabytes(project);
  for (const double share : {0.25, 1.0, 2.0}) {
    SCOPED_TRACE(share);
    CameraRecordings camera = DailyCamera("cam1", std::vector<double>(10, kPlannedDaily));
    camera.recorded_seconds = share * static_cast<double>(camera.last_s - camera.first_s);
    Recordings recordings;
    recordings.cameras.push_back(camera);
    const auto f = ForecastRecordings(project, plan, recordings);
    ASSERT_TRUE(f) << f.error().message;
    EXPECT_DOUBLE_EQ(f->groups.at(0).recorded_share, std::min(share, 1.0));
  }
}

// From two weeks on the weekly pattern comes out before a change is looked
// for: Fridays to Sundays at twice the other days, from a Friday on, are no
// change (without that, the first three days would stand out as one).
TEST(Forecast, AWeeklyPatternIsNoChange) {
  const Project project = GeneratedSite(1);
  const Plan plan = OnTenTerabytes(project);
  for (const int whole_days : {14, 21, 28}) {
    SCOPED_TRACE(whole_days);
    // Day 20000 is a Friday: the whole days from 20007, a Friday, on.
    CameraRecordings camera = DailyCamera("cam1", {});
    for (std::int64_t day = 20006; day <= 20007 + whole_days; ++day) {
      const std::int64_t weekday = (day + 3) % 7;  // Monday 0
      camera.bytes_by_day[day] = kPlannedDaily * (weekday >= 4 ? 2 : 1);
      camera.segments_by_day[day] = 1;
    }
    camera.first_s = 20006LL * 86400;
    camera.last_s = (20008LL + whole_days) * 86400;
    Recordings recordings;
    recordings.cameras.push_back(camera);
    const auto f = ForecastRecordings(project, plan, recordings);
    ASSERT_TRUE(f) << f.error().message;
    ASSERT_EQ(f->first_day, 20007);
    ASSERT_EQ(f->days, whole_days);
    EXPECT_FALSE(f->groups.at(0).step_day);
  }
}

// The band's coverage on generated data: trained on days 1 to 14, the
// retention with 90% chance is kept on the held-out days 15 to 28 in at
// least 90% of the sites, over many seeds.
TEST(Forecast, TheP90BandCoversHeldOutDays) {
  constexpr int kSeeds = 200;
  int covered90 = 0;
  int covered95 = 0;
  for (int seed = 1; seed <= kSeeds; ++seed) {
    testing::GeneratorOptions o;
    o.cameras = 4;
    o.days = 30;
    o.segment_s = 3600;
    o.event_chance = 0.08;
    o.jitter = 0.3;
    o.gap_chance = 0.05;
    o.seed = static_cast<std::uint64_t>(seed);
    RecordingsBuilder train;
    double held_out = 0;  // bytes of days 15 to 28
    testing::GenerateRecordings(o, [&](const testing::GeneratedSegment& g) {
      const std::int64_t day = (g.start_s + g.utc_offset_s) / 86400 - o.first_day;
      if (day <= 15) {
        train.Add(SegmentOf(g));
      } else if (day <= 28 && day >= 15) {
        held_out += static_cast<double>(g.bytes);
      }
    });
    const Recordings recordings = train.Take();
    const Project p = GeneratedSite(o.cameras);
    const Plan plan = OnTenTerabytes(p);
    const auto f = ForecastRecordings(p, plan, recordings);
    ASSERT_TRUE(f) << f.error().message;
    ASSERT_EQ(f->days, 14);
    // The factor the held-out days give: the storage over 14 of their days.
    const double truth = 10e12 / (14 * held_out / 14);
    covered90 += truth >= f->factor_p90;
    covered95 += truth >= f->factor_p95;
  }
  EXPECT_GE(covered90, kSeeds * 90 / 100) << covered90 << " of " << kSeeds;
  EXPECT_GE(covered95, kSeeds * 95 / 100) << covered95 << " of " << kSeeds;
  RecordProperty("covered90", covered90);
  RecordProperty("covered95", covered95);
}

// The time plan of `project` on `usable` bytes.
Plan OnUsable(const Project& project, double usable) {
  StorageChoice choice;
  choice.usable_bytes = usable;
  const auto plan = Ask(project, Question::kTime, choice);
  EXPECT_TRUE(plan) << plan.error().message;
  return plan ? *plan : Plan{};
}

// 44 generated days with a step of `factor` from day 17 on: the forecast of
// days 0 to 29 (whole days 1 to 28) on 10 TB, and the factor that the
// held-out days 30 to 43, all at the new level, give.
struct Stepped {
  Expected<Forecast> forecast = Error{""};
  double held_out_factor = 0;

  Stepped(std::uint64_t seed, double factor) {
    testing::GeneratorOptions o;
    o.cameras = 4;
    o.days = 44;
    o.segment_s = 3600;
    o.event_chance = 0.08;
    o.jitter = 0.3;
    o.gap_chance = 0.05;
    o.step_day = 17;
    o.step_factor = factor;
    o.seed = seed;
    RecordingsBuilder train;
    double held_out = 0;
    testing::GenerateRecordings(o, [&](const testing::GeneratedSegment& g) {
      const std::int64_t day = (g.start_s + g.utc_offset_s) / 86400 - o.first_day;
      if (day < 30) {
        train.Add(SegmentOf(g));
      } else {
        held_out += static_cast<double>(g.bytes);
      }
    });
    const Project p = GeneratedSite(o.cameras);
    forecast = ForecastRecordings(p, OnTenTerabytes(p), train.Take());
    // The storage over 14 held-out days' bytes: the need of a 14-day target.
    held_out_factor = 10e12 / held_out;
  }
};

// After a lasting change the forecast is of the days since, so that its
// band covers the new level, which the whole period's band lies above; the
// whole period's figures are kept beside it.
TEST(Forecast, AfterALastingChangeItForecastsFromTheDaysSince) {
  const Stepped stepped(1, 1.36);
  const auto& f = stepped.forecast;
  ASSERT_TRUE(f) << f.error().message;
  ASSERT_EQ(f->days, 28);
  ASSERT_TRUE(f->change_day);
  EXPECT_EQ(*f->change_day, testing::GeneratorOptions().first_day + 17);
  EXPECT_EQ(f->forecast_first_day, *f->change_day);
  EXPECT_EQ(f->forecast_days, 12);
  ASSERT_TRUE(f->whole_period);
  const double truth = stepped.held_out_factor;
  EXPECT_LE(f->factor_p95, truth);
  EXPECT_GT(f->whole_period->factor_p95, truth);
  EXPECT_NEAR(f->factor_median / truth, 1, 0.05);
  EXPECT_EQ(f->groups[0].kept_median_days, 14 * f->factor_median);
}

// A change too recent to forecast from (fewer than kLeastBandDays days
// since) leaves the forecast over every whole day.
TEST(Forecast, AChangeTooRecentLeavesTheWholePeriod) {
  testing::GeneratorOptions o;
  o.cameras = 4;
  o.days = 30;
  o.segment_s = 3600;
  o.step_day = 25;
  o.step_factor = 1.5;
  RecordingsBuilder builder;
  testing::GenerateRecordings(
      o, [&](const testing::GeneratedSegment& g) { builder.Add(SegmentOf(g)); });
  const Project p = GeneratedSite(o.cameras);
  const auto f = ForecastRecordings(p, OnTenTerabytes(p), builder.Take());
  ASSERT_TRUE(f) << f.error().message;
  ASSERT_TRUE(f->change_day);
  EXPECT_EQ(*f->change_day, o.first_day + 25);
  EXPECT_FALSE(f->whole_period);
  EXPECT_EQ(f->forecast_first_day, f->first_day);
  EXPECT_EQ(f->forecast_days, 28);
}

// The miss date after a change does not move when the log starts a week
// earlier: steady rates (no jitter, events, gaps or weekends) 1.1 times
// within the storage before a +36% step, short after it. The storage is
// then full when the change comes, and the days since use 1 / (14 × 0.809)
// of it each against 1 / (14 × 1.1) before: the 14-day target is missed
// x × 14 = 3.89 days after the change, x = (1 - 1/1.1) / (1/0.809 - 1/1.1).
// From the first day recorded, the whole period's date moves with the
// log's start.
TEST(Forecast, TheMissDateAfterAChangeDoesNotMoveWithTheLogsStart) {
  std::vector<std::int64_t> misses;
  std::vector<std::int64_t> whole_misses;
  for (int earlier : {0, 7}) {
    SCOPED_TRACE(earlier);
    testing::GeneratorOptions o;
    o.cameras = 4;
    o.first_day -= earlier;
    o.days = 30 + earlier;
    o.segment_s = 3600;
    o.event_chance = 0;
    o.jitter = 0;
    o.gap_chance = 0;
    o.weekend_factor = 1;
    o.step_day = 17 + earlier;
    o.step_factor = 1.36;
    RecordingsBuilder builder;
    testing::GenerateRecordings(
        o, [&](const testing::GeneratedSegment& g) { builder.Add(SegmentOf(g)); });
    const Project p = GeneratedSite(o.cameras);
    // 250,000 B/s × (1 + 1.25 + 1.5 + 1.75) × 1.25 (night) a day, 14 days.
    const double before_need = 250000.0 * 5.5 * 1.25 * 86400 * 14;
    const auto f = ForecastRecordings(p, OnUsable(p, 1.1 * before_need), builder.Take());
    ASSERT_TRUE(f) << f.error().message;
    ASSERT_TRUE(f->whole_period);
    EXPECT_NEAR(f->factor_median, 1.1 / 1.36, 1e-6);
    ASSERT_TRUE(f->miss_day);
    ASSERT_TRUE(f->whole_period->miss_day);
    EXPECT_EQ(*f->miss_day, *f->change_day + 3);
    misses.push_back(*f->miss_day);
    whole_misses.push_back(*f->whole_period->miss_day);
  }
  EXPECT_EQ(misses[0], misses[1]);
  EXPECT_NE(whole_misses[0], whole_misses[1]);
}

// The band's coverage after a change, measured as above: trained on days 0
// to 29 with a +36% step from day 17, held out days 30 to 43. The band of
// the days since the change covers the new level in most sites; the whole
// period's, over the days before the change too, lies above it.
TEST(Forecast, AfterAChangeTheBandCoversTheNewLevel) {
  constexpr int kSeeds = 200;
  int covered90 = 0;
  int covered95 = 0;
  int whole90 = 0;
  int whole95 = 0;
  for (int seed = 1; seed <= kSeeds; ++seed) {
    const Stepped stepped(static_cast<std::uint64_t>(seed), 1.36);
    const auto& f = stepped.forecast;
    ASSERT_TRUE(f) << f.error().message;
    ASSERT_TRUE(f->whole_period) << seed;
    const double truth = stepped.held_out_factor;
    covered90 += truth >= f->factor_p90;
    covered95 += truth >= f->factor_p95;
    whole90 += truth >= f->whole_period->factor_p90;
    whole95 += truth >= f->whole_period->factor_p95;
  }
  // 12 days resampled give a band a little narrower than the days ahead
  // vary: 165 and 175 of 200 (82.5% and 87.5%); the whole period's covers
  // none.
  EXPECT_GE(covered90, kSeeds * 80 / 100) << covered90 << " of " << kSeeds;
  EXPECT_GE(covered95, kSeeds * 85 / 100) << covered95 << " of " << kSeeds;
  EXPECT_LE(whole95, kSeeds * 5 / 100) << whole95 << " of " << kSeeds;
  RecordProperty("covered90", covered90);
  RecordProperty("covered95", covered95);
  RecordProperty("whole90", whole90);
  RecordProperty("whole95", whole95);
  std::printf("after the change: P90 %d, P95 %d of %d; over all days: P90 %d, P95 %d\n", covered90,
              covered95, kSeeds, whole90, whole95);
}

// A step in the generated rates is found on its day, and steady data has
// none.
TEST(Forecast, AStepChangeIsFoundOnItsDay) {
  for (int step_day : {6, 12, 20}) {
    SCOPED_TRACE(step_day);
    testing::GeneratorOptions o;
    o.cameras = 4;
    o.days = 30;
    o.segment_s = 3600;
    o.step_day = step_day;
    o.step_factor = 1.5;
    RecordingsBuilder builder;
    testing::GenerateRecordings(
        o, [&](const testing::GeneratedSegment& g) { builder.Add(SegmentOf(g)); });
    const Project p = GeneratedSite(o.cameras);
    const auto f = ForecastRecordings(p, OnTenTerabytes(p), builder.Take());
    ASSERT_TRUE(f) << f.error().message;
    ASSERT_TRUE(f->groups[0].step_day);
    EXPECT_EQ(*f->groups[0].step_day, o.first_day + step_day);
    EXPECT_NEAR(f->groups[0].step_percent, 50, 10);
  }
  EXPECT_FALSE(StepChange({10, 11, 9, 10, 12, 10, 9, 11, 10, 10}));
  EXPECT_FALSE(StepChange({10, 10, 10, 10, 10}));
}

// One camera ("cam"), a main stream planned at 4000 kbps kept 7 days and a
// sub-stream at 500 kbps kept 30 days, named as given, on 1000 GB usable.
struct DualStream {
  Project project;
  Plan plan;

  DualStream(const char* main_name, const char* sub_name) {
    Group group;
    group.name = "cam";
    group.cameras = 1;
    for (const auto& [name, kbps, days] :
         {std::tuple{main_name, 4000.0, 7.0}, std::tuple{sub_name, 500.0, 30.0}}) {
      Stream s;
      s.name = name;
      s.bitrate_kbps = kbps;
      s.retention_days = days;
      group.streams.push_back(s);
    }
    project.groups.push_back(group);
    project.storage.disk_size = 8;
    StorageChoice usable;
    usable.usable_bytes = 1000e9;
    plan = *Ask(project, Question::kTime, usable);
  }
};

// 18 days (16 whole ones) of the camera recording each named stream at its
// kbps all day; an empty name: rows that name no stream.
Recordings Recorded(const std::vector<std::pair<const char*, double>>& streams) {
  RecordingsBuilder builder;
  for (std::int64_t day = 20500; day < 20518; ++day) {
    for (const auto& [name, kbps] : streams) {
      builder.Add({"cam", name, day * 86400, (day + 1) * 86400, 0, kbps * 1000 / 8 * 86400, false});
    }
  }
  return builder.Take();
}

// Each recorded stream is held against its own planned stream, matched by
// name or, where the project names none, main to the first and sub to the
// second; otherwise the cameras are measured whole. Per stream the sub-stream
// at twice its plan is kept 1000 GB / (43.2 × 7 + 10.8 × 30 GB) = 1.59642
// times its 30 days; whole cameras, at 5000 of 4500 kbps, would say 1.93798.
TEST(Forecast, EachRecordedStreamIsMeasuredAgainstItsPlannedStream) {
  const double per_stream = 1000e9 / (43.2e9 * 7 + 10.8e9 * 30);
  const double whole = 1000e9 / ((43.2e9 * 7 + 5.4e9 * 30) * 5000 / 4500);
  struct Case {
    const char* name;
    const char* main_name;  // of the planned streams
    const char* sub_name;
    std::vector<std::pair<const char*, double>> recorded;
    StreamsMeasured measured;
    double factor;
    const char* unmatched;
  } cases[] = {
      {"main and sub",
       "",
       "",
       {{"main", 4000}, {"sub", 1000}},
       StreamsMeasured::kPerStream,
       per_stream,
       ""},
      {"named in the project",
       "hd",
       "low",
       {{"low", 1000}, {"hd", 4000}},
       StreamsMeasured::kPerStream,
       per_stream,
       ""},
      {"no stream names", "", "", {{"", 5000}}, StreamsMeasured::kWholeCameras, whole, ""},
      {"a stream of no plan",
       "",
       "",
       {{"main", 4000}, {"third", 1000}},
       StreamsMeasured::kUnmatched,
       whole,
       "third"},
      {"the project's names unmatched",
       "hd",
       "low",
       {{"main", 4000}, {"sub", 1000}},
       StreamsMeasured::kUnmatched,
       whole,
       "main"},
      {"partly named",
       "",
       "",
       {{"main", 4000}, {"", 1000}},
       StreamsMeasured::kPartlyNamed,
       whole,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DualStream site(c.main_name, c.sub_name);
    const auto f = ForecastRecordings(site.project, site.plan, Recorded(c.recorded));
    ASSERT_TRUE(f) << f.error().message;
    ASSERT_EQ(f->days, 16);
    const MeasuredGroup& m = f->groups.at(0);
    EXPECT_EQ(m.streams_measured, c.measured);
    EXPECT_EQ(m.unmatched_stream, c.unmatched);
    EXPECT_NEAR(f->factor_median, c.factor, 1e-9 * c.factor);
    EXPECT_NEAR(f->factor_p95, c.factor, 1e-9 * c.factor);
    EXPECT_NEAR(m.kept_median_days, 30 * c.factor, 1e-9 * 30 * c.factor);
    EXPECT_FALSE(f->miss_day);
    if (c.measured != StreamsMeasured::kPerStream) {
      EXPECT_TRUE(m.streams.empty());
      continue;
    }
    ASSERT_EQ(m.streams.size(), 2u);
    EXPECT_EQ(m.streams[0].stream, 0u);
    EXPECT_NEAR(m.streams[0].measured_bps, 4000e3, 1e-6);
    EXPECT_NEAR(m.streams[0].ratio, 1, 1e-12);
    EXPECT_NEAR(m.streams[0].kept_median_days, 7 * per_stream, 1e-9);
    EXPECT_EQ(m.streams[1].stream, 1u);
    EXPECT_EQ(m.streams[1].recorded, c.recorded[0].first == std::string("low") ? "low" : "sub");
    EXPECT_NEAR(m.streams[1].measured_bps, 1000e3, 1e-6);
    EXPECT_NEAR(m.streams[1].planned_bps, 500e3, 1e-6);
    EXPECT_NEAR(m.streams[1].ratio, 2, 1e-12);
    EXPECT_NEAR(m.streams[1].kept_median_days, 47.8927, 1e-4);
    EXPECT_NEAR(m.streams[1].kept_p95_days, 30 * per_stream, 1e-9);
    EXPECT_NEAR(m.ratio, 5000.0 / 4500, 1e-12);
    EXPECT_NEAR(m.excess_share, 1, 1e-12);
  }
}

// A planned stream without recordings stays at its plan: the main stream
// alone, at its plan, keeps the plan's factor.
TEST(Forecast, APlannedStreamNotRecordedStaysAtItsPlan) {
  const DualStream site("", "");
  const auto f = ForecastRecordings(site.project, site.plan, Recorded({{"main", 4000}}));
  ASSERT_TRUE(f) << f.error().message;
  const MeasuredGroup& m = f->groups.at(0);
  ASSERT_EQ(m.streams_measured, StreamsMeasured::kPerStream);
  ASSERT_EQ(m.streams.size(), 2u);
  EXPECT_EQ(m.streams[1].recorded, "");
  EXPECT_NEAR(m.streams[1].ratio, 1, 1e-12);
  EXPECT_NEAR(f->factor_median, site.plan.factor, 1e-9);
}

TEST(Confidence, TheEstimatesQuantiles) {
  const Estimate e =
      EstimateBitrate({"4MP", 2560, 1440, 15, Codec::kH265, 1, SceneActivity::kMedium});
  EXPECT_NEAR(EstimateAtConfidence(e, 50) / e.typical_kbps, 1, 1e-12);
  EXPECT_NEAR(EstimateAtConfidence(e, 95) / e.high_kbps, 1, 1e-9);
  EXPECT_NEAR(EstimateAtConfidence(e, 5) / e.low_kbps, 1, 1e-9);
  EXPECT_NEAR(NormalQuantile(0.9), 1.2815515655446004, 1e-12);
}

TEST(Confidence, SizingAtAConfidence) {
  const Project p = Example("estimated-bitrates.json");
  const auto typical = Ask(p, Question::kSize, {});
  AskOptions at90;
  at90.confidence_percent = 90;
  const auto high = Ask(p, Question::kSize, {}, at90);
  ASSERT_TRUE(typical && high);
  EXPECT_GT(high->needed_bytes, typical->needed_bytes);
  for (std::size_t i = 0; i < high->streams.size(); ++i) {
    const StreamResult& s = high->streams[i];
    EXPECT_EQ(s.at_confidence, s.estimate_used.has_value());
    if (!s.at_confidence) {
      EXPECT_EQ(s.video_kbps, typical->streams[i].video_kbps);  // given bitrates exact
    }
  }
  for (double bad : {0.0, 100.0, -5.0}) {
    AskOptions o;
    o.confidence_percent = bad;
    EXPECT_FALSE(Ask(p, Question::kSize, {}, o)) << bad;
  }
  StorageChoice disks;
  disks.disks = 4;
  EXPECT_FALSE(Ask(p, Question::kTime, disks, at90));
}

// A given bitrate with a stated spread: the median at 50%, the bitrate plus
// the spread at 95%, and only sizing at a confidence moves it.
TEST(Confidence, AGivenBitrateWithASpread) {
  EXPECT_NEAR(GivenAtConfidence(4000, 25, 50), 4000, 1e-9);
  EXPECT_NEAR(GivenAtConfidence(4000, 25, 95), 5000, 1e-9);
  EXPECT_NEAR(GivenAtConfidence(4000, 25, 5), 3200, 1e-9);  // 4000 / 1.25
  const Project p = Example("dual-stream-spread.json");
  ASSERT_TRUE(p.groups[0].streams[0].bitrate_spread_percent);
  AskOptions at90;
  at90.confidence_percent = 90;
  const auto plain = Ask(p, Question::kSize, {});
  const auto high = Ask(p, Question::kSize, {}, at90);
  ASSERT_TRUE(plain && high);
  EXPECT_EQ(plain->streams[0].video_kbps, 4000);
  EXPECT_FALSE(plain->streams[0].at_confidence);
  EXPECT_NEAR(high->streams[0].video_kbps, 4759.5434824711065, 1e-6);
  EXPECT_TRUE(high->streams[0].at_confidence);
  EXPECT_EQ(high->streams[1].video_kbps, 512);  // no spread: exact
  EXPECT_FALSE(high->streams[1].at_confidence);
}

}  // namespace
}  // namespace dravelin::plan
