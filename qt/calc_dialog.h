#pragma once

#include <QDialog>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/calc_values.h"
#include "form/calc_form.h"
#include "form/calc_layout.h"
#include "form/form_window.h"
#include "form/value_exchange.h"

class QEvent;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The calculator window of the desktop program: the calculator layout
// (three mode radios, seven input fields, seven read-only disk counts, OK
// and Cancel) laid out in dialog units of the window's font, with the
// template's tab order. It owns the form's record and controller, routes
// OK, the mode radios and the entering of the duration and size fields to
// the controller, and implements the window operations the form asks for.
// Every control with an id has it as its object name ("IDOK", "IDCANCEL",
// "IDC_MODE_SIZE", ...); other controls have none.
// OK calculates and never closes the window; Cancel, Escape and the close
// box end it. F1 and the window's context menu open the About box.
class CDravelinDlg : public QDialog, public IFormWindow {
 public:
  // Builds the window and initialises it: the first exchange in the load
  // direction, the initial read-only states, and the focus on OK.
  explicit CDravelinDlg(QWidget* parent = nullptr);
  ~CDravelinDlg() override;

  CDravelinDlg(const CDravelinDlg&) = delete;
  CDravelinDlg& operator=(const CDravelinDlg&) = delete;

  // Runs the window modally until it ends and returns its result:
  // QDialog::Rejected after Cancel, Escape or the close box, or -1 without
  // showing the window when its first exchange failed.
  int DoModal();

  // The form's record, for inspection.
  const CCalcValues& Values() const { return m_values; }

  // Opens the About box, modal to this window, and returns when it closes.
  void OnAbout();

  // IFormWindow
  void SetFieldReadOnly(int id, bool readOnly) override;
  WindowStatus GetFieldText(int id, std::span<char16_t> text, std::size_t& length) override;
  WindowStatus SetFieldText(int id, std::u16string_view text) override;
  WindowStatus IsRadioChecked(int id, bool& checked) override;
  WindowStatus SetRadioChecked(int id, bool checked) override;
  WindowStatus GetRadioGroup(int firstId, std::span<int> radios, std::size_t& count) override;
  bool IsFieldBound(int id) const override;
  WindowStatus BindField(int id) override;
  void FocusField(int id) override;
  void ShowWarning(std::u16string_view text) override;
  bool HoldNotifications(bool hold) override;

 protected:
  // Reports a left-button press on, or a Tab or Shift+Tab release at, any
  // edit field to the controller before the field handles it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  bool OnInitDialog();

  // The control with `id`, or nullptr.
  QWidget* Control(int id) const;
  // The id of `control`; kNoControlId for a control without one or an
  // object that is no control of this window.
  int IdOf(const QObject* control) const;
  QLineEdit* Edit(int id) const;
  // The field bound for `id` (IDC_BITRATE..IDC_CHANNELS); nullptr when
  // unbound or another id.
  QLineEdit* BoundEdit(int id) const;
  QRadioButton* Radio(int id) const;

  CCalcValues m_values;
  // The input fields IDC_BITRATE..IDC_CHANNELS once the first exchange has
  // bound them.
  std::array<QLineEdit*, kBoundCount> m_edits{};
  CCalcForm m_form;

  // The controls in layout order, parallel to kCalcLayout.
  std::vector<QWidget*> m_controls;
  QPushButton* m_ok = nullptr;
  bool m_holdNotifications = false;
  bool m_initialised = false;
};
