#include "win/framework.h"

namespace {

// The window property through which a window handle finds its object.
constexpr wchar_t kObjectProperty[] = L"Dravelin.CWnd";

}  // namespace

// ---------------------------------------------------------------------------
// CCmdTarget

const MessageMap* CCmdTarget::GetThisMessageMap() {
  static const MessageMapEntry entries[] = {{0, 0, 0, 0, nullptr}};
  static const MessageMap map = {nullptr, entries};
  return &map;
}

const MessageMapEntry* CCmdTarget::FindEntry(UINT message, UINT code, UINT id) const {
  for (const MessageMap* map = GetMessageMap(); map != nullptr;
       map = map->base != nullptr ? map->base() : nullptr) {
    for (const MessageMapEntry* entry = map->entries; entry->handler != nullptr; ++entry) {
      if (entry->message != message) {
        continue;
      }
      if (message != WM_COMMAND ||
          (entry->code == code && id >= entry->firstId && id <= entry->lastId)) {
        return entry;
      }
    }
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, UINT code) {
  const MessageMapEntry* entry = FindEntry(WM_COMMAND, code, id);
  if (entry == nullptr) {
    return FALSE;
  }
  entry->handler(*this, MAKEWPARAM(id, code), 0);
  return TRUE;
}

// ---------------------------------------------------------------------------
// CWnd

CWnd::~CWnd() {
  if (m_hWnd != nullptr && IsWindow(m_hWnd)) {
    if (m_pfnSuper != nullptr) {
      SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
      m_pfnSuper = nullptr;
    }
    Detach();
  }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  if (hwnd == nullptr) {
    return nullptr;
  }
  return static_cast<CWnd*>(GetPropW(hwnd, kObjectProperty));
}

void CWnd::Attach(HWND hwnd) {
  m_hWnd = hwnd;
  SetPropW(hwnd, kObjectProperty, this);
}

void CWnd::Detach() {
  if (m_hWnd != nullptr) {
    RemovePropW(m_hWnd, kObjectProperty);
  }
  m_hWnd = nullptr;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (m_hWnd != nullptr || hwnd == nullptr || FromHandlePermanent(hwnd) != nullptr) {
    return FALSE;
  }
  m_hWnd = hwnd;
  if (!SetPropW(hwnd, kObjectProperty, this)) {
    m_hWnd = nullptr;
    return FALSE;
  }
  const LONG_PTR previous =
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::SubclassProc));
  if (previous == 0) {
    Detach();
    return FALSE;
  }
  m_pfnSuper = reinterpret_cast<WNDPROC>(previous);
  return TRUE;
}

LRESULT CALLBACK CWnd::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = FromHandlePermanent(hwnd);
  if (wnd == nullptr || wnd->m_pfnSuper == nullptr) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  if (message == WM_NCDESTROY) {
    // The control goes away: hand it back to its own procedure and let go.
    const WNDPROC super = wnd->m_pfnSuper;
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
    wnd->m_pfnSuper = nullptr;
    wnd->Detach();
    return CallWindowProcW(super, hwnd, message, wParam, lParam);
  }
  return wnd->WindowProc(message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  bool wantsDefault = false;
  if (!HandleMessage(message, wParam, lParam, result, wantsDefault) && m_pfnSuper != nullptr) {
    result = CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
  }
  return result;
}

bool CWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                         bool& wantsDefault) {
  CurrentMessage current{message, wParam, lParam, false};
  CurrentMessage* const outer = m_pCurrentMessage;
  m_pCurrentMessage = &current;
  const bool handled = OnWndMsg(message, wParam, lParam, result);
  m_pCurrentMessage = outer;
  wantsDefault = current.wantsDefault;
  return handled;
}

LRESULT CWnd::Default() {
  if (m_pCurrentMessage == nullptr) {
    return 0;
  }
  if (m_pfnSuper != nullptr) {
    return CallWindowProcW(m_pfnSuper, m_hWnd, m_pCurrentMessage->message,
                           m_pCurrentMessage->wParam, m_pCurrentMessage->lParam);
  }
  m_pCurrentMessage->wantsDefault = true;
  return 0;
}

bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  if (message == WM_COMMAND) {
    return OnCommand(wParam, lParam);
  }
  if (message == WM_NOTIFY && m_bNotificationsHeld) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && header->hwndFrom != nullptr && IsChild(m_hWnd, header->hwndFrom)) {
      return true;
    }
  }
  const MessageMapEntry* entry = FindEntry(message, 0, 0);
  if (entry == nullptr) {
    return false;
  }
  result = entry->handler(*this, wParam, lParam);
  return true;
}

bool CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const auto control = reinterpret_cast<HWND>(lParam);
  if (control != nullptr && m_bNotificationsHeld && IsChild(m_hWnd, control)) {
    return true;  // dropped: a notification from one of our controls during an exchange
  }
  return OnCmdMsg(LOWORD(wParam), HIWORD(wParam)) != FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*) {
  return FALSE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  const bool held = HoldControlNotifications(true);
  DoDataExchange(&dx);
  HoldControlNotifications(held);
  return dx.m_bFailed ? FALSE : TRUE;
}

bool CWnd::HoldControlNotifications(bool hold) {
  const bool before = m_bNotificationsHeld;
  m_bNotificationsHeld = hold;
  return before;
}

void CWnd::OnSysCommand(UINT, LPARAM) {
  Default();
}

void CWnd::OnPaint() {
  Default();
}

// ---------------------------------------------------------------------------
// CPaintDC

CPaintDC::CPaintDC(CWnd* wnd) : m_hDC(nullptr), m_ps{}, m_hWnd(wnd->m_hWnd) {
  m_hDC = BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC() {
  EndPaint(m_hWnd, &m_ps);
}
