// The nine indicator kinds' Compute: each kind's rules at the cases that show them (where they
// differ from the textbook forms too), MACD and DMA against a plain exponential average over
// random closes, and the window rules every kind shares.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "charts/indicators/indicators.h"
#include "kline_test_data.h"

namespace {

using klinetest::Bars;

// The series can be longer than the bars computed, so tests compare only the part they name.
// Nothing is checked here: from + count must stay within the series.
std::vector<int> Take(const IndicatorSeries& s, int from, int count) {
  return std::vector<int>(s.begin() + from, s.begin() + from + count);
}

// A plain exponential average over a series, weights in single precision.
std::vector<int> PlainEma(const std::vector<int>& in, int N, int M) {
  std::vector<int> out;
  // The division is done in float and the result widened to double, so the products truncate as
  // the calculator's do. Doing it all in double would shift some values by one.
  const double wA = static_cast<float>(M) / static_cast<float>(N + 1);
  const double wB = static_cast<float>(N - M + 1) / static_cast<float>(N + 1);
  for (size_t i = 0; i < in.size(); ++i) {
    if (i == 0) {
      out.push_back(in[0]);
    } else {
      out.push_back(static_cast<int>(std::trunc(in[i] * wA)) + static_cast<int>(std::trunc(out.back() * wB)));
    }
  }
  return out;
}

// A random walk with steps of -400 to 400 that is held at 100 or more, so no close is zero or
// negative. The generator is passed by pointer, so a second call continues the sequence instead of
// repeating it.
std::vector<int> RandomCloses(std::mt19937* random, int count) {
  std::vector<int> closes;
  int price = 10000 + static_cast<int>((*random)() % 50000);
  for (int i = 0; i < count; ++i) {
    price += static_cast<int>((*random)() % 801) - 400;
    if (price < 100) price = 100;
    closes.push_back(price);
  }
  return closes;
}

TEST(IndicatorComputeTest, MacdFollowsThePlainAveragesOverRandomCloses) {
  std::mt19937 random(4112);
  for (int round = 0; round < 20; ++round) {
    // Counts start at 1, so some rounds can be shorter than the 26 bars of the slow average. MACD
    // must give values there too, since the averages start from the first close.
    const int count = 1 + static_cast<int>(random() % KLINE_MAX_BARS);
    const std::vector<int> closes = RandomCloses(&random, count);
    Bars bars;
    bars.AddCloses(closes);
    CMacdIndicator macd;
    ASSERT_EQ(macd.Compute(&bars.array, 0, count), 1);
    const std::vector<int> fast = PlainEma(closes, 12, 2);
    const std::vector<int> slow = PlainEma(closes, 26, 2);
    std::vector<int> dif;
    for (int i = 0; i < count; ++i) dif.push_back(fast[static_cast<size_t>(i)] - slow[static_cast<size_t>(i)]);
    // DEA is an average of DIF, not of the closes. Both averages start at the first close, so the
    // first DIF is 0 and DEA starts from 0.
    const std::vector<int> dea = PlainEma(dif, 9, 2);
    ASSERT_EQ(Take(macd.DIF, 0, count), dif);
    ASSERT_EQ(Take(macd.DEA, 0, count), dea);
    // BAR is the plain difference of DIF and DEA, without the factor of 2 that some forms of MACD
    // apply.
    for (int i = 0; i < count; ++i) ASSERT_EQ(macd.BAR[static_cast<size_t>(i)], dif[static_cast<size_t>(i)] - dea[static_cast<size_t>(i)]);
  }
}

TEST(IndicatorComputeTest, MacdOverZeroClosesIsZero) {
  Bars bars;
  bars.AddCloses(std::vector<int>(30, 0));
  CMacdIndicator macd;
  ASSERT_EQ(macd.Compute(&bars.array, 0, 30), 1);
  EXPECT_EQ(Take(macd.DIF, 0, 30), std::vector<int>(30, 0));
  EXPECT_EQ(Take(macd.DEA, 0, 30), std::vector<int>(30, 0));
  EXPECT_EQ(Take(macd.BAR, 0, 30), std::vector<int>(30, 0));
}

TEST(IndicatorComputeTest, MacdLabelTexts) {
  // The values are thousandths. The number of decimals follows the value before rounding: 9999 is
  // below 10000 and keeps two decimals although it shows as 10.00, 12345 and 99999 get one, and
  // 150000 gets two again. The last case is held at 2147483647 before it is written.
  struct Case {
    std::int64_t A;
    const char16_t* text;
  } cases[] = {
      {50, u"+0.05"}, {9999, u"+10.00"}, {12345, u"+12.3"}, {99999, u"+100.0"}, {150000, u"+150.00"},
      {3000000000LL, u"+2147483.65"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.A);
    EXPECT_EQ(CMacdIndicator::LabelText(c.A), CString(c.text));
  }
}

TEST(IndicatorComputeTest, DmaFollowsThePlainAveragesOverRandomCloses) {
  std::mt19937 random(4113);
  const std::vector<int> closes = RandomCloses(&random, 200);
  Bars bars;
  bars.AddCloses(closes);
  CDmaIndicator dma;
  // The window covers only bars 100 to 179, yet all 200 values are compared below. The averages
  // have to run from bar 0, as starting them at the first visible bar would change every later
  // value.
  ASSERT_EQ(dma.Compute(&bars.array, 100, 80), 1);
  const std::vector<int> fast = PlainEma(closes, 10, 2);
  const std::vector<int> slow = PlainEma(closes, 50, 2);
  std::vector<int> diff;
  for (size_t i = 0; i < closes.size(); ++i) diff.push_back(fast[i] - slow[i]);
  EXPECT_EQ(Take(dma.DMA, 0, 200), diff);
  EXPECT_EQ(Take(dma.AMA, 0, 200), PlainEma(diff, 10, 2));
}

TEST(IndicatorComputeTest, KdjOneBarAndTheRunningExtremes) {
  {
    Bars bars;
    bars.Add(1000, 1000, 1000, 1000);
    CKdjIndicator kdj;
    ASSERT_EQ(kdj.Compute(&bars.array, 0, 1), 1);
    // H is raised to L + 1, so RSV is 0.
    EXPECT_EQ(kdj.K[0], 33);
    // K and D start from 50, and each third is truncated on its own: K = 0 + 100 / 3 = 33, D = 33
    // / 3 + 100 / 3 = 11 + 33 = 44, and J = 3 * 33 - 2 * 44 = 11.
    EXPECT_EQ(kdj.D[0], 44);
    EXPECT_EQ(kdj.J[0], 11);
  }
  {
    // The high of bar 0 stays in H: bar 1 is measured against 100..200.
    Bars bars;
    bars.Add(150, 200, 100, 150);
    bars.Add(115, 120, 110, 115);
    bars.Add(105, 130, 90, 130);
    CKdjIndicator kdj;
    ASSERT_EQ(kdj.Compute(&bars.array, 0, 3), 1);
    // Bar 1 closes at 115 within 100..200, so RSV is 15 and K = 5 + 98 / 3 = 37. Bar 2 closes at
    // 130 within 90..200, so RSV is 4000 / 110 = 36 and K = 12 + 74 / 3 = 36.
    EXPECT_EQ(Take(kdj.K, 0, 3), (std::vector<int>{49, 37, 24 + 12}));
    EXPECT_EQ(Take(kdj.D, 0, 3), (std::vector<int>{49, 44, 29 + 12}));
    EXPECT_EQ(Take(kdj.J, 0, 3), (std::vector<int>{49, 23, 108 - 82}));
    // H still holds the high of bar 0, while L has moved down to the low of bar 2.
    EXPECT_EQ(kdj.H, 200);
    EXPECT_EQ(kdj.L, 90);
  }
  Bars none;
  CKdjIndicator empty;
  EXPECT_EQ(empty.Compute(&none.array, 0, 0), 0);
  EXPECT_EQ(empty.Compute(nullptr, 0, 5), 0);
}

TEST(IndicatorComputeTest, RateOfChangeNeedsSixBars) {
  {
    Bars bars;
    // Each value compares a close with the one five bars earlier, so five bars have nothing to
    // compare and Compute reports 0.
    bars.AddCloses({100, 100, 100, 100, 100});
    CRocIndicator roc;
    EXPECT_EQ(roc.Compute(&bars.array, 0, 5), 0);
  }
  struct Case {
    const char* what;
    std::vector<int> closes;
    int first;
    std::vector<int> roc;  // from bar 5
    // The scale belongs to the visible values. The top never goes below 0, but the bottom may lie
    // above it, and the middle is truncated: (3 + 20) / 2 = 11.
    int bottom, middle, top;
  } cases[] = {
      {"six bars give one value", {100, 100, 100, 100, 100, 103}, 0, {3}, 3, 3, 3},
      {"all positive", {100, 100, 100, 100, 100, 103, 110, 120}, 0, {3, 10, 20}, 3, 11, 20},
      {"all negative: the top is 0", {100, 100, 100, 100, 100, 97, 90, 80}, 0, {-3, -10, -20}, -20, -10, 0},
      {"a zero close five bars earlier gives 0", {0, 100, 100, 100, 100, 50, 100}, 0, {0, 0}, 0, 0, 0},
      // Values start at the first visible bar (from bar 5 on).
      {"the scale is the visible window's", {100, 100, 100, 100, 100, 150, 90, 80}, 7, {0, 0, -20}, -20, -10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bars bars;
    bars.AddCloses(c.closes);
    CRocIndicator roc;
    // The window runs from the first visible bar to the last one, so the start alone decides which
    // values exist and which ones set the scale.
    ASSERT_EQ(roc.Compute(&bars.array, c.first, bars.Count() - c.first), 1);
    EXPECT_EQ(Take(roc.ROC, 5, bars.Count() - 5), c.roc);
    EXPECT_EQ(roc.bottom, c.bottom);
    EXPECT_EQ(roc.middle, c.middle);
    EXPECT_EQ(roc.top, c.top);
  }
}

TEST(IndicatorComputeTest, RsiSeedsWithHalfTheFirstClose) {
  Bars bars;
  bars.AddCloses({10000, 10100, 10100, 10000});
  CRsiIndicator rsi;
  const int periods[3] = {6, 12, 24};
  ASSERT_EQ(rsi.Compute(&bars.array, 0, 4, periods, 1), 1);
  // After the first bar, UP holds the rise of the close and DOWN its fall as a positive number,
  // with 0 in the other. The equal seeds of 5000 make each RSI start at 5000 of 10000, which is
  // 50.
  EXPECT_EQ(Take(rsi.UP, 0, 4), (std::vector<int>{5000, 100, 0, 0}));
  EXPECT_EQ(Take(rsi.DOWN, 0, 4), (std::vector<int>{5000, 0, 0, 100}));
  EXPECT_EQ(rsi.RSI1[0], 50);
  EXPECT_EQ(rsi.RSI2[0], 50);
  EXPECT_EQ(rsi.RSI3[0], 50);
  // M = 1, period 6: weights 1/7 and 6/7. UA = {5000, 4299, 3684, 3157}, DA = {5000, 4285, 3672, 3161}.
  EXPECT_EQ(Take(rsi.RSI1, 0, 4), (std::vector<int>{50, 50, 50, 49}));
  Bars none;
  EXPECT_EQ(rsi.Compute(&none.array, 0, 0, periods, 1), 0);
}

TEST(IndicatorComputeTest, RsiOverALongFlatStretchShows100) {
  Bars bars;
  // With no further moves both averages only decay from their seed of 5000. Truncation takes at
  // least 1 off a positive value at every step, so even the period of 24 reaches exactly 0 within
  // 242 bars, and zero over zero counts as 100.
  bars.AddCloses(std::vector<int>(242, 10000));
  CRsiIndicator rsi;
  const int periods[3] = {6, 12, 24};
  ASSERT_EQ(rsi.Compute(&bars.array, 0, 242, periods, 1), 1);
  EXPECT_EQ(rsi.RSI1[241], 100);
  EXPECT_EQ(rsi.RSI2[241], 100);
  EXPECT_EQ(rsi.RSI3[241], 100);
}

TEST(IndicatorComputeTest, RangeScaleRunsOverAllBars) {
  Bars bars;
  bars.Add(10, 15, 10, 12);
  bars.Add(10, 31, 10, 12);
  bars.Add(10, 14, 10, 12);
  bars.Add(10, 12, 10, 12);
  CRangeIndicator range;
  ASSERT_EQ(range.Compute(&bars.array, 2, 2), 1);
  EXPECT_EQ(Take(range.R, 0, 4), (std::vector<int>{5, 21, 4, 2}));
  // The largest range, 21, belongs to bar 1, outside the visible bars 2 and 3. Half of it
  // truncates to 10 and the top is twice that half, so the top can be one less than the largest
  // range.
  EXPECT_EQ(range.half, 10);
  EXPECT_EQ(range.top, 20);
  // With fewer than five bars the average covers those so far: (5 + 21) / 2 = 13, 30 / 3 = 10, 32
  // / 4 = 8.
  EXPECT_EQ(Take(range.R5, 0, 4), (std::vector<int>{5, 13, 10, 8}));
  Bars none;
  CRangeIndicator empty;
  // Having no bars counts as success here and leaves a zero scale, unlike KDJ and RSI, which
  // return 0.
  EXPECT_EQ(empty.Compute(&none.array, 0, 0), 1);
  EXPECT_EQ(empty.top, 0);
  EXPECT_EQ(empty.half, 0);
}

TEST(IndicatorComputeTest, DmiOverFlatBars) {
  {
    Bars bars;
    for (int i = 0; i < 30; ++i) bars.Add(1000, 1000, 1000, 1000);
    CDmiIndicator dmi;
    ASSERT_EQ(dmi.Compute(&bars.array, 0, 30), 1);
    EXPECT_EQ(Take(dmi.TR, 0, 3), (std::vector<int>{0, 0, 0}));
    // Nothing has moved, so both DI are zero over zero and show 100. DX measures their difference
    // against their sum, 0 over 200, and is 0.
    EXPECT_EQ(dmi.PDI[20], 100);
    EXPECT_EQ(dmi.MDI[20], 100);
    EXPECT_EQ(dmi.DX[20], 0);
    EXPECT_EQ(dmi.ADX[29], 0);
  }
  {
    // A first bar with a range, then no movement: TR14 keeps it, both DI are 0 and DX is 100.
    Bars bars;
    bars.Add(105, 110, 100, 105);
    for (int i = 0; i < 29; ++i) bars.Add(105, 105, 105, 105);
    CDmiIndicator dmi;
    ASSERT_EQ(dmi.Compute(&bars.array, 0, 30), 1);
    EXPECT_EQ(Take(dmi.TR, 0, 3), (std::vector<int>{10, 0, 0}));
    // The smoothing takes off a fourteenth, and 10 / 14 truncates to 0, so the sum never shrinks.
    // Both DI are then 0 over 10, and DX becomes zero over zero, which shows as 100.
    EXPECT_EQ(dmi.TR14[29], 10);
    EXPECT_EQ(dmi.PDI[29], 0);
    EXPECT_EQ(dmi.MDI[29], 0);
    EXPECT_EQ(dmi.DX[29], 100);
    EXPECT_EQ(dmi.ADXR[29], 100);
  }
}

TEST(IndicatorComputeTest, DmiDirectionalMovesAndTheAdxRating) {
  Bars bars;
  // up 10 / down 0; up 0 / down -10; up 5 / down -5 (equal: neither); up -3 / down 4.
  bars.Add(100, 100, 90, 95);
  bars.Add(100, 110, 90, 105);
  bars.Add(100, 110, 80, 85);
  bars.Add(100, 115, 75, 100);
  bars.Add(100, 112, 79, 100);
  std::mt19937 random(4113);
  // The random bars carry the series well past bar 14, so the loop below meets both ways of
  // choosing the earlier ADX.
  for (const int close : RandomCloses(&random, 40)) bars.Add(close, close + 300, close - 250, close);
  CDmiIndicator dmi;
  ASSERT_EQ(dmi.Compute(&bars.array, 0, bars.Count()), 1);
  // Only the larger of the two moves counts, and only when it goes outward. Bar 3 moves 5 both
  // ways and bar 4 lies inside bar 3, so neither has a directional move.
  EXPECT_EQ(Take(dmi.PDM, 0, 5), (std::vector<int>{0, 10, 0, 0, 0}));
  EXPECT_EQ(Take(dmi.MDM, 0, 5), (std::vector<int>{0, 0, 10, 0, 0}));
  // Each previous close lies within the next bar, so the true range is simply high minus low, for
  // example 115 - 75 = 40 at bar 3.
  EXPECT_EQ(Take(dmi.TR, 0, 5), (std::vector<int>{10, 20, 30, 40, 33}));
  for (int i = 0; i < bars.Count(); ++i) {
    // ADXR is the mean of ADX now and 14 bars earlier. The first 14 bars have no such value and
    // use the ADX of bar 0.
    const int earlier = i < 14 ? dmi.ADX[0] : dmi.ADX[static_cast<size_t>(i - 14)];
    ASSERT_EQ(dmi.ADXR[static_cast<size_t>(i)], (dmi.ADX[static_cast<size_t>(i)] + earlier) / 2) << i;
  }
}

TEST(IndicatorComputeTest, BollingerBands) {
  {
    Bars bars;
    // The closes are all equal, so the three bands coincide. The highs and lows differ from them,
    // which shows that the scale looks at the bars as well as the bands.
    for (int i = 0; i < 20; ++i) bars.Add(10000, 10400, 9700, 10000);
    CBollIndicator boll;
    ASSERT_EQ(boll.Compute(&bars.array, 0, 20), 1);
    EXPECT_EQ(boll.UPPER[19], 10000);
    EXPECT_EQ(boll.MID[19], 10000);
    EXPECT_EQ(boll.LOWER[19], 10000);
    // The scale comes from the bars: 9700 .. 10400.
    EXPECT_EQ(boll.bottom, 9700);
    EXPECT_EQ(boll.middle, 10050);
    EXPECT_EQ(boll.top, 10400);
  }
  {
    // A close less than 100 thousandths from its average counts as no deviation.
    Bars bars;
    // The averages are 10000, 10049 and 10016, so the closes are off by 0, 50 and -66. Deviations
    // are taken in whole hundreds, and all three truncate to 0.
    bars.AddCloses({10000, 10099, 9950});
    CBollIndicator boll;
    ASSERT_EQ(boll.Compute(&bars.array, 0, 3), 1);
    EXPECT_EQ(Take(boll.UPPER, 0, 3), Take(boll.MID, 0, 3));
  }
  {
    // Deviations of 1.000: the root mean square of (0, 5, -5) tenths is IntSqrt(50 / 3) = 4.
    Bars bars;
    bars.AddCloses({10000, 11000, 9000});
    CBollIndicator boll;
    ASSERT_EQ(boll.Compute(&bars.array, 0, 3), 1);
    EXPECT_EQ(Take(boll.MID, 0, 3), (std::vector<int>{10000, 10500, 10000}));
    // Each close is measured against the average at its own bar: 0, 500 and -1000, or 0, 5 and -10
    // in hundreds. The squares average 125 / 3 = 41. The root is multiplied by 100 to return to
    // price units, and the band lies two of these above the average.
    EXPECT_EQ(boll.UPPER[2], 10000 + 2 * CIndicatorCalc::IntSqrt((0 + 25 + 100) / 3) * 100);
    // The scale takes the visible bars only, and 0 as the lowest top.
    EXPECT_EQ(boll.bottom, boll.LOWER[2]);
  }
  Bars bars;
  bars.AddCloses({100});
  CBollIndicator boll;
  EXPECT_EQ(boll.Compute(&bars.array, 1, 0), 0);
}

TEST(IndicatorComputeTest, SarStartsAtBarFourAndReverses) {
  {
    Bars bars;
    // The first SAR value belongs to bar 4, so four bars give nothing and Compute returns 0.
    for (int i = 0; i < 4; ++i) bars.Add(100, 110, 90, 100);
    CSarIndicator sar;
    EXPECT_EQ(sar.Compute(&bars.array, 0, 4), 0);
  }
  {
    Bars bars;
    const int lows[] = {90, 85, 95, 99, 97};
    for (int low : lows) bars.Add(100, 110, low, 105);
    CSarIndicator sar;
    ASSERT_EQ(sar.Compute(&bars.array, 0, 5), 1);
    // The first value is the lowest low so far, 85 from bar 1, and not the low of bar 4. The bars
    // before it keep 0 in both series, and a trend of 1 means rising.
    EXPECT_EQ(Take(sar.SAR, 0, 5), (std::vector<int>{0, 0, 0, 0, 85}));
    EXPECT_EQ(Take(sar.TREND, 0, 5), (std::vector<int>{0, 0, 0, 0, 1}));
  }
  // A rising run with a new high every bar, then a fall through the SAR.
  Bars bars;
  // Each bar sets a new high, so the factor grows at every step and the high of the previous bar
  // is always the extreme that SAR moves toward.
  for (int i = 0; i < 30; ++i) bars.Add(10000 + 1000 * i, 10500 + 1000 * i, 9500 + 1000 * i, 10400 + 1000 * i);
  bars.Add(30000, 30500, 20000, 20100);
  bars.Add(20100, 20300, 19000, 19500);
  CSarIndicator sar;
  ASSERT_EQ(sar.Compute(&bars.array, 0, bars.Count()), 1);
  EXPECT_EQ(sar.SAR[4], 9500);
  for (int j = 5; j < 30; ++j) {
    ASSERT_EQ(sar.TREND[static_cast<size_t>(j)], 1);
    // The factor grows by 20 to at most 200 per mille.
    const int af = std::min(20 + 20 * (j - 4), 200);
    const int s = sar.SAR[static_cast<size_t>(j - 1)];
    const int high = bars.array[j - 1]->high;
    // At bar 5 the factor is 40: 9500 - (9500 - 14500) * 40 / 1000 = 9700. From bar 13 on it stays
    // at 200.
    ASSERT_EQ(sar.SAR[static_cast<size_t>(j)], s - (s - high) * af / 1000) << j;
  }
  // Bar 30 closes below its SAR: it turns to the highest high of bars 25..29, falling from bar 31.
  EXPECT_EQ(sar.TREND[30], 2);
  EXPECT_EQ(sar.SAR[30], bars.array[29]->high);
  EXPECT_EQ(sar.TREND[31], 2);
  const int s30 = sar.SAR[30];
  // After the turn the factor starts again, and the new low of bar 30 brings it to 40: 39500 -
  // (39500 - 20000) * 40 / 1000 = 38720.
  EXPECT_EQ(sar.SAR[31], s30 - (s30 - bars.array[30]->low) * 40 / 1000);
}

TEST(IndicatorComputeTest, SarScaleTakesEveryBarBollingerOnlyTheVisibleOnes) {
  Bars bars;
  // Bar 0 has an extreme high and low but an ordinary close, and it lies outside the visible bars
  // 30 to 39. The bands are therefore not widened by it, and only a scale that takes in every bar
  // can show 1000 and 90000.
  bars.Add(10000, 90000, 1000, 10000);
  for (int i = 1; i < 40; ++i) bars.Add(10000, 10500, 9500, 10000 + (i % 3) * 100);
  CSarIndicator sar;
  ASSERT_EQ(sar.Compute(&bars.array, 30, 10), 1);
  EXPECT_EQ(sar.bottom, 1000);
  // The top is the bottom plus twice the truncated half of the span, so an odd span would end one
  // below the highest high.
  EXPECT_EQ(sar.top, 1000 + (90000 - 1000) / 2 * 2);
  CBollIndicator boll;
  ASSERT_EQ(boll.Compute(&bars.array, 30, 10), 1);
  EXPECT_LT(boll.top, 20000);
  EXPECT_GT(boll.bottom, 5000);
}

TEST(IndicatorComputeTest, WindowRulesOfEveryKind) {
  Bars full;
  std::mt19937 random(242);
  for (const int close : RandomCloses(&random, KLINE_MAX_BARS)) full.Add(close, close + 50, close - 50, close);
  Bars longer;
  // The loop includes KLINE_MAX_BARS itself, so this set holds one bar too many. The limit applies
  // to all bars and not to the window: a window of 60 is still refused below.
  for (int i = 0; i <= KLINE_MAX_BARS; ++i) longer.Add(1000, 1100, 900, 1000);
  for (int kind = 0; kind < INDICATOR_KIND_COUNT; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(ComputeIndicatorKind(kind, &full.array, 0, KLINE_MAX_BARS), 1);
    // A window past the last bar is cut to it.
    EXPECT_EQ(ComputeIndicatorKind(kind, &full.array, 200, 500), 1);
    EXPECT_EQ(ComputeIndicatorKind(kind, nullptr, 0, 10), 0);
    // A start beyond the last bar or below 0 is refused, while a window that merely ends too late
    // is shortened.
    EXPECT_EQ(ComputeIndicatorKind(kind, &full.array, KLINE_MAX_BARS + 1, 2), 0);
    EXPECT_EQ(ComputeIndicatorKind(kind, &full.array, -1, 10), 0);
    // More bars than the series hold: nothing is computed.
    EXPECT_EQ(ComputeIndicatorKind(kind, &longer.array, 0, 60), 0);
  }
}

}  // namespace
