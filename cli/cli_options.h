#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_command_line.h"
#include "cli/cli_scenario.h"
#include "plan/plan.h"

namespace cli {

// What a command line asks for, after its command word.
struct Options {
  bool batch = false;  // the batch command; otherwise scenario.mode names the command
  Scenario scenario;   // the quantities given (commands other than batch)
  DiskSet disks = StandardDisks();
  bool json = false;
  std::string file;  // batch: the scenario file, "-" for standard input
};

// The command word of `options`: "size", "time", "bitrate" or "batch".
std::string_view CommandName(const Options& options);

// Writes the help of the command that `options` names.
void WriteHelp(std::ostream& out, const Options& options);

// Reads the arguments after the command word (args[0]) into `options`,
// whose batch and scenario.mode already name the command, by
// ReadCommandLine's rules: quantities by ReadNumber's, --disks by
// ReadDiskList's. A quantity given to batch is refused (it is a column of
// the file), and so is a batch without its file; a command other than batch
// must also pass CheckScenario. Returns a one-line error message, or an
// empty string.
std::string ParseOptions(const std::vector<std::string>& args, Options& options);

// What "dravelin-cli plan" is asked, after the word "plan".
struct PlanOptions {
  dravelin::plan::Question question = dravelin::plan::Question::kSize;
  std::string file;  // the project file, in UTF-8 as typed
  dravelin::plan::StorageChoice storage;
  bool json = false;
  bool csv = false;
  std::optional<std::string> html;  // the report file, in UTF-8 as typed; "-": standard output
  std::optional<std::string> pdf;   // the PDF report file, in UTF-8 as typed
  std::string date;                 // the report's date, YYYY-MM-DD; empty: today
  bool binary = false;
  bool strict = false;                  // warnings make the answer a failure
  std::optional<double> confidence;     // size: percent, more than 0 and less than 100
  std::vector<std::string> recordings;  // check: recordings files (CSV or a database), in UTF-8
  bool skip_bad_rows = false;           // count a recordings file's bad rows instead of failing
  // check: the site's time zone for the recordings' days and hours, over
  // the project's (of the form plan::IsTimeZoneName takes)
  std::optional<std::string> time_zone;
};

// Reads the arguments after "plan" into `options` by ReadCommandLine's
// rules: the question and the project file, then at most one of --disks
// (plan::ReadDiskCount), --usable-tb and --usable-tib (a number by
// ReadNumber's rules, read to double precision, in units of 10^12 or 2^40
// bytes, more than 0 and at most plan::kMaxUsableBytes), at most one of
// --json and --csv, --html with a file name (or - for standard output,
// instead of the table, JSON or CSV), --pdf with a file name, --date (a
// date, report::IsReportDate), --binary, --strict,
// --confidence (a number), --recordings (repeatable), --skip-bad-rows,
// --time-zone (a zone's name, with --recordings). Whether the storage
// fits the question is left to plan::Ask. Returns a one-line error message,
// or an empty string.
std::string ParsePlanOptions(const std::vector<std::string>& args, PlanOptions& options);

// Reads a comma-separated list of disk capacities into disks.capacitiesGB.
// Each item, with spaces and tabs around it dropped, is a number by
// ReadNumber's rules, optionally followed by "GB" or by "TB" (1 TB = 1000
// GB; any case); no capacity may be zero or given twice ("2TB" and "2000"
// are the same). Returns an error message (naming `name` and the offending
// item) or an empty string.
std::string ReadDiskList(std::string_view list, std::string_view name, DiskSet& disks);

}  // namespace cli
