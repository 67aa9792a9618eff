#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace cli {

// Runs "dravelin-cli plan QUESTION FILE [OPTIONS]": `args` are the arguments
// after "plan". The answer goes to `out` as a table, JSON or CSV, and with
// --html also to a report file; help to `out`; one-line errors, prefixed
// "dravelin-cli plan: ", to `err`. Returns kExitOk, kExitFailed when the
// plan cannot be computed (a result that would overflow, or storage that
// cannot be arranged) or the report cannot be written, and kExitUsage for a
// refused command line or project file, in which case nothing is written.
int RunPlan(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
