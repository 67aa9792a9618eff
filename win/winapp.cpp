#include <string_view>

#include "win/framework.h"
#include "win/shell_rules.h"

namespace {

CWinApp* g_app = nullptr;

// The framework's string resource that would name the application.
constexpr UINT kAppTitleString = 0xE000;

constexpr wchar_t kHelpFailedMessage[] = L"Failed to launch help.";

}  // namespace

CWinApp* AfxGetApp() {
  return g_app;
}

CWnd* AfxGetMainWnd() {
  return g_app != nullptr ? g_app->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetResourceHandle() {
  if (g_app == nullptr) {
    return GetModuleHandleW(nullptr);
  }
  return g_app->m_hResource != nullptr ? g_app->m_hResource : g_app->m_hInstance;
}

int AfxMessageBox(LPCWSTR text, UINT type) {
  if (g_app == nullptr) {
    return MessageBoxW(nullptr, text, nullptr, type);
  }
  return g_app->DoMessageBox(text, type);
}

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCWSTR appName) : m_pszAppName(appName) {
  g_app = this;
}

CWinApp::~CWinApp() {
  if (g_app == this) {
    g_app = nullptr;
  }
}

void CWinApp::Startup(HINSTANCE instance) {
  m_hInstance = instance;
  m_hResource = instance;

  const DWORD length = GetModuleFileNameW(instance, m_szModulePath, ARRAYSIZE(m_szModulePath));
  const std::wstring_view path(m_szModulePath, length < ARRAYSIZE(m_szModulePath) ? length : 0);

  shell_rules::JoinInto(m_szExeName, ARRAYSIZE(m_szExeName), shell_rules::AppNameOf(path), L"");
  m_pszExeName = m_szExeName;

  if (m_pszAppName == nullptr) {
    // The application-title string when the program has one, else the
    // executable's name.
    if (LoadStringW(instance, kAppTitleString, m_szAppName, ARRAYSIZE(m_szAppName)) <= 0) {
      shell_rules::JoinInto(m_szAppName, ARRAYSIZE(m_szAppName), m_szExeName, L"");
    }
    m_pszAppName = m_szAppName;
  }

  shell_rules::SiblingPath(m_szHelpFilePath, ARRAYSIZE(m_szHelpFilePath), path, L".HLP");
  m_pszHelpFilePath = m_szHelpFilePath;
}

BOOL CWinApp::InitInstance() {
  // A resource library beside the executable: for the user's and the
  // system's user-interface language, then the language-neutral "LOC".
  const std::wstring_view path(m_szModulePath);
  const LANGID languages[] = {GetUserDefaultUILanguage(), GetSystemDefaultUILanguage()};
  wchar_t suffix[16];
  wchar_t library[ARRAYSIZE(m_szModulePath)];
  for (int attempt = 0; attempt <= static_cast<int>(ARRAYSIZE(languages)); ++attempt) {
    wchar_t abbreviation[10] = L"LOC";
    if (attempt < static_cast<int>(ARRAYSIZE(languages)) &&
        GetLocaleInfoW(MAKELCID(languages[attempt], SORT_DEFAULT), LOCALE_SABBREVLANGNAME,
                       abbreviation, ARRAYSIZE(abbreviation)) <= 0) {
      continue;
    }
    if (!path.empty() && shell_rules::JoinInto(suffix, ARRAYSIZE(suffix), abbreviation, L".dll") &&
        shell_rules::SiblingPath(library, ARRAYSIZE(library), path, suffix)) {
      if (HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_AS_DATAFILE);
          module != nullptr) {
        m_hResource = module;
        break;
      }
    }
  }
  return TRUE;
}

int CWinApp::ExitInstance() {
  return 0;
}

void CWinApp::SetRegistryKey(LPCWSTR key) {
  m_pszRegistryKey = key;
  m_pszProfileName = m_pszAppName;
}

int CWinApp::DoMessageBox(LPCWSTR prompt, UINT type) {
  HWND owner = nullptr;
  if (m_pMainWnd != nullptr && m_pMainWnd->m_hWnd != nullptr) {
    owner = GetAncestor(m_pMainWnd->m_hWnd, GA_ROOT);
    if (HWND popup = GetLastActivePopup(owner); popup != nullptr) {
      owner = popup;
    }
  }
  if ((type & MB_ICONMASK) == 0) {
    const UINT buttons = type & MB_TYPEMASK;
    if (buttons == MB_OK || buttons == MB_OKCANCEL) {
      type |= MB_ICONEXCLAMATION;
    }
  }
  return MessageBoxW(owner, prompt, m_pszAppName, type);
}

void CWinApp::OnHelp() {
  // The help context of the dialog that holds the focus.
  DWORD context = 0;
  for (HWND hwnd = GetFocus(); hwnd != nullptr && context == 0; hwnd = GetParent(hwnd)) {
    if (CWnd* wnd = CWnd::FromHandlePermanent(hwnd); wnd != nullptr && wnd->m_nIDHelp != 0) {
      context = kHelpContextBase + wnd->m_nIDHelp;
    }
  }
  if (context == 0) {
    return;
  }
  HWND owner = m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr;
  if (!WinHelpW(owner, m_pszHelpFilePath, HELP_CONTEXT, context)) {
    AfxMessageBox(kHelpFailedMessage);
  }
}

// The program's entry point: the framework's start-up around the one
// application object.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) {
    return 1;
  }
  app->Startup(instance);
  app->InitInstance();
  return app->ExitInstance();
}
