#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

// Exit statuses.
inline constexpr int kExitOk = 0;
// The calculation could not complete (a zero input it divides by), a batch
// had rows that failed, or the output could not be written.
inline constexpr int kExitFailed = 1;
// The command line (or a batch file's header) was refused.
inline constexpr int kExitUsage = 2;

// Runs dravelin-cli with `args` (the arguments after the program name, in
// UTF-8). Answers and help go to `out`, one-line errors to `err`; `in` is
// read by "batch -". Returns the exit status; an allocation that fails
// (std::bad_alloc, std::length_error) is one line on `err` and kExitUsage.
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err);

}  // namespace cli
