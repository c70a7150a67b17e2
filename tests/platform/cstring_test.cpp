#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "platform/afx.h"

namespace {

std::string Narrow(const CString& s) { return quilla::unicode::Utf16ToUtf8(s.Str()); }

TEST(CStringFormat, ConversionsUsedByTheProgram) {
  struct Case {
    CString got;
    const char* want;
  };
  const std::int64_t big = 12345678901234LL;
  CString s;
  const Case cases[] = {
      {(s.Format(u"%d", -42), s), "-42"},
      {(s.Format(u"%ld", big), s), "12345678901234"},
      {(s.Format(u"%ld", 7), s), "7"},
      {(s.Format(u"%u", -1), s), "4294967295"},
      {(s.Format(u"%x|%X", 255, 255), s), "ff|FF"},
      {(s.Format(u"%s", u"中文"), s), "中文"},
      {(s.Format(u"%ls", CString(u"wide")), s), "wide"},
      {(s.Format(u"%s", "utf8 中"), s), "utf8 中"},
      {(s.Format(u"%c", u'中'), s), "中"},
      {(s.Format(u"%.2f", 1.005), s), "1.00"},
      {(s.Format(u" %.2fK ", 12.345), s), " 12.35K "},
      {(s.Format(u"%.2f亿", 3.14159), s), "3.14亿"},
      {(s.Format(u"%%"), s), "%"},
      {(s.Format(u"%5d|%-5d|%05d", 42, 42, 42), s), "   42|42   |00042"},
      {(s.Format(u"%.4d", 7), s), "0007"},
      {(s.Format(u"%ld.%.3d", 12, 5), s), "12.005"},
      {(s.Format(u"%ld.%.2d%%", 3, 4), s), "3.04%"},
      {(s.Format(u"QuillaPPC %d*%d", 240, 320), s), "QuillaPPC 240*320"},
      {(s.Format(u"%d", INT_MIN), s), "-2147483648"},
      {(s.Format(u"%d %d"), s), "0 0"},  // missing arguments read as zero, never from the stack
      {(s.Format(u"%q"), s), "%q"},
      {(s.Format(u"abc%"), s), "abc%"},
      {(s.Format(u"%*d", 4, 1), s), "   1"},
      {(s.Format(u"%s", static_cast<const char16_t*>(nullptr)), s), "(null)"},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) EXPECT_EQ(Narrow(cases[i].got), cases[i].want) << "case " << i;
}

TEST(CStringA, PartRulesOfTheClassLibrary) {
  const CStringA text("hello");
  EXPECT_EQ(text.Mid(-2, 3).Str(), "hel");  // a negative start counts as 0, count kept
  EXPECT_EQ(text.Mid(2, 100).Str(), "llo");
  EXPECT_EQ(text.Mid(9, 1).Str(), "");
  EXPECT_EQ(text.Mid(1, -1).Str(), "");
  CStringA d("hello");
  EXPECT_EQ(d.Delete(3, 100), 3);
  EXPECT_EQ(d.Str(), "hel");
  EXPECT_EQ(d.Delete(10, 1), 3);
  CStringA empty;
  EXPECT_EQ(empty.GetBuffer(), nullptr);
  CStringA buf("abcdef");
  buf.GetBuffer()[2] = 0;
  buf.ReleaseBuffer();
  EXPECT_EQ(buf.Str(), "ab");
  CStringA f;
  f.Format("%ld", -5);
  EXPECT_EQ(f.Str(), "-5");
}

TEST(CString, SearchAndEdit) {
  CString s(u"a\nb\r\nc\r");
  EXPECT_EQ(s.Remove(u'\r'), 2);
  EXPECT_EQ(s.Replace(u"\n", u"\r\n"), 2);
  EXPECT_EQ(s, CString(u"a\r\nb\r\nc"));
  EXPECT_EQ(s.Find(u'b'), 3);
  EXPECT_EQ(s.Find(u"c", 4), 6);
  EXPECT_EQ(s.Find(u'x'), -1);
  EXPECT_EQ(s.Find(u"a", 99), -1);
  EXPECT_EQ(CString(u"ABC").MakeLower(), CString(u"abc"));
  EXPECT_EQ(CString(u"abcdef").Right(2), CString(u"ef"));
  EXPECT_EQ(CString(u"abcdef").Left(-1), CString(u""));
  EXPECT_EQ(CString(u"abc").CompareNoCase(u"ABC"), 0);
  EXPECT_THROW(CString(u"ab").GetAt(2), CInvalidArgException);
  EXPECT_THROW(CString(u"ab").GetAt(-1), CInvalidArgException);
}

TEST(CArray, GrowthPaddingAndBadIndices) {
  CPtrArray a;
  int x = 0;
  a.InsertAt(3, &x);
  ASSERT_EQ(a.GetSize(), 4);
  EXPECT_EQ(a.GetAt(0), nullptr);
  EXPECT_EQ(a.GetAt(2), nullptr);
  EXPECT_EQ(a.GetAt(3), &x);
  EXPECT_THROW(a.GetAt(4), CInvalidArgException);
  EXPECT_THROW(a.GetAt(-1), CInvalidArgException);
  EXPECT_THROW(a.RemoveAt(4), CInvalidArgException);
  for (int i = 0; i < 10000; ++i) a.Add(&x);
  EXPECT_EQ(a.GetSize(), 10004);
  a.RemoveAll();
  EXPECT_TRUE(a.IsEmpty());
}

TEST(CStringList, OrderAndPositions) {
  CStringList list;
  list.AddTail(u"b");
  list.AddTail(u"c");
  list.AddHead(u"a");
  ASSERT_EQ(list.GetCount(), 3);
  CString joined;
  for (POSITION p = list.GetHeadPosition(); p != nullptr;) joined += list.GetNext(p);
  EXPECT_EQ(joined, CString(u"abc"));
  list.RemoveAt(list.FindIndex(1));
  EXPECT_EQ(list.GetTail(), CString(u"c"));
  EXPECT_EQ(list.FindIndex(2), nullptr);
  EXPECT_EQ(list.RemoveHead(), CString(u"a"));
  list.RemoveAll();
  EXPECT_THROW(list.GetHead(), CInvalidArgException);
}

TEST(Unicode, InvalidInputRules) {
  struct Case {
    std::string in;
    std::u16string want;
  };
  const Case cases[] = {
      {"abc", u"abc"},
      {"\xE4\xB8\xAD", u"中"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"a\x80z", u"a\uFFFDz"},             // stray continuation byte
      {"\xE4\xB8", u"\uFFFD\uFFFD"},        // truncated sequence: one mark per byte
      {"\xC0\xAF", u"\uFFFD\uFFFD"},        // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // surrogate code point
      {"\xFF", u"\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(quilla::unicode::Utf8ToUtf16(c.in), c.want) << c.in;
  EXPECT_EQ(quilla::unicode::Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");

  // The size query with -1 counts the terminating NUL.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"中", -1, nullptr, 0, nullptr, nullptr), 4);
  char16_t out[4];
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", 2, out, 4), 2);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcdef", 6, out, 4), 0);  // too small: fails
}

// Runs of ASCII beside other characters, at either end and between them, both ways; a lone
// surrogate between ASCII runs still becomes one replacement mark.
TEST(Unicode, AsciiRunsBesideOtherCharacters) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"", u""},
      {"a", u"a"},
      {"\x7F\xC2\x80", u"\u007F\u0080"},
      {"ab\xE4\xB8\xAD" "cd", u"ab中cd"},
      {"\xE4\xB8\xAD" "abc", u"中abc"},
      {"abc\xE4\xB8\xAD", u"abc中"},
      {"\xE4\xB8\xAD\xE6\x96\x87", u"中文"},
      {"_P0001V002,\xE4\xB8\xAD|_P0001V003,v|", u"_P0001V002,中|_P0001V003,v|"},
      {"x\xF0\x9F\x98\x80y", u"x\U0001F600y"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {std::string(300, 'q') + "\xC3\xA9" + std::string(300, 'r'),
       std::u16string(300, u'q') + u"\u00E9" + std::u16string(300, u'r')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quilla::unicode::Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(quilla::unicode::Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
  }
  EXPECT_EQ(quilla::unicode::Utf16ToUtf8(u"ab" + std::u16string(1, u'\xDC00') + u"cd"), "ab\xEF\xBF\xBD" "cd");
  EXPECT_EQ(quilla::unicode::Utf8ToUtf16("ab\x80" "cd"), u"ab\uFFFDcd");
}

TEST(Geometry, RectangleFunctions) {
  RECT r;
  EXPECT_FALSE(IntersectRect(&r, CRect(0, 0, 10, 10), CRect(10, 0, 20, 10)));
  EXPECT_TRUE(CRect(r).IsRectNull());
  EXPECT_TRUE(IntersectRect(&r, CRect(0, 0, 10, 10), CRect(5, -5, 20, 5)));
  EXPECT_EQ(CRect(r), CRect(5, 0, 10, 5));
  EXPECT_TRUE(PtInRect(CRect(0, 0, 10, 10), POINT{0, 9}));
  EXPECT_FALSE(PtInRect(CRect(0, 0, 10, 10), POINT{10, 5}));
  UnionRect(&r, CRect(0, 0, 0, 0), CRect(1, 1, 2, 2));
  EXPECT_EQ(CRect(r), CRect(1, 1, 2, 2));
}

}  // namespace
