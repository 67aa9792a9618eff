/*
 * Binds the About box to its template; CDialog runs it.
 */
#include "win/about_dlg.h"

#include "win/resource.h"

// Creates no window; DoModal does.
CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUT) {}
