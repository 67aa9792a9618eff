#include "plan/path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "plan/ask.h"
#include "plan/limit.h"
#include "plan/storage.h"
#include "project/project_file.h"

namespace dravelin::plan {
namespace {

Project Example(const char* file) {
  const auto p = ReadProjectFile(std::filesystem::path(DRAVELIN_PLAN_EXAMPLES) / file);
  EXPECT_TRUE(p) << p.error().message;
  return *p;
}

Plan Answer(const Project& project, Question question = Question::kSize,
            std::optional<std::int64_t> disks = std::nullopt) {
  StorageChoice choice;
  choice.disks = disks;
  const auto plan = Ask(project, question, choice);
  EXPECT_TRUE(plan) << plan.error().message;
  return plan ? *plan : Plan{};
}

// The workload worked example: the warehouse's 68 Mbps on one RAID 6 array
// of 5 disks of 8 TB rated 180 TB/yr.
TEST(Path, WorkloadAndRiskWorkedExample) {
  const Plan plan = Answer(Example("warehouse-risk.json"));
  ASSERT_TRUE(plan.workload);
  const Workload& w = *plan.workload;
  EXPECT_DOUBLE_EQ(w.written_bytes_per_year, 268.056e12);
  EXPECT_EQ(w.read_bytes_per_year, 0);
  EXPECT_EQ(w.data_disks, 3);
  EXPECT_DOUBLE_EQ(w.per_disk_bytes_per_year, 89.352e12);
  EXPECT_NEAR(w.percent, 49.64, 1e-9);
  EXPECT_TRUE(plan.warnings.empty());

  ASSERT_TRUE(plan.risk);
  ASSERT_EQ(plan.risk->arrays.size(), 1u);
  const ArrayRiskResult& a = plan.risk->arrays[0];
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(a.shape.disks, 5);
  EXPECT_NEAR(a.risk.rebuild_hours, 22.2222, 1e-4);
  EXPECT_NEAR(a.risk.read_error_one_failed, 0.2259, 1e-4);
  EXPECT_NEAR(a.risk.read_error_no_redundancy, 0.1747, 1e-4);
  EXPECT_EQ(plan.risk->site.loss_chance_year, a.risk.loss_chance_year);
  EXPECT_EQ(a.usable_bytes, 22.8e12);
  // 22.8 TB at 68 Mbps over 24 cameras: 22.8e12 / (68e6 / 8 * 3600 / 24) hours.
  EXPECT_DOUBLE_EQ(a.camera_hours, 22.8e12 / (68e6 / 8 * 3600 / 24));
}

// Every disk of an array writes the array's data over its data disks, so
// the rating's share grows with playback and shrinks with more data disks;
// above the rating is a warning naming the rating that clears it.
TEST(Path, WorkloadAboveTheRatingIsAWarning) {
  Project p = Example("warehouse-risk.json");
  p.storage.playback_percent = 50;
  p.storage.workload_tb_per_year = 100;
  const Plan plan = Answer(p);
  EXPECT_DOUBLE_EQ(plan.workload->per_disk_bytes_per_year, 89.352e12 * 1.5);
  ASSERT_EQ(plan.warnings.size(), 1u);
  EXPECT_EQ(plan.warnings[0].kind, WarningKind::kWorkload);
  EXPECT_DOUBLE_EQ(plan.warnings[0].clears_at, 89.352e12 * 1.5);
  EXPECT_EQ(plan.warnings[0].limit, 100e12);
}

// The school: 40 classroom cameras do not fit one recorder of 32, so that
// group is split; no recorder exceeds a limit; every camera is recorded
// once; each recorder keeps its own cameras on its own arrays.
TEST(Path, RecordersKeepEveryLimitAndEveryCamera) {
  const Project p = Example("school-recorders.json");
  const Plan plan = Answer(p);
  ASSERT_TRUE(plan.recorders);
  const Recorders& rs = *plan.recorders;
  ASSERT_GE(rs.list.size(), 2u);
  EXPECT_GE(static_cast<std::int64_t>(rs.list.size()), rs.lower_bound);
  std::vector<std::int64_t> per_group(p.groups.size(), 0);
  int split = 0;
  std::vector<int> recorders_of(p.groups.size(), 0);
  for (const RecorderResult& r : rs.list) {
    std::int64_t cameras = 0;
    for (const auto& share : r.shares) {
      per_group[share.group] += share.cameras;
      cameras += share.cameras;
      ++recorders_of[share.group];
    }
    EXPECT_EQ(cameras, r.cameras);
    EXPECT_LE(r.cameras, *p.recorder->max_cameras);
    EXPECT_LE(r.peak_bps, *p.recorder->max_ingest_mbps * 1e6);
    EXPECT_LE(r.disks, *p.recorder->bays);
    EXPECT_LE(r.nic_bps, *p.recorder->nic_mbps * 1e6 * p.max_link_percent / 100);
    EXPECT_GE(r.usable_bytes, r.stored_bytes);
    EXPECT_EQ(r.hot_spares, 1);
  }
  for (std::size_t g = 0; g < p.groups.size(); ++g) {
    EXPECT_EQ(per_group[g], p.groups[g].cameras);
    split += recorders_of[g] > 1;
  }
  EXPECT_EQ(split, 1);
  EXPECT_EQ(rs.disks, [&] {
    std::int64_t disks = 0;
    for (const RecorderResult& r : rs.list) {
      disks += r.disks;
    }
    return disks;
  }());
}

// Adding cameras never lowers the recorder count.
TEST(Path, MoreCamerasNeverFewerRecorders) {
  Project p = Example("school-recorders.json");
  std::size_t previous = 0;
  for (std::int64_t cameras = 1; cameras <= 120; cameras += 7) {
    p.groups[0].cameras = cameras;
    const Plan plan = Answer(p);
    ASSERT_TRUE(plan.recorders);
    EXPECT_GE(plan.recorders->list.size(), previous) << cameras << " cameras";
    previous = plan.recorders->list.size();
  }
}

// A link above the limit is a warning that names the speed that clears it;
// recorders' network interfaces carry their peak and the live viewing.
TEST(Path, LinksAgainstTheirLimit) {
  const Project p = Example("school-recorders.json");
  const Plan plan = Answer(p);
  const LinkResult* uplink = nullptr;
  int nics = 0;
  for (const LinkResult& link : plan.links) {
    if (link.kind == LinkKind::kGroupUplink) {
      uplink = &link;
    } else {
      ++nics;
      const RecorderResult& r = plan.recorders->list[link.index];
      EXPECT_EQ(link.load_bps, r.peak_bps + 8 * 4096e3);
      EXPECT_EQ(link.capacity_bps, 1000e6);
    }
  }
  EXPECT_EQ(nics, static_cast<int>(plan.recorders->list.size()));
  ASSERT_NE(uplink, nullptr);
  // 12 cameras at 8192 kbps on 100 Mbps: 98.304%.
  EXPECT_DOUBLE_EQ(uplink->load_bps, 12 * 8192e3);
  EXPECT_DOUBLE_EQ(uplink->percent, 98.304);
  ASSERT_EQ(plan.warnings.size(), 1u);
  EXPECT_EQ(plan.warnings[0].kind, WarningKind::kLink);
  EXPECT_DOUBLE_EQ(plan.warnings[0].clears_at, 12 * 8192e3 / 0.7);
}

// The cost: purchase, energy and expected replacements, from the counts.
TEST(Path, CostOverTheYears) {
  const Project p = Example("school-recorders.json");
  const Plan plan = Answer(p);
  ASSERT_TRUE(plan.cost);
  const CostResult& c = *plan.cost;
  EXPECT_EQ(c.disks, plan.recorders->disks);
  EXPECT_EQ(c.recorders, static_cast<std::int64_t>(plan.recorders->list.size()));
  EXPECT_EQ(c.cameras, 52);
  const double disks = static_cast<double>(c.disks);
  const double recorders = static_cast<double>(c.recorders);
  EXPECT_DOUBLE_EQ(c.purchase, disks * 450 + recorders * 2500 + 52 * 120);
  EXPECT_DOUBLE_EQ(c.energy_kwh, (disks * 7 + recorders * 60) * 8760 * 5 / 1000);
  EXPECT_DOUBLE_EQ(c.energy_cost, c.energy_kwh * 0.3);
  EXPECT_DOUBLE_EQ(c.replacement_disks, disks * 0.02 * 5);
  EXPECT_DOUBLE_EQ(c.total, c.purchase + c.energy_cost + c.replacement_cost);
  EXPECT_EQ(plan.currency, "EUR");
}

// On a given number of disks the recorders take the cameras by their
// limits and the disks go into their bays; a usable size is shared by the
// recorders and held by the fewest disks in each, which the workload, the
// risk and the cost count.
TEST(Path, GivenStorage) {
  const Project p = Example("school-recorders.json");
  const Plan on_disks = Answer(p, Question::kTime, 16);
  ASSERT_TRUE(on_disks.recorders);
  std::int64_t disks = 0;
  for (const RecorderResult& r : on_disks.recorders->list) {
    EXPECT_LE(r.disks, *p.recorder->bays);
    disks += r.disks;
  }
  EXPECT_EQ(disks, 16);
  EXPECT_EQ(disks, on_disks.layout->total_disks);
  ASSERT_TRUE(on_disks.risk);

  StorageChoice usable;
  usable.usable_bytes = 100e12;
  const auto on_size = Ask(p, Question::kTime, usable);
  ASSERT_TRUE(on_size) << on_size.error().message;
  EXPECT_TRUE(on_size->recorders);
  EXPECT_TRUE(on_size->risk);
  ASSERT_TRUE(on_size->cost);
  EXPECT_EQ(on_size->cost->disks, on_size->layout->total_disks);
  double shares = 0;
  for (const RecorderResult& r : on_size->recorders->list) {
    shares += r.usable_bytes;
    EXPECT_GE(r.layout.usable_bytes, r.usable_bytes);
  }
  EXPECT_DOUBLE_EQ(shares, 100e12);
}

// A recorder that cannot take one camera is one clear error, never a plan
// without recorders.
TEST(Path, ARecorderTooSmallIsOneError) {
  struct {
    const char* name;
    void (*change)(Project&);
    const char* starts;
  } cases[] = {
      {"ingest", [](Project& p) { p.recorder->max_ingest_mbps = 4; }, "recorder.max_ingest_mbps: "},
      {"viewing fills the interface",
       [](Project& p) {
         p.recorder->viewing_streams = 200;
         p.recorder->viewing_kbps = 4096;
       },
       "recorder.viewing: live viewing (819.2 Mbps) leaves no room for cameras on a 1000 Mbps "
       "network interface used to at most 70%"},
      {"bays hold no array",
       [](Project& p) {
         p.recorder->bays = 3;
         p.recorder->hot_spares = 1;
       },
       "recorder.bays: 3 bays hold no RAID 5 array with 1 hot spare"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project p = Example("school-recorders.json");
    c.change(p);
    const auto plan = Ask(p, Question::kSize, {});
    ASSERT_FALSE(plan);
    EXPECT_EQ(plan.error().message.rfind(c.starts, 0), 0u) << plan.error().message;
  }
}

// A project of one group of `cameras` cameras of one continuous stream at
// `kbps`, kept a day, on 100 TB disks, with `extra` keys after the group.
Project OneGroup(std::int64_t cameras, const char* kbps, const std::string& group_keys,
                 const std::string& extra) {
  const std::string text =
      R"({"format": 1, "name": "Limits", "groups": [{"name": "G", "cameras": )" +
      std::to_string(cameras) + group_keys + R"(, "streams": [{"bitrate_kbps": )" + kbps +
      R"(, "recording": {"mode": "continuous"}, "retention_days": 1}]}])" + extra + "}";
  const auto p = ReadProject(text);
  EXPECT_TRUE(p) << text << ": " << p.error().message;
  return p ? *p : Project{};
}

// A recorder's limit met exactly keeps the limit: the sum of the cameras'
// figures equal to the limit as decimals count fits one recorder, one unit
// of the inputs more does not.
TEST(Path, RecorderLimitsMetExactlyKeepTheLimit) {
  const std::string disks =
      R"(, "storage": {"disk_tb": 30, "raid": "none", "reserve_percent": 10})";
  // clang-format off
  struct {
    const char* name;
    std::int64_t cameras;
    const char* kbps;
    const char* recorder;
    std::int64_t recorders;  // 0: refused, one camera exceeds a limit
  } cases[] = {
      {"ingest below", 2, "4099.999", R"("max_ingest_mbps": 8.2)", 1},
      {"ingest at", 2, "4100", R"("max_ingest_mbps": 8.2)", 1},
      {"ingest above", 2, "4100.001", R"("max_ingest_mbps": 8.2)", 2},
      {"one camera below", 1, "2047.899", R"("max_ingest_mbps": 2.0479)", 1},
      {"one camera at", 1, "2047.9", R"("max_ingest_mbps": 2.0479)", 1},
      {"one camera above", 1, "2047.901", R"("max_ingest_mbps": 2.0479)", 0},
      // 70% of 11.7 Mbps is 8.19 Mbps.
      {"link below", 2, "4094.999", R"("nic_mbps": 11.7)", 1},
      {"link at", 2, "4095", R"("nic_mbps": 11.7)", 1},
      {"link above", 2, "4095.001", R"("nic_mbps": 11.7)", 2},
      {"one camera's link at", 1, "8190", R"("nic_mbps": 11.7)", 1},
      {"one camera's link above", 1, "8190.001", R"("nic_mbps": 11.7)", 0},
      {"cameras below", 1, "4000", R"("max_cameras": 2)", 1},
      {"cameras at", 2, "4000", R"("max_cameras": 2)", 1},
      {"cameras above", 3, "4000", R"("max_cameras": 2)", 2},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Project p =
        OneGroup(c.cameras, c.kbps, "", disks + R"(, "recorder": {)" + c.recorder + "}");
    const auto plan = Ask(p, Question::kSize, {});
    ASSERT_EQ(static_cast<bool>(plan), c.recorders > 0) << (plan ? "" : plan.error().message);
    if (plan) {
      ASSERT_TRUE(plan->recorders);
      EXPECT_EQ(static_cast<std::int64_t>(plan->recorders->list.size()), c.recorders);
      EXPECT_LE(plan->recorders->lower_bound, c.recorders);
      EXPECT_TRUE(plan->warnings.empty());
    }
  }
}

// 100 cameras of 4 Mbps for 10 h a day over 30 days need 54 TB: exactly
// two data disks of 30 TB less a reserve of 10%, in the storage and in the
// bays of one recorder.
TEST(Path, StorageMetExactlyKeepsItsDisks) {
  // clang-format off
  struct {
    const char* kbps;
    const char* recorder;
    std::int64_t disks;
    std::int64_t recorders;
  } cases[] = {
      {"3999.999", "", 2, 0},
      {"4000", "", 2, 0},
      {"4000.001", "", 3, 0},
      {"3999.999", R"(, "recorder": {"bays": 2})", 2, 1},
      {"4000", R"(, "recorder": {"bays": 2})", 2, 1},
      {"4000.001", R"(, "recorder": {"bays": 2})", 3, 2},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kbps) + c.recorder);
    std::string text =
        R"({"format": 1, "name": "Limits", "groups": [{"name": "G", "cameras": 100, "streams": [)"
        R"({"bitrate_kbps": )";
    text += c.kbps;
    text += R"(, "recording": {"mode": "schedule", "hours_per_day": 10}, "retention_days": 30}]}],)"
            R"( "storage": {"disk_tb": 30, "raid": "none", "reserve_percent": 10})";
    text += c.recorder;
    text += "}";
    const auto p = ReadProject(text);
    ASSERT_TRUE(p) << p.error().message;
    const auto plan = Ask(*p, Question::kSize, {});
    ASSERT_TRUE(plan) << plan.error().message;
    if (c.recorders == 0) {
      ASSERT_TRUE(plan->layout);
      EXPECT_EQ(plan->layout->total_disks, c.disks);
    } else {
      ASSERT_TRUE(plan->recorders);
      EXPECT_EQ(static_cast<std::int64_t>(plan->recorders->list.size()), c.recorders);
      EXPECT_EQ(plan->recorders->disks, c.disks);
    }
  }
}

// A link at exactly its share of the link, or a disk at exactly its
// workload rating, is no warning; one unit of the inputs more is.
TEST(Path, LinksAndWorkloadMetExactlyAreNoWarning) {
  // clang-format off
  struct {
    const char* name;
    std::int64_t cameras;
    const char* kbps;
    const char* group_keys;
    const char* extra;
    bool warned;
  } cases[] = {
      // 70% of 14.72 Mbps is 10 cameras of 1030.4 kbps.
      {"uplink below", 10, "1030.399", R"(, "uplink_mbps": 14.72)", "", false},
      {"uplink at", 10, "1030.4", R"(, "uplink_mbps": 14.72)", "", false},
      {"uplink above", 10, "1030.401", R"(, "uplink_mbps": 14.72)", "", true},
      // 8.2 Mbps a year on one data disk: 8.2e6 / 8 x 31,536,000 = 32.3244 TB.
      {"workload below", 2, "4099.999", "", R"(, "storage": {"disk_tb": 100, "raid": "none", "workload_tb_per_year": 32.3244})", false},
      {"workload at", 2, "4100", "", R"(, "storage": {"disk_tb": 100, "raid": "none", "workload_tb_per_year": 32.3244})", false},
      {"workload above", 2, "4100.001", "", R"(, "storage": {"disk_tb": 100, "raid": "none", "workload_tb_per_year": 32.3244})", true},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string extra = c.extra;
    if (extra.find("storage") == std::string::npos) {
      extra += R"(, "storage": {"disk_tb": 100, "raid": "none"})";
    }
    const Project p = OneGroup(c.cameras, c.kbps, c.group_keys, extra);
    const auto plan = Ask(p, Question::kSize, {});
    ASSERT_TRUE(plan) << plan.error().message;
    EXPECT_EQ(plan->warnings.size(), c.warned ? 1u : 0u);
  }
}

// The cost counts every disk once and every recorder: with a recorder
// model each recorder's disks and the site's spares on the shelf; without
// one the layout's disks, its hot spares among them, and with bays the
// recorders that hold them.
TEST(Path, TheCostCountsEveryDiskAndRecorder) {
  const std::string cost =
      R"(, "cost": {"currency": "EUR", "disk_price": 100, "recorder_price": 1000, )"
      R"("camera_price": 0, "disk_watts": 1, "recorder_watts": 10, "kwh_price": 0, "years": 1})";
  // 20 cameras of 8 Mbps for a day on 1 TB disks: 1.728 TB on 2 disks, or
  // on one disk in each of 2 recorders of 10 cameras.
  const auto site = [&](const std::string& storage, const std::string& recorder) {
    return OneGroup(20, "8000", "",
                    R"(, "storage": {"disk_tb": 1, "raid": "none", "reserve_percent": 0)" +
                        storage + "}" + recorder + cost);
  };
  struct {
    const char* name;
    Project project;
    std::int64_t disks;
    std::int64_t recorders;
  } cases[] = {
      {"the layout's disks", site("", ""), 2, 0},
      {"and its hot spares", site(R"(, "hot_spares": 2)", ""), 4, 0},
      {"the recorders that hold them", site(R"(, "bays_per_recorder": 1)", ""), 2, 2},
      {"each recorder's disks", site("", R"(, "recorder": {"max_cameras": 10, "bays": 4})"), 2, 2},
      {"and the spares on the shelf",
       site(R"(, "hot_spares": 3)", R"(, "recorder": {"max_cameras": 10, "bays": 4})"), 5, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Plan plan = Answer(c.project);
    ASSERT_TRUE(plan.cost);
    EXPECT_EQ(plan.cost->disks, c.disks);
    EXPECT_EQ(plan.cost->recorders, c.recorders);
    EXPECT_EQ(plan.cost->purchase, static_cast<double>(c.disks * 100 + c.recorders * 1000));
    EXPECT_EQ(plan.cost->energy_kwh,
              static_cast<double>(c.disks * 1 + c.recorders * 10) * 8760 / 1000);
  }
}

// A link's load keeps its limit up to the limit widened by the tolerance
// (plan/limit.h), that figure itself included: no warning there, a warning
// at the next load representable above it.
TEST(Path, ALinkAtItsWidenedLimitIsNoWarning) {
  for (const double uplink_mbps : {14.72, 250.0, 1000.0}) {
    SCOPED_TRACE(uplink_mbps);
    Project project;
    project.max_link_percent = 70;
    project.groups.resize(1);
    project.groups[0].uplink_mbps = uplink_mbps;
    // The load whose 100 times is the widened limit exactly (which these
    // figures have).
    const double widened = Widened(uplink_mbps * 1e6 * 70);
    const double at = widened / 100;
    ASSERT_EQ(at * 100, widened);
    const double above = std::nextafter(at, INFINITY);
    ASSERT_GT(above * 100, widened);
    for (const double load : {at, above}) {
      Plan plan;
      plan.groups.resize(1);
      plan.groups[0].peak_bps = load;
      ASSERT_FALSE(AddPath(project, plan));
      ASSERT_EQ(plan.links.size(), 1u);
      EXPECT_EQ(plan.warnings.size(), load == at ? 0u : 1u);
    }
  }
}

TEST(Path, ArrayDataDisks) {
  struct {
    RaidLevel raid;
    std::int64_t disks;
    int set;
    std::int64_t data;
  } cases[] = {
      {RaidLevel::kNone, 1, 0, 1},    {RaidLevel::kRaid0, 4, 0, 4},
      {RaidLevel::kRaid1, 2, 0, 1},   {RaidLevel::kRaid5, 5, 0, 4},
      {RaidLevel::kRaid6, 5, 0, 3},   {RaidLevel::kRaid10, 8, 0, 4},
      {RaidLevel::kRaid50, 12, 4, 9}, {RaidLevel::kRaid60, 24, 8, 18},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ArrayDataDisks(c.raid, c.disks, c.set), c.data) << static_cast<int>(c.raid);
  }
}

}  // namespace
}  // namespace dravelin::plan
