// The planner's project: a site of camera groups, their streams and how they
// record, and the storage that keeps them. Plain values; project_file.h reads
// and writes them, ask.h answers the questions about them.
//
// Units: bitrates in kbps (1 kbps = 1000 bit/s, as encoders report), sizes in
// bytes or decimal TB (10^12 bytes), times in days of 24 hours.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dravelin::plan {

enum class RecordingMode { kContinuous, kSchedule, kEvent };

// When a stream records.
struct Recording {
  RecordingMode mode = RecordingMode::kContinuous;
  // kSchedule: either hours_per_day (more than 0, at most 24) or the seven
  // week_hours (each 0 to 24, Monday first, more than 0 in all).
  std::optional<double> hours_per_day;
  std::optional<std::array<double, 7>> week_hours;
  // kEvent: the share of the time with activity (more than 0, at most 100),
  // and optionally the seconds recorded before and after each event and the
  // events per hour; each event adds pre_record_s + post_record_s seconds.
  double activity_percent = 0;
  double pre_record_s = 0;
  double post_record_s = 0;
  double events_per_hour = 0;

  bool operator==(const Recording&) const = default;
};

enum class Codec { kMjpeg, kH264, kH265 };
enum class SceneActivity { kLow, kMedium, kHigh };
// Which value of a bitrate estimate a stream plans with.
enum class EstimateLevel { kLow, kTypical, kHigh };

// What a bitrate estimate starts from (estimate.h).
struct EstimateInput {
  std::string resolution;  // as the file gives it: "1080p", "2688x1520"
  int width = 0;
  int height = 0;
  double fps = 0;
  Codec codec = Codec::kH264;
  double smart_factor = 1;  // more than 0, at most 1: the share a "smart" codec mode keeps
  SceneActivity activity = SceneActivity::kMedium;

  bool operator==(const EstimateInput&) const = default;
};

// One stream of every camera of a group.
struct Stream {
  // The name recordings give the stream ("main", "sub"), matched exactly
  // with a recorded stream's name; empty when not given (forecast.h).
  std::string name;
  // The video bitrate per camera, when given (a measured bitrate; it always
  // overrides an estimate).
  std::optional<double> bitrate_kbps;
  // The given bitrate's stated spread, in percent: sizing at a confidence
  // takes the given bitrate as the median and the bitrate times
  // (1 + spread / 100) as the 95th percentile. Unset: the bitrate is exact.
  std::optional<double> bitrate_spread_percent;
  // The estimate's inputs, when given; a stream has a bitrate, an estimate,
  // or both.
  std::optional<EstimateInput> estimate;
  // The estimate's value planned with; unset: the project's estimate_level.
  std::optional<EstimateLevel> estimate_level;
  double audio_kbps = 0;  // audio per camera, recorded with the video
  Recording recording;
  double retention_days = 0;

  bool operator==(const Stream&) const = default;
};

// Measured writes of a group, for the check: `written_gb` GB (10^9 bytes)
// written in `hours` hours, by the whole group or, with per_camera, by one
// camera.
struct Measurement {
  double written_gb = 0;
  double hours = 0;
  bool per_camera = false;

  bool operator==(const Measurement&) const = default;
};

struct Group {
  std::string name;
  std::int64_t cameras = 0;
  std::vector<Stream> streams;
  std::optional<Measurement> measured;
  // The link the group's cameras share (a switch's uplink), in Mbps.
  std::optional<double> uplink_mbps;
  // Which recorded cameras are this group's: their names, or a pattern of
  // names (`*` any run of characters, `?` one character).
  std::vector<std::string> camera_names;
  std::string camera_match;

  bool operator==(const Group&) const = default;
};

enum class RaidLevel { kNone, kRaid0, kRaid1, kRaid5, kRaid6, kRaid10, kRaid50, kRaid60 };

// The defaults of the disks' reliability figures (docs/plan/risk.md gives
// their sources). The annualised failure rate: 1.70 %, the rate over all
// drives of the Backblaze Drive Stats for 2023 (269,756 data drives, 4,189
// failures in 2023; published February 2024).
inline constexpr double kDefaultAfrPercent = 1.70;
inline constexpr const char* kDefaultAfrSource =
    "the fleet rate of the Backblaze Drive Stats for 2023";
inline constexpr double kDefaultUrePerBit = 1e-15;
inline constexpr double kDefaultRebuildMbPerS = 100;
inline constexpr double kDefaultReplaceHours = 24;

// The disks and how they are arranged.
struct Storage {
  // One disk's size as sold: disk_size TB (10^12 bytes), or TiB (2^40
  // bytes) when disk_binary (disk_tb or disk_tib in the file).
  double disk_size = 0;
  bool disk_binary = false;
  RaidLevel raid = RaidLevel::kNone;
  int raid_set_size = 0;  // kRaid50 and kRaid60: disks per RAID 5 or RAID 6 set
  int max_disks_per_array = 16;
  int hot_spares = 0;                         // spare disks for the whole site
  double reserve_percent = 0;                 // kept back by the filesystem and the recorder
  std::optional<double> fill_target_percent;  // plan to fill at most this share
  std::optional<int> bays_per_recorder;
  // The disks' datasheet and service figures: the workload rating in TB
  // (10^12 bytes) written and read a year, the annualised failure rate,
  // unrecoverable read errors per bit read, the rebuild rate in MB/s (10^6
  // bytes), the hours from a failure until its rebuild starts, and the share
  // of the written data that is read back (playback and export).
  std::optional<double> workload_tb_per_year;
  double afr_percent = kDefaultAfrPercent;
  double ure_per_bit = kDefaultUrePerBit;
  double rebuild_mb_per_s = kDefaultRebuildMbPerS;
  double replace_hours = kDefaultReplaceHours;
  double playback_percent = 0;

  // One disk's size in bytes.
  double DiskBytes() const { return disk_size * (disk_binary ? 1099511627776.0 : 1e12); }

  bool operator==(const Storage&) const = default;
};

// One recorder model that every recorder of the site is; an absent limit
// does not bind.
struct Recorder {
  std::optional<std::int64_t> max_cameras;
  std::optional<double> max_ingest_mbps;  // what it can receive and record, at peak
  std::optional<int> bays;                // storage.bays_per_recorder when absent
  std::optional<double> nic_mbps;
  int hot_spares = 0;  // per recorder
  // Live viewing on each recorder: streams watched at once, each at
  // viewing_kbps, carried by its network interface.
  double viewing_streams = 0;
  double viewing_kbps = 0;
  // A group that one recorder takes stays on one recorder, even where
  // splitting it would save a recorder.
  bool keep_groups_whole = false;
  // An existing site's disks, recorder by recorder in the order the plan
  // numbers its recorders (hot spares included); empty: not stated.
  std::vector<std::int64_t> disks;

  bool operator==(const Recorder&) const = default;
};

// The share of any link's capacity a plan may use.
inline constexpr double kDefaultMaxLinkPercent = 70;

// Prices and power, for the bill of materials and the cost over `years`.
struct Cost {
  std::string currency;
  double disk_price = 0;
  double recorder_price = 0;
  double camera_price = 0;  // licences, per camera
  double disk_watts = 0;
  double recorder_watts = 0;
  double kwh_price = 0;
  double years = 5;

  bool operator==(const Cost&) const = default;
};

// Who and what a plan is for, shown at the top of the HTML report; each
// empty when the file does not give it.
struct ProjectDetails {
  std::string customer;
  std::string site;
  std::string prepared_by;
  std::string notes;  // free text, line breaks kept

  // Each detail with its key in the project file, in the file's order.
  std::array<std::pair<const char*, const std::string*>, 4> Keyed() const {
    return {{{"customer", &customer},
             {"site", &site},
             {"prepared_by", &prepared_by},
             {"notes", &notes}}};
  }

  bool operator==(const ProjectDetails&) const = default;
};

struct Project {
  int format = 1;
  std::string name;
  ProjectDetails details;
  EstimateLevel estimate_level = EstimateLevel::kTypical;
  std::vector<Group> groups;
  Storage storage;
  std::optional<Recorder> recorder;
  double max_link_percent = kDefaultMaxLinkPercent;
  std::optional<Cost> cost;
  // The site's time zone, in which recordings are counted into days and
  // hours (time_zone.h): its name as written, checked for its form only;
  // empty when the file gives none.
  std::string time_zone;

  bool operator==(const Project&) const = default;
};

}  // namespace dravelin::plan
