#include "recordings/recordings_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "recordings/recordings.h"

namespace dravelin::plan {
namespace {

// A folder of its own under the temporary folder, removed at the end.
class RecordingsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("dravelin-recordings-files-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path Write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::filesystem::path dir_;
};

constexpr std::string_view kHeader = "camera,start,end,bytes\n";

// Several files are one set of recordings: their rows summed, an export
// given in two files counted once, each file's bad rows counted apart.
TEST_F(RecordingsFiles, AreReadAsOne) {
  const std::string day1 = "a,1772373600,1772377200,3600\n";
  const std::string day2 = "a,1772460000,1772463600,7200\n";
  const auto first = Write("first.csv", std::string(kHeader) + day1 + "a,2,1,0\n");
  const auto second = Write("second.csv", std::string(kHeader) + day1 + day2);
  const auto read = ReadRecordingsFiles({first, second}, {.skip_bad_rows = true, .time_zone = {}});
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->skipped_by_file, (std::vector<std::int64_t>{1, 0}));
  EXPECT_EQ(read->recordings.skipped, 1);
  EXPECT_EQ(read->recordings.rows, 2);
  EXPECT_EQ(read->recordings.duplicates, 1);
  ASSERT_EQ(read->recordings.cameras.size(), 1u);
  EXPECT_EQ(read->recordings.cameras[0].bytes, 3600 + 7200);
}

// The first error stops the read and names its file, with the line as a
// part of its own.
TEST_F(RecordingsFiles, NameTheFileOfAnError) {
  const auto good = Write("good.csv", std::string(kHeader) + "a,1,2,3\n");
  const auto bad = Write("bad.csv", std::string(kHeader) + "a,1,2,3\n" + "a,2,1,0\n");
  const std::string bad_name = bad.string();
  const auto read = ReadRecordingsFiles({good, bad, dir_ / "missing.csv"});
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message, bad_name + ":3: end is before start");
  EXPECT_EQ(read.error().file, bad_name);
  EXPECT_EQ(read.error().line, 3);
  EXPECT_EQ(read.error().what, "end is before start");

  const auto missing = ReadRecordingsFiles({good, dir_ / "missing.csv"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message,
            (dir_ / "missing.csv").string() + ": cannot open the file: No such file or directory");
  EXPECT_EQ(missing.error().kind, ErrorKind::kFile);
  EXPECT_FALSE(missing.error().line);
}

// A row that breaks a limit gives the rule and the limit from the constant
// that sets it, and the same number in its message.
TEST(RecordingsLimits, AreErrorParts) {
  struct {
    const char* name;
    std::string row;
    std::string_view rule;
    double limit;
    std::string message;
  } cases[] = {
      {"bytes", "a,1,2,2e18", "at_most", kMaxSegmentBytes, "2: bytes: \"2e18\" is more than 1e18"},
      {"a segment's days", "a,0,31708800,3", "max_days",
       static_cast<double>(kMaxSegmentSeconds) / 86400, "2: end is more than 366 days after start"},
      {"a camera's name", std::string(kMaxCameraNameCharacters + 1, 'c') + ",1,2,3",
       "max_characters", static_cast<double>(kMaxCameraNameCharacters), ""},
      {"a line", std::string(1024 * 1024 + 1, 'x'), "max_line_bytes", 1024 * 1024,
       "2: the line is longer than 1048576 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(std::string(kHeader) + c.row + "\n");
    const auto read = ReadRecordingsCsv(in);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().line, 2);
    EXPECT_EQ(read.error().rule, c.rule);
    EXPECT_EQ(read.error().limit, c.limit);
    if (!c.message.empty()) {
      EXPECT_EQ(read.error().message, c.message);
    }
  }
}

}  // namespace
}  // namespace dravelin::plan
