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

}  // namespace

int RunPlan(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  constexpr std::string_view kPrefix = "dravelin-cli plan: ";
  if (AsksForHelp(args)) {
    out << kPlanHelp;
    return kExitOk;
  }
  PlanOptions options;
  if (const std::string error = ParsePlanOptions(args, options); !error.empty()) {
    err << kPrefix << error << '\n';
    return kExitUsage;
  }
  const std::filesystem::path project_path = PathFromUtf8(options.file);
  const bool html_out = options.html == "-";
  const std::optional<std::filesystem::path> report_path =
      options.html && !html_out ? std::optional(PathFromUtf8(*options.html)) : std::nullopt;
  const std::optional<std::filesystem::path> pdf_path =
      options.pdf ? std::optional(PathFromUtf8(*options.pdf)) : std::nullopt;
  // No report may replace an input of the run, however it is spelled or
  // linked to.
  std::vector<std::pair<std::filesystem::path, std::string_view>> inputs = {
      {project_path, "the project file"}};
  for (const std::string& name : options.recordings) {
    inputs.emplace_back(PathFromUtf8(name), "a recordings file");
  }
  for (const auto& [path, name] :
       {std::pair{&report_path, &options.html}, {&pdf_path, &options.pdf}}) {
    for (const auto& [input, what] : inputs) {
      std::error_code error;
      if (*path && std::filesystem::equivalent(input, **path, error)) {
        err << kPrefix << Escaped(**name) << ": the report would replace " << what << '\n';
        return kExitUsage;
      }
    }
  }
  if (pdf_path && FindPdfRenderer().empty()) {
    err << kPrefix << kNoPdfRenderer << '\n';
    return kExitUsage;
  }
  // A refused project, time zone, recordings file or storage, or a project
  // that cannot be planned: the message on stderr and, with --json, the
  // error's parts as one JSON object on stdout.
  const auto refuse = [&](const plan::Error& error) {
    err << kPrefix << error.message << '\n';
    if (options.json) {
      out << report::JsonError(error);
    }
    return kExitUsage;
  };
  const plan::Expected<plan::Project> project = plan::ReadProjectFile(project_path);
  if (!project) {
    return refuse(plan::InFile(project.error(), options.file));
  }
  std::optional<plan::Recordings> recordings;
  if (!options.recordings.empty()) {
    plan::RecordingsOptions read_options{.skip_bad_rows = options.skip_bad_rows,
                                         .time_zone = nullptr};
    // The site's time zone: --time-zone over the project's.
    const std::string& zone_name = options.time_zone ? *options.time_zone : project->time_zone;
    if (!zone_name.empty()) {
      plan::Expected<std::shared_ptr<const plan::TimeZone>> loaded = plan::LoadTimeZone(zone_name);
      if (!loaded) {
        const plan::Error error = plan::Error::About(
            plan::ErrorKind::kValue, options.time_zone ? "--time-zone" : "time_zone",
            loaded.error().message);
        return refuse(options.time_zone ? error : plan::InFile(error, options.file));
      }
      read_options.time_zone = loaded.value();
    }
    std::vector<std::filesystem::path> paths;
    for (const std::string& name : options.recordings) {
      paths.push_back(PathFromUtf8(name));
    }
    plan::Expected<plan::RecordingsRead> read = plan::ReadRecordingsFiles(paths, read_options);
    if (!read) {
      return refuse(read.error());
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
      const std::int64_t skipped = read->skipped_by_file[i];
      if (skipped > 0) {
        err << kPrefix << Escaped(options.recordings[i]) << ": " << skipped
            << (skipped == 1 ? " bad row skipped\n" : " bad rows skipped\n");
      }
    }
    recordings = std::move(read).value().recordings;
  }
  const plan::AskOptions ask{.confidence_percent = options.confidence,
                             .recordings = recordings ? &*recordings : nullptr};
  plan::Expected<plan::Plan> answer = plan::Ask(*project, options.question, options.storage, ask);
  if (!answer && answer.error().kind == plan::ErrorKind::kStorageChoice) {
    return refuse(plan::Error(StorageRefused(options.question), plan::ErrorKind::kStorageChoice));
  }
  if (!answer) {
    refuse(plan::InFile(answer.error(), options.file));
    return kExitFailed;
  }
  const report::ReportOptions units{.binary = options.binary};
  std::string html;
  if (report_path || pdf_path || html_out) {
    html = report::HtmlReport(*answer, units, options.date);
  }
  if (report_path) {
    if (const std::optional<plan::Error> error = report::WriteFileAtomically(*report_path, html)) {
      err << kPrefix << error->message << '\n';
      return kExitFailed;
    }
  }
  if (pdf_path) {
    const PdfOutcome pdf = WritePdf(*pdf_path, html);
    if (pdf.kind != PdfOutcome::Kind::kWritten) {
      err << kPrefix << pdf.message << '\n';
      return pdf.kind == PdfOutcome::Kind::kNoRenderer ? kExitUsage : kExitFailed;
    }
  }
  if (html_out) {
    out << html;
  } else if (options.json) {
    out << report::JsonReport(*answer, units);
  } else if (options.csv) {
    out << report::CsvReport(*answer, units);
  } else {
    out << report::TextReport(*answer, units);
  }
  if (options.strict && !answer->warnings.empty()) {
    const std::size_t n = answer->warnings.size();
    err << kPrefix << n << (n == 1 ? " warning" : " warnings") << " (--strict)\n";
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace cli
