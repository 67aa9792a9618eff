#include "qt/calc_dialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <iterator>

#include "form/calc_layout.h"
#include "form/value_exchange.h"
#include "qt/about_dialog.h"
#include "qt/dialog_units.h"

namespace {

QString ObjectName(int id) {
  switch (id) {
    case kIdOk:
      return QStringLiteral("IDOK");
    case kIdCancel:
      return QStringLiteral("IDCANCEL");
    default: {
      const std::string_view name = FieldIdName(id);
      return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    }
  }
}

// A field shows whether it is read-only: the window's face colour behind
// read-only text, the usual base colour behind editable text.
void ShowReadOnly(QLineEdit& edit, bool readOnly) {
  QPalette palette = edit.parentWidget()->palette();
  if (readOnly) {
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  }
  edit.setPalette(palette);
}

// A left-button press, or the release of Tab (Shift+Tab included, which Qt
// reports as Backtab) that is not an automatic repeat: holding Tab down
// enters only the field where the focus is when the key comes up.
bool IsFieldEnteredEvent(const QEvent& event) {
  switch (event.type()) {
    case QEvent::MouseButtonPress:
      return static_cast<const QMouseEvent&>(event).button() == Qt::LeftButton;
    case QEvent::KeyRelease: {
      const auto& key = static_cast<const QKeyEvent&>(event);
      return (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) && !key.isAutoRepeat();
    }
    default:
      return false;
  }
}

// Room left around the window for a window manager's frame and title bar.
constexpr QSize kFrameAllowance(16, 48);

bool IsField(const LayoutControl& control) {
  return control.kind == ControlKind::Edit || control.kind == ControlKind::ResultEdit;
}

// The field on the row of `label`: of the fields whose template boxes
// overlap the label's vertically, the nearest to it horizontally; nullptr
// when none does.
const LayoutControl* RowField(const LayoutControl& label) {
  const LayoutControl* nearest = nullptr;
  int nearestGap = 0;
  for (const LayoutControl& field : kCalcLayout) {
    if (!IsField(field) || field.y >= label.y + label.cy || label.y >= field.y + field.cy) {
      continue;
    }
    const int gap = std::max(field.x - (label.x + label.cx), label.x - (field.x + field.cx));
    if (nearest == nullptr || gap < nearestGap) {
      nearest = &field;
      nearestGap = gap;
    }
  }
  return nearest;
}

// The group box whose template box holds the top left corner of `control`;
// nullptr when none does.
const LayoutControl* EnclosingGroup(const LayoutControl& control) {
  for (const LayoutControl& group : kCalcLayout) {
    if (group.kind == ControlKind::GroupBox && &group != &control && control.x >= group.x &&
        control.x < group.x + group.cx && control.y >= group.y && control.y < group.y + group.cy) {
      return &group;
    }
  }
  return nullptr;
}

// The width of `text` laid out on one line with `metrics`: the width that a
// label without frame, margin or indent needs to show it whole (its size hint
// lays the text out three times to find the same).
int OneLineTextWidth(const QFontMetrics& metrics, const QString& text) {
  constexpr int kRoom = 2000;
  return metrics.boundingRect(QRect(0, 0, kRoom, kRoom), Qt::AlignLeft | Qt::TextSingleLine, text)
      .width();
}

// A group box drawn as on Windows: a plain frame in the palette's mid
// colour with the title on its top line, a little in from the left, in a gap
// of the line. Painted here: a style sheet draws the same through Qt's
// style-sheet style, which makes the window's start about 3% slower.
class CGroupFrame final : public QGroupBox {
 public:
  CGroupFrame(const QString& title, const CDialogUnits& units, QWidget* parent)
      : QGroupBox(title, parent),
        m_lineY(units.BaseHeight() / 2),
        m_titleLeft(units.X(3)),
        m_titlePadding(units.X(1)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    // The gap: the title with twice the padding on either side.
    const QRect gap(m_titleLeft, 0, metrics.horizontalAdvance(title()) + 4 * m_titlePadding,
                    metrics.height());
    painter.setClipRegion(QRegion(rect()).subtracted(gap));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(QRect(0, m_lineY, width() - 1, height() - m_lineY - 1));
    painter.setClipping(false);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(gap.adjusted(2 * m_titlePadding, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title());
  }

 private:
  int m_lineY;         // the frame's top line
  int m_titleLeft;     // where the title's gap in that line starts
  int m_titlePadding;  // the room on either side of the title
};

}  // namespace

CDravelinDlg::CDravelinDlg(QWidget* parent) : QDialog(parent), m_form(m_values, *this) {
  setObjectName(QStringLiteral("IDD_CALCULATOR"));
  setWindowTitle(
      QString::fromLatin1(kCalcCaption.data(), static_cast<qsizetype>(kCalcCaption.size())));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  CreateControls();
  m_initialised = OnInitDialog();
}

CDravelinDlg::~CDravelinDlg() = default;

void CDravelinDlg::CreateControls() {
  if (const QScreen* screen = this->screen()) {
    setFont(FontToFit(font(), QSize(kCalcWidth, kCalcHeight),
                      screen->availableGeometry().size() - kFrameAllowance));
  }
  const CDialogUnits units(font());
  setFixedSize(units.X(kCalcWidth), units.Y(kCalcHeight));

  m_controls.reserve(kCalcLayout.size());
  for (const LayoutControl& control : kCalcLayout) {
    const QString text =
        QString::fromLatin1(control.text.data(), static_cast<qsizetype>(control.text.size()));
    QRect rect = units.Rect(control.x, control.y, control.cx, control.cy);
    QWidget* widget = nullptr;
    switch (control.kind) {
      case ControlKind::GroupBox: {
        widget = new CGroupFrame(text, units, this);
        break;
      }
      case ControlKind::Radio: {
        auto* radio = new QRadioButton(text, this);
        // Not a tab stop, but a click gives it the focus.
        radio->setFocusPolicy(Qt::ClickFocus);
        connect(radio, &QRadioButton::clicked, this, [this] {
          if (!m_holdNotifications) {
            m_form.OnModeClicked();
          }
        });
        widget = radio;
        break;
      }
      case ControlKind::PushButton:
      case ControlKind::DefaultPushButton: {
        auto* button = new QPushButton(text, this);
        // Enter activates the focused button, or OK when no button has the
        // focus.
        button->setAutoDefault(true);
        if (control.kind == ControlKind::DefaultPushButton) {
          button->setDefault(true);
        }
        if (control.id == kIdOk) {
          m_ok = button;
          connect(button, &QPushButton::clicked, this, [this] {
            if (!m_holdNotifications) {
              m_form.OnCalculate();
            }
          });
        } else {
          connect(button, &QPushButton::clicked, this, [this] {
            if (!m_holdNotifications) {
              reject();
            }
          });
        }
        widget = button;
        break;
      }
      case ControlKind::Label: {
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        widget = label;
        break;
      }
      case ControlKind::Edit:
      case ControlKind::ResultEdit: {
        auto* edit = new QLineEdit(this);
        const bool readOnly = control.kind == ControlKind::ResultEdit;
        edit->setReadOnly(readOnly);
        ShowReadOnly(*edit, readOnly);
        edit->installEventFilter(this);
        widget = edit;
        break;
      }
    }
    // Texts wider than their template box (a wider font than the template
    // was drawn for) keep their full width instead of being cut.
    if (control.kind == ControlKind::Label || control.kind == ControlKind::Radio) {
      const int needed = control.kind == ControlKind::Label
                             ? OneLineTextWidth(widget->fontMetrics(), text)
                             : widget->sizeHint().width();
      rect.setWidth(std::max(rect.width(), needed));
      // Such a text moves left rather than touch its group's frame.
      if (const LayoutControl* group = EnclosingGroup(control)) {
        const int limit = units.X(group->x + group->cx) - units.X(3);
        rect.moveRight(std::min(rect.right(), limit));
      }
    }
    // A label's text is centred on the field of its row.
    if (control.kind == ControlKind::Label) {
      if (const LayoutControl* field = RowField(control)) {
        const QRect fieldRect = units.Rect(field->x, field->y, field->cx, field->cy);
        rect.moveTop(fieldRect.top() + (fieldRect.height() - rect.height()) / 2);
      }
    }
    widget->setGeometry(rect);
    if (control.id != kNoControlId) {
      widget->setObjectName(ObjectName(control.id));
    }
    m_controls.push_back(widget);
  }

  auto* about = new QAction(QStringLiteral("&About Dravelin..."), this);
  about->setShortcut(QKeySequence(Qt::Key_F1));
  about->setShortcutContext(Qt::WindowShortcut);
  connect(about, &QAction::triggered, this, [this] { OnAbout(); });
  addAction(about);
  setContextMenuPolicy(Qt::ActionsContextMenu);
}

bool CDravelinDlg::OnInitDialog() {
  const bool exchanged = ExchangeValues(m_values, *this, false);
  m_form.OnInitForm();
  m_ok->setFocus(Qt::OtherFocusReason);
  return exchanged;
}

int CDravelinDlg::DoModal() {
  if (!m_initialised) {
    return -1;
  }
  return exec();
}

void CDravelinDlg::OnAbout() {
  CAboutDlg about(this);
  about.exec();
}

QWidget* CDravelinDlg::Control(int id) const {
  const LayoutControl* control = FindLayoutControl(id);
  return control != nullptr ? m_controls[static_cast<std::size_t>(control - kCalcLayout.data())]
                            : nullptr;
}

int CDravelinDlg::IdOf(const QObject* control) const {
  const auto found = std::find(m_controls.begin(), m_controls.end(), control);
  return found != m_controls.end()
             ? kCalcLayout[static_cast<std::size_t>(found - m_controls.begin())].id
             : kNoControlId;
}

QLineEdit* CDravelinDlg::Edit(int id) const {
  return qobject_cast<QLineEdit*>(Control(id));
}

QRadioButton* CDravelinDlg::Radio(int id) const {
  return qobject_cast<QRadioButton*>(Control(id));
}

QLineEdit* CDravelinDlg::BoundEdit(int id) const {
  if (id < kFirstBoundId || id > kLastBoundId) {
    return nullptr;
  }
  return m_edits[static_cast<std::size_t>(id - kFirstBoundId)];
}

void CDravelinDlg::SetFieldReadOnly(int id, bool readOnly) {
  QLineEdit* edit = BoundEdit(id);
  if (edit == nullptr) {
    return;
  }
  edit->setReadOnly(readOnly);
  ShowReadOnly(*edit, readOnly);
}

WindowStatus CDravelinDlg::GetFieldText(int id, std::span<char16_t> text, std::size_t& length) {
  const QLineEdit* edit = Edit(id);
  if (edit == nullptr) {
    return WindowStatus::MissingControl;
  }
  const QString current = edit->text();
  const QStringView view(current);
  length = std::min(static_cast<std::size_t>(view.size()), text.size());
  std::copy_n(view.utf16(), length, text.begin());
  return WindowStatus::Ok;
}

WindowStatus CDravelinDlg::SetFieldText(int id, std::u16string_view text) {
  QLineEdit* edit = Edit(id);
  if (edit == nullptr) {
    return WindowStatus::MissingControl;
  }
  edit->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  // Show the start of the text, as a freshly set edit field does.
  edit->setCursorPosition(0);
  return WindowStatus::Ok;
}

WindowStatus CDravelinDlg::IsRadioChecked(int id, bool& checked) {
  const QRadioButton* radio = Radio(id);
  if (radio == nullptr) {
    return WindowStatus::MissingControl;
  }
  checked = radio->isChecked();
  return WindowStatus::Ok;
}

WindowStatus CDravelinDlg::SetRadioChecked(int id, bool checked) {
  QRadioButton* radio = Radio(id);
  if (radio == nullptr) {
    return WindowStatus::MissingControl;
  }
  // Sets this radio alone, as the platform's check message does: without
  // the auto-exclusive rule the other radios keep their state, and the
  // checked radio of the group can be unchecked too.
  radio->setAutoExclusive(false);
  radio->setChecked(checked);
  radio->setAutoExclusive(true);
  return WindowStatus::Ok;
}

WindowStatus CDravelinDlg::GetRadioGroup(int firstId, std::span<int> radios, std::size_t& count) {
  return LayoutRadioGroup(firstId, radios, count) ? WindowStatus::Ok : WindowStatus::MissingControl;
}

bool CDravelinDlg::IsFieldBound(int id) const {
  return BoundEdit(id) != nullptr;
}

WindowStatus CDravelinDlg::BindField(int id) {
  QLineEdit* edit = Edit(id);
  if (edit == nullptr || id < kFirstBoundId || id > kLastBoundId) {
    return WindowStatus::MissingControl;
  }
  m_edits[static_cast<std::size_t>(id - kFirstBoundId)] = edit;
  return WindowStatus::Ok;
}

void CDravelinDlg::FocusField(int id) {
  QWidget* control = Control(id);
  if (control == nullptr) {
    return;
  }
  control->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->selectAll();
  }
}

void CDravelinDlg::ShowWarning(std::u16string_view text) {
  QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                  QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())),
                  QMessageBox::Ok, this);
  // The OK button shows its text only, as on Windows, whatever the desktop's
  // style puts on dialog buttons.
  box.button(QMessageBox::Ok)->setIcon(QIcon());
  box.exec();
  // Back to this window, so that the exchange can put the keyboard focus on
  // a field.
  activateWindow();
}

bool CDravelinDlg::HoldNotifications(bool hold) {
  const bool wasHeld = m_holdNotifications;
  m_holdNotifications = hold;
  return wasHeld;
}

bool CDravelinDlg::eventFilter(QObject* watched, QEvent* event) {
  if (IsFieldEnteredEvent(*event)) {
    // Every edit field reports; the controller acts on the ones it handles.
    m_form.OnFieldEntered(IdOf(watched));
  }
  // The event goes on to the field in every case.
  return QDialog::eventFilter(watched, event);
}
