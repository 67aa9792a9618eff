// The web page's planner module, through embind: the planner's names, and
// its questions on a project file's text.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "plan/ask.h"
#include "plan/estimate.h"
#include "plan/names.h"
#include "plan/storage.h"
#include "plan/time_zone.h"
#include "plan/typed.h"
#include "project/project_file.h"
#include "recordings/recordings.h"
#include "report/report.h"
#include "text/quoting.h"

namespace {

using emscripten::val;

namespace plan = dravelin::plan;
namespace report = dravelin::report;

// The rows of one of the planner's name tables as [{key, title}].
template <class E>
val NameList() {
  val list = val::array();
  for (const auto& name : plan::NamesOf(E{})) {
    val item = val::object();
    item.set("key", std::string(name.key));
    item.set("title", std::string(name.title));
    list.call<void>("push", item);
  }
  return list;
}

// The planner's names, from its tables: raid, recording, codec, activity
// and estimate as [{key, title}], a level that builds sets (raid50, raid60)
// with its sets as {inner, least, most} (the inner level's key, the fewest
// and the most disks in a set); questions as [{key, title, storage}],
// storage "none", "required" or "optional"; resolutions, the names of
// resolutions that the project file knows, in their order.
val PlanNames() {
  val names = val::object();
  val raid = NameList<plan::RaidLevel>();
  for (std::size_t i = 0; i < std::size(plan::kRaidNames); ++i) {
    if (const std::optional<plan::RaidSets> sets = plan::SetsOf(plan::kRaidNames[i].value)) {
      val item = val::object();
      item.set("inner", std::string(plan::KeyOf(sets->inner)));
      item.set("least", sets->least_disks);
      item.set("most", sets->most_disks);
      raid[i].set("sets", item);
    }
  }
  names.set("raid", raid);
  val resolutions = val::array();
  for (const plan::NamedResolution& resolution : plan::kResolutionNames) {
    resolutions.call<void>("push", std::string(resolution.name));
  }
  names.set("resolutions", resolutions);
  names.set("recording", NameList<plan::RecordingMode>());
  names.set("codec", NameList<plan::Codec>());
  names.set("activity", NameList<plan::SceneActivity>());
  names.set("estimate", NameList<plan::EstimateLevel>());
  val questions = NameList<plan::Question>();
  for (std::size_t i = 0; i < std::size(plan::kQuestionNames); ++i) {
    static constexpr const char* kUse[] = {"none", "required", "optional"};
    questions[i].set("storage",
                     std::string(kUse[static_cast<int>(plan::kQuestionNames[i].storage)]));
  }
  names.set("questions", questions);
  return names;
}

// The set size a project starts from when it turns to the RAID level
// `level` (a key of the RAID table), with `maxDisksPerArray` as the project
// holds it: plan::StartingSetSize, the storage's default largest array when
// it is no number; 0 for a level that builds no sets.
int RaidSetSize(const std::string& level, val maxDisksPerArray) {
  const std::optional<plan::RaidLevel> raid = plan::FromKey<plan::RaidLevel>(level);
  if (!raid) {
    return 0;
  }
  int most = plan::Storage{}.max_disks_per_array;
  if (maxDisksPerArray.isNumber()) {
    // Whole disks, in the range that an array can have.
    most = static_cast<int>(std::clamp(std::floor(maxDisksPerArray.as<double>()), 0.0, 1e6));
  }
  return plan::StartingSetSize(*raid, most);
}

// The storage the page gives: `kind` "disks" (a number of disks), "tb" (a
// usable size in TB) or "" (none), as the text typed; an empty text gives
// none.
plan::Expected<plan::StorageChoice> StorageFrom(const std::string& kind, const std::string& text) {
  plan::StorageChoice storage;
  const std::string_view typed = dravelin::text::Trimmed(text);
  if (kind.empty() || typed.empty()) {
    return storage;
  }
  if (kind == "disks") {
    const auto disks = plan::ReadDiskCount(typed);
    if (!disks) {
      return disks.error();
    }
    storage.disks = *disks;
  } else if (kind == "tb") {
    const plan::TypedNumber size = plan::ReadUsableSize(typed, 1e12);
    // A size above the largest is Ask's to refuse, with its range.
    if (size.problem != plan::TypedProblem::kNone &&
        size.problem != plan::TypedProblem::kTooLarge) {
      return plan::Error{plan::UsableSizeError(typed, size.problem)};
    }
    storage.usable_bytes = size.value;
  } else {
    return plan::Error{"unknown storage kind " + dravelin::text::Quoted(kind)};
  }
  return storage;
}

// The confidence the page gives for size, as typed (plan::ReadConfidence);
// an empty text gives none.
plan::Expected<std::optional<double>> ConfidenceFrom(const std::string& text) {
  const std::string_view typed = dravelin::text::Trimmed(text);
  if (typed.empty()) {
    return std::optional<double>();
  }
  const plan::Expected<double> percent = plan::ReadConfidence(typed);
  if (!percent) {
    return plan::Error{"confidence: " + percent.error().message};
  }
  return std::optional<double>(*percent);
}

// The planner's answer to `question` (a key of the question table) about
// the project file `text`, on the storage of `storageKind` and
// `storageText` (StorageFrom); `binary` asks for GiB and TiB. An object:
// `error`, the one message of the project file's reader ("PATH: must be
// ..."), of the question or storage, or of the plan (empty when answered);
// `stage` ("project", "question" or "plan": which refused) and the error's
// parts where it has them (plan/result.h): `path` (the value refused, as
// "groups[1].streams[0].fps") with `what` (what is wrong with it), `line`
// and `column`, `rule` and `limit`; when answered `text` and `json`, the command line's reports,
// and with `html` also the HTML report; with `recordingsText` (a recordings CSV file's text, for
// check; empty for none) the check holds what the recorders wrote against
// the plan ("recordings" names the stage of its reader's refusal);
// HTML report as `html` (else an empty text); `confidenceText`
// (ConfidenceFrom; "" for none) sizes at a confidence, as the command line's
// --confidence does; `project` is the project as the planner writes its file
// (empty when it cannot be read).
val PlanProject(const std::string& text, const std::string& question,
                const std::string& storageKind, const std::string& storageText, bool binary,
                bool html, const std::string& recordingsText, const std::string& confidenceText) {
  val out = val::object();
  const auto refuse = [&](const plan::Error& error, const char* stage) {
    out.set("error", error.message);
    out.set("stage", std::string(stage));
    if (!error.path.empty()) {
      out.set("path", error.path);
      out.set("what", error.what);
    }
    if (error.line) {
      out.set("line", static_cast<double>(*error.line));
    }
    if (error.column) {
      out.set("column", static_cast<double>(*error.column));
    }
    if (!error.rule.empty()) {
      out.set("rule", std::string(error.rule));
    }
    if (error.limit) {
      out.set("limit", *error.limit);
    }
    return out;
  };
  const plan::Expected<plan::Project> project = plan::ReadProject(text);
  if (!project) {
    out.set("project", std::string());
    return refuse(project.error(), "project");
  }
  out.set("project", plan::WriteProject(*project));
  const std::optional<plan::Question> asked = plan::FromKey<plan::Question>(question);
  if (!asked) {
    return refuse(plan::Error("unknown question " + dravelin::text::Quoted(question) +
                              "; the questions are " + plan::KeyList<plan::Question>("and", false)),
                  "question");
  }
  const plan::Expected<plan::StorageChoice> storage = StorageFrom(storageKind, storageText);
  if (!storage) {
    return refuse(storage.error(), "question");
  }
  const plan::Expected<std::optional<double>> confidence = ConfidenceFrom(confidenceText);
  if (!confidence) {
    return refuse(confidence.error(), "question");
  }
  std::optional<plan::Recordings> recordings;
  if (!recordingsText.empty() && *asked == plan::Question::kCheck) {
    // The site's time zone, when the project gives one: this page takes
    // UTC and fixed offsets only (it has no time-zone database).
    plan::RecordingsOptions read_options;
    if (!project->time_zone.empty()) {
      plan::Expected<std::shared_ptr<const plan::TimeZone>> loaded =
          plan::LoadTimeZone(project->time_zone);
      if (!loaded) {
        return refuse(
            plan::Error::About(plan::ErrorKind::kValue, "time_zone", loaded.error().message),
            "project");
      }
      read_options.time_zone = loaded.value();
    }
    std::istringstream in(recordingsText);
    auto read = plan::ReadRecordingsCsv(in, read_options);
    if (!read) {
      // The page names its one recordings text "recordings", and a line of
      // it as "line N".
      plan::Error error = read.error();
      error.message = "recordings" +
                      (error.line ? ", line " + std::to_string(*error.line) : std::string()) +
                      ": " + (error.what.empty() ? error.message : error.what);
      return refuse(error, "recordings");
    }
    recordings = std::move(read).value();
  }
  const plan::Expected<plan::Plan> answer =
      plan::Ask(*project, *asked, *storage,
                plan::AskOptions{.confidence_percent = *confidence,
                                 .recordings = recordings ? &*recordings : nullptr});
  if (!answer) {
    return refuse(answer.error(),
                  answer.error().kind == plan::ErrorKind::kStorageChoice ? "question" : "plan");
  }
  const report::ReportOptions options{.binary = binary};
  out.set("error", std::string());
  out.set("text", report::TextReport(*answer, options));
  out.set("json", report::JsonReport(*answer, options));
  out.set("html", html ? report::HtmlReport(*answer, options) : std::string());
  return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(dravelin_plan) {
  emscripten::function("planNames", &PlanNames);
  emscripten::function("planProject", &PlanProject);
  emscripten::function("raidSetSize", &RaidSetSize);
}
