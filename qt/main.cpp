// dravelin: the storage planner's desktop calculator. Takes no arguments of
// its own (Qt's standard options, such as -platform, apply) and runs the
// calculator window until it is closed.

#include <QApplication>

#include "qt/application.h"
#include "qt/calc_dialog.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  SetUpApplication(app);
  CDravelinDlg dialog;
  dialog.DoModal();
  return 0;
}
