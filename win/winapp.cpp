/*
 * Keeps a pointer to the one application object and runs the start-up around it. The object's
 * constructor publishes itself in g_app, through which the free functions reach its window,
 * resources and name, so they may be called only while it exists. Startup must come before
 * InitInstance, which builds library names from the module path stored there and may replace the
 * resource handle.
 */
#include <string_view>

#include "win/framework.h"
#include "win/shell_rules.h"

namespace {

CWinApp* g_app = nullptr;

constexpr wchar_t kHelpFailedMessage[] = L"Failed to launch help.";

}  // namespace

CWinApp* AfxGetApp() {
  return g_app;
}

CWnd* AfxGetMainWnd() {
  return g_app->m_pMainWnd;
}

HINSTANCE AfxGetResourceHandle() {
  return g_app->m_hResource;
}

void AfxMessageBox(LPCWSTR text) {
  HWND owner = nullptr;
  if (const CWnd* main = g_app->m_pMainWnd; main != nullptr && main->m_hWnd != nullptr) {
    // Owning the box by the last active popup puts it above an open dialog rather than behind it.
    // With no main window the owner stays null.
    owner = GetLastActivePopup(GetAncestor(main->m_hWnd, GA_ROOT));
  }
  MessageBoxW(owner, text, g_app->m_pszAppName, MB_OK | MB_ICONEXCLAMATION);
}

CWinApp::CWinApp() {
  g_app = this;
}

CWinApp::~CWinApp() {
  g_app = nullptr;
}

void CWinApp::Startup(HINSTANCE instance) {
  m_hResource = instance;
  const DWORD length = GetModuleFileNameW(instance, m_szModulePath, ARRAYSIZE(m_szModulePath));
  // GetModuleFileNameW returns 0 on failure and the full buffer size on truncation; both give an
  // empty path here.
  const std::wstring_view path(m_szModulePath, length < ARRAYSIZE(m_szModulePath) ? length : 0);
  shell_rules::JoinInto(m_szAppName, ARRAYSIZE(m_szAppName), shell_rules::AppNameOf(path), L"");
  shell_rules::SiblingPath(m_szHelpFilePath, ARRAYSIZE(m_szHelpFilePath), path, L".HLP");
}

BOOL CWinApp::InitInstance() {
  // For the user's and the system's user-interface language, then "LOC".
  const std::wstring_view path(m_szModulePath);
  // Array order is priority: user language, system language, then the fixed fallback. An entry
  // left empty is skipped below.
  wchar_t abbreviations[3][10] = {L"", L"", L"LOC"};
  const LANGID languages[] = {GetUserDefaultUILanguage(), GetSystemDefaultUILanguage()};
  for (int i = 0; i < 2; ++i) {
    GetLocaleInfoW(MAKELCID(languages[i], SORT_DEFAULT), LOCALE_SABBREVLANGNAME, abbreviations[i],
                   ARRAYSIZE(abbreviations[i]));
  }
  for (const wchar_t* abbreviation : abbreviations) {
    wchar_t suffix[16];
    wchar_t library[ARRAYSIZE(m_szModulePath)];
    if (abbreviation[0] != L'\0' && !path.empty() &&
        shell_rules::JoinInto(suffix, ARRAYSIZE(suffix), abbreviation, L".dll") &&
        shell_rules::SiblingPath(library, ARRAYSIZE(library), path, suffix)) {
      // "DEU", for example, gives the suffix "DEU.dll". The first library that loads wins; if none
      // does, m_hResource remains the instance set by Startup.
      if (HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_AS_DATAFILE);
          module != nullptr) {
        m_hResource = module;
        break;
      }
    }
  }
  return TRUE;
}

void CWinApp::OnHelp() {
  // Focus is usually on a child control, so the lookup climbs to its top-level window. A help ID
  // of 0 means no topic.
  const CWnd* focused = CWnd::FromHandlePermanent(GetAncestor(GetFocus(), GA_ROOT));
  if (focused == nullptr || focused->m_nIDHelp == 0) {
    return;
  }
  const HWND owner = m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr;
  if (!WinHelpW(owner, m_pszHelpFilePath, HELP_CONTEXT, kHelpContextBase + focused->m_nIDHelp)) {
    AfxMessageBox(kHelpFailedMessage);
  }
}

// The program's entry point: the framework's start-up around the one
// application object.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // The application object must already be constructed here, during static initialisation, because
  // the pointer is used unchecked.
  CWinApp* app = AfxGetApp();
  app->Startup(instance);
  app->InitInstance();
  return 0;
}
