#include "cli/cli_plan.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "cli/cli_app.h"
#include "cli/cli_command_line.h"
#include "cli/cli_options.h"
#include "cli/cli_text.h"
#include "plan/ask.h"
#include "plan/names.h"
#include "plan/project_file.h"
#include "report/report.h"

namespace cli {

namespace {

namespace plan = dravelin::plan;
namespace report = dravelin::report;

constexpr std::string_view kPlanHelp =
    R"(Usage: dravelin-cli plan size FILE [--json | --csv] [--html REPORT] [--binary] [--strict]
       dravelin-cli plan time FILE (--disks N | --usable-tb X | --usable-tib X) [...]
       dravelin-cli plan bitrate FILE (--disks N | --usable-tb X | --usable-tib X) [...]
       dravelin-cli plan check FILE [--disks N | --usable-tb X | --usable-tib X] [...]

Plans a whole site from a project file (FILE, JSON; see docs/plan/):
  size      the storage each stream and group needs for its retention, the
            usable TB, the disks to buy (arrays, hot spares, recorders), the
            raw TB, and the ingress bandwidth
  time      the retention that the storage gives, every retention scaled by
            one common factor
  bitrate   the highest bitrates, every stream's scaled by one common factor,
            that keep every retention on the storage
  check     from the groups' measured writes, the real bitrates and the
            retention they give on the storage (by default the disks that
            size recommends), against the target

The planner counts in SI units, as cameras and disk labels do: 1 kbps = 1000
bit/s, 1 GB = 10^9 bytes, 1 TB = 10^12 bytes.

Options:
  --disks N          the number of disks, hot spares included
  --usable-tb X      or a usable size in TB that recordings may fill
  --usable-tib X       or in TiB (2^40 bytes)
  --json             print one JSON object instead of the table
  --csv              print a CSV row per stream, group and the total
  --html REPORT      also write a printable HTML report to REPORT
  --binary           show sizes in GiB and TiB
  --strict           fail (status 1) when the plan has warnings
  --help             show this help

The report must be a new file or a regular file with a single link, never
a symbolic link, a device or the project file itself; a replaced report
keeps its mode.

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
  const std::optional<std::filesystem::path> report_path =
      options.html ? std::optional(PathFromUtf8(*options.html)) : std::nullopt;
  if (report_path) {
    std::error_code error;
    if (std::filesystem::equivalent(project_path, *report_path, error)) {
      err << kPrefix << Escaped(*options.html) << ": the report would replace the project file\n";
      return kExitUsage;
    }
  }
  const plan::Expected<plan::Project> project = plan::ReadProjectFile(project_path);
  if (!project) {
    err << kPrefix << Escaped(options.file) << ": " << project.error().message << '\n';
    return kExitUsage;
  }
  const plan::Expected<plan::Plan> answer = plan::Ask(*project, options.question, options.storage);
  if (!answer && answer.error().kind == plan::ErrorKind::kStorageChoice) {
    err << kPrefix << StorageRefused(options.question) << '\n';
    return kExitUsage;
  }
  if (!answer) {
    err << kPrefix << Escaped(options.file) << ": " << answer.error().message << '\n';
    return kExitFailed;
  }
  const report::ReportOptions units{.binary = options.binary};
  if (report_path) {
    if (const std::optional<plan::Error> error =
            report::WriteFileAtomically(*report_path, report::HtmlReport(*answer, units))) {
      err << kPrefix << error->message << '\n';
      return kExitFailed;
    }
  }
  if (options.json) {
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
