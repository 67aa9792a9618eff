#include <nlohmann/json.hpp>
#include <utility>

#include "plan/names.h"
#include "plan/storage_json.h"
#include "report/model.h"
#include "report/report.h"

namespace dravelin::report {

using namespace plan;

namespace {

using ordered = nlohmann::ordered_json;

// The storage's settings, then what the answer makes of them.
ordered StorageResultJson(const Plan& plan, const SizeUnits& u) {
  ordered j = StorageJson(plan.storage);
  j[std::string("needed_") + u.store_key] = plan.needed_bytes / u.store_divisor;
  j[std::string("usable_") + u.store_key] = plan.capacity_bytes / u.store_divisor;
  if (plan.layout) {
    const Layout& l = *plan.layout;
    j[std::string("raw_") + u.store_key] = l.raw_bytes / u.store_divisor;
    j["disks"] = l.total_disks;
    j["arrays"] = l.arrays;
    j["disks_per_array"] = l.disks_per_array;
    j["larger_arrays"] = l.larger_arrays;
    j["larger_array_disks"] = l.larger_array_disks;
    j["array_disks"] = l.array_disks;
    j["hot_spare_disks"] = l.hot_spares;
    j["unused_disks"] = l.unused_disks;
    j["data_disks"] = l.data_disks;
    if (plan.storage.bays_per_recorder) {
      j["recorders"] = l.recorders;
    }
  }
  return j;
}

ordered EstimateJson(const StreamResult& s) {
  const Estimate& e = *s.estimate;
  ordered j;
  j["low_kbps"] = e.low_kbps;
  j["typical_kbps"] = e.typical_kbps;
  j["high_kbps"] = e.high_kbps;
  j["basis"] = EstimateBasis(e);
  j["used"] = s.estimate_used ? ordered(KeyOf(*s.estimate_used)) : ordered(nullptr);
  return j;
}

}  // namespace

std::string JsonReport(const Plan& plan, const ReportOptions& options) {
  const SizeUnits u = UnitsOf(options);
  const auto columns = Columns(plan, u);
  ordered root;
  root["question"] = KeyOf(plan.question);
  root["project"] = plan.project_name;
  root["units"] = options.binary ? "binary" : "si";
  root["groups"] = ordered::array();
  std::size_t next = 0;  // plan.streams lists the streams group by group
  for (std::size_t gi = 0; gi < plan.groups.size(); ++gi) {
    const GroupResult& g = plan.groups[gi];
    ordered group;
    group["name"] = g.name;
    group["cameras"] = g.cameras;
    for (const Column& c : columns) {
      if (const auto v = c.group(g, u)) {
        group[c.key] = *v;
      }
    }
    if (g.measured) {
      group["planned_kbps_per_camera"] = g.measured->planned_kbps_per_camera;
      group["measured_ratio"] = g.measured->ratio;
    }
    group["streams"] = ordered::array();
    for (; next < plan.streams.size() && plan.streams[next].group == gi; ++next) {
      const StreamResult& s = plan.streams[next];
      ordered stream;
      stream["stream"] = s.stream + 1;
      stream["recording"] = RecordingText(s.recording);
      stream["recorded_share"] = s.recorded_share;
      stream["audio_kbps"] = s.audio_kbps;
      for (const Column& c : columns) {
        if (const auto v = c.stream(s, u)) {
          stream[c.key] = *v;
        }
      }
      stream["result_video_kbps"] = s.result_video_kbps;
      if (s.estimate) {
        stream["estimate"] = EstimateJson(s);
      }
      group["streams"].push_back(std::move(stream));
    }
    root["groups"].push_back(std::move(group));
  }
  root["storage"] = StorageResultJson(plan, u);
  root["factor"] = plan.factor;
  root["ingress"] = {{"average_mbps", plan.average_bps / 1e6}, {"peak_mbps", plan.peak_bps / 1e6}};
  root["assumptions"] = Assumptions(plan);
  return root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace dravelin::report
