// A stand-in for the help viewer, built as winhlp32.exe in the folder of the
// program under test, where WinHelp looks for the viewer first. It answers
// WinHelp's request (WM_COPYDATA to the window of class "MS_WINHELP") by
// appending it to help-requests.txt beside itself as one line
// "<command> 0x<data> <help file>", refuses it, so that WinHelp reports
// failure, and ends.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The request block that WinHelp sends.
struct HelpRequest {
  WORD size;
  WORD command;
  LONG data;
  LONG reserved;
  WORD ofsFilename;
  WORD ofsData;
};

std::wstring LogPath() {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::wstring log(path, length);
  log.erase(log.find_last_of(L"\\/") + 1);
  return log + L"help-requests.txt";
}

void Record(const COPYDATASTRUCT& copy) {
  if (copy.lpData == nullptr || copy.cbData < sizeof(HelpRequest)) {
    return;
  }
  HelpRequest request;
  std::memcpy(&request, copy.lpData, sizeof request);
  std::string file;
  if (request.ofsFilename < copy.cbData) {
    const char* text = static_cast<const char*>(copy.lpData) + request.ofsFilename;
    file.assign(text, strnlen(text, copy.cbData - request.ofsFilename));
  }
  FILE* log = _wfopen(LogPath().c_str(), L"ab");
  if (log != nullptr) {
    std::fprintf(log, "%u 0x%lx %s\n", static_cast<unsigned>(request.command),
                 static_cast<unsigned long>(request.data), file.c_str());
    std::fclose(log);
  }
}

LRESULT CALLBACK ViewerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COPYDATA:
      Record(*reinterpret_cast<const COPYDATASTRUCT*>(lParam));
      PostQuitMessage(0);
      return FALSE;  // refused: WinHelp fails
    case WM_TIMER:
      PostQuitMessage(1);  // no request came
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = &ViewerProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"MS_WINHELP";
  RegisterClassW(&windowClass);
  HWND viewer = CreateWindowW(L"MS_WINHELP", L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                              instance, nullptr);
  SetTimer(viewer, 1, 30000, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
