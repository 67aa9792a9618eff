// The framework layer of win/ on its own, in this process: message maps and
// command routing, the hold of control notifications, the modal loop with
// its owner handling, data exchange and control attachment.
#include "win/framework.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr UINT kTemplate = 1;  // framework_test.rc
constexpr int kEditId = 100;
constexpr UINT kTestCommand = 0x8001;

class CTestApp : public CWinApp {
 public:
  std::vector<UINT> commands;

 protected:
  void OnTestCommand() { commands.push_back(kTestCommand); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
ON_COMMAND(kTestCommand, OnTestCommand)
END_MESSAGE_MAP()

CTestApp theTestApp;

// Runs `step` on the dialog once it has been initialised, then ends it.
class CTestDlg : public CDialog {
 public:
  CTestDlg() : CDialog(kTemplate) {}

  std::vector<UINT> clicks;
  std::vector<BOOL> exchanges;  // direction of each DoDataExchange
  bool failExchange = false;
  std::vector<UINT> preTranslated;  // messages seen by PreTranslateMessage
  void (*step)(CTestDlg& dlg) = nullptr;
  CEdit edit;

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    edit.SubclassWindow(GetDlgItem(m_hWnd, kEditId));
    if (step != nullptr) {
      PostMessageW(m_hWnd, WM_APP, 0, 0);
    }
    return TRUE;
  }

  BOOL PreTranslateMessage(MSG* msg) override {
    preTranslated.push_back(msg->message);
    return CDialog::PreTranslateMessage(msg);
  }

  void DoDataExchange(CDataExchange* dx) override {
    exchanges.push_back(dx->m_bSaveAndValidate);
    if (failExchange) {
      dx->Fail();
    }
  }

  LRESULT OnRunStep(WPARAM, LPARAM) {
    step(*this);
    return 0;
  }
  void OnClicked(UINT id) { clicks.push_back(id); }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestDlg, CDialog)
ON_MESSAGE(WM_APP, OnRunStep)
ON_CONTROL_RANGE(BN_CLICKED, IDOK, IDOK, OnClicked)  // IDCANCEL: the base class ends the dialog
END_MESSAGE_MAP()

class FrameworkTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { theTestApp.Startup(GetModuleHandleW(nullptr)); }
};

TEST_F(FrameworkTest, ApplicationNameIsTheExecutableName) {
  EXPECT_STREQ(theTestApp.m_pszAppName, L"win_framework_test");
  const std::wstring help = theTestApp.m_pszHelpFilePath;
  EXPECT_EQ(help.substr(help.size() - 23), L"\\win_framework_test.HLP");
}

TEST_F(FrameworkTest, MapRoutesCommandsAndDropsHeldControlNotifications) {
  CTestDlg dlg;
  dlg.step = [](CTestDlg& d) {
    HWND ok = GetDlgItem(d.m_hWnd, IDOK);
    SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    d.HoldControlNotifications(true);
    // Dropped: a notification from one of the dialog's controls.
    SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    // Not dropped: a command that no control sent; no entry of the
    // dialog's maps takes it, so it goes on to the application.
    SendMessageW(d.m_hWnd, WM_COMMAND, kTestCommand, 0);
    d.HoldControlNotifications(false);
    SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    d.EndDialog(7);
  };
  theTestApp.commands.clear();
  EXPECT_EQ(dlg.DoModal(), 7);
  EXPECT_EQ(dlg.clicks, (std::vector<UINT>{IDOK, IDOK}));
  EXPECT_EQ(theTestApp.commands, std::vector<UINT>{kTestCommand});
}

TEST_F(FrameworkTest, ModalLoopOffersQueuedMessagesFirst) {
  CTestDlg dlg;
  dlg.step = [](CTestDlg& d) {
    d.preTranslated.clear();
    PostMessageW(GetDlgItem(d.m_hWnd, kEditId), WM_KEYUP, VK_TAB, 0);
    PostMessageW(d.m_hWnd, WM_COMMAND, IDCANCEL, 0);  // the cancel handling ends it
  };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  std::vector<UINT> seen;  // the two posted messages, in the order offered
  for (UINT message : dlg.preTranslated) {
    if (message == WM_KEYUP || message == WM_COMMAND) {
      seen.push_back(message);
    }
  }
  EXPECT_EQ(seen, (std::vector<UINT>{WM_KEYUP, WM_COMMAND}));
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  EXPECT_EQ(dlg.edit.m_hWnd, nullptr) << "the edit is let go when it is destroyed";
}

TEST_F(FrameworkTest, UpdateDataRunsTheExchangeInTheGivenDirection) {
  CTestDlg dlg;
  dlg.step = [](CTestDlg& d) {
    d.exchanges.clear();
    EXPECT_TRUE(d.UpdateData(TRUE));
    d.failExchange = true;
    EXPECT_FALSE(d.UpdateData(FALSE));
    d.EndDialog(IDOK);
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.exchanges, (std::vector<BOOL>{TRUE, FALSE}));
}

TEST_F(FrameworkTest, FailedFirstExchangeEndsTheDialogWithMinusOne) {
  CTestDlg dlg;
  dlg.failExchange = true;
  EXPECT_EQ(dlg.DoModal(), -1);
  EXPECT_EQ(dlg.exchanges, std::vector<BOOL>{FALSE});
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(FrameworkTest, MissingTemplateEndsAtOnce) {
  CDialog dlg(999);
  EXPECT_EQ(dlg.DoModal(), -1);
}

TEST_F(FrameworkTest, ModalDialogDisablesItsOwnerUntilItEnds) {
  static HWND outer = nullptr;
  CTestDlg main;
  theTestApp.m_pMainWnd = &main;
  main.step = [](CTestDlg& d) {
    outer = d.m_hWnd;
    CTestDlg inner;  // owned by the main window
    inner.step = [](CTestDlg& i) {
      EXPECT_EQ(GetWindow(i.m_hWnd, GW_OWNER), outer);
      EXPECT_FALSE(IsWindowEnabled(outer));
      i.EndDialog(3);
    };
    EXPECT_EQ(inner.DoModal(), 3);
    EXPECT_TRUE(IsWindowEnabled(outer));
    d.EndDialog(IDOK);
  };
  EXPECT_EQ(main.DoModal(), IDOK);
  theTestApp.m_pMainWnd = nullptr;
}

}  // namespace
