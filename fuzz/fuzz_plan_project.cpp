// Project files from arbitrary bytes. Checked: the syntax check refuses no
// text that nlohmann/json reads; the reader returns a project or one
// message, never crashes; a project read is written and read back
// equal; when the size plan succeeds, its numbers are finite, its chances
// within 0 and 1, its recorders within their limits with every camera once,
// the time plan on its disks keeps every retention, and every report can be
// written.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "plan/ask.h"
#include "project/json_syntax.h"
#include "project/project_file.h"
#include "report/report.h"

namespace {

using namespace dravelin::plan;
using namespace dravelin::report;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The comparison leaves out texts nested deeper than 512, which the syntax
  // check refuses, and texts with a null byte, where nlohmann/json stops
  // reading as at the end.
  const auto brackets =
      std::count_if(text.begin(), text.end(), [](char c) { return c == '[' || c == '{'; });
  if (brackets <= 512 && text.find('\0') == std::string_view::npos && JsonSyntaxError(text) &&
      nlohmann::json::accept(text)) {
    Fail("the syntax check refuses a text that nlohmann/json reads");
  }
  const auto project = ReadProject(text);
  if (!project) {
    if (project.error().message.empty()) {
      Fail("an error without a message");
    }
    return 0;
  }
  const auto again = ReadProject(WriteProject(*project));
  if (!again || !(*again == *project)) {
    Fail("a written project does not read back equal");
  }
  const auto size_plan = Ask(*project, Question::kSize, {});
  if (!size_plan) {
    return 0;
  }
  if (!std::isfinite(size_plan->needed_bytes) || !std::isfinite(size_plan->capacity_bytes) ||
      size_plan->capacity_bytes < size_plan->needed_bytes) {
    Fail("the size plan does not hold the need");
  }
  const auto chance = [](double p) { return p >= 0 && p <= 1; };
  if (size_plan->risk) {
    for (const ArrayRiskResult& a : size_plan->risk->arrays) {
      if (!chance(a.risk.loss_chance_year) || !chance(a.risk.read_error_one_failed) ||
          !chance(a.risk.read_error_no_redundancy) || !(a.risk.mttdl_hours > 0)) {
        Fail("a chance out of range");
      }
    }
    if (!chance(size_plan->risk->site.loss_chance_year)) {
      Fail("the site's chance out of range");
    }
  }
  if (size_plan->recorders) {
    const Recorder& model = *project->recorder;
    std::int64_t cameras = 0;
    for (const RecorderResult& r : size_plan->recorders->list) {
      cameras += r.cameras;
      if ((model.max_cameras && r.cameras > *model.max_cameras) ||
          (model.max_ingest_mbps && r.peak_bps > *model.max_ingest_mbps * 1e6) ||
          (size_plan->recorders->bays && r.disks > *size_plan->recorders->bays)) {
        Fail("a recorder above a limit");
      }
    }
    std::int64_t site = 0;
    for (const Group& g : project->groups) {
      site += g.cameras;
    }
    if (size_plan->recorders->list.empty() || cameras != site) {
      Fail("cameras lost or recorded twice");
    }
  }
  StorageChoice disks;
  disks.disks = size_plan->layout->total_disks;
  const auto time_plan = Ask(*project, Question::kTime, disks);
  if (!time_plan) {
    Fail("the time plan refuses the recommended disks");
  }
  for (const StreamResult& s : time_plan->streams) {
    if (!(s.result_retention_days >= s.retention_days)) {
      Fail("the recommended disks keep less than a retention");
    }
  }
  const auto bitrate_plan = Ask(*project, Question::kBitrate, disks);
  if (bitrate_plan) {
    for (const StreamResult& s : bitrate_plan->streams) {
      if (!(s.result_video_kbps >= s.video_kbps)) {
        Fail("the recommended disks hold less than a bitrate");
      }
    }
  }
  if (TextReport(*size_plan).empty() || JsonReport(*time_plan).empty() ||
      CsvReport(*size_plan).empty() || HtmlReport(*size_plan).empty()) {
    Fail("an empty report");
  }
  return 0;
}
