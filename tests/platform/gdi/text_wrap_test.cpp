// Word wrapping: the lines LayoutText gives on ordinary texts, and its work on one very long
// word, which must grow with the word's length and not with its square.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/text_layout.h"
#include "tests/platform/gdi/gdi_test_util.h"

namespace quilla::gdi::testing {
namespace {

// "start/length/next/width" of every line, blank-separated.
std::string Describe(const std::vector<TextLine>& lines) {
  std::string s;
  for (const TextLine& l : lines) {
    if (!s.empty()) s += ' ';
    s += std::to_string(l.start) + '/' + std::to_string(l.length) + '/' + std::to_string(l.next) + '/' +
         std::to_string(l.width);
  }
  return s;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\u3000'; }
bool IsLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }
// Where a line may break before and after every character: the CJK blocks, and the
// supplementary planes (surrogate pairs).
bool IsCjk(char16_t c) { return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xF900 && c <= 0xFAFF); }
// Units of the character at i: two for a surrogate pair.
int CharUnits(std::u16string_view text, int i) {
  return text[static_cast<size_t>(i)] >= 0xD800 && text[static_cast<size_t>(i)] <= 0xDBFF ? 2 : 1;
}

class TextWrapTest : public MemoryDcTest {
 protected:
  void SetUp() override {
    SetScreenDpi(96);
    Make(16, 16);
  }
  // The pixel width of text[from, to) in the DC's font.
  int Width(std::u16string_view text, int from, int to) const {
    SIZE size{};
    GetTextExtentPoint32(dc_, text.data() + from, to - from, &size);
    return size.cx;
  }
  // What the lines of a wrapping must be, whatever the font: they tile the text (each starts
  // where the one before ends, the units between a line and the next are the blanks and the
  // line end it broke at); each is as wide as its text and fits the width, unless it holds one
  // character after its leading blanks; and a line that ends at no line end could not have
  // taken the next word (to the next blank or CJK character, within the next line).
  void ExpectSoundLines(std::u16string_view text, int width, const std::vector<TextLine>& lines) const {
    const int end = static_cast<int>(text.size());
    ASSERT_EQ(lines.empty(), text.empty());
    if (lines.empty()) return;
    EXPECT_EQ(lines.front().start, 0);
    EXPECT_EQ(lines.back().next, end);
    for (size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "line " << i);
      const TextLine& l = lines[i];
      const int drawnEnd = l.start + l.length;
      ASSERT_LE(l.start, drawnEnd);
      ASSERT_LE(drawnEnd, l.next);
      ASSERT_LE(l.next, end);
      if (i + 1 < lines.size()) {
        EXPECT_EQ(lines[i + 1].start, l.next);
      }
      bool lineEnd = false;
      for (int k = drawnEnd; k < l.next; ++k) {
        const char16_t c = text[static_cast<size_t>(k)];
        EXPECT_TRUE(IsBlank(c) || IsLineEnd(c)) << "unit " << k << " left out";
        lineEnd = lineEnd || IsLineEnd(c);
      }
      EXPECT_EQ(l.width, Width(text, l.start, drawnEnd));
      int first = l.start;
      while (first < drawnEnd && IsBlank(text[static_cast<size_t>(first)])) ++first;
      const bool oneCharacter = first < drawnEnd && first + CharUnits(text, first) == drawnEnd;
      if (!oneCharacter) {
        EXPECT_LE(l.width, width);
      }
      if (i + 1 == lines.size() || lineEnd) continue;
      const TextLine& next = lines[i + 1];
      int wordEnd = next.start + CharUnits(text, next.start);
      if (!IsCjk(text[static_cast<size_t>(next.start)])) {
        while (wordEnd < next.start + next.length && !IsBlank(text[static_cast<size_t>(wordEnd)]) &&
               !IsCjk(text[static_cast<size_t>(wordEnd)]))
          ++wordEnd;
      }
      EXPECT_GT(Width(text, l.start, wordEnd), width) << "the next word would have fitted";
    }
  }
};

// The lines of ordinary texts at several widths, in the system font at 96 dpi: blanks, CJK,
// words longer than the line, line ends, surrogate pairs and ideographic blanks. The table was
// taken from the wrapping as it measured every word to its end; it must not change, and every
// row must be a sound wrapping (ExpectSoundLines).
TEST_F(TextWrapTest, LinesOfOrdinaryTexts) {
  struct Case {
    const char16_t* text;
    int width;
    const char* lines;
  };
  const Case cases[] = {
      {u"ab cd ef gh", 0,
       "0/1/1/6 1/1/3/6 3/1/4/5 4/1/6/6 6/1/7/6 7/1/9/4 9/1/10/6 10/1/11/6"},
      {u"ab cd ef gh", 7,
       "0/1/1/6 1/1/3/6 3/1/4/5 4/1/6/6 6/1/7/6 7/1/9/4 9/1/10/6 10/1/11/6"},
      {u"ab cd ef gh", 25,
       "0/2/3/12 3/2/6/11 6/2/9/10 9/2/11/12"},
      {u"ab cd ef gh", 40,
       "0/5/6/29 6/5/11/28"},
      {u"ab cd ef gh", 100,
       "0/11/11/63"},
      {u"测试数据测试数据", 0,
       "0/1/1/12 1/1/2/12 2/1/3/12 3/1/4/12 4/1/5/12 5/1/6/12 6/1/7/12 7/1/8/12"},
      {u"测试数据测试数据", 7,
       "0/1/1/12 1/1/2/12 2/1/3/12 3/1/4/12 4/1/5/12 5/1/6/12 6/1/7/12 7/1/8/12"},
      {u"测试数据测试数据", 25,
       "0/2/2/24 2/2/4/24 4/2/6/24 6/2/8/24"},
      {u"测试数据测试数据", 40,
       "0/3/3/36 3/3/6/36 6/2/8/24"},
      {u"测试数据测试数据", 100,
       "0/8/8/96"},
      {u"abcdefghijklmnopqrstuvwxyz", 0,
       "0/1/1/6 1/1/2/6 2/1/3/5 3/1/4/6 4/1/5/6 5/1/6/4 6/1/7/6 7/1/8/6 8/1/9/2 9/1/10/3 10/1/11/6 11/1/12/2 12/1/13/8 13/1/14/6 14/1/15/6 15/1/16/6 16/1/17/6 17/1/18/4 18/1/19/6 19/1/20/4 20/1/21/6 21/1/22/6 22/1/23/8 23/1/24/6 24/1/25/6 25/1/26/6"},
      {u"abcdefghijklmnopqrstuvwxyz", 7,
       "0/1/1/6 1/1/2/6 2/1/3/5 3/1/4/6 4/1/5/6 5/1/6/4 6/1/7/6 7/1/8/6 8/2/10/5 10/1/11/6 11/1/12/2 12/1/13/8 13/1/14/6 14/1/15/6 15/1/16/6 16/1/17/6 17/1/18/4 18/1/19/6 19/1/20/4 20/1/21/6 21/1/22/6 22/1/23/8 23/1/24/6 24/1/25/6 25/1/26/6"},
      {u"abcdefghijklmnopqrstuvwxyz", 25,
       "0/4/4/23 4/5/9/24 9/5/14/25 14/4/18/22 18/4/22/22 22/3/25/20 25/1/26/6"},
      {u"abcdefghijklmnopqrstuvwxyz", 40,
       "0/7/7/39 7/8/15/39 15/7/22/38 22/4/26/26"},
      {u"abcdefghijklmnopqrstuvwxyz", 100,
       "0/19/19/100 19/7/26/42"},
      {u"hello  world,  中文混排text and more", 0,
       "0/1/1/6 1/1/2/6 2/1/3/2 3/1/4/2 4/1/7/6 7/1/8/8 8/1/9/6 9/1/10/4 10/1/11/2 11/1/12/6 12/1/15/6 15/1/16/12 16/1/17/12 17/1/18/12 18/1/19/12 19/1/20/4 20/1/21/6 21/1/22/6 22/1/24/4 24/1/25/6 25/1/26/6 26/1/28/6 28/1/29/8 29/1/30/6 30/1/31/4 31/1/32/6"},
      {u"hello  world,  中文混排text and more", 7,
       "0/1/1/6 1/1/2/6 2/2/4/4 4/1/7/6 7/1/8/8 8/1/9/6 9/2/11/6 11/1/12/6 12/1/15/6 15/1/16/12 16/1/17/12 17/1/18/12 18/1/19/12 19/1/20/4 20/1/21/6 21/1/22/6 22/1/24/4 24/1/25/6 25/1/26/6 26/1/28/6 28/1/29/8 29/1/30/6 30/1/31/4 31/1/32/6"},
      {u"hello  world,  中文混排text and more", 25,
       "0/5/7/22 7/4/11/20 11/2/15/12 15/2/17/24 17/2/19/24 19/4/24/20 24/3/28/18 28/4/32/24"},
      {u"hello  world,  中文混排text and more", 40,
       "0/5/7/22 7/6/15/32 15/3/18/36 18/5/24/32 24/3/28/18 28/4/32/24"},
      {u"hello  world,  中文混排text and more", 100,
       "0/16/16/90 16/11/28/80 28/4/32/24"},
      {u"  leading blanks and trailing  ", 0,
       "0/3/3/14 3/1/4/6 4/1/5/6 5/1/6/6 6/1/7/2 7/1/8/6 8/1/10/6 10/1/11/6 11/1/12/2 12/1/13/6 13/1/14/6 14/1/15/6 15/1/17/6 17/1/18/6 18/1/19/6 19/1/21/6 21/1/22/4 22/1/23/4 23/1/24/6 24/1/25/2 25/1/26/2 26/1/27/2 27/1/28/6 28/1/31/6"},
      {u"  leading blanks and trailing  ", 7,
       "0/3/3/14 3/1/4/6 4/1/5/6 5/1/6/6 6/1/7/2 7/1/8/6 8/1/10/6 10/1/11/6 11/1/12/2 12/1/13/6 13/1/14/6 14/1/15/6 15/1/17/6 17/1/18/6 18/1/19/6 19/1/21/6 21/1/22/4 22/1/23/4 23/1/24/6 24/3/27/6 27/1/28/6 28/1/31/6"},
      {u"  leading blanks and trailing  ", 25,
       "0/4/4/20 4/4/8/20 8/1/10/6 10/4/14/20 14/2/17/12 17/3/21/18 21/6/27/20 27/2/31/12"},
      {u"  leading blanks and trailing  ", 40,
       "0/8/8/40 8/1/10/6 10/6/17/32 17/3/21/18 21/8/31/32"},
      {u"  leading blanks and trailing  ", 100,
       "0/16/17/84 17/12/31/56"},
      {u"word中文word 中 w", 0,
       "0/1/1/8 1/1/2/6 2/1/3/4 3/1/4/6 4/1/5/12 5/1/6/12 6/1/7/8 7/1/8/6 8/1/9/4 9/1/11/6 11/1/13/12 13/1/14/8"},
      {u"word中文word 中 w", 7,
       "0/1/1/8 1/1/2/6 2/1/3/4 3/1/4/6 4/1/5/12 5/1/6/12 6/1/7/8 7/1/8/6 8/1/9/4 9/1/11/6 11/1/13/12 13/1/14/8"},
      {u"word中文word 中 w", 25,
       "0/4/4/24 4/2/6/24 6/4/11/24 11/1/13/12 13/1/14/8"},
      {u"word中文word 中 w", 40,
       "0/5/5/36 5/5/11/36 11/3/14/26"},
      {u"word中文word 中 w", 100,
       "0/12/13/90 13/1/14/8"},
      {u"a\r\nbb cc\ndd\r\rlong-wordwithoutbreaks", 0,
       "0/1/3/6 3/1/4/6 4/1/6/6 6/1/7/5 7/1/9/5 9/1/10/6 10/1/12/6 12/0/13/0 13/1/14/2 14/1/15/6 15/1/16/6 16/1/17/6 17/1/18/6 18/1/19/8 19/1/20/6 20/1/21/4 21/1/22/6 22/1/23/8 23/1/24/2 24/1/25/4 25/1/26/6 26/1/27/6 27/1/28/6 28/1/29/4 29/1/30/6 30/1/31/4 31/1/32/6 32/1/33/6 33/1/34/6 34/1/35/6"},
      {u"a\r\nbb cc\ndd\r\rlong-wordwithoutbreaks", 7,
       "0/1/3/6 3/1/4/6 4/1/6/6 6/1/7/5 7/1/9/5 9/1/10/6 10/1/12/6 12/0/13/0 13/1/14/2 14/1/15/6 15/1/16/6 16/1/17/6 17/1/18/6 18/1/19/8 19/1/20/6 20/1/21/4 21/1/22/6 22/1/23/8 23/2/25/6 25/1/26/6 26/1/27/6 27/1/28/6 28/1/29/4 29/1/30/6 30/1/31/4 31/1/32/6 32/1/33/6 33/1/34/6 34/1/35/6"},
      {u"a\r\nbb cc\ndd\r\rlong-wordwithoutbreaks", 25,
       "0/1/3/6 3/2/6/12 6/2/9/10 9/2/12/12 12/0/13/0 13/4/17/20 17/4/21/24 21/4/25/20 25/4/29/22 29/4/33/22 33/2/35/12"},
      {u"a\r\nbb cc\ndd\r\rlong-wordwithoutbreaks", 40,
       "0/1/3/6 3/5/9/28 9/2/12/12 12/0/13/0 13/7/20/40 20/7/27/36 27/7/34/38 34/1/35/6"},
      {u"a\r\nbb cc\ndd\r\rlong-wordwithoutbreaks", 100,
       "0/1/3/6 3/5/9/28 9/2/12/12 12/0/13/0 13/18/31/96 31/4/35/24"},
      {u"ab abcdefghijklmnopqrstuvwxyz cd", 0,
       "0/1/1/6 1/1/3/6 3/1/4/6 4/1/5/6 5/1/6/5 6/1/7/6 7/1/8/6 8/1/9/4 9/1/10/6 10/1/11/6 11/1/12/2 12/1/13/3 13/1/14/6 14/1/15/2 15/1/16/8 16/1/17/6 17/1/18/6 18/1/19/6 19/1/20/6 20/1/21/4 21/1/22/6 22/1/23/4 23/1/24/6 24/1/25/6 25/1/26/8 26/1/27/6 27/1/28/6 28/1/30/6 30/1/31/5 31/1/32/6"},
      {u"ab abcdefghijklmnopqrstuvwxyz cd", 7,
       "0/1/1/6 1/1/3/6 3/1/4/6 4/1/5/6 5/1/6/5 6/1/7/6 7/1/8/6 8/1/9/4 9/1/10/6 10/1/11/6 11/2/13/5 13/1/14/6 14/1/15/2 15/1/16/8 16/1/17/6 17/1/18/6 18/1/19/6 19/1/20/6 20/1/21/4 21/1/22/6 22/1/23/4 23/1/24/6 24/1/25/6 25/1/26/8 26/1/27/6 27/1/28/6 28/1/30/6 30/1/31/5 31/1/32/6"},
      {u"ab abcdefghijklmnopqrstuvwxyz cd", 25,
       "0/2/3/12 3/4/7/23 7/5/12/24 12/5/17/25 17/4/21/22 21/4/25/22 25/3/28/20 28/4/32/23"},
      {u"ab abcdefghijklmnopqrstuvwxyz cd", 40,
       "0/2/3/12 3/7/10/39 10/8/18/39 18/7/25/38 25/4/30/26 30/2/32/11"},
      {u"ab abcdefghijklmnopqrstuvwxyz cd", 100,
       "0/2/3/12 3/19/22/100 22/10/32/59"},
      {u"Taviro金融业务平台 欢迎使用", 0,
       "0/1/1/8 1/1/2/6 2/1/3/6 3/1/4/2 4/1/5/4 5/1/6/6 6/1/7/12 7/1/8/12 8/1/9/12 9/1/10/12 10/1/11/12 11/1/13/12 13/1/14/12 14/1/15/12 15/1/16/12 16/1/17/12"},
      {u"Taviro金融业务平台 欢迎使用", 7,
       "0/1/1/8 1/1/2/6 2/1/3/6 3/2/5/6 5/1/6/6 6/1/7/12 7/1/8/12 8/1/9/12 9/1/10/12 10/1/11/12 11/1/13/12 13/1/14/12 14/1/15/12 15/1/16/12 16/1/17/12"},
      {u"Taviro金融业务平台 欢迎使用", 25,
       "0/4/4/22 4/3/7/22 7/2/9/24 9/2/11/24 11/1/13/12 13/2/15/24 15/2/17/24"},
      {u"Taviro金融业务平台 欢迎使用", 40,
       "0/6/6/32 6/3/9/36 9/3/13/36 13/3/16/36 16/1/17/12"},
      {u"Taviro金融业务平台 欢迎使用", 100,
       "0/11/11/92 11/6/17/66"},
      {u"a\U00020000b cd\U00020001\U00020002", 0,
       "0/1/1/6 1/2/3/4 3/1/5/6 5/1/6/5 6/1/7/6 7/2/9/4 9/2/11/4"},
      {u"a\U00020000b cd\U00020001\U00020002", 7,
       "0/1/1/6 1/2/3/4 3/1/5/6 5/1/6/5 6/1/7/6 7/2/9/4 9/2/11/4"},
      {u"a\U00020000b cd\U00020001\U00020002", 25,
       "0/4/5/16 5/6/11/19"},
      {u"a\U00020000b cd\U00020001\U00020002", 40,
       "0/9/9/37 9/2/11/4"},
      {u"a\U00020000b cd\U00020001\U00020002", 100,
       "0/11/11/41"},
      {u"ab\u3000cd\u3000\u3000ef", 0,
       "0/1/1/6 1/1/3/6 3/1/4/5 4/1/7/6 7/1/8/6 8/1/9/4"},
      {u"ab\u3000cd\u3000\u3000ef", 7,
       "0/1/1/6 1/1/3/6 3/1/4/5 4/1/7/6 7/1/8/6 8/1/9/4"},
      {u"ab\u3000cd\u3000\u3000ef", 25,
       "0/2/3/12 3/2/7/11 7/2/9/10"},
      {u"ab\u3000cd\u3000\u3000ef", 40,
       "0/5/7/35 7/2/9/10"},
      {u"ab\u3000cd\u3000\u3000ef", 100,
       "0/9/9/69"},
      {u"iiiiiiiiiiWWWWWWWWWW iW", 0,
       "0/1/1/2 1/1/2/2 2/1/3/2 3/1/4/2 4/1/5/2 5/1/6/2 6/1/7/2 7/1/8/2 8/1/9/2 9/1/10/2 10/1/11/10 11/1/12/10 12/1/13/10 13/1/14/10 14/1/15/10 15/1/16/10 16/1/17/10 17/1/18/10 18/1/19/10 19/1/21/10 21/1/22/2 22/1/23/10"},
      {u"iiiiiiiiiiWWWWWWWWWW iW", 7,
       "0/3/3/6 3/3/6/6 6/3/9/6 9/1/10/2 10/1/11/10 11/1/12/10 12/1/13/10 13/1/14/10 14/1/15/10 15/1/16/10 16/1/17/10 17/1/18/10 18/1/19/10 19/1/21/10 21/1/22/2 22/1/23/10"},
      {u"iiiiiiiiiiWWWWWWWWWW iW", 25,
       "0/10/10/20 10/2/12/20 12/2/14/20 14/2/16/20 16/2/18/20 18/2/21/20 21/2/23/12"},
      {u"iiiiiiiiiiWWWWWWWWWW iW", 40,
       "0/12/12/40 12/4/16/40 16/4/21/40 21/2/23/12"},
      {u"iiiiiiiiiiWWWWWWWWWW iW", 100,
       "0/18/18/100 18/5/23/38"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width);
    const std::vector<TextLine> lines = LayoutText(dc_, c.text, c.width, true, false);
    EXPECT_EQ(Describe(lines), c.lines);
    ExpectSoundLines(c.text, c.width, lines);
  }
}

// One word of 36,000 letters (a hostile start-up text) at the splash's width: every letter is
// measured a few times at most, not once per line it precedes.
TEST_F(TextWrapTest, ALongWordCostsItsLengthNotItsSquare) {
  for (const int length : {36000, 72000}) {
    SCOPED_TRACE(length);
    const std::u16string word(static_cast<size_t>(length), u'x');
    const std::uint64_t before = WrapAdvanceCount();
    const std::vector<TextLine> lines = LayoutText(dc_, word, 232, true, false);
    const std::uint64_t work = WrapAdvanceCount() - before;
    ASSERT_GT(lines.size(), 100u);
    int total = 0;
    for (const TextLine& l : lines) {
      EXPECT_LE(l.width, 232);
      total += l.length;
    }
    EXPECT_EQ(total, length);
    EXPECT_LE(work, 3u * static_cast<std::uint64_t>(length)) << work;
    // DrawText wraps the same way, for measuring and for drawing.
    RECT r{0, 0, 232, 0};
    DrawText(dc_, word.c_str(), length, &r, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(r.bottom, static_cast<LONG>(lines.size()) * LineHeight(dc_));
  }
}

}  // namespace
}  // namespace quilla::gdi::testing
