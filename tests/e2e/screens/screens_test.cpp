// Every kind of screen of the real program, reached from the home screen through the demo
// content alone, headless on the virtual clock, and photographed: the pictures of docs/screens/
// are these screenshots (scripts/screens runs this test and copies them). Each kind is checked
// as a user would see it: the program asked for the page, the screen's own window is up when the
// picture is taken, and the picture has the screen's size and is not blank. The K-line chart is
// photographed once with each of its nine indicators, each picture different in the indicator
// pane from the one before.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/fixture.h"

namespace {

using namespace e2e;

// ---- Roads from the home screen, through the demo's pages ---------------------------------------

std::string Idle() { return "idle 10000\n"; }
// A tap that brings a generic page form (any page of the list, form, canvas and quote kinds).
std::string ToPage(Point p) { return DeviceTest::Tap(p) + DeviceTest::WaitForPage(); }
std::string ToForm(Point p, const std::string& windowClass) {
  return DeviceTest::Tap(p) + "wait-window " + windowClass + " 20000\n" + Idle();
}
// A tap that leads to a page built on the phone (or fetched) by then.
std::string Settle(Point p) { return DeviceTest::Tap(p) + Idle(); }

// Home icons: 0 自选股, 1 行情, 2 资讯, 3 在线交易, 4 我的空间, 5 基金, 6 模拟炒股, 7 经纪人, 8 系统.
std::string Quotes(const Screen& s) { return ToPage(DeviceTest::HomeIcon(1, s)); }
// 行情 → 图示行情 (its fourth row), the list of the pages the generic form paints itself.
std::string QuoteViews(const Screen& s) { return Quotes(s) + ToPage(DeviceTest::ListRow(3, s)); }
// 行情 → 沪深A股 → its first security: its daily K-line chart.
std::string KLineChart(const Screen& s) {
  return Quotes(s) + ToPage(DeviceTest::ListRow(0, s)) + ToForm(DeviceTest::ListRow(0, s), "CHCustomForm");
}
// A point of the K-line chart's indicator pane, where a tap switches to the next indicator: the
// pane ends two pixels above the link row, which stands on the action-bar row above the bottom bar.
Point IndicatorPane(const Screen& s) {
  const Bars b = DeviceTest::SkinBars(s);
  return Point{s.width / 2, s.height - b.bottomHeight - 2 * DeviceTest::ButtonBarHeight(s) - 6};
}
// 资讯 → its row: 0 市场快讯 (an article), 1 行情走势图 (a picture).
std::string Info(const Screen& s, int row, const std::string& windowClass) {
  return ToPage(DeviceTest::HomeIcon(2, s)) + ToForm(DeviceTest::ListRow(row, s), windowClass);
}
// 系统 (built on the phone): the system menu; its row 1 is 系统设置, the settings menu.
std::string SystemMenu(const Screen& s) { return Settle(DeviceTest::HomeIcon(8, s)); }
std::string SettingsMenu(const Screen& s) { return SystemMenu(s) + Settle(DeviceTest::ListRow(1, s)); }
Point HomeButton(const Screen& s) {
  const Bars b = DeviceTest::SkinBars(s);
  return Point{b.homeWidth / 2, s.height - b.bottomHeight / 2};
}
// 自选股 → its first security, a quote page whose first button is 加自选.
std::string FavouriteQuote(const Screen& s) {
  return ToPage(DeviceTest::HomeIcon(0, s)) + Settle(DeviceTest::ListRow(1, s));
}
std::string FavouriteAdded(const Screen& s) { return FavouriteQuote(s) + Settle(DeviceTest::BarButton(0, s)); }
// 系统 → 系统设置 → 自动刷新设置 → 15秒刷新一次, then 行情 → 分时走势 (row 8) → its first security: its
// intraday chart, refreshed three times on the way, each refresh bringing the next minutes.
std::string IntradayChart(const Screen& s) {
  std::string script = SettingsMenu(s) + Settle(DeviceTest::ListRow(3, s)) + Settle(DeviceTest::ListRow(0, s)) +
                       Settle(HomeButton(s)) + Quotes(s) + ToPage(DeviceTest::ListRow(8, s)) +
                       ToForm(DeviceTest::ListRow(0, s), "CHCustomForm2");
  for (int i = 0; i < 3; ++i) script += "advance 15000\n" + Idle();
  return script;
}

// One kind of screen: how to reach it, the window that shows it and the page it comes from.
struct Kind {
  const char* name;         // the picture's name
  const char* windowClass;  // visible when the picture is taken
  const char* pageCode;     // the program asked for it ("" for none)
  std::function<std::string(const Screen&)> road;  // from the home screen, ending idle
  bool vga = false;           // photographed at 480x640 too
  const char* slowPage = "";  // a page the first server sends slowly, so that the wait strip shows
  bool qvga = true;           // photographed at 240x320 (the K-line chart is, by its indicators)
  int barButton = -1;         // at the road's end, a tap on this action button (its place from a first run)
  size_t requests = 1;        // how often the page was asked for at least
  bool landscape = false;     // photographed turned to landscape too (the road taken upright, then turned)
  // After the action button: more of the road (empty: none).
  std::function<std::string(const Screen&)> then = {};
};

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"home", "CQuillaMainDialog", "CheckVersion", [](const Screen&) { return std::string(); }},
      {"wait-strip", "CHttpWaitForm", "DefaultPage",
       // Real time is what is shown: the strip while the slow page is on its way (it goes once
       // the page is in, so no "idle" here).
       [](const Screen& s) { return DeviceTest::Tap(DeviceTest::HomeIcon(1, s)) + "wait-window CHttpWaitForm 10000\nsleep 300\n"; },
       false, "DefaultPage"},
      {"list", "CCustomForm", "DefaultPage", Quotes},
      {"input-form", "CCustomForm", "logon", [](const Screen& s) { return ToPage(DeviceTest::HomeIcon(3, s)); }},
      {"canvas", "CCustomForm", "DemoCanvas", [](const Screen& s) { return QuoteViews(s) + ToPage(DeviceTest::ListRow(0, s)); }},
      {"quote-panels", "CCustomForm", "DemoPanels",
       [](const Screen& s) { return QuoteViews(s) + ToPage(DeviceTest::ListRow(2, s)); }},
      {"two-column-table", "CCustomForm", "DemoColumns",
       [](const Screen& s) { return QuoteViews(s) + ToPage(DeviceTest::ListRow(3, s)); }},
      {"version-page", "CCustomForm", "DemoVersion",
       [](const Screen& s) { return QuoteViews(s) + ToPage(DeviceTest::ListRow(4, s)); }},
      {"kline", "CHCustomForm", "kline", KLineChart, true, "", false, -1, 1, true},
      {"quick-entry", "CHotKDlg", "",
       [](const Screen& s) { return ToForm(DeviceTest::KeyboardButton(s), "CHotKDlg"); }},
      {"intraday", "CHCustomForm2", "Data", IntradayChart, true, "", true, -1, 3, true},
      // 基金 → a fund's net values (row 0) and its return against an index (row 1).
      {"fund-values", "CJJCustomForm", "FundValue",
       [](const Screen& s) { return ToPage(DeviceTest::HomeIcon(5, s)) + ToForm(DeviceTest::ListRow(0, s), "CJJCustomForm"); }},
      {"fund-return", "CJJCustomForm", "FundReturn",
       [](const Screen& s) { return ToPage(DeviceTest::HomeIcon(5, s)) + ToForm(DeviceTest::ListRow(1, s), "CJJCustomForm"); }},
      {"article", "CDlgInfoDetail", "NewsDetail", [](const Screen& s) { return Info(s, 0, "CDlgInfoDetail"); }},
      {"picture", "CImageForm", "MarketPicture", [](const Screen& s) { return Info(s, 1, "CImageForm"); }},
      {"system-menu", "CCustomForm", "", SystemMenu},
      {"settings-menu", "CCustomForm", "", SettingsMenu},
      {"server-choice", "CCustomForm", "", [](const Screen& s) { return SettingsMenu(s) + Settle(DeviceTest::ListRow(2, s)); }},
      {"refresh-choice", "CCustomForm", "", [](const Screen& s) { return SettingsMenu(s) + Settle(DeviceTest::ListRow(3, s)); }},
      {"network-help", "CCustomForm", "",
       [](const Screen& s) { return SystemMenu(s) + Settle(DeviceTest::ListRow(3, s)) + Settle(DeviceTest::ListRow(1, s)); }},
      {"favourite-added", "CCustomForm", "StockInfo", FavouriteAdded},
      // The first security added, then the second (the list's third row) too; its quote page once
      // more and its third button, 排序, the place 0 typed and 确定: the favourites list in the
      // new order, the second security first.
      {"favourite-sort", "CCustomForm", "StkManage",
       [](const Screen& s) {
         return FavouriteAdded(s) + Settle(HomeButton(s)) + ToPage(DeviceTest::HomeIcon(0, s)) +
                Settle(DeviceTest::ListRow(2, s)) + Settle(DeviceTest::BarButton(0, s)) + Settle(HomeButton(s)) +
                ToPage(DeviceTest::HomeIcon(0, s)) + Settle(DeviceTest::ListRow(2, s));
       },
       false, "", true, 2, 1, false,
       [](const Screen& s) { return std::string("type 0\n") + Idle() + Settle(DeviceTest::BarButton(0, s)); }},
      // 行情 → 图示行情 → its last row asks a page that the demo does not serve on purpose: after
      // the attempts on both servers, the network-error page.
      {"error-page", "CCustomForm", "Unserved",
       [](const Screen& s) {
         return QuoteViews(s) + DeviceTest::Tap(DeviceTest::ListRow(5, s)) + Idle() + "wait-window CCustomForm 30000\n" +
                Idle();
       },
       false, "", true, -1, 5},
      // 行情 → 沪深行情表 (row 6), a quote table, and 自选配置表 (row 7), a configurable table.
      {"quote-table", "CTableForm", "QuoteTable",
       [](const Screen& s) { return Quotes(s) + ToForm(DeviceTest::ListRow(6, s), "CTableForm"); }, true, "", true, -1, 1,
       true},
      {"configurable-table", "CTableForm", "CfgTable",
       [](const Screen& s) { return Quotes(s) + ToForm(DeviceTest::ListRow(7, s), "CTableForm"); }},
  };
  return kinds;
}

// Whether a picture shows something: the size of the screen, and a content area (between the
// title and bottom bars) that is not one flat colour.
::testing::AssertionResult Shows(const fs::path& file, const Screen& s) {
  Picture p;
  if (!ReadPng(file, &p)) return ::testing::AssertionFailure() << "no picture " << file;
  if (p.width != s.width || p.height != s.height)
    return ::testing::AssertionFailure() << file << " is " << p.width << "x" << p.height;
  const Bars b = DeviceTest::SkinBars(s);
  std::map<unsigned, int> colours;
  for (int y = b.titleHeight; y < s.height - b.bottomHeight; ++y)
    for (int x = 0; x < s.width; ++x) ++colours[p.Pixel(x, y)];
  int most = 0;
  int all = 0;
  for (const auto& [colour, n] : colours) {
    most = std::max(most, n);
    all += n;
  }
  if (colours.size() < 2 || all - most < all / 100)
    return ::testing::AssertionFailure() << file << " is blank: " << colours.size() << " colours, "
                                         << all - most << " of " << all << " pixels off the background";
  return ::testing::AssertionSuccess();
}

struct Case {
  size_t kind;
  Screen screen;
};
void PrintTo(const Case& c, std::ostream* out) { *out << Kinds()[c.kind].name << " at " << c.screen.Name(); }

class ScreenKinds : public DeviceTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ScreenKinds, IsReachedAndPhotographed) {
  const Kind& kind = Kinds()[GetParam().kind];
  // A landscape case takes the road upright and turns at its end.
  const bool landscape = GetParam().screen.width > GetParam().screen.height;
  const Screen s = landscape ? Screen{GetParam().screen.height, GetParam().screen.width} : GetParam().screen;
  if (*kind.slowPage) SetFault(kServer1, kind.slowPage, "slow 150 64");
  const fs::path shot = ScreenFile(std::string(kind.name) + "-" + GetParam().screen.Name());
  std::string road = UpToTheHomeScreen() + kind.road(s);
  if (kind.barButton >= 0) {
    const HostRun first = Run(road + "windows\nquit\n", s);
    const std::optional<Rect> button = ControlRect(first.lines, 5000 + kind.barButton);
    ASSERT_TRUE(button.has_value()) << first.Log();
    road += Settle(button->Centre());
    if (kind.then) road += kind.then(s);
  }
  if (landscape) road += "rotate\n" + Idle();
  const HostRun run = Run(road + "windows\nshot " + shot.string() + "\nquit\n", s);
  EXPECT_EQ(run.status, 0) << run.Log();
  EXPECT_TRUE(Visible(run.lines, kind.windowClass)) << run.Log();
  if (*kind.pageCode) {
    EXPECT_GE(run.PageRequests(kind.pageCode).size(), kind.requests) << run.Log();
  }
  EXPECT_TRUE(Shows(shot, GetParam().screen));
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (size_t i = 0; i < Kinds().size(); ++i) {
    if (Kinds()[i].qvga) cases.push_back({i, kQvga});
    if (Kinds()[i].vga) cases.push_back({i, kVga});
    if (Kinds()[i].landscape) cases.push_back({i, kQvgaLandscape});
  }
  return cases;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = std::string(Kinds()[info.param.kind].name) + "_" + info.param.screen.Name();
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Demo, ScreenKinds, ::testing::ValuesIn(AllCases()), CaseName);

// The splash, on its way to the home screen.
TEST_F(ScreenKinds, Splash) {
  const fs::path shot = ScreenFile("splash-" + kQvga.Name());
  const HostRun run = Run(UpToTheHomeScreen(shot) + "quit\n", kQvga);
  EXPECT_EQ(run.status, 0) << run.Log();
  EXPECT_TRUE(InOrder(run.lines, {"window-shown CStartUpDlg \"\"", "window-destroyed CStartUpDlg"}));
  EXPECT_TRUE(Shows(shot, kQvga));
}

// The K-line chart's indicator pane tapped through the nine indicators, one picture each, at both
// sizes.
class KLineIndicators : public DeviceTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(KLineIndicators, EachIsPhotographed) {
  const Screen s = GetParam();
  const char* const names[] = {"macd", "kdj", "roc", "dma", "rsi", "range", "dmi", "boll", "sar"};
  std::string script = UpToTheHomeScreen() + KLineChart(s);
  std::vector<fs::path> shots;
  for (size_t i = 0; i < std::size(names); ++i) {
    if (i > 0) script += Tap(IndicatorPane(s)) + Idle();
    shots.push_back(ScreenFile(std::string("kline-") + names[i] + "-" + s.Name()));
    script += "shot " + shots.back().string() + "\n";
  }
  const HostRun run = Run(script + "quit\n", s);
  ASSERT_EQ(run.status, 0) << run.Log();
  EXPECT_EQ(run.CountPrefix("modal-begin CHCustomForm"), 1);
  const Bars b = SkinBars(s);
  const int paneTop = (s.height - b.bottomHeight) / 2;  // the indicator pane is in the lower half
  Picture before;
  for (size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE(shots[i].string());
    EXPECT_TRUE(Shows(shots[i], s));
    Picture p;
    ASSERT_TRUE(ReadPng(shots[i], &p));
    if (i > 0) {
      int differ = 0;
      for (int y = paneTop; y < s.height - b.bottomHeight; ++y)
        for (int x = 0; x < s.width; ++x) differ += p.Pixel(x, y) != before.Pixel(x, y);
      EXPECT_GT(differ, 100);
    }
    before = p;
  }
}

INSTANTIATE_TEST_SUITE_P(Demo, KLineIndicators, ::testing::ValuesIn(kBothSizes),
                         [](const ::testing::TestParamInfo<Screen>& info) { return info.param.Name(); });

}  // namespace
