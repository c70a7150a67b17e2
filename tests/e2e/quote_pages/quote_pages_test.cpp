// The canvas, quote-panel, two-column table and version pages of the real program, headless on
// the virtual clock against the page server: each page is the answer to the home screen's
// "行情" icon, shown at both screen sizes and photographed; a tap on the lower panel asks for
// "h_quote" with that panel's code; a swipe scrolls the table by rows; on a turned screen the
// table's "→" shows the right column alone, "←" comes with it, and turning back leaves neither;
// on a phone that starts turned the table shows the left column's values whole and swipes bring
// up the right column's cells past its first ten.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/fixture.h"

namespace {

using namespace e2e;

constexpr unsigned kRed = 0xFF0000;  // as read from a screenshot: 0xRRGGBB
constexpr unsigned kGreen = 0x00FF00;
constexpr unsigned kWhite = 0xFFFFFF;

std::string Package(const std::string& element, const std::string& inside) {
  return "<package><type>1</type><" + element + "><c>DefaultPage</c>" + inside +
         "<zvkAction><actionCode>START</actionCode><shortLabel>~{首页}</shortLabel></zvkAction></" + element +
         "></package>";
}

const char* const kUpper =
    "上证指数|000001|<cr>3258.41</cr>|<cr>+12.36</cr>|<cr>+0.38%</cr>|最高 <cr>3262.05</cr>|最低 <cg>3240.17</cg>|";
const char* const kLower =
    "深证成指|399001|<cg>10485.20</cg>|<cg>-35.62</cg>|<cg>-0.34%</cg>|最高 <cr>10530.44</cr>|最低 <cg>10461.02</cg>|";

std::string TableColumn(const char* side, int n) {
  std::string text;
  for (int k = 1; k <= n; ++k) {
    text += std::string(side) + std::to_string(k) + " <cr>7." + std::to_string(10 + k) + "</cr> " + std::to_string(100 * k) + "|";
  }
  return text;
}

int CountColour(const Picture& p, int left, int top, int right, int bottom, unsigned colour) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += p.Pixel(x, y) == colour;
  return n;
}

class QuotePages : public DeviceTest {
 protected:
  // The home screen, "行情", and the page it brings.
  static std::string ToThePage(const Screen& s) { return UpToTheHomeScreen() + Tap(HomeIcon(1, s)) + WaitForPage(); }
  static std::string Shot(const fs::path& file) { return "shot " + file.string() + "\n"; }
  static std::string Drag(Point from, Point to) {
    return "down " + std::to_string(from.x) + " " + std::to_string(from.y) + "\nmove " + std::to_string(to.x) + " " +
           std::to_string((from.y + to.y) / 2) + "\nmove " + std::to_string(to.x) + " " + std::to_string(to.y) +
           "\nup " + std::to_string(to.x) + " " + std::to_string(to.y) + "\nidle 5000\n";
  }
  // The canvas height of the panel and table painters: the content area less the action bar
  // and 2 pixels.
  static int CanvasHeight(const Screen& s) {
    const Bars b = SkinBars(s);
    return s.height - b.titleHeight - b.bottomHeight - ButtonBarHeight(s) - 2;
  }
};

TEST_F(QuotePages, ACanvasPageDrawsItsCommandsBelowTheTitleBar) {
  // A red block, a green line and a white ellipse outline, then a label.
  AddPage("DefaultPage.page",
          Package("canvas", "<e>1</e><pageTitle>~{画布}</pageTitle><a4><a9>~{C#FF0000,,10,90,60,20;"
                            "G#00FF00,10,80,150,80;N#FFFFFF,100,10,60,40;E#FFFF00,成交量 12345,10,110,0;}</a9></a4>"));
  for (const Screen& s : kBothSizes) {
    SCOPED_TRACE(s.Name());
    const fs::path shot = ScreenFile("canvas-" + s.Name());
    const HostRun run = Run(ToThePage(s) + Shot(shot) + "quit\n", s);
    EXPECT_EQ(run.status, 0) << run.Log();
    ASSERT_EQ(run.PageRequests("DefaultPage").size(), 1u);
    Picture p;
    ASSERT_TRUE(ReadPng(shot, &p));
    const int top = SkinBars(s).titleHeight;
    // Canvas coordinates start at the top-left of the content area, in pixels at any size.
    EXPECT_EQ(CountColour(p, 10, top + 20, 90, top + 60, kRed), 80 * 40);
    EXPECT_EQ(CountColour(p, 0, top, s.width, top + 20, kRed), 0);
    EXPECT_EQ(CountColour(p, 10, top + 80, 150, top + 81, kGreen), 140);
    EXPECT_GT(CountColour(p, 100, top + 10, 160, top + 50, kWhite), 100);
    EXPECT_GT(CountColour(p, 10, top + 100, 160, top + 125, 0xFFFF00), 20);
  }
}

TEST_F(QuotePages, PanelsShowAndATapOnTheLowerOneOpensItsQuote) {
  AddPage("DefaultPage.page",
          Package("page", std::string("<e>11</e><pageTitle>~{大盘指数}</pageTitle><mi><sh>~{") + kUpper + "}</sh><sz>~{" +
                              kLower + "}</sz><sf>~{演示数据|}</sf></mi>"));
  AddPage("h_quote.page",
          "<package><type>1</type><list><c>h_quote</c><e>2</e><pageTitle>~{行情}</pageTitle>"
          "<listItem><actionCode>A</actionCode><shortLabel>A</shortLabel></listItem></list></package>");
  for (const Screen& s : kBothSizes) {
    SCOPED_TRACE(s.Name());
    const fs::path panels = ScreenFile("panels-" + s.Name());
    const fs::path pressed = ScreenFile("panels-pressed-" + s.Name());
    const int k = s.Scale();
    const int top = SkinBars(s).titleHeight;
    const int h = s.height - 2 * ButtonBarHeight(s) - SkinBars(s).bottomHeight - top - 2;
    const Point lower{20 * k, top + h / 2 + 12 * k};  // inside the lower panel's box
    const HostRun run = Run(ToThePage(s) + Shot(panels) + "down " + std::to_string(lower.x) + " " +
                                std::to_string(lower.y) + "\nidle 2000\n" + Shot(pressed) + "up " +
                                std::to_string(lower.x) + " " + std::to_string(lower.y) + "\n" + WaitForPage() +
                                "quit\n",
                            s);
    EXPECT_EQ(run.status, 0) << run.Log();
    const std::vector<LoggedRequest> quote = run.PageRequests("h_quote");
    ASSERT_EQ(quote.size(), 1u) << run.Log();
    EXPECT_NE(quote[0].target.find("SecuCode=399001"), std::string::npos) << quote[0].target;
    EXPECT_EQ(Count(run.lines, "modal-begin CCustomForm"), 2);

    Picture p;
    ASSERT_TRUE(ReadPng(panels, &p));
    // Both boxes are dark blue (0x000040 as RGB) with red and green prices in them.
    EXPECT_GT(CountColour(p, 0, top, s.width / 2, top + h / 2, 0x000040), 500 * k * k);
    EXPECT_GT(CountColour(p, 0, top + h / 2, s.width / 2, top + h, 0x000040), 500 * k * k);
    EXPECT_GT(CountColour(p, 0, top, s.width / 2, top + h / 2, kRed), 50 * k * k);
    EXPECT_GT(CountColour(p, 0, top + h / 2, s.width / 2, top + h, kGreen), 50 * k * k);
    // Pressed: the lower box is inverted while the pen is down.
    ASSERT_TRUE(ReadPng(pressed, &p));
    EXPECT_EQ(CountColour(p, 0, top + h / 2, s.width / 2, top + h, 0x000040), 0);
    EXPECT_GT(CountColour(p, 0, top + h / 2, s.width / 2, top + h, 0xFFFFBF), 500 * k * k);
  }
}

TEST_F(QuotePages, ASwipeScrollsTheTableByRows) {
  AddPage("DefaultPage.page",
          Package("page", "<e>13</e><pageTitle>~{个股报价}</pageTitle><pt><hd>~{浦发银行|600000|<cr>7.85</cr>|"
                          "<cr>+0.12</cr>|<cr>+1.55%</cr>|<cw>1,234,560</cw>|开盘 7.74|昨收 7.73|}</hd><ld>~{" +
                              TableColumn("买", 30) + "}</ld><rd>~{" + TableColumn("卖", 30) + "}</rd></pt>"));
  for (const Screen& s : kBothSizes) {
    SCOPED_TRACE(s.Name());
    const fs::path before = ScreenFile("table-" + s.Name());
    const fs::path after = ScreenFile("table-swiped-" + s.Name());
    const fs::path back = ScreenFile("table-swiped-back-" + s.Name());
    const int k = s.Scale();
    const Point from{s.width / 2, s.height / 2 + 30 * k};
    const Point up{s.width / 2, s.height / 2 - 30 * k};
    const HostRun run =
        Run(ToThePage(s) + Shot(before) + Drag(from, up) + Drag(from, up) + Shot(after) + Drag(up, from) + Shot(back) +
                "quit\n",
            s);
    EXPECT_EQ(run.status, 0) << run.Log();
    Picture a, b, c;
    ASSERT_TRUE(ReadPng(before, &a));
    ASSERT_TRUE(ReadPng(after, &b));
    ASSERT_TRUE(ReadPng(back, &c));
    const int top = SkinBars(s).titleHeight;
    const int f = CanvasHeight(s);
    // Two rows up: the first row's place now holds what was the third row's.
    int moved = 0;
    int same = 0;
    const int row = (f - top) / 16;  // a strip well inside the first rows, a line high
    for (int y = top + f / 4; y < top + f / 4 + row; ++y) {
      for (int x = 0; x < s.width; ++x) {
        moved += a.Pixel(x, y) != b.Pixel(x, y);
        same += a.Pixel(x, y) != c.Pixel(x, y);
      }
    }
    EXPECT_GT(moved, 50);
    EXPECT_GT(same, 0);  // one row back is not where it started either
    // The header band did not move.
    int header = 0;
    for (int y = top; y < top + 20 * k; ++y)
      for (int x = 0; x < s.width; ++x) header += a.Pixel(x, y) != b.Pixel(x, y);
    EXPECT_EQ(header, 0);
  }
}

TEST_F(QuotePages, TheColumnButtonsOfATurnedScreen) {
  AddPage("DefaultPage.page",
          Package("page", "<e>13</e><pageTitle>~{个股报价}</pageTitle><pt><hd>~{浦发银行|600000|<cr>7.85</cr>|}</hd>"
                          "<ld>~{开盘 <cr>7.74</cr>|最高 <cr>7.88</cr>|最低 <cg>7.70</cg>|昨收 7.73|均价 <cr>7.81</cr>|"
                          "成交量 35.6万手|成交额 2.78亿元|换手率 0.12%|量比 1.05|市盈率 6.25|}</ld><rd>~{" +
                              TableColumn("卖出", 10) + "}</rd></pt>"));
  for (const Screen& s : kBothSizes) {
    SCOPED_TRACE(s.Name());
    const fs::path both = ScreenFile("table-turned-" + s.Name());
    const fs::path right = ScreenFile("table-right-column-" + s.Name());
    const fs::path portrait = ScreenFile("table-turned-back-" + s.Name());
    // The "→" button's place comes from the listing of the first run.
    const HostRun first = Run(ToThePage(s) + "rotate\nidle 5000\nwindows\n" + Shot(both) + "quit\n", s);
    EXPECT_EQ(first.status, 0) << first.Log();
    EXPECT_TRUE(WindowTexts(first.lines, "id=5095") == std::vector<std::string>{"→"}) << first.Log();
    const std::optional<Rect> arrow = ControlRect(first.lines, 5095);
    ASSERT_TRUE(arrow.has_value());

    const HostRun run = Run(ToThePage(s) + "rotate\nidle 5000\n" + Tap(arrow->Centre()) + "idle 5000\nwindows\n" +
                                Shot(right) + "rotate\nidle 5000\nwindows\n" + Shot(portrait) + "quit\n",
                            s);
    EXPECT_EQ(run.status, 0) << run.Log();
    // Split the listing at the second turn.
    std::vector<std::string> turned, back;
    bool second = false;
    for (const std::string& line : run.lines) {
      if (line.find("window ") == 0 && line.find("CCustomForm") != std::string::npos && !turned.empty() &&
          line.find(std::to_string(s.height) + "x" + std::to_string(s.width)) == std::string::npos) {
        second = true;
      }
      (second ? back : turned).push_back(line);
    }
    ASSERT_FALSE(back.empty()) << run.Log();
    EXPECT_TRUE(WindowTexts(turned, "id=5096") == std::vector<std::string>{"←"}) << run.Log();
    EXPECT_TRUE(WindowTexts(turned, "id=5095").empty());
    // Portrait again: no column button at all, and both columns are shown.
    EXPECT_TRUE(WindowTexts(back, "id=5096").empty()) << run.Log();
    EXPECT_TRUE(WindowTexts(back, "id=5095").empty());
    Picture p;
    ASSERT_TRUE(ReadPng(portrait, &p));
    EXPECT_EQ(p.width, s.width);
    const int top = SkinBars(s).titleHeight;
    EXPECT_GT(CountColour(p, 0, top + 40 * s.Scale(), s.width / 2, top + CanvasHeight(s), kRed), 20);
    EXPECT_GT(CountColour(p, s.width / 2, top + 40 * s.Scale(), s.width, top + CanvasHeight(s), kRed), 20);
  }
}

// Rows and groups of ink of one colour: maximal runs of rows (or columns) holding the colour,
// runs with at most `gap` rows (columns) between them counting as one.
int Runs(const Picture& p, int left, int top, int right, int bottom, unsigned colour, bool rows, int gap) {
  int runs = 0, last = -2 - gap;
  const int from = rows ? top : left, to = rows ? bottom : right;
  for (int i = from; i < to; ++i) {
    const bool inked = rows ? CountColour(p, left, i, right, i + 1, colour) > 0 : CountColour(p, i, top, i + 1, bottom, colour) > 0;
    if (!inked) continue;
    if (i - last - 1 > gap) ++runs;
    last = i;
  }
  return runs;
}

// The quote table of a phone that starts turned: the left column's second group of five (in
// yellow here) shows its values beside the right column, and swipes bring the buy side (in
// green, after the ten sell prices) up, two groups of five, until its last cell is shown.
TEST_F(QuotePages, ALandscapeTableShowsEveryValueAndSwipesReachTheBuySide) {
  std::string sell, buy;
  const char* const numbers[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
  for (int k = 10; k >= 1; --k) sell += std::string("卖") + numbers[k - 1] + " <cr>7.9" + std::to_string(k - 1) + "</cr> " + std::to_string(100 * k) + "|";
  for (int k = 1; k <= 10; ++k) buy += std::string("买") + numbers[k - 1] + " <cg>7.8" + std::to_string(k - 1) + "</cg> " + std::to_string(110 * k) + "|";
  AddPage("DefaultPage.page",
          Package("page", "<e>13</e><pageTitle>~{个股报价}</pageTitle><pt><hd>~{浦发银行|600000|<cr>7.85</cr>|}</hd>"
                          "<ld>~{开盘 <cr>7.74</cr>|最高 <cr>7.88</cr>|最低 <cr>7.70</cr>|昨收 7.73|均价 <cr>7.81</cr>|"
                          "成交量 <cy>35.6万手</cy>|成交额 <cy>2.78亿元</cy>|换手率 <cy>0.12%</cy>|量比 <cy>1.05</cy>|"
                          "市盈率 <cy>6.25</cy>|涨停 <cr>8.50</cr>|跌停 <cr>6.96</cr>|}</ld><rd>~{" + sell + buy + "}</rd></pt>"));
  constexpr unsigned kYellow = 0xFFFF00;
  for (const Screen& s : {kQvgaLandscape, kVgaLandscape}) {
    SCOPED_TRACE(s.Name());
    const fs::path opened = ScreenFile("landscape-table-" + s.Name());
    const fs::path scrolled = ScreenFile("landscape-table-buy-side-" + s.Name());
    const fs::path further = ScreenFile("landscape-table-last-" + s.Name());
    const int k = s.Scale();
    const Point from{s.width / 2, s.height / 2 + 30 * k};
    const Point up{s.width / 2, s.height / 2 - 30 * k};
    std::string swipes;
    for (int i = 0; i < 10; ++i) swipes += Drag(from, up);
    const HostRun run =
        Run(ToThePage(s) + Shot(opened) + swipes + Shot(scrolled) + Drag(from, up) + Shot(further) + "quit\n", s);
    EXPECT_EQ(run.status, 0) << run.Log();
    Picture a, b, c;
    ASSERT_TRUE(ReadPng(opened, &a));
    ASSERT_TRUE(ReadPng(scrolled, &b));
    ASSERT_TRUE(ReadPng(further, &c));
    ASSERT_EQ(a.width, s.width);
    const int top = SkinBars(s).titleHeight;
    const int bottom = top + CanvasHeight(s);
    // The five values of the second group, one to a row, and none of the buy side yet.
    EXPECT_EQ(Runs(a, 0, top, s.width, bottom, kYellow, true, 0), 5);
    EXPECT_EQ(CountColour(a, 0, top, s.width, bottom, kGreen), 0);
    // Ten swipes later the ten buy prices: five rows of two groups.
    EXPECT_EQ(Runs(b, 0, top, s.width, bottom, kGreen, true, 0), 5);
    EXPECT_EQ(Runs(b, 0, top, s.width, bottom, kGreen, false, 12 * k), 2);
    // The last cell is shown: a further swipe changes nothing.
    int changed = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < s.width; ++x) changed += b.Pixel(x, y) != c.Pixel(x, y);
    EXPECT_EQ(changed, 0);
  }
}

TEST_F(QuotePages, TheVersionPage) {
  AddPage("DefaultPage.page", Package("page", "<e>20</e><pageTitle>~{版本信息}</pageTitle>"));
  for (const Screen& s : kBothSizes) {
    SCOPED_TRACE(s.Name());
    const fs::path shot = ScreenFile("version-" + s.Name());
    const HostRun run = Run(ToThePage(s) + Shot(shot) + "quit\n", s);
    EXPECT_EQ(run.status, 0) << run.Log();
    int w = 0, h = 0;
    ASSERT_TRUE(SkinImageSize(s, "bmp_edition_new.png", &w, &h));
    Picture p;
    ASSERT_TRUE(ReadPng(shot, &p));
    const int top = SkinBars(s).titleHeight + 20;
    const int left = (s.width - w) / 2;
    // The picture, centred, and white lines of text under it.
    EXPECT_GT(p.Lit(left, top, left + w, top + h), w * h / 2);
    EXPECT_EQ(p.Lit(0, top, left, top + h), 0);
    EXPECT_GT(CountColour(p, 0, top + h + 10, s.width, top + h + 10 + 60 * s.Scale(), kWhite), 100 * s.Scale());
  }
}

}  // namespace
