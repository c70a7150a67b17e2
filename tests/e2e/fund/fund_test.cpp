// The fund charts in the real program: from the home screen's "基金" list to the fund value
// chart (page type 14) and the fund-against-index chart (type 15) at both screen sizes; a tap
// in the plot places the cursor on the point under it with its marks on the point's values, the
// Left key moves it one point, a tap in the right half puts the date box left of the line, a tap
// outside the plot hides it, and after a turn the chart fills the new width with the cursor on
// the same point. A fund chart does not enter the history: "back" from the page after it skips
// it. Every step is photographed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/fixture.h"

namespace {

using namespace e2e;

constexpr unsigned kFrame = 0x808080;    // the plot's outline
constexpr unsigned kGrid = 0xC0C0C0;     // grid lines
constexpr unsigned kCursor = 0x8E00F1;   // the cursor line and circles (as a screen pixel)
constexpr unsigned kDateBox = 0xDDBDEF;  // the cursor's date box
constexpr unsigned kSeries1 = 0x0163B9;
constexpr unsigned kSeries2 = 0xD79D49;

// The pages' data: 120 points with values that rise and fall evenly, so that the scale is known:
// type 14 from 1,000 and 3,000 gives the levels 800 .. 3,200 (steps of 600); type 15 from
// -2,000 and 500 gives -2,357 .. 1,927 (steps of 1,071).
struct Chart {
  int pageType;
  const char* code;  // the page code the demo's "基金" list asks for
  int listRow;       // its row in that list
  long long start1, step1, start2, step2;
  long long level0, level4;
  long long Value1(int k) const { return start1 + step1 * k; }
  long long Value2(int k) const { return start2 + step2 * k; }
};
constexpr Chart kValues{14, "FundValue", 0, 1000, 10, 3000, -5, 800, 3200};
constexpr Chart kReturns{15, "FundReturn", 1, -2000, 30, 500, -20, -2357, 1927};
constexpr int kPoints = 120;

std::string FundPageText(const Chart& c) {
  std::string data = c.pageType == 15 ? "160105,~{鸿远成长混合},000300,~{沪深300}|" : "160105,~{鸿远成长混合}|";
  for (int k = 0; k < kPoints; ++k) {
    char row[64];
    std::snprintf(row, sizeof row, "2011-%02d-%02d,%lld,%lld|", 1 + k / 28, 1 + k % 28, c.Value1(k), c.Value2(k));
    data += row;
  }
  return std::string("<package><type>1</type><page><c>") + c.code + "</c><e>" + std::to_string(c.pageType) +
         "</e><pageTitle>~{基金走势}</pageTitle><drawData><data>" + data +
         "</data></drawData><zvkAction><actionCode>DefaultPage</actionCode><shortLabel>~{行情}</shortLabel>"
         "</zvkAction></page></package>";
}

// The plot as the screenshot shows it: its left edge is the one column of the outline colour,
// its top and bottom the ends of the first vertical grid line; it reaches the screen's right
// edge.
struct Plot {
  int left = -1, top = -1, width = 0, height = 0;
  int Bottom() const { return top + height; }
  float Step() const { return static_cast<float>(width) / static_cast<float>(kPoints); }
  int X(int k) const { return left + static_cast<int>(static_cast<double>(k) * static_cast<double>(Step())); }
  int IndexAt(int x) const { return static_cast<int>(static_cast<double>(x - left) / static_cast<double>(Step())); }
  int Y(const Chart& c, long long v) const {
    return static_cast<int>(Bottom() - (v - c.level0) * height / (c.level4 - c.level0));
  }
};

int ColumnCount(const Picture& p, int x, int top, int bottom, unsigned colour) {
  int n = 0;
  for (int y = top; y < bottom; ++y) n += p.Pixel(x, y) == colour;
  return n;
}

int RectCount(const Picture& p, int left, int top, int right, int bottom, unsigned colour) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (x >= 0 && y >= 0 && x < p.width && y < p.height) n += p.Pixel(x, y) == colour;
  return n;
}

bool FindPlot(const Picture& p, const Screen& s, Plot* plot) {
  const Bars bars = DeviceTest::SkinBars(s);
  const int top = bars.titleHeight, bottom = p.height - bars.bottomHeight;
  for (int x = 0; x < p.width && plot->left < 0; ++x)
    if (ColumnCount(p, x, top, bottom, kFrame) > (bottom - top) / 3) plot->left = x;
  if (plot->left < 0) return false;
  for (int x = plot->left + 3; x < p.width; ++x) {
    if (ColumnCount(p, x, top, bottom, kGrid) < (bottom - top) / 3) continue;
    int first = -1, last = -1;
    for (int y = top; y < bottom; ++y) {
      if (p.Pixel(x, y) != kGrid) continue;
      if (first < 0) first = y;
      last = y;
    }
    plot->top = first;
    plot->height = last + 1 - first;
    plot->width = p.width - plot->left;
    return true;
  }
  return false;
}

// The cursor stands on point k: its line in the point's column, from the plot's top to its
// bottom, and its circles on both values (wider than the line in those rows).
void ExpectCursorOn(const Picture& p, const Plot& plot, const Chart& c, int k) {
  const int x = plot.X(k);
  int line = 0;
  for (int dx = -1; dx <= 1; ++dx) line += ColumnCount(p, x + dx, plot.top, plot.Bottom(), kCursor);
  EXPECT_GE(line, plot.height) << "no cursor line at point " << k << " (x " << x << ")";
  for (long long v : {c.Value1(k), c.Value2(k)}) {
    const int y = plot.Y(c, v);
    // The 2-pixel line alone gives 6 pixels in these three rows; the circle sticks out on both
    // sides.
    EXPECT_GE(RectCount(p, x - 3, y - 1, x + 4, y + 2, kCursor), 6 + 3) << "no circle at value " << v << " (y " << y << ")";
  }
}

class FundCharts : public DeviceTest {
 protected:
  // Home, "基金" (icon 5), the list, then the chart's row.
  static std::string ToTheChart(const Chart& c, const Screen& s) {
    return UpToTheHomeScreen() + Tap(HomeIcon(5, s)) + WaitForPage() + Tap(ListRow(c.listRow, s)) +
           "wait-window CJJCustomForm 20000\nidle 10000\n";
  }
};

TEST_F(FundCharts, TheDemoListOpensBothChartsAtBothSizes) {
  for (const Screen& s : kBothSizes) {
    for (const Chart& c : {kValues, kReturns}) {
      const std::string name = std::string(c.code) + "-demo-" + s.Name();
      SCOPED_TRACE(name);
      const fs::path shot = ScreenFile(name);
      const HostRun run = Run(ToTheChart(c, s) + "shot " + shot.string() + "\nquit\n", s);
      EXPECT_EQ(run.status, 0) << run.Log();
      EXPECT_TRUE(InOrder(run.lines, {"modal-begin CCustomForm", "modal-begin CJJCustomForm"})) << run.Log();
      ASSERT_EQ(run.PageRequests(c.code).size(), 1u);
      EXPECT_NE(run.PageRequests(c.code)[0].target.find("FC=169501"), std::string::npos);
      Picture p;
      ASSERT_TRUE(ReadPng(shot, &p));
      Plot plot;
      ASSERT_TRUE(FindPlot(p, s, &plot));
      EXPECT_EQ(plot.left + plot.width, s.width);
      EXPECT_GT(plot.height, s.height / 3);
      // Both series have their lines in the plot.
      EXPECT_GT(RectCount(p, plot.left, plot.top, s.width, plot.Bottom(), kSeries1), plot.width / 2);
      EXPECT_GT(RectCount(p, plot.left, plot.top, s.width, plot.Bottom(), kSeries2), plot.width / 2);
    }
  }
}

TEST_F(FundCharts, TapsAndKeysMoveTheCursorOverTheDataAndATurnKeepsIt) {
  for (const Screen& s : kBothSizes) {
    for (const Chart& c : {kValues, kReturns}) {
      const std::string name = std::string(c.code) + "-" + s.Name();
      SCOPED_TRACE(name);
      AddPage(std::string(c.code) + ".page", FundPageText(c));
      const fs::path opened = ScreenFile(name + "-opened");
      const fs::path tapped = ScreenFile(name + "-tapped");
      const fs::path left = ScreenFile(name + "-left");
      const fs::path right = ScreenFile(name + "-right-half");
      const fs::path hidden = ScreenFile(name + "-hidden");
      const fs::path turned = ScreenFile(name + "-turned");
      // Places inside the plot whatever its exact edges: 40% and 85% across, half way down.
      const Point inLeftHalf{s.width * 2 / 5, s.height / 2};
      const Point inRightHalf{s.width * 17 / 20, s.height / 2};
      const Point aboveThePlot{s.width / 2, SkinBars(s).titleHeight + 2};
      const HostRun run = Run(ToTheChart(c, s) + "shot " + opened.string() + "\n" + Tap(inLeftHalf) +
                                  "idle 2000\nshot " + tapped.string() + "\nkey LEFT\nidle 2000\nshot " + left.string() +
                                  "\n" + Tap(inRightHalf) + "idle 2000\nshot " + right.string() + "\n" +
                                  Tap(aboveThePlot) + "idle 2000\nshot " + hidden.string() + "\n" + Tap(inLeftHalf) +
                                  "idle 2000\nrotate\nidle 5000\nshot " + turned.string() + "\nquit\n",
                              s);
      EXPECT_EQ(run.status, 0) << run.Log();
      EXPECT_EQ(Count(run.lines, "modal-begin CJJCustomForm"), 1) << run.Log();

      Picture p;
      ASSERT_TRUE(ReadPng(opened, &p));
      Plot plot;
      ASSERT_TRUE(FindPlot(p, s, &plot));
      EXPECT_EQ(RectCount(p, 0, 0, p.width, p.height, kCursor), 0);
      // The lines start and end on the first and the last values.
      EXPECT_GT(RectCount(p, plot.X(0) - 1, plot.Y(c, c.Value1(0)) - 1, plot.X(0) + 2, plot.Y(c, c.Value1(0)) + 2, kSeries1), 0);
      EXPECT_GT(RectCount(p, plot.X(kPoints - 1) - 1, plot.Y(c, c.Value2(kPoints - 1)) - 1, plot.X(kPoints - 1) + 2,
                          plot.Y(c, c.Value2(kPoints - 1)) + 2, kSeries2),
                0);

      const int k = plot.IndexAt(inLeftHalf.x);
      ASSERT_TRUE(ReadPng(tapped, &p));
      ExpectCursorOn(p, plot, c, k);
      // In the left half the date box stands right of the line.
      EXPECT_GT(RectCount(p, plot.X(k) + 2, plot.Bottom(), plot.X(k) + 30, plot.Bottom() + 10, kDateBox), 20);

      ASSERT_TRUE(ReadPng(left, &p));
      ExpectCursorOn(p, plot, c, k - 1);
      // The date box's frame stands on the plot's last row.
      EXPECT_EQ(ColumnCount(p, plot.X(k) + 1, plot.top, plot.Bottom() - 1, kCursor), 0);

      const int k2 = plot.IndexAt(inRightHalf.x);
      ASSERT_TRUE(ReadPng(right, &p));
      ExpectCursorOn(p, plot, c, k2);
      EXPECT_GT(RectCount(p, plot.X(k2) - 30, plot.Bottom(), plot.X(k2) - 2, plot.Bottom() + 10, kDateBox), 20);
      EXPECT_EQ(RectCount(p, plot.X(k2) + 2, plot.Bottom(), plot.X(k2) + 30, plot.Bottom() + 10, kDateBox), 0);

      ASSERT_TRUE(ReadPng(hidden, &p));
      EXPECT_EQ(RectCount(p, 0, 0, p.width, p.height, kCursor), 0);

      // Turned: the plot fills the new width, the cursor is on the same point.
      ASSERT_TRUE(ReadPng(turned, &p));
      const Screen turnedScreen{s.height, s.width};
      EXPECT_EQ(p.width, turnedScreen.width);
      Plot wide;
      ASSERT_TRUE(FindPlot(p, turnedScreen, &wide));
      EXPECT_EQ(wide.left + wide.width, turnedScreen.width);
      EXPECT_GT(wide.width, plot.width);
      ExpectCursorOn(p, wide, c, k);
    }
  }
}

TEST_F(FundCharts, BackFromThePageAfterAFundChartSkipsIt) {
  const Screen s = kQvga;
  AddPage("FundValue.page", FundPageText(kValues));
  const fs::path shot = ScreenFile("back-after-fund-chart");
  const HostRun run = Run(ToTheChart(kValues, s) + Tap(BarButton(0, s)) + WaitForPage() + Tap(Back(s)) +
                              "idle 10000\nshot " + shot.string() + "\nquit\n",
                          s);
  EXPECT_EQ(run.status, 0) << run.Log();
  // The list, the chart, the "行情" page, then the list again: not the chart.
  EXPECT_TRUE(InOrder(run.lines, {"modal-begin CCustomForm", "modal-begin CJJCustomForm", "modal-end CJJCustomForm IDCANCEL",
                                  "modal-begin CCustomForm", "modal-end CCustomForm IDCANCEL", "modal-begin CCustomForm"}))
      << run.Log();
  EXPECT_EQ(Count(run.lines, "modal-begin CJJCustomForm"), 1) << run.Log();
  ASSERT_FALSE(run.PageRequests("DefaultPage").empty());
}

}  // namespace
