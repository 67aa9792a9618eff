#include <cstring>

#include "win/framework.h"
#include "win/shell_rules.h"

namespace {

// What the framework reads from a dialog template: its style and position.
struct TemplateHeader {
  DWORD style = 0;
  short x = 0;
  short y = 0;
};

template <typename T>
T ReadAt(const BYTE* bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

// Reads a DLGTEMPLATEEX (version 1, signature 0xFFFF) or a DLGTEMPLATE.
TemplateHeader ReadTemplateHeader(const BYTE* bytes) {
  TemplateHeader header;
  if (ReadAt<WORD>(bytes, 0) == 1 && ReadAt<WORD>(bytes, 2) == 0xFFFF) {
    // dlgVer, signature, helpID, exStyle, style, cDlgItems, x, y
    header.style = ReadAt<DWORD>(bytes, 12);
    header.x = ReadAt<short>(bytes, 18);
    header.y = ReadAt<short>(bytes, 20);
  } else {
    // style, dwExtendedStyle, cdit, x, y
    header.style = ReadAt<DWORD>(bytes, 0);
    header.x = ReadAt<short>(bytes, 10);
    header.y = ReadAt<short>(bytes, 12);
  }
  return header;
}

bool IsInputMessage(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

// Offers a queued message to the objects of its window and of the window's
// parents, up to its top-level window; returns TRUE when one took it.
BOOL PreTranslateQueuedMessage(MSG* msg) {
  for (HWND hwnd = msg->hwnd; hwnd != nullptr; hwnd = GetParent(hwnd)) {
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (wnd != nullptr && wnd->PreTranslateMessage(msg)) {
      return TRUE;
    }
    if ((GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) == 0) {
      break;
    }
  }
  return FALSE;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
ON_MESSAGE(WM_HELP, OnHelpInfo)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {
  m_nIDHelp = templateId;
}

CDialog::~CDialog() {
  if (m_hWnd != nullptr && IsWindow(m_hWnd)) {
    HWND hwnd = m_hWnd;
    Detach();
    DestroyWindow(hwnd);
  }
}

INT_PTR CDialog::DoModal() {
  const HINSTANCE resources = AfxGetResourceHandle();
  const HRSRC found = FindResourceW(resources, MAKEINTRESOURCEW(m_nIDTemplate), RT_DIALOG);
  const HGLOBAL loaded = found != nullptr ? LoadResource(resources, found) : nullptr;
  const auto* bytes = loaded != nullptr ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  if (bytes == nullptr) {
    return -1;
  }
  const TemplateHeader header = ReadTemplateHeader(bytes);
  m_bAutoCenter = header.x == 0 && header.y == 0 &&
                  (header.style & (DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN)) == 0;

  // The owner: the given parent, else the main window (when that is not
  // this dialog), in both cases the popup last active over its top level.
  HWND owner = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
  if (owner == nullptr) {
    CWnd* main = AfxGetMainWnd();
    if (main != nullptr && main != this) {
      owner = main->m_hWnd;
    }
  }
  if (owner != nullptr) {
    owner = GetAncestor(owner, GA_ROOT);
    if (HWND popup = GetLastActivePopup(owner); popup != nullptr) {
      owner = popup;
    }
  }
  bool reenableOwner = false;
  if (owner != nullptr && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    reenableOwner = true;
  }

  m_bModalEnded = false;
  m_nModalResult = -1;
  HWND hwnd = CreateDialogIndirectParamW(resources, reinterpret_cast<LPCDLGTEMPLATEW>(bytes), owner,
                                         &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
  if (hwnd != nullptr && !m_bModalEnded) {
    if (!IsWindowVisible(hwnd)) {
      ShowWindow(hwnd, SW_SHOWNORMAL);
    }
    MSG msg;
    while (!m_bModalEnded) {
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got == -1) {
        break;
      }
      if (got == 0) {
        // WM_QUIT: end the dialog and leave the quit for the loop outside.
        PostQuitMessage(static_cast<int>(msg.wParam));
        m_nModalResult = -1;
        break;
      }
      if (!PreTranslateQueuedMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
  }

  if (reenableOwner) {
    EnableWindow(owner, TRUE);
  }
  if (hwnd != nullptr) {
    if (owner != nullptr && GetActiveWindow() == hwnd) {
      SetActiveWindow(owner);
    }
    if (m_hWnd == hwnd) {
      Detach();
    }
    DestroyWindow(hwnd);
  }
  return m_nModalResult;
}

void CDialog::EndDialog(int result) {
  m_nModalResult = result;
  m_bModalEnded = true;
  if (m_hWnd != nullptr) {
    PostMessageW(m_hWnd, WM_NULL, 0, 0);  // wakes the modal loop
  }
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (m_hWnd == nullptr || !IsInputMessage(msg->message)) {
    return FALSE;
  }
  return IsDialogMessageW(m_hWnd, msg);
}

BOOL CDialog::OnInitDialog() {
  if (!UpdateData(FALSE)) {
    EndDialog(-1);
  }
  return TRUE;
}

BOOL CDialog::OnCmdMsg(UINT id, UINT code) {
  if (CWnd::OnCmdMsg(id, code)) {
    return TRUE;
  }
  // Commands (not control notifications, not system commands) go on to the
  // application.
  if (code != 0 || id >= 0xF000) {
    return FALSE;
  }
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->OnCmdMsg(id, code);
}

void CDialog::OnOK() {
  if (UpdateData(TRUE)) {
    EndDialog(IDOK);
  }
}

void CDialog::OnCancel() {
  EndDialog(IDCANCEL);
}

LRESULT CDialog::OnHelpInfo(WPARAM, LPARAM) {
  // Help is F1 alone: with Shift, Ctrl or Alt held it asks for nothing.
  if (GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) {
    return TRUE;
  }
  CWnd* main = AfxGetMainWnd();
  if (main != nullptr && main->m_hWnd != nullptr) {
    SendMessageW(main->m_hWnd, WM_COMMAND, ID_HELP, 0);
  }
  return TRUE;
}

void CDialog::CenterWindow() {
  const HWND owner = GetWindow(m_hWnd, GW_OWNER);
  const HMONITOR monitor = owner != nullptr
                               ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                               : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) {
    return;
  }
  const RECT area = info.rcWork;
  RECT centre = area;
  if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner)) {
    GetWindowRect(owner, &centre);
  }
  RECT window;
  GetWindowRect(m_hWnd, &window);
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  const int x = shell_rules::CentredStart(centre.left, centre.right, width, area.left, area.right);
  const int y = shell_rules::CentredStart(centre.top, centre.bottom, height, area.top, area.bottom);
  SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* dialog = reinterpret_cast<CDialog*>(lParam);
    dialog->Attach(hwnd);
    RECT before;
    GetWindowRect(hwnd, &before);
    const BOOL focusFirst = dialog->OnInitDialog();
    RECT after;
    GetWindowRect(hwnd, &after);
    // Centre unless the template placed the dialog or OnInitDialog moved it.
    if (dialog->m_bAutoCenter && !dialog->m_bModalEnded && before.left == after.left &&
        before.top == after.top) {
      dialog->CenterWindow();
    }
    return focusFirst;
  }

  auto* dialog = static_cast<CDialog*>(FromHandlePermanent(hwnd));
  if (dialog == nullptr) {
    return FALSE;
  }
  if (message == WM_NCDESTROY) {
    dialog->Detach();
    return FALSE;
  }

  LRESULT result = 0;
  bool wantsDefault = false;
  if (!dialog->HandleMessage(message, wParam, lParam, result, wantsDefault) || wantsDefault) {
    return FALSE;  // the dialog manager's default processing
  }
  switch (message) {
    // Messages whose result a dialog procedure returns directly.
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
      return static_cast<INT_PTR>(result);
    default:
      SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
      return TRUE;
  }
}
