/*
 * Runs the command line program: it picks a command from the first argument, has it answered and
 * turns the outcome into an exit status. RunCli wraps Run, adding the check that the output was
 * written and the handling of failed allocations. Run answers the top-level flags itself and hands
 * "plan" and "batch" to their own functions; the other commands pass through option parsing and
 * one calculation, whose answer is written as JSON or a table. Answers and requested help go to
 * `out`, refusals and failures to `err`.
 */
#include "cli/cli_app.h"

#include <cstddef>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cli/cli_batch.h"
#include "cli/cli_command_line.h"
#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "cli/cli_plan.h"
#include "cli/cli_text.h"

#ifndef DRAVELIN_VERSION
#error "DRAVELIN_VERSION must be defined by the build"
#endif

namespace cli {

namespace {

constexpr std::string_view kProgram = "dravelin-cli";

// ShortUsage cuts its text out of this one, so the usage must stay on the first line, and
// "Commands:" must come before a "--version" line that a blank line follows.
constexpr std::string_view kMainHelp =
    R"(Usage: dravelin-cli COMMAND [OPTIONS]

Plans the disk storage of a multi-channel recorder, with the arithmetic and
the number texts of the Dravelin window.

Commands:
  size      record size from bitrate, channels and record time
  time      record time from record size, bitrate and channels
  bitrate   bitrate per channel from record size, record time and channels
  batch     many scenarios from a CSV file
  plan      a whole site of camera groups from a project file (in SI units)

  dravelin-cli COMMAND --help   shows the options of a command
  dravelin-cli --version        shows the version

Units, as in the window: 1 Kbps = 1024 bit/s, 1 MB = 1024 x 1024 bytes,
1 GB = 1024 MB.

Exit status: 0 answered; 1 the calculation could not complete (an input it
divides by is zero) or a batch row failed; 2 the command line was refused.
)";

// The help's usage line and its list of commands.
std::string ShortUsage() {
  const std::string_view help = kMainHelp;
  const std::size_t commands = help.find("Commands:");
  // The first blank line after "--version" ends the command list. The cut below takes one of its
  // two newlines, so the short text ends with a single line break.
  const std::size_t end = help.find("\n\n", help.find("--version", commands));
  return std::string(help.substr(0, help.find('\n') + 1)) + "\n" +
         std::string(help.substr(commands, end + 1 - commands));
}

int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err) {
  const std::string top = std::string(kProgram) + ": ";
  if (args.empty()) {
    err << ShortUsage();
    return kExitUsage;
  }
  const std::string& first = args[0];
  if (first == "--help" || first == "-h" || first == "--version") {
    // These flags stand alone: "--version size" is refused instead of ignoring "size".
    if (args.size() > 1) {
      err << top << "unexpected argument " << Quoted(args[1]) << " after " << first << '\n';
      return kExitUsage;
    }
    if (first == "--version") {
      out << kProgram << ' ' << DRAVELIN_VERSION << '\n';
    } else {
      out << kMainHelp;
    }
    return kExitOk;
  }

  if (first == "plan") {
    // RunPlan gets the arguments after the command name, while AsksForHelp and ParseOptions below
    // get the whole list.
    return RunPlan(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  }
  // The command is recorded here before anything else reads the options, since WriteHelp and
  // CommandName both depend on it.
  Options options;
  if (first == "batch") {
    options.batch = true;
  } else if (const std::optional<CalcMode> mode = ModeNamed(first)) {
    options.scenario.mode = *mode;
  } else {
    err << top << "unknown command " << Quoted(first) << "; try 'dravelin-cli --help'\n";
    return kExitUsage;
  }
  // Checked before the options are parsed, so a mistake elsewhere on the line does not keep the
  // help from being shown.
  if (AsksForHelp(args)) {
    WriteHelp(out, options);
    return kExitOk;
  }

  const std::string prefix = std::string(kProgram) + " " + std::string(CommandName(options)) + ": ";
  const std::string error = ParseOptions(args, options);
  if (!error.empty()) {
    err << prefix << error << '\n';
    return kExitUsage;
  }
  if (options.batch) {
    return RunBatch(options, prefix, in, out, err);
  }

  const Answer answer = Calculate(options.scenario, options.disks, Naming::Option);
  // A calculation that did not complete writes nothing to `out`, only its reason to `err`.
  if (!answer.completed) {
    err << prefix << answer.failure << '\n';
    return kExitFailed;
  }
  if (options.json) {
    std::string line;
    WriteJson(line, options.scenario, options.disks, answer, std::nullopt);
    out << line;
  } else {
    WriteTable(out, options.scenario, options.disks, answer);
  }
  return kExitOk;
}

}  // namespace

// The result is the process's exit status. Exceptions other than the two caught here pass on to
// the caller.
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err) {
  // An allocation that fails (std::bad_alloc, or std::length_error from a
  // reservation past what a container holds) refuses the input; the
  // message is written from literals, which allocate nothing.
  try {
    int status = Run(args, in, out, err);
    // Buffered output may fail only when it is flushed, so the stream is tested afterwards. A
    // failed write, such as to a full disk, replaces whatever status Run returned, even success.
    out.flush();
    if (!out) {
      err << kProgram << ": cannot write the output\n";
      status = kExitFailed;
    }
    return status;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // Reached only from the two empty handlers above, as the try block returns otherwise. Output
  // that Run had already written is not taken back.
  err << kProgram << ": out of memory: the input is too large to answer\n";
  return kExitUsage;
}

}  // namespace cli
