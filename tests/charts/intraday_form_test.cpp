// The intraday chart form on a device of its own: how it opens on the demo's page, the refresh
// timer on the virtual clock with its requests and answers, the new day, the quick entry around
// the timer, the keys, the taps on the chart, the strip and the favourites button, the link row,
// the bar commands without the "USERCANCEL" rule, and a turn of the screen.
#include "charts/intraday_form.h"

#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <string>
#include <vector>

#include "core/command_ids.h"
#include "core/download_queue.h"
#include "custom_form_fixture.h"
#include "forms/link_list.h"
#include "platform/win/host.h"
#include "shell/http_wait_form.h"
#include "tools/minutegen/minute_walk.h"

namespace {

using formstest::Key;
using formstest::Tap;
using formtest::CustomFormTest;
using formtest::Steps;
using formtest::U;

const minutegen::Security& Demo(int i) { return minutegen::DemoSecurities()[static_cast<size_t>(i)]; }
std::vector<minutegen::Minute> DemoDay(int i) { return minutegen::Day(Demo(i)); }

SYSTEMTIME At(int h, int mi, int s = 0) {
  SYSTEMTIME t{};
  t.wYear = 2024;
  t.wMonth = 3;
  t.wDay = 5;
  t.wDayOfWeek = 2;
  t.wHour = static_cast<WORD>(h);
  t.wMinute = static_cast<WORD>(mi);
  t.wSecond = static_cast<WORD>(s);
  return t;
}

// The demo's page of the security with its first `shown` minutes, setting "_REFRESHQ" when
// given a refresh setting.
CPage* DemoPage(int security, int shown = minutegen::kShownOnThePage, const char* refreshSetting = nullptr) {
  const std::string file = minutegen::PageFile(Demo(security), DemoDay(security), shown, refreshSetting);
  return ReadWaitReply(CUtf8String(file.c_str()));
}

// What the page server answers a refresh request for minute mn on: the lines from mn on.
CUtf8String Answer(int security, int mn) {
  const std::string lines = minutegen::MinuteLines(Demo(security), DemoDay(security), minutegen::kMinutesPerAnswer);
  std::string body;
  size_t pos = 0;
  for (int line = 0; pos < lines.size(); ++line) {
    const size_t end = lines.find('\n', pos);
    if (line >= mn) body += lines.substr(pos, end - pos);
    pos = end + 1;
  }
  return CUtf8String(body.c_str());
}

// The minute data text of the demo's minutes from .. to - 1.
std::string Data(int security, int from, int to) { return minutegen::DataText(Demo(security), DemoDay(security), from, to); }

CString RequestUrl(int mn, const char* code = Demo(0).code) {
  return CString(u"http://127.0.0.5:8080/K9/Data?TP=1&MN=") + CUtf8String::FromInt(mn).ToWide() + u"&SC=" +
         CUtf8String(code).ToWide();
}

class IntradayFormTest : public CustomFormTest {
 protected:
  void SetUp() override {
    CustomFormTest::SetUp();
    quilla::win::SetStartLocalTime(At(11, 0));
    quilla::win::SetVirtualClockForTests(0);
  }
  void TearDown() override {
    if (form_ && form_->m_hWnd != nullptr) form_->DestroyWindow();
    form_.reset();
    page_.reset();
    SetVar(U("_REFRESHQ"), U(""));
    formstest::ClearRequests();
    CustomFormTest::TearDown();
  }
  // Opens the page in a modeless form on a screen of the size. Without a page manager an action
  // only closes the form, so that the action it built can be read.
  void Open(CPage* page, int width = 240, int height = 320) {
    Screen(width, height);
    if (form_ && form_->m_hWnd != nullptr) form_->DestroyWindow();
    page_.reset(page);
    ASSERT_NE(page, nullptr);
    form_ = std::make_unique<CHCustomForm2>();
    form_->m_pPage = page;
    ASSERT_TRUE(form_->Create(105));
    formstest::Pump();
  }
  std::vector<CDownloadRequest*> Requests() const { return formstest::RequestsFor(form_->m_hWnd); }
  // Serves the form's request for minute mn on with the demo's answer.
  void Serve(int mn, int security = 0) {
    ASSERT_TRUE(formstest::Serve(form_->m_hWnd, RequestUrl(mn, Demo(security).code), Answer(security, mn)));
    formstest::Pump();
  }
  CIntradayChart& Chart() { return form_->m_chart; }
  // A window point of the chart at minute m, in the middle of the volume pane (below the box).
  POINT AtMinute(int m) {
    const CIntradayChart& c = Chart();
    return {c.MinuteX(m) + 1, c.metrics.titleBarHeight + c.plotTop + c.plotHeight - 6};
  }
  std::unique_ptr<CHCustomForm2> form_;
  std::unique_ptr<CPage> page_;
};

TEST_F(IntradayFormTest, OpensOnTheDemosMorning) {
  for (const auto& size : {std::pair{240, 320}, std::pair{480, 640}}) {
    SCOPED_TRACE(size.first);
    SetVar(U("_REFRESHQ"), U("4"));
    Open(DemoPage(0, minutegen::kShownOnThePage, "2"), size.first, size.second);
    const CIntradayChart& c = Chart();
    EXPECT_EQ(c.loaded, 120);
    EXPECT_EQ(c.cursor, 119);
    EXPECT_EQ(c.totalMinutes, 241);
    EXPECT_EQ(c.capacity, 242);
    EXPECT_TRUE(c.HasSessions());
    EXPECT_STREQ(c.code.GetString(), Demo(0).code);
    EXPECT_STREQ(c.name.GetString(), Demo(0).name);
    EXPECT_EQ(c.prevClose, std::llround(Demo(0).prevClose * 1000.0));
    EXPECT_EQ(c.Minute(0).price, minutegen::Thousandths(Demo(0), DemoDay(0)[0].price));
    // The page's variables come first: its refresh setting counts.
    EXPECT_EQ(form_->m_refreshMode, 2);
    EXPECT_EQ(c.metrics.linkItems, 1);
    ASSERT_NE(form_->m_links.List(), nullptr);
    EXPECT_EQ(form_->m_links.Count(), 1);
    // One row of b + 5 right under the chart.
    CRect list, row;
    form_->m_links.List()->GetWindowRect(&list);
    EXPECT_EQ(list.Height(), form_->m_buttonBarHeight + 5);
    EXPECT_EQ(list.top, form_->m_titleBarHeight + c.chartBottom);
    ASSERT_TRUE(form_->m_links.List()->GetItemRect(0, &row, LVIR_BOUNDS));
    EXPECT_EQ(row.Height(), form_->m_buttonBarHeight + 5);
    EXPECT_STREQ(GetVar(U("_ScrollText")).GetString(), "FALSE");
    formstest::Shot("intraday-form-" + std::to_string(size.first));
    form_->DestroyWindow();
  }
}

// ---- Refresh ------------------------------------------------------------------------------

TEST_F(IntradayFormTest, TheRefreshTimerFollowsTheRefreshSetting) {
  struct Case {
    const char* value;
    UINT interval;  // 0: no timer
  } cases[] = {{"1", 15000}, {"2", 30000}, {"3", 60000}, {"4", 300000}, {"", 0}, {"0", 0}, {"6", 0}, {"abc", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    SetVar(U("_REFRESHQ"), U(c.value));
    quilla::win::SetVirtualClockForTests(0);
    Open(DemoPage(0, 37));
    EXPECT_EQ(form_->RefreshUrl(), RequestUrl(37));
    quilla::win::AdvanceClock(c.interval > 0 ? c.interval - 1 : 600000);
    EXPECT_TRUE(Requests().empty());
    if (c.interval == 0) continue;
    quilla::win::AdvanceClock(1);
    auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]->url, RequestUrl(37));
    EXPECT_EQ(requests[0]->kind, DOWNLOAD_BACKGROUND);
    // While the answer is out no other request is made.
    quilla::win::AdvanceClock(c.interval);
    EXPECT_EQ(Requests().size(), 1u);
    // The answer brings the next three minutes; the next tick asks for the minutes after them.
    Serve(37);
    EXPECT_EQ(Chart().loaded, 40);
    formstest::ClearRequests();
    quilla::win::AdvanceClock(c.interval);
    requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]->url, RequestUrl(40));
  }
}

TEST_F(IntradayFormTest, EachAnswerAppendsItsMinutesAndRedraws) {
  SetVar(U("_REFRESHQ"), U("1"));
  Open(DemoPage(0));
  const std::vector<minutegen::Minute> day = DemoDay(0);
  CIntradayChart& c = Chart();
  c.cursor = 10;
  for (int answer = 0; answer < 3; ++answer) {
    SCOPED_TRACE(answer);
    const int mn = 120 + 3 * answer;
    // Nothing is drawn beyond the last minute yet.
    const POINT next = AtMinute(mn + 2);
    EXPECT_EQ(formstest::CountPixels(CRect(next.x, c.metrics.titleBarHeight + c.plotTop, next.x + 1, next.y), c.colors.volumeUp) +
                  formstest::CountPixels(CRect(next.x, c.metrics.titleBarHeight + c.plotTop, next.x + 1, next.y), c.colors.volumeDown),
              0);
    quilla::win::AdvanceClock(15000);
    Serve(mn);
    formstest::ClearRequests();
    EXPECT_EQ(c.loaded, mn + 3);
    EXPECT_EQ(c.cursor, mn + 2);
    for (int m = mn; m < mn + 3; ++m) {
      EXPECT_EQ(c.Minute(m).price, minutegen::Thousandths(Demo(0), day[static_cast<size_t>(m)].price));
      EXPECT_EQ(c.Minute(m).volume, minutegen::Whole(Demo(0), day[static_cast<size_t>(m)].volume) -
                                        minutegen::Whole(Demo(0), day[static_cast<size_t>(m - 1)].volume));
    }
    EXPECT_EQ(c.latestPrice, c.Minute(mn + 2).price);
    EXPECT_EQ(c.average.results.GetSize(), mn + 3);
  }
  formstest::Shot("intraday-form-grown");
}

TEST_F(IntradayFormTest, AnswersThatBringNothingChangeNothing) {
  SetVar(U("_REFRESHQ"), U("1"));
  Open(DemoPage(0, 50));
  const std::string good = Answer(0, 50).GetString();
  const std::string record = good.substr(0, good.find("</package>") + 10);
  const std::string data = record.substr(record.find("<data>") + 6, record.find("</data>") - record.find("<data>") - 6);
  const std::string type1 = "<package><type>1</type><drawData><data>" + data + "</data></drawData></package>";
  struct Case {
    const char* what;
    std::string body;
    int loaded;
  } cases[] = {
      {"empty", "", 50},
      {"no package", "<drawData><data>" + data + "</data></drawData>", 50},
      {"only type 1", type1, 50},
      {"type 2 without a record", "<package><type>2</type></package>", 50},
      {"an empty data text", "<package><type>2</type><drawData><data></data></drawData></package>", 50},
      {"a missing name", "<package><type>2</type><drawData><data>1,0,600000,,1," + data.substr(data.rfind(',') + 1) +
                             "</data></drawData></package>",
       50},
      {"type 1 first, then 2", type1 + record, 53},
      // Only the first: the second's 25 minutes would make 75.
      {"two of type 2", record + "<package><type>2</type><drawData><data>" + Data(0, 50, 75) + "</data></drawData></package>",
       53},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(DemoPage(0, 50));
    quilla::win::AdvanceClock(15000);
    ASSERT_EQ(Requests().size(), 1u);
    ASSERT_TRUE(formstest::Serve(form_->m_hWnd, RequestUrl(50), CUtf8String(c.body.c_str())));
    formstest::Pump();
    formstest::ClearRequests();
    EXPECT_EQ(Chart().loaded, c.loaded);
    // Asked again at the next tick.
    quilla::win::AdvanceClock(15000);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0]->url, RequestUrl(c.loaded));
    formstest::ClearRequests();
  }
}

// A whole day between 09:00 and 10:30 starts over; the request out keeps its URL.
TEST_F(IntradayFormTest, TheNextDayStartsOverInTheMorning) {
  SetVar(U("_REFRESHQ"), U("1"));
  struct Case {
    SYSTEMTIME start;
    bool reset;
  } cases[] = {{At(9, 0), true}, {At(10, 30, 0), true}, {At(8, 59, 30), false}, {At(10, 31), false}, {At(14, 0), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start.wHour * 100 + c.start.wMinute);
    quilla::win::SetStartLocalTime(c.start);
    quilla::win::SetVirtualClockForTests(0);
    // The day was loaded the afternoon before; the start time is the form's opening.
    Open(DemoPage(0, 241));
    ASSERT_EQ(Chart().loaded, 241);
    quilla::win::AdvanceClock(15000);
    const auto requests = Requests();
    if (!c.reset) {
      EXPECT_TRUE(requests.empty());
      EXPECT_EQ(Chart().loaded, 241);
      continue;
    }
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]->url, RequestUrl(0));
    EXPECT_EQ(Chart().loaded, 0);
    Serve(0);
    EXPECT_EQ(Chart().loaded, 3);
    EXPECT_EQ(Chart().Minute(0).volume, minutegen::Whole(Demo(0), DemoDay(0)[0].volume));
    formstest::ClearRequests();
  }
}

// A day still loading when 09:00 passes goes on from the minutes it has: only a finished day
// starts over. The request out is collected under the URL it was asked with.
TEST_F(IntradayFormTest, AnUnfinishedDayGoesOnPastTheOpen) {
  SetVar(U("_REFRESHQ"), U("1"));
  quilla::win::SetStartLocalTime(At(8, 59, 40));
  Open(DemoPage(0, 100));
  quilla::win::AdvanceClock(15000);  // 08:59:55: minute 100 on is asked for
  ASSERT_EQ(Requests().size(), 1u);
  quilla::win::AdvanceClock(15000);  // 09:00:10, the answer still out: no reset, no request
  EXPECT_EQ(Chart().loaded, 100);
  ASSERT_EQ(Requests().size(), 1u);
  Serve(100);  // collected under the URL it was asked with
  EXPECT_EQ(Chart().loaded, 103);
  formstest::ClearRequests();
  quilla::win::AdvanceClock(15000);  // 09:00:25: the minutes after the loaded ones
  ASSERT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Requests()[0]->url, RequestUrl(103));
  EXPECT_EQ(Chart().loaded, 103);
}

// ---- Layout -------------------------------------------------------------------------------

TEST_F(IntradayFormTest, TurningTheScreenLaysTheChartOutAgain) {
  for (const auto& size : {std::pair{240, 320}, std::pair{480, 640}}) {
    SCOPED_TRACE(size.first);
    Open(DemoPage(0), size.first, size.second);
    CIntradayChart& c = Chart();
    EXPECT_EQ(c.landscape, 0);
    const int portraitLeft = c.chartLeft;
    EXPECT_EQ(c.chartLeft + c.chartWidth, size.first);
    // A size message without a turn changes nothing (the default time labels would be back).
    c.sessionLabels[0] = u"--";
    form_->SendMessage(WM_SIZE, 0, MAKELPARAM(size.first, size.second));
    EXPECT_EQ(c.sessionLabels[0], CString(u"--"));
    quilla::win::Rotate();
    formstest::Pump();
    EXPECT_EQ(form_->m_screenWidth, size.second);
    EXPECT_EQ(c.landscape, 1);
    EXPECT_EQ(c.sessionLabels[0], CString(u"09:30"));
    EXPECT_EQ(c.metrics.screenHeight, form_->m_clientHeightLandscape);
    // The price column stands right of the chart.
    EXPECT_EQ(c.chartLeft, portraitLeft);
    EXPECT_EQ(c.chartWidth, size.second - c.priceColumnWidth - c.labelWidth - 5);
    EXPECT_EQ(c.plotTop, c.metrics.halfTextHeight);
    EXPECT_EQ(c.loaded, 120);
    formstest::Shot("intraday-form-turned-" + std::to_string(size.first));
    quilla::win::Rotate();
    formstest::Pump();
    EXPECT_EQ(c.landscape, 0);
    form_->DestroyWindow();
  }
}

// ---- Cursor and read-out -------------------------------------------------------------------

TEST_F(IntradayFormTest, KeysMoveTheCursorWithItsLineAndBox) {
  Open(DemoPage(0));
  CIntradayChart& c = Chart();
  const int t = form_->m_titleBarHeight;
  EXPECT_EQ(c.cursorLine, 0);
  EXPECT_TRUE(IsRectEmpty(&c.readoutBox));
  Key(VK_LEFT);
  EXPECT_EQ(c.cursor, 118);
  EXPECT_EQ(c.cursorLine, 1);
  // The line on the screen, and the box on the other half: minute 118 is left of the middle.
  const int x = static_cast<int>(119 * c.MinuteWidth() + c.chartLeft);
  EXPECT_GT(formstest::CountPixels(CRect(x, t + c.PricePaneBottom(), x + 1, t + c.plotTop + c.plotHeight), RGB(255, 255, 255)),
            c.plotHeight / 4);
  EXPECT_EQ(c.rightHalf, 0);
  EXPECT_EQ(c.readoutBox.left, c.chartLeft + c.chartWidth / 2);
  EXPECT_EQ(c.readoutBox.top, c.plotTop);
  formstest::Shot("intraday-form-cursor");
  // Up and down by twenty, Enter switching the key mode: the next left only switches it back.
  const struct {
    UINT key;
    int cursor;
  } steps[] = {{VK_UP, 98}, {VK_DOWN, 118}, {VK_DOWN, 119}, {VK_RETURN, 119}, {VK_LEFT, 119}, {VK_LEFT, 118}};
  for (const auto& step : steps) {
    Key(step.key);
    EXPECT_EQ(c.cursor, step.cursor) << step.key;
    EXPECT_EQ(c.keyMode, step.key == VK_RETURN ? 0 : 1) << step.key;
  }
  // Enter went to the chart, not to the dialog: the form is still there.
  EXPECT_TRUE(::IsWindow(form_->m_hWnd));
  EXPECT_EQ(form_->m_pPendingAction, nullptr);
}

TEST_F(IntradayFormTest, TapsPlaceTheCursorAndPutTheBoxAway) {
  Open(DemoPage(0, 150));
  CIntradayChart& c = Chart();
  // A minute is narrower than a pixel: 20 has no column of its own, 21 has.
  const POINT early = AtMinute(21);
  Tap(early.x, early.y);
  EXPECT_EQ(c.cursor, 21);
  EXPECT_EQ(c.rightHalf, 0);
  EXPECT_EQ(c.readoutBox.left, c.chartLeft + c.chartWidth / 2);
  // Minute 200 with 150 loaded: the last one, the box to the left.
  const POINT late = AtMinute(200);
  Tap(late.x, late.y);
  EXPECT_EQ(c.cursor, 149);
  EXPECT_EQ(c.readoutBox.left, c.chartLeft);
  const RECT box = c.readoutBox;
  Tap((box.left + box.right) / 2, form_->m_titleBarHeight + (box.top + box.bottom) / 2);
  EXPECT_TRUE(IsRectEmpty(&c.readoutBox));
  EXPECT_EQ(c.cursorLine, 0);
  // The strip left of the chart switches the layout at every tap.
  const int left = c.chartLeft;
  Tap(5, form_->m_titleBarHeight + c.plotTop + 10);
  EXPECT_EQ(c.chartLeft, 10);
  Tap(5, form_->m_titleBarHeight + c.plotTop + 10);
  EXPECT_EQ(c.chartLeft, left);
}

TEST_F(IntradayFormTest, TheFavouritesButtonRunsTheInfoMineAction) {
  // "info_mine" as the page's third action: its command is 5002.
  CPage* page = DemoPage(0);
  CItemArray& actions = page->actions;
  void* favourites = actions.GetAt(0);
  actions.RemoveAt(0);
  actions.InsertAt(favourites, 2);
  Open(page);
  ASSERT_EQ(form_->FavouritesAction(), 2);
  RECT fav = form_->GetFavButtonRect();
  OffsetRect(&fav, 0, form_->m_titleBarHeight);
  // Drawn there, in the chart.
  EXPECT_NE(formstest::Pixel(fav.left + 3, (fav.top + fav.bottom) / 2), 0u);
  Tap((fav.left + fav.right) / 2, (fav.top + fav.bottom) / 2);
  ASSERT_NE(form_->m_pPendingAction, nullptr);
  EXPECT_STREQ(form_->m_pPendingAction->code.GetString(), "info_mine");
  EXPECT_STREQ(form_->m_pPendingAction->GetParamValue("SecuCode").GetString(), Demo(0).code);
}

TEST_F(IntradayFormTest, TheLinkRowOpensAtOnce) {
  Open(DemoPage(0));
  EXPECT_FALSE(form_->ActivateItem(1));
  EXPECT_TRUE(form_->ActivateItem(0));
  ASSERT_NE(form_->m_pPendingAction, nullptr);
  EXPECT_EQ(std::string(form_->m_pPendingAction->BuildUrl().GetString()), std::string("StockInfo?SC=") + Demo(0).code);
}

TEST_F(IntradayFormTest, WithoutMinutesKeysAndTapsDrawNoReadOut) {
  CPage* page = DemoPage(0);
  static_cast<CChartPage*>(page)->GetDrawData(0)->data = CUtf8String((std::string("1,0,") + Demo(0).code + ",name,10480,notarmoured").c_str());
  Open(page);
  CIntradayChart& c = Chart();
  EXPECT_EQ(c.loaded, 0);
  Key(VK_RIGHT);
  Key(VK_LEFT);
  Tap(c.chartLeft + 20, form_->m_titleBarHeight + c.plotTop + 20);
  EXPECT_EQ(c.cursor, 0);
  EXPECT_TRUE(IsRectEmpty(&c.readoutBox));
  // The first request asks for the day from minute 0.
  EXPECT_EQ(form_->RefreshUrl(), RequestUrl(0));
}

class IntradayFormRunTest : public IntradayFormTest {
 protected:
  INT_PTR Run(CHCustomForm2& form, CPage* page, Steps& steps) {
    page_.reset(page);
    form.m_pPage = page;
    form.m_pPageManager = &manager_;
    steps.Start();
    const INT_PTR result = form.DoModal();
    formstest::Pump();
    return result;
  }
  static void Post(CWnd& wnd, UINT id) { wnd.PostMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  CPageManager manager_;
};

TEST_F(IntradayFormRunTest, ACancelledQuickEntryStartsTheTimerAgain) {
  SetVar(U("_REFRESHQ"), U("3"));
  CHCustomForm2 form;
  CHotKDlg& quick = theApp.m_dlgHotK;
  quick.m_curCode = U("000001");
  Steps steps;
  steps.Then([&] { Post(form, ID_TOPBAR_QUICKENTRY); })
      .Then([&] {
        ASSERT_TRUE(quick.IsModalRunning());
        EXPECT_EQ(quick.m_mode, 1);
        EXPECT_STREQ(quick.m_curCode.GetString(), "000001");
        quilla::win::AdvanceClock(120000);
        EXPECT_TRUE(formstest::RequestsFor(form.m_hWnd).empty());
        quick.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      })
      .Then([&] {
        ASSERT_TRUE(form.IsModalRunning());
        quilla::win::AdvanceClock(59999);
        EXPECT_TRUE(formstest::RequestsFor(form.m_hWnd).empty());
        quilla::win::AdvanceClock(1);
        EXPECT_EQ(formstest::RequestsFor(form.m_hWnd).size(), 1u);
        Post(form, ID_HOME_BUTTON);
      });
  EXPECT_EQ(Run(form, DemoPage(0), steps), IDCANCEL);
  EXPECT_TRUE(steps.Finished());
  ASSERT_NE(form.m_pPendingAction, nullptr);
  EXPECT_STREQ(form.m_pPendingAction->code.GetString(), "START");
}

// The bar commands close the form even when the wait strip was cancelled; the page's own
// actions keep it open then.
TEST_F(IntradayFormRunTest, OnlyThePagesActionsKeepTheFormAfterACancelledWaitStrip) {
  for (UINT command : {static_cast<UINT>(ID_BOTTOMBAR_QUOTES), static_cast<UINT>(ID_ACTION_FIRST + 2)}) {
    SCOPED_TRACE(command);
    CHCustomForm2 form;
    CHttpWaitForm* strip = manager_.GetWaitForm();
    bool stayed = false;
    Steps steps;
    steps.Then([&] { Post(form, command); })
        .Then([&] {
          ASSERT_TRUE(strip->IsModalRunning());
          strip->PostMessage(WM_COMMAND, MAKEWPARAM(IDC_WAIT_CANCEL, BN_CLICKED), 0);
        })
        .Then([&] {
          stayed = form.IsModalRunning() != FALSE;
          if (stayed) Post(form, ID_HOME_BUTTON);
        });
    EXPECT_EQ(Run(form, DemoPage(0), steps), IDCANCEL);
    EXPECT_EQ(stayed, command != ID_BOTTOMBAR_QUOTES);
    if (command == ID_BOTTOMBAR_QUOTES) {
      ASSERT_NE(form.m_pNextPage, nullptr);
      EXPECT_STREQ(form.m_pNextPage->code.GetString(), "USERCANCEL");
      delete form.m_pNextPage;
      form.m_pNextPage = nullptr;
    }
    formstest::ClearRequests();
  }
}

}  // namespace
