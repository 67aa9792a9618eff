/*
 * Common controls and resources have to be ready before the calculator dialog is constructed,
 * because its constructor already loads an icon from those resources.
 */
#include "win/dravelin_app.h"

#include <commctrl.h>

#include "win/dravelin_dlg.h"

BEGIN_MESSAGE_MAP(CDravelinApp, CWinApp)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CDravelinApp theApp;

BOOL CDravelinApp::InitInstance() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);

  CWinApp::InitInstance();

  CDravelinDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  m_pMainWnd = nullptr;
  return FALSE;
}
