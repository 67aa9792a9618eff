// Drives the real Dravelin.exe from outside, as a user meets it: starts the
// process, finds its windows, reads controls through window messages and
// sends real keyboard and mouse input. Every wait polls a condition with a
// bounded timeout.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace app_driver {

using namespace std::chrono_literals;

// How long any one condition may take to come true.
inline constexpr std::chrono::milliseconds kTimeout = 10s;

// Polls `condition` until it holds or `timeout` has passed; returns whether
// it held.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = kTimeout);

// The folder of the test executable, with a trailing backslash; Dravelin.exe
// is built beside it.
std::wstring OwnFolder();

// Copies Dravelin.exe beside itself under `name` (for a renamed executable);
// returns the copy's full path.
std::wstring CopyOfProgram(const std::wstring& name);

// The class name and the text of a window ("" when it has none).
std::wstring ClassOf(HWND hwnd);
std::wstring TextOf(HWND hwnd);

// Top-level dialog windows (class "#32770") of process `pid` that are
// visible, in no particular order.
std::vector<HWND> DialogsOf(DWORD pid);

// Keyboard input through SendInput: key `vk` pressed and released with the
// given modifier keys held.
void PressKey(WORD vk, bool shift = false, bool ctrl = false, bool alt = false);
void KeyDown(WORD vk);
void KeyUp(WORD vk);
// Types digits, lower-case letters, '.', '-' and spaces with their keys.
void TypeText(const std::wstring& text);

// A left click with the real mouse at the centre of `hwnd`.
void ClickAt(HWND hwnd);

// One running Dravelin.exe (or a renamed copy). The process is ended in the
// destructor if it still runs.
class App {
 public:
  App() = default;
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  ~App();

  // Starts the program at `path` (default: Dravelin.exe beside the tests) and
  // waits until its calculator window is shown. Returns false, with a
  // reason in `error`, when it does not appear in time.
  bool Start(const std::wstring& path = {});

  // Only starts the program at `path`; returns false when it cannot start.
  bool Launch(const std::wstring& path);

  HWND Window() const { return m_window; }
  DWORD ProcessId() const { return m_process.dwProcessId; }
  DWORD ThreadId() const { return m_process.dwThreadId; }

  HWND Control(int id) const { return GetDlgItem(m_window, id); }
  std::wstring Text(int id) const { return TextOf(Control(id)); }
  void SetText(int id, const std::wstring& text) const;
  bool IsReadOnly(int id) const;
  bool IsChecked(int id) const;

  // The window that has the keyboard focus in the program's thread, and its
  // control id (0 when the focus is not on a control of the calculator).
  HWND Focus() const;
  int FocusId() const;
  // The program's active window.
  HWND Active() const;

  // Brings the calculator (or its active popup) to the foreground, so that
  // input reaches it.
  bool BringToFront() const;

  // Waits until the focus is on control `id`.
  bool WaitForFocus(int id) const;

  // Waits for a dialog of the program other than the calculator window, owned
  // by `owner` (default: the calculator), with the given caption; nullptr
  // when none appears in time.
  HWND WaitForDialog(const std::wstring& caption, HWND owner = nullptr) const;

  // The dialogs of the program other than the calculator window.
  std::vector<HWND> Popups() const;

  // The process has ended / waits until it ends.
  bool HasExited() const;
  bool WaitForExit() const;

  std::wstring error;

 private:
  PROCESS_INFORMATION m_process{};
  HWND m_window = nullptr;
};

// The texts of a message box: the window's text lines (its static controls
// other than the icon).
std::vector<std::wstring> MessageTexts(HWND box);

// Which standard icon a message box shows: IDI_EXCLAMATION, IDI_HAND,
// IDI_ASTERISK, IDI_QUESTION, or nullptr when none matches. Compares the
// pixels on screen with each standard icon drawn here.
LPCWSTR MessageIcon(HWND box);

// The program's icon (group IDI_APP of Dravelin.exe) at the standard large
// size, loaded here from the executable's resources.
HICON ProgramIcon();

// One control of a dialog template (DLGITEMTEMPLATEEX) as stored.
struct TemplateControl {
  std::wstring cls;  // "Button", "Edit", "Static" for their ordinals, else the stored name
  int id;
  std::wstring text;  // "" for a resource ordinal
  int x, y, cx, cy;   // dialog units
  DWORD style;
};

// A dialog template (DLGTEMPLATEEX) read back from an executable.
struct DialogTemplate {
  std::vector<BYTE> bytes;  // the resource as stored
  DWORD style = 0;
  int cx = 0;
  int cy = 0;
  std::wstring caption;
  std::vector<TemplateControl> controls;
};

// Reads dialog template `id` in `language` from the resources of the
// executable at `path` into `dialog`. Returns false, with a reason in
// `error`, when the template is missing or is no complete DLGTEMPLATEEX.
bool ReadDialogTemplate(const std::wstring& path, WORD id, LANGID language, DialogTemplate& dialog,
                        std::wstring& error);

// A hidden dialog of this process made from a template's header without its
// controls: MapDialogRect on it converts dialog units to pixels as the
// platform does for a window from that template.
class DialogUnits {
 public:
  explicit DialogUnits(const DialogTemplate& dialog);
  ~DialogUnits();
  DialogUnits(const DialogUnits&) = delete;
  DialogUnits& operator=(const DialogUnits&) = delete;

  bool Valid() const { return m_hwnd != nullptr; }

  // The pixel rectangle of a control at (x, y) of size (cx, cy) in dialog
  // units: position and size are each converted, as the platform creates
  // controls.
  RECT ToPixels(int x, int y, int cx, int cy) const;

 private:
  HWND m_hwnd = nullptr;
};

// Whether the icon control `iconStatic` shows `icon` on screen.
bool ShowsIcon(HWND iconStatic, HICON icon);

// Whether the caption of top-level window `window` shows `icon` drawn at the
// small icon size (a scaled copy of its large image).
bool CaptionShowsIcon(HWND window, HICON icon);

}  // namespace app_driver
