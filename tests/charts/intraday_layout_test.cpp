// The intraday chart's layout and scales: the scale around the previous close, the volume
// levels, the label decimals, the price and minute positions, the chart rectangle for the
// screen, the layout strip and the link rows, and the average over the loaded minutes.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "charts/intraday_chart.h"
#include "charts/kline_chart.h"

namespace {

// A chart of the default day with the minutes (price in thousandths, minute volume).
struct Loaded {
  CIntradayChart c;
  // The records are written by index, so Allocate comes first; loaded has to stand before
  // ComputeScale, which works over the loaded minutes only.
  Loaded(std::int64_t prevClose, const std::vector<MinuteRecord>& minutes) {
    c.Allocate();
    c.prevClose = prevClose;
    for (size_t i = 0; i < minutes.size(); ++i) c.records[i] = minutes[i];
    c.loaded = static_cast<int>(minutes.size());
    c.ComputeScale();
  }
};

// Every minute gets the same volume of 100, so the cases built on this differ in their prices
// alone.
std::vector<MinuteRecord> Prices(std::initializer_list<std::int64_t> prices) {
  std::vector<MinuteRecord> out;
  for (std::int64_t p : prices) out.push_back({p, 100});
  return out;
}

TEST(IntradayLayoutTest, TheScaleIsSymmetricAroundThePreviousClose) {
  // The outer level lies the widest distance from the close plus 1 % of the close away: 10300 is
  // 300 off 10000, plus 100 gives 400, so 10400 and 9600. Percents are in hundredths. With 8000
  // the range is 100 + 80 = 180, or 225; half of that is cut to 112, and 8000 * 1.0112 and 8000 *
  // 0.9888 cut to whole thousandths are 8089 and 7910, not 8090 and 7910.
  struct Case {
    const char* what;
    std::int64_t prevClose;
    std::vector<MinuteRecord> minutes;
    std::int64_t up0, up1, down0, down1, percent0, percent1;
    std::int64_t close;
  } cases[] = {
      {"9.900 to 10.300", 10000, Prices({9900, 10300, 10000}), 10400, 10200, 9800, 9600, 400, 200, 10000},
      {"9.500 to 10.050", 10000, Prices({9500, 10050}), 10600, 10300, 9700, 9400, 600, 300, 10000},
      {"a flat day: the 1 % margin", 10000, Prices({10000, 10000}), 10100, 10050, 9950, 9900, 100, 50, 10000},
      // Below 100 thousandths the margin is 0: the range alone.
      {"0.050 to 0.060", 50, Prices({50, 60}), 60, 55, 45, 40, 2000, 1000, 50},
      {"no previous close: the first price", 0, Prices({8000, 8100}), 8180, 8089, 7910, 7820, 225, 112, 8000},
      {"nothing at all: 1", 0, Prices({0, 0}), 2, 1, 0, 0, 10000, 5000, 1},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    Loaded l(t.prevClose, t.minutes);
    const CIntradayChart& c = l.c;
    EXPECT_EQ(c.pricesUp[0], t.up0);
    EXPECT_EQ(c.pricesUp[1], t.up1);
    EXPECT_EQ(c.pricesDown[0], t.down0);
    EXPECT_EQ(c.pricesDown[1], t.down1);
    EXPECT_EQ(c.percentsUp[0], t.percent0);
    EXPECT_EQ(c.percentsUp[1], t.percent1);
    // Index 0 is always the upper label of its half, so below the close the inner level comes
    // first and the percents stand in reverse order.
    EXPECT_EQ(c.percentsDown[0], t.percent1);
    EXPECT_EQ(c.percentsDown[1], t.percent0);
    EXPECT_EQ(c.closeLevel, t.close);
    // ComputeScale writes the close it settled on back into prevClose: a 0 becomes the first
    // price, or 1 when that is 0 too.
    EXPECT_EQ(c.prevClose, t.close);
    EXPECT_EQ(c.latestPrice, t.minutes.back().price);
  }
}

// 10200 stands at minutes 1 and 3, 9900 at 2 and 4: an equal price later in the day must not move
// the index.
TEST(IntradayLayoutTest, TheExtremesAreTheirFirstMinutes) {
  Loaded l(10000, Prices({10000, 10200, 9900, 10200, 9900}));
  EXPECT_EQ(l.c.highest, 10200);
  EXPECT_EQ(l.c.highestIndex, 1);
  EXPECT_EQ(l.c.lowest, 9900);
  EXPECT_EQ(l.c.lowestIndex, 2);
}

TEST(IntradayLayoutTest, VolumeLevels) {
  constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
  // The low level is half of the peak volume plus 100, the top twice the low, so an odd sum loses
  // one: 9899 gives 9999, then 4999 and 9998. The peak of the 0 case is the 5 of the first minute:
  // 105 / 2 = 52. Near the 64-bit limit the sum has to stop at the maximum instead of wrapping
  // round.
  struct Case {
    std::int64_t volume;
    std::int64_t low, top;
    const char16_t* label;
  } cases[] = {
      {19900, 10000, 20000, u"2万"},
      {0, 52, 104, u"104"},
      {9899, 4999, 9998, u"9998"},
      {3000000000, 1500000050, 3000000100, u"30亿"},
      {kMax64 - 5, kMax64 / 2, kMax64 / 2 * 2, u"92233720368亿"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.volume);
    Loaded l(10000, {{10000, 5}, {10000, t.volume}});
    EXPECT_EQ(l.c.volumeLevels[0], t.low);
    EXPECT_EQ(l.c.volumeLevels[1], t.top);
    EXPECT_EQ(CKLineChart::VolumeText(l.c.volumeLevels[1]), CString(t.label));
  }
}

TEST(IntradayLayoutTest, LabelDecimalsFromTheBottomOfTheScale) {
  struct Case {
    std::int64_t bottom;
    int decimals;
  } cases[] = {{850, 3}, {999, 3}, {1000, 2}, {5200, 2}, {10000, 1}, {12000, 1}, {99999, 1}, {100000, 0}, {150000, 0}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.bottom);
    CIntradayChart c;
    // Only the bottom level is set, without ComputeScale: the decimals hang on it alone, one fewer
    // for each further digit from 1000 thousandths on.
    c.pricesDown[1] = t.bottom;
    EXPECT_EQ(c.LabelDecimals(), t.decimals);
  }
}

TEST(IntradayLayoutTest, PriceDecimalsOfTheReadOutAndTheHeader) {
  CIntradayChart c;
  EXPECT_EQ(c.PriceDecimals(999999), 3);
  EXPECT_EQ(c.PriceDecimals(1000000), 2);
  CUtf8String number;
  // The number stays in thousandths whatever the decimals: 1234500 with two is 1234.50.
  EXPECT_EQ(number.FormatFixed(1234500, c.PriceDecimals(1234500), 0), CString(u"1234.50"));
  EXPECT_EQ(number.FormatFixed(12345, c.PriceDecimals(12345), 0), CString(u"12.345"));
  // A setting in priceDecimals goes before the rule by size, which gave 3 for this same price.
  c.priceDecimals = "1";
  EXPECT_EQ(c.PriceDecimals(12345), 1);
}

// Portrait QVGA: unit 7, bars of 20, 24 and 36, one link row.
CIntradayChart* Portrait(CIntradayChart* c) {
  // The metrics go in before SetupChart, because ChartHeight is worked out from them: 320 - 36 -
  // 24 - 20 - 2 = 238.
  c->metrics = IntradayMetrics{240, 320, 20, 7, 24, 36, 1, false, nullptr};
  c->landscape = 0;
  c->SetupChart(0, 0, 240, c->ChartHeight());
  return c;
}

TEST(IntradayLayoutTest, TheChartRectangle) {
  CIntradayChart c;
  Portrait(&c);
  EXPECT_EQ(c.ChartHeight(), 320 - 36 - 24 - 20 - 2);
  EXPECT_EQ(c.plotTop, 14);
  EXPECT_EQ(c.plotHeight, 238 - 28);
  EXPECT_EQ(c.rightEdge, 240);
  // Fixed widths make the expected numbers independent of any font; they have to outlast the
  // SetupChart calls in the loop.
  c.labelWidth = 40;
  c.priceColumnWidth = 60;
  struct Case {
    const char* what;
    bool scrollText;
    int toggle;
    int landscape;
    int linkItems;
    int left, width, bottom;
  } cases[] = {
      {"portrait", false, 0, 0, 1, 40, 200, 320 - 25 - 36 - 24 - 20 - 2},
      {"portrait, toggled", false, 1, 0, 1, 10, 230, 320 - 25 - 36 - 24 - 20 - 2},
      {"two link rows", false, 0, 0, 2, 40, 200, 320 - 50 - 36 - 24 - 20 - 2},
      {"three link rows: none shown", false, 0, 0, 3, 40, 200, 320 - 36 - 24 - 20 - 2},
      {"landscape", false, 0, 1, 1, 40, 240 - 60 - 40 - 5, 320 - 25 - 36 - 24 - 20 - 2},
      {"landscape, toggled", false, 1, 1, 1, 10, 240 - 60 - 15, 320 - 25 - 36 - 24 - 20 - 2},
      {"scrolling ticker", true, 0, 0, 1, 40, 200, 320 - 20},
      {"scrolling ticker, toggled", true, 1, 0, 1, 10, 230, 320 - 16 - 36 - 24 - 20},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    // The cases share one chart, so each starts again from the full rectangle. The case's own
    // settings go in afterwards and take effect through PlaceChart.
    c.SetupChart(0, 0, 240, c.ChartHeight());
    c.metrics.scrollText = t.scrollText;
    c.metrics.linkItems = t.linkItems;
    c.priceColumnToggle = t.toggle;
    c.landscape = t.landscape;
    c.PlaceChart();
    EXPECT_EQ(c.chartLeft, t.left);
    EXPECT_EQ(c.chartWidth, t.width);
    EXPECT_EQ(c.chartBottom, t.bottom);
    EXPECT_EQ(c.axisGap, 28);
    // The plot ends at the chart's bottom.
    EXPECT_EQ(c.plotTop + c.plotHeight, t.bottom);
    EXPECT_EQ(c.plotTop, t.landscape ? 7 : 38);
    // In landscape the right edge follows the chart's width, in portrait it stays at the screen's
    // 240.
    EXPECT_EQ(c.rightEdge, t.landscape ? t.width : 240);
  }
}

TEST(IntradayLayoutTest, MinutesAndPricesOnThePlot) {
  CIntradayChart c;
  Portrait(&c);
  c.SetChartRect(40, 0, 200, 200);
  // s = 200 / 242 in single precision.
  const double s = static_cast<double>(200.0f / 242.0f);
  // An exact comparison: the width must be divided in single precision and widened afterwards,
  // since a division in double gives other low bits.
  EXPECT_EQ(c.MinuteWidth(), s);
  // Positions are cut to whole pixels: minute 120 is 99.17 on, so x = 139, and minute 241 ends on
  // 239, the last column of the rectangle.
  for (int i : {0, 1, 120, 241}) EXPECT_EQ(c.MinuteX(i), 40 + static_cast<int>(i * s)) << i;
  const int yp = c.PricePaneBottom();
  // The plot is 200 - 38 = 162 high; less the axis gap of 28, four sixths of 134 are 89, so the
  // pane ends at 127.
  EXPECT_EQ(yp, 38 + (162 - 28) * 4 / 6);
  // A flat scale (no minutes yet) puts every price on the pane's bottom.
  EXPECT_TRUE(c.FlatScale());
  EXPECT_EQ(c.PriceY(10000), yp);
  // Even a huge price must land on the bottom while top and bottom of the scale are equal.
  EXPECT_EQ(c.PriceY(std::numeric_limits<std::int64_t>::max() / 4), yp);
  c.pricesUp[0] = 10400;
  c.pricesDown[1] = 9600;
  EXPECT_EQ(c.PriceY(10400), 38);
  EXPECT_EQ(c.PriceY(9600), yp);
  // The close is halfway: 400 * 89 / 800 is cut to 44, so y = 127 - 44 = 83.
  EXPECT_EQ(c.PriceY(10000), yp - 400 * (yp - 38) / 800);
}

TEST(IntradayLayoutTest, TheAverageHoldsEveryMinuteOnce) {
  Loaded l(10000, {{10000, 100}, {10200, 300}});
  // The constructor has computed the scale once already; a second run over the same minutes must
  // not append them again.
  l.c.ComputeScale();
  ASSERT_EQ(l.c.average.results.GetSize(), 2);
  // Weighted by volume: 4060000 / 400 = 10150, where the plain mean would be 10100.
  EXPECT_EQ(l.c.average.results[1], (10000 * 100 + 10200 * 300) / 400);
  // Minutes appended since: recomputed over all of them.
  l.c.records[2] = {10400, 400};
  l.c.loaded = 3;
  l.c.ComputeScale();
  EXPECT_EQ(l.c.average.results.GetSize(), 3);
  EXPECT_EQ(l.c.average.values.GetSize(), 3);
}

TEST(IntradayLayoutTest, TheLateMarketsTimeAxis) {
  CIntradayChart c;
  Portrait(&c);
  EXPECT_EQ(c.sessionLabels[0], CString(u"09:30"));
  // The market has to be known before Allocate and ComputeScale run, as the 09:30 labels of the
  // set-up are replaced on the way through them.
  c.market = "1";
  c.Allocate();
  c.records[0] = {10000, 0};
  c.loaded = 1;
  c.ComputeScale();
  EXPECT_EQ(c.sessionLabels[0], CString(u"10:00"));
  EXPECT_EQ(c.sessionLabels[1], CString(u"12:00"));
  EXPECT_EQ(c.sessionLabels[2], CString(u"16:00"));
}

}  // namespace
