// The edit control driven through the queue as a user types and taps.
#include <cstdint>
#include <cstring>

#include "platform/gdi/text_layout.h"
#include "platform/unicode.h"
#include "tests/platform/controls/controls_fixture.h"

namespace ctltest {
namespace {

using EditTest = ControlsTest;

constexpr DWORD kPassword = 0x508000A0;  // WS_CHILD | WS_VISIBLE | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL
constexpr DWORD kDigits = 0x50802080;    // the same with ES_NUMBER instead of ES_PASSWORD
constexpr DWORD kPlain = 0x50800080;

TEST_F(EditTest, TypingHonoursDigitsOnlyAndTheLimitButSetWindowTextDoesNot) {
  struct Case {
    const char* name;
    DWORD style;
    int limit;  // 0: none set
    std::u16string typed;
    std::u16string expected;
  } const cases[] = {
      {"digits refuse other characters", kDigits, 0, u"1a2.3 x4", u"1234"},
      {"limit stops typing", kPlain, 6, u"abcdefgh", u"abcdef"},
      {"digits and limit together", kDigits, 3, u"9z8y7x6", u"987"},
      {"plain takes everything printable", kPlain, 0, u"A.b 1", u"A.b 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CEdit edit;
    ASSERT_TRUE(edit.CreateEx(WS_EX_CLIENTEDGE, u"EDIT", u"", c.style, CRect(10, 10, 200, 30), &form, 6001));
    if (c.limit) edit.LimitText(c.limit);
    edit.SetFocus();
    form.seen.clear();
    Type(c.typed);
    Pump();
    EXPECT_EQ(TextOf(edit), c.expected);
    EXPECT_EQ(form.Count(WM_COMMAND, EN_CHANGE), static_cast<int>(c.expected.size()));
    if (c.limit) {
      EXPECT_EQ(edit.GetLimitText(), static_cast<UINT>(c.limit));
    }
    // SetWindowText bypasses the filter and the limit, and still tells the parent.
    form.seen.clear();
    edit.SetWindowText(u"x1234567890");
    EXPECT_EQ(TextOf(edit), u"x1234567890");
    EXPECT_EQ(form.Count(WM_COMMAND, EN_CHANGE), 1);
    edit.DestroyWindow();
  }
}

TEST_F(EditTest, BackspaceFromKeybdEventDeletesBeforeTheCaretAndTypingReplacesTheSelection) {
  CEdit edit;
  ASSERT_TRUE(edit.CreateEx(WS_EX_CLIENTEDGE, u"EDIT", u"", kPlain, CRect(10, 10, 200, 30), &form, 1011));
  edit.SetFocus();
  edit.SetWindowText(u"600519");
  edit.SetSel(6, 6);
  for (BYTE scan : {BYTE{0}, BYTE{83}}) {
    keybd_event(VK_BACK, scan, 0, 0);
    keybd_event(VK_BACK, scan, KEYEVENTF_KEYUP, 0);
  }
  Pump();
  EXPECT_EQ(TextOf(edit), u"6005");
  int start = -1, end = -1;
  edit.GetSel(start, end);
  EXPECT_EQ(start, 4);
  EXPECT_EQ(end, 4);
  // The caret in the middle: backspace takes the character before it.
  edit.SetSel(1, 1);
  Key(VK_BACK);
  Pump();
  EXPECT_EQ(TextOf(edit), u"005");
  // A selection is replaced by what is typed, and backspace at the start does nothing.
  edit.SetSel(1, 3);
  Type(u"9");
  Pump();
  EXPECT_EQ(TextOf(edit), u"09");
  edit.SetSel(0, 0);
  form.seen.clear();
  Key(VK_BACK);
  Pump();
  EXPECT_EQ(TextOf(edit), u"09");
  EXPECT_EQ(form.Count(WM_COMMAND, EN_CHANGE), 0);
  // EM_SETSEL(-1) leaves the caret where it is; an end of -1 means the text's end.
  edit.SetSel(0, -1);
  edit.GetSel(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 2);
}

TEST_F(EditTest, TapPutsTheFocusAndTheCaretInTheEdit) {
  CEdit first, second;
  ASSERT_TRUE(first.CreateEx(WS_EX_CLIENTEDGE, u"EDIT", u"", kPlain, CRect(10, 10, 200, 30), &form, 6000));
  ASSERT_TRUE(second.CreateEx(WS_EX_CLIENTEDGE, u"EDIT", u"", kPlain, CRect(10, 40, 200, 60), &form, 6001));
  first.SetFocus();
  second.SetWindowText(u"abc");
  Tap(150, 50);  // right of the text: the caret goes to its end
  Type(u"d");
  Pump();
  EXPECT_EQ(::GetFocus(), second.m_hWnd);
  EXPECT_EQ(TextOf(second), u"abcd");
  EXPECT_EQ(TextOf(first), u"");
}

TEST_F(EditTest, PasswordIsMaskedOnScreenAndKeptOutOfTheWindowList) {
  CEdit secret, stars;
  ASSERT_TRUE(secret.CreateEx(WS_EX_CLIENTEDGE, u"EDIT", u"", kPassword, CRect(10, 10, 110, 30), &form, 6001));
  ASSERT_TRUE(stars.CreateEx(WS_EX_CLIENTEDGE, u"EDIT", u"", kPlain, CRect(10, 40, 110, 60), &form, 6002));
  secret.SetFocus();
  Type(u"abc");
  Pump();
  stars.SetWindowText(u"***");
  form.SetFocus();  // no caret in either
  Pump();
  Shot("edit_password");
  EXPECT_EQ(TextOf(secret), u"abc");
  int differing = 0, inked = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 100; ++x) {
      if (Pixel(10 + x, 10 + y) != Pixel(10 + x, 40 + y)) ++differing;
      if (Pixel(10 + x, 10 + y) == 0) ++inked;
    }
  EXPECT_EQ(differing, 0);  // drawn exactly as "***"
  EXPECT_GT(inked, 40);     // the frame and the stars are there
  // A password given at creation is kept the same way.
  CEdit given;
  ASSERT_TRUE(given.CreateEx(WS_EX_CLIENTEDGE, u"EDIT", u"s3cret", kPassword, CRect(10, 70, 110, 90), &form, 6003));
  EXPECT_EQ(TextOf(given), u"s3cret");
  for (const std::string& line : quilla::win::DescribeWindows()) {
    EXPECT_EQ(line.find("abc"), std::string::npos) << line;
    EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
  }
}

TEST_F(EditTest, HiddenMultiLineEditWrapsLikeDrawText) {
  CEdit engine;
  ASSERT_TRUE(engine.Create(WS_CHILD | ES_MULTILINE, CRect(0, 0, 100, 40), &form, 5001));
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(90, u"宋体"));
  engine.SetFont(&font);
  engine.SetMargins(0, 0);
  EXPECT_EQ(engine.GetFont()->GetSafeHandle(), font.GetSafeHandle());
  const std::u16string texts[] = {
      u"", u"short", u"words that break at the blanks of a long sentence",
      u"中文字符之间可以在任何两个字之间断开换行的文本", u"averyveryverylongwordthatdoesnotfit", u"line\r\nnext\r\n\r\nlast",
  };
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  const int lineHeight = quilla::gdi::LineHeight(dc);
  for (const std::u16string& text : texts) {
    SCOPED_TRACE(std::string(quilla::unicode::Utf16ToUtf8(text)));
    engine.SetWindowText(text.c_str());
    RECT r{0, 0, 100, 0};
    ::DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_WORDBREAK | DT_CALCRECT);
    const int drawn = text.empty() ? 1 : (r.bottom - r.top) / lineHeight;
    ASSERT_EQ(engine.GetLineCount(), drawn);
    // The lines put together give the text back without its breaking blanks and line ends.
    std::u16string joined;
    for (int i = 0; i < engine.GetLineCount(); ++i) {
      char16_t buffer[130] = {};
      buffer[0] = 128;
      const int n = engine.GetLine(i, buffer);
      ASSERT_LE(n, 128);
      joined.append(buffer, static_cast<size_t>(n));
      RECT one{0, 0, 1000, 0};
      ::DrawText(dc, buffer, n, &one, DT_SINGLELINE | DT_CALCRECT);
      EXPECT_LE(one.right - one.left, 100);
    }
    std::u16string compact;
    for (char16_t ch : text)
      if (ch != u' ' && ch != u'\r' && ch != u'\n') compact += ch;
    std::u16string joinedCompact;
    for (char16_t ch : joined)
      if (ch != u' ') joinedCompact += ch;
    EXPECT_EQ(joinedCompact, compact);
  }
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  EXPECT_FALSE(engine.IsWindowVisible());
  // A bigger font or a narrower window breaks the same text again.
  engine.SetWindowText(u"words that break at the blanks of a long sentence");
  const int lines = engine.GetLineCount();
  CFont big;
  ASSERT_TRUE(big.CreatePointFont(160, u"宋体"));
  engine.SetFont(&big);
  const int bigLines = engine.GetLineCount();
  EXPECT_GT(bigLines, lines);
  engine.MoveWindow(0, 0, 60, 40);
  EXPECT_GT(engine.GetLineCount(), bigLines);
}

// A hostile text of one 36,000-letter word: the hidden edit breaks it inside the word, and
// wrapping it (then reading every line, as the forms do) measures each letter a few times, not
// once per line.
TEST_F(EditTest, HiddenMultiLineEditWrapsALongWordInLinearWork) {
  CEdit engine;
  ASSERT_TRUE(engine.Create(WS_CHILD | ES_MULTILINE, CRect(0, 0, 230, 40), &form, 5001));
  constexpr int kLength = 36000;
  const std::u16string word(kLength, u'x');
  const std::uint64_t before = quilla::gdi::WrapAdvanceCount();
  engine.SetWindowText(word.c_str());
  const int count = engine.GetLineCount();
  ASSERT_GT(count, 100);
  int total = 0;
  for (int i = 0; i < count; ++i) {
    char16_t buffer[260] = {};
    buffer[0] = 256;
    total += engine.GetLine(i, buffer);
  }
  EXPECT_EQ(total, kLength);
  EXPECT_LE(quilla::gdi::WrapAdvanceCount() - before, 3u * kLength);
}

TEST_F(EditTest, ReadOnlyTextBoxScrollsWithItsOwnBarAndRefusesTyping) {
  CEdit box;
  ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_OEMCONVERT | ES_READONLY,
                         CRect(10, 10, 210, 110), &form, 6003));
  std::u16string text;
  for (int i = 0; i < 30; ++i) text += u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"\r\n";
  box.SetWindowText(text.c_str());
  box.SetFocus();
  Type(u"zz");
  Pump();
  EXPECT_EQ(TextOf(box), text);
  EXPECT_EQ(box.GetFirstVisibleLine(), 0);
  // The bar's bottom arrow at the right edge of the box, then a page below the thumb.
  const int barX = 210 - 5;
  Tap(barX, 108);
  Pump();
  EXPECT_EQ(box.GetFirstVisibleLine(), 1);
  Tap(barX, 80);
  Pump();
  EXPECT_GT(box.GetFirstVisibleLine(), 3);
  Shot("edit_readonly_scrolled");
  EXPECT_EQ(form.Count(WM_COMMAND, EN_CHANGE), 1);  // the SetWindowText only
}

// A form whose WM_CTLCOLOR answer paints read-only edits white, as the page forms do.
class WhiteForm : public Form {
 protected:
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    HBRUSH brush = CWnd::OnCtlColor(dc, wnd, ctlColor);
    if (wnd && (wnd->GetStyle() & ES_READONLY)) {
      dc->SetBkColor(RGB(255, 255, 255));
      return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    }
    return brush;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(WhiteForm, Form)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

TEST_F(EditTest, CtlColorAnswerPaintsTheReadOnlyEdit) {
  CEdit plainForm, whiteForm;
  ASSERT_TRUE(plainForm.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, CRect(10, 10, 110, 40), &form, 6001));
  Pump();
  const std::uint32_t unanswered = Pixel(60, 30);
  form.ShowWindow(SW_HIDE);
  WhiteForm white;
  ASSERT_TRUE(white.Open());
  ASSERT_TRUE(whiteForm.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, CRect(10, 10, 110, 40), &white, 6001));
  Pump();
  EXPECT_NE(unanswered, 0xFFFFFFu);  // the read-only default is not white
  EXPECT_EQ(Pixel(60, 30), 0xFFFFFFu);
}

}  // namespace
}  // namespace ctltest
