// Dravelin.exe as a user meets it: the real program under test, started for
// each test, driven from outside with real keyboard and mouse input.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/field_ids.h"
#include "tests/win/app_driver.h"
#include "win/resource.h"

namespace {

using namespace app_driver;

std::string Narrow(const std::wstring& text) {
  return std::string(text.begin(), text.end());
}

// The calculator's template as the executable at `path` holds it; fails the
// test when it cannot be read.
DialogTemplate CalculatorTemplate(const std::wstring& path = OwnFolder() + L"Dravelin.exe") {
  DialogTemplate calculator;
  std::wstring error;
  EXPECT_TRUE(ReadDialogTemplate(path, IDD_CALCULATOR,
                                 MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), calculator,
                                 error))
      << Narrow(error);
  return calculator;
}

// Read-only state of the Kbps, Day, Hour, Minute, GB and MB fields
// (IDC_BITRATE to IDC_SIZE_MB), one letter each: 'e' editable, 'r' read-only.
std::string InputStates(const App& app) {
  std::string states;
  for (int id = IDC_BITRATE; id <= IDC_SIZE_MB; ++id) {
    states += app.IsReadOnly(id) ? 'r' : 'e';
  }
  return states;
}

std::string DescribePointer() {
  POINT at;
  GetCursorPos(&at);
  HWND under = WindowFromPoint(at);
  return " (pointer at " + std::to_string(at.x) + "," + std::to_string(at.y) + " over " +
         std::to_string(GetDlgCtrlID(under)) + " " + Narrow(ClassOf(under)) + ")";
}

// Types a marker digit into field `id`, which must have the focus with its
// text selected: once the marker shows, every input and posted message
// before it has been handled by the calculator window itself, not by a box
// that it opened.
void ExpectNoPopupAfterInput(const App& app, int id) {
  TypeText(L"7");
  HWND popup = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    if (!app.Popups().empty()) {
      popup = app.Popups().front();
      return true;
    }
    return app.Text(id) == L"7";
  }));
  EXPECT_EQ(popup, nullptr) << "a box opened: " << Narrow(TextOf(popup));
}

class CalculatorTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(app.Start()) << Narrow(app.error); }

  // A real click on control `id`; waits until it has the focus, so that
  // everything the click does before it reaches the control has been done.
  void Click(int id) {
    ASSERT_TRUE(app.BringToFront());
    ClickAt(app.Control(id));
    ASSERT_TRUE(app.WaitForFocus(id))
        << "click on " << id << ", focus on " << app.FocusId() << DescribePointer();
  }

  // Clicks field `id` and types `text` over its whole text.
  void Enter(int id, const std::wstring& text) {
    Click(id);
    PressKey(VK_HOME);
    PressKey(VK_END, /*shift=*/true);
    TypeText(text);
    ASSERT_TRUE(WaitUntil([&] { return app.Text(id) == text; }))
        << "typing into " << id << " gave " << Narrow(app.Text(id));
  }

  App app;
};

// ---------------------------------------------------------------------------
// Layout

TEST_F(CalculatorTest, ControlsFollowTheTemplate) {
  const DialogTemplate calculator = CalculatorTemplate();
  ASSERT_FALSE(calculator.controls.empty());
  const HWND window = app.Window();
  EXPECT_EQ(TextOf(window), calculator.caption);
  const DialogUnits units(calculator);
  ASSERT_TRUE(units.Valid());

  // Template size = client size.
  RECT client;
  GetClientRect(window, &client);
  const RECT size = units.ToPixels(0, 0, calculator.cx, calculator.cy);
  EXPECT_EQ(client.right, size.right);
  EXPECT_EQ(client.bottom, size.bottom);

  HWND control = GetWindow(window, GW_CHILD);
  for (const TemplateControl& row : calculator.controls) {
    SCOPED_TRACE(testing::Message() << "control " << row.id << " \"" << Narrow(row.text) << "\"");
    ASSERT_NE(control, nullptr) << "fewer controls than the template";
    EXPECT_EQ(ClassOf(control), row.cls);
    EXPECT_EQ(GetDlgCtrlID(control), row.id);
    const bool edit = row.cls == L"Edit";
    if (!edit) {
      EXPECT_EQ(TextOf(control), row.text);
    }
    // The platform draws the edit border itself (WS_BORDER may become a
    // client edge), and OK is the default button while the focus is not on
    // another push button.
    DWORD style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
    DWORD expected = row.style | WS_CHILD | WS_VISIBLE;
    if (edit) {
      style &= ~(WS_BORDER | ES_READONLY);
      expected &= ~(WS_BORDER | ES_READONLY);
    }
    EXPECT_EQ(style, expected) << std::hex << "style " << style << ", expected " << expected;

    RECT rect;
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    const RECT want = units.ToPixels(row.x, row.y, row.cx, row.cy);
    EXPECT_EQ(rect.left, want.left);
    EXPECT_EQ(rect.top, want.top);
    EXPECT_EQ(rect.right, want.right);
    EXPECT_EQ(rect.bottom, want.bottom);
    control = GetWindow(control, GW_HWNDNEXT);
  }
  EXPECT_EQ(control, nullptr) << "more controls than the template";
}

TEST_F(CalculatorTest, OpensCentredOnTheWorkArea) {
  RECT area;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
  RECT rect;
  GetWindowRect(app.Window(), &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  EXPECT_EQ(rect.left, (area.left + area.right) / 2 - width / 2);
  EXPECT_EQ(rect.top, (area.top + area.bottom) / 2 - height / 2);
}

TEST_F(CalculatorTest, StartsInRecordSizeWithStartValues) {
  EXPECT_TRUE(app.IsChecked(IDC_MODE_SIZE));
  EXPECT_FALSE(app.IsChecked(IDC_MODE_TIME));
  EXPECT_FALSE(app.IsChecked(IDC_MODE_BITRATE));
  for (int id = IDC_BITRATE; id <= IDC_HDD_1000G; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(app.Text(id), id == IDC_CHANNELS ? L"1" : L"0");
    const bool readOnly = id == IDC_SIZE_GB || id == IDC_SIZE_MB || id >= IDC_HDD_160G;
    EXPECT_EQ(app.IsReadOnly(id), readOnly);
  }
  EXPECT_EQ(app.FocusId(), IDOK);
}

TEST_F(CalculatorTest, CaptionShowsTheApplicationIcon) {
  // The large icon serves as the small one too: the caption shows it scaled.
  const HICON icon = ProgramIcon();
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return CaptionShowsIcon(app.Window(), icon); }));
}

// ---------------------------------------------------------------------------
// Keyboard

TEST_F(CalculatorTest, TabWalksTheTabStopsInTemplateOrder) {
  std::vector<int> stops;  // the ids of the template's tab stops, in template order
  for (const TemplateControl& control : CalculatorTemplate().controls) {
    if ((control.style & WS_TABSTOP) != 0) {
      stops.push_back(control.id);
    }
  }
  ASSERT_GE(stops.size(), 3u);
  ASSERT_TRUE(app.WaitForFocus(stops.front())) << "the first tab stop starts with the focus";
  ASSERT_TRUE(app.BringToFront());
  // Forward round all of them to the second one again.
  for (std::size_t step = 1; step <= stops.size() + 1; ++step) {
    const int id = stops[step % stops.size()];
    PressKey(VK_TAB);
    ASSERT_TRUE(app.WaitForFocus(id))
        << "Tab should reach " << id << ", focus on " << app.FocusId();
  }
  // Backward from the second: the first, then the last two.
  for (std::size_t step = 0; step < 3; ++step) {
    const int id = stops[(stops.size() - step) % stops.size()];
    PressKey(VK_TAB, /*shift=*/true);
    ASSERT_TRUE(app.WaitForFocus(id))
        << "Shift+Tab should reach " << id << ", focus on " << app.FocusId();
  }
}

// One user action on the window and the read-only states of the fields
// IDC_BITRATE to IDC_SIZE_MB that follow ('e' editable, 'r' read-only, in id
// order).
struct Step {
  enum Kind { Click, Tab, ShiftTab } kind;
  int id;  // the control clicked, or the control that Tab moves the focus to
  const char* states;
};

class EnteringFieldsTest : public CalculatorTest {
 protected:
  void Run(const Step* steps, std::size_t count) {
    ASSERT_EQ(InputStates(app), "eeeerr");
    for (std::size_t i = 0; i < count; ++i) {
      const Step& step = steps[i];
      SCOPED_TRACE(testing::Message() << "step " << i + 1 << ": " << step.id);
      if (step.kind == Step::Click) {
        ASSERT_NO_FATAL_FAILURE(Click(step.id));
      } else {
        PressKey(VK_TAB, step.kind == Step::ShiftTab);
        ASSERT_TRUE(app.WaitForFocus(step.id)) << "focus on " << app.FocusId();
      }
      // A click reaches the controller before the control takes the focus;
      // a radio's command and a Tab release come after it.
      ASSERT_TRUE(WaitUntil([&] { return InputStates(app) == step.states; }))
          << "states " << InputStates(app) << ", expected " << step.states;
    }
  }
};

TEST_F(EnteringFieldsTest, ClicksEnterTheFieldsOfTheGroupsThatTheModeUses) {
  // clang-format off
  const Step steps[] = {
      {Step::Click, IDC_HOURS,        "ererrr"},  // Hour becomes the duration input
      {Step::Click, IDC_MINUTES,      "errerr"},  // a read-only field entered becomes editable
      {Step::Click, IDC_SIZE_GB,      "errerr"},  // size fields do not react in Record Size
      {Step::Click, IDC_SIZE_MB,      "errerr"},
      {Step::Click, IDC_BITRATE,      "errerr"},  // never an entered field
      {Step::Click, IDC_MODE_SIZE,    "eeeerr"},  // the checked radio opens the groups again
      {Step::Click, IDC_MODE_TIME,    "errree"},
      {Step::Click, IDC_DAYS,         "errree"},  // durations do not react in Record Time
      {Step::Click, IDC_SIZE_MB,      "errrre"},
      {Step::Click, IDC_MODE_BITRATE, "reeeee"},  // both groups open, sources kept
      {Step::Click, IDC_HOURS,        "rreree"},
      {Step::Click, IDC_BITRATE,      "rreree"},  // read-only Kbps stays read-only
      {Step::Click, IDC_CHANNELS,     "rreree"},
      {Step::Click, IDC_HDD_160G,     "rreree"},
      {Step::Click, IDC_SIZE_GB,      "rrerer"},
      {Step::Click, IDC_DAYS,         "rerrer"},
  };
  // clang-format on
  Run(steps, std::size(steps));
}

TEST_F(EnteringFieldsTest, TabReleaseEntersTheFieldThatTheFocusMovedInto) {
  // clang-format off
  const Step steps[] = {
      {Step::Click,    IDC_BITRATE,      "eeeerr"},
      {Step::Tab,      IDC_DAYS,         "eerrrr"},
      {Step::Tab,      IDC_HOURS,        "ererrr"},  // read-only until its release
      {Step::ShiftTab, IDC_DAYS,         "eerrrr"},  // Shift+Tab counts like Tab
      {Step::Tab,      IDC_HOURS,        "ererrr"},
      {Step::Tab,      IDC_MINUTES,      "errerr"},
      {Step::Tab,      IDC_SIZE_GB,      "errerr"},  // size fields do not react in Record Size
      {Step::Tab,      IDC_SIZE_MB,      "errerr"},
      {Step::Click,    IDC_MODE_TIME,    "errree"},
      {Step::Click,    IDC_MINUTES,      "errree"},
      {Step::Tab,      IDC_SIZE_GB,      "errrer"},
      {Step::Tab,      IDC_SIZE_MB,      "errrre"},
      {Step::ShiftTab, IDC_SIZE_GB,      "errrer"},
      {Step::Click,    IDC_MODE_BITRATE, "reeeee"},
      {Step::Click,    IDC_BITRATE,      "reeeee"},
      {Step::Tab,      IDC_DAYS,         "rerree"},
      {Step::Tab,      IDC_HOURS,        "rreree"},
      {Step::Tab,      IDC_MINUTES,      "rrreee"},
      {Step::Tab,      IDC_SIZE_GB,      "rrreer"},
      {Step::Tab,      IDC_SIZE_MB,      "rrrere"},
  };
  // clang-format on
  Run(steps, std::size(steps));
}

// ---------------------------------------------------------------------------
// Calculating

TEST_F(CalculatorTest, OkCalculatesTheWorkedExampleAndStaysOpen) {
  ASSERT_NO_FATAL_FAILURE(Click(IDC_DAYS));
  ASSERT_EQ(InputStates(app), "eerrrr");
  ASSERT_NO_FATAL_FAILURE(Enter(IDC_DAYS, L"30"));
  ASSERT_NO_FATAL_FAILURE(Enter(IDC_BITRATE, L"512.0"));
  ASSERT_NO_FATAL_FAILURE(Enter(IDC_CHANNELS, L"4"));
  ASSERT_NO_FATAL_FAILURE(Click(IDOK));
  ASSERT_TRUE(WaitUntil([&] { return app.Text(IDC_SIZE_MB) == L"648000"; }))
      << "MB shows " << Narrow(app.Text(IDC_SIZE_MB));
  EXPECT_EQ(app.Text(IDC_SIZE_GB), L"632.813");
  EXPECT_EQ(app.Text(IDC_HDD_160G), L"3.95508");
  EXPECT_EQ(app.Text(IDC_BITRATE), L"512");  // shown as the record holds it
  EXPECT_EQ(app.Text(IDC_DAYS), L"30");
  EXPECT_EQ(app.Text(IDC_CHANNELS), L"4");
  EXPECT_TRUE(app.IsChecked(IDC_MODE_SIZE));
  EXPECT_EQ(InputStates(app), "eerrrr");  // OK changes no read-only state
  EXPECT_FALSE(app.HasExited());
  EXPECT_TRUE(app.Popups().empty());
}

TEST_F(CalculatorTest, EnterCalculatesWithTheFocusInAField) {
  ASSERT_NO_FATAL_FAILURE(Click(IDC_DAYS));
  ASSERT_NO_FATAL_FAILURE(Enter(IDC_DAYS, L"30"));
  ASSERT_NO_FATAL_FAILURE(Enter(IDC_BITRATE, L"512"));
  ASSERT_NO_FATAL_FAILURE(Enter(IDC_CHANNELS, L"4"));
  PressKey(VK_RETURN);
  ASSERT_TRUE(WaitUntil([&] { return app.Text(IDC_SIZE_MB) == L"648000"; }));
  EXPECT_EQ(app.Text(IDC_HDD_160G), L"3.95508");
  EXPECT_FALSE(app.HasExited());
}

TEST_F(CalculatorTest, TextThatIsNotANumberIsReportedOnceAndKeepsEveryText) {
  ASSERT_NO_FATAL_FAILURE(Click(IDC_DAYS));
  ASSERT_NO_FATAL_FAILURE(Enter(IDC_DAYS, L"30"));
  ASSERT_NO_FATAL_FAILURE(Enter(IDC_CHANNELS, L"4"));
  ASSERT_NO_FATAL_FAILURE(Enter(IDC_BITRATE, L"abc"));
  PressKey(VK_RETURN);

  const HWND box = app.WaitForDialog(L"Dravelin");
  ASSERT_NE(box, nullptr) << "no message box captioned Dravelin";
  EXPECT_EQ(MessageTexts(box), std::vector<std::wstring>{L"Enter a number."});
  EXPECT_FALSE(IsWindowEnabled(app.Window())) << "the box is modal to the calculator";
  LPCWSTR icon = nullptr;
  EXPECT_TRUE(WaitUntil([&] { return (icon = MessageIcon(box)) == IDI_EXCLAMATION; }))
      << "the box shows no exclamation icon";

  PressKey(VK_RETURN);  // the box's OK
  ASSERT_TRUE(WaitUntil([&] {
    return app.Popups().empty() && IsWindowEnabled(app.Window()) && app.FocusId() == IDC_BITRATE;
  }));
  // The field that was not a number has the focus with its whole text selected.
  const auto selection =
      static_cast<DWORD>(SendMessageW(app.Control(IDC_BITRATE), EM_GETSEL, 0, 0));
  EXPECT_EQ(LOWORD(selection), 0);
  EXPECT_EQ(HIWORD(selection), 3);
  // Nothing was calculated and no text changed.
  EXPECT_EQ(app.Text(IDC_DAYS), L"30");
  EXPECT_EQ(app.Text(IDC_CHANNELS), L"4");
  EXPECT_EQ(app.Text(IDC_SIZE_MB), L"0");
  EXPECT_EQ(app.Text(IDC_HDD_160G), L"0");
  // No second box: the next key reaches the field.
  ExpectNoPopupAfterInput(app, IDC_BITRATE);
  EXPECT_EQ(app.Text(IDC_DAYS), L"30");
}

TEST(RenamedProgram, MessageBoxCaptionIsTheExecutableName) {
  const std::wstring copy = CopyOfProgram(L"Storage.exe");
  {
    App app;
    ASSERT_TRUE(app.Start(copy)) << Narrow(app.error);
    EXPECT_EQ(TextOf(app.Window()), CalculatorTemplate(copy).caption);
    app.SetText(IDC_CHANNELS, L"x");
    ASSERT_TRUE(app.BringToFront());
    PressKey(VK_RETURN);
    const HWND box = app.WaitForDialog(L"Storage");
    ASSERT_NE(box, nullptr) << "no message box captioned Storage";
    EXPECT_EQ(MessageTexts(box), std::vector<std::wstring>{L"Enter a number."});
    PressKey(VK_RETURN);
    ASSERT_TRUE(app.WaitForFocus(IDC_CHANNELS));
  }
  DeleteFileW(copy.c_str());
}

// ---------------------------------------------------------------------------
// About box

TEST_F(CalculatorTest, SystemMenuOpensTheAboutBoxOverTheCalculator) {
  ASSERT_NO_FATAL_FAILURE(Enter(IDC_BITRATE, L"512"));
  ASSERT_TRUE(app.BringToFront());
  PressKey(VK_SPACE, false, false, /*alt=*/true);  // the system menu
  PressKey(VK_UP);                                 // its last item
  PressKey(VK_RETURN);                             // "&About Dravelin..."
  const HWND about = app.WaitForDialog(L"About Dravelin");
  ASSERT_NE(about, nullptr);
  EXPECT_FALSE(IsWindowEnabled(app.Window()));

  std::vector<std::wstring> texts = MessageTexts(about);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], L"Yendrim, Version 1.0");
  EXPECT_FALSE(texts[1].empty());
  HWND iconControl = GetWindow(about, GW_CHILD);  // the first control
  EXPECT_TRUE(WaitUntil([&] { return ShowsIcon(iconControl, ProgramIcon()); }))
      << "the About box does not show the application icon";
  EXPECT_TRUE(WaitUntil(
      [&] { return GetDlgCtrlID(app.Focus()) == IDOK && GetParent(app.Focus()) == about; }));

  // Centred over the calculator window.
  RECT outer;
  RECT inner;
  GetWindowRect(app.Window(), &outer);
  GetWindowRect(about, &inner);
  EXPECT_EQ(inner.left, (outer.left + outer.right) / 2 - (inner.right - inner.left) / 2);
  EXPECT_EQ(inner.top, (outer.top + outer.bottom) / 2 - (inner.bottom - inner.top) / 2);

  // A click on the calculator while the box is open has no effect: had it
  // reached the Day field, Hour and Minute would be read-only.
  ClickAt(app.Control(IDC_DAYS));
  PressKey(VK_RETURN);  // the About box's OK
  ASSERT_TRUE(WaitUntil([&] { return app.Popups().empty() && IsWindowEnabled(app.Window()); }));
  EXPECT_EQ(InputStates(app), "eeeerr");
  EXPECT_EQ(app.Text(IDC_BITRATE), L"512");
  EXPECT_TRUE(WaitUntil([&] { return app.Active() == app.Window(); }));
}

TEST_F(CalculatorTest, AboutCommandKeepsOnlyTheHighBitsAndClosesWithEscape) {
  // 0x0020 is no About command: the keys typed after it reach the field.
  ASSERT_NO_FATAL_FAILURE(Click(IDC_BITRATE));
  PressKey(VK_HOME);
  PressKey(VK_END, true);
  PostMessageW(app.Window(), WM_SYSCOMMAND, 0x0020, 0);
  ExpectNoPopupAfterInput(app, IDC_BITRATE);

  // 0x0017 is: the low four bits belong to the system.
  PostMessageW(app.Window(), WM_SYSCOMMAND, 0x0017, 0);
  const HWND about = app.WaitForDialog(L"About Dravelin");
  ASSERT_NE(about, nullptr);
  ASSERT_TRUE(app.BringToFront());
  PressKey(VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return app.Popups().empty() && IsWindowEnabled(app.Window()); }));
  EXPECT_FALSE(app.HasExited());

  // Its close box ends it too.
  PostMessageW(app.Window(), WM_SYSCOMMAND, 0x0010, 0);
  const HWND again = app.WaitForDialog(L"About Dravelin");
  ASSERT_NE(again, nullptr);
  PostMessageW(again, WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(WaitUntil([&] { return app.Popups().empty() && IsWindowEnabled(app.Window()); }));
  EXPECT_EQ(app.Text(IDC_BITRATE), L"7");
}

// ---------------------------------------------------------------------------
// Help

// Runs a copy of the program in the folder "helptest", where WinHelp finds
// the help viewer stand-in (fake_winhelp.cpp): it records each request in
// help-requests.txt and refuses it, as when no help viewer is installed.
class HelpTest : public testing::Test {
 protected:
  void SetUp() override {
    DeleteFileW(RequestLog().c_str());
    ASSERT_TRUE(app.Start(CopyOfProgram(L"helptest\\Dravelin.exe"))) << Narrow(app.error);
  }

  static std::wstring RequestLog() { return OwnFolder() + L"helptest\\help-requests.txt"; }

  // The requests that reached the help viewer, one line each:
  // "<command> 0x<data> <help file>".
  static std::vector<std::string> Requests() {
    std::vector<std::string> lines;
    HANDLE file = CreateFileW(RequestLog().c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      return lines;
    }
    char buffer[4096];
    DWORD size = 0;
    ReadFile(file, buffer, sizeof buffer, &size, nullptr);
    CloseHandle(file);
    std::string text(buffer, size);
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }

  // The request expected for a dialog with template `templateId`.
  static std::string ContextRequest(int templateId) {
    char line[64];
    std::snprintf(line, sizeof line, "1 0x%x ", 0x20000 + templateId);  // HELP_CONTEXT
    return line + Narrow(OwnFolder()) + "helptest\\Dravelin.HLP";
  }

  App app;
};

TEST_F(HelpTest, F1AsksForTheCalculatorsHelpContext) {
  ASSERT_TRUE(app.BringToFront());
  PressKey(VK_F1);
  const HWND box = app.WaitForDialog(L"Dravelin");
  ASSERT_NE(box, nullptr) << "no message box after F1";
  EXPECT_EQ(MessageTexts(box), std::vector<std::wstring>{L"Failed to launch help."});
  EXPECT_TRUE(WaitUntil([&] { return MessageIcon(box) == IDI_EXCLAMATION; }));
  EXPECT_EQ(Requests(), std::vector<std::string>{ContextRequest(IDD_CALCULATOR)});
  PressKey(VK_RETURN);
  ASSERT_TRUE(WaitUntil([&] { return app.Popups().empty() && IsWindowEnabled(app.Window()); }));
  EXPECT_FALSE(app.HasExited());
}

TEST_F(HelpTest, F1InTheAboutBoxAsksForItsHelpContext) {
  PostMessageW(app.Window(), WM_SYSCOMMAND, 0x0010, 0);
  const HWND about = app.WaitForDialog(L"About Dravelin");
  ASSERT_NE(about, nullptr);
  ASSERT_TRUE(app.BringToFront());
  PressKey(VK_F1);
  const HWND box = app.WaitForDialog(L"Dravelin", about);
  ASSERT_NE(box, nullptr) << "no message box over the About box after F1";
  EXPECT_EQ(MessageTexts(box), std::vector<std::wstring>{L"Failed to launch help."});
  EXPECT_EQ(Requests(), std::vector<std::string>{ContextRequest(IDD_ABOUT)});
  PressKey(VK_RETURN);
  ASSERT_TRUE(WaitUntil([&] { return app.Popups().size() == 1u; }));
  EXPECT_EQ(app.Popups().front(), about);
}

TEST_F(HelpTest, F1WithShiftCtrlOrAltAsksForNoHelp) {
  ASSERT_TRUE(app.BringToFront());
  ClickAt(app.Control(IDC_BITRATE));
  ASSERT_TRUE(app.WaitForFocus(IDC_BITRATE));
  PressKey(VK_HOME);
  PressKey(VK_END, true);
  PressKey(VK_F1, /*shift=*/true);
  PressKey(VK_F1, false, /*ctrl=*/true);
  PressKey(VK_F1, false, false, /*alt=*/true);
  // The marker key reaches the field: no box opened before it.
  ASSERT_NO_FATAL_FAILURE(ExpectNoPopupAfterInput(app, IDC_BITRATE));
  EXPECT_TRUE(Requests().empty());
}

// ---------------------------------------------------------------------------
// Ending the program

TEST(Closing, EveryWayOfCancellingEndsTheProcess) {
  enum Way { Escape, CancelButton, EnterOnCancel, CloseBox, AltF4 };
  // clang-format off
  struct { Way way; const char* name; } cases[] = {
      {Escape,        "Escape"},
      {CancelButton,  "a click on Cancel"},
      {EnterOnCancel, "Enter while Cancel has the focus"},
      {CloseBox,      "the close box"},
      {AltF4,         "Alt+F4"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    ASSERT_TRUE(app.Start()) << Narrow(app.error);
    ASSERT_TRUE(app.BringToFront());
    switch (c.way) {
      case Escape:
        PressKey(VK_ESCAPE);
        break;
      case CancelButton:
        ClickAt(app.Control(IDCANCEL));
        break;
      case EnterOnCancel:
        PressKey(VK_TAB);
        ASSERT_TRUE(app.WaitForFocus(IDCANCEL));
        PressKey(VK_RETURN);
        break;
      case CloseBox:
        PostMessageW(app.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      case AltF4:
        PressKey(VK_F4, false, false, /*alt=*/true);
        break;
    }
    EXPECT_TRUE(app.WaitForExit());
  }
}

TEST(ResourceLibrary, TakesTheResourcesAndAFailedFirstExchangeEndsTheProgram) {
  // Beside this copy lies DravelinLOC.dll, whose calculator template has the
  // mode radio but no input fields (resource_library.rc).
  App app;
  ASSERT_TRUE(app.Launch(CopyOfProgram(L"loctest\\Dravelin.exe"))) << Narrow(app.error);
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    for (HWND dialog : DialogsOf(app.ProcessId())) {
      if (TextOf(dialog) == L"Dravelin" && GetWindow(dialog, GW_OWNER) != nullptr) {
        box = dialog;
        return true;
      }
    }
    return false;
  })) << "no message box";
  EXPECT_EQ(MessageTexts(box), std::vector<std::wstring>{L"Attempted an unsupported operation."});
  EXPECT_EQ(TextOf(GetWindow(box, GW_OWNER)), L"Dravelin from LOC");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(app.WaitForExit()) << "the window did not close after its first exchange failed";
}

TEST(Registry, NoSettingsKeyIsLeftBehind) {
  const wchar_t* key = L"Software\\Local AppWizard-Generated Applications";
  HKEY opened = nullptr;
  ASSERT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened), ERROR_SUCCESS)
      << "the key exists before the run";
  {
    App app;
    ASSERT_TRUE(app.Start()) << Narrow(app.error);
    app.SetText(IDC_BITRATE, L"512");
    ASSERT_TRUE(app.BringToFront());
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return app.Text(IDC_BITRATE) == L"512"; }));
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(app.WaitForExit());
  }
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened), ERROR_SUCCESS);
}

}  // namespace
