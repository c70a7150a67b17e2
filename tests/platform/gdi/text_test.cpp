// Fonts, measuring and DrawText on memory DCs.
#include <string>
#include <vector>

#include "tests/platform/gdi/gdi_test_util.h"

namespace quilla::gdi::testing {
namespace {

class TextTest : public MemoryDcTest {
 protected:
  void SetUp() override {
    SetScreenDpi(96);
    Make(240, 120);
  }
  void TearDown() override {
    MemoryDcTest::TearDown();
    SetScreenDpi(96);
  }
  CSize Calc(const char16_t* text, UINT flags, int width = 0) {
    RECT r{0, 0, width, 0};
    DrawText(dc_, text, -1, &r, flags | DT_CALCRECT);
    return CSize(r.right - r.left, r.bottom - r.top);
  }
  HFONT Font(LONG height, LONG width = 0, LONG weight = FW_NORMAL, const char16_t* face = u"") {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfWeight = weight;
    for (int i = 0; face[i] != 0; ++i) lf.lfFaceName[i] = face[i];
    return CreateFontIndirect(&lf);
  }
  int InkCount() const {
    int n = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) n += Pixel(x, y) != RGB(255, 255, 255);
    return n;
  }
};

TEST_F(TextTest, HeightsFollowTheScreenDpi) {
  // The system font is 9 points: its em follows the dpi, its cell adds the face's leading.
  struct Case {
    int dpi;
    int em;
    int height;
  } cases[] = {{96, 12, 16}, {192, 24, 30}};
  for (const auto& c : cases) {
    SetScreenDpi(c.dpi);
    HDC dc = CreateCompatibleDC(nullptr);  // a new DC with the system font
    for (const char16_t* text : {u"中", u"测试数据W"}) {
      RECT r{0, 0, 0, 0};
      DrawText(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE);
      EXPECT_EQ(r.bottom - r.top, c.height) << c.dpi;
      EXPECT_GT(r.right, 0);
    }
    RECT r{0, 0, 0, 0};
    DrawText(dc, u"中", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.right, c.em) << "a CJK character is one em wide";
    DeleteDC(dc);
  }
}

TEST_F(TextTest, DialogFontSharesTheSystemFontsMetrics) {
  for (int dpi : {96, 192}) {
    SetScreenDpi(dpi);
    HDC dc = CreateCompatibleDC(nullptr);
    SIZE system{}, dialog{};
    GetTextExtentPoint32(dc, u"测试数据W", 5, &system);
    CFont font;
    font.CreatePointFont(90, u"宋体");
    HGDIOBJ old = SelectObject(dc, font);
    GetTextExtentPoint32(dc, u"测试数据W", 5, &dialog);
    EXPECT_EQ(system.cx, dialog.cx) << dpi;
    EXPECT_EQ(system.cy, dialog.cy) << dpi;
    LOGFONT lf{};
    font.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, dpi == 96 ? -12 : -24);
    EXPECT_EQ(lf.lfFaceName[0], u'宋');
    SelectObject(dc, old);
    DeleteDC(dc);
  }
}

TEST_F(TextTest, NegativeAndPositiveHeightsAndAnEmptyFace) {
  // A positive height is the cell (ascent plus descent, internal leading included); a negative
  // one the character height, the em, which the face's leading makes shorter than the cell.
  struct Case {
    LONG lfHeight;
    int cell;  // 0: taller than the em
    int em;    // 0: shorter than the cell
  } cases[] = {{16, 16, 0}, {-16, 0, 16}, {12, 12, 0}, {-12, 0, 12}, {30, 30, 0}, {-24, 0, 24}};
  for (const auto& c : cases) {
    HFONT f = Font(c.lfHeight);
    HGDIOBJ old = SelectObject(dc_, f);
    TEXTMETRIC tm{};
    GetTextMetrics(dc_, &tm);
    const int em = tm.tmHeight - tm.tmInternalLeading;
    if (c.cell != 0) {
      EXPECT_EQ(tm.tmHeight, c.cell) << c.lfHeight;
      EXPECT_LT(em, c.cell) << c.lfHeight;
      EXPECT_GT(tm.tmInternalLeading, 0) << c.lfHeight;
    } else {
      EXPECT_EQ(em, c.em) << c.lfHeight;
      EXPECT_GT(tm.tmHeight, c.em) << c.lfHeight;
    }
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight) << c.lfHeight;
    EXPECT_GT(tm.tmAscent, tm.tmInternalLeading) << c.lfHeight;
    EXPECT_EQ(Calc(u"中", DT_SINGLELINE).cy, tm.tmHeight) << c.lfHeight;
    EXPECT_EQ(Calc(u"中", DT_SINGLELINE).cx, em) << c.lfHeight << ": a CJK character is one em wide";
    SelectObject(dc_, old);
    DeleteObject(f);
  }
}

TEST_F(TextTest, CalcRectCoversWhatDrawTextDraws) {
  const char16_t* texts[] = {u"中", u"测试数据W", u"Quilla 123", u"↑↓←→▲▼", u"！：，？万亿%+-", u"<--"};
  // The DC keeps the stock system font, which follows the dpi.
  for (int dpi : {96, 192}) {
    SetScreenDpi(dpi);
    for (const char16_t* text : texts) {
      Clear(RGB(255, 255, 255));
      RECT r{5, 5, 5, 5};
      DrawText(dc_, text, -1, &r, DT_CALCRECT | DT_SINGLELINE);
      EXPECT_EQ(r.bottom - r.top, dpi == 96 ? 16 : 30);
      RECT draw{5, 5, width_, height_};
      DrawText(dc_, text, -1, &draw, DT_SINGLELINE | DT_NOPREFIX);
      RECT ink = Ink();
      EXPECT_GT(ink.right, ink.left) << dpi;
      EXPECT_GE(ink.left, r.left) << dpi;
      EXPECT_GE(ink.top, r.top) << dpi;
      EXPECT_LE(ink.right, r.right) << dpi;
      EXPECT_LE(ink.bottom, r.bottom) << dpi;
    }
  }
}

TEST_F(TextTest, WordBreakBetweenCjkCharacters) {
  // Eight ideographs of 12 px in 40 px: three to a line, 16 px apart.
  const CSize s = Calc(u"测试数据测试数据", DT_WORDBREAK, 40);
  EXPECT_EQ(s.cy, 48);
  EXPECT_EQ(s.cx, 36);
  auto lines = LayoutText(dc_, u"测试数据测试数据", 40, true, false);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].start, 6);
  EXPECT_EQ(lines[2].length, 2);
  // Latin text next to CJK breaks there too.
  lines = LayoutText(dc_, u"ab数据", 30, true, false);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].start, 3);
}

TEST_F(TextTest, WrappedCalcRectCoversTheWrappedDrawing) {
  const char16_t* text = u"沪深两市今日震荡走高, volume rose 12.5% 成交量明显放大";
  for (UINT align : {DT_LEFT, DT_CENTER, DT_RIGHT}) {
    Clear(RGB(255, 255, 255));
    RECT calc{10, 10, 110, 10};
    const int h = DrawText(dc_, text, -1, &calc, DT_CALCRECT | DT_WORDBREAK | align);
    EXPECT_EQ(h, calc.bottom - calc.top);
    EXPECT_GT(h, 12);
    EXPECT_LE(calc.right, 110);
    RECT draw = calc;
    DrawText(dc_, text, -1, &draw, DT_WORDBREAK | align);
    RECT ink = Ink();
    EXPECT_GE(ink.left, calc.left);
    EXPECT_LE(ink.right, calc.right);
    EXPECT_GE(ink.top, calc.top);
    EXPECT_LE(ink.bottom, calc.bottom);
    EXPECT_EQ(LineHeight(dc_) * static_cast<int>(LayoutText(dc_, text, 100, true, false).size()), h);
  }
}

TEST_F(TextTest, WordBreakAtBlanksDropsTheBlank) {
  SIZE ab{};
  GetTextExtentPoint32(dc_, u"ab", 2, &ab);
  auto lines = LayoutText(dc_, u"ab cd", ab.cx + 1, true, false);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].length, 2);
  EXPECT_EQ(lines[0].width, ab.cx);
  EXPECT_EQ(lines[1].start, 3);
  EXPECT_EQ(lines[1].length, 2);
  // A whole line that fits stays one line.
  EXPECT_EQ(LayoutText(dc_, u"ab cd", 500, true, false).size(), 1u);
}

TEST_F(TextTest, WordLongerThanTheLineBreaksInside) {
  const std::u16string word = u"abcdefghijklmnopqrstuvwxyz";
  auto lines = LayoutText(dc_, word, 40, true, false);
  ASSERT_GT(lines.size(), 1u);
  int total = 0;
  for (const auto& l : lines) {
    EXPECT_LE(l.width, 40);
    EXPECT_GT(l.length, 0);
    total += l.length;
  }
  EXPECT_EQ(total, 26);
  // A width smaller than one character still puts one character on each line.
  lines = LayoutText(dc_, u"中文", 0, true, false);
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_EQ(Calc(u"abc", DT_WORDBREAK, 0).cy, 48);
}

TEST_F(TextTest, LineEnds) {
  struct Case {
    const char16_t* text;
    UINT flags;
    int lines;
  } cases[] = {
      {u"a\r\nb\nc\rd", 0, 4},
      {u"a\r\nb\nc\rd", DT_SINGLELINE, 1},
      {u"a\r\nb\nc", DT_SINGLELINE | DT_WORDBREAK, 1},
      {u"abc\r\n", 0, 1},
      {u"a\r\n\r\nb", 0, 3},
      {u"a\r\n\r\nb", DT_WORDBREAK, 3},
      {u"", 0, 0},
      {u"", DT_SINGLELINE, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Calc(c.text, c.flags, 200).cy, 16 * c.lines) << static_cast<int>(c.flags);
  // Without DT_WORDBREAK the lines keep their width: the widest counts.
  SIZE longest{};
  GetTextExtentPoint32(dc_, u"bbbb", 4, &longest);
  EXPECT_EQ(Calc(u"a\r\nbbbb\r\ncc", DT_BOTTOM, 0).cx, longest.cx);
}

TEST_F(TextTest, CondensedWidthAndBold) {
  HFONT normal = Font(-12);
  HFONT narrow = Font(-12, 3);
  HFONT bold = Font(-12, 0, FW_BOLD);
  SelectObject(dc_, normal);
  const CSize n = Calc(u"中0123", DT_SINGLELINE);
  RECT r{2, 2, 200, 40};
  DrawText(dc_, u"测试", -1, &r, DT_SINGLELINE);
  const int normalInk = InkCount();
  SelectObject(dc_, narrow);
  const CSize c = Calc(u"中0123", DT_SINGLELINE);
  EXPECT_EQ(Calc(u"中", DT_SINGLELINE).cx, 6);
  EXPECT_LT(c.cx, n.cx);
  EXPECT_EQ(c.cy, n.cy);
  TEXTMETRIC tm{};
  GetTextMetrics(dc_, &tm);
  EXPECT_EQ(tm.tmAveCharWidth, 3);
  SelectObject(dc_, bold);
  Clear(RGB(255, 255, 255));
  DrawText(dc_, u"测试", -1, &r, DT_SINGLELINE);
  EXPECT_GT(InkCount(), normalInk);
  SelectObject(dc_, GetStockObject(SYSTEM_FONT));
  DeleteObject(normal);
  DeleteObject(narrow);
  DeleteObject(bold);
}

TEST_F(TextTest, NeededGlyphsAreInTheFont) {
  // Every glyph draws something of its own (a missing glyph would draw the same box).
  const std::u16string chars = u"中万亿！：，？↑↓←→▲▼%+-<A0";
  std::vector<std::string> pictures;
  for (char16_t ch : chars) {
    Clear(RGB(255, 255, 255));
    RECT r{0, 0, 40, 20};
    DrawText(dc_, std::u16string(1, ch).c_str(), 1, &r, DT_SINGLELINE | DT_NOPREFIX);
    const std::string picture = Art(0, 0, 14, 14);
    EXPECT_NE(picture.find('#'), std::string::npos) << static_cast<int>(ch);
    for (const std::string& other : pictures) EXPECT_NE(picture, other) << static_cast<int>(ch);
    pictures.push_back(picture);
  }
}

TEST_F(TextTest, NoGlyphMeasuresZeroWide) {
  for (const char16_t* t : {u"大", u"...", u"\uE000", u" ", u"→"}) EXPECT_GT(Calc(t, DT_SINGLELINE).cx, 0);
}

TEST_F(TextTest, Alignment) {
  struct Case {
    const char* name;
    UINT flags;
  } cases[] = {{"left", DT_SINGLELINE | DT_LEFT},     {"center", DT_SINGLELINE | DT_CENTER},
               {"right", DT_SINGLELINE | DT_RIGHT},   {"vcenter", DT_SINGLELINE | DT_VCENTER | DT_CENTER},
               {"bottom", DT_SINGLELINE | DT_BOTTOM | DT_RIGHT}};
  const RECT box{20, 10, 120, 50};
  const int w = Calc(u"中中", DT_SINGLELINE).cx;
  for (const auto& c : cases) {
    Clear(RGB(255, 255, 255));
    RECT r = box;
    DrawText(dc_, u"中中", -1, &r, c.flags);
    RECT ink = Ink();
    int x = box.left, y = box.top;
    if (c.flags & DT_CENTER) x = box.left + (100 - w) / 2;
    if (c.flags & DT_RIGHT) x = box.right - w;
    if (c.flags & DT_VCENTER) y = box.top + (40 - 16) / 2;
    if (c.flags & DT_BOTTOM) y = box.bottom - 16;
    EXPECT_GE(ink.left, x) << c.name;
    EXPECT_LE(ink.right, x + w) << c.name;
    EXPECT_GE(ink.top, y) << c.name;
    EXPECT_LE(ink.bottom, y + 16) << c.name;
    EXPECT_LE(ink.left - x, 3) << c.name;
  }
}

TEST_F(TextTest, OutputClipsToTheRectangle) {
  RECT r{10, 10, 30, 22};
  DrawText(dc_, u"测试数据测试数据", -1, &r, DT_SINGLELINE);
  RECT ink = Ink();
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 30);
  EXPECT_LE(ink.bottom, 22);
  EXPECT_GT(ink.right, ink.left);
  // Text starting at negative x and below its box (a ticker, a scrolling splash).
  Clear(RGB(255, 255, 255));
  RECT left{-30, 0, 30, 12};
  DrawText(dc_, u"测试数据测试数据", -1, &left, DT_SINGLELINE);
  EXPECT_LE(Ink().right, 30);
  Clear(RGB(255, 255, 255));
  RECT low{0, 50, 100, 60};
  RECT shifted{0, 55, 100, 200};
  (void)shifted;
  DrawText(dc_, u"中", -1, &low, DT_SINGLELINE | DT_BOTTOM);
  EXPECT_GE(Ink().top, 50);
  EXPECT_LE(Ink().bottom, 60);
}

TEST_F(TextTest, BackgroundModes) {
  SetBkColor(dc_, RGB(0, 0, 255));
  RECT r{0, 0, 100, 40};
  DrawText(dc_, u"a", -1, &r, DT_SINGLELINE);
  EXPECT_EQ(Pixel(0, 11), RGB(0, 0, 255));  // the cell is filled
  EXPECT_EQ(Pixel(50, 5), RGB(255, 255, 255));  // not the whole rectangle
  Clear(RGB(255, 255, 255));
  SetBkMode(dc_, TRANSPARENT);
  DrawText(dc_, u"a", -1, &r, DT_SINGLELINE);
  EXPECT_EQ(Pixel(0, 11), RGB(255, 255, 255));
  SetTextColor(dc_, RGB(255, 0, 0));
  DrawText(dc_, u"中", -1, &r, DT_SINGLELINE);
  bool red = false;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) red = red || Pixel(x, y) == RGB(255, 0, 0);
  EXPECT_TRUE(red);
}

TEST_F(TextTest, ExtentMatchesCalcRectAndPrefixes) {
  SIZE s{};
  GetTextExtentPoint32(dc_, u"确 定", 3, &s);
  EXPECT_EQ(s.cx, Calc(u"确 定", DT_SINGLELINE).cx);
  EXPECT_EQ(s.cy, 16);
  CDC* cdc = CDC::FromHandle(dc_);
  EXPECT_EQ(cdc->GetTextExtent(CString(u"确定")).cx, 24);
  EXPECT_EQ(Calc(u"&A", DT_SINGLELINE).cx, Calc(u"A", DT_SINGLELINE).cx);
  EXPECT_EQ(Calc(u"&&", DT_SINGLELINE).cx, Calc(u"&", DT_SINGLELINE | DT_NOPREFIX).cx);
  EXPECT_GT(Calc(u"&A", DT_SINGLELINE | DT_NOPREFIX).cx, Calc(u"A", DT_SINGLELINE).cx);
}

TEST_F(TextTest, TextOutDrawsAtTheCellCorner) {
  SetBkMode(dc_, TRANSPARENT);
  TextOut(dc_, 30, 20, u"中", 1);
  RECT ink = Ink();
  EXPECT_GE(ink.left, 30);
  EXPECT_GE(ink.top, 20);
  EXPECT_LE(ink.right, 42);
  EXPECT_LE(ink.bottom, 36);
}

}  // namespace
}  // namespace quilla::gdi::testing
