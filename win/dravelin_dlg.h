#pragma once

#include "core/calc_values.h"
#include "form/calc_form.h"
#include "form/form_window.h"
#include "form/value_exchange.h"
#include "win/framework.h"

// The calculator window: a modal dialog from template IDD_CALCULATOR. It owns
// the form's record and controller, provides the controller's window
// operations on its controls, and routes the OK command, the mode radios and
// the entering of fields to the controller.
class CDravelinDlg : public CDialog, public IFormWindow {
 public:
  // Loads the application icon (group IDI_APP, standard large size); the
  // record starts at its defaults and the field wrappers unattached.
  CDravelinDlg();

  // A left-button press, or a Tab key release, on a control of this window
  // enters that control's field (CCalcForm::OnFieldEntered, which acts only
  // on the fields it handles) before the dialog manager sees the message;
  // every message then gets the dialog's own handling.
  BOOL PreTranslateMessage(MSG* msg) override;

  // The first exchange, the About item of the system menu, the icon, then
  // the initial editable states. Returns TRUE: OK, the first tab stop, gets
  // the focus.
  BOOL OnInitDialog() override;

  // IFormWindow, on this window's controls.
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
  // The value exchange between m_values and the controls.
  void DoDataExchange(CDataExchange* dx) override;

  DECLARE_MESSAGE_MAP()

 private:
  // Message handlers.
  void OnSysCommand(UINT command, LPARAM lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnCalculate();
  void OnModeClicked(UINT id);

  // The wrapper of bound input field `id` (kFirstBoundId to kLastBoundId);
  // nullptr for other ids.
  CEdit* EditOf(int id);

  HICON m_hIcon;
  CCalcValues m_values;
  CEdit m_editFields[kBoundCount];  // the input fields, by id - kFirstBoundId
  CCalcForm m_form;
};
