// dravelin_screenshot FILE: opens the calculator window, works the example
// of the README through it (Record Size; Day entered by a click; 512 Kbps,
// 30 days, 4 channels; OK) and saves a picture of the window as FILE (PNG).
// Exits with 1 when the file cannot be written.

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <cstdio>

#include "qt/application.h"
#include "qt/calc_dialog.h"

namespace {

void Click(QWidget& widget) {
  const QPointF local = widget.rect().center();
  const QPointF global = widget.mapToGlobal(local);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(&widget, &release);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (QApplication::arguments().size() != 2) {
    std::fprintf(stderr, "usage: dravelin_screenshot FILE\n");
    return 2;
  }
  SetUpApplication(app);

  CDravelinDlg dialog;
  dialog.show();
  QApplication::processEvents();

  auto* days = dialog.findChild<QLineEdit*>(QStringLiteral("IDC_DAYS"));
  Click(*days);
  days->setText(QStringLiteral("30"));
  dialog.findChild<QLineEdit*>(QStringLiteral("IDC_BITRATE"))->setText(QStringLiteral("512"));
  dialog.findChild<QLineEdit*>(QStringLiteral("IDC_CHANNELS"))->setText(QStringLiteral("4"));
  auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("IDOK"));
  ok->click();
  ok->setFocus();
  QApplication::processEvents();

  const QString file = QApplication::arguments().at(1);
  if (!dialog.grab().save(file, "PNG")) {
    std::fprintf(stderr, "dravelin_screenshot: cannot write %s\n", qPrintable(file));
    return 1;
  }
  return 0;
}
