// dravelin-cli: the command-line front end. Everything but the conversion of
// the platform's arguments lives in RunCli.

#include <cstddef>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_app.h"

#ifdef _WIN32

#include <windows.h>

namespace {

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(const wchar_t* text) {
  // The sizes count the terminating null.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) {
    return {};
  }
  std::string utf8(static_cast<std::size_t>(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

}  // namespace

// The arguments come as UTF-16 (linked with -municode) and go on as UTF-8,
// so file names (batch files, project files, reports) keep every
// character, whatever the console's code page.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    args.push_back(ToUtf8(argv[i]));
  }
  return cli::RunCli(args, std::cin, std::cout, std::cerr);
}

#else

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // The program writes through the standard streams only, so they need not
  // keep in step with C's. A batch and a plan unsynchronise them: they then
  // read and write in large blocks, and a batch from a pipe can tell what is
  // waiting to be read. A calculator question writes a few lines, which C's
  // buffered output carries as well, and starts without the six stream
  // buffers (narrow and wide) that unsynchronising allocates.
  if (!args.empty() && (args.front() == "batch" || args.front() == "plan")) {
    std::ios_base::sync_with_stdio(false);
  }
  return cli::RunCli(args, std::cin, std::cout, std::cerr);
}

#endif
