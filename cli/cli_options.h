#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_scenario.h"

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

// The name among `names` ("--days") nearest to `typed` ("--day"), leading
// dashes aside: within two edits, and at most one edit for every two typed
// letters, or a name that `typed`, three letters or more, abbreviates. The
// first of the nearest wins; nullopt when none is near.
std::optional<std::string> NearestName(std::string_view typed,
                                       const std::vector<std::string>& names);

// Reads the arguments after the command word (args[0]) into `options`,
// whose batch and scenario.mode already name the command. Options take
// their value as "--name value" or "--name=value"; each may be given once.
// A command other than batch must also pass CheckScenario. Returns a
// one-line error message, or an empty string.
std::string ParseOptions(const std::vector<std::string>& args, Options& options);

// Reads a comma-separated list of disk capacities into disks.capacitiesGB.
// Each item, with spaces and tabs around it dropped, is a number by
// ReadNumber's rules, optionally followed by "GB" or by "TB" (1 TB = 1000
// GB; any case); no capacity may be zero or given twice ("2TB" and "2000"
// are the same). Returns an error message (naming `name` and the offending
// item) or an empty string.
std::string ReadDiskList(std::string_view list, std::string_view name, DiskSet& disks);

}  // namespace cli
