// The intraday chart's cursor without a window: the arrow keys of the message filter and of the
// window, the taps on the chart, into the read-out box and on the layout strip, the read-out's
// lines, and the favourites button's place.
#include <gtest/gtest.h>

#include <vector>

#include "charts/intraday_chart.h"

namespace {

// A chart of the default day with n minutes, laid out on a portrait QVGA screen.
struct Minutes {
  CIntradayChart c;
  explicit Minutes(int n, std::int64_t price = 10000, std::int64_t prevClose = 10000) {
    c.metrics = IntradayMetrics{240, 320, 20, 7, 24, 36, 0, false, nullptr};
    c.Allocate();
    c.prevClose = prevClose;
    for (int i = 0; i < n; ++i) c.records[i] = {price, 100};
    c.loaded = n;
    c.cursor = n - 1;
    c.SetupChart(0, 0, 240, c.ChartHeight());
    c.ComputeScale();
    c.labelWidth = 40;
    c.PlaceChart();
  }
};

// The read-out of minute c.
struct Readout {
  CString lines[6];
  COLORREF colours[6] = {};
  int count = 0;
  Readout(const CIntradayChart& chart, int c) { chart.ReadoutLines(c, lines, colours, &count); }
};

TEST(IntradayCursorTest, KeysOfTheMessageFilter) {
  struct Step {
    UINT key;
    bool redraw;
    int cursor, keyMode;
  };
  struct Case {
    const char* what;
    int start;
    std::vector<Step> steps;
  } cases[] = {
      {"down at the end, up by twenty", 99, {{VK_DOWN, FALSE, 99, 1}, {VK_UP, TRUE, 79, 1}, {VK_UP, TRUE, 59, 1}}},
      {"up stops at 0", 5, {{VK_UP, TRUE, 0, 1}, {VK_UP, FALSE, 0, 1}, {VK_LEFT, FALSE, 0, 1}}},
      {"down stops at the end", 90, {{VK_DOWN, TRUE, 99, 1}, {VK_RIGHT, FALSE, 99, 1}}},
      {"left and right", 50, {{VK_LEFT, TRUE, 49, 1}, {VK_RIGHT, TRUE, 50, 1}}},
      // Enter switches the mode; the next arrow only switches it back (right without a redraw).
      {"enter, then right", 50, {{VK_RETURN, TRUE, 50, 0}, {VK_RIGHT, FALSE, 50, 1}, {VK_RIGHT, TRUE, 51, 1}}},
      {"enter, then left", 50, {{VK_RETURN, TRUE, 50, 0}, {VK_LEFT, TRUE, 50, 1}, {VK_LEFT, TRUE, 49, 1}}},
      {"enter twice", 50, {{VK_RETURN, TRUE, 50, 0}, {VK_RETURN, TRUE, 50, 1}, {VK_DOWN, TRUE, 70, 1}}},
      {"enter, then down", 50, {{VK_RETURN, TRUE, 50, 0}, {VK_DOWN, TRUE, 50, 1}}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    Minutes m(100);
    m.c.cursor = t.start;
    for (const Step& s : t.steps) {
      EXPECT_EQ(m.c.FilterKey(s.key), s.redraw) << s.key;
      EXPECT_EQ(m.c.cursor, s.cursor) << s.key;
      EXPECT_EQ(m.c.keyMode, s.keyMode) << s.key;
    }
    // Any arrow shows the cursor line; Enter alone does not.
    EXPECT_EQ(m.c.cursorLine, t.steps.size() > 1 || t.steps[0].key != VK_RETURN ? 1 : 0);
  }
}

TEST(IntradayCursorTest, KeysThatReachTheWindow) {
  Minutes m(100);
  EXPECT_FALSE(m.c.WindowKey(VK_RIGHT));  // at the end already
  EXPECT_TRUE(m.c.WindowKey(VK_LEFT));
  EXPECT_EQ(m.c.cursor, 98);
  EXPECT_TRUE(m.c.WindowKey(VK_UP));  // switches the mode
  EXPECT_EQ(m.c.keyMode, 0);
  EXPECT_FALSE(m.c.WindowKey(VK_LEFT));
  EXPECT_EQ(m.c.keyMode, 1);
  EXPECT_EQ(m.c.cursor, 98);
  m.c.cursor = 0;
  EXPECT_FALSE(m.c.WindowKey(VK_LEFT));
  EXPECT_EQ(m.c.cursor, 0);
  EXPECT_EQ(m.c.cursorLine, 0);
}

TEST(IntradayCursorTest, TapsOnTheChart) {
  Minutes m(150);
  CIntradayChart& c = m.c;
  const int y = c.plotTop + c.plotHeight / 2;
  // Minute 200 with 150 loaded: the last minute, the box to the left half.
  c.keyMode = 0;
  c.PenDown(c.MinuteX(200) + 1, y);
  EXPECT_EQ(c.cursor, 149);
  EXPECT_EQ(c.keyMode, 1);
  EXPECT_EQ(c.cursorLine, 1);
  EXPECT_EQ(c.rightHalf, 1);
  c.PenDown(c.MinuteX(30) + 1, y);
  EXPECT_EQ(c.cursor, 30);
  EXPECT_EQ(c.rightHalf, 0);
  // Into the box: box and cursor line go, the cursor stays where the tap put it.
  c.readoutBox = {c.chartLeft + 100, c.plotTop, c.chartLeft + 160, c.plotTop + 60};
  c.PenDown(c.MinuteX(130) + 1, c.plotTop + 10);
  EXPECT_TRUE(IsRectEmpty(&c.readoutBox));
  EXPECT_EQ(c.cursorLine, 0);
  EXPECT_EQ(c.cursor, 130);
  // Outside the plot nothing changes.
  c.PenDown(c.MinuteX(10), c.plotTop - 1);
  EXPECT_EQ(c.cursor, 130);
  EXPECT_EQ(c.cursorLine, 0);
}

TEST(IntradayCursorTest, TheStripLeftOfTheChartSwitchesTheLayout) {
  Minutes m(10);
  CIntradayChart& c = m.c;
  const int y = c.plotTop + 5;
  for (int toggle : {1, 0, 1}) {
    c.PenDown(5, y);
    EXPECT_EQ(c.priceColumnToggle, toggle);
    c.PlaceChart();
    EXPECT_EQ(c.chartLeft, toggle ? 10 : 40);
  }
  EXPECT_EQ(c.cursorLine, 0);
}

TEST(IntradayCursorTest, WithoutMinutesATapStillPlacesTheCursor) {
  Minutes m(0);
  m.c.PenDown(m.c.chartLeft + 20, m.c.plotTop + 20);
  EXPECT_EQ(m.c.cursor, 0);
  EXPECT_EQ(m.c.cursorLine, 1);
}

TEST(IntradayCursorTest, TheReadOutsLines) {
  struct Case {
    std::int64_t price, prevClose;
    const char16_t *now, *change, *percent;
    COLORREF colour;
  } cases[] = {
      {10050, 10000, u"现价: 10.050", u"涨跌: +0.050", u"涨幅: +0.50%", RGB(255, 0, 0)},
      {9950, 10000, u"现价: 9.950", u"涨跌: -0.050", u"涨幅: -0.50%", RGB(0, 255, 0)},
      {10000, 10000, u"现价: 10.000", u"涨跌: +0.000", u"涨幅: +0.00%", RGB(0, 0, 0)},
      {1234500, 1000000, u"现价: 1234.50", u"涨跌: +234.50", u"涨幅: +23.45%", RGB(255, 0, 0)},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.price);
    Minutes m(3, t.price, t.prevClose);
    m.c.records[2].volume = 123456;
    const Readout r(m.c, 2);
    ASSERT_EQ(r.count, 6);
    EXPECT_EQ(r.lines[0], CString(u"时间: 09:32"));
    EXPECT_EQ(r.lines[1], CString(t.now));
    EXPECT_EQ(r.lines[2], CString(t.change));
    EXPECT_EQ(r.lines[3], CString(t.percent));
    EXPECT_EQ(r.lines[5], CString(u"量: 12.35万"));
    for (int k : {1, 2, 3}) EXPECT_EQ(r.colours[k], t.colour) << k;
    EXPECT_EQ(r.colours[0], RGB(0, 0, 0));
    EXPECT_EQ(r.colours[5], RGB(0, 0, 0));
    EXPECT_EQ(r.colours[4], t.colour);  // the average is the price here
  }
}

TEST(IntradayCursorTest, TheReadOutBeyondTheAverage) {
  Minutes m(242);  // one more minute than the average's period
  const Readout beyond(m.c, 241);
  ASSERT_EQ(beyond.count, 6);
  EXPECT_EQ(beyond.lines[4], CString(u"均价: "));
  EXPECT_EQ(Readout(m.c, 240).lines[4], CString(u"均价: 10.000"));
  // Without an average there is no such line.
  m.c.average.Clear();
  const Readout none(m.c, 240);
  EXPECT_EQ(none.count, 5);
  EXPECT_EQ(none.lines[4], CString(u"量: 100.00"));
}

TEST(IntradayCursorTest, TheFavouritesButton) {
  Minutes m(3);
  const RECT portrait = m.c.FavButtonRect(SIZE{40, 20});
  EXPECT_EQ(portrait.left, 240 - 44);
  EXPECT_EQ(portrait.right, 236);
  EXPECT_EQ(portrait.bottom, 38);
  EXPECT_EQ(portrait.top, 18);
  m.c.landscape = 1;
  const RECT landscape = m.c.FavButtonRect(SIZE{40, 20});
  EXPECT_EQ(landscape.left, 40);
  EXPECT_EQ(landscape.top, 7);
  EXPECT_EQ(landscape.right, 80);
  EXPECT_EQ(landscape.bottom, 27);
}

}  // namespace
