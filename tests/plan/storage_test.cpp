#include "plan/storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "plan/limit.h"
#include "plan/names.h"

namespace dravelin::plan {
namespace {

Storage Disks(RaidLevel raid, int max_disks, int spares = 0, int set = 0) {
  Storage s;
  s.disk_size = 10;
  s.raid = raid;
  s.raid_set_size = set;
  s.max_disks_per_array = max_disks;
  s.hot_spares = spares;
  return s;
}

TEST(RaidLayout, ArraysForANeed) {
  struct {
    const char* name;
    Storage storage;
    double need_tb;
    std::int64_t disks, arrays, disks_per_array, larger_arrays, data_disks;
  } cases[] = {
      {"none: one disk each", Disks(RaidLevel::kNone, 8), 25, 3, 3, 1, 0, 3},
      {"raid0 needs two disks", Disks(RaidLevel::kRaid0, 8), 5, 2, 1, 2, 0, 2},
      {"raid1 in pairs", Disks(RaidLevel::kRaid1, 8), 25, 6, 3, 2, 0, 3},
      {"raid5 minimum 3", Disks(RaidLevel::kRaid5, 8), 5, 3, 1, 3, 0, 2},
      {"raid5 one array", Disks(RaidLevel::kRaid5, 8), 65, 8, 1, 8, 0, 7},
      {"raid5 two balanced", Disks(RaidLevel::kRaid5, 8), 75, 10, 2, 5, 0, 8},
      {"raid6 minimum 4", Disks(RaidLevel::kRaid6, 8), 5, 4, 1, 4, 0, 2},
      {"raid6 with a spare", Disks(RaidLevel::kRaid6, 8, 1), 25, 6, 1, 5, 0, 3},
      {"raid6 balanced 7+6", Disks(RaidLevel::kRaid6, 8), 85, 13, 2, 6, 1, 9},
      {"raid10 minimum 4", Disks(RaidLevel::kRaid10, 8), 5, 4, 1, 4, 0, 2},
      {"raid10 even arrays", Disks(RaidLevel::kRaid10, 8), 45, 10, 2, 4, 1, 5},
      {"raid50 two sets of 4", Disks(RaidLevel::kRaid50, 16, 0, 4), 25, 8, 1, 8, 0, 6},
      {"raid60 two sets of 5", Disks(RaidLevel::kRaid60, 20, 0, 5), 85, 15, 1, 15, 0, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto l = LayoutForNeed(c.storage, c.need_tb * 1e12);
    ASSERT_TRUE(l) << l.error().message;
    EXPECT_EQ(l->total_disks, c.disks);
    EXPECT_EQ(l->arrays, c.arrays);
    EXPECT_EQ(l->disks_per_array, c.disks_per_array);
    EXPECT_EQ(l->larger_arrays, c.larger_arrays);
    EXPECT_EQ(l->data_disks, c.data_disks);
    EXPECT_GE(l->usable_bytes, c.need_tb * 1e12);
    EXPECT_EQ(l->raw_bytes, static_cast<double>(c.disks) * 10e12);
  }
}

TEST(RaidLayout, ArraysOnGivenDisks) {
  struct {
    const char* name;
    Storage storage;
    std::int64_t disks;
    std::int64_t arrays, unused, data_disks;
  } cases[] = {
      {"raid6 one array and a spare", Disks(RaidLevel::kRaid6, 8, 1), 6, 1, 0, 3},
      // Nine disks as 5 + 4 would hold 5; one full array of 8 holds 6.
      {"raid6 full array beats two", Disks(RaidLevel::kRaid6, 8), 9, 1, 1, 6},
      {"raid6 two arrays", Disks(RaidLevel::kRaid6, 8), 12, 2, 0, 8},
      {"raid1 odd disk unused", Disks(RaidLevel::kRaid1, 8), 5, 2, 1, 2},
      {"raid10 odd disk unused", Disks(RaidLevel::kRaid10, 8), 9, 1, 1, 4},
      {"raid50 whole sets", Disks(RaidLevel::kRaid50, 16, 0, 3), 8, 1, 2, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto l = LayoutForDisks(c.storage, c.disks);
    ASSERT_TRUE(l) << l.error().message;
    EXPECT_EQ(l->total_disks, c.disks);
    EXPECT_EQ(l->arrays, c.arrays);
    EXPECT_EQ(l->unused_disks, c.unused);
    EXPECT_EQ(l->data_disks, c.data_disks);
  }
}

TEST(RaidLayout, StartingSetSize) {
  // A nested level starts from its common set, or the largest set that
  // fits twice in an array, never below its least; the storage takes it
  // whenever two sets fit.
  struct {
    RaidLevel raid;
    int max_disks;
    int set;
  } cases[] = {
      {RaidLevel::kRaid50, 16, 5}, {RaidLevel::kRaid50, 9, 4},  {RaidLevel::kRaid50, 6, 3},
      {RaidLevel::kRaid50, 4, 3},  {RaidLevel::kRaid60, 16, 6}, {RaidLevel::kRaid60, 11, 5},
      {RaidLevel::kRaid60, 8, 4},  {RaidLevel::kRaid60, 1, 4},  {RaidLevel::kRaid5, 16, 0},
      {RaidLevel::kRaid10, 16, 0}, {RaidLevel::kNone, 16, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(KeyOf(c.raid)) + " " + std::to_string(c.max_disks));
    const int set = StartingSetSize(c.raid, c.max_disks);
    EXPECT_EQ(set, c.set);
    if (set > 0 && c.max_disks >= 2 * set) {
      EXPECT_TRUE(RuleOf(Disks(c.raid, c.max_disks, 0, set)));
    }
  }
}

TEST(RaidLayout, Refusals) {
  Storage bays = Disks(RaidLevel::kRaid6, 8);
  bays.bays_per_recorder = 3;
  struct {
    const char* name;
    Storage storage;
    std::int64_t disks;
    const char* message;
  } cases[] = {
      {"too few for raid6", Disks(RaidLevel::kRaid6, 8, 1), 4,
       "disks: 4 disks hold no RAID 6 array: it needs at least 4 disks, plus 1 hot spare"},
      {"largest array below the minimum", Disks(RaidLevel::kRaid5, 2), 6,
       "storage.max_disks_per_array: must be at least 3 for raid5"},
      {"raid60 set too small", Disks(RaidLevel::kRaid60, 16, 0, 3), 8,
       "storage.raid_set_size: must be at least 4 for raid60"},
      {"bays below the minimum", bays, 8,
       "storage.bays_per_recorder: must be at least 4 for raid6"},
      {"no disks", Disks(RaidLevel::kNone, 8), 0, "disks: must be at least 1 and at most 10000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto l = LayoutForDisks(c.storage, c.disks);
    ASSERT_FALSE(l);
    EXPECT_EQ(l.error().message, c.message);
  }
  const auto huge = LayoutForNeed(Disks(RaidLevel::kRaid6, 8), 1e30);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().message, "the plan needs more than 10000000 disks");
}

TEST(RaidLayout, RecordersHoldArraysWhole) {
  struct {
    const char* name;
    int bays;
    double need_tb;
    int spares;
    std::int64_t disks, recorders;
  } cases[] = {
      // 16 data disks: 3 arrays of 8 and 7 disks (max 8) in recorders of 8.
      {"arrays fill recorders", 8, 155, 0, 22, 3},
      {"spare in a free bay", 12, 55, 1, 9, 1},
      {"spares need a recorder", 8, 55, 2, 10, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Storage s = Disks(RaidLevel::kRaid6, 16, c.spares);
    s.bays_per_recorder = c.bays;
    const auto l = LayoutForNeed(s, c.need_tb * 1e12);
    ASSERT_TRUE(l) << l.error().message;
    EXPECT_EQ(l->total_disks, c.disks);
    EXPECT_EQ(l->recorders, c.recorders);
    EXPECT_LE(std::max(l->disks_per_array, l->larger_array_disks), c.bays);
  }
}

// Raw counts every disk bought: the arrays, the hot spares and the unused
// disks of a given number.
TEST(RaidLayout, RawCountsEveryDiskBought) {
  struct {
    const char* name;
    Storage storage;
    double need_tb;      // LayoutForNeed when more than 0
    std::int64_t disks;  // else LayoutForDisks
    std::int64_t array_disks, spares, unused;
  } cases[] = {
      {"need: arrays and spares", Disks(RaidLevel::kRaid6, 8, 2), 25, 0, 5, 2, 0},
      {"need: mirrored pairs and a spare", Disks(RaidLevel::kRaid1, 8, 1), 25, 0, 6, 1, 0},
      {"disks: arrays and a spare", Disks(RaidLevel::kRaid6, 8, 1), 0, 6, 5, 1, 0},
      {"disks: a spare and an unused disk", Disks(RaidLevel::kRaid6, 8, 1), 0, 10, 8, 1, 1},
      {"disks: whole sets, the rest unused", Disks(RaidLevel::kRaid60, 20, 1, 5), 0, 24, 20, 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto l = c.need_tb > 0 ? LayoutForNeed(c.storage, c.need_tb * 1e12)
                                 : LayoutForDisks(c.storage, c.disks);
    ASSERT_TRUE(l) << l.error().message;
    const std::int64_t total = c.array_disks + c.spares + c.unused;
    EXPECT_EQ(l->array_disks, c.array_disks);
    EXPECT_EQ(l->hot_spares, c.spares);
    EXPECT_EQ(l->unused_disks, c.unused);
    EXPECT_EQ(l->total_disks, total);
    EXPECT_EQ(l->raw_bytes, static_cast<double>(total) * 10e12);
  }
}

// On given disks: the arrangement with the most data disks, and on a tie
// the one with fewer arrays; what is left over is unused.
TEST(RaidLayout, GivenDisksFewerFullArraysOrMoreArrays) {
  Storage capped = Disks(RaidLevel::kRaid6, 16);
  capped.bays_per_recorder = 6;
  struct {
    const char* name;
    Storage storage;
    std::int64_t disks;
    std::int64_t arrays, disks_per_array, larger_arrays, unused, data_disks;
  } cases[] = {
      {"raid6 9 disks: 8 + 1 unused, not 5 + 4", Disks(RaidLevel::kRaid6, 8), 9, 1, 8, 0, 1, 6},
      {"raid5 9 disks: a tie, the fewer arrays", Disks(RaidLevel::kRaid5, 8), 9, 1, 8, 0, 1, 7},
      {"raid6 17 disks: 8 + 8 + 1 unused, not 6 + 6 + 5", Disks(RaidLevel::kRaid6, 8), 17, 2, 8, 0,
       1, 12},
      {"raid6 19 disks: 7 + 6 + 6 hold more than 8 + 8", Disks(RaidLevel::kRaid6, 8), 19, 3, 6, 1,
       0, 13},
      {"raid6 after two spares: 8 + 1 unused", Disks(RaidLevel::kRaid6, 8, 2), 11, 1, 8, 0, 1, 6},
      {"raid6 arrays no larger than the bays", capped, 13, 2, 6, 0, 1, 8},
      {"raid0 every disk in arrays", Disks(RaidLevel::kRaid0, 8), 9, 2, 4, 1, 0, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto l = LayoutForDisks(c.storage, c.disks);
    ASSERT_TRUE(l) << l.error().message;
    EXPECT_EQ(l->arrays, c.arrays);
    EXPECT_EQ(l->disks_per_array, c.disks_per_array);
    EXPECT_EQ(l->larger_arrays, c.larger_arrays);
    EXPECT_EQ(l->unused_disks, c.unused);
    EXPECT_EQ(l->data_disks, c.data_disks);
    EXPECT_EQ(l->total_disks, c.disks);
  }
}

// Recorders: arrays of two sizes over several recorders, never split, and
// the hot spares in the free bays of any recorder before a new one.
TEST(RaidLayout, RecordersForArraysOfTwoSizesAndSpares) {
  struct {
    const char* name;
    int max_disks, bays, spares;
    std::int64_t disks;  // hot spares included
    std::int64_t arrays, larger_arrays, recorders;
  } cases[] = {
      // 8 + 8 fill two recorders of 8: the spare needs a third.
      {"full recorders: the spare in a new one", 8, 8, 1, 17, 2, 0, 3},
      // 8 8 8 | 8 7 and 9 free bays in the second recorder of 24.
      {"the smaller array in the last recorder's free bays", 8, 24, 9, 48, 5, 4, 2},
      {"one spare more than the free bays", 8, 24, 10, 49, 5, 4, 3},
      // 7 | 6 in recorders of 10: 3 free bays in the first, 4 in the second.
      {"spares in the free bays of the first recorder too", 7, 10, 7, 20, 2, 1, 2},
      {"one spare more than both", 7, 10, 8, 21, 2, 1, 3},
      // 5 | 5 in recorders of 9: 4 free bays in each.
      {"spares in every recorder's free bays", 5, 9, 8, 18, 2, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Storage s = Disks(RaidLevel::kRaid6, c.max_disks, c.spares);
    s.bays_per_recorder = c.bays;
    const auto l = LayoutForDisks(s, c.disks);
    ASSERT_TRUE(l) << l.error().message;
    EXPECT_EQ(l->unused_disks, 0);
    EXPECT_EQ(l->arrays, c.arrays);
    EXPECT_EQ(l->larger_arrays, c.larger_arrays);
    EXPECT_EQ(l->recorders, c.recorders);
  }
}

// Recorders hold the arrays whole: the fewest that do, not the larger arrays
// packed first and the smaller ones only into the last recorder's free bays.
TEST(RaidLayout, FewestRecordersHoldingArraysOfTwoSizes) {
  Storage raid0 = Disks(RaidLevel::kRaid0, 4);
  raid0.disk_size = 1;
  raid0.bays_per_recorder = 11;
  Storage raid6 = Disks(RaidLevel::kRaid6, 5);
  raid6.bays_per_recorder = 9;
  struct {
    const char* name;
    Expected<Layout> layout;
    int bays;
    std::int64_t larger_arrays, larger_disks, smaller_arrays, smaller_disks, recorders;
    RecorderBays contents;  // every recorder alike
  } cases[] = {
      // 4 + 4 + 3 in each of two recorders of 11.
      {"raid0 22 disks: 4 4 4 4 3 3 in bays of 11",
       LayoutForDisks(raid0, 22),
       11,
       4,
       4,
       2,
       3,
       2,
       {2, 2, 1, 0}},
      {"raid0 a need of 22 TB: the same arrays",
       LayoutForNeed(raid0, 22e12),
       11,
       4,
       4,
       2,
       3,
       2,
       {2, 2, 1, 0}},
      // 5 + 4 in each of two recorders of 9.
      {"raid6 18 disks: 5 5 4 4 in bays of 9",
       LayoutForDisks(raid6, 18),
       9,
       2,
       5,
       2,
       4,
       2,
       {2, 1, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.layout) << c.layout.error().message;
    const Layout& l = *c.layout;
    EXPECT_EQ(l.larger_arrays, c.larger_arrays);
    EXPECT_EQ(l.larger_array_disks, c.larger_disks);
    EXPECT_EQ(l.arrays - l.larger_arrays, c.smaller_arrays);
    EXPECT_EQ(l.disks_per_array, c.smaller_disks);
    EXPECT_EQ(l.recorders, c.recorders);
    const auto contents = RecorderContents(l, c.bays);
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_EQ(contents[0].count, c.contents.count);
    EXPECT_EQ(contents[0].larger, c.contents.larger);
    EXPECT_EQ(contents[0].smaller, c.contents.smaller);
    EXPECT_EQ(contents[0].spares, c.contents.spares);
  }
}

// Whether `sizes` (largest first) go whole into `fill`'s recorders of `bays`
// bays, by trying every placement: a recorder as full as one tried before
// is not tried again, and an array as large as the one before goes into the
// same recorder or a later one.
bool PlaceEvery(const std::vector<std::int64_t>& sizes, std::size_t next, std::size_t after,
                std::vector<std::int64_t>& fill, std::int64_t bays) {
  if (next == sizes.size()) {
    return true;
  }
  const std::size_t first = next > 0 && sizes[next] == sizes[next - 1] ? after : 0;
  for (std::size_t r = first; r < fill.size(); ++r) {
    if (fill[r] + sizes[next] > bays ||
        std::find(fill.begin() + static_cast<std::ptrdiff_t>(first),
                  fill.begin() + static_cast<std::ptrdiff_t>(r),
                  fill[r]) != fill.begin() + static_cast<std::ptrdiff_t>(r)) {
      continue;
    }
    fill[r] += sizes[next];
    const bool placed = PlaceEvery(sizes, next + 1, r, fill, bays);
    fill[r] -= sizes[next];
    if (placed) {
      return true;
    }
  }
  return false;
}

// The fewest recorders of `bays` bays that hold the layout's arrays whole
// and its spares in any free bays, by exhaustive search.
std::int64_t FewestRecordersByTrying(const Layout& l, std::int64_t bays) {
  std::vector<std::int64_t> sizes(static_cast<std::size_t>(l.larger_arrays), l.larger_array_disks);
  sizes.resize(static_cast<std::size_t>(l.arrays), l.disks_per_array);
  const std::int64_t disks = l.array_disks + l.hot_spares;
  for (std::int64_t recorders = 1;; ++recorders) {
    std::vector<std::int64_t> fill(static_cast<std::size_t>(recorders), 0);
    if (recorders * bays >= disks && PlaceEvery(sizes, 0, 0, fill, bays)) {
      return recorders;
    }
  }
}

// RecorderContents fits the bays and holds every array and spare of `l` in
// l.recorders recorders.
void ExpectContentsHoldTheLayout(const Layout& l, std::int64_t bays) {
  std::int64_t recorders = 0, larger = 0, smaller = 0, spares = 0;
  for (const RecorderBays& r : RecorderContents(l, bays)) {
    EXPECT_GT(r.count, 0);
    EXPECT_LE(r.larger * l.larger_array_disks + r.smaller * l.disks_per_array + r.spares, bays);
    recorders += r.count;
    larger += r.count * r.larger;
    smaller += r.count * r.smaller;
    spares += r.count * r.spares;
  }
  EXPECT_EQ(recorders, l.recorders);
  EXPECT_EQ(larger, l.larger_arrays);
  EXPECT_EQ(smaller, l.arrays - l.larger_arrays);
  EXPECT_EQ(spares, l.hot_spares);
}

// Over many storages and disk counts: the recorders are the fewest that an
// exhaustive search finds, and their contents fit the bays and hold every
// array and spare.
TEST(RaidLayout, RecordersAreTheFewestThatHoldTheLayout) {
  struct Level {
    RaidLevel raid;
    int max_disks, set;
  };
  const Level levels[] = {
      {RaidLevel::kNone, 8, 0},   {RaidLevel::kRaid0, 4, 0},   {RaidLevel::kRaid0, 7, 0},
      {RaidLevel::kRaid1, 8, 0},  {RaidLevel::kRaid5, 5, 0},   {RaidLevel::kRaid5, 8, 0},
      {RaidLevel::kRaid6, 5, 0},  {RaidLevel::kRaid6, 7, 0},   {RaidLevel::kRaid10, 6, 0},
      {RaidLevel::kRaid50, 9, 3}, {RaidLevel::kRaid60, 12, 4},
  };
  const int bay_counts[] = {4, 5, 6, 7, 9, 11, 12, 16, 24};
  const int spare_counts[] = {0, 1, 3, 13};
  int compared = 0;
  for (const Level& level : levels) {
    for (const int bays : bay_counts) {
      for (const int spares : spare_counts) {
        Storage s = Disks(level.raid, level.max_disks, spares, level.set);
        s.bays_per_recorder = bays;
        for (std::int64_t disks = 1; disks <= 48; ++disks) {
          const auto l = LayoutForDisks(s, disks);
          if (!l || l->arrays > 10) {
            continue;
          }
          SCOPED_TRACE(std::string(KeyOf(level.raid)) + " of at most " +
                       std::to_string(level.max_disks) + ", " + std::to_string(bays) + " bays, " +
                       std::to_string(spares) + " spares, " + std::to_string(disks) + " disks");
          ++compared;
          ASSERT_EQ(l->recorders, FewestRecordersByTrying(*l, bays));
          ExpectContentsHoldTheLayout(*l, bays);
        }
      }
    }
  }
  EXPECT_GT(compared, 5000);
  // The most disks: the recorders at least hold them, and their contents
  // add up.
  for (const Level& level : levels) {
    Storage s = Disks(level.raid, level.max_disks, 7, level.set);
    s.bays_per_recorder = 13;
    SCOPED_TRACE(std::string(KeyOf(level.raid)) + ", the most disks");
    const auto l = LayoutForDisks(s, kMaxDisks);
    ASSERT_TRUE(l) << l.error().message;
    EXPECT_GE(l->recorders * 13, l->array_disks + l->hot_spares);
    ExpectContentsHoldTheLayout(*l, 13);
  }
}

TEST(RaidLayout, DiskLimits) {
  Storage single = Disks(RaidLevel::kNone, 8);
  Storage spare = Disks(RaidLevel::kNone, 8, 1);
  const std::string too_many = "the plan needs more than 10000000 disks";
  const std::string bad_count = "disks: must be at least 1 and at most 10000000";
  struct {
    const char* name;
    Expected<Layout> layout;
    std::string message;  // empty: accepted
  } cases[] = {
      {"need: exactly the most disks", LayoutForNeed(single, kMaxDisks * 10e12), ""},
      {"need: one byte more", LayoutForNeed(single, kMaxDisks * 10e12 + 1e9), too_many},
      {"need: the most disks and a spare", LayoutForNeed(spare, kMaxDisks * 10e12), too_many},
      {"need: nothing", LayoutForNeed(single, 0), "the plan needs no storage"},
      {"disks: the most", LayoutForDisks(single, kMaxDisks), ""},
      {"disks: one more", LayoutForDisks(single, kMaxDisks + 1), bad_count},
      {"disks: one", LayoutForDisks(single, 1), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.message.empty()) {
      ASSERT_TRUE(c.layout) << c.layout.error().message;
      EXPECT_LE(c.layout->total_disks, kMaxDisks);
    } else {
      ASSERT_FALSE(c.layout);
      EXPECT_EQ(c.layout.error().message, c.message);
    }
  }
}

// What data disks hold for recordings: their size less the reserve, and of
// that the fill target's share; the fewest disks for a need count both.
TEST(RaidLayout, UsableBytesLessTheReserveAndToTheFillTarget) {
  struct {
    const char* name;
    double disk_tb;
    double reserve_percent;
    std::optional<double> fill_target_percent;
    double usable_tb;        // of 3 data disks
    std::int64_t for_21_tb;  // data disks for a need of 21 TB
  } cases[] = {
      {"the whole disks", 8, 0, std::nullopt, 24, 3},
      {"less a reserve of 5%", 8, 5, std::nullopt, 22.8, 3},
      {"to a fill target of 90%", 8, 0, 90, 21.6, 3},
      {"both", 8, 5, 90, 20.52, 4},
      {"a fill target of 100%", 8, 5, 100, 22.8, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Storage s = Disks(RaidLevel::kNone, 8);
    s.disk_size = c.disk_tb;
    s.reserve_percent = c.reserve_percent;
    s.fill_target_percent = c.fill_target_percent;
    EXPECT_NEAR(UsableBytes(s, 3), c.usable_tb * 1e12, 1e-3);
    const auto layout = LayoutForNeed(s, 21e12);
    ASSERT_TRUE(layout) << layout.error().message;
    EXPECT_EQ(layout->data_disks, c.for_21_tb);
  }
}

// The fewest data disks hold the need by the very product UsableBytes
// computes, with the limits' tolerance (plan/limit.h): a need of k disks'
// capacity, or above it by rounding only, takes k; a need above it by more
// than the tolerance takes k + 1.
TEST(RaidLayout, FewestDataDisksHoldTheNeedExactly) {
  Storage decimal = Disks(RaidLevel::kNone, 8);
  decimal.disk_size = 8;
  decimal.reserve_percent = 5;
  decimal.fill_target_percent = 90;
  Storage binary = Disks(RaidLevel::kNone, 8);
  binary.disk_size = 12;
  binary.disk_binary = true;
  binary.fill_target_percent = 85;
  for (const Storage& s : {decimal, binary}) {
    for (std::int64_t k = 1; k <= 60; ++k) {
      SCOPED_TRACE(std::to_string(s.disk_size) + (s.disk_binary ? " TiB, " : " TB, ") +
                   std::to_string(k) + " disks");
      const double exact = UsableBytes(s, k);
      const auto fits = LayoutForNeed(s, exact);
      ASSERT_TRUE(fits) << fits.error().message;
      EXPECT_EQ(fits->data_disks, k);
      const auto rounded = LayoutForNeed(s, exact * (1 + kLimitTolerance / 2));
      ASSERT_TRUE(rounded) << rounded.error().message;
      EXPECT_EQ(rounded->data_disks, k);
      const auto more = LayoutForNeed(s, exact * (1 + 2 * kLimitTolerance));
      ASSERT_TRUE(more) << more.error().message;
      EXPECT_EQ(more->data_disks, k + 1);
    }
  }
}

}  // namespace
}  // namespace dravelin::plan
