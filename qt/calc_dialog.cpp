#include "qt/calc_dialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <iterator>

#include "form/value_exchange.h"
#include "qt/about_dialog.h"
#include "qt/dialog_units.h"

namespace {

enum class Kind { GroupBox, Radio, Button, DefaultButton, Label, Edit, ResultEdit };

constexpr int kNoId = -1;

// One control of the calculator template. Coordinates are dialog units;
// `group` marks a control that starts a new group (the mode group runs
// from radio 1000 to the control before the next such control).
struct TemplateControl {
  Kind kind;
  int id;
  const char* text;
  int x, y, cx, cy;
  bool group;
};

constexpr int kTemplateWidth = 407;
constexpr int kTemplateHeight = 268;

// The calculator template in control order, which is also the tab order of
// its tab stops (buttons and edits).
// clang-format off
constexpr TemplateControl kTemplate[] = {
    {Kind::GroupBox,      kNoId,            "calculation",           17,  11, 328,  35, true },
    {Kind::Radio,         IDC_MODE_SIZE,    "Calculate Record Size", 37,  26,  89,  10, true },
    {Kind::Radio,         IDC_MODE_TIME,    "Calculate Record Time", 141, 26,  90,  10, false},
    {Kind::Radio,         IDC_MODE_BITRATE, "Calculate Bitrate",     272, 26,  68,  10, false},
    {Kind::GroupBox,      kNoId,            "Parameter",             17,  51, 159, 164, false},
    {Kind::DefaultButton, kIdOk,            "OK",                    223, 237, 50,  14, false},
    {Kind::Button,        kIdCancel,        "Cancel",                287, 237, 50,  14, false},
    {Kind::Label,         kNoId,            "Bitrate:",              39,  67,  37,  12, true },
    {Kind::Label,         kNoId,            "Record Time:",          19,  87,  48,  12, true },
    {Kind::Label,         kNoId,            "Record Size:",          20,  171, 48,  12, true },
    {Kind::Label,         kNoId,            "Channel NO.:",          19,  149, 47,  12, true },
    {Kind::Edit,          IDC_BITRATE,      "",                      69,  66,  74,  12, false},
    {Kind::Edit,          IDC_DAYS,         "",                      69,  84,  74,  12, false},
    {Kind::Edit,          IDC_HOURS,        "",                      69,  108, 74,  12, false},
    {Kind::Edit,          IDC_MINUTES,      "",                      69,  129, 74,  12, false},
    {Kind::Edit,          IDC_SIZE_GB,      "",                      69,  170, 74,  12, false},
    {Kind::Edit,          IDC_SIZE_MB,      "",                      69,  192, 74,  12, false},
    {Kind::Edit,          IDC_CHANNELS,     "",                      69,  148, 74,  12, false},
    {Kind::Label,         kNoId,            "Kbps",                  146, 67,  18,  12, true },
    {Kind::Label,         kNoId,            "Day",                   146, 87,  22,  12, true },
    {Kind::Label,         kNoId,            "Hour",                  146, 110, 23,  12, true },
    {Kind::Label,         kNoId,            "Minute",                146, 131, 23,  12, true },
    {Kind::Label,         kNoId,            "GB",                    146, 173, 18,  10, true },
    {Kind::Label,         kNoId,            "MB",                    146, 193, 18,  12, true },
    {Kind::Label,         kNoId,            "Channel",               146, 150, 28,  12, true },
    {Kind::GroupBox,      kNoId,            "Number of HDD",         185, 51,  160, 164, false},
    {Kind::Label,         kNoId,            "160G:",                 199, 67,  37,  12, true },
    {Kind::ResultEdit,    IDC_HDD_160G,     "",                      228, 65,  74,  12, false},
    {Kind::Label,         kNoId,            "250G:",                 199, 88,  37,  12, true },
    {Kind::ResultEdit,    IDC_HDD_250G,     "",                      228, 85,  74,  12, false},
    {Kind::Label,         kNoId,            "320G:",                 199, 107, 37,  12, true },
    {Kind::ResultEdit,    IDC_HDD_320G,     "",                      228, 105, 74,  12, false},
    {Kind::Label,         kNoId,            "400G:",                 199, 127, 37,  12, true },
    {Kind::ResultEdit,    IDC_HDD_400G,     "",                      228, 125, 74,  12, false},
    {Kind::Label,         kNoId,            "500G:",                 199, 147, 37,  12, true },
    {Kind::ResultEdit,    IDC_HDD_500G,     "",                      228, 145, 74,  12, false},
    {Kind::Label,         kNoId,            "750G:",                 199, 168, 37,  12, true },
    {Kind::ResultEdit,    IDC_HDD_750G,     "",                      228, 165, 74,  12, false},
    {Kind::Label,         kNoId,            "1000G:",                199, 188, 37,  12, true },
    {Kind::ResultEdit,    IDC_HDD_1000G,    "",                      228, 185, 74,  12, false},
    {Kind::Label,         kNoId,            "HDD",                   307, 67,  18,  12, true },
    {Kind::Label,         kNoId,            "HDD",                   307, 87,  18,  12, true },
    {Kind::Label,         kNoId,            "HDD",                   307, 107, 18,  12, true },
    {Kind::Label,         kNoId,            "HDD",                   307, 128, 18,  12, true },
    {Kind::Label,         kNoId,            "HDD",                   307, 148, 18,  12, true },
    {Kind::Label,         kNoId,            "HDD",                   307, 187, 18,  12, true },
    {Kind::Label,         kNoId,            "HDD",                   307, 168, 18,  12, true },
};
// clang-format on

constexpr int kControlCount = static_cast<int>(std::size(kTemplate));

// The fields whose entering the controller hears of.
constexpr int kFirstEnteredId = IDC_DAYS;
constexpr int kLastEnteredId = IDC_SIZE_MB;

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

}  // namespace

CDravelinDlg::CDravelinDlg(QWidget* parent) : QDialog(parent), m_form(m_values, *this) {
  setObjectName(QStringLiteral("IDD_CALCULATOR"));
  setWindowTitle(QStringLiteral("Dravelin"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  CreateControls();
  m_initialised = OnInitDialog();
}

CDravelinDlg::~CDravelinDlg() = default;

void CDravelinDlg::CreateControls() {
  const CDialogUnits units(font());
  setFixedSize(units.X(kTemplateWidth), units.Y(kTemplateHeight));

  m_controls.reserve(static_cast<std::size_t>(kControlCount));
  for (const TemplateControl& control : kTemplate) {
    const QString text = QString::fromLatin1(control.text);
    QRect rect = units.Rect(control.x, control.y, control.cx, control.cy);
    QWidget* widget = nullptr;
    switch (control.kind) {
      case Kind::GroupBox:
        widget = new QGroupBox(text, this);
        break;
      case Kind::Radio: {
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
      case Kind::Button:
      case Kind::DefaultButton: {
        auto* button = new QPushButton(text, this);
        // Enter activates the focused button, or OK when no button has the
        // focus.
        button->setAutoDefault(true);
        if (control.kind == Kind::DefaultButton) {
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
      case Kind::Label: {
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget = label;
        break;
      }
      case Kind::Edit:
      case Kind::ResultEdit: {
        auto* edit = new QLineEdit(this);
        const bool readOnly = control.kind == Kind::ResultEdit;
        edit->setReadOnly(readOnly);
        ShowReadOnly(*edit, readOnly);
        if (control.id >= kFirstEnteredId && control.id <= kLastEnteredId) {
          edit->installEventFilter(this);
        }
        widget = edit;
        break;
      }
    }
    // Texts wider than their template box (a wider font than the template
    // was drawn for) keep their full width instead of being cut.
    if (control.kind == Kind::Label || control.kind == Kind::Radio) {
      rect.setWidth(std::max(rect.width(), widget->sizeHint().width()));
    }
    widget->setGeometry(rect);
    if (control.id != kNoId) {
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
  if (id == kNoId) {
    return nullptr;
  }
  for (int i = 0; i < kControlCount; ++i) {
    if (kTemplate[i].id == id) {
      return m_controls[static_cast<std::size_t>(i)];
    }
  }
  return nullptr;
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

WindowStatus CDravelinDlg::GetFieldText(int id, std::size_t maxUnits, std::u16string& text) {
  const QLineEdit* edit = Edit(id);
  if (edit == nullptr) {
    return WindowStatus::MissingControl;
  }
  const QString current = edit->text();
  const QStringView view(current);
  text.assign(view.utf16(), std::min(static_cast<std::size_t>(view.size()), maxUnits));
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

WindowStatus CDravelinDlg::GetRadioGroup(int firstId, std::vector<int>& radios) {
  radios.clear();
  for (int first = 0; first < kControlCount; ++first) {
    if (firstId == kNoId || kTemplate[first].id != firstId) {
      continue;
    }
    for (int i = first; i < kControlCount && (i == first || !kTemplate[i].group); ++i) {
      if (kTemplate[i].kind == Kind::Radio) {
        radios.push_back(kTemplate[i].id);
      }
    }
    return WindowStatus::Ok;
  }
  return WindowStatus::MissingControl;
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
    for (int id = kFirstEnteredId; id <= kLastEnteredId; ++id) {
      if (watched == Control(id)) {
        m_form.OnFieldEntered(id);
        break;
      }
    }
  }
  // The event goes on to the field in every case.
  return QDialog::eventFilter(watched, event);
}
