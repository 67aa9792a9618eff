/*
 * Connects the calculator's form controller to real Win32 controls. Messages arrive through the
 * message map or PreTranslateMessage and are passed to m_form, which works back on the window
 * through the IFormWindow methods, naming controls by id. The value exchange uses the same
 * methods, with m_values as its data. A control that does not exist gives MissingControl or, where
 * no status is returned, no action. SetFieldReadOnly goes through the m_editFields wrappers
 * instead, so it has an effect only after BindField has attached the field.
 */
#include "win/dravelin_dlg.h"

#include <algorithm>
#include <memory>

#include "form/calc_layout.h"
#include "text/value_text.h"
#include "win/about_dlg.h"
#include "win/resource.h"
#include "win/shell_rules.h"

using dravelin::text::kFieldTextLimit;

static_assert(IDOK == kIdOk && IDCANCEL == kIdCancel, "the push buttons are the platform's");

namespace {

// `text` with a terminating zero, for the platform's calls.
std::unique_ptr<wchar_t[]> ToWide(std::u16string_view text) {
  // The one extra element holds the terminator, so an empty view still gives a valid empty string.
  // Copying unit by unit is enough because wchar_t is 16 bits wide on Windows.
  std::unique_ptr<wchar_t[]> wide(new wchar_t[text.size() + 1]);
  std::copy(text.begin(), text.end(), wide.get());
  wide[text.size()] = L'\0';
  return wide;
}

}  // namespace

// This map is searched before CDialog's, so a click on OK reaches OnCalculate and not the base
// OnOK, which would close the dialog.
BEGIN_MESSAGE_MAP(CDravelinDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDOK, OnCalculate)
ON_CONTROL_RANGE(BN_CLICKED, IDC_MODE_SIZE, IDC_MODE_BITRATE, OnModeClicked)
END_MESSAGE_MAP()

CDravelinDlg::CDravelinDlg()
    : CDialog(IDD_CALCULATOR),
      m_hIcon(LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_APP))),
      m_form(m_values, *this) {}

void CDravelinDlg::DoDataExchange(CDataExchange* dx) {
  if (!ExchangeValues(m_values, *this, dx->m_bSaveAndValidate != FALSE)) {
    dx->Fail();
  }
}

BOOL CDravelinDlg::PreTranslateMessage(MSG* msg) {
  // Focus moves when Tab goes down, so its release is delivered to the control just entered, not
  // the one left.
  if ((msg->message == WM_LBUTTONDOWN || (msg->message == WM_KEYUP && msg->wParam == VK_TAB)) &&
      GetParent(msg->hwnd) == m_hWnd) {
    m_form.OnFieldEntered(GetDlgCtrlID(msg->hwnd));
  }
  return CDialog::PreTranslateMessage(msg);
}

BOOL CDravelinDlg::OnInitDialog() {
  // The base call runs the first exchange. It must come before OnInitForm, since SetFieldReadOnly
  // skips fields that are not attached yet.
  CDialog::OnInitDialog();

  if (HMENU systemMenu = GetSystemMenu(m_hWnd, FALSE); systemMenu != nullptr) {
    wchar_t text[256] = L"";
    LoadStringW(AfxGetResourceHandle(), IDS_ABOUT_MENU, text, ARRAYSIZE(text));
    // Without the menu text neither the item nor its separator is added.
    if (text[0] != L'\0') {
      AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
      AppendMenuW(systemMenu, MF_STRING, IDM_ABOUT, text);
    }
  }

  SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

  m_form.OnInitForm();
  return TRUE;
}

void CDravelinDlg::OnSysCommand(UINT command, LPARAM lParam) {
  // The mask drops the system's low four bits: 0x0013 becomes 0x0010 and opens the About box,
  // while SC_CLOSE (0xF060) goes to the base handler.
  if ((command & 0xFFF0) == IDM_ABOUT) {
    CAboutDlg about;
    about.DoModal();
  } else {
    CDialog::OnSysCommand(command, lParam);
  }
}

void CDravelinDlg::OnPaint() {
  if (!IsIconic(m_hWnd)) {
    CDialog::OnPaint();
    return;
  }
  // BeginPaint, run by this constructor, validates the update region; without it Windows would
  // keep sending WM_PAINT. The branch above must not reach it, because the default processing does
  // its own painting.
  CPaintDC dc(this);
  SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.m_hDC), 0);
  const int iconWidth = GetSystemMetrics(SM_CXICON);
  const int iconHeight = GetSystemMetrics(SM_CYICON);
  RECT client;
  GetClientRect(m_hWnd, &client);
  // A 36 pixel client and a 32 pixel icon give (36 - 32 + 1) / 2 = 2.
  const int x = shell_rules::IconOffset(client.right - client.left, iconWidth);
  const int y = shell_rules::IconOffset(client.bottom - client.top, iconHeight);
  DrawIcon(dc.m_hDC, x, y, m_hIcon);
}

HCURSOR CDravelinDlg::OnQueryDragIcon() {
  return static_cast<HCURSOR>(m_hIcon);
}

void CDravelinDlg::OnCalculate() {
  m_form.OnCalculate();
}

void CDravelinDlg::OnModeClicked(UINT) {
  m_form.OnModeClicked();
  // A radio that the user checks takes the WS_TABSTOP style from the button
  // control; the radios stay out of the tab order, as the template has them.
  for (int id = IDC_MODE_SIZE; id <= IDC_MODE_BITRATE; ++id) {
    if (const HWND radio = GetDlgItem(m_hWnd, id); radio != nullptr) {
      const LONG style = GetWindowLongW(radio, GWL_STYLE);
      if ((style & WS_TABSTOP) != 0) {
        SetWindowLongW(radio, GWL_STYLE, style & ~WS_TABSTOP);
      }
    }
  }
}

CEdit* CDravelinDlg::EditOf(int id) {
  return id >= kFirstBoundId && id <= kLastBoundId ? &m_editFields[id - kFirstBoundId] : nullptr;
}

void CDravelinDlg::SetFieldReadOnly(int id, bool readOnly) {
  if (const CEdit* edit = EditOf(id); edit != nullptr && edit->m_hWnd != nullptr) {
    SendMessageW(edit->m_hWnd, EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
  }
}

WindowStatus CDravelinDlg::GetFieldText(int id, std::span<char16_t> text, std::size_t& length) {
  const HWND control = GetDlgItem(m_hWnd, id);
  if (control == nullptr) {
    return WindowStatus::MissingControl;
  }
  // The capacity counts the terminator, which stays in the buffer and is not copied to the caller.
  // A span of 4 gives capacity 5, so at most 4 characters arrive and longer text is cut. The cap
  // at kFieldTextLimit + 1 keeps the call inside the buffer. Empty text gives length 0 with Ok.
  wchar_t buffer[kFieldTextLimit + 1];
  const std::size_t capacity =
      text.size() < kFieldTextLimit ? text.size() + 1 : kFieldTextLimit + 1;
  const int copied = GetWindowTextW(control, buffer, static_cast<int>(capacity));
  length = copied > 0 ? static_cast<std::size_t>(copied) : 0;
  std::copy(buffer, buffer + length, text.begin());
  return WindowStatus::Ok;
}

WindowStatus CDravelinDlg::SetFieldText(int id, std::u16string_view text) {
  const HWND control = GetDlgItem(m_hWnd, id);
  if (control == nullptr) {
    return WindowStatus::MissingControl;
  }
  SetWindowTextW(control, ToWide(text).get());
  return WindowStatus::Ok;
}

WindowStatus CDravelinDlg::IsRadioChecked(int id, bool& checked) {
  const HWND control = GetDlgItem(m_hWnd, id);
  if (control == nullptr) {
    return WindowStatus::MissingControl;
  }
  checked = SendMessageW(control, BM_GETCHECK, 0, 0) != 0;
  return WindowStatus::Ok;
}

WindowStatus CDravelinDlg::SetRadioChecked(int id, bool checked) {
  const HWND control = GetDlgItem(m_hWnd, id);
  if (control == nullptr) {
    return WindowStatus::MissingControl;
  }
  // The button control gives a radio that it checks the WS_TABSTOP style
  // (and takes it from one that it unchecks); the template's tab order is
  // kept, so that the radios stay out of it and OK is the first tab stop.
  const LONG style = GetWindowLongW(control, GWL_STYLE);
  SendMessageW(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  const LONG after = GetWindowLongW(control, GWL_STYLE);
  // The XOR leaves WS_TABSTOP set only if the check changed it. The write then restores that one
  // bit and keeps the rest of the new style.
  if (((after ^ style) & WS_TABSTOP) != 0) {
    SetWindowLongW(control, GWL_STYLE, (after & ~WS_TABSTOP) | (style & WS_TABSTOP));
  }
  return WindowStatus::Ok;
}

WindowStatus CDravelinDlg::GetRadioGroup(int firstId, std::span<int> radios, std::size_t& count) {
  count = 0;
  HWND control = GetDlgItem(m_hWnd, firstId);
  if (control == nullptr) {
    return WindowStatus::MissingControl;
  }
  // The test comes after the step to the next sibling, so the WS_GROUP style of the first control
  // does not end the walk; the next control with that style does. Other controls in between are
  // passed over, and radios beyond the span are left out: three radios with room for two give
  // count 2.
  do {
    if ((SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0 &&
        count < radios.size()) {
      radios[count++] = GetDlgCtrlID(control);
    }
    control = GetWindow(control, GW_HWNDNEXT);
  } while (control != nullptr && (GetWindowLongW(control, GWL_STYLE) & WS_GROUP) == 0);
  return WindowStatus::Ok;
}

bool CDravelinDlg::IsFieldBound(int id) const {
  return id >= kFirstBoundId && id <= kLastBoundId &&
         m_editFields[id - kFirstBoundId].m_hWnd != nullptr;
}

WindowStatus CDravelinDlg::BindField(int id) {
  CEdit* edit = EditOf(id);
  const HWND control = GetDlgItem(m_hWnd, id);
  if (control == nullptr) {
    return WindowStatus::MissingControl;
  }
  // An id outside the bound range has no wrapper, and SubclassWindow fails for a field that is
  // attached already, so binding twice gives Refused.
  if (edit == nullptr || !edit->SubclassWindow(control)) {
    return WindowStatus::Refused;
  }
  return WindowStatus::Ok;
}

void CDravelinDlg::FocusField(int id) {
  const HWND control = GetDlgItem(m_hWnd, id);
  if (control != nullptr) {
    SetFocus(control);
    // Selecting the whole text lets the user's typing replace it.
    SendMessageW(control, EM_SETSEL, 0, -1);
  }
}

void CDravelinDlg::ShowWarning(std::u16string_view text) {
  AfxMessageBox(ToWide(text).get());
}

// Returning the earlier state lets a caller put it back, so an inner hold need not lift an outer
// one.
bool CDravelinDlg::HoldNotifications(bool hold) {
  return HoldControlNotifications(hold);
}
