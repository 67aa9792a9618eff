// A question to the planner and its answer, as plain values: which question,
// on which storage, and the numbers and facts of the plan. The planner
// (ask.h) fills them; the reports (report.h) turn them into words.
//
// Units: bitrates in kbps per camera (1 kbps = 1000 bit/s) or bit/s for a
// whole group, sizes in bytes, times in days of 86400 s.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plan/project.h"
#include "plan/recorded.h"
#include "plan/risk.h"

namespace dravelin::plan {

enum class Question { kSize, kTime, kBitrate, kCheck };

// Which storage a question is asked about.
enum class StorageUse {
  kNone,      // it finds the storage itself (size)
  kRequired,  // a number of disks or a usable size must be given (time, bitrate)
  kOptional,  // given, or else the disks that size recommends (check)
};

// The storage a question is asked about: a number of disks (hot spares
// included), arranged as the project's storage says, or a usable size
// that recordings may fill; at most one of the two.
struct StorageChoice {
  std::optional<std::int64_t> disks;
  std::optional<double> usable_bytes;
};

// How a question is asked beyond its storage.
struct AskOptions {
  // Size: plan every estimated stream at the bitrate it stays at or below
  // with this chance (estimate.h, EstimateAtConfidence), more than 0 and
  // less than 100; unset: at its estimate level.
  std::optional<double> confidence_percent;
  // Check: what the recorders wrote (recorded.h), read by the caller; the
  // check answers from them instead of the groups' measured writes. Not
  // owned; it must outlive the call.
  const Recordings* recordings = nullptr;
};

// Which published model a bitrate estimate comes from (estimate.h).
enum class EstimateModel {
  kH264FitAndGauge,  // OpenCV's H.264 fit and the Kush gauge
  kH265FitAndGauge,  // OpenCV's H.265 fit and the gauge scaled by the fits' ratio
  kMjpegGauge,       // the Kush gauge times the MJPEG factor
};

// A bitrate estimate: its inputs, the model and the three values.
struct Estimate {
  EstimateInput input;
  EstimateModel model = EstimateModel::kH264FitAndGauge;
  double motion_rank = 2;   // the Kush gauge's rank of the scene activity
  double mjpeg_factor = 0;  // kMjpegGauge: the gauge's multiplier
  double low_kbps = 0;
  double typical_kbps = 0;
  double high_kbps = 0;
};

// How disks are arranged: `arrays` arrays, `larger_arrays` of them one unit
// larger than the others, so that the arrays differ by at most one unit.
struct Layout {
  std::int64_t arrays = 0;
  std::int64_t larger_arrays = 0;
  std::int64_t disks_per_array = 0;     // in the smaller arrays
  std::int64_t larger_array_disks = 0;  // in the larger ones (0 when there are none)
  std::int64_t array_disks = 0;         // in all arrays
  std::int64_t hot_spares = 0;
  std::int64_t unused_disks = 0;  // given, but in no array and no spare
  std::int64_t total_disks = 0;
  std::int64_t data_disks = 0;  // disks' worth of data the arrays hold
  std::int64_t recorders = 0;   // 0 when bays_per_recorder is not given
  double raw_bytes = 0;         // total_disks disks as sold
  double usable_bytes = 0;      // what data_disks hold for recordings
};

// One stream of one group (all its cameras together unless "per camera").
struct StreamResult {
  std::size_t group = 0;
  std::size_t stream = 0;
  double video_kbps = 0;                       // per camera, planned with
  double audio_kbps = 0;                       // per camera
  std::optional<Estimate> estimate;            // when the stream has an estimate's inputs
  std::optional<EstimateLevel> estimate_used;  // set when video_kbps is the estimate
  // video_kbps is the estimate, or the given bitrate with its spread, at the
  // plan's confidence.
  bool at_confidence = false;
  std::optional<double> spread_percent;  // the given bitrate's stated spread
  Recording recording;
  double recorded_share = 0;  // of the time, 0 to 1
  double retention_days = 0;  // the target
  // The answer: the retention kept, the video bitrate per camera, and at
  // those the bytes written per day, the bytes kept, and the ingress.
  double result_retention_days = 0;
  double result_video_kbps = 0;
  double daily_bytes = 0;
  double stored_bytes = 0;
  double average_bps = 0;
  double peak_bps = 0;
};

// One camera's peak ingress of `s` at the answer's video bitrate and its
// audio, bit/s: what the stream's peak_bps counts once for each camera.
inline double CameraPeakBps(const StreamResult& s) {
  return (s.result_video_kbps + s.audio_kbps) * 1000;
}

// What a group's measurement says (the check).
struct MeasuredResult {
  double measured_kbps_per_camera = 0;  // average over the time, video and audio
  double planned_kbps_per_camera = 0;   // the plan's average
  double ratio = 0;                     // measured / planned
  double margin_days = 0;  // kept minus target, of the longest retention; negative: shortfall
};

struct GroupResult {
  std::string name;
  std::int64_t cameras = 0;
  double retention_days = 0;         // the longest target of its streams
  double result_retention_days = 0;  // the longest kept
  double daily_bytes = 0;
  double stored_bytes = 0;
  double average_bps = 0;
  double peak_bps = 0;
  std::optional<MeasuredResult> measured;
};

// One recorder of a site with a recorder model: the cameras it records,
// what they bring, and the disks in its bays.
struct RecorderResult {
  struct Share {
    std::size_t group = 0;
    std::int64_t cameras = 0;
  };
  std::vector<Share> shares;  // by group
  std::int64_t cameras = 0;
  double average_bps = 0;
  double peak_bps = 0;
  double stored_bytes = 0;  // its cameras' recordings at the answer's retention
  // Its disks: the layout that size recommends for its need, the disks of
  // a given total placed in it (PlaceDisks), or the fewest that hold its
  // share of a given usable size; total_disks 0 when it has none.
  Layout layout;
  std::int64_t disks = 0;       // layout.total_disks
  std::int64_t arrays = 0;      // layout.arrays
  std::int64_t hot_spares = 0;  // layout.hot_spares
  double usable_bytes = 0;      // what its storage holds for recordings
  // What its cameras need at their targets (check: at the measured rates).
  double need_bytes = 0;
  // Its own answer: size, usable over need; time and check, the factor of
  // its cameras' retentions; bitrate, the factor of their video bitrates.
  double factor = 0;
  double nic_bps = 0;  // peak ingress plus live viewing
};

struct Recorders {
  std::vector<RecorderResult> list;
  // The fewest recorders any assignment needs: the largest of the totals
  // over each limit, rounded up.
  std::int64_t lower_bound = 0;
  // Whether no assignment has fewer recorders (Assignment::fewest_proven),
  // and whether every group that one recorder takes was kept on one
  // (recorder.keep_groups_whole), the fewest then counted among those.
  bool fewest_proven = false;
  bool groups_kept_whole = false;
  std::optional<std::int64_t> max_cameras;
  std::optional<double> max_ingest_bps;
  std::optional<int> bays;
  std::optional<double> nic_bps;
  double viewing_bps = 0;       // per recorder
  std::int64_t disks = 0;       // in all recorders
  std::int64_t hot_spares = 0;  // the model's, in each recorder with disks
  // Disks kept on the shelf for the whole site (storage.hot_spares), in no
  // recorder.
  std::int64_t shelf_spares = 0;
  bool disks_stated = false;  // each recorder's disks as the project states them
  // The recorder whose factor is the site's (the smallest; the first of
  // equals).
  std::size_t factor_recorder = 0;
};

// A link of the site and its load at peak.
enum class LinkKind { kRecorderNic, kGroupUplink };
struct LinkResult {
  LinkKind kind = LinkKind::kGroupUplink;
  std::size_t index = 0;  // the recorder's or the group's
  double load_bps = 0;
  double capacity_bps = 0;
  double percent = 0;  // load / capacity, in percent
};

// What each disk of one storage writes and reads a year: every disk of an
// array writes the array's data over its data disks (parity and mirror
// copies included), and a storage's recordings spread over its arrays in
// proportion to what they hold, so that all its disks work alike.
struct DiskLoad {
  std::optional<std::size_t> recorder;  // the recorder's disks; unset: the site's
  double written_bytes_per_year = 0;
  double read_bytes_per_year = 0;
  std::int64_t data_disks = 0;
  double per_disk_bytes_per_year = 0;  // written and read
  double percent = 0;                  // of the rating, 0 without one
};

// The disks' workload: each storage's own (each recorder's with a recorder
// model, else the site's one), and the busiest of them.
struct Workload {
  double written_bytes_per_year = 0;   // the whole site's recordings
  double read_bytes_per_year = 0;      // played back
  std::int64_t data_disks = 0;         // in all storages
  std::vector<DiskLoad> loads;         // in the recorders' order
  std::size_t busiest = 0;             // into loads: the highest per-disk figure, first of equals
  double per_disk_bytes_per_year = 0;  // the busiest's
  std::optional<double> rating_bytes_per_year;
  double percent = 0;  // the busiest's, of the rating; 0 without one
};

// One kind of array (all arrays of the same shape), with its risk.
struct ArrayRiskResult {
  std::optional<std::size_t> recorder;  // with a recorder model: whose arrays
  ArrayShape shape;
  int spare_covered_failures = 0;  // failed disks at a time that its hot spares cover
  std::int64_t count = 0;          // arrays of this shape
  ArrayRisk risk;
  double usable_bytes = 0;  // what one such array holds for recordings
  double camera_hours = 0;  // hours of one camera's video at the site's average bitrate
};
struct DiskRisk {
  std::vector<ArrayRiskResult> arrays;
  SiteRisk site;
};

// The bill of materials and the cost over the years.
struct CostResult {
  std::int64_t disks = 0;
  std::int64_t recorders = 0;
  std::int64_t cameras = 0;
  double disk_cost = 0;
  double recorder_cost = 0;
  double camera_cost = 0;
  double purchase = 0;
  double energy_kwh = 0;  // over the years
  double energy_cost = 0;
  double replacement_disks = 0;  // expected failed disks over the years
  double replacement_cost = 0;
  double total = 0;
};

// A limit the plan exceeds; the plan still answers.
enum class WarningKind {
  kLink,      // a link above the utilisation limit
  kWorkload,  // a disk above its workload rating
};
struct Warning {
  WarningKind kind = WarningKind::kLink;
  std::size_t index = 0;  // kLink: into Plan::links; kWorkload: into Workload::loads
  double figure = 0;
  double limit = 0;
  double clears_at = 0;  // the setting that clears it (a link's Mbps, a rating in bytes/yr)
};

// What recorders really wrote against the plan (forecast.h).
// How a group's recordings were held against its streams (forecast.h).
enum class StreamsMeasured {
  kWholeCameras,  // the recordings name no streams: whole cameras against all streams
  kPerStream,     // each recorded stream against its planned stream
  kUnmatched,     // whole cameras: a recorded stream is none of the planned ones
  kPartlyNamed,   // whole cameras: some rows name a stream, others none
};

// One planned stream of a group measured on its own: all the group's
// cameras, scaled as the group's.
struct MeasuredStream {
  std::size_t stream = 0;   // into the group's streams
  std::string recorded;     // the recorded stream's name; empty: none recorded, kept at its plan
  double measured_bps = 0;  // average over the whole days (the plan's when none recorded)
  double planned_bps = 0;
  double ratio = 0;  // measured / planned
  double target_days = 0;
  double kept_median_days = 0;
  double kept_p90_days = 0;
  double kept_p95_days = 0;
};

struct MeasuredGroup {
  std::size_t group = 0;
  std::int64_t cameras_seen = 0;  // recorded cameras mapped to the group
  // The group's bytes of each whole day of the data, scaled from the
  // cameras seen to the group's cameras.
  std::vector<double> daily_bytes;
  double measured_bps = 0;                          // the group's average over the whole days
  double planned_bps = 0;                           // the plan's average
  double ratio = 0;                                 // measured / planned
  double recorded_share = 0;                        // of the time its cameras recorded, 0 to 1
  double planned_share = 0;                         // the plan's, weighted by the streams' bitrates
  std::array<double, kHoursPerWeek> profile_bps{};  // bitrate while recording, per camera
  std::optional<double> trend_percent;              // the last 7 days against the 7 before
  // A lasting change in the daily bytes: the first day of the new level and
  // its change in percent against the days before (forecast.h).
  std::optional<std::int64_t> step_day;
  double step_percent = 0;
  double kept_median_days = 0;  // the retention kept (its longest target's), median
  double kept_p90_days = 0;     // kept with 90% chance
  double kept_p95_days = 0;     // kept with 95% chance
  double target_days = 0;
  double excess_share = 0;  // of the bytes above the plan, 0 to 1
  StreamsMeasured streams_measured = StreamsMeasured::kWholeCameras;
  std::vector<MeasuredStream> streams;  // kPerStream: each planned stream, in the group's order
  std::string unmatched_stream;         // kUnmatched: the first recorded stream matched to none
};

// A recorded camera whose rows were left out: duplicates, rows overlapping
// time already taken, and rows set aside far from the recorded period.
struct CameraLeftOut {
  std::string camera;
  std::int64_t duplicates = 0;
  std::int64_t overlaps = 0;
  std::int64_t set_aside = 0;
};

struct Forecast {
  std::vector<MeasuredGroup> groups;  // groups with recordings, in the project's order
  std::vector<std::string> unmapped;  // recorded cameras of no group
  std::int64_t first_day = 0;         // the first and last whole day used
  std::int64_t days = 0;
  std::int64_t recorded_days = 0;  // of those, the days that hold any recording
  // The site's time zone the days and hours are in (Recordings::time_zone);
  // empty when none was given.
  std::string time_zone;
  // Rows of the groups' cameras that start on days far from the recorded
  // period (forecast.h), with their bytes: not in the forecast.
  std::int64_t set_aside_rows = 0;
  double set_aside_bytes = 0;
  std::vector<CameraLeftOut> left_out;  // cameras with rows left out, in the order first seen
  // The retention factor of the site: capacity over need. A resample
  // whose days need no storage has no limit: +infinity.
  double factor_median = 0;
  double factor_p90 = 0;
  double factor_p95 = 0;
  // The day (days since 1970-01-01) on which the oldest recordings kept
  // become younger than a target, when the median retention falls short.
  std::optional<std::int64_t> miss_day;
  std::int64_t resamples = 0;
  // The latest lasting change of the groups (MeasuredGroup::step_day). With
  // at least kLeastBandDays whole days from it on, the figures above (the
  // factors, the kept retentions, the miss date, the shares of the excess)
  // are forecast from those days, and the whole period's are kept in
  // whole_period; else from every whole day.
  std::optional<std::int64_t> change_day;
  std::int64_t forecast_first_day = 0;  // the first whole day forecast from
  std::int64_t forecast_days = 0;
  struct Figures {
    double factor_median = 0;
    double factor_p90 = 0;
    double factor_p95 = 0;
    std::optional<std::int64_t> miss_day;
  };
  std::optional<Figures> whole_period;  // set when forecasting from a change
};

struct Plan {
  Question question = Question::kSize;
  std::string project_name;
  ProjectDetails details;
  Storage storage;
  // The disks: the site's; with a recorder model the sum of the recorders'
  // (their arrays may differ in size: see Recorders). With a usable size
  // given, the fewest disks that hold it.
  std::optional<Layout> layout;
  bool usable_given = false;  // capacity_bytes is a given usable size
  std::vector<GroupResult> groups;
  std::vector<StreamResult> streams;  // group by group
  double needed_bytes = 0;    // usable storage the targets need (check: at the measured rates)
  double capacity_bytes = 0;  // usable storage of the answer
  // Capacity over need: for time the retention factor, for bitrate the
  // video bitrate factor; at least 1 when the storage holds the targets.
  // With a recorder model, for time, bitrate and check the smallest of the
  // recorders' own (Recorders::factor_recorder); for size the site's.
  double factor = 1;
  double average_bps = 0;
  double peak_bps = 0;
  // What the answer rests on besides the project's values.
  bool storage_from_size_plan = false;       // check: no storage given, the size plan's disks
  bool audio_kept = false;                   // bitrate: audio stays as given, only video scales
  std::optional<double> confidence_percent;  // size: estimates planned at this confidence

  // The rest of the path from camera to disk.
  std::optional<Recorders> recorders;  // with a recorder model
  std::vector<LinkResult> links;
  double max_link_percent = 0;
  std::optional<Workload> workload;  // with disks
  std::optional<DiskRisk> risk;      // with disks
  std::optional<CostResult> cost;    // with prices and disks
  std::string currency;
  double cost_years = 0;
  std::vector<Warning> warnings;
  std::optional<Forecast> forecast;  // check with recordings
};

// The question whose figures a plan's streams, groups and factor hold: a
// check with recordings holds time's, at the planned rates (what the
// recorders wrote is in its forecast); any other plan its own question's.
inline Question FiguresOf(const Plan& plan) {
  return plan.question == Question::kCheck && plan.forecast ? Question::kTime : plan.question;
}

}  // namespace dravelin::plan
