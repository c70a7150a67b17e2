// Dialogs: nested modal loops, the PreTranslateMessage walk, EndDialog from anywhere, re-runs on
// one object, the dialog manager, message maps and runtime classes.
#include <thread>

#include "tests/platform/win/win_fixture.h"

namespace wintest {
namespace {

using DialogTest = WinTest;

constexpr UINT kOpenNested = WM_USER + 10;
constexpr UINT kForChild = WM_USER + 11;
constexpr UINT kNavigate = WM_USER + 12;

// The inner dialog: a form with a child window that gets a posted message.
class Form : public CDialog {
 public:
  Form() : CDialog(kPopupDialog) {}
  Probe child{&childLog};
  std::vector<Seen> childLog;
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    child.CreateChild(this, 0, 0, 20, 20, 77);
    child.PostMessage(kForChild);
    return TRUE;
  }
};

// The outer dialog: opens the form from a handler and watches the walk.
class Main : public CDialog {
  DECLARE_DYNAMIC(Main)
 public:
  Main() : CDialog(kPopupDialog) {}
  Form form;
  HWND caughtFor = nullptr;
  HWND formWindow = nullptr;
  INT_PTR formResult = 0;
  BOOL disabledWhileFormRuns = FALSE;
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    PostMessage(kOpenNested);
    return TRUE;
  }
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == kForChild) {
      caughtFor = msg->hwnd;
      formWindow = form.m_hWnd;
      disabledWhileFormRuns = !IsWindowEnabled();
      form.EndDialog(IDOK);  // from inside the walk
      PostMessage(kNavigate);
      return TRUE;
    }
    if (msg->message == kNavigate && msg->hwnd == m_hWnd) {
      CDialog::OnCancel();  // the navigator's way out, inside PreTranslateMessage
      return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
  }
  LRESULT OnOpenNested(WPARAM, LPARAM) {
    formResult = form.DoModal();
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNAMIC(Main, CDialog)
BEGIN_MESSAGE_MAP(Main, CDialog)
  ON_MESSAGE(kOpenNested, &Main::OnOpenNested)
END_MESSAGE_MAP()

TEST_F(DialogTest, PreTranslateWalkCatchesAChildsMessageInANestedLoop) {
  Main dlg;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.formResult, IDOK);
  ASSERT_NE(dlg.caughtFor, nullptr);
  EXPECT_NE(dlg.caughtFor, dlg.formWindow);  // addressed to the form's child...
  EXPECT_EQ(Count(dlg.form.childLog, kForChild), 0);  // ...and never dispatched to it
  EXPECT_TRUE(dlg.disabledWhileFormRuns);
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  EXPECT_EQ(dlg.form.m_hWnd, nullptr);
}

TEST_F(DialogTest, RuntimeClassesAndClassNames) {
  Main dlg;
  EXPECT_TRUE(dlg.IsKindOf(RUNTIME_CLASS(CDialog)));
  EXPECT_TRUE(dlg.IsKindOf(RUNTIME_CLASS(CWnd)));
  EXPECT_FALSE(dlg.form.IsKindOf(RUNTIME_CLASS(Main)));
  EXPECT_STREQ(dlg.GetRuntimeClass()->m_lpszClassName, "Main");
  EXPECT_STREQ(dlg.form.GetRuntimeClass()->m_lpszClassName, "CDialog");
}

// Ends itself through a posted message; counts its runs.
class Strip : public CDialog {
 public:
  Strip() : CDialog(kPopupDialog) {}
  int runs = 0;
  std::vector<HWND> windows;
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    ++runs;
    windows.push_back(m_hWnd);
    PostMessage(WM_CLOSE);  // WM_CLOSE ends a dialog through OnCancel
    return TRUE;
  }
  int cancels = 0;
  void OnCancel() override {
    ++cancels;
    CDialog::OnCancel();
  }
};

TEST_F(DialogTest, DoModalRunsAgainOnTheSameObjectWithANewWindow) {
  Strip strip;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(strip.DoModal(), IDCANCEL);
    EXPECT_EQ(strip.m_hWnd, nullptr);
  }
  EXPECT_EQ(strip.runs, 3);
  EXPECT_EQ(strip.cancels, 3);
  ASSERT_EQ(strip.windows.size(), 3u);
  EXPECT_NE(strip.windows[0], strip.windows[1]);
  EXPECT_NE(strip.windows[1], strip.windows[2]);
  for (HWND h : strip.windows) EXPECT_FALSE(IsWindow(h));
}

// Opens a modal dialog from its timer.
class Home : public CDialog {
 public:
  Home() : CDialog(kPopupDialog) {}
  Strip prompt;
  INT_PTR promptResult = 0;
  BOOL ownerDisabledInside = FALSE;
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetTimer(100, 30000);
    return TRUE;
  }
  void OnTimer(UINT_PTR id) {
    if (id != 100) return;
    KillTimer(100);
    promptResult = prompt.DoModal();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Home, CDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()

TEST_F(DialogTest, ModalDialogFromAnotherDialogsTimer) {
  Home home;
  // The timer is due after 30 s of device time: the script's advance.
  std::thread script([&] {
    ASSERT_TRUE(quilla::win::WaitIdle(5000));
    EXPECT_TRUE(quilla::win::AdvanceClock(30000));
    quilla::win::PostToUiThread([&] { home.EndDialog(IDOK); });
  });
  EXPECT_EQ(home.DoModal(), IDOK);
  script.join();
  EXPECT_EQ(home.promptResult, IDCANCEL);
  EXPECT_EQ(home.prompt.runs, 1);
}

TEST_F(DialogTest, MissingTemplateFailsAndLeavesTheOwnerEnabled) {
  Probe owner;
  ASSERT_TRUE(owner.CreatePopup(0, 0, 240, 320));
  CDialog missing(4242, &owner);
  EXPECT_EQ(missing.DoModal(), -1);
  EXPECT_TRUE(owner.IsWindowEnabled());
}

// Enter and Escape through the dialog manager.
class Keys : public CDialog {
 public:
  Keys() : CDialog(kControlsDialog) {}
  int oks = 0;
  CWnd edit;
  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 1011, edit); }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    quilla::win::InjectKey(VK_RETURN, true);
    quilla::win::InjectKey(VK_RETURN, false);
    quilla::win::InjectKey(VK_ESCAPE, true);
    return TRUE;
  }
  void OnOK() override { ++oks; }  // stays open, as the forms do
};

TEST_F(DialogTest, DialogManagerTurnsEnterAndEscapeIntoOkAndCancel) {
  Keys keys;
  EXPECT_EQ(keys.DoModal(), IDCANCEL);
  EXPECT_EQ(keys.oks, 1);
  EXPECT_EQ(keys.edit.m_hWnd, nullptr);
}

TEST_F(DialogTest, InitialFocusAndDataExchange) {
  class Data : public CDialog {
   public:
    Data() : CDialog(kControlsDialog) {}
    CString label = u"hello";
    HWND focusAtStart = nullptr;
    CWnd edit;
    void DoDataExchange(CDataExchange* dx) override {
      DDX_Control(dx, 1011, edit);
      DDX_Text(dx, 1012, label);
    }
    BOOL OnInitDialog() override {
      CDialog::OnInitDialog();
      quilla::win::PostToUiThread([this] {
        focusAtStart = ::GetFocus();
        GetDlgItem(1012)->SetWindowText(u"changed");
        UpdateData(TRUE);
        EndDialog(IDOK);
      });
      return TRUE;
    }
  } data;
  EXPECT_EQ(data.DoModal(), IDOK);
  EXPECT_EQ(data.label, CString(u"changed"));
  EXPECT_NE(data.focusAtStart, nullptr);
}

// Command and notification ranges.
class Commands : public CWnd {
 public:
  std::vector<std::string> got;
  void OnAction(UINT id) { got.push_back("action " + std::to_string(id)); }
  void OnNav(UINT id) { got.push_back("nav " + std::to_string(id)); }
  void OnMore() { got.push_back("more"); }
  void OnChange() { got.push_back("change"); }
  void OnClick(UINT id, NMHDR*, LRESULT* result) {
    got.push_back("click " + std::to_string(id));
    *result = 5;
  }
  void OnReturn(NMHDR*, LRESULT*) { got.push_back("return"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Commands, CWnd)
  ON_COMMAND_RANGE(5000, 5500, &Commands::OnAction)
  ON_COMMAND_RANGE(6600, 6750, &Commands::OnNav)
  ON_COMMAND(32776, &Commands::OnMore)
  ON_EN_CHANGE(1011, &Commands::OnChange)
  ON_NOTIFY_RANGE(NM_CLICK, 5500, 6000, &Commands::OnClick)
  ON_NOTIFY(NM_RETURN, 5500, &Commands::OnReturn)
END_MESSAGE_MAP()

TEST_F(DialogTest, MessageMapRoutesIdsAndRanges) {
  Commands c;
  ASSERT_TRUE(c.CreateEx(0, u"", u"", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0));
  struct Case {
    UINT id;
    UINT code;
    const char* expected;  // nullptr: not handled
  };
  const Case cases[] = {{5000, 0, "action 5000"}, {5500, 0, "action 5500"}, {4999, 0, nullptr},
                        {6600, 0, "nav 6600"},    {6751, 0, nullptr},       {32776, 0, "more"},
                        {1011, EN_CHANGE, "change"}, {1011, 0, nullptr},    {1012, EN_CHANGE, nullptr}};
  for (const Case& k : cases) {
    c.got.clear();
    c.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(k.id), static_cast<WORD>(k.code)), 0);
    if (k.expected) {
      ASSERT_EQ(c.got.size(), 1u) << k.id;
      EXPECT_EQ(c.got[0], k.expected);
    } else {
      EXPECT_TRUE(c.got.empty()) << k.id;
    }
  }
  NMHDR nm{nullptr, 5600, NM_CLICK};
  c.got.clear();
  EXPECT_EQ(c.SendMessage(WM_NOTIFY, 5600, reinterpret_cast<LPARAM>(&nm)), 5);
  NMHDR ret{nullptr, 5500, NM_RETURN};
  c.SendMessage(WM_NOTIFY, 5500, reinterpret_cast<LPARAM>(&ret));
  NMHDR outside{nullptr, 6001, NM_CLICK};
  c.SendMessage(WM_NOTIFY, 6001, reinterpret_cast<LPARAM>(&outside));
  EXPECT_EQ(c.got, (std::vector<std::string>{"click 5600", "return"}));
}

TEST_F(DialogTest, ModelessDialogsAsPopupAndChild) {
  Probe main;
  ASSERT_TRUE(main.CreatePopup(0, 0, 240, 320));
  CDialog splash(kPopupDialog), ticker(kChildDialog);
  ASSERT_TRUE(splash.Create(kPopupDialog, &main));
  ASSERT_TRUE(ticker.Create(kChildDialog, &main));
  EXPECT_EQ(::GetParent(splash.m_hWnd), main.m_hWnd);  // owner
  EXPECT_TRUE(IsChild(main.m_hWnd, ticker.m_hWnd));
  EXPECT_FALSE(IsChild(main.m_hWnd, splash.m_hWnd));
  EXPECT_TRUE(splash.IsWindowVisible());
  EXPECT_TRUE(main.IsWindowEnabled());
  splash.DestroyWindow();
  EXPECT_EQ(splash.m_hWnd, nullptr);
  EXPECT_TRUE(IsWindow(ticker.m_hWnd));
}

TEST_F(DialogTest, DialogUnitsFollowTheDialogFont) {
  static const HFONT kFont = reinterpret_cast<HFONT>(0x5150);
  quilla::win::SetDialogFontProvider([](const std::u16string&, int, int) {
    return quilla::win::DialogFont{kFont, 6, 12};
  });
  CDialog dlg(kControlsDialog);
  ASSERT_TRUE(dlg.Create(kControlsDialog, nullptr));
  quilla::win::SetDialogFontProvider(nullptr);
  CRect r;
  dlg.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(0, 0, 150, 120));  // 100 x 80 dialog units
  CWnd* edit = dlg.GetDlgItem(1011);
  ASSERT_NE(edit, nullptr);
  edit->GetWindowRect(&r);
  EXPECT_EQ(r, CRect(6, 6, 126, 24));  // at (4, 4), 80 x 12 units
  EXPECT_EQ(reinterpret_cast<HFONT>(dlg.SendMessage(WM_GETFONT)), kFont);
  EXPECT_EQ(reinterpret_cast<HFONT>(edit->SendMessage(WM_GETFONT)), kFont);
  // The measured font of the layer gives a real size too.
  CDialog measured(kPopupDialog);
  ASSERT_TRUE(measured.Create(kPopupDialog, nullptr));
  measured.GetWindowRect(&r);
  EXPECT_GT(r.Width(), 100);
  EXPECT_GT(r.Height(), 80);
}

}  // namespace
}  // namespace wintest
