// The K-line chart drawn into a back buffer: what each routine puts where, read back from the
// pixels, and a picture of every indicator kind at both screen sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart_canvas.h"
#include "charts/indicators/indicators.h"
#include "kline_test_data.h"
#include "tools/klinegen/kline_walk.h"
#include "tools/minutegen/market.h"

namespace {

using charttest::Canvas;

// The demo's first security, its newest count bars.
CUtf8String DemoText(int count) {
  const klinegen::Security& s = market::KLineSecurities()[0];
  const std::vector<klinegen::WalkBar> bars = market::KLineBars(s);
  const std::vector<klinegen::WalkBar> newest(bars.end() - std::min<size_t>(bars.size(), static_cast<size_t>(count)), bars.end());
  return CUtf8String(klinegen::DataText(s, newest).c_str());
}

class KLineDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { g_barWidth = 2; }
  void TearDown() override { g_barWidth = 2; }

  // The chart of the data text on a back buffer of the screen's width and chart height.
  void Show(CKLineChart* chart, Canvas* canvas, const CUtf8String& text, int screenWidth, int screenHeight) {
    charttest::FormMetrics(chart, &canvas->dc, screenWidth, screenHeight);
    chart->RenewVisibleCount();
    chart->LoadKLineData(text);
    charttest::LayOut(chart, &canvas->dc, screenWidth, screenHeight);
    chart->Redraw(&canvas->dc, TRUE, FALSE);
  }
};

// Every kind draws into the indicator pane, and no two kinds draw the same picture there.
TEST_F(KLineDrawTest, EveryIndicatorAtBothSizes) {
  for (const auto& size : {std::pair{240, 320}, std::pair{480, 640}, std::pair{640, 480}}) {
    SCOPED_TRACE(testing::Message() << size.first << "x" << size.second);
    std::vector<std::vector<COLORREF>> panes;
    for (int kind = 0; kind < INDICATOR_KIND_COUNT; ++kind) {
      SCOPED_TRACE(kind);
      CKLineChart chart;
      chart.indicatorKind = kind;
      chart.readoutShown = kind == 0 ? 1 : 0;
      Canvas canvas(size.first, size.second);
      Show(&chart, &canvas, DemoText(242), size.first, size.second);
      canvas.Save("kline_" + std::to_string(size.first) + "x" + std::to_string(size.second) + "_kind" +
                  std::to_string(kind));
      // The pane's inside, without its frame.
      const ChartPane& p = chart.indicatorPane;
      std::vector<COLORREF> pane;
      int lit = 0;
      for (int y = p.top + 1; y < p.top + p.height - 1; ++y)
        for (int x = p.left + 1; x < p.left + p.width - 2; ++x) {
          pane.push_back(canvas.At(x, y));
          lit += pane.back() != RGB(0, 0, 0);
        }
      ASSERT_FALSE(pane.empty());
      // Lines across the pane's width at the least: more lit pixels than the pane is wide.
      EXPECT_GT(lit, p.width) << "kind " << kind << " drew next to nothing";
      for (int other = 0; other < kind; ++other)
        EXPECT_NE(panes[static_cast<size_t>(other)], pane) << "kinds " << other << " and " << kind << " draw the same";
      panes.push_back(std::move(pane));
    }
  }
}

constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kCyan = 0xFFFF00;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kYellow = 0x00FFFF;
constexpr COLORREF kMagenta = 0xFF00FF;
constexpr COLORREF kBlack = 0x000000;

void AddBar(CKLineChart* chart, int open, int high, int low, int close, std::int64_t volume = 1000) {
  chart->bars.Add(new KLineBar{20080101 + chart->BarCount(), open, high, low, close, volume * 10, volume});
}

// A pane's inside, without its frame.
RECT Inside(const ChartPane& p) { return {p.left + 1, p.top + 1, p.left + p.width - 2, p.top + p.height - 1}; }

class KLineDrawnTest : public KLineDrawTest {
 protected:
  // Lays out the chart's bars on a VGA back buffer and draws it.
  void Draw(CKLineChart* chart) {
    charttest::FormMetrics(chart, &canvas.dc, 480, 640);
    charttest::LayOut(chart, &canvas.dc, 480, 640);
    canvas.Clear();
    chart->Redraw(&canvas.dc, TRUE, FALSE);
  }
  // The band above the panes: title, last price and legends.
  RECT TitleBand(const CKLineChart& chart) const { return {0, 0, 480, 4 * chart.metrics.halfTextHeight + 2}; }
  Canvas canvas{480, 640};
};

TEST_F(KLineDrawnTest, AveragesAndLegendsByTheNumberOfBars) {
  struct Case {
    int bars;
    bool ma10Line, ma20Line, m20Legend;
  } cases[] = {
      {12, true, false, false},
      {17, true, false, true},  // the M20 legend from 15 bars on, with the cumulative mean
      {25, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bars);
    CKLineChart chart;
    for (int i = 0; i < c.bars; ++i) AddBar(&chart, 10000 + 300 * (i % 4), 11500, 9500, 10100 + 250 * (i % 5));
    Draw(&chart);
    EXPECT_GT(canvas.Count(Inside(chart.pricePane), kWhite), 0);  // MA5
    EXPECT_EQ(canvas.Count(Inside(chart.pricePane), kYellow) > 0, c.ma10Line);
    EXPECT_EQ(canvas.Count(Inside(chart.pricePane), kMagenta) > 0, c.ma20Line);
    EXPECT_EQ(canvas.Count(TitleBand(chart), kMagenta) > 0, c.m20Legend);
    EXPECT_GT(canvas.Count(TitleBand(chart), kYellow), 0);  // M10
  }
}

TEST_F(KLineDrawnTest, AZeroPriceEndsTheCandlesAndVolumeBars) {
  CKLineChart chart;
  for (int i = 0; i < 40; ++i) {
    if (i == 25) {
      AddBar(&chart, 10000, 0, 9000, 10000);
    } else {
      AddBar(&chart, 10000, 11000, 9000, i % 2 ? 10500 : 9500, 5000);
    }
  }
  Draw(&chart);
  const int x = chart.BarX(25);
  RECT before = Inside(chart.volumePane);
  before.right = x;
  RECT after = Inside(chart.volumePane);
  after.left = x;
  EXPECT_GT(canvas.Count(before, kCyan), 0);
  EXPECT_EQ(canvas.Count(after, kCyan), 0);
  EXPECT_EQ(canvas.Count(after, kRed), 0);
  RECT candlesAfter = Inside(chart.pricePane);
  candlesAfter.left = x;
  EXPECT_EQ(canvas.Count(candlesAfter, kCyan), 0);
}

TEST_F(KLineDrawnTest, FlatPricesDrawNoCandles) {
  CKLineChart chart;
  for (int i = 0; i < 30; ++i) AddBar(&chart, 10000, 10000, 10000, 10000);
  Draw(&chart);
  for (COLORREF c : {kRed, kCyan, kWhite, kYellow, kMagenta}) EXPECT_EQ(canvas.Count(Inside(chart.pricePane), c), 0);
  // The volume bars stand: all rising, outlined.
  EXPECT_GT(canvas.Count(Inside(chart.volumePane), kRed), 0);
}

TEST_F(KLineDrawnTest, NarrowHollowBodiesHideTheWick) {
  CKLineChart chart;
  for (int i = 0; i < 10; ++i) AddBar(&chart, 10000, 12000, 9000, 11000);
  Draw(&chart);
  const int i = chart.firstVisible + 3;
  const int x = chart.BarX(i);
  const int top = chart.PriceY(11000);
  const int bottom = chart.PriceY(10000);
  ASSERT_GT(bottom - top, 4);
  // Body of width 3 (x .. x + 2): red sides, a black middle where the wick would run.
  EXPECT_EQ(canvas.At(x, (top + bottom) / 2), kRed);
  EXPECT_EQ(canvas.At(x + 2, (top + bottom) / 2), kRed);
  EXPECT_EQ(canvas.At(x + 1, (top + bottom) / 2), kBlack);
  // Above the body the wick shows.
  EXPECT_EQ(canvas.At(x + 1, top - 3), kRed);
}

TEST_F(KLineDrawnTest, LastPriceColourFollowsThePreviousClose) {
  struct Case {
    int previous, last;
    int redPixels, greenPixels;  // > 0 or 0
  } cases[] = {{10000, 10000, 0, 0}, {10000, 10100, 1, 0}, {10100, 10000, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    CKLineChart chart;
    AddBar(&chart, 10000, 10500, 9500, c.previous);
    AddBar(&chart, 10000, 10500, 9500, c.last);
    Draw(&chart);
    EXPECT_EQ(canvas.Count(TitleBand(chart), kRed) > 0, c.redPixels > 0);
    EXPECT_EQ(canvas.Count(TitleBand(chart), kGreen) > 0, c.greenPixels > 0);
  }
  // One bar: its close against its own open.
  CKLineChart one;
  AddBar(&one, 10000, 10500, 9500, 9900);
  Draw(&one);
  EXPECT_GT(canvas.Count(TitleBand(one), kGreen), 0);
}

TEST_F(KLineDrawnTest, AnEmptyChartDrawsItsFrameOnly) {
  for (int kind = 0; kind < INDICATOR_KIND_COUNT; ++kind) {
    SCOPED_TRACE(kind);
    CKLineChart chart;
    chart.indicatorKind = kind;
    chart.readoutShown = 1;
    Draw(&chart);
    EXPECT_GT(canvas.Count(RECT{0, 0, 480, 640}, kRed), 0);  // frames and price labels
    EXPECT_EQ(canvas.Count(RECT{0, 0, 480, 640}, kGreen), 0);  // no dates
    EXPECT_EQ(canvas.Count(Inside(chart.pricePane), kWhite), 0);
    const int lit = canvas.Count(Inside(chart.indicatorPane), kBlack);
    const RECT pane = Inside(chart.indicatorPane);
    const int all = (pane.right - pane.left) * (pane.bottom - pane.top);
    // The range kind still draws its middle line and its 0.00 label.
    if (kind == 5) {
      EXPECT_LT(lit, all);
    } else {
      EXPECT_EQ(lit, all);
    }
    EXPECT_TRUE(IsRectEmpty(&chart.readoutRect));
  }
}

TEST_F(KLineDrawnTest, UnknownIndicatorKindDrawsNothing) {
  CKLineChart chart;
  for (int i = 0; i < 60; ++i) AddBar(&chart, 10000, 10500 + i * 10, 9500, 10000 + (i % 7) * 50);
  chart.indicatorKind = 9;
  Draw(&chart);
  const RECT pane = Inside(chart.indicatorPane);
  EXPECT_EQ(canvas.Count(pane, kBlack), (pane.right - pane.left) * (pane.bottom - pane.top));
}

TEST_F(KLineDrawnTest, MacdOverZeroClosesLeavesThePaneEmpty) {
  CKLineChart chart;
  for (int i = 0; i < 60; ++i) AddBar(&chart, 10000, 10500, 9500, 0);
  Draw(&chart);
  const RECT pane = Inside(chart.indicatorPane);
  EXPECT_EQ(canvas.Count(pane, kBlack), (pane.right - pane.left) * (pane.bottom - pane.top));
}

TEST_F(KLineDrawnTest, WideRangesMapInSixtyFourBits) {
  // 1.000 to 20,000.000: the range times the pane height is far beyond 32 bits.
  CKLineChart chart;
  for (int i = 0; i < 30; ++i) AddBar(&chart, 1000 + i, i == 20 ? 20000000 : 2000, 1000, 1500 + i, 100);
  Draw(&chart);
  const int x = chart.BarX(20) + g_barWidth / 2;
  // The high wick reaches the top of the scale, and nothing leaves the pane.
  EXPECT_EQ(canvas.At(x, chart.PriceY(chart.priceGrid[3]) + 1), kRed);
  const RECT above = {chart.pricePane.left, 0, 480, chart.pricePane.top - 1};
  EXPECT_EQ(canvas.Count(above, kCyan), 0);
}

TEST_F(KLineDrawnTest, VolumeBarsFilledWhenFallingOutlinedOtherwise) {
  CKLineChart chart;
  for (int i = 0; i < 20; ++i) AddBar(&chart, 10000, 10500, 9500, i % 2 ? 9800 : 10200, 100000);
  g_barWidth = 8;
  Draw(&chart);
  const int bottom = chart.volumePane.top + chart.volumePane.height;
  const int yMiddle = bottom - chart.volumePane.height / 4;
  for (int i = chart.firstVisible; i < chart.firstVisible + 4; ++i) {
    const int x = chart.BarX(i);
    SCOPED_TRACE(i);
    if (i % 2) {
      EXPECT_EQ(canvas.At(x + 3, yMiddle), kCyan);  // falling: filled
    } else {
      EXPECT_EQ(canvas.At(x, yMiddle), kRed);  // rising: hollow
      EXPECT_EQ(canvas.At(x + 3, yMiddle), kBlack);
    }
  }
}

TEST_F(KLineDrawnTest, ReadoutPricesAgainstThePreviousClose) {
  CKLineChart chart;
  for (int i = 0; i < 30; ++i) AddBar(&chart, 10000, 10500, 9500, 10000);
  // The cursor bar: high at the previous close (white), open one thousandth lower (green),
  // low below it (green), close above it (red).
  AddBar(&chart, 9999, 10000, 9000, 10002);
  chart.readoutShown = 1;
  chart.cursor = chart.BarCount() - 1;
  Draw(&chart);
  const RECT box = chart.readoutRect;
  ASSERT_FALSE(IsRectEmpty(&box));
  const int h = (box.bottom - box.top) / 7;
  auto row = [&](int k) { return RECT{box.left, box.top + k * h, box.right, box.top + (k + 1) * h}; };
  EXPECT_GT(canvas.Count(row(1), kGreen), 0);
  EXPECT_EQ(canvas.Count(row(2), kGreen), 0);
  EXPECT_GT(canvas.Count(row(2), kWhite), 0);
  EXPECT_GT(canvas.Count(row(3), kGreen), 0);
  EXPECT_GT(canvas.Count(row(4), kRed), 0);
  EXPECT_GT(canvas.Count(row(0), kBlack), 0);
  // 31 bars fill the left half only: the cursor stands there, the box in the middle.
  EXPECT_EQ(box.left, chart.pricePane.left + chart.pricePane.width / 2);
  EXPECT_EQ(box.top, chart.pricePane.top);
}

TEST_F(KLineDrawnTest, ReadoutNumberFormats) {
  struct Price {
    int v;
    const char16_t* text;
  } prices[] = {{1234560, u"1234.56"}, {12345, u"12.345"}, {999999, u"999.999"}, {1000000, u"1000.00"}, {-5, u"-0.005"}};
  for (const Price& p : prices) EXPECT_EQ(CKLineChart::ReadoutPrice(p.v), CString(p.text));
  struct Quantity {
    std::int64_t v;
    const char16_t* text;
  } quantities[] = {
      {123456789, u"1.23亿"}, {56789, u"5.68万"}, {9999, u"9999.00"}, {10000, u"1.00万"}, {-70000, u"-70000.00"},
      {0, u"0.00"},           {1000000000000LL, u"10000.00亿"},
  };
  for (const Quantity& q : quantities) {
    SCOPED_TRACE(q.v);
    EXPECT_EQ(CKLineChart::ReadoutQuantity(q.v), CString(q.text));
  }
  KLineBar bar{80115, 1, 2, 3, 4, 5, 6};
  CString rows[7];
  CKLineChart::ReadoutRows(bar, rows);
  EXPECT_EQ(rows[0], CString(u"日期:080115"));
  EXPECT_EQ(rows[6], CString(u"成交量:6.00"));
}

TEST_F(KLineDrawnTest, LabelMarginFitsTheWidestScaleLabel) {
  CKLineChart chart;
  chart.priceGrid[0] = 9000;
  chart.priceGrid[3] = 123456789;
  chart.volumeRows[0] = 5;
  chart.ComputeLabelMargin(&canvas.dc);
  CRect r(0, 0, 0, 0);
  canvas.dc.DrawText(CString(u"123456.79+"), &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(chart.labelMargin, r.Width() + 2);
  chart.volumeRows[0] = 4000000000000LL;
  chart.ComputeLabelMargin(&canvas.dc);
  CRect v(0, 0, 0, 0);
  canvas.dc.DrawText(CString(u"40000亿"), &v, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(chart.labelMargin, std::max(r.Width(), v.Width()) + 2);
}

}  // namespace
