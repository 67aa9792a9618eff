/*
 * Starts a program in its own process, watches it through window enumeration, timed messages and
 * screen pixels, and feeds it synthetic input. App::Launch fills the process handles and ids;
 * App::Start then polls DialogsOf until it can set the main window, which the control accessors
 * depend on. Keys go to whichever window is in the foreground, so BringToFront has to succeed
 * before PressKey or TypeText. Icon checks draw the expected icon in memory and compare it with a
 * capture of the screen. The template part parses a dialog resource from an executable file and
 * lets the platform convert its units, giving tests an expected layout to compare with the live
 * window.
 */
#include "tests/win/app_driver.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/field_ids.h"
#include "win/resource.h"

namespace app_driver {

namespace {

constexpr UINT kSendTimeoutMs = 5000;

// Bounds each message, so a hung program cannot hang the tests. A failed or timed-out send returns
// 0, the same as a genuine zero result: TextOf then yields "" and IsChecked yields false.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs,
                           &result)) {
    return 0;
  }
  return static_cast<LRESULT>(result);
}

void SendKey(WORD vk, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof input);
}

void SendMouse(DWORD flags, LONG x = 0, LONG y = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = x;
  input.mi.dy = y;
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof input);
}

// Lives on the stack of DialogsOf. The callback may use it through a raw pointer because
// EnumWindows returns only after its last callback.
struct EnumState {
  DWORD pid;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectDialog(HWND hwnd, LPARAM lParam) {
  auto& state = *reinterpret_cast<EnumState*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == state.pid && IsWindowVisible(hwnd) && ClassOf(hwnd) == L"#32770") {
    state.found.push_back(hwnd);
  }
  // TRUE continues the enumeration; FALSE would stop at the first match and lose further dialogs.
  return TRUE;
}

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM lParam) {
  reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
  return TRUE;
}

// EnumChildWindows also descends into children of children, so the result is not limited to direct
// children.
std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> children;
  EnumChildWindows(parent, &CollectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

// The static type is a number in the low style bits, not a flag, so it must be masked and compared
// whole. SS_ICON is 3, which shares bits with SS_CENTER (1) and SS_RIGHT (2).
bool IsIconStatic(HWND hwnd) {
  return ClassOf(hwnd) == L"Static" && (GetWindowLongW(hwnd, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
}

// The 32-bit pixels (0x00RRGGBB) of a memory bitmap.
std::vector<DWORD> PixelsOf(HDC dc, HBITMAP bitmap, int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // Rows of 32-bit pixels need no padding, so pixel (x, y) is at index y * width + x.
  std::vector<DWORD> pixels(static_cast<std::size_t>(width) * height);
  GetDIBits(dc, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
  for (DWORD& pixel : pixels) {
    // The top byte carries no colour. Clearing it lets RenderedIcon::Match compare whole values
    // with !=.
    pixel &= 0x00FFFFFF;
  }
  return pixels;
}

// The pixels of a width x height bitmap like the screen's after
// `draw(dc, screen)` has drawn into it through the memory DC `dc`.
template <typename Draw>
std::vector<DWORD> PixelsDrawnBy(int width, int height, Draw draw) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(dc, bitmap);
  draw(dc, screen);
  // GetDIBits requires that the bitmap is not selected into a device context, so the old object
  // goes back before the pixels are read. It also has to be out of the context before
  // DeleteObject.
  SelectObject(dc, old);
  std::vector<DWORD> pixels = PixelsOf(dc, bitmap, width, height);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// The icon drawn on a plain background of `colour`.
std::vector<DWORD> RenderIcon(HICON icon, int width, int height, COLORREF colour) {
  return PixelsDrawnBy(width, height, [&](HDC dc, HDC) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    DrawIconEx(dc, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
  });
}

std::vector<DWORD> CaptureScreen(int x, int y, int width, int height) {
  return PixelsDrawnBy(width, height, [&](HDC dc, HDC screen) {
    BitBlt(dc, 0, 0, width, height, screen, x, y, SRCCOPY);
  });
}

// The GUI state of the thread `threadId`; all null when it cannot be read.
GUITHREADINFO GuiThreadInfo(DWORD threadId) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(threadId, &info)) {
    info = GUITHREADINFO{};
  }
  return info;
}

// Compares the three colour channels separately, each with a tolerance of 24. 0x102030 and
// 0x182030 are near (difference 8), while 0x102030 and 0x292030 are not (difference 25).
bool Near(DWORD a, DWORD b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > 24) {
      return false;
    }
  }
  return true;
}

// An icon drawn here at width x height, on black and on white: where both
// agree the icon is opaque.
struct RenderedIcon {
  // Does both drawings once, so that BestIconMatch can try many positions without drawing the icon
  // again.
  RenderedIcon(HICON icon, int w, int h)
      : width(w),
        height(h),
        onBlack(RenderIcon(icon, w, h, RGB(0, 0, 0))),
        onWhite(RenderIcon(icon, w, h, RGB(255, 255, 255))) {}

  // The share of the opaque pixels that a captured area (`stride` pixels
  // wide) shows in the icon's colours with the icon placed at (dx, dy).
  double Match(const std::vector<DWORD>& screen, int stride, int dx, int dy) const {
    int opaque = 0;
    int matching = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * width + x;
        // An opaque red pixel is 0xFF0000 in both drawings, while a fully transparent one is
        // 0x000000 in one and 0xFFFFFF in the other.
        if (onBlack[i] != onWhite[i]) {
          continue;  // transparent or blended with the background
        }
        ++opaque;
        // There is no bounds check here: the caller must keep dx + width within `stride` and dy +
        // height within the captured rows.
        if (Near(onBlack[i], screen[static_cast<std::size_t>(y + dy) * stride + x + dx])) {
          ++matching;
        }
      }
    }
    // If the icon could not be drawn, the two plain backgrounds differ everywhere and no pixel
    // counts as opaque. The result is then 0.0, not a division by zero.
    return opaque == 0 ? 0.0 : static_cast<double>(matching) / opaque;
  }

  int width;
  int height;
  std::vector<DWORD> onBlack;
  std::vector<DWORD> onWhite;
};

double IconMatch(HICON icon, const std::vector<DWORD>& screen, int width, int height) {
  return RenderedIcon(icon, width, height).Match(screen, width, 0, 0);
}

// The best match of `icon` drawn at width x height anywhere inside the
// screen rectangle `area`.
double BestIconMatch(HICON icon, int width, int height, const RECT& area) {
  const int areaWidth = area.right - area.left;
  const int areaHeight = area.bottom - area.top;
  if (areaWidth < width || areaHeight < height) {
    return 0.0;
  }
  const RenderedIcon rendered(icon, width, height);
  // One capture serves every position, so all candidates are judged against the same moment of the
  // screen.
  const std::vector<DWORD> screen = CaptureScreen(area.left, area.top, areaWidth, areaHeight);
  double best = 0.0;
  // The bounds are inclusive, so the last position touches the far edge: a 16-pixel icon in a
  // 64-pixel area is tried at dx 0 to 48.
  for (int dy = 0; dy + height <= areaHeight; ++dy) {
    for (int dx = 0; dx + width <= areaWidth; ++dx) {
      const double match = rendered.Match(screen, areaWidth, dx, dy);
      best = match > best ? match : best;
    }
  }
  return best;
}

// Reads a resource's bytes front to back; any read past the end fails the
// reader for good.
class TemplateReader {
 public:
  // Keeps only a pointer to the bytes, so the buffer must outlive the reader and stay unchanged.
  TemplateReader(const BYTE* bytes, std::size_t size) : m_bytes(bytes), m_size(size) {}

  bool Ok() const { return m_ok; }

  template <typename T>
  T Take() {
    T value{};
    if (m_ok && m_offset + sizeof value <= m_size) {
      // Copying avoids a misaligned access, since fields after a string or a byte may start at any
      // offset.
      std::memcpy(&value, m_bytes + m_offset, sizeof value);
      m_offset += sizeof value;
    } else {
      m_ok = false;
    }
    return value;
  }

  // A zero-terminated UTF-16 string.
  std::wstring String() {
    std::wstring text;
    // Ends at the terminator or at a failed read. A string without a terminator therefore returns
    // what was read and leaves Ok() false.
    for (WORD unit = Take<WORD>(); m_ok && unit != 0; unit = Take<WORD>()) {
      text.push_back(static_cast<wchar_t>(unit));
    }
    return text;
  }

  // A name or ordinal field: the name ("" when empty), or "" with the
  // ordinal in `ordinal` when it holds one.
  std::wstring NameOrOrdinal(WORD& ordinal) {
    ordinal = 0;
    const std::size_t start = m_offset;
    if (Take<WORD>() == 0xFFFF) {
      ordinal = Take<WORD>();
      return {};
    }
    // The word was no ordinal marker, so it is the first character of a name, or the terminator of
    // an empty one. Going back lets String() read it again; an earlier failure stays recorded in
    // m_ok.
    m_offset = start;
    return String();
  }

  void Skip(std::size_t count) {
    m_ok = m_ok && m_offset + count <= m_size;
    m_offset += m_ok ? count : 0;
  }

  // Offsets count from the start of the resource. At offset 26 this skips 2 bytes to 28; at 28 the
  // outer % 4 turns 4 into 0 and nothing is skipped.
  void AlignToDword() { Skip((4 - m_offset % 4) % 4); }

 private:
  const BYTE* m_bytes;
  std::size_t m_size;
  std::size_t m_offset = 0;
  bool m_ok = true;
};

// Expects dialog.bytes to be filled already and decodes them in stored order. Values that are not
// kept must still be taken, because each read sets the offset of the next. On failure `dialog` may
// be left partly filled, so callers must check the result.
bool ParseDialogTemplate(DialogTemplate& dialog, std::wstring& error) {
  TemplateReader r(dialog.bytes.data(), dialog.bytes.size());
  const WORD version = r.Take<WORD>();
  const WORD signature = r.Take<WORD>();
  if (version != 1 || signature != 0xFFFF) {
    error = L"not a DLGTEMPLATEEX";
    return false;
  }
  r.Take<DWORD>();  // helpID
  r.Take<DWORD>();  // exStyle
  dialog.style = r.Take<DWORD>();
  const WORD count = r.Take<WORD>();
  r.Take<short>();  // x
  r.Take<short>();  // y
  dialog.cx = r.Take<short>();
  dialog.cy = r.Take<short>();
  WORD ordinal = 0;
  // Menu and class have variable length, so they are parsed even though their values are dropped;
  // the caption starts right after them.
  r.NameOrOrdinal(ordinal);  // menu
  r.NameOrOrdinal(ordinal);  // window class
  dialog.caption = r.String();
  if ((dialog.style & (DS_SETFONT | DS_SHELLFONT)) != 0) {
    r.Take<WORD>();  // point size
    r.Take<WORD>();  // weight
    r.Take<BYTE>();  // italic
    r.Take<BYTE>();  // character set
    r.String();      // typeface
  }
  dialog.controls.clear();
  for (WORD i = 0; i < count && r.Ok(); ++i) {
    // Each item starts on a DWORD boundary, while the strings and creation data before it can end
    // anywhere.
    r.AlignToDword();
    TemplateControl control{};
    r.Take<DWORD>();  // helpID
    r.Take<DWORD>();  // exStyle
    control.style = r.Take<DWORD>();
    control.x = r.Take<short>();
    control.y = r.Take<short>();
    control.cx = r.Take<short>();
    control.cy = r.Take<short>();
    control.id = r.Take<std::int32_t>();
    // Predefined classes are stored as ordinals. The three handled here become names comparable
    // with ClassOf; another ordinal leaves `cls` empty.
    WORD cls = 0;
    control.cls = r.NameOrOrdinal(cls);
    if (cls == 0x0080) {
      control.cls = L"Button";
    } else if (cls == 0x0081) {
      control.cls = L"Edit";
    } else if (cls == 0x0082) {
      control.cls = L"Static";
    }
    control.text = r.NameOrOrdinal(ordinal);
    // The count is read first and then that many bytes are skipped, which brings the reader to the
    // end of this item.
    r.Skip(r.Take<WORD>());  // creation data
    dialog.controls.push_back(control);
  }
  // One check covers all reads above, because a failed read keeps the reader failed. The last
  // control pushed may hold zeros in that case.
  if (!r.Ok()) {
    error = L"the template ends early";
    return false;
  }
  return true;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Testing before looking at the clock means the condition runs at least once, even with a zero
    // timeout, and once more after the last sleep. The time spent inside the condition is not
    // bounded here.
    if (condition()) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    Sleep(10);  // the polling interval
  }
}

std::wstring OwnFolder() {
  std::array<wchar_t, 32768> path{};
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  std::wstring folder(path.data(), length);
  // Cuts after the last separator, so "C:\t\a.exe" becomes "C:\t\". If the path could not be read,
  // npos + 1 wraps to 0 and the result is empty.
  folder.erase(folder.find_last_of(L"\\/") + 1);
  return folder;
}

std::wstring CopyOfProgram(const std::wstring& name) {
  const std::wstring copy = OwnFolder() + name;
  // FALSE allows an existing copy to be replaced. `name` may contain a subfolder, which must
  // already exist because CopyFileW creates none.
  CopyFileW((OwnFolder() + L"Dravelin.exe").c_str(), copy.c_str(), FALSE);
  return copy;
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[256] = L"";
  GetClassNameW(hwnd, name, 256);
  return name;
}

std::wstring TextOf(HWND hwnd) {
  if (hwnd == nullptr) {
    return {};
  }
  const auto length = static_cast<std::size_t>(Send(hwnd, WM_GETTEXTLENGTH, 0, 0));
  // WM_GETTEXT counts the terminator in the buffer size but not in its result. For "512" the
  // length is 3, the buffer 4 and the copied count 3, so the final resize drops the terminator.
  std::wstring text(length + 1, L'\0');
  const auto copied = static_cast<std::size_t>(
      Send(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(copied < text.size() ? copied : 0);
  return text;
}

std::vector<HWND> DialogsOf(DWORD pid) {
  EnumState state{pid, {}};
  EnumWindows(&CollectDialog, reinterpret_cast<LPARAM>(&state));
  return state.found;
}

void KeyDown(WORD vk) {
  SendKey(vk, false);
}

void KeyUp(WORD vk) {
  SendKey(vk, true);
}

// Modifiers go down before the key and come up after it in reverse order, so the key's press and
// release both happen while they are held.
void PressKey(WORD vk, bool shift, bool ctrl, bool alt) {
  if (shift)
    KeyDown(VK_SHIFT);
  if (ctrl)
    KeyDown(VK_CONTROL);
  if (alt)
    KeyDown(VK_MENU);
  KeyDown(vk);
  KeyUp(vk);
  if (alt)
    KeyUp(VK_MENU);
  if (ctrl)
    KeyUp(VK_CONTROL);
  if (shift)
    KeyUp(VK_SHIFT);
}

// Virtual key codes of digits and letters equal the ASCII codes of '0' to '9' and 'A' to 'Z', so
// 'b' is sent as 'B' (0x42) without Shift and arrives in lower case. Characters not listed are
// skipped silently.
void TypeText(const std::wstring& text) {
  for (wchar_t c : text) {
    if (c >= L'0' && c <= L'9') {
      PressKey(static_cast<WORD>(c));
    } else if (c >= L'a' && c <= L'z') {
      PressKey(static_cast<WORD>(c - L'a' + L'A'));
    } else if (c == L'.') {
      PressKey(VK_OEM_PERIOD);
    } else if (c == L'-') {
      PressKey(VK_OEM_MINUS);
    } else if (c == L' ') {
      PressKey(VK_SPACE);
    }
  }
}

void ClickAt(HWND hwnd) {
  RECT rect;
  GetWindowRect(hwnd, &rect);
  const POINT target{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  // Absolute mouse positions run over 65536 steps per screen axis. The extra 1 keeps rounding from
  // landing one pixel short: on a 1920-pixel screen x = 1 gives 34, which maps back to 0.996,
  // while 35 maps back to 1.025.
  const LONG x = MulDiv(target.x, 65536, width) + 1;
  const LONG y = MulDiv(target.y, 65536, height) + 1;
  SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, x, y);
  // Lets the pointer arrive before the button goes down, since SendInput only queues the movement.
  WaitUntil([&] {
    POINT at;
    return GetCursorPos(&at) && at.x == target.x && at.y == target.y;
  });
  // The button events carry the position too.
  SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN, x, y);
  SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP, x, y);
}

App::~App() {
  // The handle is null when no launch succeeded, and then there is nothing to end or close.
  if (m_process.hProcess != nullptr) {
    if (!HasExited()) {
      TerminateProcess(m_process.hProcess, 1);
      // TerminateProcess returns before the process is gone. Waiting lets a caller delete or
      // replace the executable once the App is destroyed.
      WaitForSingleObject(m_process.hProcess, 5000);
    }
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
  }
}

bool App::Launch(const std::wstring& path) {
  // The quotes keep a path with spaces as one argument. The string is a local non-const copy
  // because CreateProcessW may write to its command line buffer.
  std::wstring commandLine = L"\"" + path + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &m_process)) {
    error = L"CreateProcess failed for " + path;
    return false;
  }
  return true;
}

bool App::Start(const std::wstring& path) {
  if (!Launch(path.empty() ? OwnFolder() + L"Dravelin.exe" : path)) {
    return false;
  }
  const bool shown = WaitUntil([this] {
    for (HWND dialog : DialogsOf(ProcessId())) {
      // The mode radio tells the calculator apart from other dialogs of the process, such as a
      // message box. A disabled window is passed over, as it would be while a modal box is open
      // over it.
      if (GetDlgItem(dialog, IDC_MODE_SIZE) != nullptr && IsWindowEnabled(dialog)) {
        m_window = dialog;
        return true;
      }
    }
    return false;
  });
  if (!shown) {
    error = L"the calculator window did not appear";
    return false;
  }
  // Initialised and waiting for input: the focus is on a control.
  if (!WaitUntil([this] { return Focus() != nullptr; })) {
    error = L"the calculator window did not take the focus";
    return false;
  }
  return true;
}

void App::SetText(int id, const std::wstring& text) const {
  Send(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool App::IsReadOnly(int id) const {
  return (GetWindowLongW(Control(id), GWL_STYLE) & ES_READONLY) != 0;
}

bool App::IsChecked(int id) const {
  return Send(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

HWND App::Focus() const {
  return GuiThreadInfo(ThreadId()).hwndFocus;
}

int App::FocusId() const {
  HWND focus = Focus();
  // Control ids are unique only within one dialog: the About box has an IDOK too. Without the
  // parent test, focus there would look like focus on the calculator's OK.
  if (focus == nullptr || GetParent(focus) != m_window) {
    return 0;
  }
  return GetDlgCtrlID(focus);
}

HWND App::Active() const {
  return GuiThreadInfo(ThreadId()).hwndActive;
}

bool App::BringToFront() const {
  HWND target = m_window;
  for (HWND popup : Popups()) {
    // A modal box disables its owner, so the enabled popup is the one that takes input. With a
    // message box over the About box, About is disabled and the message box is chosen.
    if (IsWindowEnabled(popup)) {
      target = popup;
    }
  }
  return WaitUntil([target] {
    if (GetForegroundWindow() == target) {
      return true;
    }
    // The system may refuse a foreground change, so the request is repeated on each poll, and
    // success is reported only once the change is seen.
    SetForegroundWindow(target);
    return false;
  });
}

bool App::WaitForFocus(int id) const {
  return WaitUntil([this, id] { return FocusId() == id; });
}

// After Launch alone m_window is still null, so every visible dialog of the process counts as a
// popup.
std::vector<HWND> App::Popups() const {
  std::vector<HWND> popups;
  for (HWND dialog : DialogsOf(ProcessId())) {
    if (dialog != m_window) {
      popups.push_back(dialog);
    }
  }
  return popups;
}

HWND App::WaitForDialog(const std::wstring& caption, HWND owner) const {
  if (owner == nullptr) {
    owner = m_window;
  }
  HWND found = nullptr;
  WaitUntil([&] {
    for (HWND popup : Popups()) {
      if (GetWindow(popup, GW_OWNER) == owner && TextOf(popup) == caption) {
        found = popup;
        return true;
      }
    }
    return false;
  });
  return found;
}

bool App::HasExited() const {
  // A zero timeout only asks for the current state and returns at once.
  return WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0;
}

bool App::WaitForExit() const {
  return WaitForSingleObject(m_process.hProcess, static_cast<DWORD>(kTimeout.count())) ==
         WAIT_OBJECT_0;
}

std::vector<std::wstring> MessageTexts(HWND box) {
  std::vector<std::wstring> texts;
  for (HWND child : ChildrenOf(box)) {
    if (ClassOf(child) == L"Static" && !IsIconStatic(child)) {
      std::wstring text = TextOf(child);
      if (!text.empty()) {
        texts.push_back(text);
      }
    }
  }
  return texts;
}

LPCWSTR MessageIcon(HWND box) {
  HWND iconControl = nullptr;
  for (HWND child : ChildrenOf(box)) {
    if (IsIconStatic(child) && IsWindowVisible(child)) {
      iconControl = child;
    }
  }
  if (iconControl == nullptr) {
    return nullptr;
  }
  RECT rect;
  GetWindowRect(iconControl, &rect);
  const int width = GetSystemMetrics(SM_CXICON);
  const int height = GetSystemMetrics(SM_CYICON);
  const std::vector<DWORD> screen = CaptureScreen(rect.left, rect.top, width, height);
  const LPCWSTR candidates[] = {IDI_EXCLAMATION, IDI_HAND, IDI_ASTERISK, IDI_QUESTION};
  LPCWSTR best = nullptr;
  // Doubles as threshold and running best: a candidate must exceed 0.9 and every earlier match.
  // With 0.95 and then 0.97 the second wins; with none above 0.9 the result stays null.
  double bestMatch = 0.9;  // at least this share of the icon must match
  for (LPCWSTR candidate : candidates) {
    const double match = IconMatch(LoadIconW(nullptr, candidate), screen, width, height);
    if (match > bestMatch) {
      bestMatch = match;
      best = candidate;
    }
  }
  return best;
}

HICON ProgramIcon() {
  // Loaded once as data, without running the program's code, and kept loaded for later calls that
  // take the icon from it.
  static HMODULE program =
      LoadLibraryExW((OwnFolder() + L"Dravelin.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  return program != nullptr ? LoadIconW(program, MAKEINTRESOURCEW(IDI_APP)) : nullptr;
}

bool ReadDialogTemplate(const std::wstring& path, WORD id, LANGID language, DialogTemplate& dialog,
                        std::wstring& error) {
  const HMODULE module = LoadLibraryExW(path.c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) {
    error = L"cannot load " + path;
    return false;
  }
  const HRSRC found = FindResourceExW(module, RT_DIALOG, MAKEINTRESOURCEW(id), language);
  const HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
  const auto* bytes = loaded != nullptr ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  if (bytes != nullptr) {
    // The bytes are copied before FreeLibrary, because the resource pointer is valid only while
    // the module is loaded. Afterwards `bytes` is only tested for null, not read.
    dialog.bytes.assign(bytes, bytes + SizeofResource(module, found));
  }
  FreeLibrary(module);
  if (bytes == nullptr) {
    error = L"no dialog template " + std::to_wstring(id) + L" in " + path;
    return false;
  }
  return ParseDialogTemplate(dialog, error);
}

DialogUnits::DialogUnits(const DialogTemplate& dialog) {
  // The header with its style made invisible and its control count 0.
  std::vector<BYTE> header = dialog.bytes;
  const DWORD style = dialog.style & ~WS_VISIBLE;
  const WORD noControls = 0;
  // Version and signature (2 bytes each), help id and extended style (4 each) put the style at
  // offset 12 and the control count at 16, so 18 bytes are needed for both patches. A shorter
  // template leaves m_hwnd null and Valid() false.
  if (header.size() < 18) {
    return;
  }
  std::memcpy(header.data() + 12, &style, sizeof style);
  std::memcpy(header.data() + 16, &noControls, sizeof noControls);
  // With a count of 0 the control data behind the header is ignored. The header's font remains,
  // and the dialog unit conversion depends on it.
  m_hwnd = CreateDialogIndirectParamW(
      GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(header.data()), nullptr,
      [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
}

DialogUnits::~DialogUnits() {
  if (m_hwnd != nullptr) {
    DestroyWindow(m_hwnd);
  }
}

RECT DialogUnits::ToPixels(int x, int y, int cx, int cy) const {
  // Width and height travel in the right and bottom members so that they are rounded on their own.
  // With a horizontal base unit of 6, x = 3 and cx = 3 each become 5 and the right edge is 10;
  // converting the edge 6 directly would give 9.
  RECT rect{x, y, cx, cy};
  MapDialogRect(m_hwnd, &rect);
  return RECT{rect.left, rect.top, rect.left + rect.right, rect.top + rect.bottom};
}

bool ShowsIcon(HWND iconStatic, HICON icon) {
  RECT rect;
  GetWindowRect(iconStatic, &rect);
  const int width = GetSystemMetrics(SM_CXICON);
  const int height = GetSystemMetrics(SM_CYICON);
  // Reads what is really on the screen, so a window covering the control makes the match fail.
  const std::vector<DWORD> screen = CaptureScreen(rect.left, rect.top, width, height);
  return IconMatch(icon, screen, width, height) >= 0.9;
}

bool CaptionShowsIcon(HWND window, HICON icon) {
  RECT rect;
  GetWindowRect(window, &rect);
  const int size = GetSystemMetrics(SM_CXSMICON);
  const int caption = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) * 2;
  // The icon's exact place in the frame is not computed; this corner is searched instead. With a
  // 16-pixel icon, a caption of 23 and a frame of 4, the area is 64 wide and 23 + 8 + 8 = 39 high.
  const RECT corner{rect.left, rect.top, rect.left + 4 * size, rect.top + caption + size / 2};
  return BestIconMatch(icon, size, size, corner) >= 0.9;
}

}  // namespace app_driver
