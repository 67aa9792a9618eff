#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <string_view>

#include "cli/cli_options.h"

namespace cli {

// The longest line a batch file may hold; a longer row fails with "the line
// is longer than 1048576 bytes" (a longer header stops the batch), and only
// this much of it is ever held in memory.
inline constexpr std::size_t kMaxLineBytes = 1024 * 1024;

// Runs the batch command: reads the CSV file that options.file names ("-":
// `in`), answers each row, and writes the results to `out` as CSV or JSON
// lines. Each error line on `err` starts with `prefix` ("dravelin-cli
// batch: "). Returns the exit status: kExitUsage when the file cannot be
// opened or read or its header is refused, kExitFailed when a row failed or
// `out` failed (it is flushed after each block, and the batch stops at the
// first block that cannot be written).
int RunBatch(const Options& options, std::string_view prefix, std::istream& in, std::ostream& out,
             std::ostream& err);

}  // namespace cli
