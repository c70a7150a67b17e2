// The intraday chart form in the real program, headless on the virtual clock against the demo's
// intraday pages: opened from 行情 → 分时走势 at both sizes and turned, growing across three
// refreshes, the cursor moved by keys and placed by a tap, and the refresh timer from
// "_REFRESHQ" and the start time: its intervals, no timer, the new day in the morning, and the
// quick entry around it.
//
// What the program shows is checked against the chart as it should stand: the demo's minutes
// (the generator's day) laid out here with the form's own metrics and drawn into a surface of our
// own; the chart on the screenshot, down to the link list, must be that picture pixel for pixel.
// The read-out of the cursor minute is checked against the generator's numbers, formatted here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "charts/intraday_chart.h"
#include "core/skin.h"
#include "tests/support/chart_surface.h"
#include "tests/e2e/fixture.h"
#include "tools/minutegen/minute_walk.h"

namespace {

using namespace e2e;

const minutegen::Security& Demo(int i) { return minutegen::DemoSecurities()[static_cast<size_t>(i)]; }
const std::vector<minutegen::Minute>& DemoDay(int i) {
  static const std::vector<minutegen::Minute> days[] = {minutegen::Day(Demo(0)), minutegen::Day(Demo(1))};
  return days[i];
}

// The chart as the intraday form lays it out and draws it on the screen.
class Reference {
 public:
  // The device root of a finished run holds the skin the program drew its bars from.
  Reference(const Screen& s, int security, const fs::path& root) : surface_(s, root), screen_(s), security_(security) {
    IntradayMetrics& m = chart.metrics;
    m.buttonBarHeight = surface_.buttonBarHeight;
    m.halfTextHeight = surface_.halfTextHeight;
    m.titleBarHeight = surface_.bars.titleHeight;
    m.bottomBarHeight = surface_.bars.bottomHeight;
    m.screenWidth = s.width;
    m.screenHeight = s.height;
    m.linkItems = 1;
    m.dialogFont = surface_.dialogFont;
    chart.landscape = s.width > s.height ? 1 : 0;
    chart.SetupChart(0, 0, s.width, chart.ChartHeight());
    const minutegen::Security& d = Demo(security);
    if (*d.sessionTable) chart.ReadTable(d.sessionTable);
    chart.Allocate();
    chart.LoadInitial(minutegen::DataText(d, DemoDay(security), 0, minutegen::kShownOnThePage).c_str());
  }

  // A refresh answer for the minutes from the loaded count on.
  void Refresh() {
    const int mn = chart.loaded;
    const int to = std::min(mn + minutegen::kMinutesPerAnswer, minutegen::kDayMinutes);
    ASSERT_TRUE(chart.LoadIncremental(minutegen::DataText(Demo(security_), DemoDay(security_), mn, to).c_str()));
    chart.ComputeScale();
  }
  // A turn of the screen, as the form relays it.
  void Turn() {
    screen_ = Screen{screen_.height, screen_.width};
    chart.metrics.screenWidth = screen_.width;
    chart.metrics.screenHeight = screen_.height;
    chart.landscape = screen_.width > screen_.height ? 1 : 0;
    chart.Relayout();
  }

  // The pixels of the chart (below the title bar, down to the link list) that differ between
  // the screenshot and the chart drawn here.
  int Differences(const Picture& shot) {
    chart.Redraw(&surface_.dc, true, true, GetSkinImage(u"btdldown.png"));
    return surface_.Differences(shot, chart.metrics.titleBarHeight, chart.ChartHeight() - chart.LinkListHeight(),
                                screen_.width);
  }
  // The read-out lines the chart shows for minute c.
  std::vector<std::string> Readout(int c) const {
    CString lines[6];
    COLORREF colours[6];
    int count = 0;
    chart.ReadoutLines(c, lines, colours, &count);
    std::vector<std::string> out;
    for (int k = 0; k < count; ++k) out.push_back(CUtf8String::FromWide(lines[k]).GetString());
    return out;
  }

  CIntradayChart chart;

 private:
  ChartSurface surface_;
  Screen screen_;
  int security_;
};

Picture Read(const fs::path& path) {
  Picture p;
  EXPECT_TRUE(ReadPng(path, &p)) << path;
  return p;
}

// v/1000 with the decimals, the last one rounded half up on the absolute value, signed as asked.
std::string Fixed(long long v, int decimals, bool sign) {
  long long a = std::llabs(v);
  static const long long kDrop[] = {1000, 100, 10, 1};
  a = (a + kDrop[decimals] / 2) / kDrop[decimals];
  std::string digits = std::to_string(a);
  if (decimals > 0) {
    if (static_cast<int>(digits.size()) <= decimals) digits.insert(0, static_cast<size_t>(decimals + 1 - digits.size()), '0');
    digits.insert(digits.size() - static_cast<size_t>(decimals), ".");
  }
  return (v < 0 ? "-" : sign ? "+" : "") + digits;
}

// The read-out of minute m of the demo's first security, from the generator's numbers: it
// trades in two sessions from 09:30, its prices below 1,000.000 have 3 decimals, and its day's
// average is not checked here (the average line is the model's).
std::vector<std::string> ExpectedReadout(int m) {
  const minutegen::Security& s = Demo(0);
  const std::vector<minutegen::Minute>& day = DemoDay(0);
  const long long price = minutegen::Thousandths(s, day[static_cast<size_t>(m)].price);
  const long long prev = std::llround(s.prevClose * 1000.0);
  const int clock = m <= 120 ? 9 * 60 + 30 + m : 13 * 60 + (m - 120);
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d", clock / 60, clock % 60);
  const long long volume = minutegen::Whole(s, day[static_cast<size_t>(m)].volume) -
                           (m > 0 ? minutegen::Whole(s, day[static_cast<size_t>(m - 1)].volume) : 0);
  const float v = static_cast<float>(volume);
  char quantity[48];
  if (v < 10000.0f) {
    std::snprintf(quantity, sizeof quantity, "%.2f", static_cast<double>(v));
  } else {
    std::snprintf(quantity, sizeof quantity, "%.2f万", static_cast<double>(v * 0.0001f));
  }
  return {std::string("时间: ") + time, "现价: " + Fixed(price, 3, false), "涨跌: " + Fixed(price - prev, 3, true),
          "涨幅: " + Fixed((price - prev) * 100000 / prev, 2, true) + "%", "", std::string("量: ") + quantity};
}

std::string Shot(const fs::path& path) { return "idle 10000\nshot " + path.string() + "\n"; }

// Keys one at a time: the form drops the key messages that queue up while it redraws.
std::string Keys(const std::string& name, int times) {
  std::string script;
  for (int i = 0; i < times; ++i) script += "key " + name + "\nidle 10000\n";
  return script;
}

// One tick of the refresh timer with its answer.
std::string Tick(int ms) { return "advance " + std::to_string(ms) + "\nidle 10000\n"; }

// The refresh requests of a run, as their MN values in order.
std::vector<int> AskedMinutes(const HostRun& run, const char* code = Demo(0).code) {
  std::vector<int> out;
  for (const LoggedRequest& r : run.PageRequests("Data")) {
    const std::string target = r.target;
    EXPECT_EQ(target.rfind("/K9/Data?TP=1&MN=", 0), 0u) << target;
    EXPECT_NE(target.find(std::string("&SC=") + code), std::string::npos) << target;
    out.push_back(std::atoi(target.c_str() + std::string("/K9/Data?TP=1&MN=").size()));
  }
  return out;
}

class Intraday : public DeviceTest {
 protected:
  // Home, 行情, 分时走势 (the last row), then the security's row: its chart.
  static std::string ToTheChart(const Screen& s, int row = 0) {
    return UpToTheHomeScreen() + Tap(HomeIcon(1, s)) + WaitForPage() + Tap(ListRow(8, s)) + WaitForPage() +
           Tap(ListRow(row, s)) + "wait-window CHCustomForm2 20000\nidle 10000\n";
  }
};

TEST_F(Intraday, TheChartAtBothSizesAndTurned) {
  for (const Screen& s : kBothSizes) {
    SCOPED_TRACE(s.Name());
    const fs::path open = ScreenFile("open-" + s.Name()), turned = ScreenFile("turned-" + s.Name());
    const HostRun run = Run(ToTheChart(s) + Shot(open) + "rotate\n" + Shot(turned) + "quit\n", s);
    ASSERT_EQ(run.status, 0) << run.Log();
    EXPECT_TRUE(InOrder(run.lines, {"modal-begin CHCustomForm2"}));
    const std::vector<LoggedRequest> asked = run.PageRequests("minute");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].target.find(std::string("SecuCode=") + Demo(0).code), std::string::npos);
    EXPECT_TRUE(AskedMinutes(run).empty());

    Reference expected(s, 0, Root());
    ASSERT_EQ(expected.chart.loaded, minutegen::kShownOnThePage);
    EXPECT_EQ(expected.Differences(Read(open)), 0) << open;
    expected.Turn();
    EXPECT_EQ(expected.Differences(Read(turned)), 0) << turned;
  }
}

TEST_F(Intraday, TheLateMarketsChart) {
  const Screen s = kQvga;
  const fs::path open = ScreenFile("late-market");
  const HostRun run = Run(ToTheChart(s, 1) + Shot(open) + "quit\n", s);
  ASSERT_EQ(run.status, 0) << run.Log();
  Reference expected(s, 1, Root());
  EXPECT_TRUE(expected.chart.IsDelayed());
  EXPECT_EQ(expected.Differences(Read(open)), 0) << open;
}

TEST_F(Intraday, TheChartGrowsAcrossThreeRefreshes) {
  const Screen s = kQvga;
  // The refresh every 15 s, as the phone's refresh-interval menu would set it.
  AddPage(minutegen::PageFileName(Demo(0)), minutegen::PageFile(Demo(0), DemoDay(0), minutegen::kShownOnThePage, "1"));
  const fs::path grown = ScreenFile("grown");
  const HostRun run = Run(ToTheChart(s) + Tick(15000) + Tick(15000) + Tick(15000) + Shot(grown) + "quit\n", s);
  ASSERT_EQ(run.status, 0) << run.Log();
  EXPECT_EQ(AskedMinutes(run), (std::vector<int>{120, 123, 126}));
  Reference expected(s, 0, Root());
  for (int i = 0; i < 3; ++i) expected.Refresh();
  ASSERT_EQ(expected.chart.loaded, 129);
  EXPECT_EQ(expected.Differences(Read(grown)), 0) << grown;
}

TEST_F(Intraday, TheCursorByKeysAndByATap) {
  for (const Screen& s : kBothSizes) {
    SCOPED_TRACE(s.Name());
    // Where the tap goes: minute 60, in the volume pane (below the box); the layout is known
    // before the run.
    const fs::path keys = ScreenFile("keys-" + s.Name()), tapped = ScreenFile("tapped-" + s.Name());
    HostRun run = Run(ToTheChart(s) + "quit\n", s);
    ASSERT_EQ(run.status, 0) << run.Log();
    Reference expected(s, 0, Root());
    CIntradayChart& c = expected.chart;
    expected.Differences(Picture{});  // lays the chart out as a redraw does
    const int tapX = c.MinuteX(60) + 1;
    const int tapY = c.metrics.titleBarHeight + c.plotTop + c.plotHeight - 4;

    run = Run(ToTheChart(s) + Keys("LEFT", 5) + Shot(keys) + Tap(tapX, tapY) + Shot(tapped) + "quit\n", s);
    ASSERT_EQ(run.status, 0) << run.Log();
    c.cursor = 114;
    c.cursorLine = 1;
    EXPECT_EQ(expected.Differences(Read(keys)), 0) << keys;
    std::vector<std::string> shown = expected.Readout(114);
    ASSERT_EQ(shown.size(), 6u);
    shown[4] = "";
    EXPECT_EQ(shown, ExpectedReadout(114));
    c.cursor = 60;
    EXPECT_EQ(expected.Differences(Read(tapped)), 0) << tapped;
    shown = expected.Readout(60);
    shown[4] = "";
    EXPECT_EQ(shown, ExpectedReadout(60));
    EXPECT_EQ(c.rightHalf, 0);
  }
}

// ---- The refresh timer on the virtual clock -----------------------------------------------

struct RefreshCase {
  const char* name;
  const char* setting;  // "_REFRESHQ" as the page sets it
  const char* startTime;
  int shown;            // minutes on the page
  std::string afterOpening;
  std::vector<int> asked;
};

void PrintTo(const RefreshCase& c, std::ostream* out) { *out << c.name; }

class IntradayRefresh : public Intraday, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(IntradayRefresh, AsksForTheMinutesNotLoadedYet) {
  const RefreshCase& c = GetParam();
  AddPage(minutegen::PageFileName(Demo(0)), minutegen::PageFile(Demo(0), DemoDay(0), c.shown, c.setting));
  hostOptions = {"--start-time", c.startTime};
  const HostRun run = Run(ToTheChart(kQvga) + c.afterOpening + "quit\n", kQvga);
  ASSERT_EQ(run.status, 0) << run.Log();
  EXPECT_EQ(AskedMinutes(run), c.asked);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, IntradayRefresh,
    ::testing::Values(
        RefreshCase{"Every15sNotBefore", "1", "2024-03-05T11:00", 37, Tick(14999), {}},
        RefreshCase{"Every15s", "1", "2024-03-05T11:00", 37, Tick(15000) + Tick(15000) + Tick(15000), {37, 40, 43}},
        RefreshCase{"Every300sNotBefore", "4", "2024-03-05T11:00", 37, Tick(299999), {}},
        RefreshCase{"Every300s", "4", "2024-03-05T11:00", 37, Tick(300000), {37}},
        RefreshCase{"EmptyNone", "", "2024-03-05T11:00", 37, Tick(600000), {}},
        RefreshCase{"ZeroNone", "0", "2024-03-05T11:00", 37, Tick(600000), {}},
        RefreshCase{"SixNone", "6", "2024-03-05T11:00", 37, Tick(600000), {}},
        RefreshCase{"LettersNone", "abc", "2024-03-05T11:00", 37, Tick(600000), {}},
        // A whole day: from 09:00 to 10:30 the next tick starts it over; before and after, and in
        // the afternoon, nothing is asked.
        RefreshCase{"WholeDayAt0900", "1", "2024-03-05T09:00", 241, Tick(15000), {0}},
        RefreshCase{"WholeDayAt1030", "1", "2024-03-05T10:30", 241, Tick(15000), {0}},
        RefreshCase{"WholeDayAt0859", "1", "2024-03-05T08:59", 241, Tick(15000), {}},
        RefreshCase{"WholeDayAt1031", "1", "2024-03-05T10:31", 241, Tick(15000), {}},
        RefreshCase{"WholeDayAt1400", "1", "2024-03-05T14:00", 241, Tick(15000), {}},
        // A day still loading when 09:00 passes goes on from where it stands.
        RefreshCase{"UnfinishedDayAcrossTheOpen", "1", "2024-03-05T08:58", 120,
                    [] {
                      std::string ticks;
                      for (int i = 0; i < 9; ++i) ticks += Tick(15000);  // 08:58:15 … 09:00:15
                      return ticks;
                    }(),
                    {120, 123, 126, 129, 132, 135, 138, 141, 144}}),
    [](const ::testing::TestParamInfo<RefreshCase>& info) { return std::string(info.param.name); });

TEST_F(Intraday, ACancelledQuickEntryStartsTheTimerAgain) {
  const Screen s = kQvga;
  AddPage(minutegen::PageFileName(Demo(0)), minutegen::PageFile(Demo(0), DemoDay(0), 120, "3"));
  // Two minutes with the quick entry open: nothing; a minute after it was cancelled: one tick.
  const HostRun run = Run(ToTheChart(s) + Tap(KeyboardButton(s)) + "wait-window CHotKDlg 10000\nidle 10000\n" +
                              Tick(120000) + "key ESCAPE\nidle 10000\n" + Tick(59999) + Tick(1) + "quit\n",
                          s);
  ASSERT_EQ(run.status, 0) << run.Log();
  EXPECT_TRUE(InOrder(run.lines, {"modal-begin CHotKDlg", "modal-end CHotKDlg IDCANCEL"})) << run.Log();
  EXPECT_EQ(AskedMinutes(run), (std::vector<int>{120}));
}

}  // namespace
