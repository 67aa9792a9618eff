#pragma once

#include "win/framework.h"

// The application: runs the calculator window as a modal dialog and ends
// when it closes. Exactly one object exists, theApp.
class CDravelinApp : public CWinApp {
 public:
  // Initialises the common controls, takes a resource library if there is
  // one, then runs the calculator window until it ends; returns FALSE, which
  // ends the program.
  BOOL InitInstance() override;

  DECLARE_MESSAGE_MAP()
};

extern CDravelinApp theApp;
