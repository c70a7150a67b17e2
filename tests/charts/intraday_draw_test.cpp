// The intraday chart's drawing, read back from the pixels of a surface: what one minute draws,
// the flat scale, the header's texts and colours, the delay mark with its dashed arrow and its
// label, the extremes and the cursor line, the session and half-hour lines, the volume bars, and
// numbers far out of the usual range.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "chart_canvas.h"
#include "charts/intraday_chart.h"
#include "tools/minutegen/minute_walk.h"

namespace {

using charttest::Canvas;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A chart laid out as on a portrait QVGA screen without link rows, over a surface of its own.
struct Drawn {
  Canvas canvas{240, 320};
  CIntradayChart c;
  Drawn(const char* table, const char* market, std::int64_t prevClose, const std::vector<MinuteRecord>& minutes,
        int width = 240, int height = 320) {
    quilla::gdi::SetScreenDpi(96);
    CRect r(0, 0, 0, 0);
    canvas.dc.DrawText(CString(u"中"), &r, DT_CALCRECT | DT_SINGLELINE);
    const int h = r.Height();
    c.metrics = IntradayMetrics{width, height, h + 4 > 20 ? (h + 4) * 3 / 2 : 20, (h + 1) / 2, 24, 36, 0, false, nullptr};
    c.landscape = width > height ? 1 : 0;
    if (table != nullptr) c.ReadTable(table);
    c.Allocate();
    c.market = market;
    c.code = "600000";
    c.name = "浦发银行";
    c.prevClose = prevClose;
    for (size_t i = 0; i < minutes.size(); ++i) c.records[i] = minutes[i];
    c.loaded = static_cast<int>(minutes.size());
    c.cursor = c.loaded - 1;
    c.SetupChart(0, 0, width, c.ChartHeight());
    c.ComputeScale();
  }
  void Draw() {
    canvas.Clear();
    c.Redraw(&canvas.dc, TRUE, FALSE, nullptr);
  }
  int Yp() const { return c.PricePaneBottom(); }
  // The price pane inside its frame.
  RECT PricePane() const { return {c.chartLeft + 1, c.plotTop + 1, c.chartLeft + c.chartWidth - 2, Yp()}; }
  RECT VolumePane() const { return {c.chartLeft + 1, Yp() + c.axisGap + 1, c.chartLeft + c.chartWidth - 2, c.plotTop + c.plotHeight}; }
  // Pixels with red = green = blue strictly between black and white: the gradient.
  int Grey(RECT r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const COLORREF p = canvas.At(x, y);
        n += GetRValue(p) == GetGValue(p) && GetGValue(p) == GetBValue(p) && GetRValue(p) > 0 && GetRValue(p) < 255;
      }
    return n;
  }
  // A column of the price pane between its horizontal grid lines.
  int InColumn(int x, COLORREF colour) const {
    int n = 0;
    for (int y = c.plotTop + 2; y < Yp() - 1; ++y) n += canvas.At(x, y) == colour;
    return n;
  }
};

std::vector<MinuteRecord> Flat(int count, std::int64_t price, std::int64_t volume = 100) {
  return std::vector<MinuteRecord>(static_cast<size_t>(count), MinuteRecord{price, volume});
}

TEST(IntradayDrawTest, OneMinuteDrawsNoLineNoAreaNoBars) {
  for (int count : {1, 2}) {
    SCOPED_TRACE(count);
    // A day too short for half-hour lines, with minutes wide enough to tell apart.
    Drawn d("0930,20,0950", "0", 10000, {{10100, 500}, {10200, 800}});
    d.c.loaded = count;
    d.c.ComputeScale();
    d.Draw();
    const RECT pane = d.PricePane();
    EXPECT_EQ(d.canvas.Count(pane, kWhite) > 0, count == 2);
    EXPECT_EQ(d.Grey(pane) > 0, count == 2);
    EXPECT_EQ(d.canvas.Count(pane, d.c.colors.average) > 0, count == 2);
    EXPECT_EQ(d.canvas.Count(d.VolumePane(), d.c.colors.volumeFlat) > 0, count == 2);
    EXPECT_EQ(d.canvas.Count(d.VolumePane(), d.c.colors.volumeUp) > 0, count == 2);
    // Frames and grid either way.
    EXPECT_GT(d.canvas.Count(pane, d.c.colors.grid), 0);
  }
}

TEST(IntradayDrawTest, AFlatScaleDrawsNoPriceArea) {
  Drawn d(nullptr, "0", 10000, {{10100, 500}, {10200, 800}});
  d.c.pricesUp[0] = d.c.pricesDown[1] = 10000;
  d.Draw();
  EXPECT_EQ(d.canvas.Count(d.PricePane(), kWhite), 0);
  EXPECT_EQ(d.Grey(d.PricePane()), 0);
  EXPECT_EQ(d.canvas.Count(d.VolumePane(), d.c.colors.volumeUp), 0);
}

TEST(IntradayDrawTest, TheHeadersTexts) {
  struct Case {
    std::int64_t prevClose, price;
    const char16_t *change, *percent;
    COLORREF colour;
  } cases[] = {
      {10480, 11020, u"↑0.540", u"5.15%", kRed},
      {10000, 10000, u"0.000", u"0.00%", kBlue},
      {10000, 9880, u"↓0.120", u"-1.20%", kGreen},
      {1000000, 1234500, u"↑234.50", u"23.45%", kRed},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.price);
    Drawn d(nullptr, "0", t.prevClose, Flat(3, t.price));
    CString texts[CIntradayChart::HEADER_ITEMS];
    COLORREF colours[CIntradayChart::HEADER_ITEMS];
    d.c.HeaderTexts(texts, colours);
    EXPECT_EQ(texts[CIntradayChart::HEADER_TIME], CString(u"09:32"));
    EXPECT_EQ(texts[CIntradayChart::HEADER_CHANGE], CString(t.change));
    EXPECT_EQ(texts[CIntradayChart::HEADER_PERCENT], CString(t.percent));
    EXPECT_EQ(colours[CIntradayChart::HEADER_CHANGE], t.colour);
    EXPECT_EQ(colours[CIntradayChart::HEADER_PERCENT], t.colour);
    // Drawn: the big price in red, white or green; the equal change in blue (the scale's labels
    // stand left of the chart).
    d.Draw();
    const RECT header = {d.c.chartLeft, 0, 240, d.c.plotTop};
    EXPECT_EQ(d.canvas.Count(header, kRed) > 0, t.colour == kRed);
    EXPECT_EQ(d.canvas.Count(header, kGreen) > 0, t.colour == kGreen);
    EXPECT_EQ(d.canvas.Count(header, kBlue) > 0, t.colour == kBlue);
  }
  // Before any minute only the previous close is there to show.
  Drawn none(nullptr, "0", 10000, {});
  CString texts[CIntradayChart::HEADER_ITEMS];
  COLORREF colours[CIntradayChart::HEADER_ITEMS];
  none.c.HeaderTexts(texts, colours);
  EXPECT_EQ(texts[CIntradayChart::HEADER_CLOSE], CString(u"昨:10.000"));
  EXPECT_TRUE(texts[CIntradayChart::HEADER_TIME].IsEmpty());
  none.Draw();
}

TEST(IntradayDrawTest, TheDelayLabel) {
  struct Case {
    const char* table;
    int m;
    const char16_t* label;
  } cases[] = {
      {nullptr, 100, u"11:55"}, {nullptr, 149, u"12:44"}, {nullptr, 150, u"12:30"}, {nullptr, 151, u"14:46"},
      {nullptr, 240, u"16:00"}, {nullptr, 0, u"10:15"},
      // With a session table the texts stand as they are.
      {"1000,151,1400,90,1530", 150, u"12:45"}, {"1000,151,1400,90,1530", 151, u"14:16"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.m);
    Drawn d(t.table, "1", 10000, Flat(1, 10000));
    EXPECT_EQ(d.c.DelayLabel(t.m), CString(t.label));
  }
}

TEST(IntradayDrawTest, TheDelayArrowIsDashedAtItsWidth) {
  // A chart taller than 240x320's: there the arrow runs along the price pane's bottom edge,
  // under its frame.
  Drawn d(nullptr, "1", 10000, Flat(100, 10000), 240, 380);
  d.Draw();
  d.canvas.Save("intraday-delay-mark");
  const int y0 = d.c.plotTop;
  const int hp = d.c.plotHeight;
  const int ya = 4 * hp / 7 + y0 - 3;
  const int xa = std::min(d.c.MinuteX(114), d.c.chartLeft + d.c.chartWidth);
  // Three rows of dashes: red and gaps in each, from the chart's left to before the head.
  for (int y = ya - 1; y <= ya + 1; ++y) {
    SCOPED_TRACE(y);
    const RECT row = {d.c.chartLeft + 2, y, xa - 8, y + 1};
    const int red = d.canvas.Count(row, d.c.colors.delayArrow);
    EXPECT_GT(red, 10);
    EXPECT_LT(red, row.right - row.left - 10);
  }
  // The dotted line at the last minute: ten dots.
  const int xe = d.c.MinuteX(99) + 1;
  const int white = d.canvas.Count({xe, y0, xe + 1, y0 + hp - 3}, kWhite);
  EXPECT_GT(white, 0);
  EXPECT_LT(white, hp - 3);
}

TEST(IntradayDrawTest, TheExtremesShowUntilTheCursorLineDoes) {
  Drawn d(nullptr, "0", 10000, {{10000, 100}, {10300, 100}, {10100, 100}, {9800, 100}, {10000, 100}});
  d.Draw();
  const int x = d.c.MinuteX(1);
  const int y = std::max(d.c.PriceY(10300), d.c.plotTop);
  const RECT high = {x - 3, y - 3, x + 3, y + 3};
  EXPECT_GT(d.canvas.Count(high, kRed), 0);
  const int lx = d.c.MinuteX(3);
  const int ly = d.c.PriceY(9800);
  EXPECT_GT(d.canvas.Count({lx - 3, ly - 3, lx + 3, ly + 3}, kGreen), 0);
  d.c.cursorLine = 1;
  d.c.cursor = 2;
  d.Draw();
  EXPECT_EQ(d.canvas.Count(high, kRed), 0);
  const int cx = static_cast<int>(3 * d.c.MinuteWidth() + d.c.chartLeft);
  EXPECT_GE(d.canvas.Count({cx, d.c.plotTop, cx + 1, d.c.plotTop + d.c.plotHeight}, kWhite), d.c.plotHeight / 2);
}

TEST(IntradayDrawTest, SessionAndHalfHourLines) {
  Drawn d("0930,121,1300,120,1500", "0", 10000, Flat(1, 10000));
  d.Draw();
  d.canvas.Save("intraday-sessions");
  auto at = [&](int minute) { return d.c.chartLeft + d.c.chartWidth * minute / 242; };
  for (int minute : {31, 91, 151, 211}) {
    SCOPED_TRACE(minute);
    EXPECT_GT(d.InColumn(at(minute), kWhite), 0);
    EXPECT_EQ(d.InColumn(at(minute), kRed), 0);
  }
  for (int minute : {61, 181}) EXPECT_GT(d.InColumn(at(minute), kRed), 20) << minute;
  // The session's end: a grid line, no half-hour line.
  EXPECT_EQ(d.InColumn(at(121), kRed), 0);
  EXPECT_EQ(d.InColumn(at(121), kWhite), 0);
  EXPECT_GT(d.InColumn(at(121), d.c.colors.grid), 20);

  // Half-hour lines within five minutes of a session's end are left out.
  Drawn near("0930,64,1100,60,1300", "0", 10000, Flat(1, 10000));
  near.Draw();
  auto nearAt = [&](int minute) { return near.c.chartLeft + near.c.chartWidth * minute / 125; };
  EXPECT_GT(near.InColumn(nearAt(31), kWhite), 0);
  EXPECT_GT(near.InColumn(nearAt(91), kWhite), 0);
  EXPECT_EQ(near.InColumn(nearAt(61), kRed), 0);
  EXPECT_GT(near.InColumn(nearAt(64), near.c.colors.grid), 20);
}

TEST(IntradayDrawTest, VolumeBarsByTheMinutesPrice) {
  // A short day, so that every minute has a column of its own.
  Drawn d("0930,60,1030", "0", 10000, {{10000, 900}, {10100, 900}, {10000, 900}, {10000, 900}});
  d.Draw();
  const RECT pane = d.VolumePane();
  auto column = [&](int minute, COLORREF colour) {
    const int x = d.c.MinuteX(minute);
    return d.canvas.Count({x, pane.top, x + 1, pane.bottom}, colour);
  };
  EXPECT_GT(column(1, d.c.colors.volumeFlat), 0);  // minute 0
  EXPECT_GT(column(2, d.c.colors.volumeUp), 0);    // minute 1 rose
  EXPECT_GT(column(3, d.c.colors.volumeDown), 0);  // minute 2 fell
  EXPECT_GT(column(4, d.c.colors.volumeFlat), 0);  // minute 3 stayed
  EXPECT_EQ(column(6, d.c.colors.volumeFlat), 0);
}

// The chart redrawn on a surface a guard band wider than the screen on every side, through a DC
// clipped to the screen as the phone's back buffer is: the guard pixels it changed, and the
// screen's pixels it painted.
struct Guarded {
  int outside = 0;
  int inside = 0;
};
Guarded DrawGuarded(CIntradayChart* c, int width, int height) {
  constexpr int kGuard = 48;
  constexpr std::uint32_t kFill = 0x123456;
  quilla::gdi::Surface surface;
  surface.Resize(width + 2 * kGuard, height + 2 * kGuard, kFill);
  HDC hdc = quilla::gdi::CreateSurfaceDC(&surface, POINT{kGuard, kGuard}, {RECT{kGuard, kGuard, kGuard + width, kGuard + height}});
  CDC dc;
  dc.Attach(hdc);
  c->Redraw(&dc, TRUE, FALSE, nullptr);
  dc.Detach();
  quilla::gdi::ReleaseSurfaceDC(hdc);
  Guarded g;
  for (int y = 0; y < surface.height; ++y)
    for (int x = 0; x < surface.width; ++x) {
      const bool changed = surface.pixels[static_cast<size_t>(y * surface.width + x)] != kFill;
      const bool onScreen = x >= kGuard && x < kGuard + width && y >= kGuard && y < kGuard + height;
      (onScreen ? g.inside : g.outside) += changed;
    }
  return g;
}

TEST(IntradayDrawTest, NumbersFarOutOfRangeDrawWithinTheSurface) {
  constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMax = std::numeric_limits<int>::max();
  struct Case {
    const char* what;
    std::int64_t prevClose;
    std::vector<MinuteRecord> minutes;
  } cases[] = {
      {"huge volumes", 10000, {{10000, kMax64}, {10001, kMax64}, {9999, kMax64 / 3}}},
      {"prices at the end of the range", kMax, {{kMax, 1}, {0, 1}, {-kMax, 1}}},
      {"a negative previous close", -5, {{-5, 1}, {10, 1}}},
      {"a previous close of 1", 1, {{kMax, 0}, {1, 0}}},
      {"an ordinary morning", 10000, {{10000, 100}, {10100, 300}, {9900, 200}}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    for (const char* market : {"0", "1"}) {
      SCOPED_TRACE(market);
      Drawn d("0930,1440,0930", market, t.prevClose, t.minutes);
      d.c.cursorLine = 1;
      const Guarded portrait = DrawGuarded(&d.c, 240, 320);
      EXPECT_EQ(portrait.outside, 0);
      EXPECT_GT(portrait.inside, 0);
      Drawn landscape(nullptr, market, t.prevClose, t.minutes, 320, 240);
      const Guarded turned = DrawGuarded(&landscape.c, 320, 240);
      EXPECT_EQ(turned.outside, 0);
      EXPECT_GT(turned.inside, 0);
    }
  }
}

TEST(IntradayDrawTest, TheDemosDaysOnTheScreen) {
  for (const minutegen::Security& s : minutegen::DemoSecurities()) {
    SCOPED_TRACE(s.code);
    const std::vector<minutegen::Minute> day = minutegen::Day(s);
    Drawn d(*s.sessionTable ? s.sessionTable : nullptr, s.market, 0, {});
    d.c.LoadInitial(minutegen::DataText(s, day, 0, 200).c_str());
    ASSERT_EQ(d.c.loaded, 200);
    d.c.cursorLine = 1;
    d.c.cursor = 150;
    d.Draw();
    d.canvas.Save(std::string("intraday-demo-") + s.code);
    EXPECT_GT(d.Grey(d.PricePane()), 100);
  }
}

}  // namespace
