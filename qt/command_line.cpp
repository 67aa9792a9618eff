/*
 * Settles from the arguments and environment alone whether the run ends on the terminal, so it
 * needs no QApplication. The first matching test decides: help, then version, then the missing
 * display, which is why help and version also work without one.
 */
#include "qt/command_line.h"

#include <algorithm>
#include <string_view>

#ifndef DRAVELIN_VERSION
#error "DRAVELIN_VERSION must be defined by the build"
#endif

namespace {

constexpr std::string_view kHelp =
    R"(Usage: dravelin [--help | --version | QT OPTIONS]

Opens the Dravelin calculator window: the record size, record time or
bitrate per channel of a multi-channel recorder, and how many disks of seven
sizes (160 to 1000 GB) the record size fills. The units are those of the
Windows program: 1 Kbps = 1024 bit/s, 1 MB = 1024 x 1024 bytes,
1 GB = 1024 MB.

Options:
  --help, -h   show this help
  --version    show the version
Qt's own options apply too, such as -platform offscreen.

The window needs a display ($DISPLAY or $WAYLAND_DISPLAY). Without one,
QT_QPA_PLATFORM=vnc:size=1024x768 dravelin serves it over VNC on port 5900.
The same calculations on the command line: dravelin-cli --help.
)";

// An empty value counts as unset, so DISPLAY= does not pass for a display. The null test must come
// first, since the reader returns nullptr for an absent variable.
bool IsSet(const EnvironmentReader& environment, const char* name) {
  const char* value = environment(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

std::optional<int> AnswerWithoutWindow(const std::vector<std::string>& args,
                                       const EnvironmentReader& environment, std::ostream& out,
                                       std::ostream& err) {
  // Compares whole arguments at any position, so "-title --help" also prints the help.
  const auto given = [&](std::string_view option) {
    return std::find(args.begin(), args.end(), option) != args.end();
  };
  if (given("--help") || given("-h")) {
    out << kHelp;
    return 0;
  }
  if (given("--version")) {
    out << "dravelin " << DRAVELIN_VERSION << '\n';
    return 0;
  }
  // The equals sign in the prefixes keeps -platformtheme from counting as a platform choice; the
  // platform's name is left unchecked here.
  const bool platformGiven = std::any_of(args.begin(), args.end(), [](const std::string& arg) {
    return arg == "-platform" || arg == "--platform" || arg.starts_with("-platform=") ||
           arg.starts_with("--platform=");
  });
  if (!platformGiven && !IsSet(environment, "QT_QPA_PLATFORM") && !IsSet(environment, "DISPLAY") &&
      !IsSet(environment, "WAYLAND_DISPLAY")) {
    err << "dravelin: no display to open the window on: $DISPLAY and $WAYLAND_DISPLAY are "
           "unset (see dravelin --help)\n";
    return 2;
  }
  return std::nullopt;
}
