// The calculator window on a small screen: 1024 x 768 pixels at 2x scaling
// (512 x 384 device-independent pixels), on the offscreen platform with the
// screen of screen-1024x768-at-2x.json.

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "form/calc_layout.h"
#include "qt/calc_dialog.h"
#include "qt/dialog_units.h"

class SmallScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void wholeWindowFitsTheScreen();
};

void SmallScreenTest::wholeWindowFitsTheScreen() {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QCOMPARE(screen.size(), QSize(512, 384));
  // The desktop font would make the window larger than the screen.
  const CDialogUnits desktopUnits(QApplication::font());
  QVERIFY(desktopUnits.Y(kCalcHeight) > screen.height());

  CDravelinDlg dialog;
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  // Still laid out in dialog units of its (smaller) font, with room for a
  // window manager's frame.
  const CDialogUnits units(dialog.font());
  QCOMPARE(dialog.size(), QSize(units.X(kCalcWidth), units.Y(kCalcHeight)));
  QVERIFY(dialog.width() <= screen.width() - 16);
  QVERIFY(dialog.height() <= screen.height() - 48);
  QVERIFY(dialog.font().pointSizeF() >= kMinimumPointSize);
  for (const char* name : {"IDOK", "IDCANCEL"}) {
    const auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY(button != nullptr);
    const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
    QVERIFY2(screen.contains(onScreen), name);
  }
}

QTEST_MAIN(SmallScreenTest)
#include "small_screen_test.moc"
