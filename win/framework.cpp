/*
 * Routes window messages to C++ handlers. A window property leads from a handle to its object,
 * whose OnWndMsg looks up a handler in the chained message maps, sending commands through
 * OnCmdMsg. SubclassProc passes a message on to the control's original procedure when no handler
 * takes it or the handler calls Default().
 */
#include "win/framework.h"

namespace {

// The window property through which a window handle finds its object.
constexpr wchar_t kObjectProperty[] = L"Dravelin.CWnd";

}  // namespace

// ---------------------------------------------------------------------------
// CCmdTarget

const MessageMap* CCmdTarget::GetThisMessageMap() {
  // This map has no base and only the end marker, so each search up the chain stops here.
  static const MessageMapEntry entries[] = {{0, 0, 0, 0, nullptr}};
  static const MessageMap map = {nullptr, entries};
  return &map;
}

const MessageMapEntry* CCmdTarget::FindEntry(UINT message, UINT code, UINT id) const {
  for (const MessageMap* map = GetMessageMap(); map != nullptr;
       map = map->base != nullptr ? map->base() : nullptr) {
    for (const MessageMapEntry* entry = map->entries; entry->handler != nullptr; ++entry) {
      if (entry->message == message &&
          (message != WM_COMMAND ||
           (entry->code == code && id >= entry->firstId && id <= entry->lastId))) {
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

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  return hwnd != nullptr ? static_cast<CWnd*>(GetPropW(hwnd, kObjectProperty)) : nullptr;
}

void CWnd::Attach(HWND hwnd) {
  m_hWnd = hwnd;
  SetPropW(hwnd, kObjectProperty, this);
}

void CWnd::Detach() {
  RemovePropW(m_hWnd, kObjectProperty);
  m_hWnd = nullptr;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (m_hWnd != nullptr || FromHandlePermanent(hwnd) != nullptr) {
    return FALSE;
  }
  // Attaching comes first because SubclassProc finds its object through the property and uses it
  // without a null test. If the procedure cannot be replaced, the attachment is undone.
  Attach(hwnd);
  m_pfnSuper = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::SubclassProc)));
  if (m_pfnSuper == nullptr) {
    Detach();
    return FALSE;
  }
  return TRUE;
}

LRESULT CALLBACK CWnd::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = FromHandlePermanent(hwnd);
  // Kept in a local because the WM_NCDESTROY branch clears the member before the final call below
  // still needs it.
  const WNDPROC super = wnd->m_pfnSuper;
  if (message == WM_NCDESTROY) {
    // The control goes away: hand it back to its own procedure and let go.
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
    wnd->m_pfnSuper = nullptr;
    wnd->Detach();
  } else if (LRESULT result = 0; wnd->OnWndMsg(message, wParam, lParam, result)) {
    return result;
  }
  return CallWindowProcW(super, hwnd, message, wParam, lParam);
}

bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  bool defaultWanted = false;
  // A handler can cause another message to this same object before it returns. Restoring the outer
  // pointer keeps a Default() call in either one tied to its own message.
  bool* const outer = m_pDefaultWanted;
  m_pDefaultWanted = &defaultWanted;
  bool handled = false;
  if (message == WM_COMMAND) {
    const auto control = reinterpret_cast<HWND>(lParam);
    // A held notification counts as handled with result 0, so no handler runs. Menu and
    // accelerator commands carry no control handle and still go through during a hold.
    handled = (m_bNotificationsHeld && control != nullptr && IsChild(m_hWnd, control)) ||
              OnCmdMsg(LOWORD(wParam), HIWORD(wParam));
  } else if (const MessageMapEntry* entry = FindEntry(message, 0, 0); entry != nullptr) {
    result = entry->handler(*this, wParam, lParam);
    handled = true;
  }
  m_pDefaultWanted = outer;
  return handled && !defaultWanted;
}

void CWnd::Default() {
  // Outside message handling the pointer is null and the call does nothing.
  if (m_pDefaultWanted != nullptr) {
    *m_pDefaultWanted = true;
  }
}

BOOL CWnd::PreTranslateMessage(MSG*) {
  return FALSE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(saveAndValidate);
  DoDataExchange(&dx);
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

CPaintDC::CPaintDC(CWnd* wnd) : m_hDC(nullptr), m_hWnd(wnd->m_hWnd), m_ps{} {
  m_hDC = BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC() {
  EndPaint(m_hWnd, &m_ps);
}
