#include "plan/recorder_site.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "plan/ask.h"
#include "plan/forecast.h"
#include "plan/limit.h"
#include "plan/names.h"
#include "plan/storage.h"
#include "project/project_file.h"
#include "recordings/recordings.h"

namespace dravelin::plan {
namespace {

Project TwoRecorders() {
  const auto p =
      ReadProjectFile(std::filesystem::path(DRAVELIN_PLAN_EXAMPLES) / "two-recorders.json");
  EXPECT_TRUE(p) << p.error().message;
  return p ? *p : Project{};
}

StorageChoice Disks(std::int64_t n) {
  StorageChoice c;
  c.disks = n;
  return c;
}

std::vector<std::int64_t> DisksOf(const Plan& plan) {
  std::vector<std::int64_t> disks;
  for (const RecorderResult& r : plan.recorders->list) {
    disks.push_back(r.disks);
  }
  return disks;
}

// What holds on every recorder site, whatever the question: the storage
// block is the recorders' sum, each recorder's recordings fit its own
// usable storage, the site's factor is the smallest recorder's (size: the
// site's usable over its need), and every stream keeps at least the site's
// factor times its target.
void ExpectOneSetOfFigures(const Plan& plan) {
  ASSERT_TRUE(plan.recorders);
  ASSERT_TRUE(plan.layout);
  std::int64_t disks = 0;
  std::int64_t spares = 0;
  double usable = 0;
  double smallest = plan.recorders->list.at(0).factor;
  for (const RecorderResult& r : plan.recorders->list) {
    disks += r.disks;
    spares += r.hot_spares;
    usable += r.usable_bytes;
    smallest = std::min(smallest, r.factor);
    EXPECT_TRUE(AtMost(r.stored_bytes, r.usable_bytes)) << r.stored_bytes << " " << r.usable_bytes;
    EXPECT_GT(r.usable_bytes, 0);
  }
  EXPECT_EQ(plan.layout->total_disks, disks);
  EXPECT_EQ(plan.layout->hot_spares, spares);
  EXPECT_EQ(plan.recorders->disks, disks);
  EXPECT_DOUBLE_EQ(plan.capacity_bytes, usable);
  if (plan.question == Question::kSize) {
    EXPECT_DOUBLE_EQ(plan.factor, plan.capacity_bytes / plan.needed_bytes);
  } else {
    EXPECT_EQ(plan.factor, smallest);
    EXPECT_EQ(plan.recorders->list[plan.recorders->factor_recorder].factor, smallest);
  }
  if (plan.question == Question::kTime) {
    for (const StreamResult& s : plan.streams) {
      EXPECT_GE(s.result_retention_days, s.retention_days * plan.factor * (1 - 1e-12));
    }
  }
  if (plan.cost) {
    EXPECT_EQ(plan.cost->disks, disks + plan.recorders->shelf_spares);
    EXPECT_EQ(plan.cost->recorders, static_cast<std::int64_t>(plan.recorders->list.size()));
  }
}

// The two-recorder site: 16 cameras at 8000 kbps and 16 at 2000 kbps, a
// recorder each, RAID 6 of 16 TB with a hot spare per recorder. Every
// question answers recorder by recorder: size recommends 6 and 5 disks,
// 11 disks given go there too, and each recorder's cameras keep what its
// own disks hold.
TEST(RecorderSite, EveryQuestionFollowsTheRecorders) {
  const Project p = TwoRecorders();
  struct {
    const char* name;
    Question question;
    StorageChoice storage;
    std::vector<std::int64_t> disks;
    std::size_t factor_recorder;
    double factor;
  } cases[] = {
      // Usable 48 and 32 TB over needs of 41.472 and 10.368 TB.
      {"size", Question::kSize, {}, {6, 5}, 0, 80 / 51.84},
      {"time on 11 disks", Question::kTime, Disks(11), {6, 5}, 0, 48 / 41.472},
      {"bitrate on 11 disks", Question::kBitrate, Disks(11), {6, 5}, 0, 48 / 41.472},
      // Gates measured at 8800 kbps a camera: 45.6192 TB in 30 days.
      {"check on the size plan's disks", Question::kCheck, {}, {6, 5}, 0, 48 / 45.6192},
      // 20 disks: the first recorder's factor stays the smaller.
      {"time on 20 disks", Question::kTime, Disks(20), {14, 6}, 0, 176 / 41.472},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto plan = Ask(p, c.question, c.storage);
    ASSERT_TRUE(plan) << plan.error().message;
    ExpectOneSetOfFigures(*plan);
    EXPECT_EQ(DisksOf(*plan), c.disks);
    for (const RecorderResult& r : plan->recorders->list) {
      EXPECT_EQ(r.hot_spares, 1);
    }
    EXPECT_EQ(plan->recorders->factor_recorder, c.factor_recorder);
    EXPECT_NEAR(plan->factor, c.factor, 1e-12 * c.factor);
  }
  // On 11 disks the second recorder's cameras keep 30 x 32 / 10.368 days,
  // not the first recorder's factor.
  const auto time = Ask(p, Question::kTime, Disks(11));
  ASSERT_TRUE(time);
  EXPECT_NEAR(time->streams[1].result_retention_days, 30 * 32 / 10.368, 1e-9);
}

// Each recorder's disks work its own cameras' writes: the first recorder
// writes 128 Mbps onto 3 data disks, 168.192 TB a year each, above a
// rating of 150 that the site's average (126 TB) would hide; the warning
// names that recorder.
TEST(RecorderSite, WorkloadIsEachRecordersOwn) {
  const auto plan = Ask(TwoRecorders(), Question::kSize, {});
  ASSERT_TRUE(plan);
  ASSERT_TRUE(plan->workload);
  const Workload& w = *plan->workload;
  ASSERT_EQ(w.loads.size(), 2u);
  EXPECT_NEAR(w.loads[0].per_disk_bytes_per_year, 128e6 / 8 * 365 * 86400 / 3, 1);
  EXPECT_EQ(w.loads[0].data_disks, 3);
  EXPECT_EQ(w.busiest, 0u);
  EXPECT_NEAR(w.percent, 112.128, 1e-9);
  ASSERT_EQ(plan->warnings.size(), 1u);
  EXPECT_EQ(plan->warnings[0].kind, WarningKind::kWorkload);
  EXPECT_EQ(plan->warnings[0].index, 0u);
  // Each recorder's arrays with the spare that starts their rebuilds.
  ASSERT_TRUE(plan->risk);
  for (const ArrayRiskResult& a : plan->risk->arrays) {
    ASSERT_TRUE(a.recorder);
    EXPECT_EQ(a.spare_covered_failures, 1);
  }
}

// Disks into recorders: each first one array and its spares, then where
// the usable over the need is the smallest, within the bays; too few or
// too many disks are refused.
TEST(RecorderSite, PlaceDisks) {
  Storage raid6;
  raid6.disk_size = 16;
  raid6.raid = RaidLevel::kRaid6;
  raid6.max_disks_per_array = 16;
  raid6.hot_spares = 1;
  raid6.bays_per_recorder = 16;
  Storage mirrors = raid6;
  mirrors.raid = RaidLevel::kRaid1;
  mirrors.hot_spares = 0;
  mirrors.bays_per_recorder.reset();
  struct {
    const char* name;
    Storage storage;
    std::vector<double> needs;
    std::int64_t disks;
    std::vector<std::int64_t> counts;  // empty: refused with `error`
    const char* error;
  } cases[] = {
      {"the least each", raid6, {4, 1}, 10, {5, 5}, ""},
      {"one more to the larger need", raid6, {4, 1}, 11, {6, 5}, ""},
      {"in proportion", raid6, {4, 1}, 20, {14, 6}, ""},
      {"equal needs, the first of equals first", raid6, {1, 1}, 11, {6, 5}, ""},
      {"all bays", raid6, {4, 1}, 32, {16, 16}, ""},
      {"mirrors take pairs; the odd disk unused", mirrors, {1, 1}, 5, {3, 2}, ""},
      {"too few",
       raid6,
       {4, 1},
       9,
       {},
       "disks: 9 disks are too few for 2 recorders: each needs at least 5 disks (one RAID 6 "
       "array and 1 hot spare)"},
      {"more than the bays",
       raid6,
       {4, 1},
       33,
       {},
       "disks: 33 disks are more than the 2 recorders' 16 bays each hold (32)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto layouts = PlaceDisks(c.storage, c.needs, c.disks);
    if (c.counts.empty()) {
      ASSERT_FALSE(layouts);
      EXPECT_EQ(layouts.error().message, c.error);
      continue;
    }
    ASSERT_TRUE(layouts) << layouts.error().message;
    std::vector<std::int64_t> counts;
    for (const Layout& l : *layouts) {
      counts.push_back(l.total_disks);
      EXPECT_GE(l.hot_spares, c.storage.hot_spares);
    }
    EXPECT_EQ(counts, c.counts);
  }
}

// An existing site states each recorder's disks: the same answer as the
// same disks placed from a total, and one disk more in any recorder never
// shortens any retention. A list for another number of recorders, or a
// count that holds no array, is refused.
TEST(RecorderSite, StatedDisksPerRecorder) {
  Project p = TwoRecorders();
  p.recorder->disks = {6, 5};
  const auto stated = Ask(p, Question::kTime, {});
  const auto placed = Ask(TwoRecorders(), Question::kTime, Disks(11));
  ASSERT_TRUE(stated) << stated.error().message;
  ASSERT_TRUE(placed);
  ExpectOneSetOfFigures(*stated);
  EXPECT_EQ(stated->factor, placed->factor);
  EXPECT_EQ(stated->streams[1].result_retention_days, placed->streams[1].result_retention_days);

  std::mt19937 random(29);
  for (int round = 0; round < 40; ++round) {
    const std::vector<std::int64_t> base = {5 + static_cast<std::int64_t>(random() % 11),
                                            5 + static_cast<std::int64_t>(random() % 11)};
    p.recorder->disks = base;
    const auto before = Ask(p, Question::kTime, {});
    ASSERT_TRUE(before);
    for (std::size_t r = 0; r < base.size(); ++r) {
      p.recorder->disks = base;
      ++p.recorder->disks[r];
      const auto after = Ask(p, Question::kTime, {});
      ASSERT_TRUE(after);
      for (std::size_t s = 0; s < after->streams.size(); ++s) {
        EXPECT_GE(after->streams[s].result_retention_days,
                  before->streams[s].result_retention_days);
      }
    }
  }

  p.recorder->disks = {6, 5, 5};
  auto refused = Ask(p, Question::kTime, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message,
            "recorder.disks: gives the disks of 3 recorders, but the site has 2");
  p.recorder->disks = {6, 3};
  refused = Ask(p, Question::kTime, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message.rfind("recorder.disks[1]: disks: 3 disks hold no RAID 6", 0),
            0u)
      << refused.error().message;
}

// A usable size: shared in proportion to the recorders' needs, each share
// held by the fewest disks in its bays, which the cost counts.
TEST(RecorderSite, UsableSizeSharedByNeed) {
  StorageChoice usable;
  usable.usable_bytes = 60e12;
  const auto plan = Ask(TwoRecorders(), Question::kTime, usable);
  ASSERT_TRUE(plan) << plan.error().message;
  ExpectOneSetOfFigures(*plan);
  EXPECT_DOUBLE_EQ(plan->recorders->list[0].usable_bytes, 48e12);
  EXPECT_DOUBLE_EQ(plan->recorders->list[1].usable_bytes, 12e12);
  EXPECT_EQ(DisksOf(*plan), (std::vector<std::int64_t>{6, 5}));
  ASSERT_TRUE(plan->cost);
  // Every retention scales alike when the usable size follows the needs.
  EXPECT_NEAR(plan->streams[0].result_retention_days, plan->streams[1].result_retention_days, 1e-9);
}

// The check of recordings on a recorder site: each recorder's storage fills
// with its own cameras' recordings, so the site's factor is the smallest
// recorder's. Halls record at 4 times their plan (8000 kbps): recorder 2's
// 32 TB against 41.472 TB is 0.771605, where one storage for the site (80
// TB against 82.944) would say 0.964506. Without a storage each recorder
// has the disks that size recommends for it (6 and 5).
TEST(RecorderSite, RecordingsForecastRecorderByRecorder) {
  Project p = TwoRecorders();
  p.groups[0].camera_names = {"gate1"};
  p.groups[1].camera_names = {"hall1"};
  std::ostringstream csv;
  csv << "camera,start,end,bytes\n";
  const std::int64_t first = 20514 * std::int64_t{86400};
  for (int day = 0; day < 14; ++day) {
    const std::int64_t start = first + day * std::int64_t{86400};
    for (const char* camera : {"gate1", "hall1"}) {
      csv << camera << "," << start << "," << start + 86400 << ",86400000000\n";
    }
  }
  std::istringstream in(csv.str());
  const auto recordings = ReadRecordingsCsv(in);
  ASSERT_TRUE(recordings) << recordings.error().message;
  const auto plan = Ask(p, Question::kCheck, {},
                        {.confidence_percent = std::nullopt, .recordings = &*recordings});
  ASSERT_TRUE(plan) << plan.error().message;
  EXPECT_EQ(DisksOf(*plan), (std::vector<std::int64_t>{6, 5}));
  EXPECT_TRUE(plan->storage_from_size_plan);
  // A check, whose figures are time's at the planned rates.
  EXPECT_EQ(plan->question, Question::kCheck);
  EXPECT_EQ(FiguresOf(*plan), Question::kTime);
  // Recordings answer a check only.
  for (const Question other : {Question::kSize, Question::kTime, Question::kBitrate}) {
    const StorageChoice storage =
        other == Question::kSize ? StorageChoice{} : StorageChoice{.disks = 12, .usable_bytes = {}};
    const auto refused =
        Ask(p, other, storage, {.confidence_percent = std::nullopt, .recordings = &*recordings});
    ASSERT_FALSE(refused) << KeyOf(other);
    EXPECT_EQ(refused.error().message, "recordings are for check only");
  }
  ASSERT_TRUE(plan->forecast);
  EXPECT_NEAR(plan->forecast->factor_median, 32 / 41.472, 1e-12);
  EXPECT_NEAR(plan->forecast->factor_p95, 32 / 41.472, 1e-12);

  // An existing site's stated disks are the storage instead.
  p.recorder->disks = {6, 10};
  const auto stated = Ask(p, Question::kCheck, {},
                          {.confidence_percent = std::nullopt, .recordings = &*recordings});
  ASSERT_TRUE(stated) << stated.error().message;
  EXPECT_EQ(DisksOf(*stated), (std::vector<std::int64_t>{6, 10}));
  EXPECT_FALSE(stated->storage_from_size_plan);
  // Recorder 2: a RAID 6 of 9 and a spare, 112 TB; recorder 1 the smaller.
  EXPECT_NEAR(stated->forecast->factor_median, 48 / 41.472, 1e-12);
}

// Random small sites: the figures agree on every question, and no recorder
// without disks keeps recordings.
TEST(RecorderSite, RandomSitesKeepOneSetOfFigures) {
  std::mt19937 random(2029);
  for (int round = 0; round < 60; ++round) {
    Project p = TwoRecorders();
    p.groups.resize(1 + random() % 4, p.groups[1]);
    for (std::size_t g = 0; g < p.groups.size(); ++g) {
      p.groups[g].name = "G" + std::to_string(g);
      p.groups[g].cameras = 1 + static_cast<std::int64_t>(random() % 30);
      p.groups[g].streams[0].bitrate_kbps = 500.0 + static_cast<double>(random() % 8000);
      p.groups[g].streams[0].retention_days = 1.0 + static_cast<double>(random() % 60);
      p.groups[g].measured = Measurement{10.0 + static_cast<double>(random() % 90), 24, true};
    }
    p.recorder->max_cameras = 8 + static_cast<std::int64_t>(random() % 24);
    const auto size = Ask(p, Question::kSize, {});
    ASSERT_TRUE(size) << size.error().message;
    SCOPED_TRACE("round " + std::to_string(round));
    ExpectOneSetOfFigures(*size);
    const std::int64_t recommended = size->layout->total_disks;
    for (const Question q : {Question::kTime, Question::kBitrate, Question::kCheck}) {
      for (const std::int64_t disks : {recommended, recommended + 3}) {
        const auto plan = Ask(p, q, Disks(disks));
        if (!plan) {
          // Only a total beyond the bays is refused.
          EXPECT_NE(plan.error().message.find("bays each hold"), std::string::npos)
              << plan.error().message;
          continue;
        }
        ExpectOneSetOfFigures(*plan);
        EXPECT_EQ(plan->layout->total_disks, disks);
      }
    }
  }
}

}  // namespace
}  // namespace dravelin::plan
