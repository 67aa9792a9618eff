// The start of a Qt Widgets program, for bench_qt_start: creates the
// QApplication, then either sets the application up and builds the
// calculator window as the desktop program does (DRAVELIN_START_CALCULATOR),
// or builds a bare QDialog; runs the window modally and ends it as soon as
// its first paint has finished. Both variants differ only in the window.
// Exits with 0 once the window has been painted, 1 otherwise.

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QTimer>

#ifdef DRAVELIN_START_CALCULATOR
#include "qt/application.h"
#include "qt/calc_dialog.h"
#endif

namespace {

// Rejects `dialog` once the event loop is back from the first paint event
// that the dialog received, so that the whole window has been drawn.
class CloseAfterFirstPaint : public QObject {
 public:
  explicit CloseAfterFirstPaint(QDialog& dialog) : m_dialog(dialog) {
    m_dialog.installEventFilter(this);
  }

  bool Painted() const { return m_painted; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &m_dialog && event->type() == QEvent::Paint && !m_painted) {
      m_painted = true;
      QTimer::singleShot(0, &m_dialog, &QDialog::reject);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QDialog& m_dialog;
  bool m_painted = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
#ifdef DRAVELIN_START_CALCULATOR
  SetUpApplication(app);
  CDravelinDlg dialog;
  const CloseAfterFirstPaint closer(dialog);
  dialog.DoModal();
#else
  QDialog dialog;
  const CloseAfterFirstPaint closer(dialog);
  dialog.exec();
#endif
  return closer.Painted() ? 0 : 1;
}
