#include "cli/cli_plan.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "cli/cli_app.h"
#include "cli/cli_command_line.h"
#include "cli/cli_options.h"
#include "cli/cli_pdf.h"
#include "cli/cli_text.h"
#include "plan/ask.h"
#include "plan/names.h"
#include "plan/time_zone.h"
#include "project/project_file.h"
#include "recordings/recordings_file.h"
#include "report/report.h"

namespace cli {

namespace {

namespace plan = dravelin::plan;
namespace report = dravelin::report;

// DRAVELIN_PLAN_DOCS (cli/CMakeLists.txt) is where the downloads install the
// planner's documents and example sites.
constexpr std::string_view kPlanHelp =
    R"(Usage: dravelin-cli plan size FILE [--json | --csv] [--html REPORT] [--pdf REPORT]
                                      [--date YYYY-MM-DD] [--binary] [--strict]
                                      [--confidence P]
       dravelin-cli plan time FILE (--disks N | --usable-tb X | --usable-tib X) [...]
       dravelin-cli plan bitrate FILE (--disks N | --usable-tb X | --usable-tib X) [...]
       dravelin-cli plan check FILE [--disks N | --usable-tb X | --usable-tib X]
                                    [--recordings LOG]... [--skip-bad-rows] [...]

Plans a whole site from a project file (FILE, JSON; its format and example
sites are in )" DRAVELIN_PLAN_DOCS R"():
  size      the storage each stream and group needs for its retention, the
            usable TB, the disks to buy (arrays, hot spares, recorders), the
            raw TB, and the ingress bandwidth
  time      the retention that the storage gives, every retention scaled by
            one common factor
  bitrate   the highest bitrates, every stream's scaled by one common factor,
            that keep every retention on the storage
  check     from the groups' measured writes, the real bitrates and the
            retention they give on the storage (by default the disks that
            size recommends), against the target; with --recordings, from
            what the recorders wrote: the retention on the storage at the
            planned rates, then per group the measured rates and the
            retention at them, as a median and a P90/P95 band, and the date
            a short retention is missed

The planner counts in SI units, as cameras and disk labels do: 1 kbps = 1000
bit/s, 1 GB = 10^9 bytes, 1 TB = 10^12 bytes.

Options:
  --disks N          the number of disks, hot spares included
  --usable-tb X      or a usable size in TB that recordings may fill
  --usable-tib X       or in TiB (2^40 bytes)
  --json             print one JSON object instead of the table
  --csv              print a CSV row per stream, group and the total
  --html REPORT      also write a printable HTML report to REPORT; with
                     --html -, print it instead of the table
  --pdf REPORT       also write the report as a PDF to REPORT, printed by
                     chromium (or chromium-browser) found on PATH
  --date YYYY-MM-DD  the report's date (default: today)
  --binary           show sizes in GiB and TiB
  --strict           fail (status 1) when the plan has warnings
  --confidence P     size: plan estimated bitrates so that the storage holds
                     with P percent chance
  --recordings LOG   check: what the recorders wrote, a CSV file (camera,
                     start, end, bytes[, stream, event]) or a recorder's
                     database (Frigate's SQLite); may be given again
  --skip-bad-rows    count a recordings file's bad rows instead of failing
  --time-zone NAME   check: the site's time zone, in which the recordings are
                     counted into days and hours (Europe/Berlin, UTC,
                     +01:00); over the project's time_zone; without either,
                     each time's own offset (UTC for Unix seconds and
                     databases)
  --help             show this help

A report must be a new file or a regular file with a single link, never
a symbolic link, a device or the project file itself; a replaced report
keeps its mode. The HTML report opens with the project's customer, site,
preparer and notes where the project file gives them, and the date.

With a recorder model, links, disk ratings or prices in the project file,
every report also gives the recorders and what each records, the links'
load, each disk's workload, the chance of losing recordings and the cost,
and warns of every limit the plan exceeds.

Exit status: 0 answered; 1 the plan cannot be computed or the report not
written, or it has warnings and --strict was given; 2 the command line or
the project file was refused.
)";

// The command line's words for a storage that does not fit `question`.
std::string StorageRefused(plan::Question question) {
  const std::string name(plan::KeyOf(question));
  if (plan::StorageUseOf(question) == plan::StorageUse::kNone) {
    return name + " finds the storage itself: --disks, --usable-tb and --usable-tib do not apply";
  }
  return name + " needs the storage: give --disks, --usable-tb or --usable-tib";
}

constexpr std::string_view kPrefix = "dravelin-cli plan: ";

// Where a run writes its report: the files of --html (unless "-") and
// --pdf, and whether --html - prints the HTML instead of the answer.
struct ReportTargets {
  std::optional<std::filesystem::path> html;
  std::optional<std::filesystem::path> pdf;
  bool html_out = false;
};

ReportTargets ReportTargetsOf(const PlanOptions& options) {
  ReportTargets targets;
  targets.html_out = options.html == "-";
  targets.html =
      options.html && !targets.html_out ? std::optional(PathFromUtf8(*options.html)) : std::nullopt;
  targets.pdf = options.pdf ? std::optional(PathFromUtf8(*options.pdf)) : std::nullopt;
  return targets;
}

// The run's input files, each with the words that name it in a refusal:
// the project file, then the recordings files in their order.
std::vector<std::pair<std::filesystem::path, std::string_view>> InputsOf(
    const PlanOptions& options) {
  std::vector<std::pair<std::filesystem::path, std::string_view>> inputs = {
      {PathFromUtf8(options.file), "the project file"}};
  for (const std::string& name : options.recordings) {
    inputs.emplace_back(PathFromUtf8(name), "a recordings file");
  }
  return inputs;
}

// Refuses, with its message on `err`, a report that would replace an input
// of the run however it is spelled or linked to, then a PDF report without
// a renderer. Returns the exit status of a refusal, or nothing.
std::optional<int> CheckReportTargets(const PlanOptions& options, const ReportTargets& targets,
                                      std::ostream& err) {
  const auto inputs = InputsOf(options);
  for (const auto& [path, name] :
       {std::pair{&targets.html, &options.html}, {&targets.pdf, &options.pdf}}) {
    for (const auto& [input, what] : inputs) {
      std::error_code error;
      if (*path && std::filesystem::equivalent(input, **path, error)) {
        err << kPrefix << Escaped(**name) << ": the report would replace " << what << '\n';
        return kExitUsage;
      }
    }
  }
  if (targets.pdf && FindPdfRenderer().empty()) {
    err << kPrefix << kNoPdfRenderer << '\n';
    return kExitUsage;
  }
  return std::nullopt;
}

// A refused project, time zone, recordings file or storage, or a project
// that cannot be planned: the message on `err` and, with --json, the
// error's parts as one JSON object on `out`. Returns kExitUsage.
int Refuse(const plan::Error& error, const PlanOptions& options, std::ostream& out,
           std::ostream& err) {
  err << kPrefix << error.message << '\n';
  if (options.json) {
    out << report::JsonError(error);
  }
  return kExitUsage;
}

// The site's time zone: --time-zone over the project's; null when neither
// names one. A zone that cannot be loaded is an error about --time-zone or
// about the project file's time_zone.
plan::Expected<std::shared_ptr<const plan::TimeZone>> SiteTimeZone(const PlanOptions& options,
                                                                   const plan::Project& project) {
  const std::string& zone_name = options.time_zone ? *options.time_zone : project.time_zone;
  if (zone_name.empty()) {
    return std::shared_ptr<const plan::TimeZone>();
  }
  plan::Expected<std::shared_ptr<const plan::TimeZone>> loaded = plan::LoadTimeZone(zone_name);
  if (!loaded) {
    const plan::Error error =
        plan::Error::About(plan::ErrorKind::kValue, options.time_zone ? "--time-zone" : "time_zone",
                           loaded.error().message);
    return options.time_zone ? error : plan::InFile(error, options.file);
  }
  return loaded;
}

// Reads the files of --recordings in the site's time zone, writing to `err`
// a line per file whose bad rows were skipped. Returns nothing when no file
// was given.
plan::Expected<std::optional<plan::Recordings>> ReadRecordings(const PlanOptions& options,
                                                               const plan::Project& project,
                                                               std::ostream& err) {
  if (options.recordings.empty()) {
    return std::optional<plan::Recordings>();
  }
  plan::Expected<std::shared_ptr<const plan::TimeZone>> zone = SiteTimeZone(options, project);
  if (!zone) {
    return zone.error();
  }
  const plan::RecordingsOptions read_options{.skip_bad_rows = options.skip_bad_rows,
                                             .time_zone = zone.value()};
  std::vector<std::filesystem::path> paths;
  for (const std::string& name : options.recordings) {
    paths.push_back(PathFromUtf8(name));
  }
  plan::Expected<plan::RecordingsRead> read = plan::ReadRecordingsFiles(paths, read_options);
  if (!read) {
    return read.error();
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::int64_t skipped = read->skipped_by_file[i];
    if (skipped > 0) {
      err << kPrefix << Escaped(options.recordings[i]) << ": " << skipped
          << (skipped == 1 ? " bad row skipped\n" : " bad rows skipped\n");
    }
  }
  return std::optional(std::move(read).value().recordings);
}

// Refuses a plan that Ask could not answer: a storage that does not fit the
// question in the command line's words (kExitUsage), any other error in the
// project file (kExitFailed). Returns the exit status.
int RefuseAnswer(const plan::Error& error, const PlanOptions& options, std::ostream& out,
                 std::ostream& err) {
  if (error.kind == plan::ErrorKind::kStorageChoice) {
    return Refuse(plan::Error(StorageRefused(options.question), plan::ErrorKind::kStorageChoice),
                  options, out, err);
  }
  Refuse(plan::InFile(error, options.file), options, out, err);
  return kExitFailed;
}

// Writes the HTML and PDF report files that `targets` name, the HTML
// report being `html`. Returns the exit status of a failure, with its
// message on `err`, or nothing.
std::optional<int> WriteReportFiles(const ReportTargets& targets, const std::string& html,
                                    std::ostream& err) {
  if (targets.html) {
    if (const std::optional<plan::Error> error = report::WriteFileAtomically(*targets.html, html)) {
      err << kPrefix << error->message << '\n';
      return kExitFailed;
    }
  }
  if (targets.pdf) {
    const PdfOutcome pdf = WritePdf(*targets.pdf, html);
    if (pdf.kind != PdfOutcome::Kind::kWritten) {
      err << kPrefix << pdf.message << '\n';
      return pdf.kind == PdfOutcome::Kind::kNoRenderer ? kExitUsage : kExitFailed;
    }
  }
  return std::nullopt;
}

// Prints the answer on `out` in the form the options ask for: the HTML
// report (`html`) with --html -, else JSON, CSV or the table.
void PrintAnswer(const plan::Plan& answer, const PlanOptions& options, const ReportTargets& targets,
                 const std::string& html, std::ostream& out) {
  const report::ReportOptions units{.binary = options.binary};
  if (targets.html_out) {
    out << html;
  } else if (options.json) {
    out << report::JsonReport(answer, units);
  } else if (options.csv) {
    out << report::CsvReport(answer, units);
  } else {
    out << report::TextReport(answer, units);
  }
}

// Writes the reports and prints the answer. Returns the run's exit status:
// kExitFailed also for a plan with warnings under --strict.
int WriteAnswer(const plan::Plan& answer, const PlanOptions& options, const ReportTargets& targets,
                std::ostream& out, std::ostream& err) {
  std::string html;
  if (targets.html || targets.pdf || targets.html_out) {
    html =
        report::HtmlReport(answer, report::ReportOptions{.binary = options.binary}, options.date);
  }
  if (const std::optional<int> failed = WriteReportFiles(targets, html, err)) {
    return *failed;
  }
  PrintAnswer(answer, options, targets, html, out);
  if (options.strict && !answer.warnings.empty()) {
    const std::size_t n = answer.warnings.size();
    err << kPrefix << n << (n == 1 ? " warning" : " warnings") << " (--strict)\n";
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

int RunPlan(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (AsksForHelp(args)) {
    out << kPlanHelp;
    return kExitOk;
  }
  PlanOptions options;
  if (const std::string error = ParsePlanOptions(args, options); !error.empty()) {
    err << kPrefix << error << '\n';
    return kExitUsage;
  }
  const ReportTargets targets = ReportTargetsOf(options);
  if (const std::optional<int> refused = CheckReportTargets(options, targets, err)) {
    return *refused;
  }
  const plan::Expected<plan::Project> project = plan::ReadProjectFile(PathFromUtf8(options.file));
  if (!project) {
    return Refuse(plan::InFile(project.error(), options.file), options, out, err);
  }
  const plan::Expected<std::optional<plan::Recordings>> recordings =
      ReadRecordings(options, *project, err);
  if (!recordings) {
    return Refuse(recordings.error(), options, out, err);
  }
  const plan::AskOptions ask{.confidence_percent = options.confidence,
                             .recordings = *recordings ? &**recordings : nullptr};
  const plan::Expected<plan::Plan> answer =
      plan::Ask(*project, options.question, options.storage, ask);
  if (!answer) {
    return RefuseAnswer(answer.error(), options, out, err);
  }
  return WriteAnswer(*answer, options, targets, out, err);
}

}  // namespace cli
