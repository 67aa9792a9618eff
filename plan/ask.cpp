#include "plan/ask.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "plan/estimate.h"
#include "plan/forecast.h"
#include "plan/names.h"
#include "plan/path.h"
#include "plan/recorder_site.h"
#include "plan/recorders.h"
#include "plan/storage.h"
#include "text/quoting.h"

namespace dravelin::plan {

namespace {

constexpr double kSecondsPerDay = 86400;

std::string StreamPath(std::size_t g, std::size_t s) {
  return "groups[" + std::to_string(g) + "].streams[" + std::to_string(s) + "]";
}

bool Positive(double x) {
  return x > 0 && std::isfinite(x);
}

// The bytes a stream writes per day at `video_kbps`, and its ingress.
void SetRates(const Group& group, StreamResult& r, double video_kbps) {
  r.result_video_kbps = video_kbps;
  r.peak_bps = static_cast<double>(group.cameras) * CameraPeakBps(r);
  r.average_bps = r.peak_bps * r.recorded_share;
  r.daily_bytes = r.average_bps * kSecondsPerDay / 8;
}

// The storage the questions arrange: the project's, with a recorder model's
// bays where the storage names none, so that no array spans recorders.
Storage PlannedStorage(const Project& project) {
  Storage storage = project.storage;
  if (project.recorder && project.recorder->bays && !storage.bays_per_recorder) {
    storage.bays_per_recorder = project.recorder->bays;
  }
  return storage;
}

// Sums each group's streams and the whole project's, and refuses numbers
// out of range.
Expected<Plan> Total(Plan plan) {
  plan.average_bps = 0;
  plan.peak_bps = 0;
  for (GroupResult& g : plan.groups) {
    g.result_retention_days = 0;
    g.daily_bytes = g.stored_bytes = g.average_bps = g.peak_bps = 0;
  }
  for (const StreamResult& s : plan.streams) {
    GroupResult& g = plan.groups[s.group];
    g.result_retention_days = std::max(g.result_retention_days, s.result_retention_days);
    g.daily_bytes += s.daily_bytes;
    g.stored_bytes += s.stored_bytes;
    g.average_bps += s.average_bps;
    g.peak_bps += s.peak_bps;
  }
  for (const GroupResult& g : plan.groups) {
    plan.average_bps += g.average_bps;
    plan.peak_bps += g.peak_bps;
  }
  for (const GroupResult& g : plan.groups) {
    for (double x : {g.result_retention_days, g.daily_bytes, g.stored_bytes, g.average_bps}) {
      if (!std::isfinite(x)) {
        return Error{"the results are out of range for group " + text::Quoted(g.name)};
      }
    }
  }
  for (double x : {plan.needed_bytes, plan.capacity_bytes, plan.factor, plan.peak_bps}) {
    if (!std::isfinite(x)) {
      return Error{"the results are out of range"};
    }
  }
  return plan;
}

// The plan at the targets: every stream at its planned bitrate and
// retention, needed_bytes their sum.
Expected<Plan> Base(const Project& project, Question question, const AskOptions& options) {
  Plan plan;
  plan.question = question;
  plan.project_name = project.name;
  plan.details = project.details;
  plan.storage = PlannedStorage(project);
  if (project.groups.empty()) {
    return Error{"groups: must have at least 1 group"};
  }
  std::size_t stream_count = 0;
  for (const Group& group : project.groups) {
    stream_count += group.streams.size();
  }
  plan.groups.reserve(project.groups.size());
  plan.streams.reserve(stream_count);
  for (std::size_t gi = 0; gi < project.groups.size(); ++gi) {
    const Group& group = project.groups[gi];
    if (group.cameras < 1 || group.streams.empty()) {
      return Error{"groups[" + std::to_string(gi) + "]: needs cameras and streams"};
    }
    GroupResult g;
    g.name = group.name;
    g.cameras = group.cameras;
    for (std::size_t si = 0; si < group.streams.size(); ++si) {
      const Stream& stream = group.streams[si];
      StreamResult r;
      r.group = gi;
      r.stream = si;
      if (stream.estimate) {
        r.estimate = EstimateBitrate(*stream.estimate);
      }
      if (stream.bitrate_kbps) {
        r.video_kbps = *stream.bitrate_kbps;
        r.spread_percent = stream.bitrate_spread_percent;
        if (options.confidence_percent && stream.bitrate_spread_percent) {
          r.video_kbps = GivenAtConfidence(r.video_kbps, *stream.bitrate_spread_percent,
                                           *options.confidence_percent);
          r.at_confidence = true;
        }
      } else if (r.estimate) {
        r.estimate_used = stream.estimate_level.value_or(project.estimate_level);
        r.video_kbps = EstimateAt(*r.estimate, *r.estimate_used);
        if (options.confidence_percent) {
          r.video_kbps = EstimateAtConfidence(*r.estimate, *options.confidence_percent);
          r.at_confidence = true;
        }
      }
      r.audio_kbps = stream.audio_kbps;
      r.recording = stream.recording;
      r.recorded_share = RecordedShare(stream.recording);
      r.retention_days = stream.retention_days;
      if (!Positive(r.video_kbps) || !(r.audio_kbps >= 0) || !Positive(r.retention_days) ||
          !Positive(r.recorded_share)) {
        return Error{StreamPath(gi, si) +
                     ": needs a bitrate, a recording time and a retention of more than 0"};
      }
      r.result_retention_days = r.retention_days;
      SetRates(group, r, r.video_kbps);
      r.stored_bytes = r.daily_bytes * r.retention_days;
      plan.needed_bytes += r.stored_bytes;
      plan.streams.push_back(std::move(r));
      g.retention_days = std::max(g.retention_days, stream.retention_days);
    }
    plan.groups.push_back(std::move(g));
  }
  if (!Positive(plan.needed_bytes)) {
    return Error{"the storage needed is out of range"};
  }

  return plan;
}

// The usable capacity of `choice` (a number of disks or a usable size),
// and its layout when it is disks.
Expected<double> Capacity(const StorageChoice& choice, Plan& plan) {
  if (choice.disks) {
    auto layout = LayoutForDisks(plan.storage, *choice.disks);
    if (!layout) {
      return layout.error();
    }
    plan.layout = *layout;
    return layout->usable_bytes;
  }
  if (!Positive(*choice.usable_bytes) || *choice.usable_bytes > kMaxUsableBytes) {
    return UsableSizeRefused();
  }
  plan.layout.reset();
  return *choice.usable_bytes;
}

// Refuses a storage choice that does not fit `question`.
std::optional<Error> CheckStorageChoice(const Project& project, Question question,
                                        const StorageChoice& storage) {
  const bool given = storage.disks || storage.usable_bytes;
  // An existing site's disks, stated recorder by recorder, are a storage.
  const bool stated = project.recorder && !project.recorder->disks.empty();
  const std::string name(KeyOf(question));
  if (storage.disks && storage.usable_bytes) {
    return Error{"give a number of disks or a usable size, not both", ErrorKind::kStorageChoice};
  }
  switch (StorageUseOf(question)) {
    case StorageUse::kNone:
      if (given) {
        return Error{
            name + " finds the storage itself: a number of disks or a usable size does not apply",
            ErrorKind::kStorageChoice};
      }
      break;
    case StorageUse::kRequired:
      if (!given && !stated) {
        return Error{name + " needs the storage: give a number of disks or a usable size",
                     ErrorKind::kStorageChoice};
      }
      break;
    case StorageUse::kOptional:
      break;
  }
  return std::nullopt;
}

// Time: every retention times the factor that fills the capacity.
void ScaleRetention(Plan& plan) {
  for (StreamResult& r : plan.streams) {
    r.result_retention_days = r.retention_days * plan.factor;
    r.stored_bytes = r.daily_bytes * r.result_retention_days;
  }
}

// Bitrate: every video bitrate times the factor that fills the capacity,
// audio as given.
std::optional<Error> ScaleBitrates(const Project& project, Plan& plan) {
  double video_bytes = 0;
  double audio_bytes = 0;
  for (const StreamResult& r : plan.streams) {
    const double share = r.video_kbps / (r.video_kbps + r.audio_kbps);
    video_bytes += r.stored_bytes * share;
    audio_bytes += r.stored_bytes * (1 - share);
  }
  plan.factor = audio_bytes == 0 ? plan.capacity_bytes / video_bytes
                                 : (plan.capacity_bytes - audio_bytes) / video_bytes;
  if (!(plan.factor > 0)) {
    if (audio_bytes > 0 && !(plan.capacity_bytes > audio_bytes)) {
      return Error{"the audio alone needs more than the storage holds"};
    }
    return Error{"the storage is too small for any bitrate"};
  }
  for (StreamResult& r : plan.streams) {
    SetRates(project.groups[r.group], r, r.video_kbps * plan.factor);
    r.stored_bytes = r.daily_bytes * r.retention_days;
  }
  plan.audio_kept = audio_bytes > 0;
  return std::nullopt;
}

// Check: each measured group's streams at the measured share of their
// plan; needed_bytes their need at the targets.
std::optional<Error> ApplyMeasurements(const Project& project, Plan& plan) {
  std::vector<double> planned_bps(plan.groups.size());
  for (const StreamResult& r : plan.streams) {
    planned_bps[r.group] += r.average_bps;
  }
  std::vector<double> ratio(plan.groups.size(), 1.0);
  bool any = false;
  for (std::size_t gi = 0; gi < plan.groups.size(); ++gi) {
    const Group& group = project.groups[gi];
    if (!group.measured) {
      continue;
    }
    const Measurement& m = *group.measured;
    if (!Positive(m.written_gb) || !Positive(m.hours)) {
      return Error{"groups[" + std::to_string(gi) + "].measured: must be more than 0"};
    }
    any = true;
    double bps = m.written_gb * 1e9 * 8 / (m.hours * 3600);
    if (m.per_camera) {
      bps *= static_cast<double>(group.cameras);
    }
    ratio[gi] = bps / planned_bps[gi];
    MeasuredResult result;
    const double cameras = static_cast<double>(group.cameras);
    result.measured_kbps_per_camera = bps / cameras / 1000;
    result.planned_kbps_per_camera = planned_bps[gi] / cameras / 1000;
    result.ratio = ratio[gi];
    plan.groups[gi].measured = result;
  }
  if (!any) {
    return Error{"check: no group has a measurement (\"measured\": written_gb, hours)"};
  }
  plan.needed_bytes = 0;
  for (StreamResult& r : plan.streams) {
    // The peak stays every camera at the configured bitrate unless the
    // measured average is higher: a stream never peaks below its average.
    r.average_bps *= ratio[r.group];
    r.daily_bytes *= ratio[r.group];
    r.peak_bps = std::max(r.peak_bps, r.average_bps);
    plan.needed_bytes += r.daily_bytes * r.retention_days;
  }
  return std::nullopt;
}

// The site's storage and answer without a recorder model.
std::optional<Error> AnswerForSite(const Project& project, const StorageChoice& storage,
                                   Plan& plan) {
  if (storage.disks || storage.usable_bytes) {
    const auto capacity = Capacity(storage, plan);
    if (!capacity) {
      return capacity.error();
    }
    plan.capacity_bytes = *capacity;
    if (storage.usable_bytes) {
      // The fewest disks that hold it, for the disks' workload, risk and
      // cost; none when no layout can.
      plan.usable_given = true;
      if (auto layout = LayoutForNeed(plan.storage, *storage.usable_bytes)) {
        plan.layout = *layout;
      }
    }
  } else {
    // The need at the targets: for check, before the measured rates.
    auto layout = LayoutForNeed(plan.storage, plan.needed_bytes);
    if (!layout) {
      return layout.error();
    }
    plan.layout = *layout;
    plan.capacity_bytes = layout->usable_bytes;
  }
  // The recorders that the disks fill, counted before any is built.
  if (plan.layout && plan.layout->recorders > kMaxRecorders) {
    return TooManyRecorders();
  }
  if (plan.question == Question::kCheck) {
    if (auto error = ApplyMeasurements(project, plan)) {
      return error;
    }
  }
  plan.factor = plan.capacity_bytes / plan.needed_bytes;
  switch (plan.question) {
    case Question::kSize:
      return std::nullopt;
    case Question::kTime:
    case Question::kCheck:
      ScaleRetention(plan);
      return std::nullopt;
    case Question::kBitrate:
      return ScaleBitrates(project, plan);
  }
  return std::nullopt;
}

// The answer recorder by recorder, each recorder of one storage
// (RecorderStorage of plan.storage): cameras assigned at the targets, then
// (check) the measured rates, then each recorder's storage and answer.
std::optional<Error> AnswerForRecorders(const Project& project, const StorageChoice& choice,
                                        Plan& plan) {
  auto at_targets = Total(std::move(plan));
  if (!at_targets) {
    return at_targets.error();
  }
  plan = std::move(at_targets).value();
  const Storage storage = RecorderStorage(plan.storage, *project.recorder);
  if (auto error = AssignRecorders(project, storage, plan)) {
    return error;
  }
  if (plan.question == Question::kCheck) {
    if (auto error = ApplyMeasurements(project, plan)) {
      return error;
    }
  }
  return AnswerByRecorder(project, storage, choice, plan);
}

// Check with recordings: the plan on `storage` (or, when none is given, an
// existing site's recorder.disks, else the disks that size recommends, each
// recorder its own) at the planned rates, as time answers it, with the
// forecast of `recordings` in plan.forecast.
Expected<Plan> CheckFromRecordings(const Project& project, StorageChoice storage,
                                   const Recordings& recordings) {
  bool recommended = false;
  Project on_storage = project;
  const bool stated = project.recorder && !project.recorder->disks.empty();
  if (!storage.disks && !storage.usable_bytes && !stated) {
    const auto size = Ask(project, Question::kSize, {});
    if (!size) {
      return size;
    }
    if (size->recorders) {
      // Each recorder the disks that size recommends for it.
      for (const RecorderResult& r : size->recorders->list) {
        on_storage.recorder->disks.push_back(r.disks);
      }
    } else {
      storage.disks = size->layout->total_disks;
    }
    recommended = true;
  }
  auto answer = Ask(on_storage, Question::kTime, storage);
  if (!answer) {
    return answer;
  }
  auto forecast = ForecastRecordings(project, *answer, recordings);
  if (!forecast) {
    return forecast.error();
  }
  Plan plan = std::move(answer).value();
  plan.question = Question::kCheck;
  plan.storage_from_size_plan = recommended;
  plan.forecast = std::move(forecast).value();
  return plan;
}

}  // namespace

double RecordedShare(const Recording& recording) {
  switch (recording.mode) {
    case RecordingMode::kContinuous:
      return 1;
    case RecordingMode::kSchedule:
      if (recording.hours_per_day) {
        return *recording.hours_per_day / 24;
      }
      if (recording.week_hours) {
        double hours = 0;
        for (double h : *recording.week_hours) {
          hours += h;
        }
        return hours / 168;
      }
      return 0;
    case RecordingMode::kEvent: {
      const double share =
          recording.activity_percent / 100 +
          recording.events_per_hour * (recording.pre_record_s + recording.post_record_s) / 3600;
      return std::min(share, 1.0);
    }
  }
  return 0;
}

Expected<Plan> Ask(const Project& project, Question question, const StorageChoice& storage,
                   const AskOptions& options) {
  if (auto refused = CheckStorageChoice(project, question, storage)) {
    return *refused;
  }
  if (options.confidence_percent) {
    const double c = *options.confidence_percent;
    if (question != Question::kSize) {
      return Error{"a confidence is for size only"};
    }
    if (!IsConfidence(c)) {
      return Error{"confidence: must be more than 0 and less than 100 (percent)"};
    }
  }
  if (options.recordings) {
    if (question != Question::kCheck) {
      return Error{"recordings are for check only"};
    }
    return CheckFromRecordings(project, storage, *options.recordings);
  }
  auto base = Base(project, question, options);
  if (!base) {
    return base;
  }
  Plan plan = std::move(base).value();
  plan.confidence_percent = options.confidence_percent;
  plan.storage_from_size_plan = question == Question::kCheck && !storage.disks &&
                                !storage.usable_bytes &&
                                (!project.recorder || project.recorder->disks.empty());
  const auto error = project.recorder ? AnswerForRecorders(project, storage, plan)
                                      : AnswerForSite(project, storage, plan);
  if (error) {
    return *error;
  }
  auto total = Total(std::move(plan));
  if (!total) {
    return total;
  }
  if (question == Question::kCheck) {
    for (GroupResult& g : total.value().groups) {
      if (g.measured) {
        g.measured->margin_days = g.result_retention_days - g.retention_days;
      }
    }
  }
  if (auto path_error = AddPath(project, total.value())) {
    return *path_error;
  }
  return total;
}

}  // namespace dravelin::plan
