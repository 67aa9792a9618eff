#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Reads an environment variable: its value, or nullptr when it is unset.
using EnvironmentReader = std::function<const char*(const char*)>;

// Answers what the command line of `dravelin` asks for before any window
// system is touched. `args` are the arguments after the program's name.
// --help (or -h) writes the usage to `out` and --version "dravelin VERSION";
// both return 0. Without a display to open the window on ($DISPLAY and
// $WAYLAND_DISPLAY empty or unset, no $QT_QPA_PLATFORM and no -platform
// argument) it writes one line saying so to `err` and returns 2. Otherwise
// it returns nullopt: the window may open, with the arguments left to Qt.
std::optional<int> AnswerWithoutWindow(const std::vector<std::string>& args,
                                       const EnvironmentReader& environment, std::ostream& out,
                                       std::ostream& err);
