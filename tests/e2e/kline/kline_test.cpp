// The K-line chart form in the real program, headless on the virtual clock against the demo's
// K-line pages: opened from the quote list (沪深A股) and from the quick-entry dialog's "K线", at
// both sizes and turned, the cursor moved by keys and by a tap, zoomed in and out, and the
// indicator pane tapped through all nine kinds back to MACD.
//
// What the program shows is checked against the chart as it should stand: the demo's bars (the
// generator's walk) laid out here with the form's own metrics and the expected cursor, bar width
// and indicator, drawn into a surface of our own; the chart's panes on the screenshot must be
// that picture pixel for pixel. The read-out rows of the expected cursor bar are checked against
// the walk's numbers, formatted here.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "charts/indicators/indicator.h"
#include "charts/kline_chart.h"
#include "core/skin.h"
#include "shell/hotk_dialog.h"
#include "tests/e2e/fixture.h"
#include "tests/support/chart_surface.h"
#include "tools/klinegen/kline_walk.h"
#include "tools/minutegen/market.h"

namespace {

using namespace e2e;

const klinegen::Security& Demo(int security) { return market::KLineSecurities()[static_cast<size_t>(security)]; }
std::vector<klinegen::WalkBar> DemoWalk(int security) { return market::KLineBars(Demo(security)); }

// The chart as the K-line form lays it out and draws it on the screen, from the demo's page.
class Reference {
 public:
  // The device root of a finished run holds the skin the program drew its bars from.
  Reference(const Screen& s, int security, const fs::path& root) : surface_(s, root), screen_(s) {
    KLineMetrics& m = chart.metrics;
    m.buttonBarHeight = surface_.buttonBarHeight;
    m.halfTextHeight = surface_.halfTextHeight;
    m.titleBarHeight = surface_.bars.titleHeight;
    m.bottomBarHeight = surface_.bars.bottomHeight;
    m.screenWidth = s.width;
    m.linkRows = 1;
    m.dialogFont = surface_.dialogFont;
    g_barWidth = 2;
    chart.RenewVisibleCount();
    chart.landscape = s.width > s.height ? 1 : 0;
    chart.SetupZoomBar(0, 0, s.width, chart.ChartHeight(s.height));
    const klinegen::Security& security_ = Demo(security);
    chart.LoadKLineData(CUtf8String(klinegen::DataText(security_, DemoWalk(security)).c_str()));
    chart.InitialiseRange(&surface_.dc);
  }
  ~Reference() { g_barWidth = 2; }
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  // A turn of the screen, as the form relays it: the other orientation's client height.
  void Turn() {
    screen_ = Screen{screen_.height, screen_.width};
    chart.metrics.screenWidth = screen_.width;
    chart.RecalcLayout(true, screen_.width, screen_.height);
  }
  // The keys' and buttons' range step.
  void Range() { chart.CalcVisibleRange(true); }

  // The pixels of the chart's panes (below the title bar, down to the indicator pane's frame)
  // that differ between the screenshot and the chart drawn here.
  int Differences(const Picture& shot) {
    chart.Redraw(&surface_.dc, true, true);
    return surface_.Differences(shot, chart.metrics.titleBarHeight,
                                chart.indicatorPane.top + chart.indicatorPane.height + 2, screen_.width);
  }

  CKLineChart chart;

 private:
  ChartSurface surface_;
  Screen screen_;
};

Picture Read(const fs::path& path) {
  Picture p;
  EXPECT_TRUE(ReadPng(path, &p)) << path;
  return p;
}

// The read-out rows of a bar of the walk, formatted here from the numbers the server sent.
std::vector<std::string> ExpectedReadout(const klinegen::WalkBar& bar, int format) {
  auto price = [](float v) {
    const int t = static_cast<int>(v * 1000.0f);  // thousandths, from the single as sent
    char text[32];
    std::snprintf(text, sizeof text, "%d.%03d", t / 1000, t % 1000);
    return std::string(text);
  };
  auto quantity = [](double sent, int fmt) {
    const double whole = fmt == 0 ? static_cast<double>(static_cast<long long>(static_cast<float>(sent)))
                                  : static_cast<double>(static_cast<long long>(sent));
    const float v = static_cast<float>(whole);
    char text[48];
    if (v < 10000.0f) {
      std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    } else if (v < 100000000.0f) {
      std::snprintf(text, sizeof text, "%.2f万", static_cast<double>(v * 0.0001f));
    } else {
      std::snprintf(text, sizeof text, "%.2f亿", static_cast<double>(v * 0.00000001f));
    }
    return std::string(text);
  };
  return {"日期:" + std::to_string(bar.date), "开盘:" + price(bar.open), "最高:" + price(bar.high),
          "最低:" + price(bar.low), "收盘:" + price(bar.close), "金额:" + quantity(bar.amount, format),
          "成交量:" + quantity(bar.volume, format)};
}

std::vector<std::string> ShownReadout(const CKLineChart& chart) {
  CString rows[7];
  CKLineChart::ReadoutRows(chart.Bar(chart.cursor), rows);
  std::vector<std::string> out;
  for (const CString& row : rows) out.push_back(CUtf8String::FromWide(row).GetString());
  return out;
}

std::string Shot(const fs::path& path) { return "idle 10000\nshot " + path.string() + "\n"; }

// Keys one at a time: the form drops the key messages that queue up while it redraws.
std::string Keys(const std::string& name, int times) {
  std::string script;
  for (int i = 0; i < times; ++i) script += "key " + name + "\nidle 10000\n";
  return script;
}

class KLine : public DeviceTest {
 protected:
  // Home, 行情, 沪深A股, then the security's row (0: the first K-line security, 2: the second): its chart.
  static std::string ToTheChart(const Screen& s, int row) {
    return UpToTheHomeScreen() + Tap(HomeIcon(1, s)) + WaitForPage() + Tap(ListRow(0, s)) + WaitForPage() +
           Tap(ListRow(row, s)) + "wait-window CHCustomForm 20000\nidle 10000\n";
  }
};

TEST_F(KLine, CursorByKeysAndTapThenZoomAtBothSizes) {
  for (const Screen& s : kBothSizes) {
    SCOPED_TRACE(s.Name());
    // Where the tap goes: bar first visible + 10, just above the price pane's top (the box
    // reaches down into the volume pane). The first run's root gives the skin for the picture;
    // the layout is known before the run.
    fs::path open = ScreenFile("open-" + s.Name()), keys = ScreenFile("keys-" + s.Name()),
             tapped = ScreenFile("tapped-" + s.Name()), zoomedIn = ScreenFile("zoom-in-" + s.Name()),
             zoomedOut = ScreenFile("zoom-out-" + s.Name());
    HostRun run = Run(ToTheChart(s, 0) + Shot(open) + "quit\n", s);
    ASSERT_EQ(run.status, 0) << run.Log();
    EXPECT_TRUE(InOrder(run.lines, {"modal-begin CHCustomForm"}));
    const std::vector<LoggedRequest> asked = run.PageRequests("kline");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].target.find("KN="), std::string::npos);
    EXPECT_NE(asked[0].target.find(std::string("SecuCode=") + Demo(0).code), std::string::npos);

    Reference expected(s, 0, Root());
    CKLineChart& c = expected.chart;
    ASSERT_EQ(c.cursor, 241);
    EXPECT_EQ(expected.Differences(Read(open)), 0) << open;
    const int tapBar = c.firstVisible + 10;
    const int tapX = c.BarX(tapBar) + 1;
    const int tapY = c.metrics.titleBarHeight + c.pricePane.top - 1;

    run = Run(ToTheChart(s, 0) + Keys("LEFT", 5) + Shot(keys) + Tap(tapX, tapY) + Shot(tapped) + Keys("UP", 2) +
                  Shot(zoomedIn) + Keys("DOWN", 2) + Shot(zoomedOut) + "quit\n",
              s);
    ASSERT_EQ(run.status, 0) << run.Log();

    // Five bars left of the newest, with the read-out of that bar.
    c.cursor = 236;
    c.readoutShown = 1;
    EXPECT_EQ(expected.Differences(Read(keys)), 0) << keys;
    EXPECT_EQ(ShownReadout(c), ExpectedReadout(DemoWalk(0)[236], Demo(0).format));
    // The tapped bar, the box in the middle of the pane.
    c.cursor = tapBar;
    EXPECT_EQ(expected.Differences(Read(tapped)), 0) << tapped;
    EXPECT_EQ(ShownReadout(c), ExpectedReadout(DemoWalk(0)[static_cast<size_t>(tapBar)], Demo(0).format));
    // Up twice: bars of 8, the newest bar still at the right end.
    for (int i = 0; i < 2; ++i) {
      c.ZoomIn();
      expected.Range();
    }
    ASSERT_EQ(g_barWidth, 8);
    EXPECT_EQ(c.firstVisible + c.visibleCount, 242);
    EXPECT_EQ(expected.Differences(Read(zoomedIn)), 0) << zoomedIn;
    for (int i = 0; i < 2; ++i) {
      c.ZoomOut();
      expected.Range();
    }
    EXPECT_EQ(expected.Differences(Read(zoomedOut)), 0) << zoomedOut;
  }
}

TEST_F(KLine, TheIndicatorPaneTappedNineTimesComesBackToMacd) {
  const Screen s = kVga;
  // The indicator zone's middle, from a first run's layout.
  const fs::path first = ScreenFile("indicator-0");
  HostRun run = Run(ToTheChart(s, 0) + Shot(first) + "quit\n", s);
  ASSERT_EQ(run.status, 0) << run.Log();
  Reference expected(s, 0, Root());
  const RECT zone = expected.chart.IndicatorZone();
  EXPECT_EQ(expected.Differences(Read(first)), 0) << first;

  std::string script = ToTheChart(s, 0);
  std::vector<fs::path> shots;
  for (int kind = 1; kind <= 9; ++kind) {
    shots.push_back(ScreenFile("indicator-" + std::to_string(kind % 9) + (kind == 9 ? "-again" : "")));
    script += Tap((zone.left + zone.right) / 2, (zone.top + zone.bottom) / 2) + Shot(shots.back());
  }
  run = Run(script + "quit\n", s);
  ASSERT_EQ(run.status, 0) << run.Log();
  for (int kind = 1; kind <= 9; ++kind) {
    SCOPED_TRACE(kind);
    expected.chart.indicatorKind = kind % 9;
    EXPECT_EQ(expected.Differences(Read(shots[static_cast<size_t>(kind - 1)])), 0) << shots[static_cast<size_t>(kind - 1)];
  }
}

TEST_F(KLine, TheChartTurnsWithTheScreen) {
  for (const Screen& s : kBothSizes) {
    SCOPED_TRACE(s.Name());
    const fs::path turned = ScreenFile("turned-" + s.Name()), back = ScreenFile("turned-back-" + s.Name());
    const HostRun run = Run(ToTheChart(s, 2) + "rotate\n" + Shot(turned) + "rotate\n" + Shot(back) + "quit\n", s);
    ASSERT_EQ(run.status, 0) << run.Log();
    Reference expected(s, 1, Root());
    expected.Turn();
    EXPECT_EQ(expected.chart.landscape, 1);
    EXPECT_EQ(expected.Differences(Read(turned)), 0) << turned;
    expected.Turn();
    EXPECT_EQ(expected.Differences(Read(back)), 0) << back;
  }
}

// The title and bottom bars of the chart: the chart passes only its releases to the bars, and a
// release over a button runs it.
TEST_F(KLine, TheBarButtonsRunTheirCommands) {
  const Screen s = kQvga;
  const Point home{SkinBars(s).homeWidth / 2, s.height - SkinBars(s).bottomHeight / 2};
  HostRun run = Run(ToTheChart(s, 0) + Tap(KeyboardButton(s)) + "wait-window CHotKDlg 10000\nidle 10000\n" +
                        "key ESCAPE\nidle 10000\n" + Tap(Back(s)) + WaitForPage() + "windows\nquit\n",
                    s);
  ASSERT_EQ(run.status, 0) << run.Log();
  EXPECT_TRUE(InOrder(run.lines, {"modal-begin CHCustomForm", "modal-begin CHotKDlg", "modal-end CHotKDlg IDCANCEL",
                                  "modal-end CHCustomForm IDCANCEL", "modal-begin CCustomForm"}));
  // "back": the list of 沪深A股 once more (行情, 沪深A股, then 沪深A股 from the cache).
  EXPECT_EQ(Count(run.lines, "modal-begin CCustomForm"), 3) << run.Log();
  EXPECT_TRUE(Visible(run.lines, "CCustomForm"));

  run = Run(ToTheChart(s, 0) + Tap(home) + "idle 10000\nwindows\nquit\n", s);
  ASSERT_EQ(run.status, 0) << run.Log();
  EXPECT_TRUE(InOrder(run.lines, {"modal-begin CHCustomForm", "modal-end CHCustomForm IDCANCEL"}));
  EXPECT_FALSE(Visible(run.lines, "CHCustomForm"));
  EXPECT_FALSE(Visible(run.lines, "CCustomForm"));
}

// The quick-entry dialog's "K线" key, with the code typed on its keypad.
TEST_F(KLine, QuickEntryOpensTheChartOfTheTypedCode) {
  const Screen s = kQvga;
  const std::string open = UpToTheHomeScreen() + Tap(KeyboardButton(s)) + "wait-window CHotKDlg 10000\nidle 10000\n";
  HostRun run = Run(open + "windows\nquit\n", s);
  ASSERT_EQ(run.status, 0) << run.Log();
  const std::vector<ListedWindow> edit = Listed(run.lines, " id=1011");
  ASSERT_FALSE(edit.empty()) << run.Log();
  const Bars bars = SkinBars(s);
  const RECT client = {0, 0, s.width, s.height};
  auto key = [&](const char16_t* label) {
    for (int k = 0; k < HotKeyCount(HOTK_DIGIT_KEYPAD); ++k) {
      if (HotKeyLabel(HOTK_DIGIT_KEYPAD, k) != CString(label)) continue;
      const RECT r = HotKeyRect(HOTK_DIGIT_KEYPAD, k, client, bars.titleHeight, bars.bottomHeight, edit[0].rect.Height());
      return Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2) + "idle 10000\n";
    }
    ADD_FAILURE() << "no such key";
    return std::string();
  };
  const fs::path chart = ScreenFile("quick-entry-chart");
  // The second security's code, typed digit by digit on the keypad.
  std::string typed;
  for (const char* d = Demo(1).code; *d; ++d) typed += key(std::u16string(1, static_cast<char16_t>(*d)).c_str());
  run = Run(open + typed + key(u"K线") +
                "wait-window CHCustomForm 20000\n" + Shot(chart) + "quit\n",
            s);
  ASSERT_EQ(run.status, 0) << run.Log();
  const std::vector<LoggedRequest> asked = run.PageRequests("kline");
  ASSERT_EQ(asked.size(), 1u) << run.Log();
  EXPECT_NE(asked[0].target.find(std::string("SecuCode=") + Demo(1).code), std::string::npos) << asked[0].target;
  Reference expected(s, 1, Root());
  EXPECT_EQ(expected.Differences(Read(chart)), 0) << chart;
}

}  // namespace
