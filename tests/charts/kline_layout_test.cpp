// The K-line layout as tables: how many bars fit, the visible range and the cursor after loading,
// zooming, scrolling and turning, the price grid and volume rows, the label decimals and the
// panes' division with and without link rows.
#include <gtest/gtest.h>

#include <vector>

#include "charts/indicators/indicator.h"
#include "charts/kline_chart.h"

namespace {

// A chart of n bars whose closes rise by 10 from 10.000, laid out on a screen of the width with
// the price pane starting at left.
void Fill(CKLineChart* chart, int n, int screenWidth, int left) {
  for (int i = 0; i < n; ++i) {
    const int c = 10000 + 10 * i;
    chart->bars.Add(new KLineBar{20080101 + i, c, c + 50, c - 50, c, 1000, 100 + i});
  }
  chart->metrics.screenWidth = screenWidth;
  chart->pricePane.left = left;
}

// The initialisation's order once the bars are there: visible count, warm-up, cursor, range.
void Initialise(CKLineChart* chart) {
  chart->RenewVisibleCount();
  chart->warmUp = std::clamp(chart->BarCount() - chart->visibleCount, 0, 20);
  chart->cursor = chart->BarCount() - 1;
  chart->firstVisible = 0;
  chart->CalcVisibleRange(FALSE);
}

// A cursor key pressed times over, each move followed by the range as the form does.
void Press(CKLineChart* chart, bool (CKLineChart::*move)(int), int times) {
  for (int i = 0; i < times; ++i) {
    if ((chart->*move)(1)) chart->CalcVisibleRange(TRUE);
  }
}

// Bars and the range as the chart starts with them, the price pane at the screen's left edge.
void Load(CKLineChart* chart, int n, int screenWidth) {
  Fill(chart, n, screenWidth, 0);
  Initialise(chart);
}

class KLineLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { g_barWidth = 2; }
  void TearDown() override { g_barWidth = 2; }
};

TEST_F(KLineLayoutTest, BarsThatFit) {
  struct Case {
    int screenWidth, left, barWidth, visible;
  } cases[] = {
      {240, 0, 2, 59}, {240, 40, 2, 49}, {243, 0, 2, 60}, {480, 60, 4, 52}, {480, 60, 16, 13},
      {640, 60, 8, 36}, {40, 60, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screenWidth << " wide, left " << c.left << ", width " << c.barWidth);
    CKLineChart chart;
    chart.metrics.screenWidth = c.screenWidth;
    chart.pricePane.left = c.left;
    g_barWidth = c.barWidth;
    EXPECT_EQ(chart.VisibleCountForWidth(), c.visible);
  }
}

TEST_F(KLineLayoutTest, VisibleRangeAfterLoading) {
  struct Case {
    int bars, screenWidth;  // price pane at 0: (width - 3) / 4 bars fit
    int visible, warmUp, first, cursor;
  } cases[] = {
      {100, 243, 60, 20, 40, 99},  // the newest 60 bars
      {30, 243, 60, 0, 0, 29},     // all bars
      {45, 163, 40, 5, 5, 44},
      {242, 483, 120, 20, 122, 241},
      {1, 243, 60, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bars << " bars");
    CKLineChart chart;
    Fill(&chart, c.bars, c.screenWidth, 0);
    Initialise(&chart);
    EXPECT_EQ(chart.visibleCount, c.visible);
    EXPECT_EQ(chart.warmUp, c.warmUp);
    EXPECT_EQ(chart.firstVisible, c.first);
    EXPECT_EQ(chart.cursor, c.cursor);
  }
}

TEST_F(KLineLayoutTest, ZoomKeepsTheRightEndAndTheWarmUp) {
  CKLineChart chart;
  Load(&chart, 100, 243);
  struct Step {
    bool in;
    int barWidth, visible, first;
  } steps[] = {
      {true, 4, 30, 70}, {true, 8, 15, 85}, {true, 16, 7, 93}, {true, 16, 7, 93},
      {false, 8, 15, 85}, {false, 4, 30, 70}, {false, 2, 60, 40}, {false, 2, 60, 40},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << (s.in ? "in to " : "out to ") << s.barWidth);
    const bool redraw = s.in ? chart.ZoomIn() : chart.ZoomOut();
    if (redraw) chart.CalcVisibleRange(TRUE);
    EXPECT_EQ(g_barWidth, s.barWidth);
    EXPECT_EQ(chart.visibleCount, s.visible);
    EXPECT_EQ(chart.firstVisible, s.first);
    EXPECT_EQ(chart.firstVisible + chart.visibleCount, 100);
  }
  // 45 bars with 40 visible: the first visible bar never goes below the warm-up of 5.
  CKLineChart small;
  Load(&small, 45, 163);
  EXPECT_EQ(small.warmUp, 5);
  small.ZoomOut();
  Press(&small, &CKLineChart::CursorLeft, 60);
  EXPECT_EQ(small.firstVisible, 5);
  EXPECT_EQ(small.cursor, 5);
}

TEST_F(KLineLayoutTest, CursorScrollsTheWindowAndStopsAtTheEnds) {
  CKLineChart chart;
  Load(&chart, 100, 243);
  // Left from the newest bar: the window scrolls once the cursor passes its first bar.
  Press(&chart, &CKLineChart::CursorLeft, 60);
  EXPECT_EQ(chart.cursor, 39);
  EXPECT_EQ(chart.firstVisible, 39);
  Press(&chart, &CKLineChart::CursorLeft, 40);
  EXPECT_EQ(chart.cursor, 20);
  EXPECT_EQ(chart.firstVisible, 20);
  // The back button moves half a window.
  CKLineChart other;
  Load(&other, 100, 243);
  ASSERT_TRUE(other.CursorLeft(other.visibleCount / 2));
  other.CalcVisibleRange(TRUE);
  EXPECT_EQ(other.cursor, 69);
  ASSERT_TRUE(other.CursorRight(other.visibleCount / 2));
  other.CalcVisibleRange(TRUE);
  EXPECT_EQ(other.cursor, 99);
  // At the newest bar the cursor stays.
  ASSERT_TRUE(other.CursorRight(1));
  other.CalcVisibleRange(TRUE);
  EXPECT_EQ(other.cursor, 99);
  EXPECT_EQ(other.firstVisible, 40);
}

TEST_F(KLineLayoutTest, WithoutBarsNothingMoves) {
  CKLineChart chart;
  Load(&chart, 0, 243);
  EXPECT_FALSE(chart.CursorLeft(1));
  EXPECT_FALSE(chart.CursorRight(1));
  EXPECT_FALSE(chart.PlaceCursorAt(100));
  EXPECT_EQ(chart.cursor, 0);
  EXPECT_EQ(chart.firstVisible, 0);
}

TEST_F(KLineLayoutTest, PriceGridAndVolumeRows) {
  struct Case {
    const char* what;
    std::vector<int> lows, highs;
    std::vector<std::int64_t> volumes;
    std::vector<int> grid;
    std::int64_t row0, row1;
  } cases[] = {
      // The grid: lo + j * step, step = (hi - lo) / 3 (truncated). The volume rows: unit and
      // 2 * unit, unit = (the largest volume + 100) / 2 (truncated), the largest volume kept
      // 100 below INT64_MAX.
      // hi - lo = 10: step 3, the scale's top one below hi; no volume: unit 100 / 2 = 50.
      {"range 10", {10000, 10000, 10000}, {10010, 10010, 10010}, {0, 0, 0}, {10000, 10003, 10006, 10009}, 50, 100},
      // hi - lo = 300: step 100; unit (2999 + 100) / 2 = 1549.
      {"volumes", {10000, 10000}, {10300, 10300}, {1000, 2999}, {10000, 10100, 10200, 10300}, 1549, 3098},
      // step 0; unit (7 + 100) / 2 = 53.
      {"flat prices", {5000, 5000}, {5000, 5000}, {7, 7}, {5000, 5000, 5000, 5000}, 53, 106},
      // hi - lo = 4,000,000,000: step 1,333,333,333 in 64 bits; the largest volume INT64_MAX
      // is kept at INT64_MAX - 100: unit INT64_MAX / 2.
      {"extreme prices", {-2000000000, 0}, {2000000000, 0}, {0, INT64_MAX}, {-2000000000, -666666667, 666666666, 1999999999},
       INT64_MAX / 2, INT64_MAX / 2 * 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CKLineChart chart;
    for (size_t i = 0; i < c.lows.size(); ++i) {
      // Closes inside the range keep the averages within it.
      const int close = c.lows[i] / 2 + c.highs[i] / 2;
      chart.bars.Add(new KLineBar{1, close, c.highs[i], c.lows[i], close, 0, c.volumes[i]});
    }
    chart.metrics.screenWidth = 243;
    Initialise(&chart);
    EXPECT_EQ(std::vector<int>(chart.priceGrid, chart.priceGrid + 4), c.grid);
    EXPECT_EQ(chart.volumeRows[0], c.row0);
    EXPECT_EQ(chart.volumeRows[1], c.row1);
  }
}

TEST_F(KLineLayoutTest, PriceLabelDecimals) {
  struct Case {
    int value, lowest, decimals;
  } cases[] = {
      {12000, 10500, 2},     // L = 10 is below 11
      {150000, 10500, 1},    // T >= 100: from 10 on one decimal
      {150000, 150000, 0},   {150000, 1500, 2}, {150000, 500, 3}, {99000, 11000, 1}, {99000, 100000, 0},
      {5000, 2000, 2},       {5000, 1999, 3},   {0, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " over " << c.lowest);
    EXPECT_EQ(CKLineChart::PriceLabelDecimals(c.value, c.lowest), c.decimals);
  }
}

TEST_F(KLineLayoutTest, VolumeTexts) {
  struct Case {
    std::int64_t v;
    const char16_t* text;
  } cases[] = {
      {0, u"0"}, {9999, u"9999"}, {10000, u"1万"}, {99999999, u"9999万"}, {100000000, u"1亿"},
      {-5, u"-5"}, {INT64_MAX, u"92233720368亿"},
  };
  for (const Case& c : cases) EXPECT_EQ(CKLineChart::VolumeText(c.v), CString(c.text));
}

TEST_F(KLineLayoutTest, PanesShareTheHeightAndLeaveRoomForLinkRows) {
  struct Case {
    int linkRows;
    int priceTop, priceHeight, volumeTop, volumeHeight, indicatorTop, indicatorHeight;
  } cases[] = {
      // u = 6: c = 200 - 3 - 30 - reserve.
      {0, 33, 71, 104, 47, 151, 47},
      {1, 33, 63, 96, 42, 138, 40},  // one bar height (20) under the chart
      {2, 33, 54, 87, 36, 123, 35},
      {3, 33, 71, 104, 47, 151, 47},  // three rows reserve nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linkRows);
    CKLineChart chart;
    chart.metrics.halfTextHeight = 6;
    chart.metrics.buttonBarHeight = 20;
    chart.metrics.linkRows = c.linkRows;
    chart.SetupZoomBar(0, 0, 240, 200);
    EXPECT_EQ(chart.pricePane.top, c.priceTop);
    EXPECT_EQ(chart.pricePane.height, c.priceHeight);
    EXPECT_EQ(chart.volumePane.top, c.volumeTop);
    EXPECT_EQ(chart.volumePane.height, c.volumeHeight);
    EXPECT_EQ(chart.indicatorPane.top, c.indicatorTop);
    EXPECT_EQ(chart.indicatorPane.height, c.indicatorHeight);
    EXPECT_EQ(chart.pricePane.width, 240);
  }
}

TEST_F(KLineLayoutTest, TurningKeepsTheRightEndWhenTheCursorWouldLeaveTheWindow) {
  CKLineChart chart;
  Fill(&chart, 200, 483, 0);
  chart.metrics.halfTextHeight = 12;
  chart.metrics.titleBarHeight = 48;
  chart.metrics.bottomBarHeight = 72;
  chart.metrics.buttonBarHeight = 40;
  Initialise(&chart);
  ASSERT_EQ(chart.visibleCount, 120);
  ASSERT_EQ(chart.firstVisible, 80);
  // Portrait to landscape: more bars fit; the window grows to the left of its right end.
  chart.RecalcLayout(TRUE, 643, 480);
  EXPECT_EQ(chart.landscape, 1);
  EXPECT_EQ(chart.visibleCount, 160);
  EXPECT_EQ(chart.firstVisible, 40);
  EXPECT_EQ(chart.cursor, 199);
  // And back: the cursor at the right end would leave the narrower window, which keeps its end.
  chart.RecalcLayout(TRUE, 483, 640);
  EXPECT_EQ(chart.landscape, 0);
  EXPECT_EQ(chart.visibleCount, 120);
  EXPECT_EQ(chart.firstVisible, 80);
  EXPECT_EQ(chart.cursor, 199);
  EXPECT_EQ(chart.pricePane.height, (640 - 72 - 48 - 40 - 2 - 6 - 60) * 3 / 7);
}

}  // namespace
