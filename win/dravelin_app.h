#pragma once

#include "win/framework.h"

// The application: runs the calculator window as a modal dialog and ends
// when it closes. Exactly one object exists, theApp.
class CDravelinApp : public CWinApp {
 public:
  CDravelinApp();
  ~CDravelinApp() override;

  DECLARE_MESSAGE_MAP()

 public:
  // Initialises the common controls, names the registry key, runs the
  // calculator window until it ends; returns FALSE, which ends the program.
  BOOL InitInstance() override;
};

extern CDravelinApp theApp;
