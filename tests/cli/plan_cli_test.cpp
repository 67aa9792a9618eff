#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome RunWith(const std::vector<std::string>& args) {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  const int status = cli::RunCli(args, in, out, err);
  return {status, out.str(), err.str()};
}

std::string Example() {
  return std::string(DRAVELIN_SOURCE_DIR) + "/docs/plan/examples/warehouse.json";
}

// A fresh directory of its own for each test, removed afterwards.
class PlanReportFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("dravelin-plan-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<fs::path> Files() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      files.push_back(entry.path().filename());
    }
    return files;
  }

  fs::path dir_;
};

TEST_F(PlanReportFile, HtmlReportIsWrittenWholeBesideTheAnswer) {
  const fs::path report = dir_ / "report.html";
  const Outcome run = RunWith({"plan", "size", Example(), "--html", report.string()});
  ASSERT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_NE(run.out.find("22.032 TB usable"), std::string::npos) << run.out;
  std::ifstream file(report);
  const std::string html((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>")) << html.substr(0, 40);
  EXPECT_NE(html.find("<svg"), std::string::npos);
  EXPECT_NE(html.find("</html>"), std::string::npos);
  // No outside resource: nothing the page would fetch.
  EXPECT_EQ(html.find("src=\"http"), std::string::npos);
  EXPECT_EQ(html.find("href=\"http"), std::string::npos);
  EXPECT_EQ(Files(), std::vector<fs::path>{"report.html"});
}

TEST_F(PlanReportFile, NothingIsWrittenWhenTheReportOrTheProjectFails) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
  };
  const std::string report = (dir_ / "report.html").string();
  const std::string missingDir = (dir_ / "none" / "report.html").string();
  const Case cases[] = {
      {"report in a missing folder",
       {"plan", "size", Example(), "--html", missingDir},
       cli::kExitFailed},
      {"project file missing",
       {"plan", "size", (dir_ / "none.json").string(), "--html", report},
       cli::kExitUsage},
      {"storage missing", {"plan", "time", Example(), "--html", report}, cli::kExitUsage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = RunWith(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(run.err.empty());
    EXPECT_TRUE(Files().empty());
  }
}

}  // namespace
