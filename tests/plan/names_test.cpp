/*
 * Checks the tables that tie the plan's enums to their keys and titles. CheckTable walks one
 * enum's table and sends each row through the lookups in both directions. The first test runs it
 * for six enums; the second pins exact message lists and each question's storage use.
 */
#include "plan/names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace dravelin::plan {
namespace {

// Every row of a table: its key is unique and reads back to its value, and
// the values come in the enum's order, each once.
template <class E>
void CheckTable(const char* name) {
  SCOPED_TRACE(name);
  std::set<std::string_view> keys;
  int index = 0;
  for (const auto& row : NamesOf(E{})) {
    SCOPED_TRACE(row.key);
    // Values must run 0, 1, 2 in row order, so a gap, a repeat or a swapped row fails here.
    EXPECT_EQ(static_cast<int>(row.value), index++);
    EXPECT_TRUE(keys.insert(row.key).second) << "a key given twice";
    EXPECT_FALSE(row.title.empty());
    EXPECT_EQ(FromKey<E>(row.key), row.value);
    EXPECT_EQ(KeyOf(row.value), row.key);
    EXPECT_EQ(TitleOf(row.value), row.title);
  }
  EXPECT_FALSE(FromKey<E>(""));
  // A real key with a trailing space must find nothing, so lookup may neither trim nor match by
  // prefix.
  EXPECT_FALSE(FromKey<E>(std::string(NamesOf(E{}).front().key) + " "));
}

TEST(Names, EveryTableReadsBack) {
  CheckTable<RaidLevel>("raid");
  CheckTable<RecordingMode>("recording");
  CheckTable<Codec>("codec");
  CheckTable<SceneActivity>("activity");
  CheckTable<EstimateLevel>("estimate");
  CheckTable<Question>("question");
}

TEST(Names, ListsForMessagesAndWhichStorageAQuestionTakes) {
  EXPECT_EQ(KeyList<Question>("and", false), "size, time, bitrate and check");
  EXPECT_EQ(KeyList<RecordingMode>("or", true), "\"continuous\", \"schedule\" or \"event\"");
  EXPECT_EQ(StorageUseOf(Question::kSize), StorageUse::kNone);
  EXPECT_EQ(StorageUseOf(Question::kTime), StorageUse::kRequired);
  EXPECT_EQ(StorageUseOf(Question::kBitrate), StorageUse::kRequired);
  EXPECT_EQ(StorageUseOf(Question::kCheck), StorageUse::kOptional);
  EXPECT_EQ(FromKey<RaidLevel>("RAID6"), std::nullopt) << "keys are exact";
}

}  // namespace
}  // namespace dravelin::plan
