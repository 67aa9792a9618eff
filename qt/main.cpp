// dravelin: the storage planner's desktop calculator. Answers --help and
// --version, and a missing display, on the terminal without opening a
// window; otherwise runs the calculator window until it is closed (Qt's
// standard options, such as -platform, apply).

#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "qt/application.h"
#include "qt/calc_dialog.h"
#include "qt/command_line.h"

int main(int argc, char* argv[]) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (const std::optional<int> status = AnswerWithoutWindow(
          args, [](const char* name) { return std::getenv(name); }, std::cout, std::cerr)) {
    return *status;
  }
  QApplication app(argc, argv);
  SetUpApplication(app);
  CDravelinDlg dialog;
  dialog.DoModal();
  return 0;
}
