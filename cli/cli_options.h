#pragma once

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

// Reads the arguments after the command word (args[0]) into `options`,
// whose batch and scenario.mode already name the command. Options take
// their value as "--name value" or "--name=value"; each may be given once.
// A command other than batch must also pass CheckScenario. Returns a
// one-line error message, or an empty string.
std::string ParseOptions(const std::vector<std::string>& args, Options& options);

// Reads a comma-separated list of capacities in GB, each a number by
// ReadNumber's rules and not zero, into disks.capacitiesGB. Returns an error
// message (naming `name` and the offending item) or an empty string.
std::string ReadDiskList(std::string_view list, std::string_view name, DiskSet& disks);

}  // namespace cli
