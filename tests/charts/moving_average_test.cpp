// The moving-average calculator: the simple form against its edge cases and a plain sum over the
// window, the volume-weighted form with its leading zero volumes and its period bound.
#include "charts/moving_average.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

std::vector<int> Results(const CMovingAverage& ma) {
  std::vector<int> out;
  for (int i = 0; i < ma.results.GetSize(); ++i) out.push_back(ma.results[i]);
  return out;
}

std::vector<int> Simple(const std::vector<int>& values, int period) {
  CMovingAverage ma;
  ma.SetPeriod(period);
  for (int v : values) ma.values.Add(v);
  EXPECT_EQ(ma.Calculate(0), 1);
  return Results(ma);
}

TEST(MovingAverageTest, SimpleFormEdgeCases) {
  struct Case {
    const char* what;
    std::vector<int> values;
    int period;
    std::vector<int> expected;
  } cases[] = {
      {"no values", {}, 5, {}},
      {"period 1 keeps the values", {7, -3, 12}, 1, {7, -3, 12}},
      {"3 / 2 truncates", {1, 2}, 2, {1, 1}},
      {"toward zero, not down", {-1, -2}, 2, {-1, -1}},
      {"shorter than the window: cumulative means", {10, 20, 30, 40, 50}, 10, {10, 15, 20, 25, 30}},
      {"the window slides", {1, 2, 3, 4, 5, 6}, 3, {1, 1, 2, 3, 4, 5}},
      {"sums beyond 32 bits", {2000000000, 2000000000, 2000000000}, 3, {2000000000, 2000000000, 2000000000}},
      {"a period below 1 counts as 1", {4, 5}, 0, {4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Simple(c.values, c.period), c.expected);
  }
}

TEST(MovingAverageTest, SimpleFormMatchesTheMeanOfTheWindowOverRandomSeries) {
  std::mt19937 random(20080115);
  std::uniform_int_distribution<int> value(-5000000, 90000000);
  for (int round = 0; round < 50; ++round) {
    const int count = static_cast<int>(random() % 300);
    const int period = 1 + static_cast<int>(random() % 40);
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back(value(random));
    std::vector<int> expected;
    for (int i = 0; i < count; ++i) {
      const int from = i - period + 1 < 0 ? 0 : i - period + 1;
      std::int64_t sum = 0;
      for (int j = from; j <= i; ++j) sum += values[static_cast<size_t>(j)];
      expected.push_back(static_cast<int>(sum / (i - from + 1)));
    }
    ASSERT_EQ(Simple(values, period), expected) << "count " << count << " period " << period;
  }
}

TEST(MovingAverageTest, VolumeWeightedForm) {
  struct Case {
    const char* what;
    std::vector<int> values;
    std::vector<int> volumes;
    int period;
    std::vector<int> expected;
  } cases[] = {
      {"no values", {}, {}, 10, {}},
      {"leading zero volumes give the raw values", {100, 200, 300}, {0, 0, 5}, 10, {100, 200, 300}},
      {"weighted mean of values 0..i", {100, 200, 400}, {1, 1, 2}, 10, {100, 150, 275}},
      {"only the first N results", {100, 200, 300, 400}, {1, 1, 1, 1}, 2, {100, 150}},
      {"weights of both signs stay in range", {2000000000, -2000000000}, {1000, -999}, 5, {2000000000, 2147483647}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMovingAverage ma;
    ma.SetPeriod(c.period);
    for (size_t i = 0; i < c.values.size(); ++i) {
      ma.values.Add(c.values[i]);
      ma.AddVolume(c.volumes[i]);
    }
    EXPECT_EQ(ma.Calculate(1), 1);
    EXPECT_EQ(Results(ma), c.expected);
  }
}

TEST(MovingAverageTest, ClearEmptiesTheSeriesAndKeepsThePeriod) {
  CMovingAverage ma;
  ma.SetPeriod(5);
  ma.values.Add(3);
  ma.AddVolume(1);
  ma.Calculate(0);
  ma.Clear();
  EXPECT_EQ(ma.values.GetSize(), 0);
  EXPECT_EQ(ma.volumes.GetSize(), 0);
  EXPECT_EQ(ma.Calculate(0), 1);
  EXPECT_EQ(ma.results.GetSize(), 0);
  EXPECT_EQ(ma.period, 5);
}

}  // namespace
