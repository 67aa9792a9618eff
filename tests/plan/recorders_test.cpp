#include "plan/recorders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "plan/limit.h"

namespace dravelin::plan {
namespace {

constexpr double kMbps = 1e6;
constexpr double kTb = 1e12;

// "what n", built by appending.
std::string Numbered(const char* what, std::size_t n) {
  std::string text = what;
  text += std::to_string(n);
  return text;
}

GroupLoad Cameras(std::string_view name, std::int64_t cameras, double peak_mbps,
                  double stored_tb = 1) {
  GroupLoad g;
  g.name = name;
  g.cameras = cameras;
  g.average_bps = peak_mbps * kMbps / 2;
  g.peak_bps = peak_mbps * kMbps;
  g.stored_bytes = stored_tb * kTb;
  return g;
}

RecorderLimits MostCameras(std::int64_t n) {
  RecorderLimits l;
  l.max_cameras = n;
  return l;
}

// Checks what holds for every assignment: each recorder has cameras, its
// shares by group in the groups' order, figures that are the sums over its
// shares (exactly when `exact`, else to rounding) and within every limit;
// every camera is on exactly one recorder; with keep_groups_whole, a group
// that one empty recorder takes whole is on one recorder; there are at
// least lower_bound recorders, exactly that many when it is reached and
// the count is then proven the fewest.
void ExpectSound(const std::vector<GroupLoad>& groups, const RecorderLimits& limits,
                 const Assignment& a, bool exact) {
  std::vector<std::int64_t> placed(groups.size(), 0);
  std::vector<int> recorders_of(groups.size(), 0);
  for (std::size_t r = 0; r < a.recorders.size(); ++r) {
    SCOPED_TRACE(Numbered("recorder ", r));
    const RecorderLoad& load = a.recorders[r];
    ASSERT_FALSE(load.shares.empty());
    std::int64_t cameras = 0;
    double average = 0, peak = 0, stored = 0;
    for (std::size_t i = 0; i < load.shares.size(); ++i) {
      const RecorderShare& s = load.shares[i];
      ASSERT_LT(s.group, groups.size());
      if (i > 0) {
        EXPECT_LT(load.shares[i - 1].group, s.group);
      }
      EXPECT_GT(s.cameras, 0);
      placed[s.group] += s.cameras;
      ++recorders_of[s.group];
      const GroupLoad& g = groups[s.group];
      const double n = static_cast<double>(s.cameras);
      cameras += s.cameras;
      average += n * g.average_bps;
      peak += n * g.peak_bps;
      stored += n * g.stored_bytes;
    }
    EXPECT_EQ(load.cameras, cameras);
    if (exact) {
      EXPECT_EQ(load.average_bps, average);
      EXPECT_EQ(load.peak_bps, peak);
      EXPECT_EQ(load.stored_bytes, stored);
    } else {
      EXPECT_NEAR(load.average_bps, average, 1e-12 * average);
      EXPECT_NEAR(load.peak_bps, peak, 1e-12 * peak);
      EXPECT_NEAR(load.stored_bytes, stored, 1e-12 * stored);
    }
    if (limits.max_cameras) {
      EXPECT_LE(load.cameras, *limits.max_cameras);
    }
    if (limits.max_ingest_bps) {
      EXPECT_LE(load.peak_bps, *limits.max_ingest_bps);
    }
    if (limits.max_link_bps) {
      EXPECT_LE(load.peak_bps, *limits.max_link_bps);
    }
    if (limits.max_stored_bytes) {
      EXPECT_LE(load.stored_bytes, *limits.max_stored_bytes);
    }
  }
  std::int64_t cameras = 0;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    SCOPED_TRACE(Numbered("group ", g));
    const GroupLoad& group = groups[g];
    const std::int64_t n = std::max<std::int64_t>(0, group.cameras);
    cameras += n;
    EXPECT_EQ(placed[g], n);
    const double c = static_cast<double>(n);
    const bool one_takes_it =
        (!limits.max_cameras || n <= *limits.max_cameras) &&
        (!limits.max_ingest_bps || c * group.peak_bps <= *limits.max_ingest_bps) &&
        (!limits.max_link_bps || c * group.peak_bps <= *limits.max_link_bps) &&
        (!limits.max_stored_bytes || c * group.stored_bytes <= *limits.max_stored_bytes);
    if (n > 0 && one_takes_it && limits.keep_groups_whole) {
      EXPECT_EQ(recorders_of[g], 1);
    }
  }
  EXPECT_GE(static_cast<std::int64_t>(a.recorders.size()), a.lower_bound);
  EXPECT_EQ(a.lower_bound == 0, cameras == 0);
  if (static_cast<std::int64_t>(a.recorders.size()) == a.lower_bound) {
    EXPECT_TRUE(a.fewest_proven);
  }
}

TEST(AssignCameras, Sites) {
  RecorderLimits ingest;
  ingest.max_ingest_bps = 8 * kMbps;
  RecorderLimits bays;
  bays.max_stored_bytes = 20 * kTb;
  RecorderLimits link;
  link.max_link_bps = 4 * kMbps;
  link.max_ingest_bps = 100 * kMbps;
  using Shares = std::vector<std::vector<std::pair<std::size_t, std::int64_t>>>;
  struct {
    const char* name;
    std::vector<GroupLoad> groups;
    RecorderLimits limits;
    Shares recorders;  // (group, cameras) of each recorder
  } cases[] = {
      {"one group fits one recorder", {Cameras("Yard", 8, 4)}, MostCameras(16), {{{0, 8}}}},
      {"no limit: every camera on one recorder",
       {Cameras("Yard", 800, 4), Cameras("Gate", 900, 6)},
       {},
       {{{0, 800}, {1, 900}}}},
      {"a group split into recorders of whole cameras",
       {Cameras("Yard", 10, 4)},
       MostCameras(4),
       {{{0, 4}}, {{0, 4}}, {{0, 2}}}},
      // Gate (4 of 6) first, then Yard (3) opens a recorder, Dock (2)
      // joins Gate.
      {"groups kept whole, the smaller into the first that takes it",
       {Cameras("Yard", 3, 1), Cameras("Gate", 4, 1), Cameras("Dock", 2, 1)},
       MostCameras(6),
       {{{1, 4}, {2, 2}}, {{0, 3}}}},
      // Yard: 6 | 2; Gate: 6 in a new recorder, its last camera beside
      // Yard's 2.
      {"a split group's rest in an earlier recorder",
       {Cameras("Yard", 8, 1), Cameras("Gate", 7, 1)},
       MostCameras(6),
       {{{0, 6}}, {{0, 2}, {1, 1}}, {{1, 6}}}},
      {"the largest share first, whatever the groups' order",
       {Cameras("Yard", 1, 1), Cameras("Gate", 5, 1)},
       MostCameras(5),
       {{{1, 5}}, {{0, 1}}}},
      {"the ingest binds",
       {Cameras("Yard", 3, 2), Cameras("Gate", 3, 2)},
       ingest,
       {{{0, 3}}, {{1, 3}}}},
      // 2 x 5 TB twice fill 20 TB exactly.
      {"the bays bind, a recorder exactly at its limit",
       {Cameras("Yard", 2, 1, 5), Cameras("Gate", 2, 1, 5), Cameras("Dock", 2, 1, 5)},
       bays,
       {{{0, 2}, {1, 2}}, {{2, 2}}}},
      {"the link binds below the ingest",
       {Cameras("Yard", 5, 1.5)},
       link,
       {{{0, 2}}, {{0, 2}}, {{0, 1}}}},
      {"a site without cameras takes no recorder", {Cameras("Empty", 0, 1)}, MostCameras(4), {}},
      {"groups without cameras take no recorder",
       {Cameras("Empty", 0, 1), Cameras("Yard", 2, 1)},
       MostCameras(4),
       {{{1, 2}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = AssignCameras(c.groups, c.limits);
    ASSERT_TRUE(a) << a.error().message;
    ASSERT_EQ(a->recorders.size(), c.recorders.size());
    for (std::size_t r = 0; r < c.recorders.size(); ++r) {
      SCOPED_TRACE(Numbered("recorder ", r));
      const auto& shares = a->recorders[r].shares;
      ASSERT_EQ(shares.size(), c.recorders[r].size());
      for (std::size_t i = 0; i < shares.size(); ++i) {
        EXPECT_EQ(shares[i].group, c.recorders[r][i].first);
        EXPECT_EQ(shares[i].cameras, c.recorders[r][i].second);
      }
    }
    ExpectSound(c.groups, c.limits, *a, true);
  }
}

RecorderLimits KeptWhole(RecorderLimits limits) {
  limits.keep_groups_whole = true;
  return limits;
}

// A group split over recorders where that saves one, and kept whole with
// keep_groups_whole; either way the count proven the fewest.
TEST(AssignCameras, SplitsAGroupWhereThatSavesARecorder) {
  using Shares = std::vector<std::vector<std::pair<std::size_t, std::int64_t>>>;
  RecorderLimits mixed = MostCameras(10);
  mixed.max_ingest_bps = 80 * kMbps;
  // Corridors fill a recorder's cameras, the car park its ingest: two
  // recorders only when both are split and mixed.
  const std::vector<GroupLoad> side_by_side = {Cameras("Corridors", 10, 3),
                                               Cameras("Car park", 8, 10), Cameras("Gate", 1, 16)};
  const std::vector<GroupLoad> twenty = {Cameras("A", 20, 1), Cameras("B", 20, 1),
                                         Cameras("C", 16, 1)};
  struct {
    const char* name;
    std::vector<GroupLoad> groups;
    RecorderLimits limits;
    std::size_t recorders;
    Shares shares;  // (group, cameras) of each recorder; empty: not checked
  } cases[] = {
      {"20, 20 and 16 on 32: the 16 split",
       twenty,
       MostCameras(32),
       2,
       {{{0, 20}, {2, 12}}, {{1, 20}, {2, 4}}}},
      {"20, 20 and 16 kept whole",
       twenty,
       KeptWhole(MostCameras(32)),
       3,
       {{{0, 20}}, {{1, 20}}, {{2, 16}}}},
      {"side by side only when mixed", side_by_side, mixed, 2, {}},
      {"side by side only when mixed, kept whole", side_by_side, KeptWhole(mixed), 3, {}},
      {"a split that saves nothing is not made",
       {Cameras("Yard", 3, 1), Cameras("Gate", 4, 1), Cameras("Dock", 2, 1)},
       MostCameras(6),
       2,
       {{{1, 4}, {2, 2}}, {{0, 3}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = AssignCameras(c.groups, c.limits);
    ASSERT_TRUE(a) << a.error().message;
    ASSERT_EQ(a->recorders.size(), c.recorders);
    EXPECT_TRUE(a->fewest_proven);
    for (std::size_t r = 0; r < c.shares.size(); ++r) {
      SCOPED_TRACE(Numbered("recorder ", r));
      const auto& shares = a->recorders[r].shares;
      ASSERT_EQ(shares.size(), c.shares[r].size());
      for (std::size_t i = 0; i < shares.size(); ++i) {
        EXPECT_EQ(shares[i].group, c.shares[r][i].first);
        EXPECT_EQ(shares[i].cameras, c.shares[r][i].second);
      }
    }
    ExpectSound(c.groups, c.limits, *a, true);
  }
}

// The fewest recorders by brute force: every count of each group's cameras
// on each of k recorders, for k from 1 up (with keep_groups_whole, a group
// that one recorder takes all on one).
class BruteForce {
 public:
  BruteForce(const std::vector<GroupLoad>& groups, const RecorderLimits& limits)
      : groups_(groups), limits_(limits) {}

  std::size_t Fewest() {
    for (std::size_t k = 1;; ++k) {
      loads_.assign(k, Load{});
      if (Fill(0, 0, groups_.empty() ? 0 : groups_[0].cameras)) {
        return k;
      }
    }
  }

 private:
  struct Load {
    std::int64_t cameras = 0;
    double peak = 0;
    double stored = 0;
  };

  bool Within(const Load& l) const {
    return (!limits_.max_cameras || l.cameras <= *limits_.max_cameras) &&
           (!limits_.max_ingest_bps || AtMost(l.peak, *limits_.max_ingest_bps)) &&
           (!limits_.max_link_bps || AtMost(l.peak, *limits_.max_link_bps)) &&
           (!limits_.max_stored_bytes || AtMost(l.stored, *limits_.max_stored_bytes));
  }

  bool OneTakes(const GroupLoad& g) const {
    const double n = static_cast<double>(g.cameras);
    return Within(Load{g.cameras, n * g.peak_bps, n * g.stored_bytes});
  }

  bool Fill(std::size_t g, std::size_t r, std::int64_t left) {
    if (g == groups_.size()) {
      return true;
    }
    if (left == 0) {
      return Fill(g + 1, 0, g + 1 < groups_.size() ? groups_[g + 1].cameras : 0);
    }
    if (r == loads_.size()) {
      return false;
    }
    const GroupLoad& group = groups_[g];
    const bool whole = limits_.keep_groups_whole && OneTakes(group);
    for (std::int64_t c = 0; c <= left; ++c) {
      if (whole && c != 0 && c != left) {
        continue;
      }
      const Load saved = loads_[r];
      Load& l = loads_[r];
      l.cameras += c;
      l.peak += static_cast<double>(c) * group.peak_bps;
      l.stored += static_cast<double>(c) * group.stored_bytes;
      const bool fits = Within(l) && Fill(g, r + 1, left - c);
      loads_[r] = saved;
      if (fits) {
        return true;
      }
    }
    return false;
  }

  const std::vector<GroupLoad>& groups_;
  const RecorderLimits& limits_;
  std::vector<Load> loads_;
};

// Small random sites of whole-number figures (exact sums) under random
// limits in several resources, split or kept whole: as few recorders as the
// brute force finds, proven the fewest. Sites of more than 5 recorders,
// too many for the brute force, are left out.
TEST(AssignCameras, SmallSitesTakeTheFewest) {
  std::mt19937_64 random(20261218);
  const auto between = [&](std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random);
  };
  const std::vector<std::string> names = {"A", "B", "C", "D"};
  int above_lower_bound = 0;
  int tried = 0;
  for (int site = 0; site < 400; ++site) {
    SCOPED_TRACE(Numbered("site ", site));
    std::vector<GroupLoad> groups(static_cast<std::size_t>(between(1, 4)));
    for (std::size_t g = 0; g < groups.size(); ++g) {
      groups[g] = Cameras(names[g], between(1, 5), static_cast<double>(between(1, 6)),
                          static_cast<double>(between(1, 6)));
    }
    RecorderLimits limits;
    limits.keep_groups_whole = between(0, 2) == 0;
    if (between(0, 2) > 0) {
      limits.max_cameras = between(3, 8);
    }
    if (between(0, 2) > 0) {
      limits.max_ingest_bps = static_cast<double>(between(12, 30)) * kMbps;
    }
    if (between(0, 2) == 0) {
      limits.max_link_bps = static_cast<double>(between(12, 30)) * kMbps;
    }
    if (between(0, 2) > 0) {
      limits.max_stored_bytes = static_cast<double>(between(12, 30)) * kTb;
    }
    const auto a = AssignCameras(groups, limits);
    ASSERT_TRUE(a) << a.error().message;
    ExpectSound(groups, limits, *a, true);
    if (a->recorders.size() > 5) {
      continue;
    }
    ++tried;
    const std::size_t fewest = BruteForce(groups, limits).Fewest();
    EXPECT_EQ(a->recorders.size(), fewest);
    EXPECT_TRUE(a->fewest_proven);
    above_lower_bound += static_cast<std::int64_t>(fewest) > a->lower_bound;
  }
  // Most sites take part, and among them sites where the lower bound is
  // not reached.
  EXPECT_GT(tried, 300);
  EXPECT_GT(above_lower_bound, 10);
}

// Random but seeded sites: many groups of varied figures under varied
// limits. Half have whole-number figures, whose sums are exact.
TEST(AssignCameras, NeverExceedsALimitAndPlacesEveryCameraOnce) {
  std::mt19937_64 random(20261215);
  const auto between = [&](std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random);
  };
  std::vector<std::string> names;
  for (int i = 0; i < 60; ++i) {
    names.push_back(Numbered("Group ", i));
  }
  for (int site = 0; site < 400; ++site) {
    SCOPED_TRACE(Numbered("site ", site));
    const bool whole = site % 2 == 0;
    std::vector<GroupLoad> groups(static_cast<std::size_t>(between(1, 60)));
    double most_peak = 0, most_stored = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      GroupLoad& group = groups[g];
      group.name = names[g];
      group.cameras = between(0, 40);
      const double fraction = whole ? 0 : std::uniform_real_distribution<double>(0, 1)(random);
      group.peak_bps = static_cast<double>(between(256, 16000)) * 1000 + fraction;
      group.average_bps = group.peak_bps / 3;
      if (whole) {
        group.average_bps = std::floor(group.average_bps);
      }
      group.stored_bytes = static_cast<double>(between(50, 8000)) * 1e9 + fraction * 1e6;
      most_peak = std::max(most_peak, group.peak_bps);
      most_stored = std::max(most_stored, group.stored_bytes);
    }
    // Each limit given or not, from one camera's figure up to many times it.
    RecorderLimits limits;
    if (between(0, 3) > 0) {
      limits.max_cameras = between(1, 100);
    }
    if (between(0, 3) > 0) {
      limits.max_ingest_bps = most_peak * static_cast<double>(between(1, 64));
    }
    if (between(0, 3) > 0) {
      limits.max_link_bps = most_peak * static_cast<double>(between(1, 64));
    }
    if (between(0, 3) > 0) {
      limits.max_stored_bytes = most_stored * static_cast<double>(between(1, 64));
    }
    const auto a = AssignCameras(groups, limits);
    ASSERT_TRUE(a) << a.error().message;
    ExpectSound(groups, limits, *a, whole);
  }
}

// Sites that grow a camera at a time, group by group in turn: the count of
// recorders never falls.
TEST(AssignCameras, MoreCamerasNeverFewerRecorders) {
  RecorderLimits mixed;
  mixed.max_cameras = 16;
  mixed.max_ingest_bps = 40 * kMbps;
  mixed.max_stored_bytes = 60 * kTb;
  RecorderLimits link;
  link.max_link_bps = 25 * kMbps;
  struct {
    const char* name;
    std::vector<GroupLoad> groups;
    RecorderLimits limits;
  } cases[] = {
      {"cameras bind",
       {Cameras("A", 1, 1), Cameras("B", 1, 1), Cameras("C", 1, 1)},
       MostCameras(7)},
      {"varied figures, three limits",
       {Cameras("A", 1, 4, 2), Cameras("B", 1, 1.5, 6), Cameras("C", 1, 8, 1),
        Cameras("D", 1, 2, 3)},
       mixed},
      {"the link, uneven bitrates",
       {Cameras("A", 1, 3), Cameras("B", 1, 5), Cameras("C", 1, 7)},
       link},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<GroupLoad> groups = c.groups;
    std::size_t before = 0;
    for (int step = 0; step < 60; ++step) {
      SCOPED_TRACE(Numbered("step ", step));
      const auto a = AssignCameras(groups, c.limits);
      ASSERT_TRUE(a) << a.error().message;
      EXPECT_GE(a->recorders.size(), before);
      before = a->recorders.size();
      ++groups[static_cast<std::size_t>(step) % groups.size()].cameras;
    }
  }
}

// With one limit binding and every group alike, the recorders are as few as
// the total over the limit allows.
TEST(AssignCameras, UniformLoadsTakeTheLowerBound) {
  RecorderLimits ingest;
  ingest.max_ingest_bps = 30 * kMbps;
  ingest.max_cameras = 1000;
  RecorderLimits bays;
  bays.max_stored_bytes = 48 * kTb;
  RecorderLimits link;
  link.max_link_bps = 1000 * kMbps;
  struct {
    const char* name;
    GroupLoad group;
    int groups;
    RecorderLimits limits;
    std::int64_t recorders;
  } cases[] = {
      {"cameras: groups of 3, 12 a recorder", Cameras("G", 3, 4), 50, MostCameras(12), 13},
      {"cameras: one camera a group", Cameras("G", 1, 4), 101, MostCameras(10), 11},
      {"ingest: groups of 2 at 5 Mbps, 30 Mbps a recorder", Cameras("G", 2, 5), 40, ingest, 14},
      {"bays: groups of 4 cameras of 3 TB", Cameras("G", 4, 1, 3), 30, bays, 8},
      {"link: one group of 700 cameras at 4 Mbps", Cameras("G", 700, 4), 1, link, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<GroupLoad> groups(static_cast<std::size_t>(c.groups), c.group);
    const auto a = AssignCameras(groups, c.limits);
    ASSERT_TRUE(a) << a.error().message;
    EXPECT_EQ(a->lower_bound, c.recorders);
    EXPECT_EQ(static_cast<std::int64_t>(a->recorders.size()), c.recorders);
  }
}

TEST(AssignCameras, ACameraTooBigForALimit) {
  RecorderLimits none_taken = MostCameras(0);
  RecorderLimits ingest;
  ingest.max_ingest_bps = 4 * kMbps;
  RecorderLimits bays;
  bays.max_stored_bytes = 4 * kTb;
  RecorderLimits link;
  link.max_link_bps = 5.9999999 * kMbps;
  struct {
    const char* name;
    RecorderLimits limits;
    const char* message;
  } cases[] = {
      {"cameras", none_taken,
       "recorder.max_cameras: 0 cameras is less than one camera of group \"Gate\""},
      {"ingest", ingest,
       "recorder.max_ingest_mbps: 4 Mbps is less than one camera of group \"Yard\" brings at peak "
       "(6 Mbps)"},
      {"bays", bays,
       "recorder.bays: a recorder's bays hold 4 TB, less than one camera of group \"Yard\" keeps "
       "(6.5 TB)"},
      // Six digits would show both as 6 Mbps.
      {"link, just below", link,
       "recorder.nic_mbps: 5.9999999 Mbps is less than one camera of group \"Yard\" brings at "
       "peak (6 Mbps)"},
  };
  const std::vector<GroupLoad> groups = {Cameras("Gate", 1, 1, 1), Cameras("Yard", 2, 6, 6.5)};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = AssignCameras(groups, c.limits);
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error().message, c.message);
  }
}

// Two cameras whose sum is within the limits' tolerance (plan/limit.h) of a
// limit fit one recorder, with a lower bound of 1; a sum above it by more
// takes two. Each limit by itself, at the limit, half the tolerance above,
// and twice the tolerance above and below.
TEST(AssignCameras, ALimitMetWithinTheToleranceKeepsTheLimit) {
  const double at = 8.2 * kMbps;
  // clang-format off
  struct {
    const char* name;
    double sum;  // of two cameras, as a share of the limit
    std::int64_t recorders;
  } cases[] = {
      {"below", 1 - 2 * kLimitTolerance, 1},
      {"at", 1, 1},
      {"rounded above", 1 + kLimitTolerance / 2, 1},
      {"above", 1 + 2 * kLimitTolerance, 2},
  };
  // clang-format on
  for (int limit = 0; limit < 3; ++limit) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", limit " + std::to_string(limit));
      RecorderLimits limits;
      GroupLoad g = Cameras("G", 2, 0.001, 0.001);
      if (limit == 0) {
        limits.max_ingest_bps = at;
        g.peak_bps = at * c.sum / 2;
      } else if (limit == 1) {
        limits.max_link_bps = at;
        g.peak_bps = at * c.sum / 2;
      } else {
        limits.max_stored_bytes = at;
        g.stored_bytes = at * c.sum / 2;
      }
      const auto a = AssignCameras({g}, limits);
      ASSERT_TRUE(a) << a.error().message;
      EXPECT_EQ(static_cast<std::int64_t>(a->recorders.size()), c.recorders);
      EXPECT_EQ(a->lower_bound, c.recorders);
    }
  }
}

// A recorder takes as many cameras as fit by their sum as it is rounded,
// not by the quotient of its limit over one camera: three cameras whose
// rounded sum is within the widened ingest limit, although the limit over
// one camera's figure rounds below 3, fit one recorder (the figures were
// searched for that rounding; their decimal forms are exact round trips).
TEST(AssignCameras, ARecorderTakesWhatFitsByTheRoundedSum) {
  struct {
    double peak_bps;
    double max_ingest_bps;
  } cases[] = {
      {1789974.556178899, 5369923.6685313266},
      {962685.7106627624, 2888057.1319853989},
      {15271368.98689596, 45814106.960642062},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.peak_bps);
    // The boundary these figures stand at.
    const double limit = Widened(c.max_ingest_bps);
    ASSERT_LT(std::floor(limit / c.peak_bps), 3);
    ASSERT_LE(3 * c.peak_bps, limit);
    GroupLoad g = Cameras("G", 3, 1);
    g.peak_bps = c.peak_bps;
    RecorderLimits limits;
    limits.max_ingest_bps = c.max_ingest_bps;
    for (const bool whole : {false, true}) {
      limits.keep_groups_whole = whole;
      const auto a = AssignCameras({g}, limits);
      ASSERT_TRUE(a) << a.error().message;
      ASSERT_EQ(a->recorders.size(), 1u);
      EXPECT_EQ(a->recorders[0].cameras, 3);
      EXPECT_EQ(a->lower_bound, 1);
      // Four such cameras take two recorders: three and one.
      g.cameras = 4;
      const auto four = AssignCameras({g}, limits);
      g.cameras = 3;
      ASSERT_TRUE(four) << four.error().message;
      ASSERT_EQ(four->recorders.size(), 2u);
      EXPECT_EQ(four->recorders[0].cameras, 3);
      EXPECT_EQ(four->recorders[1].cameras, 1);
    }
  }
}

// The other side of that boundary: cameras whose limit over one camera's
// figure rounds up to n although n of them, summed, exceed the widened
// limit: a recorder takes n - 1 of them. And a lower bound of k where the
// total over the limit rounds above k although k limits, multiplied out,
// hold the total: k recorders of whole groups, proven the fewest.
TEST(AssignCameras, RoundedQuotientsNeitherOverfillNorRaiseTheLowerBound) {
  struct {
    const char* name;
    std::int64_t cameras;
    double peak_bps;
    double max_ingest_bps;
    std::vector<std::int64_t> recorders;  // cameras of each
    std::int64_t lower_bound;
  } cases[] = {
      {"5 by the quotient, 4 by the sum", 5, 13372598.642129999, 66862993.210583128, {4, 1}, 2},
      {"9 by the quotient, 8 by the sum", 9, 2623611.7970568147, 23612506.173487719, {8, 1}, 2},
      {"3 recorders of 3 by the product", 9, 9118086.6672386155, 27354260.001688492, {3, 3, 3}, 3},
      {"5 recorders of 4 by the product",
       20,
       8245110.9050301574,
       32980443.62008765,
       {4, 4, 4, 4, 4},
       5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double limit = Widened(c.max_ingest_bps);
    const double total = static_cast<double>(c.cameras) * c.peak_bps;
    const auto k = static_cast<double>(c.lower_bound);
    // The boundary each case stands at.
    if (c.recorders.size() == 2) {
      ASSERT_EQ(std::floor(limit / c.peak_bps), static_cast<double>(c.cameras));
      ASSERT_GT(total, limit);
    } else {
      ASSERT_GT(std::ceil(total / limit), k);
      ASSERT_LE(total, k * limit);
    }
    GroupLoad g = Cameras("G", c.cameras, 1);
    g.peak_bps = c.peak_bps;
    RecorderLimits limits;
    limits.max_ingest_bps = c.max_ingest_bps;
    for (const bool whole : {false, true}) {
      limits.keep_groups_whole = whole;
      const auto a = AssignCameras({g}, limits);
      ASSERT_TRUE(a) << a.error().message;
      ASSERT_EQ(a->recorders.size(), c.recorders.size());
      for (std::size_t r = 0; r < c.recorders.size(); ++r) {
        EXPECT_EQ(a->recorders[r].cameras, c.recorders[r]);
        EXPECT_LE(a->recorders[r].peak_bps, limit);
      }
      EXPECT_EQ(a->lower_bound, c.lower_bound);
      EXPECT_TRUE(a->fewest_proven);
    }
  }
}

// The first fit decreasing of AssignCameras with groups kept whole, as
// plan/recorders.h states it, by a plain scan of the recorders in the order
// they were opened: the reference for the tree that AssignCameras searches.
class PlainFirstFit {
 public:
  PlainFirstFit(const std::vector<GroupLoad>& groups, const RecorderLimits& limits)
      : groups_(groups) {
    if (limits.max_cameras) {
      limit_[0] = static_cast<double>(*limits.max_cameras);
    }
    if (limits.max_ingest_bps) {
      limit_[1] = *limits.max_ingest_bps;
    }
    if (limits.max_link_bps) {
      limit_[1] = std::min(limit_[1], *limits.max_link_bps);
    }
    if (limits.max_stored_bytes) {
      limit_[2] = *limits.max_stored_bytes;
    }
    limit_[1] = Widened(limit_[1]);
    limit_[2] = Widened(limit_[2]);
  }

  std::vector<RecorderLoad> Run() {
    std::vector<std::pair<double, std::size_t>> order;
    for (std::size_t g = 0; g < groups_.size(); ++g) {
      if (groups_[g].cameras <= 0) {
        continue;
      }
      double share = 0;
      for (int k = 0; k < 3; ++k) {
        const double all = static_cast<double>(groups_[g].cameras) * Each(g, k);
        if (limit_[k] < kNoLimit && all > 0) {
          share = std::max(share, all / limit_[k]);
        }
      }
      order.emplace_back(share, g);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    recorders_.clear();
    for (const auto& [share, g] : order) {
      const std::int64_t cameras = groups_[g].cameras;
      const std::size_t opened = recorders_.size();
      const std::size_t whole = FirstTaking(g, cameras, opened);
      if (whole < opened) {
        Add(whole, g, cameras);
        continue;
      }
      const std::int64_t most = Most(RecorderLoad{}, g, cameras);
      for (std::int64_t i = 0; i < cameras / most; ++i) {
        Add(recorders_.size(), g, most);
      }
      const std::int64_t rest = cameras % most;
      if (rest > 0) {
        Add(rest < cameras ? FirstTaking(g, rest, opened) : recorders_.size(), g, rest);
      }
    }
    for (RecorderLoad& r : recorders_) {
      std::sort(r.shares.begin(), r.shares.end(),
                [](const RecorderShare& a, const RecorderShare& b) { return a.group < b.group; });
    }
    return recorders_;
  }

 private:
  static constexpr double kNoLimit = INFINITY;

  double Each(std::size_t g, int k) const {
    return k == 0 ? 1 : k == 1 ? groups_[g].peak_bps : groups_[g].stored_bytes;
  }

  bool Takes(const RecorderLoad& r, std::size_t g, std::int64_t n) const {
    const double load[3] = {static_cast<double>(r.cameras), r.peak_bps, r.stored_bytes};
    for (int k = 0; k < 3; ++k) {
      if (limit_[k] < kNoLimit && !(load[k] + static_cast<double>(n) * Each(g, k) <= limit_[k])) {
        return false;
      }
    }
    return true;
  }

  // The most of `cameras` cameras of group g that `r` takes, counted up.
  std::int64_t Most(const RecorderLoad& r, std::size_t g, std::int64_t cameras) const {
    std::int64_t n = 0;
    while (n < cameras && Takes(r, g, n + 1)) {
      ++n;
    }
    return n;
  }

  // The first of the first `end` recorders that takes n cameras of g, or
  // one past the last.
  std::size_t FirstTaking(std::size_t g, std::int64_t n, std::size_t end) const {
    for (std::size_t r = 0; r < end; ++r) {
      if (Takes(recorders_[r], g, n)) {
        return r;
      }
    }
    return recorders_.size();
  }

  void Add(std::size_t r, std::size_t g, std::int64_t n) {
    if (r == recorders_.size()) {
      recorders_.emplace_back();
    }
    RecorderLoad& load = recorders_[r];
    const GroupLoad& group = groups_[g];
    const double c = static_cast<double>(n);
    load.shares.push_back({g, n});
    load.cameras += n;
    load.average_bps += c * group.average_bps;
    load.peak_bps += c * group.peak_bps;
    load.stored_bytes += c * group.stored_bytes;
  }

  const std::vector<GroupLoad>& groups_;
  double limit_[3] = {kNoLimit, kNoLimit, kNoLimit};
  std::vector<RecorderLoad> recorders_;
};

// Random but seeded sites, kept whole: AssignCameras places every group
// where the plain scan does, unless its search found fewer recorders (then
// proven the fewest). Most sites have 40 or more groups and too many
// recorders for that search, so that the recorders span many of the
// tree's blocks, with loads full in different limits.
TEST(AssignCameras, TheFirstFitMatchesAPlainScan) {
  std::mt19937_64 random(20261218);
  const auto between = [&](std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random);
  };
  std::vector<std::string> names;
  for (int i = 0; i < 150; ++i) {
    names.push_back(Numbered("Group ", i));
  }
  int compared = 0;
  int many_recorders = 0;
  int small = 0;
  for (int site = 0; site < 2000; ++site) {
    SCOPED_TRACE(Numbered("site ", site));
    const bool fractions = site % 2 == 1;
    std::vector<GroupLoad> groups(static_cast<std::size_t>(between(site % 8 == 0 ? 1 : 40, 150)));
    double most_peak = 0, most_stored = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      GroupLoad& group = groups[g];
      group.name = names[g];
      group.cameras = between(0, 24);
      const double fraction = fractions ? std::uniform_real_distribution<double>(0, 1)(random) : 0;
      group.peak_bps = static_cast<double>(between(500, 12000)) * 1000 + fraction;
      group.average_bps = group.peak_bps / 2;
      group.stored_bytes = static_cast<double>(between(100, 6000)) * 1e9 + fraction * 1e6;
      most_peak = std::max(most_peak, group.peak_bps);
      most_stored = std::max(most_stored, group.stored_bytes);
    }
    RecorderLimits limits;
    limits.keep_groups_whole = true;
    if (between(0, 3) > 0) {
      limits.max_cameras = between(1, 32);
    }
    if (between(0, 3) > 0) {
      limits.max_ingest_bps = most_peak * static_cast<double>(between(1, 12));
    }
    if (between(0, 4) == 0) {
      limits.max_link_bps = most_peak * static_cast<double>(between(1, 12));
    }
    if (between(0, 3) > 0) {
      limits.max_stored_bytes = most_stored * static_cast<double>(between(1, 12));
    }
    const std::vector<RecorderLoad> plain = PlainFirstFit(groups, limits).Run();
    const auto a = AssignCameras(groups, limits);
    small += plain.size() <= 64;
    ASSERT_TRUE(a) << a.error().message;
    ASSERT_LE(a->recorders.size(), plain.size());
    if (a->recorders.size() < plain.size()) {
      EXPECT_TRUE(a->fewest_proven);
      ExpectSound(groups, limits, *a, !fractions);
    } else {
      ++compared;
      many_recorders += plain.size() > 64;
      for (std::size_t r = 0; r < plain.size(); ++r) {
        SCOPED_TRACE(Numbered("recorder ", r));
        const RecorderLoad& got = a->recorders[r];
        ASSERT_EQ(got.shares.size(), plain[r].shares.size());
        for (std::size_t i = 0; i < got.shares.size(); ++i) {
          EXPECT_EQ(got.shares[i].group, plain[r].shares[i].group);
          EXPECT_EQ(got.shares[i].cameras, plain[r].shares[i].cameras);
        }
        EXPECT_EQ(got.peak_bps, plain[r].peak_bps);
        EXPECT_EQ(got.stored_bytes, plain[r].stored_bytes);
      }
    }
  }
  // Most sites are compared, most of them beyond the search, and some
  // small enough for it.
  EXPECT_GT(compared, 1800);
  EXPECT_GT(many_recorders, 1500);
  EXPECT_GT(small, 200);
}

// At most kMaxRecorders recorders: the count at the limit is accepted,
// one more refused, whether the lower bound already passes the limit (then
// nothing is placed: 20,000 groups of 100,000 cameras, one a recorder) or
// only the first fit does (groups of 6 cameras kept whole, at most 10 a
// recorder: each group on a recorder of its own, above a lower bound of 6
// in 10). Split, the same groups take the lower bound.
TEST(AssignCameras, RecorderLimit) {
  const std::string refusal = "the plan needs more than 10000 recorders";
  const RecorderLimits one = MostCameras(1);
  RecorderLimits ten = MostCameras(10);
  ten.keep_groups_whole = true;
  const RecorderLimits ten_split = MostCameras(10);
  const auto n = static_cast<std::size_t>(kMaxRecorders);
  struct {
    const char* name;
    std::vector<GroupLoad> groups;
    RecorderLimits limits;
    std::int64_t recorders;  // 0: refused
  } cases[] = {
      {"one a recorder: one below", {Cameras("G", kMaxRecorders - 1, 4)}, one, kMaxRecorders - 1},
      {"one a recorder: at the limit", {Cameras("G", kMaxRecorders, 4)}, one, kMaxRecorders},
      {"one a recorder: one above", {Cameras("G", kMaxRecorders + 1, 4)}, one, 0},
      {"the lower bound far above", std::vector<GroupLoad>(20'000, Cameras("G", 100'000, 4)), one,
       0},
      {"first fit: one below", std::vector<GroupLoad>(n - 1, Cameras("G", 6, 4)), ten,
       kMaxRecorders - 1},
      {"first fit: at the limit", std::vector<GroupLoad>(n, Cameras("G", 6, 4)), ten,
       kMaxRecorders},
      {"first fit: one above", std::vector<GroupLoad>(n + 1, Cameras("G", 6, 4)), ten, 0},
      {"split: the lower bound", std::vector<GroupLoad>(n + 1, Cameras("G", 6, 4)), ten_split,
       6001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = AssignCameras(c.groups, c.limits);
    if (c.recorders == 0) {
      ASSERT_FALSE(a);
      EXPECT_EQ(a.error().message, refusal);
    } else {
      ASSERT_TRUE(a) << a.error().message;
      EXPECT_EQ(static_cast<std::int64_t>(a->recorders.size()), c.recorders);
      EXPECT_LE(a->lower_bound, c.recorders);
    }
  }
}

}  // namespace
}  // namespace dravelin::plan
