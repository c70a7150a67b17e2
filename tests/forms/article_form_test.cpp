// The article form: the body's colour tags, the piecewise wrap against a wrap of the whole
// text, the sheet's geometry, the scroll range and steps, drags, the turn of the screen, bodies
// of any length, and the sheet at both screen sizes.
#include "forms/article_form.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "custom_form_fixture.h"

namespace {

using formtest::U;
using formtest::Utf8;

// ---- Body preparation -----------------------------------------------------------------------

TEST(ArticleRulesTest, PrepareBodyRemovesTheColourTagsOnly) {
  struct Case {
    const char16_t* body;
    const char16_t* prepared;
  } cases[] = {
      {u"今日<cr>储能</cr>板块走强", u"今日储能板块走强"},
      {u"<cr>a</cr><cg>b</cg><cy>c</cy><cw>d</cw>", u"abcd"},
      {u"<cr></cr><cg></cg><cy></cy><cw></cw>", u""},
      {u"<cx>x</cx> <CR>y</CR>", u"<cx>x</cx> <CR>y</CR>"},  // other letters and capitals stay
      {u"未闭合<cr>的标签", u"未闭合的标签"},
      {u"截断的<c", u"截断的<c"},
      {u"截断的</c", u"截断的</c"},
      {u"截断的<cr", u"截断的<cr"},
      {u"", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Utf8(article::PrepareBody(c.body)), Utf8(c.prepared)) << Utf8(c.body);
  // The text ends at a NUL, as the edit would take it.
  const char16_t withNul[] = {u'前', u'<', u'c', u'r', u'>', u'文', 0, u'后', 0};
  EXPECT_EQ(Utf8(article::PrepareBody(CString(withNul, 8))), "前文");
}

TEST(ArticleRulesTest, LineAndTextHeights) {
  struct Case {
    int h;
    int lineHeight;
  } cases[] = {{12, 16}, {13, 18}, {24, 33}, {25, 35}, {0, 0}, {1, 1}};
  for (const auto& c : cases) EXPECT_EQ(article::LineHeight(c.h), c.lineHeight) << c.h;
  EXPECT_EQ(article::TextHeight(16, 10, 2, 1), 16 * (10 + 4 + 1));
  EXPECT_EQ(article::TextHeight(16, 0, 0, 1), 16);  // an empty article still has its second line
  EXPECT_EQ(article::TextHeight(33, 100000000, 1, 1), 33LL * 100000003);
}

// ---- The piecewise wrap ---------------------------------------------------------------------

// A greedy wrap in a font whose characters are all one unit wide but "i" (no width): lines
// break at line ends, at blanks and inside words longer than the width; blanks where a line
// broke are dropped. Every line of a prefix of a text but its last is a line of the text.
std::vector<article::LineSpan> Greedy(const char16_t* s, int n, int width) {
  std::vector<article::LineSpan> lines;
  auto isBlank = [](char16_t c) { return c == u' '; };
  auto isEnd = [](char16_t c) { return c == u'\n' || c == u'\r'; };
  auto w = [](char16_t c) { return c == u'i' ? 0 : 1; };
  int i = 0;
  while (i < n) {
    int e = i;
    while (e < n && !isEnd(s[e])) ++e;
    int next = e < n ? (s[e] == u'\r' && e + 1 < n && s[e + 1] == u'\n' ? e + 2 : e + 1) : e;
    if (i == e) lines.push_back({i, 0});
    int p = i;
    while (p < e) {
      const int start = p;
      int cur = 0, contentEnd = p;
      bool broke = false;
      while (p < e) {
        if (isBlank(s[p])) {
          cur += w(s[p]);
          ++p;
          continue;
        }
        int q = p, uw = 0;
        while (q < e && !isBlank(s[q])) uw += w(s[q++]);
        if (cur + uw <= width) {
          cur += uw;
          contentEnd = p = q;
          continue;
        }
        if (contentEnd > start) {
          broke = true;
          break;
        }
        int m = p, ww = cur;
        while (m < q && (ww + w(s[m]) <= width || m == p)) ww += w(s[m++]);
        contentEnd = p = m;
        broke = true;
        break;
      }
      lines.push_back({start, contentEnd - start});
      if (broke)
        while (p < e && isBlank(s[p])) ++p;
      if (!broke) break;
    }
    i = next;
  }
  if (lines.empty() || (n > 0 && isEnd(s[n - 1]))) lines.push_back({n, 0});
  return lines;
}

bool SameLines(const std::vector<article::LineSpan>& a, const std::vector<article::LineSpan>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].start != b[i].start || a[i].length != b[i].length) return false;
  return true;
}

TEST(ArticleRulesTest, PiecesWrapLikeTheWholeText) {
  std::mt19937 random(1234);
  const char16_t alphabet[] = u"abc  de\nfg\r\nhjklmnopqrstuvwxyz";
  for (int round = 0; round < 400; ++round) {
    const int length = static_cast<int>(random() % 300);
    std::u16string text;
    for (int i = 0; i < length; ++i) text += alphabet[random() % (sizeof alphabet / sizeof alphabet[0] - 1)];
    if (round % 7 == 0) text += std::u16string(40, u'x');  // a word longer than the line
    if (round % 11 == 0) text.insert(text.size() / 2, 50, u' ');  // blanks longer than a piece
    const int width = 1 + static_cast<int>(random() % 12);
    const int piece = 4 + static_cast<int>(random() % 40);
    const CString s(text.c_str(), static_cast<int>(text.size()));
    const auto whole = Greedy(s.GetString(), s.GetLength(), width);
    int forced = -1;
    const auto pieces = article::WrapInPieces(
        s, piece, [width](const char16_t* t, int n) { return Greedy(t, n, width); }, &forced);
    EXPECT_EQ(forced, 0);
    EXPECT_TRUE(SameLines(whole, pieces)) << "round " << round << " width " << width << " piece " << piece;
  }
}

TEST(ArticleRulesTest, APieceOfOneLineGrowsUpToTheLongestLine) {
  // Characters without width: every piece is one line; it grows, and at the longest piece it
  // is kept as one line and the wrap goes on.
  const CString s(std::u16string(100, u'i').c_str(), 100);
  const auto breaker = [](const char16_t* t, int n) { return Greedy(t, n, 5); };
  int forced = -1;
  const auto grown = article::WrapInPieces(s, 30, breaker, &forced, 1000);
  EXPECT_EQ(forced, 0);
  ASSERT_EQ(grown.size(), 1u);
  EXPECT_EQ(grown[0].length, 100);
  const auto lines = article::WrapInPieces(s, 30, breaker, &forced, 40);
  EXPECT_EQ(forced, 2);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].start, 40);
  EXPECT_EQ(lines[2].start, 80);
  EXPECT_EQ(lines[2].length, 20);
  // The empty text is one empty line.
  const auto empty = article::WrapInPieces(CString(), 30, [](const char16_t* t, int n) { return Greedy(t, n, 5); });
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].length, 0);
}

TEST(ArticleRulesTest, PiecesNeverSplitALineEndOrASurrogatePair) {
  std::vector<std::pair<int, int>> seen;  // the pieces the breaker was given
  auto breaker = [&seen](const char16_t* t, int n) {
    seen.emplace_back(n > 0 ? t[n - 1] : 0, n);
    return Greedy(t, n, 1000);
  };
  const CString lines(u"abc\r\ndef");
  article::WrapInPieces(lines, 4, breaker);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].second, 3);  // "abc", not "abc\r"
  seen.clear();
  const char16_t pair[] = {u'a', u'b', u'c', 0xD83D, 0xDE00, u'd', u'e', u'f', 0};
  article::WrapInPieces(CString(pair, 8), 4, breaker);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].second, 3);
}

// ---- Geometry and scrolling -----------------------------------------------------------------

TEST(ArticleRulesTest, SheetGeometryAtBothSizes) {
  struct Case {
    article::Geometry g;
    RECT edit, view, inset, bar;
    SIZE sheet;
  } cases[] = {
      // QVGA portrait: L 16, bars 24 / 36, button bar 20 with actions.
      {{240, 320, 24, 36, 20, true, 16}, {14, 24, 211, 264}, {0, 24, 240, 264}, {4, 28, 236, 260},
       {223, 28, 238, 260}, {217, 232}},
      // Without actions the view reaches the bottom bar; the edit does not.
      {{240, 320, 24, 36, 20, false, 16}, {14, 24, 211, 264}, {0, 24, 240, 284}, {4, 28, 236, 280},
       {223, 28, 238, 280}, {217, 252}},
      // VGA portrait: L 33, bars 48 / 72, button bar 42.
      {{480, 640, 48, 72, 42, true, 33}, {22, 48, 427, 526}, {0, 48, 480, 526}, {4, 52, 476, 522},
       {447, 52, 478, 522}, {441, 470}},
      // QVGA landscape.
      {{320, 240, 24, 36, 20, true, 16}, {14, 24, 291, 184}, {0, 24, 320, 184}, {4, 28, 316, 180},
       {303, 28, 318, 180}, {297, 152}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.g.clientWidth);
    const RECT edit = article::EditRect(c.g), view = article::ViewRect(c.g), inset = article::InsetViewRect(c.g),
               bar = article::ScrollBarRect(c.g);
    EXPECT_TRUE(EqualRect(&edit, &c.edit)) << edit.left << "," << edit.top << "," << edit.right << "," << edit.bottom;
    EXPECT_TRUE(EqualRect(&view, &c.view));
    EXPECT_TRUE(EqualRect(&inset, &c.inset));
    EXPECT_TRUE(EqualRect(&bar, &c.bar)) << bar.left << "," << bar.right;
    const SIZE sheet = article::SheetSize(c.g);
    EXPECT_EQ(sheet.cx, c.sheet.cx);
    EXPECT_EQ(sheet.cy, c.sheet.cy);
    // The sheet and the bar's room fill the inset view.
    EXPECT_EQ(sheet.cx + 3 * c.g.buttonBarHeight / 4, inset.right - inset.left);
  }
  const article::Geometry qvga{240, 320, 24, 36, 20, true, 16};
  EXPECT_EQ(article::SheetPlace(qvga, 233).x, 4);       // taller than the sheet: beside the bar
  EXPECT_EQ(article::SheetPlace(qvga, 232).x, 7 + 4);   // fits: centred in the bar's room
  EXPECT_EQ(article::SheetPlace(qvga, 0).y, 28);
}

TEST(ArticleRulesTest, ScrollRangeAndSteps) {
  EXPECT_EQ(article::ScrollMax(248, 16, 232), 248 + 32 - 232);
  EXPECT_EQ(article::ScrollMax(100, 16, 232), 0);
  EXPECT_EQ(article::ScrollMax(1LL << 40, 16, 232), INT_MAX);
  struct Case {
    UINT code;
    int thumb, pos, next;
  } cases[] = {
      {SB_LINEDOWN, 0, 0, 5},       {SB_LINEDOWN, 0, 46, 48},    {SB_LINEDOWN, 0, 48, 48},
      {SB_LINEUP, 0, 10, 5},        {SB_LINEUP, 0, 3, 0},        {SB_LINEUP, 0, 0, 0},
      {SB_PAGEDOWN, 0, 0, 20},      {SB_PAGEDOWN, 0, 40, 48},    {SB_PAGEUP, 0, 30, 10},
      {SB_PAGEUP, 0, 15, 0},        {SB_THUMBPOSITION, 17, 0, 17}, {SB_THUMBPOSITION, 99, 0, 48},
      {SB_THUMBPOSITION, -1, 7, 7}, {SB_THUMBTRACK, 30, 7, 7},   {SB_ENDSCROLL, 0, 7, 7},
  };
  for (const auto& c : cases)
    EXPECT_EQ(article::ScrollPosition(c.code, c.thumb, c.pos, 0, 48), c.next) << c.code << " at " << c.pos;
}

TEST(ArticleRulesTest, DragsFollowTheFingerWithinTheRange) {
  struct Case {
    int pos, lastY, y, next;
  } cases[] = {
      {0, 200, 170, 30},   // 30 pixels up: the text follows, 30 further down the article
      {30, 170, 200, 0},   // back down
      {10, 100, 200, 0},   // never above the top
      {40, 200, 100, 48},  // never past the range
      {20, 150, 150, 20},
  };
  for (const auto& c : cases) EXPECT_EQ(article::DragPosition(c.pos, c.lastY, c.y, 48), c.next);
  EXPECT_EQ(article::DragPosition(INT_MAX - 1, INT_MAX, INT_MIN, INT_MAX), INT_MAX);
}

TEST(ArticleRulesTest, OnlyTheLinesOnTheSheetAreDrawn) {
  struct Case {
    long long secondTop;
    int count, first, end;
  } cases[] = {
      {48, 100, 0, 11},       // slot i at 48 + 16 (i + 1): the last one on a 232-pixel sheet is 10
      {-16, 100, 0, 15},      // the second line just above: line 0 at 0
      {-17, 100, 0, 15},      // line 0 shows one pixel row
      {-32, 100, 1, 16},      // line 0 ends at 0: gone
      {-1600, 100, 99, 100},  // only the last line remains
      {-1616, 100, 100, 100},
      {48, 3, 0, 3},
      {1000, 100, 0, 0},
  };
  for (const auto& c : cases) {
    const article::LineRange r = article::VisibleBodyLines(c.secondTop, 16, c.count, 232);
    EXPECT_EQ(r.first, c.first) << c.secondTop;
    EXPECT_EQ(r.end, c.end) << c.secondTop;
  }
}

// ---- The form -------------------------------------------------------------------------------

class ArticleFormTest : public formtest::PageFormWindowTest<CDlgInfoDetail, IDD_ARTICLE_FORM> {
 protected:
  static CPage* ArticlePage(const CString& title, const CString& second, const CString& body, int actions = 2) {
    auto* page = new CPage(U("NewsDetail"), U("市场快讯"));
    page->pageType = 12;
    page->tl = CUtf8String::FromWide(title);
    page->tm = CUtf8String::FromWide(second);
    page->ct = CUtf8String::FromWide(body);
    if (actions > 0) page->AddAction(U("MarketPicture"), U("走势图"));
    if (actions > 1) page->AddAction(U("info_main"), U("资讯"));
    return page;
  }
  // Body lines that never wrap: "第1行", "第2行", ...
  static CString ShortLines(int n) {
    CString body;
    for (int i = 1; i <= n; ++i) {
      if (i > 1) body += u"\n";
      body += u"第" + CUtf8String::FromInt(i).ToWide() + u"行";
    }
    return body;
  }
  int InsetHeight() const {
    const RECT inset = article::InsetViewRect(form_->CurrentGeometry());
    return inset.bottom - inset.top;
  }
  void Scroll(UINT code, int thumb = 0) {
    form_->SendMessage(WM_VSCROLL, MAKELONG(code, thumb), reinterpret_cast<LPARAM>(form_->m_scrollBar.m_hWnd));
  }
  static void Drag(int x, int y0, int y1) { PageFormWindowTest::Drag(x, y0, x, y1); }
};

// The reference bar commands.
TEST_F(ArticleFormTest, BarCommands) {
  Open(ArticlePage(u"标题", u"", u"正文"));
  EXPECT_EQ(NavAction(ID_BOTTOMBAR_FAVOURITES), "osecu _QXR T _SA");
  EXPECT_EQ(NavAction(ID_BOTTOMBAR_QUOTES), "行情 _DefaultPage T");
  EXPECT_EQ(NavAction(ID_BOTTOMBAR_TRADING), "在线交易 _logon _STATIONCODE _ACOUNT1 PWD KV");
  EXPECT_EQ(NavAction(ID_BOTTOMBAR_MARKET), "沪深A _DefaultPage T TA TB PG");
}

TEST_F(ArticleFormTest, BodyIsWrappedWithoutItsTags) {
  Open(ArticlePage(u"标题", u"2024-06-11", u"今日<cr>储能</cr>板块走强\n\n<cg>第三段</cg>"));
  ASSERT_EQ(form_->BodyLineCount(), 3);
  EXPECT_EQ(Utf8(form_->BodyLine(0)), "今日储能板块走强");
  EXPECT_EQ(Utf8(form_->BodyLine(1)), "");
  EXPECT_EQ(Utf8(form_->BodyLine(2)), "第三段");
  EXPECT_EQ(form_->m_titleLineCount, 1);
  EXPECT_EQ(form_->m_secondLineCount, 1);
  EXPECT_EQ(form_->m_lineHeight, 22);
  // Drawn in black: nothing of the tag's red on the screen.
  const CRect sheet(4, 28, 236, 260);
  EXPECT_EQ(formstest::CountPixels(sheet, RGB(255, 0, 0)), 0);
  EXPECT_GT(formstest::CountPixels(sheet, article::kBodyColour), 0);
}

// Line counts of fixed texts: 15 CJK characters fill a line on QVGA (191 pixels of 12-pixel
// characters), 16 on VGA (388 of 24); a longer line is never cut.
TEST_F(ArticleFormTest, LineCountsAtBothWidths) {
  const CString sixteen(u"一二三四五六七八九十甲乙丙丁戊己");
  const CString fifteen = sixteen.Left(15);
  struct Case {
    int width, height;
    CString body;
    int lines;
  } cases[] = {
      {240, 320, fifteen, 1},
      {240, 320, sixteen, 2},
      {240, 320, fifteen + fifteen + fifteen, 3},
      {480, 640, sixteen, 1},
      {480, 640, sixteen + u"庚", 2},
      {320, 240, sixteen + sixteen, 2},
      {240, 320, u"", 1},
      {240, 320, u"一\n\n二\n", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " " + Utf8(c.body));
    Screen(c.width, c.height);
    Open(ArticlePage(u"标题", u"", c.body));
    EXPECT_EQ(form_->BodyLineCount(), c.lines);
    CString joined;
    for (int i = 0; i < form_->BodyLineCount(); ++i) joined += form_->BodyLine(i);
    CString expected = c.body;
    expected.Remove(u'\n');
    EXPECT_EQ(Utf8(joined), Utf8(expected));
    form_->DestroyWindow();
  }
  // A line of narrow characters on a wide screen holds more than 128 of them, whole.
  Screen(320, 240);
  const CString dots(std::u16string(600, u'l').c_str(), 600);
  Open(ArticlePage(u"标题", u"", dots));
  ASSERT_GE(form_->BodyLineCount(), 2);
  EXPECT_GT(form_->BodyLine(0).GetLength(), 128);
  int total = 0;
  for (int i = 0; i < form_->BodyLineCount(); ++i) total += form_->BodyLine(i).GetLength();
  EXPECT_EQ(total, 600);
}

TEST_F(ArticleFormTest, AnEmptySecondLineTakesItsLineAndSeparator) {
  Open(ArticlePage(u"标题", u"", u"正文"));
  const int l = form_->m_lineHeight;
  EXPECT_EQ(form_->TextHeight(), l * (1 + 2 * 1 + 1));
  // The separator: two rows in the title colour along the bottom of the second line's slot.
  const int y = 28 + 2 * l + l - 1;
  const CRect row(4 + 11 + l / 2 + 2, y, 4 + 11 + 20, y + 1);
  EXPECT_EQ(formstest::CountPixels(row, article::kTitleColour), row.Width());
  // An empty article: an empty sheet with the end mark in its bottom-right corner.
  form_->DestroyWindow();
  Open(ArticlePage(u"", u"", u"", 0));
  EXPECT_EQ(form_->BodyLineCount(), 1);
  EXPECT_FALSE(form_->HasScrollBar());
  const SIZE mark = BitmapSize(GetSkinImage(u"zx.png"));
  const SIZE sheet = article::SheetSize(form_->CurrentGeometry());
  const POINT place = article::SheetPlace(form_->CurrentGeometry(), form_->TextHeight());
  const CRect markRect(place.x + sheet.cx - mark.cx, place.y + sheet.cy - mark.cy, place.x + sheet.cx,
                       place.y + sheet.cy);
  EXPECT_LT(formstest::CountPixels(markRect, article::kSheet), markRect.Width() * markRect.Height());
}

TEST_F(ArticleFormTest, TheScrollBarComesWithTheFirstLineTooMany) {
  // E = L (n + 2 + 1) with a one-line title: the largest n that fits the sheet, then one more.
  Open(ArticlePage(u"标题", u"日期", ShortLines(1)));
  const int l = form_->m_lineHeight;
  const int fits = InsetHeight() / l - 3;
  form_->DestroyWindow();
  Open(ArticlePage(u"标题", u"日期", ShortLines(fits)));
  EXPECT_LE(form_->TextHeight(), InsetHeight());
  EXPECT_FALSE(form_->HasScrollBar());
  form_->DestroyWindow();
  Open(ArticlePage(u"标题", u"日期", ShortLines(fits + 1)));
  ASSERT_TRUE(form_->HasScrollBar());
  int minPos = -1, maxPos = -1;
  form_->m_scrollBar.GetScrollRange(&minPos, &maxPos);
  EXPECT_EQ(minPos, 0);
  EXPECT_EQ(maxPos, form_->TextHeight() + 2 * l - InsetHeight());
}

TEST_F(ArticleFormTest, BarCodesMoveTheTextByTheirSteps) {
  Open(ArticlePage(u"标题", u"日期", ShortLines(60)));
  ASSERT_TRUE(form_->HasScrollBar());
  int minPos = 0, maxPos = 0;
  form_->m_scrollBar.GetScrollRange(&minPos, &maxPos);
  struct Step {
    UINT code;
    int thumb;
    int pos;
  } steps[] = {{SB_LINEDOWN, 0, 5},        {SB_PAGEDOWN, 0, 25}, {SB_LINEUP, 0, 20},        {SB_PAGEUP, 0, 0},
               {SB_LINEUP, 0, 0},          {SB_THUMBTRACK, 80, 0}, {SB_THUMBPOSITION, 80, 80},
               {SB_THUMBPOSITION, 30000, maxPos}, {SB_LINEDOWN, 0, maxPos}};
  for (const auto& s : steps) {
    Scroll(s.code, s.thumb);
    EXPECT_EQ(form_->m_scrollBar.GetScrollPos(), s.pos) << s.code;
    EXPECT_EQ(form_->m_scrollOffset, -s.pos) << s.code;
  }
  // Scrolled to the end, the end mark sits at the sheet's bottom.
  formstest::Pump();
  formstest::Shot("article_form_end_240x320");
}

TEST_F(ArticleFormTest, DragsScrollPixelForPixelWithinTheRange) {
  Open(ArticlePage(u"标题", u"日期", ShortLines(30)));
  ASSERT_TRUE(form_->HasScrollBar());
  int minPos = 0, maxPos = 0;
  form_->m_scrollBar.GetScrollRange(&minPos, &maxPos);
  Drag(100, 200, 170);  // 30 pixels up
  EXPECT_EQ(form_->m_scrollBar.GetScrollPos(), 30);
  EXPECT_EQ(form_->m_scrollOffset, -30);
  Drag(100, 100, 250);  // down past the top
  EXPECT_EQ(form_->m_scrollBar.GetScrollPos(), 0);
  EXPECT_EQ(form_->m_scrollOffset, 0);
  for (int i = 0; i < 10; ++i) Drag(100, 250, 60);  // up past the end
  EXPECT_EQ(form_->m_scrollBar.GetScrollPos(), maxPos);
  EXPECT_EQ(form_->m_scrollOffset, -maxPos);
  // A text that fits does not move.
  form_->DestroyWindow();
  Open(ArticlePage(u"标题", u"日期", ShortLines(2)));
  Drag(100, 200, 100);
  EXPECT_EQ(form_->m_scrollOffset, 0);
}

TEST_F(ArticleFormTest, TurningTheScreenWrapsAgainAndReturnsToTheTop) {
  const CString body(u"一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌亥。");
  CString tall;
  for (int i = 0; i < 12; ++i) tall += (i > 0 ? u"\n" : u"") + body;
  Open(ArticlePage(u"标题", u"日期", tall));
  const int portraitLines = form_->BodyLineCount();
  Scroll(SB_PAGEDOWN);
  ASSERT_EQ(form_->m_scrollOffset, -20);
  quilla::win::Rotate();
  formstest::Pump();
  EXPECT_EQ(form_->m_screenWidth, 320);
  EXPECT_LT(form_->BodyLineCount(), portraitLines);  // wider lines
  ASSERT_TRUE(form_->HasScrollBar());
  EXPECT_EQ(form_->m_scrollBar.GetScrollPos(), 0);
  EXPECT_EQ(form_->m_scrollOffset, 0);
  CRect bar;
  form_->m_scrollBar.GetWindowRect(&bar);
  EXPECT_EQ(bar.right, 320 - 2);
  formstest::Shot("article_form_320x240");

  // Seven short lines fit the portrait sheet but not the landscape one: after the turn to
  // portrait the bar goes and the text is at its top again.
  form_->DestroyWindow();
  Open(ArticlePage(u"标题", u"日期", ShortLines(7)));
  ASSERT_TRUE(form_->HasScrollBar());
  Scroll(SB_PAGEDOWN);
  ASSERT_NE(form_->m_scrollOffset, 0);
  quilla::win::Rotate();
  formstest::Pump();
  EXPECT_EQ(form_->m_screenWidth, 240);
  EXPECT_LE(form_->TextHeight(), InsetHeight());
  EXPECT_FALSE(form_->HasScrollBar());
  EXPECT_EQ(form_->m_scrollOffset, 0);
  Drag(100, 200, 100);
  EXPECT_EQ(form_->m_scrollOffset, 0);
}

TEST_F(ArticleFormTest, BodiesOfAnyLengthWrapInBoundedTime) {
  const int megabyte = 1 << 20;
  struct Case {
    const char* name;
    std::u16string body;
  } cases[] = {
      {"one word", std::u16string(megabyte, u'x')},
      {"words", [] {
         std::u16string s;
         while (s.size() < (1u << 20)) s += u"market data ";
         return s;
       }()},
      {"line ends", std::u16string(megabyte, u'\n')},
      {"tags only", [] {
         std::u16string s;
         while (s.size() < (1u << 20)) s += u"<cr></cr><cy>";
         return s;
       }()},
      {"a cut tag", std::u16string(megabyte, u'字') + u"<c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto begin = std::chrono::steady_clock::now();
    Open(ArticlePage(u"标题", u"日期", CString(c.body.c_str(), static_cast<int>(c.body.size()))));
    // At the end of the article.
    if (form_->HasScrollBar()) {
      int minPos = 0, maxPos = 0;
      form_->m_scrollBar.GetScrollRange(&minPos, &maxPos);
      form_->m_scrollBar.SetScrollPos(maxPos);
      form_->m_scrollOffset = -maxPos;
    }
    form_->DrawContent();
    formstest::Pump();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_LT(seconds, 60.0);  // linear: a wrap of the whole text in one would take hours
    long long drawn = 0;
    for (const article::LineSpan& l : form_->m_lines) drawn += l.length;
    if (std::string(c.name) != "tags only" && std::string(c.name) != "line ends") {
      EXPECT_GT(drawn, megabyte / 2);
    }
    form_->DestroyWindow();
    std::printf("%s: %d lines in %.2f s\n", c.name, static_cast<int>(form_->m_lines.size()), seconds);
  }
}

// The sheet at both sizes: grey around it, white inside, the title in its colour.
class ArticleScreenTest : public ArticleFormTest, public testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(ArticleScreenTest, SheetBarsAndButtons) {
  const auto [w, h] = GetParam();
  Screen(w, h);
  PushHistoryUrl(U("info_main"));
  CString body;
  for (int i = 0; i < 6; ++i)
    body += u"今日两市震荡整理，早盘指数小幅高开后回落，午后在权重板块带动下逐步企稳，<cr>储能</cr>概念股午后集体拉升。\n";
  Open(ArticlePage(u"两市震荡整理 储能板块午后走强", u"2024-06-11 15:30  来源：演示资讯", body));
  formstest::Pump();
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  formstest::Shot("article_form_" + size);
  const article::Geometry g = form_->CurrentGeometry();
  const POINT place = article::SheetPlace(g, form_->TextHeight());
  const SIZE sheet = article::SheetSize(g);
  EXPECT_EQ(place.x, 4);  // the text is taller than the sheet
  EXPECT_EQ(formstest::Pixel(2, place.y + 10), formstest::Rgb(article::kBackground));
  EXPECT_EQ(formstest::Pixel(place.x + 1, place.y + sheet.cy / 2), formstest::Rgb(article::kSheet));
  EXPECT_EQ(formstest::Pixel(place.x + sheet.cx - 1, place.y + sheet.cy / 2), formstest::Rgb(article::kFrameDark));
  EXPECT_GT(formstest::CountPixels(CRect(place.x, place.y, place.x + sheet.cx, place.y + 3 * g.lineHeight),
                                   article::kTitleColour),
            20);
  EXPECT_EQ(form_->m_actionButtonCount, 2);
  EXPECT_TRUE(form_->m_showBack);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ArticleScreenTest, testing::Values(std::pair{240, 320}, std::pair{480, 640}));

}  // namespace
