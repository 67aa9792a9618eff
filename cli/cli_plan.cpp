#include "cli/cli_plan.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "cli/cli_app.h"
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
    R"(Usage: dravelin-cli plan size FILE [--json | --csv] [--html REPORT] [--binary]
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
  --help             show this help

Exit status: 0 answered; 1 the plan cannot be computed or the report not
written; 2 the command line or the project file was refused.
)";

// A positive finite size, read as a double.
std::optional<double> ReadSize(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
      value <= 0) {
    return std::nullopt;
  }
  return value;
}

struct PlanOptions {
  plan::Question question = plan::Question::kSize;
  std::string file;
  plan::StorageChoice storage;
  bool json = false;
  bool csv = false;
  std::optional<std::string> html;
  bool binary = false;
};

// Reads the arguments after "plan" into `options`; returns a one-line error
// message, or an empty string.
std::string ParsePlanOptions(const std::vector<std::string>& args, PlanOptions& options) {
  CLI::App parser;
  parser.set_help_flag();
  parser.allow_extras();
  parser.allow_windows_style_options(false);  // "/path" is a file, not an option
  std::vector<std::string> positionals;
  std::vector<std::string> disks;
  std::vector<std::string> usableTB;
  std::vector<std::string> usableTiB;
  std::vector<std::string> html;
  for (auto [name, values] : {std::pair{"--disks", &disks}, std::pair{"--usable-tb", &usableTB},
                              std::pair{"--usable-tib", &usableTiB}, std::pair{"--html", &html}}) {
    parser.add_option(name, *values)->expected(1)->allow_extra_args(false)->take_all();
  }
  const CLI::Option* json = parser.add_flag("--json");
  const CLI::Option* csv = parser.add_flag("--csv");
  const CLI::Option* binary = parser.add_flag("--binary");
  parser.add_option("ARGS", positionals);
  try {
    parser.parse(std::vector<std::string>(args.rbegin(), args.rend()));
  } catch (const CLI::ParseError& error) {
    return error.what();
  }
  const std::vector<std::string> extras = parser.remaining();
  if (!extras.empty()) {
    const std::string& arg = extras.front();
    if (!arg.starts_with("--") || arg == "--") {
      return "unexpected argument " + Quoted(arg);
    }
    return "unknown option " + Quoted(arg.substr(0, arg.find('='))) +
           "; try 'dravelin-cli plan --help'";
  }
  for (const auto& [flag, name] :
       {std::pair{json, "--json"}, std::pair{csv, "--csv"}, std::pair{binary, "--binary"}}) {
    if (flag->count() > 1) {
      return std::string(name) + " given twice";
    }
    if (flag->count() == 1 && flag->results().front() != "true") {
      return std::string(name) + " takes no value";
    }
  }
  for (const auto& [values, name] :
       {std::pair{&disks, "--disks"}, std::pair{&usableTB, "--usable-tb"},
        std::pair{&usableTiB, "--usable-tib"}, std::pair{&html, "--html"}}) {
    if (values->size() > 1) {
      return std::string(name) + " given twice";
    }
  }

  if (positionals.empty()) {
    return "the question is missing: give size, time, bitrate or check, then the project file";
  }
  const std::optional<plan::Question> question = plan::FromKey<plan::Question>(positionals[0]);
  if (!question) {
    return "unknown question " + Quoted(positionals[0]) + "; the questions are " +
           plan::KeyList<plan::Question>("and", false);
  }
  options.question = *question;
  if (positionals.size() < 2) {
    return "the project file is missing";
  }
  if (positionals.size() > 2) {
    return "unexpected argument " + Quoted(positionals[2]);
  }
  options.file = positionals[1];

  const int storageGiven =
      (disks.empty() ? 0 : 1) + (usableTB.empty() ? 0 : 1) + (usableTiB.empty() ? 0 : 1);
  if (storageGiven > 1) {
    return "give one of --disks, --usable-tb and --usable-tib";
  }
  if (!disks.empty()) {
    const plan::Expected<std::int64_t> count = plan::ReadDiskCount(disks[0]);
    if (!count) {
      return "--disks: " + count.error().message;
    }
    options.storage.disks = *count;
  }
  for (const auto& [values, name, unit] : {std::tuple{&usableTB, "--usable-tb", 1e12},
                                           std::tuple{&usableTiB, "--usable-tib", 0x1p40}}) {
    if (!values->empty()) {
      const std::optional<double> size = ReadSize((*values)[0]);
      if (!size) {
        return std::string(name) + ": " + Quoted((*values)[0]) + " is not a size more than 0";
      }
      options.storage.usable_bytes = *size * unit;
    }
  }
  if (json->count() > 0 && csv->count() > 0) {
    return "give one of --json and --csv";
  }
  options.json = json->count() > 0;
  options.csv = csv->count() > 0;
  options.binary = binary->count() > 0;
  if (!html.empty()) {
    options.html = html[0];
  }
  return {};
}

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
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      out << kPlanHelp;
      return kExitOk;
    }
  }
  PlanOptions options;
  if (const std::string error = ParsePlanOptions(args, options); !error.empty()) {
    err << kPrefix << error << '\n';
    return kExitUsage;
  }
  const plan::Expected<plan::Project> project = plan::ReadProjectFile(options.file);
  if (!project) {
    err << kPrefix << options.file << ": " << project.error().message << '\n';
    return kExitUsage;
  }
  const plan::Expected<plan::Plan> answer = plan::Ask(*project, options.question, options.storage);
  if (!answer && answer.error().kind == plan::ErrorKind::kStorageChoice) {
    err << kPrefix << StorageRefused(options.question) << '\n';
    return kExitUsage;
  }
  if (!answer) {
    err << kPrefix << options.file << ": " << answer.error().message << '\n';
    return kExitFailed;
  }
  const report::ReportOptions units{.binary = options.binary};
  if (options.html) {
    if (const std::optional<plan::Error> error =
            report::WriteFileAtomically(*options.html, report::HtmlReport(*answer, units))) {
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
  return kExitOk;
}

}  // namespace cli
