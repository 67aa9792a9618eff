// The program's own small application framework over Win32: an application
// object with its start-up, windows with message maps and command routing,
// modal dialogs from templates with a modal loop of their own, an edit
// control wrapper, a paint device context and the data exchange hook.
// Only what the calculator and its About box use is here.
#pragma once

#include <windows.h>

class CCmdTarget;

// The framework's help command, sent to the main window when F1 is pressed.
#define ID_HELP 0xE146

// Dialogs answer the help command with this base plus their template id.
inline constexpr DWORD kHelpContextBase = 0x20000;

// ---------------------------------------------------------------------------
// Message maps

// One entry of a message map. For WM_COMMAND it matches a notification code
// and a range of command ids; for any other message only the message.
struct MessageMapEntry {
  UINT message;
  UINT code;
  UINT firstId;
  UINT lastId;
  // Calls the handler on `target`, which is an object of the map's class.
  LRESULT (*handler)(CCmdTarget& target, WPARAM wParam, LPARAM lParam);
};

// A class's message map: its entries (ended by an entry without handler)
// and the map of its base class, searched when no entry matches.
struct MessageMap {
  const MessageMap* (*base)();
  const MessageMapEntry* entries;
};

// clang-format off

// In a class body: declares the class's message map.
#define DECLARE_MESSAGE_MAP()                     \
 protected:                                       \
  static const MessageMap* GetThisMessageMap();   \
  const MessageMap* GetMessageMap() const override;

// In a source file: defines the map of `theClass`, whose base map is that of
// `baseClass`; entries follow, then END_MESSAGE_MAP().
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
  const MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); }  \
  const MessageMap* theClass::GetThisMessageMap() {                                  \
    using ThisClass [[maybe_unused]] = theClass;                                     \
    using TheBaseClass = baseClass;                                                  \
    static const MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                           \
        {0, 0, 0, 0, nullptr}};                                                     \
    static const MessageMap map = {&TheBaseClass::GetThisMessageMap, entries};      \
    return &map;                                                                    \
  }

// The object that an entry's handler runs on.
#define DRAVELIN_MAP_TARGET static_cast<ThisClass&>(target)

// WM_COMMAND with notification code `code` from any id of first..last;
// handler: void fn(UINT id).
#define ON_CONTROL_RANGE(code, first, last, fn)                                     \
  {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(first),                   \
   static_cast<UINT>(last), [](CCmdTarget& target, WPARAM wParam, LPARAM) {         \
     DRAVELIN_MAP_TARGET.fn(LOWORD(wParam));                                        \
     return LRESULT{0};                                                             \
   }},

// WM_COMMAND with notification code `code` from control `id`; handler: void fn().
#define ON_CONTROL(code, id, fn)                                                    \
  {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id),                      \
   static_cast<UINT>(id), [](CCmdTarget& target, WPARAM, LPARAM) {                  \
     DRAVELIN_MAP_TARGET.fn();                                                      \
     return LRESULT{0};                                                             \
   }},

// A command (a menu item, an accelerator or a button click); handler: void fn().
#define ON_COMMAND(id, fn) ON_CONTROL(0, id, fn)
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)

// Any message; handler: LRESULT fn(WPARAM, LPARAM).
#define ON_MESSAGE(message, fn)                                                     \
  {static_cast<UINT>(message), 0, 0, 0,                                             \
   [](CCmdTarget& target, WPARAM wParam, LPARAM lParam) -> LRESULT {                \
     return DRAVELIN_MAP_TARGET.fn(wParam, lParam);                                 \
   }},

// WM_SYSCOMMAND; handler: void OnSysCommand(UINT command, LPARAM lParam).
#define ON_WM_SYSCOMMAND()                                                          \
  {WM_SYSCOMMAND, 0, 0, 0, [](CCmdTarget& target, WPARAM wParam, LPARAM lParam) {   \
     DRAVELIN_MAP_TARGET.OnSysCommand(static_cast<UINT>(wParam), lParam);           \
     return LRESULT{0};                                                             \
   }},

// WM_PAINT; handler: void OnPaint().
#define ON_WM_PAINT()                                                               \
  {WM_PAINT, 0, 0, 0, [](CCmdTarget& target, WPARAM, LPARAM) {                      \
     DRAVELIN_MAP_TARGET.OnPaint();                                                 \
     return LRESULT{0};                                                             \
   }},

// WM_QUERYDRAGICON; handler: HCURSOR OnQueryDragIcon().
#define ON_WM_QUERYDRAGICON()                                                       \
  {WM_QUERYDRAGICON, 0, 0, 0, [](CCmdTarget& target, WPARAM, LPARAM) {              \
     return reinterpret_cast<LRESULT>(DRAVELIN_MAP_TARGET.OnQueryDragIcon());       \
   }},

// clang-format on

// ---------------------------------------------------------------------------
// Command targets and windows

// An object that receives messages and commands through its message map.
class CCmdTarget {
 public:
  CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;
  virtual ~CCmdTarget() = default;

  // Runs the handler that this object's map (or a base class's map) has for
  // the command `id` with notification `code`; returns whether there was one.
  virtual BOOL OnCmdMsg(UINT id, UINT code);

 protected:
  virtual const MessageMap* GetMessageMap() const { return GetThisMessageMap(); }
  static const MessageMap* GetThisMessageMap();

  // The first entry of this object's maps, most derived first, that matches
  // `message` (and, for WM_COMMAND, `code` and `id`); nullptr when none.
  const MessageMapEntry* FindEntry(UINT message, UINT code, UINT id) const;
};

class CDataExchange;

// A window object attached to a window handle. Attached objects are found
// from their handle (FromHandlePermanent); messages reach them through their
// message map, and messages that no entry takes get the window's default
// processing. The object must outlive its window; it lets go of the window
// when the window is destroyed.
class CWnd : public CCmdTarget {
 public:
  // The window handle; nullptr while no window is attached.
  HWND m_hWnd = nullptr;

  // The help id of the window: the help command asks for the context
  // kHelpContextBase plus the help id of the top-level window that holds the
  // focus. A dialog's is its template id; 0 for a window without help.
  UINT m_nIDHelp = 0;

  // The object attached to `hwnd`, or nullptr.
  static CWnd* FromHandlePermanent(HWND hwnd);

  // Attaches this object to an existing control and routes the control's
  // messages through this object (its original procedure does the default
  // processing). Fails when this object is attached already or the control
  // has an object.
  BOOL SubclassWindow(HWND hwnd);

  // Gives `msg`, a queued message for this window or one of its children,
  // to this object before it is translated and dispatched; returns TRUE when
  // the message has been dealt with and must not be dispatched. The default
  // returns FALSE.
  virtual BOOL PreTranslateMessage(MSG* msg);

  // Runs DoDataExchange in the given direction (TRUE: controls into the
  // object's data); returns FALSE when the exchange failed.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  // Starts (true) or lifts (false) the hold on the WM_COMMAND notifications
  // that this window's own controls send it: while held they are dropped.
  // Returns whether a hold was in force before.
  bool HoldControlNotifications(bool hold);

 protected:
  // The exchange between the object's data and its controls; the default
  // exchanges nothing.
  virtual void DoDataExchange(CDataExchange* dx);

  // Asks for the window's default processing of the message being handled,
  // done once its handler has returned.
  void Default();

  // Default handlers that message maps of derived classes may call.
  void OnSysCommand(UINT command, LPARAM lParam);
  void OnPaint();

  // Attaches this object to `hwnd` (found through FromHandlePermanent
  // from then on) or lets it go.
  void Attach(HWND hwnd);
  void Detach();

  // Runs the map's handler for one message: held control notifications are
  // dropped, commands are routed through OnCmdMsg. Returns whether a handler
  // took the message without asking for Default(), with its result in
  // `result`.
  bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

 private:
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  WNDPROC m_pfnSuper = nullptr;  // a subclassed control's own procedure
  bool m_bNotificationsHeld = false;
  bool* m_pDefaultWanted = nullptr;  // set by Default() for the message being handled
};

// The wrapper of an edit control.
class CEdit : public CWnd {};

// The device context of a WM_PAINT: BeginPaint on construction, EndPaint on
// destruction.
class CPaintDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC();
  CPaintDC(const CPaintDC&) = delete;
  CPaintDC& operator=(const CPaintDC&) = delete;

  HDC m_hDC;

 private:
  HWND m_hWnd;
  PAINTSTRUCT m_ps;
};

// One run of DoDataExchange: its direction, and whether an item failed.
class CDataExchange {
 public:
  explicit CDataExchange(BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate) {}

  // Marks the exchange as failed. The failing item has already reported the
  // failure and placed the focus.
  void Fail() { m_bFailed = true; }

  BOOL m_bSaveAndValidate;
  bool m_bFailed = false;
};

// ---------------------------------------------------------------------------
// Dialogs

// A modal dialog from a dialog template of the application's resources,
// owned by the application's main window (unless it is that window).
class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId);

  // Creates the dialog, disables its owner, runs the modal loop until
  // EndDialog, re-enables and reactivates the owner and destroys the
  // dialog. Returns the EndDialog result, or -1 when the template is missing,
  // the window cannot be created or the loop met WM_QUIT.
  INT_PTR DoModal();

  // Ends the modal loop with `result`; the window is destroyed by DoModal.
  void EndDialog(int result);

  // Keyboard and mouse messages for the dialog and its controls go to the
  // dialog manager (IsDialogMessage): tab order, default button, Enter and
  // Escape.
  BOOL PreTranslateMessage(MSG* msg) override;

  // WM_INITDIALOG: the first exchange in the load direction; when it fails
  // the dialog ends with -1. Returns TRUE: the dialog manager focuses the
  // first tab stop.
  virtual BOOL OnInitDialog();

  // The dialog's map, then, for a command that none of its entries takes,
  // the application's map.
  BOOL OnCmdMsg(UINT id, UINT code) override;

 protected:
  // IDOK: a save exchange, then ends the dialog with IDOK if it succeeded.
  void OnOK();
  // IDCANCEL: ends the dialog with IDCANCEL.
  void OnCancel();
  // WM_HELP from F1 without Shift, Ctrl or Alt: sends ID_HELP to the
  // application's main window.
  LRESULT OnHelpInfo(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // Centres the dialog over its owner when the owner is visible and not
  // minimised, else on the work area of the owner's monitor (the primary
  // monitor without owner), keeping it inside that work area.
  void CenterWindow();

  UINT m_nIDTemplate;
  // Whether the template asks the framework to centre the dialog: position
  // 0, 0 and none of DS_CENTER, DS_CENTERMOUSE and DS_ABSALIGN.
  bool m_bAutoCenter = false;
  bool m_bModalEnded = false;
  INT_PTR m_nModalResult = -1;
};

// ---------------------------------------------------------------------------
// The application

// The one application object. Constructing it registers it; the program's
// entry point calls Startup, then InitInstance, and ends with exit code 0.
class CWinApp : public CCmdTarget {
 public:
  CWinApp();
  ~CWinApp() override;

  // Start-up of the framework: the application's name is the executable's
  // file name without extension, the help file is named like the executable
  // with the extension ".HLP", and resources come from the executable.
  void Startup(HINSTANCE instance);

  // The application's start-up. The base looks beside the executable for a
  // resource library named like it with the user's three-letter language
  // abbreviation or "LOC" and ".dll" appended ("DravelinENU.dll",
  // "DravelinLOC.dll"), and takes the resources from the first that loads.
  // The program ends when InitInstance returns; its result is not used.
  virtual BOOL InitInstance();

  // ID_HELP: asks WinHelp, owned by the main window, for the help file with
  // the help context of the dialog that holds the focus; "Failed to launch
  // help." when it fails.
  void OnHelp();

  LPCWSTR m_pszAppName = m_szAppName;
  LPCWSTR m_pszHelpFilePath = m_szHelpFilePath;
  // Where dialogs, strings and icons are loaded from.
  HINSTANCE m_hResource = nullptr;
  CWnd* m_pMainWnd = nullptr;

 private:
  WCHAR m_szModulePath[MAX_PATH * 4] = {};
  WCHAR m_szAppName[MAX_PATH] = {};
  WCHAR m_szHelpFilePath[MAX_PATH * 4] = {};
};

// The application object; nullptr before it is constructed.
CWinApp* AfxGetApp();
// The application's main window object, or nullptr.
CWnd* AfxGetMainWnd();
// Where the application's resources are loaded from.
HINSTANCE AfxGetResourceHandle();
// Shows `text` in a message box with an OK button and the exclamation icon,
// captioned with the application's name and owned by the main window (or the
// popup last active over it); returns when the user has closed it.
void AfxMessageBox(LPCWSTR text);
