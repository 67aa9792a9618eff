// The option front end of every command: one reading of a command line, with
// one wording of its errors, whatever the command.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// Reads the value `text` given to the option `name` into the command's
// options; returns a one-line error message that names the option
// (`--bitrate: "12abc" is not a number`), or an empty string.
using ValueReader = std::function<std::string(std::string_view name, const std::string& text)>;

// One option of a command: a flag, or an option that takes one value.
struct OptionRule {
  std::string name;  // "--disks"
  // A value option: what its value is, as "--html: needs a file name" asks
  // for it. Empty for a flag.
  std::string_view value;
  ValueReader read;         // a value option: reads its value
  bool* set = nullptr;      // a flag: set to true when the flag is given
  bool repeatable = false;  // a value option that may be given more than once
};

// A flag named `name` that sets `set`.
OptionRule Flag(std::string name, bool& set);

// An option named `name` that takes one value, `value` ("a number"), read
// by `read`.
OptionRule ValueOption(std::string name, std::string_view value, ValueReader read);

// An option like ValueOption that may be given again: `read` reads each of
// its values in order.
OptionRule RepeatableOption(std::string name, std::string_view value, ValueReader read);

// What a command's command line may hold.
struct CommandRules {
  std::string_view command;         // "size", "plan": names the help in messages
  std::vector<OptionRule> options;  // in the order in which their values are read
  std::size_t arguments = 0;        // the most arguments that are not options
  // An option that the command does not have but refuses in its own words
  // (batch: "--bitrate does not apply to batch: ..."): returns the message,
  // or an empty string to refuse it as unknown. May be empty.
  std::function<std::string(std::string_view option)> refuse;
};

// Whether `args` ask for help: "--help" or "-h" anywhere.
bool AsksForHelp(const std::vector<std::string>& args);

// Reads `args` (the arguments after the command word) by `rules`. Options
// take their value as "--name value" or "--name=value" (the value may look
// like an option: "--bitrate --days" gives --bitrate the text "--days";
// "--name=" gives it the empty text); flags take none; each is given at
// most once. The other arguments go, in
// order, to `arguments`. Returns the first of these refusals as one line,
// or an empty string:
//  - a value option last, without its value: "--html: needs a file name";
//  - each value option in the order of `rules`: what its reader refuses in
//    its first value, then a second use: `--bitrate given twice ("512" and
//    "256")`;
//  - each flag in the order of `rules`: "--json given twice", or given a
//    value ("--json=yes"): "--json takes no value";
//  - an option that the command does not have: rules.refuse's message, or
//    "--day: unknown option; did you mean --days?" when NearestName finds
//    one of the command's options (or --help), otherwise "--colour: unknown
//    option; try 'dravelin-cli size --help'"; a single dash or "--" alone:
//    `unexpected argument "-x"`;
//  - more than rules.arguments arguments: `unexpected argument "4"`.
std::string ReadCommandLine(const std::vector<std::string>& args, const CommandRules& rules,
                            std::vector<std::string>& arguments);

// The name among `names` ("--days") nearest to `typed` ("--day"), leading
// dashes aside: within two edits, and at most one edit for every two typed
// letters, or a name that `typed`, three letters or more, abbreviates. The
// first of the nearest wins; nullopt when none is near.
std::optional<std::string> NearestName(std::string_view typed,
                                       const std::vector<std::string>& names);

}  // namespace cli
