// The indicators' calculator: its averages, the smoothed sum, the ratio, the bisection root and
// the extremes, each against the cases that show its own rules; the exponential average also
// against a straightforward implementation over random series.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "charts/indicators/indicator.h"
#include "kline_test_data.h"

namespace {

using klinetest::Bars;

// The status is checked with EXPECT, so a failing call is reported but the vector is still
// returned and the caller's comparison runs as well. The output is sized to the input because
// EmaOfSeries writes one value for each input value.
std::vector<int> Ema(const std::vector<int>& in, int N, int M) {
  CIndicatorCalc calc;
  std::vector<int> out(in.size());
  EXPECT_EQ(calc.EmaOfSeries(in.data(), out.data(), static_cast<int>(in.size()), N, M), 1);
  return out;
}

TEST(IndicatorCalcTest, ExponentialAverageTruncatesEachPart) {
  struct Case {
    std::vector<int> in;
    int N, M;
    std::vector<int> out;
  } cases[] = {
      // trunc(100 * 2/13) = 15, trunc(100 * 11/13) = 84; then trunc(99 * 11/13) = 83.
      {{100, 100, 100}, 12, 2, {100, 99, 98}},
      {{0, 0, 0}, 26, 2, {0, 0, 0}},
      {{-100, -100}, 12, 2, {-100, -99}},
      // The single-precision weights: 2000 * 0.1f gives 200, 1000 * 0.9f gives 899.
      {{1000, 2000}, 9, 1, {1000, 1099}},
      {{2000000000, 2000000000, 2000000000}, 1, 1, {2000000000, 2000000000, 2000000000}},
  };
  // The negative case shows that truncation goes toward zero: -100 * 2/13 gives -15 and -100 *
  // 11/13 gives -84, so the second value is -99. Rounding down would give -101.
  for (const Case& c : cases) EXPECT_EQ(Ema(c.in, c.N, c.M), c.out);
  CIndicatorCalc calc;
  // The value 7 is a marker: a count of 0 counts as success, even with a null input, and must
  // write nothing to the output.
  int untouched = 7;
  EXPECT_EQ(calc.EmaOfSeries(nullptr, &untouched, 0, 12, 2), 1);
  EXPECT_EQ(untouched, 7);
}

TEST(IndicatorCalcTest, ExponentialAverageMatchesAPlainImplementationOverRandomSeries) {
  std::mt19937 random(4112);
  std::uniform_int_distribution<int> value(-200000, 900000);
  for (int round = 0; round < 40; ++round) {
    const int count = 1 + static_cast<int>(random() % KLINE_MAX_BARS);
    // N is at least 1 and M at most 2, so N - M + 1 never drops below 0. With N = 1 and M = 2 the
    // weights are 1 and 0, and the average is the input itself.
    const int N = 1 + static_cast<int>(random() % 50);
    const int M = 1 + static_cast<int>(random() % 2);
    std::vector<int> in;
    for (int i = 0; i < count; ++i) in.push_back(value(random));
    // The weights are divided in single precision and only then widened for the product. Dividing
    // in double would change results: 1000 * 0.9 is 900, while 1000 * 0.9f falls just short and
    // truncates to 899.
    const float wA = static_cast<float>(M) / static_cast<float>(N + 1);
    const float wB = static_cast<float>(N - M + 1) / static_cast<float>(N + 1);
    std::vector<int> expected{in[0]};
    for (int i = 1; i < count; ++i) {
      // Both products are truncated before they are added, and the next step starts from that
      // whole number, so the rounding loss carries forward along the series.
      expected.push_back(static_cast<int>(std::trunc(in[static_cast<size_t>(i)] * static_cast<double>(wA))) +
                         static_cast<int>(std::trunc(expected.back() * static_cast<double>(wB))));
    }
    ASSERT_EQ(Ema(in, N, M), expected) << "N " << N << " M " << M;
  }
}

TEST(IndicatorCalcTest, CloseAveragesReadTheBars) {
  Bars bars;
  bars.AddCloses({100, 100, 100, 400});
  CIndicatorCalc calc;
  int out[4] = {};
  EXPECT_EQ(calc.EmaOfClose(&bars.array, out, 4, 12, 2), 1);
  // The last value is 400 * 2/13, truncated to 61, plus 98 * 11/13, truncated to 82.
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{100, 99, 98, 61 + 82}));
  EXPECT_EQ(calc.EmaOfClose(nullptr, out, 4, 12, 2), 0);
  calc.SmaOfClose(&bars.array, out, 4, 2);
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{100, 100, 100, 250}));
  // The last argument picks the kind of average: 1 gives the simple one, here (100 + 100 + 400) /
  // 3 = 200, and 0 the exponential one.
  calc.AverageOfClose(&bars.array, out, 4, 3, 1);
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{100, 100, 100, 200}));
  calc.AverageOfClose(&bars.array, out, 4, 3, 0);
  // M = 1: weights 1/4 and 3/4.
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{100, 100, 100, 175}));
}

TEST(IndicatorCalcTest, SimpleAverageAndSmoothedSum) {
  CIndicatorCalc calc;
  const int in[] = {1, 2, 3, 4};
  int out[4] = {};
  // Until the window is full, the average runs over the values there are, so the first output is
  // the first input. After that (1 + 2) / 2 truncates to 1.
  calc.SmaOfSeries(in, out, 4, 2);
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{1, 1, 2, 3}));

  const int fourteens[] = {14, 14, 14};
  // The period only says how many values are summed plainly at the start. The share taken off
  // afterwards is a fourteenth, whatever the period.
  calc.WilderSum(fourteens, out, 3, 2);
  // The third value is 28 - 28 / 14 + 14.
  EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{14, 28, 40}));
  const int negative[] = {-30, -30, -30};
  // With period 1 the smoothing begins at the second value: -30 + 2 - 30 = -58, then -58 + 4 - 30
  // = -84, as -58 / 14 truncates to -4.
  calc.WilderSum(negative, out, 3, 1);
  EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{-30, -58, -84}));
}

TEST(IndicatorCalcTest, PercentRatio) {
  // Zero over zero is 100 whatever the fallback, and the fallback serves only a nonzero value over
  // zero. Other quotients truncate toward zero, and results too large for an int stop at
  // 2147483647.
  struct Case {
    int a, b, fallback, ratio;
  } cases[] = {
      {0, 0, 50, 100},   {5, 0, 50, 50},        {150, 100, 0, 150},         {-150, 100, 0, -150},
      {1, 3, 0, 33},     {-1, 3, 0, -33},       {2000000000, 1, 0, 2147483647},
      {-2147483647 - 1, -1, 0, 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
    EXPECT_EQ(CIndicatorCalc::PercentRatio(c.a, c.b, c.fallback), c.ratio);
  }
}

TEST(IndicatorCalcTest, BisectionRoot) {
  // These are the roots the bisection yields, not rounded square roots: 5 gives 3 but 6 gives 2,
  // and 1 gives 0. RmsOfSeries depends on them, so an exact root would change its results too.
  struct Case {
    std::int64_t x;
    int root;
  } cases[] = {
      {0, 0},   {1, 0},   {2, 1},   {3, 2},   {4, 2},     {5, 3},      {6, 2},      {7, 2},    {8, 3},
      {10, 4},  {17, 5},  {26, 5},  {100, 10}, {1000, 32}, {1000000, 1000}, {-8, -4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(CIndicatorCalc::IntSqrt(c.x), c.root);
  }
  // Far beyond the mean squares of the Bollinger bands, the root is still near the square root.
  const int big = CIndicatorCalc::IntSqrt(INT64_MAX);
  // The square root of INT64_MAX is about 3037000499, more than an int holds, so the top of the
  // int range is expected.
  EXPECT_NEAR(big, 2147483647, 2);
  EXPECT_NEAR(CIndicatorCalc::IntSqrt(1000000000000000LL), 31622776, 2);
}

TEST(IndicatorCalcTest, RootMeanSquareOverAWindow) {
  CIndicatorCalc calc;
  const int in[] = {3, 4, 0, 0};
  int out[4] = {};
  EXPECT_EQ(calc.RmsOfSeries(in, out, 4, 2), 1);
  // 9, then 25 / 2 = 12 -> 4, 16 / 2 = 8 -> 3 (the bisection), then 0.
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{CIndicatorCalc::IntSqrt(9), 4, 3, 0}));
  // Two squares of the largest int add up to just under 2^63, so even their sum fits in 64 bits.
  const int huge[] = {2147483647, 2147483647};
  calc.RmsOfSeries(huge, out, 2, 0);
  EXPECT_NEAR(out[1], 2147483647, 2);
}

TEST(IndicatorCalcTest, ExtremesTakeTheFirstOfEqualValues) {
  Bars bars;
  // The highs come out as 15, 17, 17, 13 and the volumes as 5000, 3000, 3000, 7000, so lows and
  // highs both have a tie at bars 1 and 2.
  for (int low : {5, 3, 3, 7}) bars.Add(10, 20 - low, low, 10, low * 1000);
  CIndicatorCalc calc;
  auto lowest = calc.Lowest(&bars.array, 0, 4, 4);
  ASSERT_NE(lowest, nullptr);
  EXPECT_EQ(lowest->value, 3);
  EXPECT_EQ(lowest->position, 1);
  // The arguments after the bars are the start, the count and the field: 3 is the high, 4 the low,
  // 6 the volume. The position counts from the start of the range, so bar 1 is reported as 0.
  auto highest = calc.Highest(&bars.array, 1, 3, 3);
  ASSERT_NE(highest, nullptr);
  EXPECT_EQ(highest->value, 17);
  EXPECT_EQ(highest->position, 0);
  auto volume = calc.Highest(&bars.array, 0, 4, 6);
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(volume->value, 7000);
  EXPECT_EQ(volume->position, 3);
  // A null result stands for a range that cannot be searched: a single bar, a range running past
  // the last bar (1 + 4 > 4), a negative start, an unknown field or no bars.
  EXPECT_EQ(calc.Lowest(&bars.array, 0, 1, 4), nullptr);
  EXPECT_EQ(calc.Lowest(&bars.array, 1, 4, 4), nullptr);
  EXPECT_EQ(calc.Lowest(&bars.array, -1, 2, 4), nullptr);
  EXPECT_EQ(calc.Lowest(&bars.array, 0, 2, 7), nullptr);
  EXPECT_EQ(calc.Lowest(nullptr, 0, 2, 4), nullptr);
}

}  // namespace
