// The whole check from arbitrary recordings: a CSV file of recordings read
// against a fixed site (cameras by pattern, by name and by group name), the
// forecast on its storage, and the text, JSON and HTML reports. The first
// byte chooses the options: bit 0 skips bad rows, bits 1 to 3 the number of
// disks (4 to 11); the bytes after it are the file.
//
// Checked: the check returns a plan or one error; the period forecast is at
// most a year long and the band is no NaN and never 0; every report is
// written. A hang shows as libFuzzer's timeout.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "plan/ask.h"
#include "plan/forecast.h"
#include "project/project_file.h"
#include "recordings/recordings.h"
#include "report/report.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

constexpr std::string_view kSite = R"({"format": 1, "name": "Fuzzed site", "groups": [
  {"name": "Entrances", "cameras": 16, "camera_match": "entrance-*?",
   "streams": [{"bitrate_kbps": 4000, "retention_days": 30}]},
  {"name": "Yard", "cameras": 8, "camera_names": ["yard-1", "yard-2"],
   "streams": [{"bitrate_kbps": 2000, "recording": {"mode": "event", "activity_percent": 25},
                "retention_days": 7}]},
  {"name": "a", "cameras": 2, "streams": [{"bitrate_kbps": 500, "retention_days": 400}]}],
 "storage": {"disk_tb": 8, "raid": "raid6", "max_disks_per_array": 8, "hot_spares": 1}})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  namespace plan = dravelin::plan;
  static const plan::Project site = [] {
    auto read = plan::ReadProject(kSite);
    if (!read) {
      Fail("the site is refused", read.error().message);
    }
    return *read;
  }();
  plan::RecordingsOptions options;
  options.skip_bad_rows = (data[0] & 1) != 0;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  const auto recordings = plan::ReadRecordingsCsv(in, options);
  if (!recordings) {
    return 0;
  }
  plan::StorageChoice storage;
  storage.disks = 4 + ((data[0] >> 1) & 7);
  const auto checked = plan::Ask(site, plan::Question::kCheck, storage,
                                 {.confidence_percent = std::nullopt, .recordings = &*recordings});
  if (!checked) {
    if (checked.error().message.empty()) {
      Fail("an empty error message", "");
    }
    return 0;
  }
  const plan::Forecast& f = *checked->forecast;
  if (f.days < 1 || f.days > 366) {
    Fail("a forecast period out of bounds", std::to_string(f.days));
  }
  for (const double factor : {f.factor_median, f.factor_p90, f.factor_p95}) {
    if (std::isnan(factor) || !(factor > 0)) {
      Fail("a factor that is NaN or not above 0", std::to_string(factor));
    }
  }
  if (!(f.factor_p95 <= f.factor_p90 && f.factor_p90 <= f.factor_median)) {
    Fail("a band out of order", std::to_string(f.factor_p95));
  }
  for (const std::string& text :
       {dravelin::report::TextReport(*checked), dravelin::report::JsonReport(*checked),
        dravelin::report::HtmlReport(*checked, {}, "2026-12-18")}) {
    if (text.empty()) {
      Fail("an empty report", "");
    }
  }
  return 0;
}
