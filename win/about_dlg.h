#pragma once

#include "win/framework.h"

// The About box, dialog template 100: icon, version line, a second line and
// OK. Opened from the calculator window's system menu.
class CAboutDlg : public CDialog {
 public:
  CAboutDlg();
  ~CAboutDlg() override;

  DECLARE_MESSAGE_MAP()
};
