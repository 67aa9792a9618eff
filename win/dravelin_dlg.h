#pragma once

#include "core/calc_values.h"
#include "form/calc_form.h"
#include "form/form_window.h"
#include "win/framework.h"

// The calculator window: a modal dialog from template 102. It owns the
// form's record and controller, provides the controller's window operations
// on its controls, and routes the OK command, the mode radios and the
// entering of the duration and size fields to the controller.
class CDravelinDlg : public CDialog, public IFormWindow {
 public:
  // Loads the application icon (group 128, standard large size); the record
  // starts at its defaults and the field wrappers unattached.
  CDravelinDlg();
  ~CDravelinDlg() override;

  DECLARE_MESSAGE_MAP()

 protected:
  // The value exchange between m_values and the controls.
  void DoDataExchange(CDataExchange* dx) override;

 public:
  // A left-button press, or a Tab key release, on one of the fields 1004 to
  // 1008 enters that field (OnFieldEntered) before the dialog manager sees
  // the message; every message then gets the dialog's own handling.
  BOOL PreTranslateMessage(MSG* msg) override;

  // The first exchange, the About item of the system menu, the icon, then
  // the initial editable states. Returns TRUE: OK, the first tab stop, gets
  // the focus.
  BOOL OnInitDialog() override;

  // IFormWindow, on this window's controls.
  void SetFieldReadOnly(int id, bool readOnly) override;
  WindowStatus GetFieldText(int id, std::size_t maxUnits, std::u16string& text) override;
  WindowStatus SetFieldText(int id, std::u16string_view text) override;
  WindowStatus IsRadioChecked(int id, bool& checked) override;
  WindowStatus SetRadioChecked(int id, bool checked) override;
  WindowStatus GetRadioGroup(int firstId, std::vector<int>& radios) override;
  bool IsFieldBound(int id) const override;
  WindowStatus BindField(int id) override;
  void FocusField(int id) override;
  void ShowWarning(std::u16string_view text) override;
  bool HoldNotifications(bool hold) override;

 private:
  // Message handlers.
  void OnSysCommand(UINT command, LPARAM lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnCalculate();
  void OnModeClicked(UINT id);

  // The wrapper of input field `id` (1003 to 1009); nullptr for other ids.
  CEdit* EditOf(int id);
  const CEdit* EditOf(int id) const;

  HICON m_hIcon;
  CCalcValues m_values;
  CEdit m_editBitrate;
  CEdit m_editDays;
  CEdit m_editHours;
  CEdit m_editMinutes;
  CEdit m_editSizeGB;
  CEdit m_editSizeMB;
  CEdit m_editChannels;
  CCalcForm m_form;
};
