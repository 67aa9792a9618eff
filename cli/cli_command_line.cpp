#include "cli/cli_command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <utility>

#include "cli/cli_text.h"
#include "core/edit_distance.h"

namespace cli {

namespace {

// An option as an error message names it: as typed when it is a plain word,
// quoted otherwise.
std::string OptionText(std::string_view option) {
  const bool plain =
      option.size() <= kQuotedLimit && std::all_of(option.begin(), option.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
      });
  return plain ? std::string(option) : Quoted(option);
}

// "--day: unknown option; did you mean --days?" when NearestName finds an
// option of the command near `option`, otherwise a pointer to the help.
std::string UnknownOption(std::string_view option, const CommandRules& rules) {
  std::vector<std::string> known;
  for (const OptionRule& rule : rules.options) {
    known.push_back(rule.name);
  }
  known.emplace_back("--help");
  std::string message = OptionText(option) + ": unknown option; ";
  if (const std::optional<std::string> nearest = NearestName(option, known)) {
    return message + "did you mean " + *nearest + "?";
  }
  return message + "try 'dravelin-cli " + std::string(rules.command) + " --help'";
}

}  // namespace

OptionRule Flag(std::string name, bool& set) {
  return OptionRule{.name = std::move(name), .value = {}, .read = {}, .set = &set};
}

OptionRule ValueOption(std::string name, std::string_view value, ValueReader read) {
  return OptionRule{.name = std::move(name), .value = value, .read = std::move(read)};
}

OptionRule RepeatableOption(std::string name, std::string_view value, ValueReader read) {
  OptionRule rule = ValueOption(std::move(name), value, std::move(read));
  rule.repeatable = true;
  return rule;
}

bool AsksForHelp(const std::vector<std::string>& args) {
  return std::any_of(args.begin(), args.end(),
                     [](const std::string& arg) { return arg == "--help" || arg == "-h"; });
}

std::string ReadCommandLine(const std::vector<std::string>& args, const CommandRules& rules,
                            std::vector<std::string>& arguments) {
  CLI::App parser;
  parser.set_help_flag();  // help is answered before the options are read
  parser.allow_extras();   // and unknown arguments are refused below, in this program's words
  parser.allow_windows_style_options(false);  // "/path" is a file, not an option
  // One parsed option per rule. A value option keeps every use's value, so
  // that a repeated option can be refused with both values; a flag's result
  // is "true", or the value given as in --json=yes.
  std::vector<const CLI::Option*> parsed;
  for (const OptionRule& rule : rules.options) {
    parsed.push_back(
        rule.read ? parser.add_option(rule.name)->expected(1)->allow_extra_args(false)->take_all()
                  : parser.add_flag(rule.name));
  }
  std::vector<std::string> positionals;
  parser.add_option("ARGS", positionals);
  // The parser takes the arguments last first. "--name=" gives an empty
  // value, as "--name ''" does (the parser would take the next argument).
  std::vector<std::string> reversed;
  for (auto arg = args.rbegin(); arg != args.rend(); ++arg) {
    const auto rule = std::find_if(rules.options.begin(), rules.options.end(), [&](const auto& r) {
      return r.read && arg->size() == r.name.size() + 1 && arg->starts_with(r.name) &&
             arg->back() == '=';
    });
    if (rule != rules.options.end()) {
      reversed.emplace_back();
      reversed.push_back(rule->name);
    } else {
      reversed.push_back(*arg);
    }
  }
  try {
    parser.parse(std::move(reversed));
  } catch (const CLI::ArgumentMismatch& error) {
    // Only the last argument can lack its value: an option's value is the
    // next argument, whatever it looks like.
    for (const OptionRule& rule : rules.options) {
      if (rule.read && !args.empty() && args.back() == rule.name) {
        return rule.name + ": needs " + std::string(rule.value);
      }
    }
    return error.what();
  } catch (const CLI::ParseError& error) {
    return error.what();
  }

  for (std::size_t i = 0; i < rules.options.size(); ++i) {
    const OptionRule& rule = rules.options[i];
    const std::vector<std::string>& given = parsed[i]->results();
    if (!rule.read || given.empty()) {
      continue;
    }
    if (rule.repeatable) {
      for (const std::string& value : given) {
        if (std::string error = rule.read(rule.name, value); !error.empty()) {
          return error;
        }
      }
      continue;
    }
    if (std::string error = rule.read(rule.name, given[0]); !error.empty()) {
      return error;
    }
    if (given.size() > 1) {
      return rule.name + " given twice (" + Quoted(given[0]) + " and " + Quoted(given[1]) + ")";
    }
  }
  for (std::size_t i = 0; i < rules.options.size(); ++i) {
    const OptionRule& rule = rules.options[i];
    if (rule.read) {
      continue;
    }
    if (parsed[i]->count() > 1) {
      return rule.name + " given twice";
    }
    if (parsed[i]->count() == 1 && parsed[i]->results().front() != "true") {
      return rule.name + " takes no value";
    }
    *rule.set = parsed[i]->count() == 1;
  }
  const std::vector<std::string> extras = parser.remaining();
  if (!extras.empty()) {
    const std::string& arg = extras.front();
    if (!arg.starts_with("--") || arg == "--") {
      return "unexpected argument " + Quoted(arg);
    }
    const std::string option = arg.substr(0, arg.find('='));
    if (rules.refuse) {
      if (std::string refusal = rules.refuse(option); !refusal.empty()) {
        return refusal;
      }
    }
    return UnknownOption(option, rules);
  }
  if (positionals.size() > rules.arguments) {
    return "unexpected argument " + Quoted(positionals[rules.arguments]);
  }
  arguments = std::move(positionals);
  return {};
}

std::optional<std::string> NearestName(std::string_view typed,
                                       const std::vector<std::string>& names) {
  const std::string_view word = typed.substr(typed.find_first_not_of('-') == std::string_view::npos
                                                 ? typed.size()
                                                 : typed.find_first_not_of('-'));
  std::optional<std::string> best;
  std::size_t bestDistance = 0;
  for (const std::string& name : names) {
    const std::string_view candidate =
        std::string_view(name).substr(std::min(name.find_first_not_of('-'), name.size()));
    std::size_t distance = EditDistance(word, candidate);
    if (word.size() >= 3 && candidate.starts_with(word)) {
      distance = 1;  // an abbreviation
    }
    if (distance <= 2 && 2 * distance <= word.size() && (!best || distance < bestDistance)) {
      best = name;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace cli
