// The indicator kinds' Draw on a pane of their own: what each kind leaves out when it has too
// little to show, where the SAR dots start, and the range kind's bars and averages.
#include <gtest/gtest.h>

#include "chart_canvas.h"
#include "charts/indicators/indicators.h"
#include "kline_test_data.h"

namespace {

using charttest::Canvas;
using klinetest::Bars;

constexpr int kLeft = 60, kTop = 20, kWidth = 400, kHeight = 100;
constexpr RECT kPane = {kLeft, kTop, kLeft + kWidth, kTop + kHeight};

class IndicatorDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_barWidth = 4;
    canvas.Clear();
  }
  void TearDown() override { g_barWidth = 2; }
  // Pixels of the pane that are not the background.
  int Drawn(RECT r = kPane) const { return (r.right - r.left) * (r.bottom - r.top) - canvas.Count(r, 0x563412); }
  int DrawnLabels() const { return Drawn(RECT{0, 0, kLeft, 140}); }
  Canvas canvas{480, 140};
};

TEST_F(IndicatorDrawTest, TooFewBarsLeaveThePaneEmpty) {
  {
    Bars bars;
    bars.AddCloses({100, 101, 102, 103, 104});
    CRocIndicator roc;
    roc.Compute(&bars.array, 0, 5);
    roc.Draw(&canvas.dc, kLeft, kTop, kWidth, kHeight, 0);
    EXPECT_EQ(Drawn(), 0);
    EXPECT_EQ(DrawnLabels(), 0);
  }
  {
    Bars bars;
    for (int i = 0; i < 4; ++i) bars.Add(100, 110, 90, 100 + i);
    CSarIndicator sar;
    sar.Compute(&bars.array, 0, 4);
    sar.Draw(&canvas.dc, kLeft, kTop, kWidth, kHeight, 0);
    EXPECT_EQ(Drawn(), 0);
  }
  {
    Bars bars;
    bars.Add(100, 110, 90, 100);
    CMacdIndicator macd;
    macd.Compute(&bars.array, 0, 1);
    macd.Draw(&canvas.dc, kLeft, kTop, kWidth, kHeight, 0);
    CKdjIndicator kdj;
    kdj.Compute(&bars.array, 0, 1);
    kdj.Draw(&canvas.dc, kLeft, kTop, kWidth, kHeight, 0);
    EXPECT_EQ(Drawn(), 0);
  }
}

TEST_F(IndicatorDrawTest, SarDotsStartAtBarFour) {
  Bars bars;
  for (int i = 0; i < 12; ++i) bars.Add(1000 + 10 * i, 1100 + 10 * i, 900 + 10 * i, 1050 + 10 * i);
  CSarIndicator sar;
  ASSERT_EQ(sar.Compute(&bars.array, 0, 12), 1);
  sar.DrawDots(&canvas.dc, kLeft, kTop + 2, kHeight - 4);
  // No dot left of bar 4's left edge; one there.
  EXPECT_EQ(Drawn(RECT{kLeft, kTop, kLeft + 2 * 4 * 4, kTop + kHeight}), 0);
  EXPECT_GT(canvas.Count(RECT{kLeft + 32, kTop, kLeft + 36, kTop + kHeight}, 0x0000FF), 0);
}

TEST_F(IndicatorDrawTest, RangeBarsStopAtAZeroPriceWhileTheAveragesGoOn) {
  Bars bars;
  for (int i = 0; i < 30; ++i) {
    if (i == 10) {
      bars.Add(0, 1100, 1000, 1050);
    } else {
      bars.Add(1000, 1000 + 20 * (i % 5 + 1), 1000, 1010);
    }
  }
  CRangeIndicator range;
  ASSERT_EQ(range.Compute(&bars.array, 0, 30), 1);
  range.Draw(&canvas.dc, kLeft, kTop, kWidth, kHeight, 0);
  const RECT after = {kLeft + 10 * 8, kTop, kLeft + kWidth, kTop + kHeight};
  EXPECT_GT(canvas.Count(RECT{kLeft, kTop, kLeft + 10 * 8, kTop + kHeight}, INDICATOR_AZURE), 0);
  EXPECT_EQ(canvas.Count(after, INDICATOR_AZURE), 0);
  EXPECT_GT(canvas.Count(after, INDICATOR_WHITE), 0);  // the 5-bar average
  EXPECT_GT(DrawnLabels(), 0);
}

TEST_F(IndicatorDrawTest, RangeWithoutVisibleBarsStillDrawsItsScale) {
  Bars bars;
  for (int i = 0; i < 10; ++i) bars.Add(1000, 1100, 1000, 1050);
  CRangeIndicator range;
  ASSERT_EQ(range.Compute(&bars.array, 10, 0), 1);
  range.Draw(&canvas.dc, kLeft, kTop, kWidth, kHeight, 0);
  EXPECT_GT(canvas.Count(kPane, INDICATOR_BROWN), 0);
  EXPECT_GT(DrawnLabels(), 0);
  EXPECT_EQ(canvas.Count(kPane, INDICATOR_AZURE), 0);
}

}  // namespace
