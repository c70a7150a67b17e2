// The page manager and its wait strip against an in-process page server: pages read from the
// reply, the cache, the five attempts with the server fail-over, the error page, cancel, and
// the local prompt and message pages.
#include "shell/page_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/net/wininet.h"
#include "tests/shell/page_server_fixture.h"

namespace {

using namespace shelltest;

class PageManagerTest : public PageServerTest {};

TEST_F(PageManagerTest, FetchedPageIsReadCachedAndServedFromTheCacheAgain) {
  CAction action(U("QXR"), U("自选股"));
  action.AddParam(U("T"), U("1"));
  CPage* page = manager_.GetPage(&action);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->code, U("QXR"));
  EXPECT_EQ(page->url, U("QXR?T=1"));
  EXPECT_EQ(FindCachedPage(U("QXR?T=1")), page);  // buffer type 0: the cache owns it
  EXPECT_EQ(manager_.GetPage(&action), page);       // the very same page, no second request
  EXPECT_EQ(PageServersAsked().size(), 1u);

  CAction news(U("NEWS"), U(""));
  CPage* uncached = manager_.GetPage(&news);  // buffer type 1: the caller's
  ASSERT_NE(uncached, nullptr);
  EXPECT_EQ(FindCachedPage(U("NEWS")), nullptr);
  delete uncached;
}

TEST_F(PageManagerTest, CodesTheNavigatorPerformsGiveNoPage) {
  const char* codes[] = {"START", "000000", "reset", "QUOTE", "openBrowser", "CFG_CFG", "CFGX", ""};
  for (const char* code : codes) {
    CAction a(U(code), U(""));
    EXPECT_EQ(manager_.GetPage(&a), nullptr) << code;
  }
  CAction ask(U("QXR"), U(""));
  ask.preType = 1;
  EXPECT_EQ(manager_.GetPage(&ask), nullptr);
  EXPECT_EQ(manager_.GetPage(nullptr), nullptr);
  EXPECT_TRUE(PageServersAsked().empty());
}

TEST_F(PageManagerTest, FiveFailedAttemptsAlternateTheServersThenTheErrorPage) {
  for (const char* s : {kSvr1, kSvr2}) {
    Fault down;
    ASSERT_TRUE(Fault::Parse("down", &down));
    server_.SetFault(s, "", down);
  }
  CAction action(U("QXR"), U("自选股"));
  CPage* page = manager_.GetPage(&action);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->code, U("_SELF"));
  EXPECT_EQ(page->title, U("错误"));
  EXPECT_EQ(page->backType, 1);
  ASSERT_EQ(page->GetActionCount(), 3);
  EXPECT_EQ(page->GetAction(0)->code, U("QXR"));
  EXPECT_EQ(page->GetAction(0)->label, U("重试"));
  EXPECT_EQ(page->GetAction(1)->code, U("CFG_NETFAQ"));
  EXPECT_EQ(page->GetAction(2)->code, U("START"));
  auto* form = dynamic_cast<CFormPage*>(page);
  ASSERT_NE(form, nullptr);
  const std::string text = form->GetItem(0)->itemText.GetString();
  EXPECT_NE(text.find("获取网络数据错误"), std::string::npos);
  EXPECT_NE(text.find("-GET2-502"), std::string::npos) << text;  // the client's last error
  EXPECT_EQ(PageServersAsked(), (std::vector<std::string>{kSvr1, kSvr2, kSvr1, kSvr2, kSvr1}));
  // The error page's own step moved the server once more.
  EXPECT_EQ(GetCurrentServer(), U(kSvr2));
  delete page;
}

TEST_F(PageManagerTest, TheUsersOwnServerFailsOverToTheFirstServer) {
  SetVar(U("_myserver"), U(kOwn));
  SetCurrentServer(U(kOwn));
  Fault down;
  ASSERT_TRUE(Fault::Parse("down", &down));
  server_.SetFault(kOwn, "", down);
  CAction action(U("QXR"), U(""));
  CPage* page = manager_.GetPage(&action);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->title, U(kSvr1));  // the second attempt, on the first server, got the page
  EXPECT_EQ(PageServersAsked(), (std::vector<std::string>{kOwn, kSvr1}));
}

TEST_F(PageManagerTest, EveryWayOfGivingUpInTheStripIsACancelAfterOneAttempt) {
  Fault hang;
  ASSERT_TRUE(Fault::Parse("hang", &hang));
  server_.SetFault(kSvr1, "QXR", hang);
  CHttpWaitForm* strip = manager_.GetWaitForm();
  struct Case {
    const char* what;
    std::function<void()> giveUp;  // run once the strip is up
  } const cases[] = {
      {"取消", [&] { strip->PostMessage(WM_COMMAND, MAKEWPARAM(IDC_WAIT_CANCEL, BN_CLICKED), 0); }},
      {"Escape", [] {
         quilla::win::InjectKey(VK_ESCAPE, true);
         quilla::win::InjectKey(VK_ESCAPE, false);
       }},
      {"Enter", [] {
         quilla::win::InjectKey(VK_RETURN, true);
         quilla::win::InjectKey(VK_RETURN, false);
       }},
      {"a close request to the strip", [&] { strip->PostMessage(WM_CLOSE, 0, 0); }},
      {"the system's close request", [] { quilla::win::RequestClose(); }},
      {"the program ending", [&] {
         // As the main window's close handler does it; the modal loop looks at its end after
         // each message.
         manager_.EndFetching();
         strip->PostMessage(WM_NULL, 0, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetCurrentServer(U(kSvr1));
    bool done = false;
    quilla::win::SetIdleHook([&] {
      if (!done && ::IsWindow(strip->GetSafeHwnd()) && strip->IsWindowVisible()) {
        done = true;
        c.giveUp();
      }
    }, 20);
    ::testing::internal::CaptureStdout();
    CAction action(U("QXR"), U(""));
    CPage* page = manager_.GetPage(&action);
    const std::string log = ::testing::internal::GetCapturedStdout();
    quilla::win::SetIdleHook(nullptr, 20);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->code, U("USERCANCEL"));
    EXPECT_EQ(page->title, U("错误"));
    delete page;
    // One attempt, no fail-over to a second one; the cancel page's own step moved the server.
    size_t strips = 0;
    for (size_t at = log.find("modal-begin CHttpWaitForm"); at != std::string::npos;
         at = log.find("modal-begin CHttpWaitForm", at + 1))
      ++strips;
    EXPECT_EQ(strips, 1u) << log;
    EXPECT_EQ(GetCurrentServer(), U(kSvr2));
  }
  // Once the program ends, a fetch makes no attempt at all.
  ::testing::internal::CaptureStdout();
  CAction again(U("QXR"), U(""));
  CPage* page = manager_.GetPage(&again);
  const std::string log = ::testing::internal::GetCapturedStdout();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->code, U("USERCANCEL"));
  EXPECT_EQ(log.find("modal-begin CHttpWaitForm"), std::string::npos) << log;
  delete page;
}

TEST_F(PageManagerTest, TheBarOfAnUnknownLengthSweepsToTheFullBarThenStartsAgain) {
  Fault hang;
  ASSERT_TRUE(Fault::Parse("hang", &hang));
  server_.SetFault(kSvr1, "QXR", hang);
  CHttpWaitForm* strip = manager_.GetWaitForm();
  std::vector<int> positions;
  int low = -1, high = -1;
  quilla::win::SetIdleHook([&] {
    if (!positions.empty() || !::IsWindow(strip->GetSafeHwnd()) || !strip->IsWindowVisible()) return;
    HWND bar = ::GetDlgItem(strip->GetSafeHwnd(), IDC_WAIT_PROGRESS);
    PBRANGE range{};
    ::SendMessage(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    low = range.iLow;
    high = range.iHigh;
    positions.push_back(static_cast<int>(::SendMessage(bar, PBM_GETPOS, 0, 0)));
    // One tick of the 100-ms timer after another.
    for (int i = 0; i < 32; ++i) {
      strip->SendMessage(WM_TIMER, TIMER_WAIT_PROGRESS, 0);
      positions.push_back(static_cast<int>(::SendMessage(bar, PBM_GETPOS, 0, 0)));
    }
    strip->Cancel();
  }, 20);
  CAction action(U("QXR"), U(""));
  delete manager_.GetPage(&action);
  quilla::win::SetIdleHook(nullptr, 20);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 30);
  std::vector<int> wanted;
  for (int i = 0; i <= 32; ++i) wanted.push_back(i % 31);  // 0, 1 ... 30, 0, 1
  EXPECT_EQ(positions, wanted);
}

TEST_F(PageManagerTest, InputAndMessagePages) {
  CAction ask(U("QXR"), U("查询"));
  ask.preType = 1;
  ask.preText = U("请输入代码");
  ask.preTextName = U("SC");
  ask.preTextLen = 6;
  ask.preTextType = 2;
  ask.preValue = U("600000");
  CPage* page = manager_.PromptForAction(&ask);
  ASSERT_NE(page, nullptr);
  auto* form = dynamic_cast<CFormPage*>(page);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->GetItemCount(), 1);
  const CFormItem* item = form->GetItem(0);
  EXPECT_EQ(item->itemType, 1);
  EXPECT_EQ(item->itemValue, U("600000"));  // shown already filled
  EXPECT_EQ(item->itemName, U("SC"));
  EXPECT_EQ(item->itemLen, 6);
  ASSERT_EQ(page->GetActionCount(), 1);
  EXPECT_EQ(page->GetAction(0)->preType, 0);
  EXPECT_EQ(page->GetAction(0)->label, U("确定"));
  delete page;

  ask.preType = 2;
  page = manager_.MakeInputPage(&ask);
  form = dynamic_cast<CFormPage*>(page);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->GetItem(0)->itemType, 0);
  delete page;
  ask.preType = 0;
  EXPECT_EQ(manager_.PromptForAction(&ask), nullptr);

  page = manager_.MakeMessagePage(U("完成"), U("提示"), TRUE);
  EXPECT_EQ(page->code, U("_SELF"));
  ASSERT_EQ(page->GetActionCount(), 1);
  EXPECT_EQ(page->GetAction(0)->code, U("START"));
  delete page;
}

TEST(WaitReply, PackagesIntoAPage) {
  const std::string kline =
      "<package><type>1</type><page><pageCode>KL</pageCode><pageType>4</pageType></page></package>";
  const std::string list = ListPage("L", "t", 0);
  const std::string data = "<package><type>2</type><drawData><data>x</data></drawData></package>";
  struct Case {
    const char* what;
    std::string body;
    const char* code;  // null: no page
    int records;
  };
  const Case cases[] = {
      {"empty", "", nullptr, 0},
      {"no package", "<wml>gateway</wml>", nullptr, 0},
      {"chart then data", kline + data, "KL", 1},
      {"data then chart", data + kline, "KL", 0},
      {"the later page wins", list + kline, "KL", 0},
      {"data for a list is dropped", list + data, "L", 0},
      {"unknown package type", "<package><type>7</type><list><pageCode>X</pageCode><pageType>2</pageType></list></package>",
       nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPage* page = ReadWaitReply(U(c.body));
    if (c.code == nullptr) {
      EXPECT_EQ(page, nullptr);
      continue;
    }
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->code, U(c.code));
    if (auto* chart = dynamic_cast<CChartPage*>(page)) {
      EXPECT_EQ(chart->GetDrawDataCount(), c.records);
    }
    delete page;
  }
}

}  // namespace
