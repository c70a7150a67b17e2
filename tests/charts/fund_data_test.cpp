// The fund chart without its window: the data text of both page types (headers, rows, missing
// separators, bad numbers, the 120-row capacity), the scale and its date labels, the value
// labels, the layout with x(k) and y(v) at both screen sizes, and the cursor rules for taps
// and keys.
#include "charts/fund_data.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "core/tilde_codec.h"

namespace {

std::string Utf8(const CString& s) { return CUtf8String::FromWide(s).GetString(); }

std::unique_ptr<FundModel> Read(const std::string& text, int pageType) {
  auto model = std::make_unique<FundModel>();
  model->ReadDataText(CUtf8String(text.c_str()), pageType);
  return model;
}

// n rows "D<i>,<1000 + i>,<2000 + i>|" after a type-14 header.
std::string Rows(int n) {
  std::string text = "000001,Fund A|";
  for (int i = 0; i < n; ++i)
    text += "D" + std::to_string(i) + "," + std::to_string(1000 + i) + "," + std::to_string(2000 + i) + "|";
  return text;
}

struct Point {
  const char* date;
  long long value1;
  long long value2;
};

void ExpectPoints(const FundModel& m, const std::vector<Point>& points) {
  ASSERT_EQ(m.count, static_cast<int>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(m.series1[i].date.GetString(), points[i].date);
    EXPECT_STREQ(m.series2[i].date.GetString(), points[i].date);
    EXPECT_EQ(m.series1[i].value, points[i].value1);
    EXPECT_EQ(m.series2[i].value, points[i].value2);
  }
}

TEST(FundDataTextTest, RowsOfBothPageTypes) {
  struct Case {
    const char* name;
    int pageType;
    std::string text;
    std::vector<Point> points;
  } cases[] = {
      {"two rows", 14, "000001,Fund A|2010-11-01,1023,3456|2010-11-02,1030,3463|",
       {{"2010-11-01", 1023, 3456}, {"2010-11-02", 1030, 3463}}},
      {"type 15", 15, "110011,Fund A,000300,Index B|2010-11-01,1200,-350|",
       {{"2010-11-01", 1200, -350}}},
      {"no rows", 14, "000001,Fund A|", {}},
      {"empty text", 14, "", {}},
      {"a text after the last bar is no row", 14, "000001,Fund A|2010-11-01,1,2|2010-11-02,3,4",
       {{"2010-11-01", 1, 2}}},
      {"a row without commas reads value2 only", 14, "000001,Fund A|2010-11-03|", {{"", 0, 2010}}},
      {"a row with one comma has no value1", 14, "000001,Fund A|2010-11-03,77|", {{"2010-11-03", 0, 77}}},
      {"an empty row", 14, "000001,Fund A||", {{"", 0, 0}}},
      {"bad numbers read as far as their digits", 14, "000001,Fund A|d,abc,12x|d, -7,+8 |",
       {{"d", 0, 12}, {"d", -7, 8}}},
      {"numbers beyond 32 bits saturate", 14, "000001,Fund A|d,99999999999,-99999999999|",
       {{"d", INT_MAX, INT_MIN}}},
      {"a value2 with a third comma", 14, "000001,Fund A|d,1,2,3|", {{"d", 1, 2}}},
      {"another page type reads nothing", 4, "000001,Fund A|2010-11-01,1,2|", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPoints(*Read(c.text, c.pageType), c.points);
  }
}

TEST(FundDataTextTest, HeaderFields) {
  const CUtf8String armoured = TildeEncode(CUtf8String("易方达蓝筹"));
  struct Case {
    const char* name;
    int pageType;
    std::string text;
    const char* code;
    const char* fundName;
    const char* code2;
    const char* name2;
    int count;
  } cases[] = {
      {"type 14", 14, "000001,Fund A|", "000001", "Fund A", "", "", 0},
      {"type 14, armoured name", 14, std::string("000001,") + armoured.GetString() + "|d,1,2|", "000001",
       "易方达蓝筹", "", "", 1},
      {"type 15", 15, std::string("110011,") + armoured.GetString() + ",000300,沪深300|", "110011", "易方达蓝筹",
       "000300", "沪深300", 0},
      // A separator that stands first skips its field and leaves the text: the bar then ends
      // the name, and the code stays empty.
      {"empty code", 14, ",Fund A|d,1,2|", "", ",Fund A", "", "", 1},
      // The code runs to the first comma wherever it stands, here inside the first row.
      {"header without a comma", 14, "Fund A|d,1,2|", "Fund A|d", "1,2", "", "", 0},
      // No bar at all: the name is not read, and nothing is a row.
      {"no bar", 14, "000001,Fund A", "000001", "", "", "", 0},
      {"type 15 missing its last comma", 15, "110011,Fund A,000300|d,1,2|", "110011", "Fund A", "000300|d", "1,2", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto m = Read(c.text, c.pageType);
    EXPECT_STREQ(m->code.GetString(), c.code);
    EXPECT_STREQ(m->name.GetString(), c.fundName);
    EXPECT_STREQ(m->code2.GetString(), c.code2);
    EXPECT_STREQ(m->name2.GetString(), c.name2);
    EXPECT_EQ(m->count, c.count);
  }
}

TEST(FundDataTextTest, AtMostTheCapacityOfRowsIsRead) {
  for (int n : {0, 1, 119, 120, 121, 500}) {
    SCOPED_TRACE(n);
    const auto m = Read(Rows(n), 14);
    const int kept = n < kFundCapacity ? n : kFundCapacity;
    ASSERT_EQ(m->count, kept);
    if (kept == 0) continue;
    EXPECT_STREQ(m->series1[kept - 1].date.GetString(), ("D" + std::to_string(kept - 1)).c_str());
    EXPECT_EQ(m->series1[kept - 1].value, 1000 + kept - 1);
    EXPECT_EQ(m->series2[kept - 1].value, 2000 + kept - 1);
  }
}

// ---- Scale --------------------------------------------------------------------------------

TEST(FundScaleTest, LevelsFromTheValuesAndTheBase) {
  struct Case {
    const char* name;
    std::string text;
    long long base;
    std::vector<long long> levels;
    bool flat;
  } cases[] = {
      {"1,000 to 2,000", "c,n|a,1000,2000|b,1500,1200|", 1000, {900, 1200, 1500, 1800, 2100}, false},
      // The base (1 for a first value of 0) is in the range: hi = 1 above all values.
      {"first value 0", "c,n|a,0,-500|b,-400,-100|", 1, {-550, -400, -250, -100, 50}, false},
      {"one point", "c,n|a,1000,1000|", 1000, {1000, 1000, 1000, 1000, 1000}, true},
      {"range of 2", "c,n|a,1000,1002|", 1000, {1000, 1000, 1000, 1000, 1000}, true},
      // The step rounds down: level[4] lies up to 3 below the padded maximum.
      {"uneven step", "c,n|a,0,1003|", 1, {-100, 200, 500, 800, 1100}, false},
      // Values at the ends of the 32-bit range: the padded scale needs 64 bits.
      {"full range", "c,n|a,-2147483648,2147483647|", -2147483648LL,
       {-2576980377LL, -1288490189LL, -1LL, 1288490187LL, 2576980375LL}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = Read(c.text, 14);
    m->ComputeScale();
    EXPECT_EQ(m->base, c.base);
    for (int i = 0; i < kFundRows; ++i) EXPECT_EQ(m->level[i], c.levels[i]) << i;
    EXPECT_EQ(m->Flat(), c.flat);
  }
}

TEST(FundScaleTest, NoPointsLeaveTheScaleAlone) {
  auto m = Read("c,n|", 14);
  m->ComputeScale();
  EXPECT_EQ(m->base, 0);
  for (long long level : m->level) EXPECT_EQ(level, 0);
  EXPECT_TRUE(m->leftDate.IsEmpty());
}

TEST(FundScaleTest, TheBaseIsSetOnce) {
  auto m = Read("c,n|a,1000,2000|", 14);
  m->ComputeScale();
  m->series1[0].value = 5000;  // a later scale keeps the first base
  m->ComputeScale();
  EXPECT_EQ(m->base, 1000);
}

TEST(FundScaleTest, DateLabelsAtTheEndsAndTheMiddle) {
  struct Case {
    int rows;
    const char* left;
    const char* middle;
    const char* right;
  } cases[] = {{1, "D0", "D0", "D0"}, {2, "D0", "D0", "D1"}, {11, "D0", "D5", "D10"}, {120, "D0", "D59", "D119"},
               {121, "D0", "D59", "D119"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    auto m = Read(Rows(c.rows), 14);
    m->ComputeScale();
    EXPECT_EQ(Utf8(m->leftDate), c.left);
    EXPECT_EQ(Utf8(m->middleDate), c.middle);
    EXPECT_EQ(Utf8(m->rightDate), c.right);
  }
}

TEST(FundLabelTest, ThousandthsOnType14AndPercentOnType15) {
  struct Case {
    long long value;
    int pageType;
    const char* text;
  } cases[] = {
      {1234567, 14, "1234.567"}, {-500, 14, "-0.500"},  {5, 14, "0.005"},      {0, 14, "0.000"},
      {-1500, 14, "-1.500"},     {1000, 14, "1.000"},   {-2576980377LL, 14, "-2576980.377"},
      {12050, 15, "12.05%"},     {-500, 15, "-0.50%"},  {5, 15, "0.00%"},      {100, 15, "0.10%"},
      {-12057, 15, "-12.05%"},   {0, 15, "0.00%"},      {999, 15, "0.99%"},    {2576980375LL, 15, "2576980.37%"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8(FundLevelLabel(c.value, c.pageType)), c.text) << c.value << " " << c.pageType;
}

// ---- Layout -------------------------------------------------------------------------------

struct Size {
  const char* name;
  RECT client;
  FundMetrics metrics;
  int labelText;
  FundLayout expected;
};

// The two screens with the bars and text of this build's skin and fonts (small: 20-pixel lines,
// u 7; big: 42-pixel lines, u 13).
const Size kSizes[] = {
    {"240x300", {0, 0, 240, 300}, {7, 20, 26, 30}, 24,
     // CH = (300 - 10) - 14 - 26 - 30 = 220; PH = 220 - 42 - 20 = 158
     {0, 26, 240, 220, 30, 30, 61, 210, 158}},
    {"480x620", {0, 0, 480, 620}, {13, 42, 52, 60}, 64,
     // CH = (620 - 21) - 26 - 52 - 60 = 461; PH = 461 - 78 - 42 = 341
     {0, 52, 480, 461, 64, 64, 117, 416, 341}},
};

TEST(FundLayoutTest, ChartBoxAndPlotAtBothSizes) {
  for (const Size& s : kSizes) {
    SCOPED_TRACE(s.name);
    const FundLayout l = LayoutFundChart(s.client, s.metrics, s.labelText);
    const FundLayout& e = s.expected;
    EXPECT_EQ(l.left, e.left);
    EXPECT_EQ(l.chartTop, e.chartTop);
    EXPECT_EQ(l.chartWidth, e.chartWidth);
    EXPECT_EQ(l.chartHeight, e.chartHeight);
    EXPECT_EQ(l.labelWidth, e.labelWidth);
    EXPECT_EQ(l.plotLeft, e.plotLeft);
    EXPECT_EQ(l.plotTop, e.plotTop);
    EXPECT_EQ(l.plotWidth, e.plotWidth);
    EXPECT_EQ(l.plotHeight, e.plotHeight);
  }
}

TEST(FundLayoutTest, PointsAndValuesAtBothSizes) {
  auto m = Read("c,n|a,1000,2000|b,1500,1200|", 14);
  m->ComputeScale();  // 900 .. 2100
  struct Case {
    int size;
    int count;
    int k;
    int x;
  } xs[] = {
      // 210 / 120 = 1.75: point 119 at 30 + 208; 210 / 7 = 30 exactly.
      {0, 120, 0, 30}, {0, 120, 1, 31}, {0, 120, 119, 238}, {0, 7, 6, 210}, {0, 1, 0, 30},
      // 416 / 120 = 3.4666..: 119 x 3.4666 = 412.5
      {1, 120, 0, 64}, {1, 120, 60, 272}, {1, 120, 119, 476}, {1, 3, 2, 341},
  };
  for (const auto& c : xs) {
    const FundLayout l = kSizes[c.size].expected;
    EXPECT_EQ(FundPointX(l, c.count, c.k), c.x) << kSizes[c.size].name << " k " << c.k << " of " << c.count;
  }
  struct YCase {
    int size;
    long long value;
    int y;
  } ys[] = {
      // Bottom 61 + 158 = 219, top 61; 1200 lies a quarter up: 219 - 300 * 158 / 1200 = 180 (179.5).
      {0, 900, 219}, {0, 2100, 61}, {0, 1200, 180}, {0, 1500, 140}, {0, 2103, 61},
      // Bottom 117 + 341 = 458: 1500 is half way, 458 - 170 (170.5).
      {1, 900, 458}, {1, 2100, 117}, {1, 1500, 288}, {1, 1000, 430},
  };
  for (const auto& c : ys) {
    const FundLayout l = kSizes[c.size].expected;
    EXPECT_EQ(FundValueY(l, *m, c.value), c.y) << kSizes[c.size].name << " v " << c.value;
  }
}

TEST(FundLayoutTest, GridAndLabelPlaces) {
  const FundLayout& small = kSizes[0].expected;  // PH 158: step 39 (39.5 for the labels)
  EXPECT_EQ(FundGridY(small, 0), 61);
  EXPECT_EQ(FundGridY(small, 4), 61 + 156);
  EXPECT_EQ(FundGridX(small, 1), 30 + 52);  // 210 / 4 = 52.5
  EXPECT_EQ(FundGridX(small, 3), 30 + 156);
  EXPECT_EQ(FundLabelBottom(small, 7, 0), 68);
  EXPECT_EQ(FundLabelBottom(small, 7, 1), 107);  // 39.5 + 68
  EXPECT_EQ(FundLabelBottom(small, 7, 4), 226);
}

TEST(FundLayoutTest, AFlatScaleHasNoHeightAndNoDivision) {
  auto m = Read("c,n|a,1000,1000|", 14);
  m->ComputeScale();
  ASSERT_TRUE(m->Flat());
  EXPECT_EQ(FundValueY(kSizes[0].expected, *m, 1000), kSizes[0].expected.PlotBottom());
}

TEST(FundLayoutTest, NoPointsHaveNoStep) {
  const FundLayout& l = kSizes[0].expected;
  EXPECT_EQ(FundStep(l, 0), 0.0f);
  EXPECT_EQ(FundIndexAt(l, 0, 100), 0);
  EXPECT_EQ(FundPointX(l, 0, 0), l.plotLeft);
}

// ---- Cursor -------------------------------------------------------------------------------

TEST(FundCursorTest, TapsInsideAndOutsideThePlot) {
  const FundLayout& l = kSizes[0].expected;  // plot x 30..239, y 61..218
  struct Case {
    const char* name;
    FundCursor before;
    int count;
    int x, y;
    FundTapResult result;
    int on;
    int index;
  } cases[] = {
      {"left edge", {0, -1}, 120, 30, 100, FundTapResult::Placed, 1, 0},
      {"right edge", {0, -1}, 120, 239, 100, FundTapResult::Placed, 1, 119},
      {"middle", {0, -1}, 120, 30 + 105, 61, FundTapResult::Placed, 1, 60},
      {"last row", {1, 3}, 120, 100, 218, FundTapResult::Placed, 1, 40},
      {"inside, no points", {0, -1}, 0, 100, 100, FundTapResult::Placed, 1, 0},
      {"one point", {0, -1}, 1, 239, 100, FundTapResult::Placed, 1, 0},
      {"outside while on", {1, 7}, 120, 29, 100, FundTapResult::Hidden, 0, 7},
      {"below while on", {1, 7}, 120, 100, 219, FundTapResult::Hidden, 0, 7},
      {"outside while off", {0, 7}, 120, 100, 10, FundTapResult::None, 0, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FundCursor cursor = c.before;
    EXPECT_EQ(TapFundCursor(&cursor, l, c.count, c.x, c.y), c.result);
    EXPECT_EQ(cursor.on, c.on);
    EXPECT_EQ(cursor.index, c.index);
  }
}

TEST(FundCursorTest, KeysMoveShowAndHide) {
  struct Case {
    const char* name;
    FundCursor before;
    int count;
    UINT key;
    bool redraw;
    int on;
    int index;
  } cases[] = {
      {"left", {1, 5}, 10, VK_LEFT, TRUE, 1, 4},
      {"left at the first point", {1, 0}, 10, VK_LEFT, FALSE, 1, 0},
      {"right", {1, 5}, 10, VK_RIGHT, TRUE, 1, 6},
      {"right at the last point", {1, 9}, 10, VK_RIGHT, FALSE, 1, 9},
      {"left turns the cursor on unseen", {0, 5}, 10, VK_LEFT, FALSE, 1, 5},
      {"right turns it on at the last point", {0, -1}, 10, VK_RIGHT, FALSE, 1, 9},
      {"up before any choice shows the last point", {0, -1}, 10, VK_UP, TRUE, 1, 9},
      {"up keeps a chosen point", {0, 3}, 10, VK_UP, TRUE, 1, 3},
      {"up hides", {1, 3}, 10, VK_UP, TRUE, 0, 3},
      {"up without points", {0, -1}, 0, VK_UP, TRUE, 1, -1},
      {"right without points", {1, -1}, 0, VK_RIGHT, FALSE, 1, -1},
      {"another key", {1, 3}, 10, VK_DOWN, FALSE, 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FundCursor cursor = c.before;
    EXPECT_EQ(KeyFundCursor(&cursor, c.key, c.count), c.redraw);
    EXPECT_EQ(cursor.on, c.on);
    EXPECT_EQ(cursor.index, c.index);
  }
}

TEST(FundCursorTest, TheDrawnPointIsAlwaysAPoint) {
  struct Case {
    FundCursor cursor;
    int count;
    int drawn;
  } cases[] = {{{1, -1}, 10, 9}, {{1, 4}, 10, 4}, {{1, 0}, 0, -1}, {{1, -1}, 0, -1}, {{1, 12}, 10, 9}};
  for (const auto& c : cases) EXPECT_EQ(c.cursor.DrawIndex(c.count), c.drawn) << c.cursor.index << " of " << c.count;
}

TEST(FundCursorTest, AfterUpTheKeysMoveOnFromTheShownPoint) {
  FundCursor cursor;
  KeyFundCursor(&cursor, VK_UP, 10);
  EXPECT_TRUE(KeyFundCursor(&cursor, VK_LEFT, 10));
  EXPECT_EQ(cursor.DrawIndex(10), 8);
}

TEST(FundCursorTest, ValueTextsAndDateBoxBesideTheCursor) {
  const FundLayout& l = kSizes[0].expected;  // middle at 30 + 105 = 135
  struct Case {
    const char* name;
    int x, y1, y2;
    RECT first, second;
    UINT align;
    RECT date;
  } cases[] = {
      {"left half", 135, 100, 150, {135, 0, 235, 100}, {135, 50, 235, 150}, DT_LEFT, {135, 219, 175, 233}},
      {"right half", 136, 100, 150, {36, 0, 136, 100}, {36, 50, 136, 150}, DT_RIGHT, {96, 219, 136, 233}},
      {"second below, too close", 100, 100, 110, {100, 0, 200, 100}, {100, 20, 200, 120}, DT_LEFT, {100, 219, 140, 233}},
      {"second above, too close", 100, 100, 81, {100, 0, 200, 100}, {100, -20, 200, 80}, DT_LEFT, {100, 219, 140, 233}},
      {"same place", 100, 100, 100, {100, 0, 200, 100}, {100, -20, 200, 80}, DT_LEFT, {100, 219, 140, 233}},
      {"just far enough", 100, 100, 120, {100, 0, 200, 100}, {100, 20, 200, 120}, DT_LEFT, {100, 219, 140, 233}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FundCursorTexts t = PlaceFundCursorTexts(l, c.x, c.y1, c.y2);
    EXPECT_TRUE(EqualRect(&t.first, &c.first));
    EXPECT_TRUE(EqualRect(&t.second, &c.second)) << t.second.top << " " << t.second.bottom;
    EXPECT_EQ(t.format, DT_SINGLELINE | DT_BOTTOM | c.align);
    const RECT date = PlaceFundDateBox(l, c.x, 40, 14);
    EXPECT_TRUE(EqualRect(&date, &c.date)) << date.left << " " << date.right;
  }
}

}  // namespace
