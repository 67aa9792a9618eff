#include "plan/forecast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "plan/ask.h"
#include "plan/estimate.h"
#include "plan/project_file.h"
#include "tests/plan/recordings_generator.h"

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
  EXPECT_EQ(DayText(20000), "2024-10-04");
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
