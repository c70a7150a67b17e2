// The home screen, the splash, the About screen and the upgrade prompt as windows on a device of
// their own: a device root with a small skin, the window system on the virtual clock and no
// download worker (the tests serve the queued requests themselves).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "core/command_ids.h"
#include "core/download_queue.h"
#include "core/globals.h"
#include "core/history.h"
#include "core/skin.h"
#include "core/tilde_codec.h"
#include "core/variable_store.h"
#include "forms/text_scroll.h"
#include "forms/version_page.h"
#include "platform/afx.h"
#include "platform/device.h"
#include "platform/gdi/surface.h"
#include "platform/win/host.h"
#include "shell/about_dialog.h"
#include "shell/main_dialog.h"
#include "shell/quilla_app.h"
#include "shell/upgrade_dialog.h"
#include "tests/support/download_worker.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kServer = "127.0.0.5:8080";
const CString kVersionUrl(u"http://127.0.0.5:8080/K9/CheckVersion?");

// A plain image of one colour, written where the program looks for its skin.
void WriteImage(const fs::path& folder, const char* name, int w, int h, std::uint32_t rgb) {
  quilla::gdi::Surface s;
  s.Resize(w, h, rgb);
  ASSERT_TRUE(quilla::gdi::WritePng(s, (folder / name).string()));
}

// The download worker as these tests play it.
using testsupport::ClearRequests;
using testsupport::RequestsFor;
using testsupport::Serve;

void Pump() {
  quilla::win::PaintAll();
  quilla::win::PumpPending();
  quilla::win::PaintAll();
}

void Advance(int ms) {
  ASSERT_TRUE(quilla::win::AdvanceClock(static_cast<std::uint64_t>(ms)));
  Pump();
}

RECT WindowRectOf(HWND hwnd) {
  RECT r{};
  ::GetWindowRect(hwnd, &r);
  return r;
}

// The parameters of an action as "name=value&..." in their order, values as stored.
std::string Params(const CAction* a) {
  std::string out;
  for (int i = 0; i < a->GetParamCount(); ++i) {
    if (i) out += "&";
    out += std::string(a->GetParam(i)->name.GetString()) + "=" + a->GetParam(i)->value.GetString();
  }
  return out;
}

std::string NewestHistory() {
  if (g_history.GetCount() == 0) return "";
  return static_cast<CUtf8String*>(g_history.GetAt(g_history.GetCount() - 1))->GetString();
}

class HomeDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quilla::win::ResetForTests();
    char tmpl[] = "/tmp/quilla-home-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    quilla::device::SetRoot(root_.string());
    const fs::path skin = root_ / "Program Files" / "Quilla" / "ImageSmall";
    fs::create_directories(skin);
    // Icons of 48 x 48 under a 24-pixel title bar, a 30-pixel bottom bar.
    WriteImage(skin, "01.png", 48, 48, 0x00FF00);
    WriteImage(skin, "005.png", 48, 48, 0xFFFF00);
    WriteImage(skin, "top0.png", 200, 24, 0x0000FF);
    WriteImage(skin, "btbg.png", 200, 30, 0x808080);
    theApp.m_strImageFolder = u"\\Program Files\\Quilla\\ImageSmall\\";
    theApp.m_bBigScreen = 0;
    ClearVariables();
    ClearHistory();
    ClearRequests();
    g_versionCheckReply = "";
    SetCurrentServer(kServer);
    quilla::win::InitScreen(240, 320);
  }
  void TearDown() override {
    quilla::win::ResetForTests();
    ClearSkinImages();
    ClearRequests();
    ClearVariables();
    ClearHistory();
    g_versionCheckReply = "";
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path root_;
};

// The home screen without its navigator: a posted WM_NAVIGATE is taken and dropped, so that the
// pending action that a command leaves stays to be looked at.
class HomeScreenOnly : public CQuillaMainDialog {
 public:
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->hwnd == m_hWnd && msg->message == WM_NAVIGATE) return TRUE;
    return CQuillaMainDialog::PreTranslateMessage(msg);
  }
};

// The main dialog run modeless, so that the test drives its queue.
class MainDialogTest : public HomeDialogsTest {
 protected:
  void SetUp() override {
    HomeDialogsTest::SetUp();
    ASSERT_TRUE(dialog_.Create(IDD_MAIN_DIALOG, nullptr));
    Pump();
  }
  void TearDown() override {
    if (dialog_.m_hWnd) dialog_.DestroyWindow();
    HomeDialogsTest::TearDown();
  }
  bool TakeNavigate() {
    MSG m;
    return ::PeekMessage(&m, dialog_.m_hWnd, WM_NAVIGATE, WM_NAVIGATE, PM_REMOVE) != FALSE;
  }
  HomeScreenOnly dialog_;
};

TEST_F(MainDialogTest, InitialisationStoresTheRequestVariablesAndShowsSplashAndTicker) {
  EXPECT_STREQ(GetVar("DISW").GetString(), "240");
  EXPECT_STREQ(GetVar("DISH").GetString(), "320");
  EXPECT_STREQ(GetVar("CVER").GetString(), "W2.32.10500.110315.11800");
  EXPECT_STREQ(GetVar("OSTYPE").GetString(), "PPC5");
  EXPECT_STREQ(GetVar("KN").GetString(), "100");  // 320 / 4 + 20
  int line = 0;
  {
    CDC* dc = dialog_.GetDC();
    CRect r(0, 0, 0, 0);
    dc->DrawText(CString(u"测试数据W"), &r, DT_CALCRECT | DT_SINGLELINE);
    line = r.Height() + 2;
    dialog_.ReleaseDC(dc);
  }
  const RECT client{0, 0, 240, 320};
  EXPECT_EQ(GetVar("AK"), home::AkValue(home::TextRows(client, 24, 30, line)));
  EXPECT_EQ(GetVar("USERAGENT"), CUtf8String());  // no browser key on this device

  const RECT full = WindowRectOf(dialog_.m_hWnd);
  EXPECT_EQ(full.right - full.left, 240);
  EXPECT_EQ(full.bottom - full.top, 320);
  EXPECT_EQ(CUtf8String::FromWide([&] {
              CString t;
              dialog_.GetWindowText(t);
              return t;
            }()),
            CUtf8String("Taviro"));
  EXPECT_EQ(quilla::controls::GetShellState().fullScreenFlags, 42u);

  ASSERT_NE(dialog_.m_splash.m_hWnd, nullptr);
  EXPECT_TRUE(::IsWindowVisible(dialog_.m_splash.m_hWnd));
  EXPECT_EQ(dialog_.m_splash.m_pOwner, &dialog_);
  ASSERT_NE(g_ticker.m_hWnd, nullptr);
  EXPECT_EQ(::GetParent(g_ticker.m_hWnd), dialog_.m_hWnd);

  // The splash asked at once; the main dialog asks 100 ms later, once.
  ASSERT_EQ(RequestsFor(dialog_.m_splash.m_hWnd).size(), 1u);
  EXPECT_EQ(RequestsFor(dialog_.m_splash.m_hWnd)[0]->url, kVersionUrl);
  EXPECT_TRUE(RequestsFor(dialog_.m_hWnd).empty());
  Advance(100);
  ASSERT_EQ(RequestsFor(dialog_.m_hWnd).size(), 1u);
  EXPECT_EQ(RequestsFor(dialog_.m_hWnd)[0]->url, kVersionUrl);
  EXPECT_EQ(RequestsFor(dialog_.m_hWnd)[0]->kind, DOWNLOAD_FOREGROUND);
  Advance(1000);
  EXPECT_EQ(RequestsFor(dialog_.m_hWnd).size(), 1u);
  // Every paint takes the bar sizes from the skin, loaded by now.
  dialog_.Invalidate();
  Pump();
  EXPECT_EQ(dialog_.m_nTitleBarHeight, 24);
  EXPECT_EQ(dialog_.m_nTitleBarWidth, 200);
  EXPECT_EQ(dialog_.m_nBottomBarHeight, 30);
  EXPECT_EQ(dialog_.m_nBottomBarWidth, 200);
}

TEST_F(HomeDialogsTest, TheDestructorTakesDownTickerSplashAndSkin) {
  auto* dialog = new CQuillaMainDialog();
  ASSERT_TRUE(dialog->Create(IDD_MAIN_DIALOG, nullptr));
  Advance(1000);
  EXPECT_GT(g_skinImages.GetSize(), 0);
  const HWND splash = dialog->m_splash.m_hWnd;
  const HWND ticker = g_ticker.m_hWnd;
  ASSERT_NE(ticker, nullptr);
  ASSERT_TRUE(::IsWindow(splash));
  delete dialog;
  EXPECT_EQ(g_ticker.m_hWnd, nullptr);
  EXPECT_FALSE(::IsWindow(ticker));
  EXPECT_FALSE(::IsWindow(splash));
  EXPECT_EQ(g_skinImages.GetSize(), 0);
}

TEST_F(MainDialogTest, TheSplashClosesOnlyOnceTheSkinIsLoaded) {
  const HWND splash = dialog_.m_splash.m_hWnd;
  // The answer before the skin: the close request is dropped.
  ASSERT_TRUE(Serve(splash, kVersionUrl, "<need>false</need>"));
  Pump();
  EXPECT_TRUE(::IsWindow(splash));
  Advance(1000);  // timer 88 loads the skin
  EXPECT_TRUE(dialog_.m_bImagesLoaded);
  EXPECT_TRUE(dialog_.m_splash.m_ownerReady);
  EXPECT_TRUE(::IsWindow(splash));
  // The splash asks again once 30 s have passed.
  Advance(28000);  // 29 s
  EXPECT_TRUE(::IsWindow(splash));
  Advance(1000);  // 30 s
  EXPECT_FALSE(::IsWindow(splash));
  EXPECT_EQ(dialog_.m_splash.m_hWnd, nullptr);
}

TEST_F(MainDialogTest, AnAnswerAfterTheSkinClosesTheSplashAtOnce) {
  const HWND splash = dialog_.m_splash.m_hWnd;
  Advance(1000);
  Advance(4000);
  ASSERT_TRUE(Serve(splash, kVersionUrl, "<need>false</need>"));
  Pump();
  EXPECT_FALSE(::IsWindow(splash));
}

TEST_F(MainDialogTest, TheVersionAnswerIsReadOnTheThirtySecondTimer) {
  Advance(100);
  const CUtf8String post = TildeEncode("欢迎使用新版本");
  ASSERT_TRUE(Serve(dialog_.m_hWnd, kVersionUrl,
                    CUtf8String("<need>false</need><url>http://127.0.0.9/new\n.cab</url><post>") + post +
                        CUtf8String("</post>")));
  Pump();  // WM_DOWNLOAD_DONE is not how the main dialog collects it
  EXPECT_EQ(GetVar("bVerRefresh"), CUtf8String());
  Advance(30000);
  EXPECT_STREQ(GetVar("bVerRefresh").GetString(), "false");
  EXPECT_STREQ(GetVar("UrlVerRefresh").GetString(), "http://127.0.0.9/new\r\n.cab");
  EXPECT_STREQ(GetVar("_STARTUP").GetString(), "欢迎使用新版本");
  EXPECT_FALSE(g_versionCheckReply.IsEmpty());
  // The splash shows the new start-up text at its next drawing.
  if (dialog_.m_splash.m_hWnd) {
    Advance(100);
    EXPECT_EQ(CUtf8String::FromWide(dialog_.m_splash.m_strText), CUtf8String("欢迎使用新版本"));
  }
}

TEST_F(MainDialogTest, HomeCommandsLeaveTheirActionForTheNavigator) {
  SetVar("_SA", "600000,000001,");
  SetVar("_STATIONCODE", "0101");
  SetVar("_ACOUNT1", "12345678");
  SetVar("PWD", "secret");
  SetVar("KV", "k1");
  struct Case {
    int id;
    const char *code, *label, *params;
  } const cases[] = {
      {6600, "QXR", "自选股", "_QXR=&T=1&_SA=600000,000001,"},
      {6601, "DefaultPage", "行情", "_DefaultPage=&T=0"},
      {6602, "info_main", "资讯", "_info_main="},
      {6603, "logon", "在线交易", "_STATIONCODE=0101&_ACOUNT1=12345678&PWD=secret&KV=k1"},
      {6604, "MySpace", "我的空间", "_MySpace="},
      {6605, "FundColumns", "基金", "_FundColumns="},
      {6606, "racelist", "模拟炒股", "_racelist="},
      {6607, "Broker", "经纪人", "_Broker="},
      {6608, "CFG_NEWCFG", "系统", ""},
      {ID_BOTTOMBAR_FAVOURITES, "QXR", "自选股", "_QXR=&T=1&_SA=600000,000001,"},
      {ID_BOTTOMBAR_QUOTES, "DefaultPage", "行情", "_DefaultPage=&T=0"},
      {ID_BOTTOMBAR_TRADING, "logon", "在线交易", "_STATIONCODE=0101&_ACOUNT1=12345678&PWD=secret&KV=k1"},
      {ID_BOTTOMBAR_MARKET, "QXR", "沪深A", "T=2&TA=0&TB=910&PG=0"},
      {ID_TOPBAR_EXIT, "000000", "退出系统", ""},
  };
  for (const Case& c : cases) {
    ClearHistory();
    dialog_.SendMessage(WM_COMMAND, static_cast<WPARAM>(c.id), 0);
    ASSERT_NE(dialog_.m_pPendingAction, nullptr) << c.id;
    EXPECT_STREQ(dialog_.m_pPendingAction->code.GetString(), c.code) << c.id;
    EXPECT_STREQ(dialog_.m_pPendingAction->label.GetString(), c.label) << c.id;
    EXPECT_EQ(Params(dialog_.m_pPendingAction), c.params) << c.id;
    EXPECT_EQ(NewestHistory(), c.id == ID_TOPBAR_EXIT ? "" : "START") << c.id;
    EXPECT_TRUE(TakeNavigate()) << c.id;
    EXPECT_FALSE(TakeNavigate()) << c.id;
  }
  // Ids of the range without a command clear the pending action and post nothing.
  dialog_.SendMessage(WM_COMMAND, 6620, 0);
  EXPECT_EQ(dialog_.m_pPendingAction, nullptr);
  EXPECT_FALSE(TakeNavigate());
}

TEST_F(MainDialogTest, BackAndHomeGoToTheNewestPageThatIsNotStart) {
  struct Case {
    std::vector<const char*> history;
    int id;
    const char* code;  // nullptr: nothing to go to
    const char* params;
  } const cases[] = {
      {{}, ID_TOPBAR_BACK, nullptr, ""},
      {{"START"}, ID_HOME_BUTTON, nullptr, ""},  // nothing but the home screen behind
      {{"QXR?T=1&_SA", "START"}, ID_TOPBAR_BACK, "QXR", "T=1&_SA=600000,"},
      {{"info_main", "START", "DefaultPage?T=0", "START"}, ID_HOME_BUTTON, "DefaultPage", "T=0"},
  };
  SetVar("_SA", "600000,");
  for (const Case& c : cases) {
    ClearHistory();
    for (const char* url : c.history) PushHistoryUrl(url);
    dialog_.SendMessage(WM_COMMAND, static_cast<WPARAM>(c.id), 0);
    if (c.code == nullptr) {
      EXPECT_EQ(dialog_.m_pPendingAction, nullptr);
      EXPECT_FALSE(TakeNavigate());
      continue;
    }
    ASSERT_NE(dialog_.m_pPendingAction, nullptr);
    EXPECT_STREQ(dialog_.m_pPendingAction->code.GetString(), c.code);
    EXPECT_EQ(Params(dialog_.m_pPendingAction), c.params);  // empty ones filled from the store
    EXPECT_TRUE(TakeNavigate());
  }
}

TEST_F(MainDialogTest, MinimiseCommand) {
  dialog_.SendMessage(WM_COMMAND, ID_TOPBAR_MINIMIZE, 0);
  EXPECT_TRUE(::IsIconic(dialog_.m_hWnd));
  EXPECT_FALSE(TakeNavigate());
}

TEST_F(MainDialogTest, ArrowKeysMoveTheSelectionAndEnterChoosesIt) {
  auto key = [&](HWND target, UINT vk) {
    MSG m{};
    m.hwnd = target;
    m.message = WM_KEYDOWN;
    m.wParam = vk;
    return dialog_.PreTranslateMessage(&m);
  };
  dialog_.m_nSelectedIcon = 3;
  EXPECT_TRUE(key(dialog_.m_hWnd, VK_UP));
  EXPECT_EQ(dialog_.m_nSelectedIcon, 0);
  EXPECT_TRUE(key(dialog_.m_hWnd, VK_LEFT));
  EXPECT_EQ(dialog_.m_nSelectedIcon, 8);
  EXPECT_TRUE(key(g_ticker.m_hWnd, VK_DOWN));  // the ticker is part of the home screen
  EXPECT_EQ(dialog_.m_nSelectedIcon, 0);
  EXPECT_TRUE(key(dialog_.m_hWnd, VK_RIGHT));
  EXPECT_EQ(dialog_.m_nSelectedIcon, 1);

  // Keys of a window over the home screen are not the home screen's.
  CAbout about;
  ASSERT_TRUE(about.Create(IDD_ABOUT, &dialog_));
  EXPECT_FALSE(key(about.m_hWnd, VK_RIGHT));
  EXPECT_EQ(dialog_.m_nSelectedIcon, 1);
  about.DestroyWindow();

  // Enter (the dialog manager's IDOK) chooses the selected icon instead of closing.
  dialog_.SendMessage(WM_COMMAND, IDOK, 0);
  Pump();
  EXPECT_TRUE(::IsWindow(dialog_.m_hWnd));
  ASSERT_NE(dialog_.m_pPendingAction, nullptr);
  EXPECT_STREQ(dialog_.m_pPendingAction->code.GetString(), "DefaultPage");
}

TEST_F(MainDialogTest, TapsSelectAnIconAndChooseItOnRelease) {
  Advance(1000);  // the skin, then the splash goes
  ASSERT_TRUE(Serve(dialog_.m_splash.m_hWnd, kVersionUrl, "x"));
  Pump();
  ASSERT_EQ(dialog_.m_splash.m_hWnd, nullptr);
  // 48 x 48 icons under a 24-pixel bar: gx = 24, gy = (320 - 72 - 144) / 4 = 26.
  const RECT fifth = dialog_.GetIconRect(4);
  EXPECT_EQ(fifth.left, 96);
  EXPECT_EQ(fifth.top, 124);
  EXPECT_EQ(fifth.right, 144);
  EXPECT_EQ(fifth.bottom, 172);
  quilla::win::InjectPenDown(100, 130);
  Pump();
  EXPECT_EQ(dialog_.m_nSelectedIcon, 4);
  EXPECT_EQ(dialog_.m_pPendingAction, nullptr);
  quilla::win::InjectPenUp(100, 130);
  Pump();
  ASSERT_NE(dialog_.m_pPendingAction, nullptr);
  EXPECT_STREQ(dialog_.m_pPendingAction->code.GetString(), "MySpace");
  // A tap between the icons chooses nothing.
  delete dialog_.m_pPendingAction;
  dialog_.m_pPendingAction = nullptr;
  quilla::win::InjectPenDown(90, 130);
  quilla::win::InjectPenUp(90, 130);
  Pump();
  EXPECT_EQ(dialog_.m_nSelectedIcon, 4);
  EXPECT_EQ(dialog_.m_pPendingAction, nullptr);
}

TEST_F(MainDialogTest, AnIconActsOnlyWhenThePenWentDownOnIt) {
  Advance(1000);  // the skin, then the splash goes
  ASSERT_TRUE(Serve(dialog_.m_splash.m_hWnd, kVersionUrl, "x"));
  Pump();
  const CPoint inFour(100, 130);  // icon 4 (96, 124)-(144, 172)
  const CPoint inFive(180, 130);  // icon 5
  const CPoint between(90, 130);
  struct Case {
    const char* what;
    CPoint down, up;
    const char* code;  // null: no command
  } const cases[] = {
      {"down and up on the icon", inFour, inFour, "MySpace"},
      {"down on it, up on another", inFour, inFive, nullptr},
      {"down beside it, up on it", between, inFour, nullptr},
      {"down on it, up beside it", inFour, between, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    delete dialog_.m_pPendingAction;
    dialog_.m_pPendingAction = nullptr;
    quilla::win::InjectPenDown(c.down.x, c.down.y);
    quilla::win::InjectPenUp(c.up.x, c.up.y);
    Pump();
    if (c.code == nullptr) {
      EXPECT_EQ(dialog_.m_pPendingAction, nullptr);
    } else {
      ASSERT_NE(dialog_.m_pPendingAction, nullptr);
      EXPECT_STREQ(dialog_.m_pPendingAction->code.GetString(), c.code);
    }
  }
}

TEST_F(MainDialogTest, AQuickEntryKeyThatEndsTheDialogOnPenDownLeavesNoTapToTheHomeScreen) {
  Advance(1000);
  ASSERT_TRUE(Serve(dialog_.m_splash.m_hWnd, kVersionUrl, "x"));
  Pump();
  CHotKDlg& quickEntry = theApp.m_dlgHotK;
  quickEntry.m_keypadLayout = HOTK_DIGIT_KEYPAD;
  bool pressed = false;
  CPoint point;
  quilla::win::SetIdleHook([&] {
    if (pressed || !::IsWindow(quickEntry.m_hWnd) || !quickEntry.IsWindowVisible()) return;
    pressed = true;
    // "取消" where it lies over a home icon: the dialog ends on the pen going down there.
    int cancelKey = -1;
    for (int i = 0; i < HotKeyCount(HOTK_DIGIT_KEYPAD); ++i)
      if (HotKeyLabel(HOTK_DIGIT_KEYPAD, i) == u"取消") cancelKey = i;
    const RECT key = quickEntry.GetKeyRect(cancelKey);
    for (int i = 0; i < 9; ++i) {
      const RECT icon = dialog_.GetIconRect(i);
      RECT both{};
      if (::IntersectRect(&both, &key, &icon)) {
        point = CPoint((both.left + both.right) / 2, (both.top + both.bottom) / 2);
        break;
      }
    }
    quilla::win::InjectPenDown(point.x, point.y);
    quilla::win::InjectPenUp(point.x, point.y);
  }, 10);
  ::testing::internal::CaptureStdout();
  dialog_.SendMessage(WM_COMMAND, ID_TOPBAR_QUICKENTRY, 0);
  Pump();
  const std::string log = ::testing::internal::GetCapturedStdout();
  quilla::win::SetIdleHook(nullptr, 10);
  ASSERT_TRUE(pressed);
  ASSERT_NE(point, CPoint(0, 0)) << "no icon under the key";
  EXPECT_NE(log.find("modal-end CHotKDlg IDCANCEL"), std::string::npos) << log;
  EXPECT_EQ(dialog_.m_pPendingAction, nullptr) << "the pen-up opened an icon";
  Pump();
  EXPECT_EQ(dialog_.m_pPendingAction, nullptr);
}

TEST_F(HomeDialogsTest, EscapeAsksBeforeLeavingAndACloseRequestLeavesAtOnce) {
  const std::string question = "message-box \"是否退出Taviro？\" \"信息\" -> ";
  struct Case {
    const char* what;
    bool splash;  // the splash still covers the home screen
    bool close;   // a close request instead of Escape
    int answer;
    bool ends;
  } const cases[] = {
      {"Escape on the splash, no", true, false, IDNO, false},
      {"Escape on the splash, yes", true, false, IDYES, true},
      {"Escape on the home screen, no", false, false, IDNO, false},
      {"Escape on the home screen, yes", false, false, IDYES, true},
      {"a close request", false, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CQuillaMainDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_MAIN_DIALOG, nullptr));
    Pump();
    if (!c.splash) {
      Advance(1000);
      ASSERT_TRUE(Serve(dialog.m_splash.m_hWnd, kVersionUrl, "x"));
      Pump();
    }
    ASSERT_EQ(dialog.m_splash.m_hWnd != nullptr, c.splash);
    if (c.answer != 0) quilla::win::SetPendingMessageBoxAnswer(c.answer);
    ::testing::internal::CaptureStdout();
    if (c.close) {
      dialog.PostMessage(WM_CLOSE, 0, 0);
    } else {
      quilla::win::InjectKey(VK_ESCAPE, true);
      quilla::win::InjectKey(VK_ESCAPE, false);
    }
    Pump();
    const std::string log = ::testing::internal::GetCapturedStdout();
    if (c.close) {
      EXPECT_EQ(log.find(question), std::string::npos) << log;
    } else {
      EXPECT_NE(log.find(question + (c.answer == IDYES ? "IDYES" : "IDNO")), std::string::npos) << log;
    }
    EXPECT_EQ(dialog.IsWindowVisible() == FALSE, c.ends) << log;  // ended: hidden
    dialog.DestroyWindow();
    ClearRequests();
  }
}

TEST_F(MainDialogTest, TurningTheScreenAppliesFullScreenAgainAndPlacesTheTicker) {
  // The upper half of the 30-pixel bottom bar; this skin has no home button to leave room for.
  const RECT before = WindowRectOf(g_ticker.m_hWnd);
  EXPECT_EQ(before.top, 290);
  EXPECT_EQ(before.bottom, 305);
  for (int turn = 0; turn < 2; ++turn) {
    const int calls = quilla::controls::GetShellState().fullScreenCalls;
    quilla::win::Rotate();
    Pump();
    EXPECT_GT(quilla::controls::GetShellState().fullScreenCalls, calls);
    EXPECT_EQ(quilla::controls::GetShellState().fullScreenFlags, 42u);
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(dialog_.m_nScreenWidth, width);
    const RECT ticker = WindowRectOf(g_ticker.m_hWnd);
    EXPECT_EQ(ticker.top, height - 30);
    EXPECT_EQ(ticker.right, width);
  }
}

TEST_F(HomeDialogsTest, APointInTwoIconsSelectsTheLastAndChoosesBoth) {
  quilla::win::InitScreen(120, 160);  // 48-pixel icons overlap on a screen this small
  HomeScreenOnly dialog;
  ASSERT_TRUE(dialog.Create(IDD_MAIN_DIALOG, nullptr));
  Advance(1000);
  ASSERT_TRUE(Serve(dialog.m_splash.m_hWnd, kVersionUrl, "x"));
  Pump();
  const RECT a = dialog.GetIconRect(0);
  const RECT b = dialog.GetIconRect(1);
  ASSERT_LT(b.left, a.right);  // gx = (120 - 144) / 4 = -6
  const int x = b.left;
  const int y = a.top + 1;
  quilla::win::InjectPenDown(x, y);
  Pump();
  EXPECT_EQ(dialog.m_nSelectedIcon, 1);
  // Both commands are posted; the second replaces the action of the first.
  quilla::win::InjectPenUp(x, y);
  quilla::win::PumpPending();
  ASSERT_NE(dialog.m_pPendingAction, nullptr);
  EXPECT_STREQ(dialog.m_pPendingAction->code.GetString(), "DefaultPage");
  int navigates = 0;
  for (MSG m; ::PeekMessage(&m, dialog.m_hWnd, WM_NAVIGATE, WM_NAVIGATE, PM_REMOVE);) ++navigates;
  EXPECT_EQ(navigates, 0);  // taken by the dialog, never left in the queue
  EXPECT_EQ(g_history.GetCount(), 1);  // "START", recorded once
  dialog.DestroyWindow();
}

TEST_F(HomeDialogsTest, UserAgentFromTheBrowserKey) {
  struct Case {
    bool key;
    const char16_t* value;  // nullptr: no value
    const char* agent;
  } const cases[] = {
      {false, nullptr, ""},
      {true, nullptr, ""},
      {true, u"", "QuillaPPC 240*320"},
      {true, u"Mozilla/4.0 (compatible; MSIE 6.0; Windows CE)", "Mozilla/4.0 (compatible; MSIE 6.0; Windows CE)"},
  };
  for (const Case& c : cases) {
    std::error_code ec;
    fs::remove(quilla::sys::RegistryFilePath(), ec);
    ClearVariables();
    if (c.key) {
      HKEY key = nullptr;
      ASSERT_EQ(::RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Security\\Internet Explorer\\User Agent", 0, nullptr, 0,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr),
                ERROR_SUCCESS);
      if (c.value) {
        const std::u16string v(c.value);
        ::RegSetValueEx(key, u"CustomBase", 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                        static_cast<DWORD>((v.size() + 1) * 2));
      }
      ::RegCloseKey(key);
    }
    CQuillaMainDialog dialog;
    dialog.SetUserAgent();
    EXPECT_STREQ(GetVar("USERAGENT").GetString(), c.agent);
  }
  // A value that does not fit the 512-byte buffer is not used.
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Security\\Internet Explorer\\User Agent", 0, nullptr, 0,
                             KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::u16string longValue(300, u'x');
  ::RegSetValueEx(key, u"CustomBase", 0, REG_SZ, reinterpret_cast<const BYTE*>(longValue.c_str()),
                  static_cast<DWORD>((longValue.size() + 1) * 2));
  ::RegCloseKey(key);
  ClearVariables();
  CQuillaMainDialog dialog;
  dialog.SetUserAgent();
  EXPECT_EQ(GetVar("USERAGENT"), CUtf8String());
}

TEST(SplashRules, ProgressBarPlace) {
  struct Case {
    int w, h;
    bool big;
    RECT r;
  } const cases[] = {
      {240, 320, false, {62, 131, 178, 135}},
      {320, 240, false, {102, 91, 218, 95}},
      {480, 640, true, {165, 255, 315, 262}},
      {640, 480, true, {245, 175, 395, 182}},
  };
  for (const Case& c : cases) {
    const RECT r = SplashProgressRect(c.w, c.h, c.big);
    EXPECT_EQ(r.left, c.r.left) << c.w;
    EXPECT_EQ(r.top, c.r.top) << c.w;
    EXPECT_EQ(r.right, c.r.right) << c.w;
    EXPECT_EQ(r.bottom, c.r.bottom) << c.w;
  }
}

// The splash alone, with a stand-in owner that counts the close requests.
class SplashOwner : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SPLASH_DONE) ++asked;
    return CWnd::WindowProc(message, wParam, lParam);
  }
  int asked = 0;
};

// The owner over the QVGA screen, then the splash over it, shown and drawn.
bool OpenSplash(SplashOwner* owner, CStartUpDlg* splash) {
  if (!owner->CreateEx(0, u"", u"owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 240, 320), nullptr, 0)) return false;
  splash->m_pOwner = owner;
  if (!splash->Create(IDD_STARTUP, owner)) return false;
  Pump();
  return true;
}

TEST_F(HomeDialogsTest, SplashProgressScrollAndCloseRequests) {
  SplashOwner owner;
  CStartUpDlg splash;
  ASSERT_TRUE(OpenSplash(&owner, &splash));
  ASSERT_NE(splash.m_progress.m_hWnd, nullptr);
  EXPECT_EQ(::GetDlgCtrlID(splash.m_progress.m_hWnd), 7050);
  const RECT bar = WindowRectOf(splash.m_progress.m_hWnd);
  EXPECT_EQ(bar.left, 62);
  EXPECT_EQ(bar.top, 131);
  EXPECT_EQ(bar.right - bar.left, 116);
  EXPECT_EQ(bar.bottom - bar.top, 4);
  EXPECT_EQ(WindowRectOf(splash.m_hWnd).right, 240);
  EXPECT_EQ(CUtf8String::FromWide(splash.m_strText), CUtf8String::FromWide(CString(SPLASH_INTRODUCTION)));

  // Once a second the bar steps 1, 2, ... 30 (full), then 0, 1, ...
  std::vector<int> positions;
  std::vector<int> wanted;
  for (int i = 0; i < 33; ++i) {
    Advance(1000);
    positions.push_back(splash.m_progress.GetPos());
    wanted.push_back((i + 1) % 31);
  }
  EXPECT_EQ(positions, wanted);
  EXPECT_EQ(owner.asked, 0);  // its owner has not said the skin is there
  // The text moved up 3 pixels every 100 ms and started again from the bottom on the way.
  EXPECT_LE(splash.m_scrollOffset, 0);
  EXPECT_EQ(splash.m_scrollOffset % 3, 0);
  EXPECT_GT(splash.m_scrollOffset, -3 * 310);

  splash.m_ownerReady = TRUE;
  Advance(1000);
  EXPECT_EQ(owner.asked, 1);
  const int position = splash.m_progress.GetPos();
  const int offset = splash.m_scrollOffset;
  Advance(3000);  // both timers stopped
  EXPECT_EQ(owner.asked, 1);
  EXPECT_EQ(splash.m_progress.GetPos(), position);
  EXPECT_EQ(splash.m_scrollOffset, offset);

  // Its own answer asks at once, whatever the owner said.
  ASSERT_TRUE(Serve(splash.m_hWnd, kVersionUrl, "x"));
  Pump();
  EXPECT_EQ(owner.asked, 2);

  // A stored start-up text replaces the introduction at the next drawing.
  SetVar("_STARTUP", "新的启动文字");
  splash.DrawSplash();
  EXPECT_EQ(CUtf8String::FromWide(splash.m_strText), CUtf8String("新的启动文字"));
  splash.DestroyWindow();
  owner.DestroyWindow();
}

// The picture is decoded once, at the first drawing: every later frame of the scrolling text
// shows the same picture, even when its file has gone meanwhile.
TEST_F(HomeDialogsTest, TheSplashPictureIsDecodedOnce) {
  const fs::path skin = root_ / "Program Files" / "Quilla" / "ImageSmall";
  WriteImage(skin, "StartUp.png", 40, 30, 0x00FF00);
  SplashOwner owner;
  CStartUpDlg splash;
  ASSERT_TRUE(OpenSplash(&owner, &splash));
  auto pixel = [] {
    const quilla::gdi::Surface& s = quilla::win::Screen();
    return s.pixels[static_cast<size_t>(160 - 15) * static_cast<size_t>(s.width) + 120] & 0xFFFFFF;
  };
  EXPECT_EQ(pixel(), 0x00FF00u);  // the middle of the picture, above the middle line
  fs::remove(skin / "StartUp.png");
  for (int frame = 0; frame < 3; ++frame) {
    Advance(100);
    EXPECT_EQ(pixel(), 0x00FF00u) << frame;
  }
  splash.InvalidateRect(nullptr, TRUE);  // a whole repaint draws it again
  Pump();
  EXPECT_EQ(pixel(), 0x00FF00u);
  splash.DestroyWindow();
  owner.DestroyWindow();
}

// A frame of the scrolling text redraws only the text's box: the screen it leaves is the one a
// whole drawing of the splash at the same scroll position gives.
TEST_F(HomeDialogsTest, AScrollFrameLeavesTheScreenAsAWholeDrawing) {
  const fs::path skin = root_ / "Program Files" / "Quilla" / "ImageSmall";
  WriteImage(skin, "StartUp.png", 40, 30, 0x00FF00);
  SplashOwner owner;
  CStartUpDlg splash;
  ASSERT_TRUE(OpenSplash(&owner, &splash));
  for (const char* text : {"", "一行", "first line\r\nsecond line\r\nthird line"}) {
    SetVar("_STARTUP", text);
    for (int frame = 0; frame < 4; ++frame) {
      Advance(100);
      const std::vector<std::uint32_t> framed = quilla::win::Screen().pixels;
      splash.DrawSplash();
      EXPECT_TRUE(quilla::win::Screen().pixels == framed) << text << " frame " << frame;
    }
  }
  splash.DestroyWindow();
  owner.DestroyWindow();
}

TEST_F(HomeDialogsTest, SplashFollowsTheScreenWhenTurned) {
  SplashOwner owner;
  CStartUpDlg splash;
  ASSERT_TRUE(OpenSplash(&owner, &splash));
  quilla::win::Rotate();
  Pump();
  EXPECT_EQ(splash.m_screenWidth, 320);
  EXPECT_EQ(splash.m_screenHeight, 240);
  const RECT bar = WindowRectOf(splash.m_progress.m_hWnd);
  EXPECT_EQ(bar.left, 102);
  EXPECT_EQ(bar.top, 91);
  splash.DestroyWindow();
  owner.DestroyWindow();
}

TEST_F(HomeDialogsTest, AboutScreenLayoutAndText) {
  SetVar("CVER", "W2.32.10500.110315.11800");
  const CUtf8String text = CUtf8String::FromWide(VersionText());
  EXPECT_EQ(text.Find("Taviro   W2.32.10500.110315.11800\r\n"), 0);
  EXPECT_GT(text.Find("\r\n客服电话 56708"), 0);

  CAbout about;
  ASSERT_TRUE(about.Create(IDD_ABOUT, nullptr));
  Pump();
  EXPECT_EQ(about.m_clientHeightPortrait, 320);
  EXPECT_EQ(about.m_clientHeightLandscape, 240);
  CSize extent;
  {
    CDC* dc = about.GetDC();
    extent = dc->GetTextExtent(CString(u"确定"));
    about.ReleaseDC(dc);
  }
  auto check = [&](int width, int height) {
    RECT b = WindowRectOf(about.GetDlgItem(IDOK)->m_hWnd);
    EXPECT_EQ(b.right - b.left, extent.cx * 3 / 2);
    EXPECT_EQ(b.bottom - b.top, extent.cy * 3 / 2);
    EXPECT_EQ(b.bottom, height - 5);
    EXPECT_EQ(b.left, (width - extent.cx * 3 / 2) / 2);
  };
  check(240, 320);
  quilla::win::Rotate();
  Pump();
  check(320, 240);
  quilla::win::Rotate();
  Pump();
  check(240, 320);
  about.DestroyWindow();
}

TEST_F(HomeDialogsTest, UpgradePromptButtonsAndText) {
  EXPECT_EQ(CUtf8String::FromWide(CArbiterRefreshDlg::PromptText(CString())), CUtf8String("Taviro软件有升级版本，是否升级?"));
  EXPECT_EQ(CUtf8String::FromWide(CArbiterRefreshDlg::PromptText(CString(u"1. 更快\r\n2. 更稳"))),
            CUtf8String("Taviro软件有升级版本，是否升级?\n1. 更快\r\n2. 更稳"));

  CArbiterRefreshDlg prompt;
  prompt.m_strDetail = u"新版本";
  ASSERT_TRUE(prompt.Create(IDD_UPGRADE, nullptr));
  Pump();
  ASSERT_NE(prompt.m_pButtons, nullptr);
  const int bw = prompt.m_buttonWidth;
  const int bh = prompt.m_buttonHeight;
  EXPECT_GT(bw, 6);
  const int x0 = (240 - 3 * bw) / 2;
  const RECT ok = WindowRectOf(prompt.m_pButtons[0].m_hWnd);
  const RECT cancel = WindowRectOf(prompt.m_pButtons[1].m_hWnd);
  EXPECT_EQ(::GetDlgCtrlID(prompt.m_pButtons[0].m_hWnd), IDOK);
  EXPECT_EQ(::GetDlgCtrlID(prompt.m_pButtons[1].m_hWnd), IDCANCEL);
  EXPECT_EQ(ok.left, x0);
  EXPECT_EQ(ok.top, 256);
  EXPECT_EQ(ok.bottom - ok.top, bh);
  EXPECT_EQ(cancel.left, x0 + 2 * bw);
  EXPECT_EQ(cancel.right - cancel.left, bw);

  // The first turn lays the buttons out again for the new client size.
  quilla::win::Rotate();
  Pump();
  ASSERT_NE(prompt.m_pButtons, nullptr);
  EXPECT_EQ(WindowRectOf(prompt.m_pButtons[0].m_hWnd).left, (320 - 3 * bw) / 2);
  EXPECT_EQ(WindowRectOf(prompt.m_pButtons[0].m_hWnd).top, 240 * 4 / 5);

  prompt.DestroyWindow();
  EXPECT_EQ(prompt.m_pButtons, nullptr);
}

}  // namespace
