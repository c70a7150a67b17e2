// Canvas drawing commands on a memory DC: the exact pixels of every command letter, point
// lists, cut-short and malformed strings, colours through ParseColor, the one-pixel frame, and
// a canvas page painted below the title bar.
#include "forms/canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "custom_form_fixture.h"

namespace {

using formtest::MemoryCanvas;
using formtest::U;

constexpr COLORREF RED = 0x0000FF;
constexpr COLORREF GREEN = 0x00FF00;
constexpr COLORREF BLUE = 0xFF0000;
constexpr COLORREF WHITE = 0xFFFFFF;
constexpr COLORREF EMPTY_FIELD_COLOUR = 0xF7E300;

std::string Show(const std::vector<std::string>& rows) {
  std::string out;
  for (const std::string& r : rows) out += "\n" + r;
  return out;
}

TEST(ParseColorTest, HashPairsDecimalAndEmpty) {
  struct Case {
    const char* text;
    COLORREF colour;
  } cases[] = {
      {"#FF0000", RED},         {"255", RED},           {"#00FF00", GREEN},
      {"#0000ff", BLUE},        {"", EMPTY_FIELD_COLOUR}, {"16711680", BLUE},
      {"#123456", 0x563412},    {"#12", 0x000012},      {"#1", 0x000001},
      {"#", 0},                 {"#FFFFF", 0x0FFFFF},   {"#GG00FF", 0xFF0000},
      {"#F0G0", 0x0000F0},      {"black", 0},           {" 42xyz", 42},
      {"99999999999999", 0x7FFFFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseColor(U(c.text)), c.colour) << '"' << c.text << '"';
}

TEST(DrawFrameRectTest, FourOnePixelStrips) {
  MemoryCanvas canvas(8, 6);
  CBrush brush(WHITE);
  const CRect r(1, 1, 6, 5);
  EXPECT_TRUE(DrawFrameRect(canvas.dc(), &r, &brush));
  const std::vector<std::string> expected = {
      "........",  //
      ".#####..",  //
      ".#...#..",  //
      ".#...#..",  //
      ".#####..",  //
      "........",
  };
  EXPECT_EQ(canvas.Footprint(WHITE), expected) << Show(canvas.Footprint(WHITE));
  CBrush none;  // no brush behind it: the first strip fails
  EXPECT_FALSE(DrawFrameRect(canvas.dc(), &r, &none));
}

// Every command letter, with the exact pixels it leaves in its colour on an 8 x 6 canvas.
TEST(CanvasCommandsTest, PixelFootprints) {
  struct Case {
    const char* name;
    const char* commands;
    COLORREF colour;
    std::vector<std::string> pixels;
  } cases[] = {
      {"C fills left, top to right, bottom (fields left, right, bottom, top); its text is not drawn",
       "C#FF0000,label,1,4,3,0;",
       RED,
       {".###....", ".###....", ".###....", "........", "........", "........"}},
      {"two fills of the same colour both fill",
       "C#FF0000,,0,2,1,0;C#FF0000,,5,7,2,0;",
       RED,
       {"##...##.", ".....##.", "........", "........", "........", "........"}},
      {"B fills x, y, w, h",
       "B255,2,1,3,2;",
       RED,
       {"........", "..###...", "..###...", "........", "........", "........"}},
      {"G leaves out the end point",
       "G#00FF00,1,1,5,1;",
       GREEN,
       {"........", ".####...", "........", "........", "........", "........"}},
      {"L with one point is one dot",
       "L#FFFFFF,3,4;",
       WHITE,
       {"........", "........", "........", "........", "...#....", "........"}},
      {"L runs through its points",
       "L#FFFFFF,1,1;4,1;4,4;",
       WHITE,
       {"........", ".####...", "....#...", "....#...", "........", "........"}},
      {"H with dir 0: vertical bars from the base line",
       "H#FFFFFF,5,0;1,2;3,4;",
       WHITE,
       {"........", "........", "........", ".#......", ".#......", ".#.#...."}},
      {"H with another dir: horizontal bars from the base line",
       "H#FFFFFF,1,1;4,0;6,3;",
       WHITE,
       {".###....", "........", "........", ".#####..", "........", "........"}},
      {"an empty colour field is 0xF7E300",
       "C,,0,1,1,0;",
       EMPTY_FIELD_COLOUR,
       {"#.......", "........", "........", "........", "........", "........"}},
      {"A draws nothing and is read without a colour",
       "A12;C#FF0000,,7,8,6,5;",
       RED,
       {"........", "........", "........", "........", "........", ".......#"}},
      {"an unknown letter takes a colour and four fields",
       "Z#FF0000,0,0,8,6;C#FF0000,,0,1,1,0;",
       RED,
       {"#.......", "........", "........", "........", "........", "........"}},
      {"a point list stops at the next command letter",
       "L#FFFFFF,0,0;2,0;G#FFFFFF,0,5,3,5;",
       WHITE,
       {"##......", "........", "........", "........", "........", "###....."}},
      {"a last command without its ';' is not drawn",
       "C#FF0000,,0,1,1,0;C#FF0000,,2,3,3,2",
       RED,
       {"#.......", "........", "........", "........", "........", "........"}},
      {"a point cut short ends the string after the complete points",
       "L#FFFFFF,0,2;3,2;6,",
       WHITE,
       {"........", "........", "###.....", "........", "........", "........"}},
      {"a colour field without its ',' ends the string",
       "C#FF0000,,0,1,1,0;C#FF0000",
       RED,
       {"#.......", "........", "........", "........", "........", "........"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryCanvas canvas(8, 6);
    canvas::RunCommands(canvas.dc(), U(c.commands));
    EXPECT_EQ(canvas.Footprint(c.colour), c.pixels) << Show(canvas.Footprint(c.colour));
  }
}

// The outlines of round rectangles and ellipses: O and M fill with the colour, P and N leave the
// inside as it was; all four cover exactly (x, y, x + w, y + h).
TEST(CanvasCommandsTest, RoundRectAndEllipseOutlinesAndFills) {
  struct Case {
    const char* commands;
    std::vector<std::string> pixels;
  } cases[] = {
      {"P#FFFFFF,1,1,8,6,4,4;",
       {"..........", "..######..", ".#......#.", ".#......#.", ".#......#.", ".#......#.", "..######..",
        ".........."}},
      {"O#FFFFFF,1,1,8,6,4,4;",
       {"..........", "..######..", ".########.", ".########.", ".########.", ".########.", "..######..",
        ".........."}},
      {"N#FFFFFF,1,1,8,6;",
       {"..........", "...####...", "..#....#..", ".#......#.", ".#......#.", "..#....#..", "...####...",
        ".........."}},
      {"M#FFFFFF,1,1,8,6;",
       {"..........", "...####...", "..######..", ".########.", ".########.", "..######..", "...####...",
        ".........."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands);
    MemoryCanvas canvas(10, 8);
    canvas::RunCommands(canvas.dc(), U(c.commands));
    EXPECT_EQ(canvas.Footprint(WHITE), c.pixels) << Show(canvas.Footprint(WHITE));
  }
}

TEST(CanvasCommandsTest, TextIsDrawnInItsColourAboveItsPoint) {
  MemoryCanvas canvas(200, 60);
  canvas::RunCommands(canvas.dc(), U("E#FF0000,中文 Ab,20,30,7;"));
  // Single line, bottom-aligned in (20, 20, 170, 45), transparent: only red on black.
  const std::vector<std::string> red = canvas.Footprint(RED);
  int top = 60, bottom = 0, left = 200;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (red[y][x] != '#') continue;
      if (y < top) top = y;
      if (y > bottom) bottom = y;
      if (x < left) left = x;
    }
  }
  ASSERT_GT(canvas.Count(RED), 20);
  EXPECT_GE(left, 20);
  EXPECT_GE(top, 20);
  EXPECT_LT(bottom, 45);
  EXPECT_GE(bottom, 38);  // down at the bottom of its box, not at its top
}

// Text from a server may be anything: huge and negative numbers, long digit strings, points
// without end; nothing overflows, and every string ends.
TEST(CanvasCommandsTest, HostileNumbersAndEndlessLists) {
  struct Case {
    const char* commands;
    int lit;  // pixels not black afterwards, -1 for "some"
  } cases[] = {
      {"C#FF0000,,-99999999999999999999,99999999999999999999,99999999999999999999,-9999999999999;", 16 * 12},
      {"B#FF0000,2147483647,2147483647,2147483647,2147483647;", 0},
      {"B#FF0000,-2147483648,-2147483648,-2147483648,-2147483648;", 0},
      {"O#FF0000,2147483600,0,2147483647,2147483647,2147483647,-2147483648;", 0},
      {"M#FF0000,-2147483648,-2147483648,2147483647,2147483647;", 0},
      {"M#FF0000,-1000000000,-1000000000,2147483647,2147483647;", 16 * 12},
      {"E#FF0000,x,2147483647,2147483647,0;", 0},
      {"L#FF0000,2147483647,0;", 0},
      {"G#FF0000,-2147483648,3,2147483647,3;", 16},
      {"H#FF0000,2147483647,1;0,0;", -1},
      {";;;;,,,,", 0},
      {"AAAAAAA", 0},
      {"L#FF0000,1,1;2", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands);
    MemoryCanvas canvas(16, 12);
    canvas::RunCommands(canvas.dc(), U(c.commands));
    if (c.lit >= 0) {
      EXPECT_EQ(canvas.Lit(), c.lit);
    } else {
      EXPECT_GT(canvas.Lit(), 0);
    }
  }
  // A point list of any length.
  std::string points = "L#FFFFFF,0,0;";
  for (int i = 0; i < 20000; ++i) points += std::to_string(i % 16) + "," + std::to_string(i % 12) + ";";
  MemoryCanvas canvas(16, 12);
  canvas::RunCommands(canvas.dc(), U(points.c_str()));
  EXPECT_GT(canvas.Count(WHITE), 12);
}

// A record's canvas is cleared and copied over the area given, without its last rows.
TEST(CanvasRecordTest, ClearedCanvasCopiedToItsPlace) {
  MemoryCanvas target(12, 12);
  target.dc()->FillSolidRect(0, 0, 12, 12, WHITE);
  CMemoryDC dc;
  canvas::PaintRecord(target.dc(), &dc, 10, 8, 2, 6, U("C#FF0000,,0,2,10,0;"));
  EXPECT_EQ(dc.GetSafeHdc(), nullptr);  // released again
  const std::vector<std::string> white = target.Footprint(WHITE);
  const std::vector<std::string> red = target.Footprint(RED);
  EXPECT_EQ(white[1], "############");
  EXPECT_EQ(white[2], "..........##");  // the canvas starts black, not with what was there
  EXPECT_EQ(red[2], "##..........");
  EXPECT_EQ(red[7], "##..........");
  EXPECT_EQ(white[8], "############");  // six rows copied
  // Without area nothing is drawn at all.
  for (const auto& size : {std::pair{0, 8}, std::pair{10, 0}, std::pair{-5, 8}, std::pair{10, -60}}) {
    canvas::PaintRecord(target.dc(), &dc, size.first, size.second, 0, 12, U("C#FF0000,,0,99,99,0;"));
    EXPECT_EQ(target.Count(RED), 12) << size.first << "x" << size.second;
  }
}

// ---- The canvas page in its form ------------------------------------------------------------

class CanvasPageTest : public formtest::FormWindowTest {
 protected:
  static CDrawPage* CanvasPage(const std::vector<const char*>& records) {
    auto* page = new CDrawPage(U("CANVAS"));
    page->pageType = 1;
    page->title = U("分时");
    page->drawDataCount = static_cast<int>(records.size());
    page->drawData = new CDrawData[records.size()];
    for (size_t i = 0; i < records.size(); ++i) page->drawData[i].data = U(records[i]);
    page->AddAction(U("START"), U("返回"));
    return page;
  }
};

TEST_F(CanvasPageTest, RecordsCoverTheContentAreaInOrder) {
  for (const auto& size : {std::pair{240, 320}, std::pair{480, 640}, std::pair{320, 240}}) {
    SCOPED_TRACE(testing::Message() << size.first << "x" << size.second);
    Screen(size.first, size.second);
    const int w = size.first;
    const CRect screen(0, 0, w, size.second);

    // One record: the canvas spans the content area above the action-button bar.
    Open(CanvasPage({"C#FF0000,,0,2000,2000,0;"}));
    const int top = form_->m_titleBarHeight;
    const int bottom = size.second - form_->m_bottomBarHeight - form_->m_buttonBarHeight;
    const CRect content(0, top, w, bottom);
    EXPECT_EQ(formstest::CountPixels(screen, RED), content.Width() * content.Height());
    EXPECT_EQ(formstest::CountPixels(content, RED), content.Width() * content.Height());

    // Two records: the second one's new canvas, black where it draws nothing, covers the first.
    Open(CanvasPage({"C#FF0000,,0,2000,2000,0;", "C#00FF00,,0,10,10,0;"}));
    form_->Invalidate();  // drawn again on every painting
    formstest::Pump();
    EXPECT_EQ(formstest::CountPixels(screen, RED), 0);
    EXPECT_EQ(formstest::CountPixels(CRect(0, top, 10, top + 10), GREEN), 100);
    EXPECT_EQ(formstest::CountPixels(content, 0), content.Width() * content.Height() - 100);
  }
}

}  // namespace
