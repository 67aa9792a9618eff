#pragma once

#include "win/framework.h"

// The About box, dialog template IDD_ABOUT: icon, version line, a second line
// and OK. Opened from the calculator window's system menu.
class CAboutDlg : public CDialog {
 public:
  CAboutDlg();
};
