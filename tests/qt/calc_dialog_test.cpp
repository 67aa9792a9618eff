// The desktop calculator window, driven as a user meets it: clicks and keys
// go through the window's platform window on the offscreen platform, message
// boxes are read and closed as they appear.

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/calc_values.h"
#include "form/calc_layout.h"
#include "qt/about_dialog.h"
#include "qt/application.h"
#include "qt/calc_dialog.h"
#include "qt/dialog_units.h"

namespace {

// What a modal window showed before the watcher closed it.
struct ModalSeen {
  // Tells the About box, which carries the name IDD_ABOUT, from other modal windows.
  QString objectName;
  QString title;
  QString text;  // a message box's text
  // Stays NoIcon, just as text and buttons stay empty, when the window is not a QMessageBox.
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QStringList labels;  // the texts of the window's labels, in creation order
  bool iconShown = false;
  bool okButtonIcon = false;  // a message box's OK button shows an icon
};

// Which of the fields IDC_BITRATE..IDC_HDD_1000G are editable ('e') or
// read-only ('r').
QString ReadOnlyPattern(const QWidget& dialog, int firstId = IDC_BITRATE,
                        int lastId = IDC_HDD_1000G) {
  // One letter per id in id order, so a letter's index is id - firstId. With the default range of
  // 14 fields, "eeeerrerrrrrrr" has the letter of IDC_CHANNELS at index 6. The order on screen
  // differs: there the channel row stands above the GB row.
  QString pattern;
  for (int id = firstId; id <= lastId; ++id) {
    const auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(FieldIdName(id).data()));
    // A field that cannot be found gives '?', which makes the comparison fail with a readable
    // pattern instead of dereferencing null.
    pattern += QLatin1Char(edit == nullptr ? '?' : edit->isReadOnly() ? 'r' : 'e');
  }
  return pattern;
}

// Gives the object name under which the window's controls are looked up. It also serves as the
// expected value wherever the focus is checked, because Focused returns object names.
QString Name(int id) {
  if (id == kIdOk) {
    return QStringLiteral("IDOK");
  }
  if (id == kIdCancel) {
    return QStringLiteral("IDCANCEL");
  }
  return QString::fromLatin1(FieldIdName(id).data());
}

}  // namespace

// Each test function, and each data row of one, runs on a window of its own: init creates and
// shows it, cleanup destroys it and checks that m_guard had nothing to close. Input goes in
// through Click, Key, BackTab and Type; results are read from the fields, from Values() and from
// ReadOnlyPattern. An action that is meant to open a modal window must run inside WatchModals,
// otherwise m_guard closes the window and cleanup fails the test.
class CalcDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void opensWithTemplateState();
  void keepsTemplateArrangement();
  void labelsCentredOnTheirFields();
  void textsKeepOffTheFrames();
  void groupTitlesOnTheFrameLine();
  void tabVisitsTemplateOrderAndWraps();
  void clickEntersField_data();
  void clickEntersField();
  void tabReleaseEntersField_data();
  void tabReleaseEntersField();
  void heldTabEntersOnlyWhereReleased();
  void leftPressEntersBeforeRelease();
  void modeClickSwitchesFields_data();
  void modeClickSwitchesFields();
  void workedExample();
  void enterCalculatesAndStaysOpen();
  void enterOnCancelCloses();
  void escapeCloses();
  void badTextOnOkWarnsOnceAndKeepsTexts();
  void badTextOnModeClickWarnsAndSwitches();
  void heldNotificationsReachNoHandler();
  void windowOperations();
  void f1OpensAboutBox_data();
  void f1OpensAboutBox();
  void applicationNameFromPath_data();
  void applicationNameFromPath();

 private:
  // The lookup goes by name and type together, so the id of another kind of control gives null.
  // Callers use the result without a check; pass the id of an edit field.
  QLineEdit* Field(int id) const { return m_dialog->findChild<QLineEdit*>(Name(id)); }
  QRadioButton* Radio(int id) const { return m_dialog->findChild<QRadioButton*>(Name(id)); }
  QPushButton* Button(int id) const { return m_dialog->findChild<QPushButton*>(Name(id)); }
  // The platform window exists once the dialog has been shown, which init does before a test runs.
  QWindow* Window() const { return m_dialog->windowHandle(); }

  // A left click in the middle of `widget`, through the platform window.
  void Click(QWidget* widget) const {
    // The event is sent to the window, not to the widget, so Qt itself finds the widget under the
    // point and moves the focus as it does for a real click. The dialog is the top-level widget,
    // so its coordinates are those of the window.
    QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(m_dialog.get(), widget->rect().center()));
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
    // A press followed by a release, both sent to the window, which passes them to whatever widget
    // has the focus at that moment. After a Tab press that is already the next control.
    QTest::keyClick(Window(), key, modifiers);
  }
  // Shift+Tab as the platform reports it.
  void BackTab() const { Key(Qt::Key_Backtab, Qt::ShiftModifier); }
  // Replaces a field's text by typing, without entering the field: the focus
  // is put there by the program, not by a click or Tab.
  void Type(int id, const QString& text) const {
    QLineEdit* edit = Field(id);
    edit->setFocus();
    // With everything selected, the first typed character replaces the old text. An empty `text`
    // types nothing and would leave the old text in place.
    edit->selectAll();
    // Typing has no effect on a read-only field, so a test that types into a duration field first
    // makes sure that the field is editable.
    QTest::keyClicks(edit, text);
  }
  QString Focused() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus == nullptr ? QStringLiteral("(none)") : focus->objectName();
  }

  // Runs an action that may open modal windows (a message box, the About
  // box), records each one and closes it with its OK button. Polls every
  // 10 ms, at most 500 times, so a box that never appears cannot hang the
  // test and one that does is closed.
  std::vector<ModalSeen> WatchModals(const std::function<void()>& action);

  // Null before the first init and between cleanup and the next init.
  std::unique_ptr<CDravelinDlg> m_dialog;
  // Closes any modal window that appears outside WatchModals, so that a
  // fault fails the test instead of hanging it.
  QTimer m_guard;
  // True while WatchModals runs its action; the handler of m_guard then leaves modal windows to
  // the timer there.
  bool m_watching = false;
  // Counted from the last init on, and compared with 0 in cleanup.
  int m_unexpectedModals = 0;
};
std::vector<ModalSeen> CalcDialogTest::WatchModals(const std::function<void()>& action) {
  constexpr int kMaxPolls = 500;
  std::vector<ModalSeen> seen;
  int polls = 0;
  QTimer timer;
  timer.setInterval(10);
  // A modal window keeps action() from returning while it runs its own event loop, and it is in
  // that loop that this timer fires. The locals may be captured by reference because the timer is
  // destroyed before this function returns.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    // The 500th poll stops the timer but still looks for a window once more before the handler
    // ends.
    if (++polls >= kMaxPolls) {
      timer.stop();
    }
    QWidget* modal = QApplication::activeModalWidget();
    // The calculator window itself is no result, and a modal window that is already hidden must
    // not be recorded a second time.
    if (modal == nullptr || modal == m_dialog.get() || !modal->isVisible()) {
      return;
    }
    ModalSeen entry;
    entry.objectName = modal->objectName();
    entry.title = modal->windowTitle();
    for (const QLabel* label : modal->findChildren<QLabel*>()) {
      // Labels without text, such as one that shows just a picture, are left out, so indexes into
      // `labels` count the labels with text.
      if (!label->text().isEmpty()) {
        entry.labels << label->text();
      }
      if (!label->pixmap().isNull()) {
        entry.iconShown = true;
      }
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      entry.text = box->text();
      entry.icon = box->icon();
      entry.buttons = box->standardButtons();
      entry.okButtonIcon = !box->button(QMessageBox::Ok)->icon().isNull();
      // The click closes the box, so all that is wanted from it has been read by now. The box must
      // have an OK button, as the pointer is used unchecked.
      box->button(QMessageBox::Ok)->click();
    } else if (auto* ok = modal->findChild<QPushButton*>(QStringLiteral("IDOK"))) {
      ok->click();
    } else {
      // A window without a known OK button is closed directly, since action() cannot return while
      // it stays open.
      modal->close();
    }
    // One entry is added for each window closed, so two boxes in a row give two entries. Tests
    // that expect exactly one warning rely on this.
    seen.push_back(entry);
  });
  // Set before the action starts, because m_guard keeps running and would otherwise count and
  // close the expected window. It is cleared only after the polling timer has stopped.
  m_watching = true;
  timer.start();
  action();
  timer.stop();
  m_watching = false;
  return seen;
}

void CalcDialogTest::initTestCase() {
  m_guard.setInterval(50);
  // Connected once for all tests. The handler reads m_dialog at each tick, so it follows the
  // window that init puts there for each test.
  connect(&m_guard, &QTimer::timeout, this, [this] {
    QWidget* modal = QApplication::activeModalWidget();
    if (m_watching || modal == nullptr || modal == m_dialog.get()) {
      return;
    }
    ++m_unexpectedModals;
    qWarning("unexpected modal window \"%s\"", qPrintable(modal->windowTitle()));
    // Closing the window ends its event loop, so the test function goes on; the count then makes
    // cleanup report the failure.
    modal->close();
  });
  m_guard.start();
}

void CalcDialogTest::init() {
  m_unexpectedModals = 0;
  // The warning boxes carry this name as their title, which badTextOnOkWarnsOnceAndKeepsTexts
  // checks. The calculator's own title is a different text.
  QApplication::setApplicationName(QStringLiteral("Storage"));
  m_dialog = std::make_unique<CDravelinDlg>();
  m_dialog->show();
  // Keys sent through the platform window reach a focus widget only when the window is active. If
  // it does not become active, the failure here keeps the test function from running.
  QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
}

void CalcDialogTest::cleanup() {
  // Comes before the comparison because QCOMPARE returns on failure, and the window must be gone
  // in that case too.
  m_dialog.reset();
  QCOMPARE(m_unexpectedModals, 0);
}

void CalcDialogTest::opensWithTemplateState() {
  QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Dravelin"));
  // The focus starts on OK, not in a field. The Tab tests build on this: the first Tab from here
  // goes to Cancel.
  QCOMPARE(Focused(), QStringLiteral("IDOK"));
  QVERIFY(Button(kIdOk)->isDefault());
  QVERIFY(Radio(IDC_MODE_SIZE)->isChecked());
  QVERIFY(!Radio(IDC_MODE_TIME)->isChecked());
  QVERIFY(!Radio(IDC_MODE_BITRATE)->isChecked());
  // Read in id order: Kbps, Day, Hour and Minute editable, GB and MB read-only, Channel editable,
  // then the seven disk results read-only.
  QCOMPARE(ReadOnlyPattern(*m_dialog), QStringLiteral("eeeerrerrrrrrr"));
  for (int id = IDC_BITRATE; id <= IDC_HDD_1000G; ++id) {
    QCOMPARE(Field(id)->text(), id == IDC_CHANNELS ? QStringLiteral("1") : QStringLiteral("0"));
  }
  QCOMPARE(m_dialog->Values().m_nTimeSource, TimeSource::None);
  QCOMPARE(m_dialog->Values().m_nSizeSource, SizeSource::None);
}

void CalcDialogTest::keepsTemplateArrangement() {
  // Dialog units are converted to pixels by way of the font, so expected places must be worked out
  // with the window's own font.
  const CDialogUnits units(m_dialog->font());
  QCOMPARE(m_dialog->size(), QSize(units.X(kCalcWidth), units.Y(kCalcHeight)));

  // Every control of the layout, in creation order: its kind, text and place.
  // A label or radio may be wider than its box, so that its text is not cut.
  const QList<QWidget*> controls = m_dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // The loop pairs the i-th child with the i-th layout row. An additional direct child widget
  // would shift the pairs that follow, so the counts must agree first.
  QCOMPARE(controls.size(), static_cast<qsizetype>(kCalcLayout.size()));
  for (std::size_t i = 0; i < kCalcLayout.size(); ++i) {
    const LayoutControl& row = kCalcLayout[i];
    const QWidget* control = controls[static_cast<qsizetype>(i)];
    // Names the layout row in each failure message below, since the line of a failed check does
    // not tell which pass of the loop it was.
    const QString where =
        QStringLiteral("control %1 \"%2\"")
            .arg(i)
            .arg(QString::fromLatin1(row.text.data(), static_cast<qsizetype>(row.text.size())));
    QString text;
    bool kindMatches = false;
    switch (row.kind) {
      case ControlKind::GroupBox:
        if (const auto* box = qobject_cast<const QGroupBox*>(control)) {
          kindMatches = true;
          text = box->title();
        }
        break;
      case ControlKind::Radio:
        kindMatches = qobject_cast<const QRadioButton*>(control) != nullptr;
        break;
      case ControlKind::PushButton:
      case ControlKind::DefaultPushButton:
        if (const auto* button = qobject_cast<const QPushButton*>(control)) {
          // Both kinds are QPushButtons; what tells them apart is whether the button is the
          // default one that Enter presses.
          kindMatches = button->isDefault() == (row.kind == ControlKind::DefaultPushButton);
        }
        break;
      case ControlKind::Label:
        if (const auto* label = qobject_cast<const QLabel*>(control)) {
          kindMatches = true;
          text = label->text();
        }
        break;
      case ControlKind::Edit:
      case ControlKind::ResultEdit:
        kindMatches = qobject_cast<const QLineEdit*>(control) != nullptr;
        break;
    }
    // Radios and push buttons share this base class, so their text is read here once and their
    // cases above leave it empty.
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
      text = button->text();
    }
    QVERIFY2(kindMatches, qPrintable(where));
    if (row.kind != ControlKind::Edit && row.kind != ControlKind::ResultEdit) {
      QVERIFY2(text == QLatin1String(row.text.data(), static_cast<qsizetype>(row.text.size())),
               qPrintable(where));
    }
    // A control without an id must have an empty object name, as expected for a plain label.
    QCOMPARE(control->objectName(), row.id == kNoControlId ? QString() : Name(row.id));
    // Its box, except that a text wider than its box (a label or radio) may
    // move left to keep off its group's frame (textsKeepOffTheFrames), and a
    // label moves up or down to be centred on its field
    // (labelsCentredOnTheirFields).
    const QRect box = units.Rect(row.x, row.y, row.cx, row.cy);
    const bool isText = row.kind == ControlKind::Label || row.kind == ControlKind::Radio;
    // The height must match its box exactly; only the width, x and y are given some room, and only
    // for texts.
    QVERIFY2(control->height() == box.height(), qPrintable(where));
    QVERIFY2(control->width() == box.width() || (control->width() > box.width() && isText),
             qPrintable(where));
    // A text is never cut: a label or radio is at least as wide as it hints.
    QVERIFY2(!isText || control->width() >= control->sizeHint().width(), qPrintable(where));
    // Moving left is allowed only for a control that was widened, and then by no more than 4
    // horizontal units. Moving right is not allowed.
    QVERIFY2(control->x() == box.x() || (control->x() < box.x() && control->width() > box.width() &&
                                         control->x() >= box.x() - units.X(4)),
             qPrintable(where));
    QVERIFY2(control->y() == box.y() || row.kind == ControlKind::Label, qPrintable(where));
    // Given the line before, only a label can differ here, and by 3 vertical units at most in
    // either direction.
    QVERIFY2(std::abs(control->y() - box.y()) <= units.Y(3), qPrintable(where));
  }

  // Rows of the parameter column: fields stacked at one x, the channel row
  // between the minute row and the GB row; results in a column to the right.
  const int order[] = {IDC_BITRATE,  IDC_DAYS,    IDC_HOURS,  IDC_MINUTES,
                       IDC_CHANNELS, IDC_SIZE_GB, IDC_SIZE_MB};
  // Goes by `order` and not by id, because the id of the channel field comes after that of the MB
  // field while its row lies above the GB row.
  for (std::size_t i = 1; i < std::size(order); ++i) {
    QCOMPARE(Field(order[i])->x(), Field(IDC_BITRATE)->x());
    QVERIFY2(Field(order[i])->y() >= Field(order[i - 1])->geometry().bottom(),
             qPrintable(Name(order[i])));
  }
  // Starts at the second result field, as each one is compared with the id before it; the ids of
  // the result fields are consecutive.
  for (int id = IDC_HDD_250G; id <= IDC_HDD_1000G; ++id) {
    QCOMPARE(Field(id)->x(), Field(IDC_HDD_160G)->x());
    QVERIFY(Field(id)->y() > Field(id - 1)->y());
  }
  QVERIFY(Field(IDC_HDD_160G)->x() > Field(IDC_BITRATE)->geometry().right());
  QCOMPARE(Radio(IDC_MODE_TIME)->y(), Radio(IDC_MODE_SIZE)->y());
  QVERIFY(Button(kIdCancel)->x() > Button(kIdOk)->geometry().right());
  QVERIFY(Button(kIdOk)->y() > Field(IDC_SIZE_MB)->geometry().bottom());
}

void CalcDialogTest::labelsCentredOnTheirFields() {
  // Each field with the labels of its row.
  // clang-format off
  const struct { int id; QStringList labels; } rows[] = {
    {IDC_BITRATE,   {"Bitrate:", "Kbps"}},
    {IDC_DAYS,      {"Record Time:", "Day"}},
    {IDC_HOURS,     {"Hour"}},
    {IDC_MINUTES,   {"Minute"}},
    {IDC_CHANNELS,  {"Channel NO.:", "Channel"}},
    {IDC_SIZE_GB,   {"Record Size:", "GB"}},
    {IDC_SIZE_MB,   {"MB"}},
    {IDC_HDD_160G,  {"160G:", "HDD"}},
    {IDC_HDD_250G,  {"250G:", "HDD"}},
    {IDC_HDD_320G,  {"320G:", "HDD"}},
    {IDC_HDD_400G,  {"400G:", "HDD"}},
    {IDC_HDD_500G,  {"500G:", "HDD"}},
    {IDC_HDD_750G,  {"750G:", "HDD"}},
    {IDC_HDD_1000G, {"1000G:", "HDD"}},
  };
  // clang-format on
  const QList<QLabel*> labels = m_dialog->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
  // Counts the pairs of field and label found, for the comparison with the number of labels at the
  // end.
  qsizetype centred = 0;
  for (const auto& row : rows) {
    const QRect field = Field(row.id)->geometry();
    for (const QString& text : row.labels) {
      const QString where = Name(row.id) + QStringLiteral(": ") + text;
      // Exactly one label of that text, beside the field, centred on it
      // within a pixel; its text is centred in it.
      int found = 0;
      for (const QLabel* label : labels) {
        const QRect rect = label->geometry();
        // The text alone is not enough, as "HDD" occurs seven times. The vertical test picks the
        // row, and the horizontal one, centres less than one field width apart, keeps out labels
        // that belong to the other column.
        if (label->text() == text && std::abs(rect.center().y() - field.center().y()) <= 1 &&
            std::abs((rect.left() + rect.right()) / 2 - field.center().x()) < field.width()) {
          ++found;
          // Centring the label's box on the field helps only if the text is also centred within
          // that box.
          QVERIFY2(label->alignment() & Qt::AlignVCenter, qPrintable(where));
        }
      }
      QVERIFY2(found == 1, qPrintable(where));
      ++centred;
    }
  }
  // The rows above name 11 labels beside the parameters and 2 * 7 = 14 beside the results, 25 in
  // all. A label added to the window without a row in the table makes the counts differ.
  QCOMPARE(centred, labels.size());
}

void CalcDialogTest::textsKeepOffTheFrames() {
  const CDialogUnits units(m_dialog->font());
  const QList<QGroupBox*> groups = m_dialog->findChildren<QGroupBox*>();
  QCOMPARE(groups.size(), 3);
  int inside = 0;
  for (QWidget* control : m_dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (qobject_cast<QLabel*>(control) == nullptr &&
        qobject_cast<QRadioButton*>(control) == nullptr) {
      continue;
    }
    for (const QGroupBox* group : groups) {
      // The texts are siblings of the group boxes, not their children, so membership is decided by
      // geometry: the group that contains the text's top left corner.
      if (group->geometry().contains(control->pos())) {
        ++inside;
        // Two dialog units at least between a text's box and the frame.
        QVERIFY2(control->geometry().right() + units.X(2) <= group->geometry().right(),
                 qPrintable(control->property("text").toString()));
      }
    }
  }
  // A text outside the groups skips the frame check above but lowers this total, so it cannot pass
  // unseen.
  QCOMPARE(inside, 28);  // the 25 labels and the 3 radios
}

void CalcDialogTest::groupTitlesOnTheFrameLine() {
  for (QGroupBox* group : m_dialog->findChildren<QGroupBox*>()) {
    const QImage image = group->grab().toImage();
    // The middle of the group serves as the background colour. It is clear of controls because
    // these are siblings of the group box, and grab() draws only the box and its own children.
    const QRgb inside = image.pixel(image.width() / 2, image.height() / 2);
    // The frame's top line: the first row that differs from the inside, seen
    // near the right end, clear of the title.
    const int x = image.width() - 10;
    int frameTop = -1;
    for (int y = 0; y < image.height() / 2 && frameTop < 0; ++y) {
      if (image.pixel(x, y) != inside) {
        frameTop = y;
      }
    }
    // The rows of the title's text: those that differ from the inside
    // somewhere along the title's first letters.
    int textTop = -1;
    int textBottom = -1;
    const int textWidth = group->fontMetrics().horizontalAdvance(group->title());
    for (int y = 0; y < image.height() / 2; ++y) {
      for (int tx = 0; tx < textWidth; ++tx) {
        // The row of the frame line is skipped; the line is drawn in another colour than the
        // inside and could be taken for a part of the title.
        if (image.pixel(tx, y) != inside && y != frameTop) {
          // The first row found is kept as the top, while the bottom moves on with each later row
          // that has text.
          textTop = textTop < 0 ? y : textTop;
          textBottom = y;
          break;
        }
      }
    }
    const QString where =
        group->title() +
        QStringLiteral(": frame %1, title %2 to %3").arg(frameTop).arg(textTop).arg(textBottom);
    // A value of -1 means that nothing was found, so this fails before the positions are compared.
    QVERIFY2(frameTop > 0 && textTop >= 0, qPrintable(where));
    // The line must run through the letters: frame 7 with title 3 to 11 passes, frame 7 with title
    // 8 to 14 does not.
    QVERIFY2(textTop < frameTop && frameTop < textBottom, qPrintable(where));
  }
}

void CalcDialogTest::tabVisitsTemplateOrderAndWraps() {
  // The walk starts from OK, where the focus is when the window opens, so Cancel comes first and
  // OK last: 1 + 14 + 1 = 16 presses. Read-only fields are Tab stops as well.
  QStringList order = {Name(kIdCancel)};
  for (int id = IDC_BITRATE; id <= IDC_HDD_1000G; ++id) {
    order << Name(id);
  }
  order << Name(kIdOk);

  for (const QString& expected : order) {
    Key(Qt::Key_Tab);
    QCOMPARE(Focused(), expected);
  }
  // Back the other way: from OK to IDC_HDD_1000G, ..., to Cancel and OK
  // again.
  order.removeLast();
  // OK, where the focus now stands, has been taken off the end. Reversed, the list runs from the
  // last result field to the first field and Cancel, and OK is added again as the final stop.
  std::reverse(order.begin(), order.end());
  order << Name(kIdOk);
  for (const QString& expected : order) {
    BackTab();
    QCOMPARE(Focused(), expected);
  }
}

void CalcDialogTest::clickEntersField_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("clicked");
  QTest::addColumn<QString>("pattern");  // IDC_BITRATE..IDC_SIZE_MB afterwards
  // TimeSource as a number: 0 None, 1 Days, 2 Hours, 3 Minutes. In the next column 0 is None, 1 is
  // GB and 2 is MB.
  QTest::addColumn<int>("timeSource");
  QTest::addColumn<int>("sizeSource");

  // clang-format off
  QTest::newRow("size: Day")          << IDC_MODE_SIZE    << IDC_DAYS     << "eerrrr" << 1 << 0;
  // Entering Hour makes it the only duration input: in "ererrr" just Kbps and Hour stay editable.
  QTest::newRow("size: Hour")         << IDC_MODE_SIZE    << IDC_HOURS    << "ererrr" << 2 << 0;
  QTest::newRow("size: Minute")       << IDC_MODE_SIZE    << IDC_MINUTES  << "errerr" << 3 << 0;
  // In size mode GB and MB are results, so a click there gives the field the focus but changes
  // neither the pattern nor a source.
  QTest::newRow("size: GB")           << IDC_MODE_SIZE    << IDC_SIZE_GB  << "eeeerr" << 0 << 0;
  QTest::newRow("size: MB")           << IDC_MODE_SIZE    << IDC_SIZE_MB  << "eeeerr" << 0 << 0;
  QTest::newRow("size: Kbps")         << IDC_MODE_SIZE    << IDC_BITRATE  << "eeeerr" << 0 << 0;
  QTest::newRow("size: 160G")         << IDC_MODE_SIZE    << IDC_HDD_160G << "eeeerr" << 0 << 0;
  // The duration is the result in time mode, so clicking Day chooses no input, and both size
  // fields stay editable.
  QTest::newRow("time: Day")          << IDC_MODE_TIME    << IDC_DAYS     << "errree" << 0 << 0;
  QTest::newRow("time: GB")           << IDC_MODE_TIME    << IDC_SIZE_GB  << "errrer" << 0 << 1;
  QTest::newRow("time: MB")           << IDC_MODE_TIME    << IDC_SIZE_MB  << "errrre" << 0 << 2;
  // In bitrate mode duration and size are both inputs, each with its own choice. Entering Hour
  // locks Day and Minute but leaves GB and MB editable.
  QTest::newRow("bitrate: Hour")      << IDC_MODE_BITRATE << IDC_HOURS    << "rreree" << 2 << 0;
  // The counterpart of the row before: entering MB locks GB and leaves the three duration fields
  // as they were.
  QTest::newRow("bitrate: MB")        << IDC_MODE_BITRATE << IDC_SIZE_MB  << "reeere" << 0 << 2;
  QTest::newRow("bitrate: Kbps")      << IDC_MODE_BITRATE << IDC_BITRATE  << "reeeee" << 0 << 0;
  QTest::newRow("bitrate: Channel")   << IDC_MODE_BITRATE << IDC_CHANNELS << "reeeee" << 0 << 0;
  // clang-format on
}

void CalcDialogTest::clickEntersField() {
  QFETCH(int, mode);
  QFETCH(int, clicked);
  QFETCH(QString, pattern);
  QFETCH(int, timeSource);
  QFETCH(int, sizeSource);

  // Also done for size mode, which is already chosen when the window opens; clicking the checked
  // radio again must do no harm.
  Click(Radio(mode));
  const QString texts = ReadOnlyPattern(*m_dialog);
  Click(Field(clicked));
  QCOMPARE(ReadOnlyPattern(*m_dialog, IDC_BITRATE, IDC_SIZE_MB), pattern);
  // The channel field stays editable and the seven results stay read-only, whatever was clicked.
  QCOMPARE(ReadOnlyPattern(*m_dialog, IDC_CHANNELS), QStringLiteral("errrrrrr"));
  QCOMPARE(static_cast<int>(m_dialog->Values().m_nTimeSource), timeSource);
  QCOMPARE(static_cast<int>(m_dialog->Values().m_nSizeSource), sizeSource);
  QCOMPARE(Focused(), Name(clicked));
}

void CalcDialogTest::tabReleaseEntersField_data() {
  QTest::addColumn<int>("mode");
  // The field that has the focus before the key is pressed, while `entered` is the one where the
  // key is released. The two are neighbours in Tab order.
  QTest::addColumn<int>("start");
  QTest::addColumn<bool>("backwards");
  QTest::addColumn<int>("entered");
  QTest::addColumn<QString>("pattern");  // IDC_BITRATE..IDC_SIZE_MB afterwards
  QTest::addColumn<int>("timeSource");
  QTest::addColumn<int>("sizeSource");

  // clang-format off
  QTest::newRow("size: Kbps, Tab")       << IDC_MODE_SIZE    << IDC_BITRATE  << false << IDC_DAYS     << "eerrrr" << 1 << 0;
  QTest::newRow("size: Day, Tab")        << IDC_MODE_SIZE    << IDC_DAYS     << false << IDC_HOURS    << "ererrr" << 2 << 0;
  QTest::newRow("size: GB, Shift+Tab")   << IDC_MODE_SIZE    << IDC_SIZE_GB  << true  << IDC_MINUTES  << "errerr" << 3 << 0;
  // Tab leads from Minute to GB, a result in size mode, so no field is entered and all three
  // duration fields stay editable.
  QTest::newRow("size: Minute, Tab")     << IDC_MODE_SIZE    << IDC_MINUTES  << false << IDC_SIZE_GB  << "eeeerr" << 0 << 0;
  QTest::newRow("time: Minute, Tab")     << IDC_MODE_TIME    << IDC_MINUTES  << false << IDC_SIZE_GB  << "errrer" << 0 << 1;
  QTest::newRow("time: GB, Tab")         << IDC_MODE_TIME    << IDC_SIZE_GB  << false << IDC_SIZE_MB  << "errrre" << 0 << 2;
  // Going back from Channel leads to MB, because the Tab order follows the ids and not the rows on
  // the screen, where Channel stands above GB.
  QTest::newRow("time: Channel, S+Tab")  << IDC_MODE_TIME    << IDC_CHANNELS << true  << IDC_SIZE_MB  << "errrre" << 0 << 2;
  QTest::newRow("time: Kbps, Tab")       << IDC_MODE_TIME    << IDC_BITRATE  << false << IDC_DAYS     << "errree" << 0 << 0;
  QTest::newRow("bitrate: Kbps, Tab")    << IDC_MODE_BITRATE << IDC_BITRATE  << false << IDC_DAYS     << "rerree" << 1 << 0;
  QTest::newRow("bitrate: Hour, S+Tab")  << IDC_MODE_BITRATE << IDC_HOURS    << true  << IDC_DAYS     << "rerree" << 1 << 0;
  QTest::newRow("bitrate: MB, Tab")      << IDC_MODE_BITRATE << IDC_SIZE_MB  << false << IDC_CHANNELS << "reeeee" << 0 << 0;
  QTest::newRow("bitrate: 160G, S+Tab")  << IDC_MODE_BITRATE << IDC_HDD_160G << true  << IDC_CHANNELS << "reeeee" << 0 << 0;
  // clang-format on
}

void CalcDialogTest::tabReleaseEntersField() {
  QFETCH(int, mode);
  QFETCH(int, start);
  QFETCH(bool, backwards);
  QFETCH(int, entered);
  QFETCH(QString, pattern);
  QFETCH(int, timeSource);
  QFETCH(int, sizeSource);

  Click(Radio(mode));
  Field(start)->setFocus();  // put there by the program: not an entering
  // The press moves the focus and the release, which then arrives at the new field, enters it.
  // That is why `entered` and not `start` decides the expected pattern.
  if (backwards) {
    BackTab();
  } else {
    Key(Qt::Key_Tab);
  }
  QCOMPARE(Focused(), Name(entered));
  QCOMPARE(ReadOnlyPattern(*m_dialog, IDC_BITRATE, IDC_SIZE_MB), pattern);
  QCOMPARE(static_cast<int>(m_dialog->Values().m_nTimeSource), timeSource);
  QCOMPARE(static_cast<int>(m_dialog->Values().m_nSizeSource), sizeSource);
}

void CalcDialogTest::heldTabEntersOnlyWhereReleased() {
  Field(IDC_BITRATE)->setFocus();
  // The platform reports a held key as presses with automatic releases in
  // between; only the last, real release counts.
  QTest::simulateEvent(Window(), true, Qt::Key_Tab, Qt::NoModifier, QString(), false);
  // The last argument marks an automatic repeat. Two presses take the focus from Kbps over Day to
  // Hour, and the automatic release that falls on Day must not enter it.
  QTest::simulateEvent(Window(), false, Qt::Key_Tab, Qt::NoModifier, QString(), true);
  QTest::simulateEvent(Window(), true, Qt::Key_Tab, Qt::NoModifier, QString(), true);
  QCOMPARE(Focused(), Name(IDC_HOURS));
  QCOMPARE(ReadOnlyPattern(*m_dialog, IDC_BITRATE, IDC_SIZE_MB), QStringLiteral("eeeerr"));
  QCOMPARE(m_dialog->Values().m_nTimeSource, TimeSource::None);

  // One more repeated press with no release: the focus moves on to Minute, and still no source is
  // chosen.
  QTest::simulateEvent(Window(), true, Qt::Key_Tab, Qt::NoModifier, QString(), true);
  QCOMPARE(Focused(), Name(IDC_MINUTES));
  QCOMPARE(m_dialog->Values().m_nTimeSource, TimeSource::None);

  // The real release arrives while Minute has the focus, so Minute becomes the input, and neither
  // Day nor Hour was ever chosen on the way.
  QTest::simulateEvent(Window(), false, Qt::Key_Tab, Qt::NoModifier, QString(), false);
  QCOMPARE(ReadOnlyPattern(*m_dialog, IDC_BITRATE, IDC_SIZE_MB), QStringLiteral("errerr"));
  QCOMPARE(m_dialog->Values().m_nTimeSource, TimeSource::Minutes);

  // Releases of other keys enter nothing.
  Field(IDC_DAYS)->setFocus();
  Key(Qt::Key_Return);
  Key(Qt::Key_A);
  // Had either release counted as an entering, the source would now be Days, as Day has had the
  // focus since before the two keys.
  QCOMPARE(m_dialog->Values().m_nTimeSource, TimeSource::Minutes);
}

void CalcDialogTest::leftPressEntersBeforeRelease() {
  const QPoint hour = Field(IDC_HOURS)->mapTo(m_dialog.get(), Field(IDC_HOURS)->rect().center());
  // Other buttons enter nothing.
  QTest::mouseClick(Window(), Qt::MiddleButton, Qt::NoModifier, hour);
  QCOMPARE(m_dialog->Values().m_nTimeSource, TimeSource::None);
  QCOMPARE(ReadOnlyPattern(*m_dialog, IDC_BITRATE, IDC_SIZE_MB), QStringLiteral("eeeerr"));

  // The press alone enters the field.
  QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, hour);
  // Checked while the button is still down, so it is the press and not the finished click that
  // makes the change.
  QCOMPARE(m_dialog->Values().m_nTimeSource, TimeSource::Hours);
  QCOMPARE(ReadOnlyPattern(*m_dialog, IDC_BITRATE, IDC_SIZE_MB), QStringLiteral("ererrr"));
  // Releases the button so that the press does not stay open; the focus must remain on the field
  // afterwards.
  QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, hour);
  QCOMPARE(Focused(), Name(IDC_HOURS));
}

void CalcDialogTest::modeClickSwitchesFields_data() {
  // Clicked one after the other; an entry may be a mode radio or a field.
  QTest::addColumn<QList<int>>("clicks");
  QTest::addColumn<QString>("pattern");  // IDC_BITRATE..IDC_HDD_1000G afterwards
  QTest::addColumn<int>("timeSource");
  QTest::addColumn<int>("sizeSource");

  // clang-format off
  QTest::newRow("time")                  << QList<int>{IDC_MODE_TIME}                                      << "errreeerrrrrrr" << 0 << 0;
  QTest::newRow("bitrate")               << QList<int>{IDC_MODE_BITRATE}                                   << "reeeeeerrrrrrr" << 0 << 0;
  // Choosing the mode again opens all three duration fields, yet the source stays at Hours (2): a
  // mode click resets what is editable, not what was chosen.
  QTest::newRow("size again after Hour") << QList<int>{IDC_HOURS, IDC_MODE_SIZE}                           << "eeeerrerrrrrrr" << 2 << 0;
  QTest::newRow("time, MB, bitrate")     << QList<int>{IDC_MODE_TIME, IDC_SIZE_MB, IDC_MODE_BITRATE}       << "reeeeeerrrrrrr" << 0 << 2;
  QTest::newRow("bitrate, Day, time")    << QList<int>{IDC_MODE_BITRATE, IDC_DAYS, IDC_MODE_TIME}          << "errreeerrrrrrr" << 1 << 0;
  // GB stays the chosen size source (1) although size mode makes the field itself read-only.
  QTest::newRow("time, GB, size")        << QList<int>{IDC_MODE_TIME, IDC_SIZE_GB, IDC_MODE_SIZE}          << "eeeerrerrrrrrr" << 0 << 1;
  // clang-format on
}

void CalcDialogTest::modeClickSwitchesFields() {
  QFETCH(QList<int>, clicks);
  QFETCH(QString, pattern);
  QFETCH(int, timeSource);
  QFETCH(int, sizeSource);

  for (const int id : clicks) {
    // Relies on the mode radios having smaller ids than the fields. The cast gives both branches
    // of the conditional a common type.
    Click(id <= IDC_MODE_BITRATE ? static_cast<QWidget*>(Radio(id)) : Field(id));
  }
  QCOMPARE(ReadOnlyPattern(*m_dialog), pattern);
  QCOMPARE(static_cast<int>(m_dialog->Values().m_nTimeSource), timeSource);
  QCOMPARE(static_cast<int>(m_dialog->Values().m_nSizeSource), sizeSource);
  QVERIFY(m_dialog->isVisible());
}

void CalcDialogTest::workedExample() {
  // Chooses Day as the duration input. The calls to Type that follow move the focus by program
  // only, so that choice stands until OK is clicked.
  Click(Field(IDC_DAYS));
  Type(IDC_DAYS, QStringLiteral("30"));
  // Typed with a decimal part on purpose: OK writes the inputs back too, and the field must then
  // read "512".
  Type(IDC_BITRATE, QStringLiteral("512.0"));
  Type(IDC_CHANNELS, QStringLiteral("4"));
  const auto seen = WatchModals([&] { Click(Button(kIdOk)); });
  QCOMPARE(seen.size(), std::size_t{0});

  // The size is 512 Kbps * 2592000 s / 8 / 1024 = 162000 MB per channel, times 4 = 648000 MB, or
  // 632.8125 GB. Each disk result is that size divided by the disk's GB, as 632.8125 / 160 =
  // 3.95508. Texts show six significant digits, so 632.8125 reads "632.813".
  struct Shown {
    int id;
    const char* text;
  };
  // clang-format off
  const Shown shown[] = {
      {IDC_BITRATE, "512"},      {IDC_DAYS, "30"},           {IDC_HOURS, "0"},
      {IDC_MINUTES, "0"},        {IDC_SIZE_GB, "632.813"},   {IDC_SIZE_MB, "648000"},
      {IDC_CHANNELS, "4"},       {IDC_HDD_160G, "3.95508"},  {IDC_HDD_250G, "2.53125"},
      {IDC_HDD_320G, "1.97754"}, {IDC_HDD_400G, "1.58203"},  {IDC_HDD_500G, "1.26563"},
      {IDC_HDD_750G, "0.84375"}, {IDC_HDD_1000G, "0.632813"},
  };
  // clang-format on
  for (const Shown& row : shown) {
    QVERIFY2(Field(row.id)->text() == QLatin1String(row.text), qPrintable(Name(row.id)));
  }
  // An exact comparison of floats works here, because whole numbers of this size are held by a
  // float without rounding.
  QCOMPARE(m_dialog->Values().m_fSizeMB, 648000.0f);
  QVERIFY(m_dialog->isVisible());
  // OK changes no read-only state.
  QCOMPARE(ReadOnlyPattern(*m_dialog), QStringLiteral("eerrrrerrrrrrr"));
}

void CalcDialogTest::enterCalculatesAndStaysOpen() {
  Click(Field(IDC_DAYS));
  Type(IDC_DAYS, QStringLiteral("30"));
  Type(IDC_BITRATE, QStringLiteral("512"));
  Type(IDC_CHANNELS, QStringLiteral("4"));
  // The focus is in the channel field, so Enter takes effect through the default button, OK, and
  // must not close the window as it would in an ordinary dialog.
  Key(Qt::Key_Return);
  QCOMPARE(Field(IDC_SIZE_MB)->text(), QStringLiteral("648000"));
  QVERIFY(m_dialog->isVisible());

  // With the focus on OK (as when the window opens), Enter calculates too.
  Type(IDC_CHANNELS, QStringLiteral("2"));
  Button(kIdOk)->setFocus();
  Key(Qt::Key_Enter, Qt::KeypadModifier);
  // Half the channels give half the size, 648000 / 2 = 324000, which shows that the second Enter
  // calculated anew.
  QCOMPARE(Field(IDC_SIZE_MB)->text(), QStringLiteral("324000"));
  QVERIFY(m_dialog->isVisible());
}

void CalcDialogTest::enterOnCancelCloses() {
  Key(Qt::Key_Tab);
  QCOMPARE(Focused(), QStringLiteral("IDCANCEL"));
  // Enter presses the focused Cancel button here, not the default OK.
  Key(Qt::Key_Return);
  QVERIFY(!m_dialog->isVisible());
  QCOMPARE(m_dialog->result(), static_cast<int>(QDialog::Rejected));
}

void CalcDialogTest::escapeCloses() {
  // Puts the focus in an edit field, so Escape has to work from there and not just from a button.
  Click(Field(IDC_DAYS));
  Key(Qt::Key_Escape);
  QVERIFY(!m_dialog->isVisible());
  QCOMPARE(m_dialog->result(), static_cast<int>(QDialog::Rejected));
}

void CalcDialogTest::badTextOnOkWarnsOnceAndKeepsTexts() {
  Click(Field(IDC_DAYS));
  Type(IDC_DAYS, QStringLiteral("30"));
  Type(IDC_CHANNELS, QStringLiteral("4"));
  Type(IDC_BITRATE, QStringLiteral("fast"));
  // Moves the focus away from the bad field, so that finding it there again later proves that the
  // form put it back.
  Button(kIdOk)->setFocus();

  const auto seen = WatchModals([&] { Key(Qt::Key_Return); });
  // Exactly one box: the bad text must not be reported again when the focus returns to its field.
  QCOMPARE(seen.size(), std::size_t{1});
  QCOMPARE(seen[0].title, QStringLiteral("Storage"));
  QCOMPARE(seen[0].text, QStringLiteral("Enter a number."));
  QCOMPARE(seen[0].icon, QMessageBox::Warning);
  QCOMPARE(seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QVERIFY(!seen[0].okButtonIcon);

  // No text changed; the focus is on the bad field with all its text selected.
  QCOMPARE(Field(IDC_BITRATE)->text(), QStringLiteral("fast"));
  QCOMPARE(Field(IDC_DAYS)->text(), QStringLiteral("30"));
  QCOMPARE(Field(IDC_CHANNELS)->text(), QStringLiteral("4"));
  // The ids from GB to the last result include Channel, which holds the typed "4" and was checked
  // above. The others must still show their opening "0", as nothing was calculated.
  for (int id = IDC_SIZE_GB; id <= IDC_HDD_1000G; ++id) {
    if (id != IDC_CHANNELS) {
      QCOMPARE(Field(id)->text(), QStringLiteral("0"));
    }
  }
  // Waits, because the focus may come back only after the window has become active again behind
  // the closed box.
  QTRY_COMPARE(Focused(), Name(IDC_BITRATE));
  QCOMPARE(Field(IDC_BITRATE)->selectedText(), QStringLiteral("fast"));
  QVERIFY(m_dialog->isVisible());
  QCOMPARE(m_dialog->Values().m_nTimeSource, TimeSource::Days);
  // The focus put there is no entering: Day stays the duration input.
  QCOMPARE(ReadOnlyPattern(*m_dialog, IDC_BITRATE, IDC_SIZE_MB), QStringLiteral("eerrrr"));
}

void CalcDialogTest::badTextOnModeClickWarnsAndSwitches() {
  Type(IDC_CHANNELS, QStringLiteral("many"));
  // The click does two things that must both survive the bad text: it reads the fields, which
  // brings up the warning, and it changes the mode.
  const auto seen = WatchModals([&] { Click(Radio(IDC_MODE_BITRATE)); });
  QCOMPARE(seen.size(), std::size_t{1});
  QCOMPARE(seen[0].text, QStringLiteral("Enter a number."));
  QCOMPARE(m_dialog->Values().m_nMode, CalcMode::Bitrate);
  // The full pattern of bitrate mode, the same as after a click with good texts.
  QCOMPARE(ReadOnlyPattern(*m_dialog), QStringLiteral("reeeeeerrrrrrr"));
  QCOMPARE(Field(IDC_CHANNELS)->text(), QStringLiteral("many"));
  QTRY_COMPARE(Focused(), Name(IDC_CHANNELS));
  QCOMPARE(Field(IDC_CHANNELS)->selectedText(), QStringLiteral("many"));
}

void CalcDialogTest::heldNotificationsReachNoHandler() {
  // A text that cannot be read as a number: if a handler did read the fields, a warning box would
  // appear and be recorded.
  Type(IDC_BITRATE, QStringLiteral("fast"));
  IFormWindow& window = *m_dialog;
  // The return value is the state before the call: false here, then true when the hold is lifted,
  // and false once more when it is lifted again.
  QCOMPARE(window.HoldNotifications(true), false);
  // Held: neither OK nor a mode radio reaches the form, so nothing is read.
  const auto seen = WatchModals([&] {
    Click(Button(kIdOk));
    Click(Radio(IDC_MODE_TIME));
  });
  QCOMPARE(seen.size(), std::size_t{0});
  // The radio was clicked, but the mode in the form's values stays as it was because no handler
  // ran.
  QCOMPARE(m_dialog->Values().m_nMode, CalcMode::RecordSize);
  QCOMPARE(ReadOnlyPattern(*m_dialog, IDC_BITRATE, IDC_SIZE_MB), QStringLiteral("eeeerr"));
  QCOMPARE(window.HoldNotifications(false), true);
  QCOMPARE(window.HoldNotifications(false), false);
}

void CalcDialogTest::windowOperations() {
  IFormWindow& window = *m_dialog;

  // One place more than there are radios, so `count` and not the array's size tells how many
  // entries are valid.
  int radios[4];
  std::size_t count = 0;
  QCOMPARE(window.GetRadioGroup(IDC_MODE_SIZE, radios, count), WindowStatus::Ok);
  QCOMPARE(std::vector<int>(radios, radios + count),
           (std::vector<int>{IDC_MODE_SIZE, IDC_MODE_TIME, IDC_MODE_BITRATE}));
  // The list runs from the given radio to the end of its group, so starting at the second one
  // leaves out the first.
  QCOMPARE(window.GetRadioGroup(IDC_MODE_TIME, radios, count), WindowStatus::Ok);
  QCOMPARE(std::vector<int>(radios, radios + count),
           (std::vector<int>{IDC_MODE_TIME, IDC_MODE_BITRATE}));
  // A buffer that is too small is filled as far as it goes: two ids are written, count is 2 and
  // the status is still Ok.
  QCOMPARE(window.GetRadioGroup(IDC_MODE_SIZE, std::span(radios, 2), count), WindowStatus::Ok);
  QCOMPARE(std::vector<int>(radios, radios + count),
           (std::vector<int>{IDC_MODE_SIZE, IDC_MODE_TIME}));
  QCOMPARE(window.GetRadioGroup(999, radios, count), WindowStatus::MissingControl);

  // A user's click keeps the group exclusive.
  Click(Radio(IDC_MODE_BITRATE));
  Click(Radio(IDC_MODE_TIME));
  QVERIFY(Radio(IDC_MODE_TIME)->isChecked());
  QVERIFY(!Radio(IDC_MODE_BITRATE)->isChecked());
  QVERIFY(!Radio(IDC_MODE_SIZE)->isChecked());

  // Text in UTF-16 units, cut after the buffer's size.
  Field(IDC_BITRATE)->setText(QString::fromUtf16(u"ab\U0001F600cd"));
  char16_t text[399];
  std::size_t length = 0;
  // U+1F600 takes two UTF-16 units, D83D and DE00, so the whole text has 6 units. Three units end
  // after D83D: the cut goes by units and may split a pair.
  QCOMPARE(window.GetFieldText(IDC_BITRATE, std::span(text, 3), length), WindowStatus::Ok);
  QVERIFY(std::u16string_view(text, length) == u"ab\xD83D");
  QCOMPARE(window.GetFieldText(IDC_BITRATE, text, length), WindowStatus::Ok);
  QVERIFY(std::u16string_view(text, length) == u"ab\U0001F600cd");
  // A radio exists under this id but is not a text field, so it counts as missing, just like an
  // unknown id.
  QCOMPARE(window.GetFieldText(IDC_MODE_SIZE, text, length), WindowStatus::MissingControl);
  QCOMPARE(window.SetFieldText(IDC_HDD_160G, u"-1.23457e+038"), WindowStatus::Ok);
  QCOMPARE(Field(IDC_HDD_160G)->text(), QStringLiteral("-1.23457e+038"));

  // A radio is set alone, as the platform's check message does: the checked
  // radio of the group can be unchecked, leaving none checked.
  QCOMPARE(window.SetRadioChecked(IDC_MODE_TIME, false), WindowStatus::Ok);
  // Starts as true, so a call that returned Ok without writing the result would be noticed at the
  // first radio.
  bool checked = true;
  for (int id = IDC_MODE_SIZE; id <= IDC_MODE_BITRATE; ++id) {
    QCOMPARE(window.IsRadioChecked(id, checked), WindowStatus::Ok);
    QVERIFY(!checked);
  }
  QCOMPARE(window.SetRadioChecked(IDC_MODE_BITRATE, true), WindowStatus::Ok);
  QVERIFY(Radio(IDC_MODE_BITRATE)->isChecked());
  QCOMPARE(window.IsRadioChecked(IDC_BITRATE, checked), WindowStatus::MissingControl);

  // The input fields are bound by the first exchange; the result fields are not.
  for (int id = IDC_BITRATE; id <= IDC_HDD_1000G; ++id) {
    // The ids up to IDC_CHANNELS are the seven input fields; the seven above it are the results.
    QCOMPARE(window.IsFieldBound(id), id <= IDC_CHANNELS);
  }
  window.SetFieldReadOnly(IDC_HDD_160G, false);
  // The call asked for the field to become editable, but on a field that is not bound it has no
  // effect.
  QVERIFY(Field(IDC_HDD_160G)->isReadOnly());

  window.FocusField(IDC_HDD_160G);
  // The focus is waited for; once it arrives, the whole text is selected, which is how a bad field
  // is presented to the user.
  QTRY_COMPARE(Focused(), Name(IDC_HDD_160G));
  QCOMPARE(Field(IDC_HDD_160G)->selectedText(), QStringLiteral("-1.23457e+038"));
}

void CalcDialogTest::f1OpensAboutBox_data() {
  // Held as a number to serve as a plain column type; the test turns it back into modifiers when
  // it sends the key.
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<bool>("opens");
  QTest::newRow("F1") << static_cast<int>(Qt::NoModifier) << true;
  QTest::newRow("Shift+F1") << static_cast<int>(Qt::ShiftModifier) << false;
  QTest::newRow("Ctrl+F1") << static_cast<int>(Qt::ControlModifier) << false;
  QTest::newRow("Alt+F1") << static_cast<int>(Qt::AltModifier) << false;
}

void CalcDialogTest::f1OpensAboutBox() {
  QFETCH(int, modifiers);
  QFETCH(bool, opens);

  // Gives the focus to an edit field and leaves a text in it, which must still be there after the
  // box has closed.
  Type(IDC_BITRATE, QStringLiteral("512"));
  const auto seen =
      WatchModals([&] { Key(Qt::Key_F1, Qt::KeyboardModifiers::fromInt(modifiers)); });
  if (!opens) {
    QCOMPARE(seen.size(), std::size_t{0});
    return;
  }
  QCOMPARE(seen.size(), std::size_t{1});
  QCOMPARE(seen[0].objectName, QStringLiteral("IDD_ABOUT"));
  QCOMPARE(seen[0].title, QStringLiteral("About Dravelin"));
  // WatchModals records only labels with text, so a label that just shows the icon is not counted
  // here; iconShown covers it.
  QCOMPARE(seen[0].labels.size(), 2);
  QCOMPARE(seen[0].labels[0], QStringLiteral("Yendrim, Version 1.0"));
  QVERIFY(!seen[0].labels[1].isEmpty());
  QVERIFY(seen[0].iconShown);
  // The calculator keeps its fields and stays open.
  QCOMPARE(Field(IDC_BITRATE)->text(), QStringLiteral("512"));
  QVERIFY(m_dialog->isVisible());
}

void CalcDialogTest::applicationNameFromPath_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("name");
  // The directories are dropped, and a name without a dot stays as it is.
  QTest::newRow("installed") << "/usr/bin/dravelin"
                             << "dravelin";
  QTest::newRow("relative") << "build/native/qt/dravelin"
                            << "dravelin";
  QTest::newRow("renamed with extension") << "Storage.exe"
                                          << "Storage";
  // Only the last extension goes: "my.planner.bin" keeps its first dot and becomes "my.planner".
  QTest::newRow("two dots") << "/opt/my.planner.bin"
                            << "my.planner";
}

void CalcDialogTest::applicationNameFromPath() {
  QFETCH(QString, path);
  QFETCH(QString, name);
  QCOMPARE(ApplicationNameFromPath(path), name);
}

QTEST_MAIN(CalcDialogTest)
#include "calc_dialog_test.moc"
