#include <cstring>

#include "win/framework.h"
#include "win/shell_rules.h"

namespace {

template <typename T>
T ReadAt(const BYTE* bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

// Whether a dialog template (a DLGTEMPLATEEX or a DLGTEMPLATE) leaves the
// placing to the framework: position 0, 0 and none of DS_CENTER,
// DS_CENTERMOUSE and DS_ABSALIGN.
bool AsksForCentring(const BYTE* bytes) {
  // DLGTEMPLATEEX: dlgVer, signature, helpID, exStyle, style, cDlgItems, x, y.
  // DLGTEMPLATE: style, dwExtendedStyle, cdit, x, y.
  const bool extended = ReadAt<WORD>(bytes, 0) == 1 && ReadAt<WORD>(bytes, 2) == 0xFFFF;
  const auto style = ReadAt<DWORD>(bytes, extended ? 12 : 0);
  const auto x = ReadAt<short>(bytes, extended ? 18 : 10);
  const auto y = ReadAt<short>(bytes, extended ? 20 : 12);
  return x == 0 && y == 0 && (style & (DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN)) == 0;
}

bool IsInputMessage(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

// `window`'s top-level window, or the popup last active over it.
HWND LastActivePopupOver(HWND window) {
  const HWND root = GetAncestor(window, GA_ROOT);
  const HWND popup = GetLastActivePopup(root);
  return popup != nullptr ? popup : root;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
ON_MESSAGE(WM_HELP, OnHelpInfo)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId) : m_nIDTemplate(templateId) {
  m_nIDHelp = templateId;
}

INT_PTR CDialog::DoModal() {
  const HINSTANCE resources = AfxGetResourceHandle();
  const HRSRC found = FindResourceW(resources, MAKEINTRESOURCEW(m_nIDTemplate), RT_DIALOG);
  const HGLOBAL loaded = found != nullptr ? LoadResource(resources, found) : nullptr;
  const auto* bytes = loaded != nullptr ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  if (bytes == nullptr) {
    return -1;
  }
  m_bAutoCenter = AsksForCentring(bytes);

  // The owner: the main window (when that is not this dialog), or the popup
  // last active over it.
  const CWnd* main = AfxGetMainWnd();
  const HWND owner = main != nullptr && main != this && main->m_hWnd != nullptr
                         ? LastActivePopupOver(main->m_hWnd)
                         : nullptr;
  const bool reenableOwner = owner != nullptr && IsWindowEnabled(owner);
  if (reenableOwner) {
    EnableWindow(owner, FALSE);
  }

  m_bModalEnded = false;
  m_nModalResult = -1;
  const HWND hwnd =
      CreateDialogIndirectParamW(resources, reinterpret_cast<LPCDLGTEMPLATEW>(bytes), owner,
                                 &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
  if (hwnd != nullptr && !m_bModalEnded) {
    if (!IsWindowVisible(hwnd)) {
      ShowWindow(hwnd, SW_SHOWNORMAL);
    }
    MSG msg;
    while (!m_bModalEnded) {
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got == 0) {
        // WM_QUIT: the dialog ends with -1; the quit is left for the loop
        // outside.
        PostQuitMessage(static_cast<int>(msg.wParam));
      }
      if (got <= 0) {
        break;
      }
      // The object of the message's top-level window sees it first.
      CWnd* target = FromHandlePermanent(GetAncestor(msg.hwnd, GA_ROOT));
      if (target == nullptr || !target->PreTranslateMessage(&msg)) {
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
  return IsInputMessage(msg->message) && IsDialogMessageW(m_hWnd, msg);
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
  return code == 0 && id < 0xF000 && AfxGetApp()->OnCmdMsg(id, code);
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
  const CWnd* main = AfxGetMainWnd();
  if (main != nullptr && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 &&
      GetKeyState(VK_MENU) >= 0) {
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

  // Messages before WM_INITDIALOG find no object.
  auto* dialog = static_cast<CDialog*>(FromHandlePermanent(hwnd));
  if (dialog == nullptr) {
    return FALSE;
  }
  if (message == WM_NCDESTROY) {
    dialog->Detach();
    return FALSE;
  }
  LRESULT result = 0;
  if (!dialog->OnWndMsg(message, wParam, lParam, result)) {
    return FALSE;  // the dialog manager's default processing
  }
  // A dialog procedure returns the result of WM_QUERYDRAGICON (as of the
  // WM_CTLCOLOR messages, which no map here handles) directly, and that of
  // any other message through DWLP_MSGRESULT.
  if (message == WM_QUERYDRAGICON) {
    return static_cast<INT_PTR>(result);
  }
  SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
  return TRUE;
}
