// Popup menus chosen by tap, the shell's menu bar, message boxes and the shell stand-ins.
#include <algorithm>

#include "tests/platform/controls/controls_fixture.h"

namespace ctltest {
namespace {

using MenuTest = ControlsTest;

int ItemHeight() {
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(SYSTEM_FONT));
  const int h = quilla::gdi::LineHeight(dc) + 6;
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return h;
}

std::vector<int> Commands(const Form& form) {
  std::vector<int> ids;
  for (const Seen& s : form.seen)
    if (s.message == WM_COMMAND) ids.push_back(LOWORD(s.wParam));
  return ids;
}

TEST_F(MenuTest, TapOnAPopupItemPostsItsCommandAndATapOutsideChoosesNothing) {
  const int ih = ItemHeight();
  struct Case {
    const char* name;
    UINT flags;
    int x, y;          // where the menu is tracked
    POINT tap;         // the tap that ends it
    std::vector<int> commands;
  } const cases[] = {
      {"second item", TPM_LEFTALIGN | TPM_TOPALIGN, 10, 10, {30, 10 + 1 + ih + ih / 2}, {5001}},
      {"empty-text item", TPM_LEFTALIGN | TPM_TOPALIGN, 10, 10, {30, 10 + 1 + 2 * ih + ih / 2}, {5002}},
      {"outside", TPM_LEFTALIGN | TPM_TOPALIGN, 10, 10, {230, 300}, {}},
      // Right and bottom aligned: the last item ends just above and left of the point.
      {"aligned to its bottom right", TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 240, 280, {235, 275}, {5002}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 5000, u"行情");
    menu.AppendMenu(MF_STRING, 5001, u"资讯");
    menu.AppendMenu(MF_STRING, 5002, u"");
    form.seen.clear();
    Tap(c.tap.x, c.tap.y);
    EXPECT_TRUE(menu.TrackPopupMenu(c.flags, c.x, c.y, &form));
    EXPECT_TRUE(Commands(form).empty());  // posted, not sent
    Pump();
    EXPECT_EQ(Commands(form), c.commands);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_FALSE(quilla::win::HasVisibleWindow("PopupMenu"));
  }
}

TEST_F(MenuTest, PopupMenuKeepsTimersRunningAndShowsOnScreen) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 5000, u"行情");
  quilla::win::UseVirtualClock(false);
  form.SetTimer(7, 10);
  // The screenshot is taken by a timer while the menu is open; then Escape closes it.
  struct Shooter {
    static void Run(HWND hwnd, UINT, UINT_PTR id, DWORD) {
      ::KillTimer(hwnd, id);
      quilla::win::PaintAll();
      Shot("popup_menu");
      Key(VK_ESCAPE);
    }
  };
  ::SetTimer(form.m_hWnd, 99, 60, &Shooter::Run);
  EXPECT_EQ(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, 20, 20, &form), 0);
  EXPECT_GE(std::count_if(form.seen.begin(), form.seen.end(), [](const Seen& s) { return s.message == WM_TIMER; }), 1);
}

TEST_F(MenuTest, MenuBarFromATableSendsItsCommandsAndIsFoundByItsOwner) {
  quilla::win::MenuTemplate bar;
  bar.id = 9261;
  bar.items = {{32778, u"关闭输入法"}, {32780, u"返回首页"}};
  quilla::win::RegisterMenuTemplate(bar);
  SHMENUBARINFO mbi{};
  mbi.cbSize = sizeof mbi;
  mbi.hwndParent = form.m_hWnd;
  mbi.dwFlags = SHCMBF_HMENU;
  mbi.nToolBarId = 9261;
  ASSERT_TRUE(SHCreateMenuBar(&mbi));
  ASSERT_NE(mbi.hwndMB, nullptr);
  EXPECT_EQ(SHFindMenuBar(form.m_hWnd), mbi.hwndMB);
  Pump();
  Shot("menubar");
  RECT r{};
  ::GetWindowRect(mbi.hwndMB, &r);
  EXPECT_EQ(r.bottom, 320);
  form.seen.clear();
  Tap(200, r.top + 5);
  Tap(40, r.top + 5);
  Pump();
  EXPECT_EQ(Commands(form), (std::vector<int>{32780, 32778}));
  // Hidden, it takes no taps.
  ::ShowWindow(mbi.hwndMB, SW_HIDE);
  form.seen.clear();
  Tap(200, r.top + 5);
  Pump();
  EXPECT_TRUE(Commands(form).empty());
  // Shown again it leaves the activation and the focus where they were (the soft keyboard
  // goes on typing into the edit).
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 100, 30), &form, 6000));
  edit.SetFocus();
  ::ShowWindow(mbi.hwndMB, SW_SHOW);
  EXPECT_EQ(::GetFocus(), edit.m_hWnd);
  EXPECT_EQ(::GetActiveWindow(), form.m_hWnd);
  EXPECT_TRUE(::IsWindowVisible(mbi.hwndMB));
  // The soft keys press its buttons, F1 the left one and F2 the right one, whatever has the
  // focus; the edit sees neither key. Hidden, the bar leaves them to the focus window.
  form.seen.clear();
  Key(VK_F2);
  Key(VK_F1);
  Pump();
  EXPECT_EQ(Commands(form), (std::vector<int>{32780, 32778}));
  EXPECT_EQ(edit.GetWindowTextLength(), 0);
  ::ShowWindow(mbi.hwndMB, SW_HIDE);
  form.seen.clear();
  Key(VK_F1);
  Pump();
  EXPECT_TRUE(Commands(form).empty());
  ::ShowWindow(mbi.hwndMB, SW_SHOW);
  // The window turned to landscape: looked up again, the bar is at the new bottom, full width.
  form.MoveWindow(0, 0, 320, 240);
  ASSERT_EQ(SHFindMenuBar(form.m_hWnd), mbi.hwndMB);
  ::GetWindowRect(mbi.hwndMB, &r);
  EXPECT_EQ(r.bottom, 240);
  EXPECT_EQ(r.right - r.left, 320);
  // A missing menu table fails; the bar goes with its owner.
  SHMENUBARINFO missing = mbi;
  missing.nToolBarId = 9999;
  EXPECT_FALSE(SHCreateMenuBar(&missing));
  EXPECT_EQ(missing.hwndMB, nullptr);
  EXPECT_EQ(SHFindMenuBar(mbi.hwndMB), nullptr);
  HWND barWindow = mbi.hwndMB;
  form.DestroyWindow();
  EXPECT_FALSE(::IsWindow(barWindow));
  EXPECT_EQ(SHFindMenuBar(form.m_hWnd), nullptr);
}

TEST_F(MenuTest, MessageBoxTakesTheScriptAnswerAndLogsIt) {
  struct Case {
    UINT type;
    int answer;
    int expected;
    const char* log;
  } const cases[] = {
      {MB_ICONQUESTION | MB_YESNO, IDNO, IDNO, "message-box \"是否退出Taviro？\" \"信息\" -> IDNO"},
      {MB_ICONQUESTION | MB_YESNO, IDYES, IDYES, "message-box \"是否退出Taviro？\" \"信息\" -> IDYES"},
      {MB_OK, IDOK, IDOK, "message-box \"是否退出Taviro？\" \"信息\" -> IDOK"},
  };
  for (const Case& c : cases) {
    quilla::win::SetPendingMessageBoxAnswer(c.answer);
    testing::internal::CaptureStdout();
    EXPECT_EQ(MessageBox(form.m_hWnd, u"是否退出Taviro？", u"信息", c.type), c.expected);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.log), std::string::npos) << out;
    EXPECT_TRUE(form.IsWindowEnabled());
  }
}

TEST_F(MenuTest, MessageBoxIsModalAndAnsweredByItsButtons) {
  // Queued before the box opens: a posted message for the form (it keeps running) and, for the
  // box, Escape; then a tap on the box's first button for the second box.
  form.PostMessage(WM_USER + 7);
  Key(VK_ESCAPE);
  testing::internal::CaptureStdout();
  EXPECT_EQ(MessageBox(form.m_hWnd, u"是否退出Taviro？", u"信息", MB_ICONQUESTION | MB_YESNO), IDNO);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::count_if(form.seen.begin(), form.seen.end(), [](const Seen& s) { return s.message == WM_USER + 7; }), 1);

  // MB_OK: Enter on the focused button, and the single-argument form used inside windows.
  Key(VK_RETURN);
  testing::internal::CaptureStdout();
  EXPECT_EQ(MessageBox(u"打开文件错误！"), IDOK);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("message-box \"打开文件错误！\""), std::string::npos) << out;
  EXPECT_TRUE(form.IsWindowEnabled());
}

TEST_F(MenuTest, MessageBoxShowsItsIconTextAndButtons) {
  quilla::win::UseVirtualClock(false);
  struct Shooter {
    static void Run(HWND hwnd, UINT, UINT_PTR id, DWORD) {
      ::KillTimer(hwnd, id);
      quilla::win::PaintAll();
      Shot("message_box");
      EXPECT_TRUE(quilla::win::HasVisibleWindow("MessageBox"));
      EXPECT_FALSE(::IsWindowEnabled(hwnd));  // the owner is disabled while it is open
      Key(VK_ESCAPE);
    }
  };
  ::SetTimer(form.m_hWnd, 98, 30, &Shooter::Run);
  testing::internal::CaptureStdout();
  EXPECT_EQ(MessageBox(form.m_hWnd, u"是否退出Taviro？", u"信息", MB_ICONQUESTION | MB_YESNO), IDNO);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(quilla::win::HasVisibleWindow("MessageBox"));
}

TEST_F(MenuTest, ShellStandInsRecordTheirState) {
  EXPECT_TRUE(SHFullScreen(form.m_hWnd, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON));
  const quilla::controls::ShellState& s = quilla::controls::GetShellState();
  EXPECT_EQ(s.fullScreenFlags, 42u);
  EXPECT_EQ(s.fullScreenWindow, form.m_hWnd);
  EXPECT_TRUE(s.taskbarHidden && s.sipButtonHidden && s.startIconHidden);
  SIPINFO si{};
  si.cbSize = sizeof si;
  ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &si, 0));
  EXPECT_EQ(si.rcVisibleDesktop.top, 0);
  EXPECT_EQ(si.rcVisibleDesktop.bottom, 320);
  SHFullScreen(form.m_hWnd, SHFS_SHOWTASKBAR);
  SHSipInfo(SPI_GETSIPINFO, 0, &si, 0);
  EXPECT_GT(si.rcVisibleDesktop.top, 0);
  EXPECT_FALSE(SHSipInfo(SPI_GETSIPINFO, 0, nullptr, 0));

  SipShowIM(SIPF_ON);
  EXPECT_TRUE(s.sipShown);
  SipShowIM(SIPF_OFF);
  EXPECT_FALSE(s.sipShown);

  // The done button: hidden gives nothing; in its cancel form a tap gives IDCANCEL.
  EXPECT_TRUE(SHDoneButton(form.m_hWnd, SHDB_HIDE));
  EXPECT_FALSE(quilla::controls::PressDoneButton());
  EXPECT_TRUE(SHDoneButton(form.m_hWnd, SHDB_SHOWCANCEL));
  EXPECT_EQ(quilla::controls::DoneButtonState(form.m_hWnd), SHDB_SHOWCANCEL);
  form.seen.clear();
  EXPECT_TRUE(quilla::controls::PressDoneButton());
  Pump();
  EXPECT_EQ(Commands(form), (std::vector<int>{IDCANCEL}));
  EXPECT_FALSE(SHFullScreen(nullptr, 42));
}

}  // namespace
}  // namespace ctltest
