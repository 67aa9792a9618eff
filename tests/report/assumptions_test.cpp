#include "report/assumptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "plan/ask.h"
#include "plan/estimate.h"
#include "project/project_file.h"
#include "report/model.h"
#include "report/report.h"
#include "text/quoting.h"

namespace dravelin::report {
namespace {

using namespace plan;

Project Example(const char* file) {
  const auto p = ReadProjectFile(std::filesystem::path(DRAVELIN_PLAN_EXAMPLES) / file);
  EXPECT_TRUE(p) << p.error().message;
  return *p;
}

// The items of the HTML report's list of assumptions.
std::vector<std::string> HtmlItems(const std::string& html) {
  std::vector<std::string> items;
  const std::size_t begin = html.find("<ul class=\"assumptions\">\n");
  const std::size_t end = html.find("</ul>", begin);
  for (std::size_t at = html.find("<li>", begin); at < end; at = html.find("<li>", at + 1)) {
    items.push_back(html.substr(at + 4, html.find("</li>", at) - at - 4));
  }
  return items;
}

// The text, JSON and HTML reports state the facts of one list: the text
// and JSON each fact's text, the HTML each fact's plain words, in the same
// order, whatever the plan rests on.
TEST(Assumptions, EveryReportStatesTheSameFacts) {
  StorageChoice four;
  four.disks = 4;
  AskOptions at_90;
  at_90.confidence_percent = 90;
  StorageChoice six;
  six.disks = 6;
  // A check of recordings: the answer of time with the forecast.
  const auto time = Ask(Example("warehouse.json"), Question::kTime, six);
  ASSERT_TRUE(time) << time.error().message;
  Plan recorded = *time;
  recorded.forecast = Forecast{};
  recorded.forecast->resamples = 2000;
  recorded.storage_from_size_plan = true;
  struct {
    const char* name;
    Expected<Plan> plan;
    std::vector<Fact> among;  // facts the list holds, among others
  } cases[] = {
      {"size", Ask(Example("warehouse.json"), Question::kSize, {}), {Fact::kRisk}},
      {"recorders, links and cost",
       Ask(Example("school-recorders.json"), Question::kSize, {}),
       {Fact::kRecorders, Fact::kRecorderStorage, Fact::kLinks, Fact::kCost}},
      {"estimates",
       Ask(Example("estimated-bitrates.json"), Question::kSize, {}),
       {Fact::kStreamBitrate}},
      {"confidence",
       Ask(Example("dual-stream-spread.json"), Question::kSize, {}, at_90),
       {Fact::kStreamBitrate, Fact::kConfidence}},
      {"audio kept",
       Ask(Example("dual-stream.json"), Question::kBitrate, four),
       {Fact::kAudioKept}},
      {"measured hours",
       Ask(Example("parking-events.json"), Question::kCheck, {}),
       {Fact::kMeasuredHours}},
      {"measured days", recorded, {Fact::kMeasuredDays, Fact::kStorageFromSizePlan}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.plan) << c.plan.error().message;
    const std::vector<Assumption> facts = Assumptions(*c.plan);
    for (const Fact fact : c.among) {
      EXPECT_TRUE(std::any_of(facts.begin(), facts.end(), [fact](const Assumption& a) {
        return a.fact == fact;
      })) << static_cast<int>(fact);
    }
    const std::string text = TextReport(*c.plan);
    const auto json = nlohmann::json::parse(JsonReport(*c.plan));
    const std::vector<std::string> items = HtmlItems(HtmlReport(*c.plan, {}, "2026-12-01"));
    ASSERT_EQ(json["assumptions"].size(), facts.size());
    ASSERT_EQ(items.size(), facts.size());
    std::string listed;
    for (std::size_t i = 0; i < facts.size(); ++i) {
      EXPECT_FALSE(facts[i].text.empty());
      ASSERT_FALSE(facts[i].plain.empty());
      listed += "- " + text::Escaped(facts[i].text) + "\n";
      EXPECT_EQ(json["assumptions"][i], facts[i].text);
      // The plain words open the HTML item; citations follow some of them.
      EXPECT_EQ(items[i].find(facts[i].plain.front().text.substr(0, 8)), 0u) << items[i];
    }
    EXPECT_NE(text.find("\nAssumptions:\n" + listed), std::string::npos) << text;
  }
}

// The estimate's basis names the coefficients that the estimate uses: the
// fit written from them gives one end of the estimate's range, the gauge
// the other.
TEST(Assumptions, EstimateBasisNamesTheCoefficientsUsed) {
  struct {
    Codec codec;
    FitCoefficients fit;
  } cases[] = {{Codec::kH264, kH264Fit}, {Codec::kH265, kH265Fit}};
  for (const auto& c : cases) {
    EstimateInput input;
    input.resolution = "1080p";
    input.width = 1920;
    input.height = 1080;
    input.fps = 25;
    input.codec = c.codec;
    input.activity = SceneActivity::kHigh;
    const Estimate e = EstimateBitrate(input);
    const double megapixels = 1920.0 * 1080 / 1e6;
    const double fit = (c.fit.per_megapixel * megapixels + c.fit.offset) *
                       std::pow(25.0, kFitFpsExponent) * kHighMotionRank / kMediumMotionRank;
    EXPECT_TRUE(fit == e.low_kbps || fit == e.high_kbps) << fit;
    const std::string basis = EstimateBasis(e);
    const std::string written = "(" + Sig6(c.fit.per_megapixel) + " MP + " + Sig6(c.fit.offset) +
                                ") fps^" + Sig6(kFitFpsExponent);
    EXPECT_NE(basis.find(written), std::string::npos) << basis;
  }
  EstimateInput mjpeg;
  mjpeg.resolution = "720p";
  mjpeg.width = 1280;
  mjpeg.height = 720;
  mjpeg.fps = 10;
  mjpeg.codec = Codec::kMjpeg;
  const Estimate e = EstimateBitrate(mjpeg);
  EXPECT_EQ(e.typical_kbps,
            1280.0 * 720 * 10 * kMediumMotionRank * kKushBitsPerPixel / 1000 * kMjpegFactor);
  EXPECT_NE(EstimateBasis(e).find("Kush gauge times " + Sig6(kMjpegFactor)), std::string::npos);
  EXPECT_NE(SourceText(Source::kEstimate).find("the gauge times " + Sig6(kMjpegFactor)),
            std::string::npos);
}

}  // namespace
}  // namespace dravelin::report
