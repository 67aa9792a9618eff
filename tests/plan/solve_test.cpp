/*
 * Tests the planner through Ask, largely against figures that can be worked out by hand, together
 * with the bitrate estimates and the readers of typed values. A project comes from JSON text read
 * by ReadProject or is generated from a seed; a StorageChoice then says what storage exists, and
 * the plan or error that comes back is compared. The questions also check one another: the disks
 * or bytes found by a size plan are fed back into time and bitrate, which must then keep the
 * configured retentions and bitrates. Tables of cases run under SCOPED_TRACE, so a failure names
 * its row.
 */
#include "plan/ask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>

#include "plan/estimate.h"
#include "plan/names.h"
#include "plan/recorders.h"
#include "plan/storage.h"
#include "plan/typed.h"
#include "project/project_file.h"
#include "text/value_text.h"

namespace dravelin::plan {
namespace {

// Many expectations below are derived from these numbers, so a change here moves them all.
// Entrances writes 16 x 4000 kbps = 64 Mbps without a break, and the yard peaks at 8 x 2000 kbps =
// 16 Mbps but averages a quarter of that, 4 Mbps.
const char kWarehouse[] = R"({
  "format": 1,
  "name": "Warehouse",
  "groups": [
    {"name": "Entrances", "cameras": 16,
     "streams": [{"bitrate_kbps": 4000, "recording": {"mode": "continuous"}, "retention_days": 30}]},
    {"name": "Yard", "cameras": 8,
     "streams": [{"bitrate_kbps": 2000, "recording": {"mode": "event", "activity_percent": 25}, "retention_days": 30}]}
  ],
  "storage": {"disk_tb": 8, "raid": "raid6", "max_disks_per_array": 8, "hot_spares": 1, "reserve_percent": 5}
})";

Project Warehouse() {
  auto p = ReadProject(kWarehouse);
  EXPECT_TRUE(p) << p.error().message;
  return *p;
}

// Leaves usable_bytes unset, because a choice that holds both a disk count and a usable size is
// refused. The count is of all disks, hot spares included.
StorageChoice Disks(std::int64_t n) {
  StorageChoice c;
  c.disks = n;
  return c;
}

TEST(WorkedExample, Size) {
  const auto plan = Ask(Warehouse(), Question::kSize, {});
  ASSERT_TRUE(plan) << plan.error().message;
  // 64 Mbps x 86,400 s / 8 bits = 691.2 GB a day. These are exact comparisons of doubles, so
  // reordering the planner's arithmetic can fail them by one last bit.
  EXPECT_EQ(plan->groups[0].daily_bytes, 691.2e9);
  EXPECT_EQ(plan->groups[1].daily_bytes, 43.2e9);
  // (691.2 + 43.2) GB a day x 30 days = 22.032 TB.
  EXPECT_EQ(plan->needed_bytes, 22.032e12);
  const Layout& l = *plan->layout;
  // With the 5 percent reserve an 8 TB disk holds 7.6 TB, and 22.032 / 7.6 = 2.9, so 3 data disks
  // are needed. RAID 6 adds 2 parity disks to make the array of 5, and the hot spare makes 6.
  EXPECT_EQ(l.data_disks, 3);
  EXPECT_EQ(l.arrays, 1);
  EXPECT_EQ(l.disks_per_array, 5);
  EXPECT_EQ(l.hot_spares, 1);
  EXPECT_EQ(l.total_disks, 6);
  // Raw size counts all 6 disks, parity and spare too, whereas the capacity below is 3 x 7.6 TB.
  EXPECT_EQ(l.raw_bytes, 48e12);
  EXPECT_EQ(plan->capacity_bytes, 22.8e12);
  // The average counts the yard at its 25 percent activity, 64 + 4 Mbps; the peak takes it as
  // recording at full rate, 64 + 16 Mbps.
  EXPECT_EQ(plan->average_bps, 68e6);
  EXPECT_EQ(plan->peak_bps, 80e6);
}

TEST(WorkedExample, TimeAndBitrateOnSixDisks) {
  const auto time = Ask(Warehouse(), Question::kTime, Disks(6));
  ASSERT_TRUE(time) << time.error().message;
  const auto bitrate = Ask(Warehouse(), Question::kBitrate, Disks(6));
  ASSERT_TRUE(bitrate) << bitrate.error().message;
  // Capacity over need, about 1.0349. Both questions scale by it: time stretches the 30 days and
  // bitrate raises the kbps, each holding the other fixed.
  const double factor = 22.8e12 / 22.032e12;
  for (int g = 0; g < 2; ++g) {
    SCOPED_TRACE(g);
    // Exact, and written in the same order as the planner must compute it; the line below checks
    // the same result against a rounded decimal figure, hence its tolerance.
    EXPECT_EQ(time->streams[g].result_retention_days, 30 * factor);
    EXPECT_NEAR(time->groups[g].result_retention_days, 31.0458, 5e-5);
  }
  EXPECT_NEAR(bitrate->streams[0].result_video_kbps, 4139.43, 5e-3);
  EXPECT_NEAR(bitrate->streams[1].result_video_kbps, 2069.72, 5e-3);
  EXPECT_EQ(bitrate->streams[0].result_video_kbps, 4000 * factor);
}

TEST(Recording, SharesOfTheTime) {
  // The recordings are filled by position, so a field inserted into Recording would shift the
  // values that follow it here.
  struct {
    const char* name;
    Recording recording;
    double share;
  } cases[] = {
      {"continuous", {}, 1},
      {"12 hours a day", {RecordingMode::kSchedule, 12.0, std::nullopt}, 0.5},
      {"working week",
       {RecordingMode::kSchedule, std::nullopt, std::array<double, 7>{12, 12, 12, 12, 12, 0, 0}},
       60.0 / 168},
      {"events", {RecordingMode::kEvent, std::nullopt, std::nullopt, 25}, 0.25},
      {"events with pre and post record",
       {RecordingMode::kEvent, std::nullopt, std::nullopt, 10, 5, 13, 20},
       0.1 + 20 * 18 / 3600.0},
      {"events at most all the time",
       {RecordingMode::kEvent, std::nullopt, std::nullopt, 90, 30, 30, 60},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(RecordedShare(c.recording), c.share);
  }
}

// Generated projects for the properties: a few groups of varied streams.
Project Generated(int seed) {
  // Everything below follows from the seed by arithmetic, with no random source, so the seed that
  // SCOPED_TRACE prints is enough to build a failing project again.
  Project p = Warehouse();
  p.groups.clear();
  for (int g = 0; g < 1 + seed % 4; ++g) {
    Group group;
    group.name = "G";
    group.name += std::to_string(g);
    group.cameras = 1 + (seed * 7 + g * 13) % 40;
    for (int s = 0; s < 1 + (seed + g) % 2; ++s) {
      Stream stream;
      stream.bitrate_kbps = 256 + ((seed * 31 + g * 17 + s * 5) % 60) * 100;
      stream.retention_days = 1 + (seed * 11 + g * 3 + s) % 90;
      // Only a second stream carries audio, so the seeds give projects with and without it. Audio
      // matters to the bitrate question, which changes the video and leaves the audio as it is.
      stream.audio_kbps = s == 1 ? 32 : 0;
      // A third of the seed and group combinations record on events, at 5 to 54 percent activity;
      // the others keep the default recording, which counts as continuous.
      if ((seed + g) % 3 == 1) {
        stream.recording.mode = RecordingMode::kEvent;
        stream.recording.activity_percent = 5 + (seed % 50);
      }
      group.streams.push_back(stream);
    }
    p.groups.push_back(group);
  }
  const RaidLevel levels[] = {RaidLevel::kNone,  RaidLevel::kRaid1,  RaidLevel::kRaid5,
                              RaidLevel::kRaid6, RaidLevel::kRaid10, RaidLevel::kRaid60};
  p.storage.raid = levels[seed % 6];
  // RAID 60 is built of sets, so it gets a set size of 5 and an array limit of 20, a whole number
  // of sets. The other levels have no sets and take 0, with array limits of 8 to 16 disks.
  p.storage.raid_set_size = p.storage.raid == RaidLevel::kRaid60 ? 5 : 0;
  p.storage.max_disks_per_array = p.storage.raid == RaidLevel::kRaid60 ? 20 : 8 + seed % 9;
  p.storage.disk_size = 2 + seed % 23;
  p.storage.hot_spares = seed % 3;
  p.storage.reserve_percent = seed % 10;
  // The fill target and the bays are set only on some seeds, so that plans with these options left
  // out are covered as well.
  if (seed % 4 == 0) {
    p.storage.fill_target_percent = 90;
  }
  if (seed % 5 == 0) {
    p.storage.bays_per_recorder = 24;
  }
  return p;
}

// Disks come in whole numbers and are grouped into arrays, so rounding could make a larger need
// come out with fewer of them. The test grows the need in small steps to look for such a drop.
TEST(Properties, MoreCamerasOrLongerRetentionNeverNeedFewerDisks) {
  for (int seed = 0; seed < 60; ++seed) {
    SCOPED_TRACE(seed);
    const Project base = Generated(seed);
    const auto before = Ask(base, Question::kSize, {});
    ASSERT_TRUE(before) << before.error().message;
    // Each step starts again from the base project and is compared with the base plan, not with
    // the step before: step 40 means 40 more cameras or 120 more days in one go. In a one-group
    // project both changes fall on the same group.
    for (int step = 1; step <= 40; ++step) {
      Project more = base;
      more.groups[0].cameras += step;
      Project longer = base;
      longer.groups.back().streams[0].retention_days += step * 3;
      for (const Project* p : {&more, &longer}) {
        const auto after = Ask(*p, Question::kSize, {});
        ASSERT_TRUE(after) << after.error().message;
        EXPECT_GE(after->layout->total_disks, before->layout->total_disks);
        EXPECT_GE(after->layout->data_disks, before->layout->data_disks);
      }
    }
  }
}

// Sizing rounds up to whole disks, so the capacity is at least the need and the time factor is at
// least 1. The comparison has no tolerance: a factor a hair below 1 would fail it.
TEST(Properties, TimeOnTheRecommendedDisksKeepsEveryRetention) {
  for (int seed = 0; seed < 200; ++seed) {
    SCOPED_TRACE(seed);
    const Project p = Generated(seed);
    const auto size = Ask(p, Question::kSize, {});
    ASSERT_TRUE(size) << size.error().message;
    // The total includes the hot spares, so the time question has to take them off again and
    // arrive at the same split into data, parity and spare disks. The check of data_disks below
    // holds the two layouts to that.
    const auto time = Ask(p, Question::kTime, Disks(size->layout->total_disks));
    ASSERT_TRUE(time) << time.error().message;
    EXPECT_EQ(time->layout->data_disks, size->layout->data_disks);
    for (const StreamResult& s : time->streams) {
      EXPECT_GE(s.result_retention_days, s.retention_days);
    }
  }
}

// Given exactly the bytes it needs, a project must come back unchanged, with no disk rounding in
// between. This ties the three questions to one formula for the need.
TEST(Properties, BitrateAtTheNeededStorageGivesBackTheBitrates) {
  for (int seed = 0; seed < 200; ++seed) {
    SCOPED_TRACE(seed);
    const Project p = Generated(seed);
    const auto size = Ask(p, Question::kSize, {});
    ASSERT_TRUE(size) << size.error().message;
    StorageChoice exact;
    exact.usable_bytes = size->needed_bytes;
    const auto bitrate = Ask(p, Question::kBitrate, exact);
    ASSERT_TRUE(bitrate) << bitrate.error().message;
    for (const StreamResult& s : bitrate->streams) {
      // Within four units in the last place and not exact, as the video rate is worked out around
      // a fixed audio part where a stream has audio. The retentions below are compared exactly,
      // since a size divided by itself is exactly 1.
      EXPECT_DOUBLE_EQ(s.result_video_kbps, s.video_kbps);
    }
    const auto time = Ask(p, Question::kTime, exact);
    ASSERT_TRUE(time) << time.error().message;
    for (const StreamResult& s : time->streams) {
      EXPECT_EQ(s.result_retention_days, s.retention_days);
    }
  }
}

TEST(Check, MeasuredWritesExplainAShortRetention) {
  Project p = Warehouse();
  // Entrances wrote 1105.92 GB a day: 6400 kbps per camera instead of 4000.
  p.groups[0].measured = Measurement{1105.92, 24, false};
  // With no storage given, check sizes the disks for the configured bitrates first, which gives
  // the 22.8 TB of the worked example, and then asks how long they last at the measured rate.
  const auto check = Ask(p, Question::kCheck, {});
  ASSERT_TRUE(check) << check.error().message;
  const MeasuredResult& m = *check->groups[0].measured;
  // 1105.92 GB in 24 hours is 102.4 Mbps, or 6400 kbps for each of the 16 cameras.
  EXPECT_DOUBLE_EQ(m.measured_kbps_per_camera, 6400);
  EXPECT_DOUBLE_EQ(m.planned_kbps_per_camera, 4000);
  EXPECT_DOUBLE_EQ(m.ratio, 1.6);
  // 22.8 TB over (1105.92 + 43.2) GB a day.
  const double days = 22.8e12 / (1105.92e9 + 43.2e9);
  EXPECT_DOUBLE_EQ(check->groups[0].result_retention_days, days);
  // 22.8 TB / 1149.12 GB a day is about 19.84 days, so the margin is about -10.16: a negative
  // margin means the planned retention is missed.
  EXPECT_DOUBLE_EQ(m.margin_days, days - 30);
  EXPECT_FALSE(check->groups[1].measured);

  // The flag makes the written amount that of one camera: 43.2 GB x 16 cameras is the planned
  // 691.2 GB, hence the ratio of 1 and the same days as in the time question on 6 disks.
  p.groups[0].measured = Measurement{691.2 / 16, 24, true};
  const auto per_camera = Ask(p, Question::kCheck, Disks(6));
  ASSERT_TRUE(per_camera) << per_camera.error().message;
  EXPECT_DOUBLE_EQ(per_camera->groups[0].measured->ratio, 1);
  EXPECT_DOUBLE_EQ(per_camera->groups[0].result_retention_days, 30 * 22.8e12 / 22.032e12);
}

// A measurement above the configured bitrate raises the peak to the
// measured average; one below it leaves the peak at the configured bitrate.
TEST(Check, ThePeakIsNeverBelowTheAverage) {
  struct {
    const char* name;
    double written_gb;  // by the 16 entrance cameras, in 24 hours
    double peak_mbps;   // of the group
  } cases[] = {
      {"above the plan", 1400, 1400e9 * 8 / 86400 / 1e6},  // 129.63 Mbps on 64 Mbps planned
      {"below the plan", 345.6, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project p = Warehouse();
    p.groups[0].measured = Measurement{c.written_gb, 24, false};
    const auto check = Ask(p, Question::kCheck, {});
    ASSERT_TRUE(check) << check.error().message;
    const GroupResult& g = check->groups[0];
    EXPECT_DOUBLE_EQ(g.average_bps, c.written_gb * 1e9 * 8 / 86400);
    EXPECT_DOUBLE_EQ(g.peak_bps, c.peak_mbps * 1e6);
    EXPECT_GE(g.peak_bps, g.average_bps);
    EXPECT_DOUBLE_EQ(check->peak_bps, g.peak_bps + 16e6);  // and the yard's 16 Mbps
  }
}

// Division and scaling by extreme values would yield zeros or infinities; each of these inputs
// must end in a worded error. The messages are compared in full, so singular and plural forms are
// part of what is tested.
TEST(Questions, ErrorsInsteadOfInfinities) {
  Project audio = Warehouse();
  // 1e6 kbps of audio from 16 cameras is 16 Gbps, about 172.8 TB a day, far over the 1 TB offered
  // before any video is counted.
  audio.groups[0].streams[0].audio_kbps = 1e6;
  StorageChoice small;
  small.usable_bytes = 1e12;
  Project unmeasured = Warehouse();
  Project tiny_disks = Warehouse();
  tiny_disks.storage.disk_size = 5e-324;  // the bitrate factor underflows to 0
  Project tiny_disks_audio = tiny_disks;
  tiny_disks_audio.groups[0].streams[0].audio_kbps = 64;
  Project single = Warehouse();
  single.storage.raid = RaidLevel::kNone;
  Project striped = Warehouse();
  striped.storage.raid = RaidLevel::kRaid0;
  striped.storage.hot_spares = 0;
  // The plans are computed while the table is being filled, ahead of the loop, so SCOPED_TRACE
  // covers the comparison and not the call to Ask.
  struct {
    const char* name;
    Expected<Plan> plan;
    const char* message;
  } cases[] = {
      {"audio larger than the storage", Ask(audio, Question::kBitrate, small),
       "the audio alone needs more than the storage holds"},
      {"no audio, factor underflowing", Ask(tiny_disks, Question::kBitrate, Disks(6)),
       "the storage is too small for any bitrate"},
      {"audio, factor underflowing", Ask(tiny_disks_audio, Question::kBitrate, Disks(6)),
       "the audio alone needs more than the storage holds"},
      {"no storage given", Ask(Warehouse(), Question::kTime, {}),
       "time needs the storage: give a number of disks or a usable size"},
      {"zero usable size", Ask(Warehouse(), Question::kTime, StorageChoice{std::nullopt, 0.0}),
       "usable size: must be more than 0 and at most 1000000000 TB"},
      {"too few disks", Ask(Warehouse(), Question::kTime, Disks(4)),
       "disks: 4 disks hold no RAID 6 array: it needs at least 4 disks, plus 1 hot spare"},
      {"one disk, all of it a spare", Ask(single, Question::kTime, Disks(1)),
       "disks: 1 disk holds no single-disk array: it needs at least 1 disk, plus 1 hot spare"},
      {"one disk for RAID 0", Ask(striped, Question::kTime, Disks(1)),
       "disks: 1 disk holds no RAID 0 array: it needs at least 2 disks, plus 0 hot spares"},
      {"nothing measured", Ask(unmeasured, Question::kCheck, {}),
       "check: no group has a measurement (\"measured\": written_gb, hours)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.plan);
    EXPECT_EQ(c.plan.error().message, c.message);
  }
}

TEST(Questions, EstimatedStreamsPlanWithTheChosenValue) {
  Project p = Warehouse();
  // A reference into p, so the edits below change the project that is asked about. Adding groups
  // or streams to p while it is in use could leave it dangling.
  Stream& s = p.groups[1].streams[0];
  s.bitrate_kbps.reset();
  s.estimate = EstimateInput{"1080p", 1920, 1080, 25, Codec::kH264, 1, SceneActivity::kMedium};
  const Estimate e = EstimateBitrate(*s.estimate);
  // The stream's own level wins over the project's, and the project's applies where the stream has
  // none; the last row sets them apart to show it.
  struct {
    std::optional<EstimateLevel> stream_level;
    EstimateLevel project_level;
    double kbps;
  } cases[] = {
      {std::nullopt, EstimateLevel::kTypical, e.typical_kbps},
      {std::nullopt, EstimateLevel::kHigh, e.high_kbps},
      {EstimateLevel::kLow, EstimateLevel::kHigh, e.low_kbps},
  };
  for (const auto& c : cases) {
    s.estimate_level = c.stream_level;
    p.estimate_level = c.project_level;
    const auto plan = Ask(p, Question::kSize, {});
    ASSERT_TRUE(plan) << plan.error().message;
    // Results list the streams of all groups in one sequence, so index 1 is the yard's stream,
    // after the single one of Entrances.
    EXPECT_EQ(plan->streams[1].video_kbps, c.kbps);
  }
  // A given bitrate overrides the estimate, which is still shown.
  s.bitrate_kbps = 1234;
  const auto plan = Ask(p, Question::kSize, {});
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->streams[1].video_kbps, 1234);
  EXPECT_FALSE(plan->streams[1].estimate_used);
  EXPECT_TRUE(plan->streams[1].estimate);
}

TEST(Estimate, PublishedModels) {
  // A typical of 0 stands for the geometric mean of low and high, computed in the loop. For
  // 1080p25 H.264 that is the root of 2133.8 x 7257.6, about 3935 kbps.
  struct {
    const char* name;
    EstimateInput input;
    double low, typical, high;
  } cases[] = {
      // Kush gauge 1920 x 1080 x 25 x 2 x 0.07 = 7257.6 kbps; fit (140 x 2.0736 + 19)
      // x 25^0.6 = 309.304 x 6.8986483 kbps.
      {"1080p25 H.264 medium",
       {"1080p", 1920, 1080, 25, Codec::kH264, 1, SceneActivity::kMedium},
       309.304 * std::pow(25.0, 0.6),
       0,
       7257.6},
      {"720p H.264 low activity halves the fit and the gauge",
       {"720p", 1280, 720, 25, Codec::kH264, 1, SceneActivity::kLow},
       (140 * 0.9216 + 19) * std::pow(25.0, 0.6) / 2,
       0,
       1612.8},
      {"1080p25 H.265 medium",
       {"1080p", 1920, 1080, 25, Codec::kH265, 1, SceneActivity::kMedium},
       (63 * 2.0736 + 45) * std::pow(25.0, 0.6),
       0,
       7257.6 * (63 * 2.0736 + 45) / 309.304},
      {"MJPEG ten times the gauge, a rank either side",
       {"4MP", 2560, 1440, 10, Codec::kMjpeg, 1, SceneActivity::kHigh},
       51609.6,
       103219.2,
       206438.4},
      {"smart codec factor scales all three",
       {"1080p", 1920, 1080, 25, Codec::kH264, 0.5, SceneActivity::kMedium},
       309.304 * std::pow(25.0, 0.6) / 2,
       0,
       7257.6 / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Estimate e = EstimateBitrate(c.input);
    // The tolerance is relative, one part in 10^9, since the values run from about 500 to over
    // 200,000 kbps.
    EXPECT_NEAR(e.low_kbps, c.low, c.low * 1e-9);
    EXPECT_NEAR(e.high_kbps, c.high, c.high * 1e-9);
    const double typical = c.typical != 0 ? c.typical : std::sqrt(c.low * c.high);
    EXPECT_NEAR(e.typical_kbps, typical, typical * 1e-9);
    EXPECT_EQ(e.input, c.input);
  }
}

TEST(Estimate, ResolutionNames) {
  // A width of 0 marks a text that must be refused. Letter case does not matter in either form, as
  // the rows with P, mp and X show.
  struct {
    const char* text;
    int width, height;
  } cases[] = {
      {"720p", 1280, 720},
      {"1080P", 1920, 1080},
      {"4mp", 2560, 1440},
      {"5MP", 2592, 1944},
      {"4K", 3840, 2160},
      {"2688x1520", 2688, 1520},
      {"640X480", 640, 480},
      {"1280\xC3\x97"
       "960",
       1280, 960},
      {"8x8", 0, 0},
      {"1920x", 0, 0},
      {"x1080", 0, 0},
      {"99999x10", 0, 0},
      {"1080i", 0, 0},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto size = ParseResolution(c.text);
    ASSERT_EQ(size.has_value(), c.width != 0);
    if (size) {
      EXPECT_EQ(size->width, c.width);
      EXPECT_EQ(size->height, c.height);
    }
  }
}

StorageChoice Usable(double bytes) {
  StorageChoice c;
  c.usable_bytes = bytes;
  return c;
}

// Each question takes the storage that fits it, and refuses the others with
// ErrorKind::kStorageChoice before it reads the project.
TEST(Questions, StorageChoiceFitsTheQuestion) {
  Project p = Warehouse();
  // Check refuses a project without a measurement, so one is needed for its rows to be answered.
  // It equals the planned 691.2 GB and leaves the capacity as it was.
  p.groups[0].measured = Measurement{691.2, 24, false};
  const StorageChoice none;
  // Giving both is refused in the same words for all four questions, size included, so this test
  // comes ahead of the one that turns down any storage for size.
  const StorageChoice both{6, 30e12};
  const std::string not_both = "give a number of disks or a usable size, not both";
  const std::string size_alone =
      "size finds the storage itself: a number of disks or a usable size does not apply";
  const auto needs = [](const char* question) {
    return std::string(question) + " needs the storage: give a number of disks or a usable size";
  };
  struct {
    Question question;
    const char* name;
    StorageChoice storage;
    std::string refusal;  // empty: answered
  } cases[] = {
      {Question::kSize, "size, no storage", none, ""},
      {Question::kSize, "size, disks", Disks(6), size_alone},
      {Question::kSize, "size, usable size", Usable(30e12), size_alone},
      {Question::kSize, "size, both", both, not_both},
      {Question::kTime, "time, no storage", none, needs("time")},
      {Question::kTime, "time, disks", Disks(6), ""},
      {Question::kTime, "time, usable size", Usable(30e12), ""},
      {Question::kTime, "time, both", both, not_both},
      {Question::kBitrate, "bitrate, no storage", none, needs("bitrate")},
      {Question::kBitrate, "bitrate, disks", Disks(6), ""},
      {Question::kBitrate, "bitrate, usable size", Usable(30e12), ""},
      {Question::kBitrate, "bitrate, both", both, not_both},
      {Question::kCheck, "check, no storage", none, ""},
      {Question::kCheck, "check, disks", Disks(6), ""},
      {Question::kCheck, "check, usable size", Usable(30e12), ""},
      {Question::kCheck, "check, both", both, not_both},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto plan = Ask(p, c.question, c.storage);
    if (!c.refusal.empty()) {
      ASSERT_FALSE(plan);
      EXPECT_EQ(plan.error().message, c.refusal);
      EXPECT_EQ(plan.error().kind, ErrorKind::kStorageChoice);
      continue;
    }
    ASSERT_TRUE(plan) << plan.error().message;
    EXPECT_EQ(plan->question, c.question);
    // The storage answered on: the given one, or the size plan's 6 disks;
    // a usable size with the fewest disks that hold it.
    ASSERT_TRUE(plan->layout);
    EXPECT_EQ(plan->usable_given, c.storage.usable_bytes.has_value());
    // Equal for a disk count. For a usable size the disks are rounded up: 30 TB at 7.6 TB a disk
    // takes 4 data disks, which hold 30.4 TB.
    EXPECT_GE(plan->layout->usable_bytes, plan->capacity_bytes);
    // Both the 6 disks given and the size plan come to 22.8 TB, so one fallback value serves all
    // the rows without a usable size.
    EXPECT_EQ(plan->capacity_bytes, c.storage.usable_bytes.value_or(22.8e12));
    EXPECT_EQ(plan->storage_from_size_plan,
              c.question == Question::kCheck && !c.storage.disks && !c.storage.usable_bytes);
  }
}

// A usable size is more than 0 and at most kMaxUsableBytes (10^9 TB).
TEST(Questions, UsableSizeLimits) {
  const std::string refusal = "usable size: must be more than 0 and at most 1000000000 TB";
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  struct {
    const char* name;
    double bytes;
    bool accepted;
  } cases[] = {
      {"the largest", kMaxUsableBytes, true},
      {"the next double above", std::nextafter(kMaxUsableBytes, kInfinity), false},
      {"one byte", 1, true},
      {"zero", 0, false},
      {"negative", -1e12, false},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), false},
      {"infinite", kInfinity, false},
  };
  for (const Question question : {Question::kTime, Question::kBitrate, Question::kCheck}) {
    Project p = Warehouse();
    p.groups[1].measured = Measurement{43.2, 24, false};
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(KeyOf(question)) + ", " + c.name);
      const auto plan = Ask(p, question, Usable(c.bytes));
      if (c.accepted) {
        ASSERT_TRUE(plan) << plan.error().message;
        EXPECT_EQ(plan->capacity_bytes, c.bytes);
        EXPECT_TRUE(plan->usable_given);
        // The fewest disks that hold it, where any number of disks can.
        EXPECT_EQ(plan->layout.has_value(), c.bytes < kMaxUsableBytes);
        if (plan->layout) {
          EXPECT_GE(plan->layout->usable_bytes, c.bytes);
        }
      } else {
        ASSERT_FALSE(plan);
        EXPECT_EQ(plan.error().message, refusal);
        // A value out of range, not a storage that does not fit the question.
        EXPECT_EQ(plan.error().kind, ErrorKind::kValue);
        EXPECT_EQ(plan.error().path, "usable size");
        // Rule and limit are the same on both sides of the range, so zero and negative sizes
        // report the upper limit too.
        EXPECT_EQ(plan.error().rule, "at_most");
        EXPECT_EQ(plan.error().limit, kMaxUsableBytes);
      }
    }
  }
}

// A check on a usable size: the capacity is that size, and every
// retention scales by the size over the need at the measured rates. A
// measured group's bytes spread over its streams at their planned shares,
// and a stream whose measured average passes its configured bitrate peaks
// at that average. The group keeps its longest stream's retention.
TEST(Check, OnAUsableSizeStreamsKeepTheirShares) {
  Project p;
  p.name = "Shares";
  p.storage = Warehouse().storage;
  Group g;
  g.name = "Two streams";
  g.cameras = 2;
  Stream main;
  main.bitrate_kbps = 1000;
  main.retention_days = 10;
  // Copied from main after its bitrate is set, so both streams run at 1000 kbps and differ in
  // recording and retention alone.
  Stream events = main;
  events.recording.mode = RecordingMode::kEvent;
  events.recording.activity_percent = 25;
  events.retention_days = 40;
  g.streams = {events, main};  // the longest retention first
  // Planned 2 x (1000 + 250) kbps = 2.5 Mbps; measured 54 GB a day = 5 Mbps.
  g.measured = Measurement{54, 24, false};
  p.groups = {g};
  Group unmeasured = g;
  unmeasured.name = "Unmeasured";
  unmeasured.measured.reset();
  p.groups.push_back(unmeasured);
  // Measured: 10.8 + 43.2 GB a day, kept 40 and 10 days: 864 GB;
  // unmeasured: 5.4 + 21.6 GB a day: 432 GB. Twice the need in all.
  const double need = 864e9 + 432e9;
  // Asking for twice the need makes the factor exactly 2, so each retention simply doubles and any
  // group or stream that is weighted wrongly shows up.
  const auto plan = Ask(p, Question::kCheck, Usable(2 * need));
  ASSERT_TRUE(plan) << plan.error().message;
  EXPECT_TRUE(plan->usable_given);
  EXPECT_FALSE(plan->storage_from_size_plan);
  EXPECT_EQ(plan->capacity_bytes, 2 * need);
  EXPECT_DOUBLE_EQ(plan->needed_bytes, need);
  EXPECT_DOUBLE_EQ(plan->factor, 2);
  struct {
    double average_mbps, peak_mbps, daily_gb, retention_days;
  } streams[] = {
      {1, 2, 10.8, 80},  // twice its 0.5 Mbps: the peak stays at 2 Mbps
      {4, 4, 43.2, 20},  // twice its 2 Mbps: the peak is the average
      {0.5, 2, 5.4, 80},
      {2, 2, 21.6, 20},
  };
  // Must be an assertion that stops the test, since the loop indexes the table by the plan's
  // stream count.
  ASSERT_EQ(plan->streams.size(), std::size(streams));
  for (std::size_t i = 0; i < plan->streams.size(); ++i) {
    SCOPED_TRACE(i);
    const StreamResult& s = plan->streams[i];
    EXPECT_DOUBLE_EQ(s.average_bps, streams[i].average_mbps * 1e6);
    EXPECT_DOUBLE_EQ(s.peak_bps, streams[i].peak_mbps * 1e6);
    EXPECT_DOUBLE_EQ(s.daily_bytes, streams[i].daily_gb * 1e9);
    EXPECT_DOUBLE_EQ(s.result_retention_days, streams[i].retention_days);
    // Stored bytes follow the resulting retention, not the planned one. Summed over the streams
    // they fill the capacity: 864 + 864 + 432 + 432 GB = 2592 GB, twice the 1296 GB of need.
    EXPECT_DOUBLE_EQ(s.stored_bytes, s.daily_bytes * s.result_retention_days);
  }
  struct {
    double peak_mbps;
    bool measured;
  } groups[] = {{6, true}, {4, false}};
  for (std::size_t i = 0; i < plan->groups.size(); ++i) {
    SCOPED_TRACE(plan->groups[i].name);
    const GroupResult& r = plan->groups[i];
    EXPECT_EQ(r.retention_days, 40);
    EXPECT_DOUBLE_EQ(r.result_retention_days, 80);
    EXPECT_DOUBLE_EQ(r.peak_bps, groups[i].peak_mbps * 1e6);
    ASSERT_EQ(r.measured.has_value(), groups[i].measured);
  }
  const MeasuredResult& m = *plan->groups[0].measured;
  EXPECT_DOUBLE_EQ(m.measured_kbps_per_camera, 2500);
  EXPECT_DOUBLE_EQ(m.planned_kbps_per_camera, 1250);
  EXPECT_DOUBLE_EQ(m.ratio, 2);
  // 80 days against the 40 planned for the longest stream.
  EXPECT_DOUBLE_EQ(m.margin_days, 40);
  EXPECT_DOUBLE_EQ(plan->peak_bps, 10e6);
  EXPECT_DOUBLE_EQ(plan->average_bps, 7.5e6);
}

TEST(Questions, ReadDiskCount) {
  struct {
    const char* text;
    std::int64_t disks;  // 0: refused
  } cases[] = {
      {"6", 6},
      {"1", 1},
      {"10000001", 10000001},
      {"0", 0},
      {"-3", 0},
      {"2.5", 0},
      {"", 0},
      {" 6", 0},
      {"6 ", 0},
      {"+6", 0},
      {"1e3", 0},
      {"0x10", 0},
      {"99999999999999999999", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto disks = ReadDiskCount(c.text);
    if (c.disks > 0) {
      ASSERT_TRUE(disks) << disks.error().message;
      EXPECT_EQ(*disks, c.disks);
    } else {
      ASSERT_FALSE(disks);
      EXPECT_EQ(disks.error().message,
                "\"" + std::string(c.text) + "\" is not a whole number of disks more than 0");
    }
  }
}

TEST(Questions, ReadUsableSize) {
  // The text's problems, the range of a usable size, and the value in
  // bytes (exact: the number read times the unit).
  struct {
    const char* text;
    double unit;
    TypedProblem problem;
    double bytes;
  } cases[] = {
      {"80", 1e12, TypedProblem::kNone, 80e12},
      {"+.5", 1e12, TypedProblem::kNone, 0.5e12},
      {"2", 0x1p40, TypedProblem::kNone, 0x1p41},
      {"1e9", 1e12, TypedProblem::kNone, kMaxUsableBytes},
      {"2e9", 1e12, TypedProblem::kTooLarge, 2e21},
      {"1e400", 1e12, TypedProblem::kTooLarge, std::numeric_limits<double>::infinity()},
      {"0", 1e12, TypedProblem::kTooSmall, 0},
      {"1e-400", 1e12, TypedProblem::kTooSmall, 0},
      {"-5", 1e12, TypedProblem::kNegative, 0},
      {"-0", 1e12, TypedProblem::kNegative, 0},
      {"4,5", 1e12, TypedProblem::kNotANumber, 0},
      {" 4", 1e12, TypedProblem::kNotANumber, 0},
      {"", 1e12, TypedProblem::kNotANumber, 0},
      {"inf", 1e12, TypedProblem::kNotANumber, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TypedNumber size = ReadUsableSize(c.text, c.unit);
    EXPECT_EQ(size.problem, c.problem);
    // The value is compared only where a number was read and is reported; for the other problems
    // the table's 0 is a filler.
    if (c.problem == TypedProblem::kNone || c.problem == TypedProblem::kTooLarge ||
        c.problem == TypedProblem::kTooSmall) {
      EXPECT_EQ(size.value, c.bytes);
    }
  }
  // At the length limit the text is still read as a number and fails on its size; one character
  // more and it is refused for its length. The limit itself is thus allowed.
  EXPECT_EQ(ReadUsableSize(std::string(text::kFieldTextLimit, '1'), 1).problem,
            TypedProblem::kTooLarge);
  EXPECT_EQ(ReadUsableSize(std::string(text::kFieldTextLimit + 1, '1'), 1).problem,
            TypedProblem::kTooLong);
  EXPECT_EQ(UsableSizeError("0", TypedProblem::kTooSmall), "\"0\" is not a size more than 0");
  EXPECT_EQ(UsableSizeError("x", TypedProblem::kNotANumber), "\"x\" is not a size more than 0");
  EXPECT_EQ(UsableSizeError("2e9", TypedProblem::kTooLarge),
            "\"2e9\" is more than the largest usable size, 1000000000 TB");
}

TEST(Questions, ReadConfidence) {
  // More than 0 and less than 100, to the nearest double; Ask takes every
  // confidence that is read.
  struct {
    const char* text;
    double percent;  // 0: refused
  } cases[] = {
      {"90", 90}, {"99.9", 99.9}, {"1e-3", 1e-3}, {"+50", 50}, {"99.99999999", 99.99999999},
      {"0", 0},   {"100", 0},     {"-5", 0},      {"1e2", 0},  {"90%", 0},
      {" 90", 0}, {"", 0},        {"nan", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Expected<double> percent = ReadConfidence(c.text);
    if (c.percent > 0) {
      ASSERT_TRUE(percent) << percent.error().message;
      EXPECT_EQ(*percent, c.percent);
      // Links the reader to the test for confidence values, so that the two cannot drift apart
      // over which percentages count.
      EXPECT_TRUE(IsConfidence(*percent));
    } else {
      ASSERT_FALSE(percent);
      EXPECT_EQ(
          percent.error().message,
          "\"" + std::string(c.text) + "\" is not a percentage more than 0 and less than 100");
    }
  }
}

// A site of `groups` groups of `cameras` cameras at 1000 kbps, on 20 TB
// disks each on its own; `more` adds keys (a recorder model, bays).
Project RecorderSite(int groups, std::int64_t cameras, const std::string& more) {
  std::string text = R"({"format": 1, "name": "Site", "groups": [)";
  for (int g = 0; g < groups; ++g) {
    text += g == 0 ? "" : ",";
    text += R"({"name": "G)" + std::to_string(g) + R"(", "cameras": )" + std::to_string(cameras) +
            R"(, "measured": {"written_gb": 10, "hours": 24, "per_camera": true},)" +
            R"( "streams": [{"bitrate_kbps": 1000, "recording": {"mode": "continuous"},)" +
            R"( "retention_days": 1}]})";
  }
  // The storage object and the outer object are left open here, so `more` has to close both. It
  // may first add storage keys, or close storage and add a recorder beside it.
  text += R"(], "storage": {"disk_tb": 20, "raid": "none", "max_disks_per_array": 1)" + more;
  auto p = ReadProject(text);
  // An ASSERT macro cannot be used in a function that returns a value, so a failed read is
  // recorded and an empty project returned for the test to go on with.
  EXPECT_TRUE(p) << p.error().message;
  return p ? *p : Project{};
}

// A plan has at most kMaxRecorders recorders, counted before they are
// built: the cameras' recorders of a recorder model, and the recorders of
// bays_per_recorder without a model that a given number of disks fills. At
// the limit, one below, one above, and the counts of a hostile file (8
// groups of 100,000 cameras, one camera a recorder; ten million disks, one
// a recorder). With a model, disks go only into the cameras' recorders:
// more than their bays hold is refused.
TEST(Questions, RecorderLimit) {
  const std::string refusal = "the plan needs more than 10000 recorders";
  const std::string one_camera = R"(}, "recorder": {"max_cameras": 1}})";
  const std::string one_bay = R"(}, "recorder": {"max_cameras": 4, "bays": 1}})";
  const std::string bays_only = R"(, "bays_per_recorder": 1}})";
  // Four cameras fit one recorder of this model, which has a single bay, so the site takes exactly
  // one disk. Its sibling has no model, and there each disk fills a recorder of its own.
  const Project four = RecorderSite(1, 4, one_bay);
  const Project four_in_bays = RecorderSite(1, 4, bays_only);
  struct {
    const char* name;
    Project project;
    Question question;
    std::int64_t disks;      // 0: size finds them
    std::int64_t recorders;  // 0: refused
  } cases[] = {
      {"cameras: one below", RecorderSite(1, kMaxRecorders - 1, one_camera), Question::kSize, 0,
       kMaxRecorders - 1},
      {"cameras: at the limit", RecorderSite(1, kMaxRecorders, one_camera), Question::kSize, 0,
       kMaxRecorders},
      {"cameras: one above", RecorderSite(1, kMaxRecorders + 1, one_camera), Question::kSize, 0, 0},
      {"cameras: 8 groups of 100,000", RecorderSite(8, 100'000, one_camera), Question::kSize, 0, 0},
      {"disks: in the bays", four, Question::kTime, 1, 1},
      {"disks: bitrate in the bays", four, Question::kBitrate, 1, 1},
      {"disks: check in the bays", four, Question::kCheck, 1, 1},
      {"bays only: at the limit", four_in_bays, Question::kTime, kMaxRecorders, kMaxRecorders},
      {"bays only: one above", four_in_bays, Question::kTime, kMaxRecorders + 1, 0},
      {"bays only: the most disks", four_in_bays, Question::kTime, kMaxDisks, 0},
  };
  // 10,001 disks would pass the recorder limit too, but with a model the count of recorders comes
  // from the cameras. The error must therefore name the full bays and not the limit.
  for (const std::int64_t disks : {std::int64_t{2}, kMaxRecorders + 1, kMaxDisks}) {
    SCOPED_TRACE("disks beyond the bays: " + std::to_string(disks));
    const auto plan = Ask(four, Question::kTime, Disks(disks));
    ASSERT_FALSE(plan);
    EXPECT_EQ(plan.error().message,
              "disks: " + std::to_string(disks) +
                  " disks are more than the 1 recorder's 1 bays each hold (1)");
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto plan = Ask(c.project, c.question, c.disks > 0 ? Disks(c.disks) : StorageChoice{});
    if (c.recorders == 0) {
      ASSERT_FALSE(plan);
      EXPECT_EQ(plan.error().message, refusal);
      continue;
    }
    ASSERT_TRUE(plan) << plan.error().message;
    // With a model the recorders are built and listed one by one; without one only their number is
    // kept, in the layout.
    if (c.project.recorder) {
      ASSERT_TRUE(plan->recorders);
      EXPECT_EQ(static_cast<std::int64_t>(plan->recorders->list.size()), c.recorders);
    } else {
      EXPECT_EQ(plan->layout->recorders, c.recorders);
    }
  }
}

}  // namespace
}  // namespace dravelin::plan
