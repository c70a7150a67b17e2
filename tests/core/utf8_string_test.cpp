#include <gtest/gtest.h>

#include <climits>

#include "core/item_array.h"
#include "core/name_value.h"
#include "core/utf8_string.h"

namespace {

std::string Narrow(const CString& s) { return quilla::unicode::Utf16ToUtf8(s.Str()); }

TEST(FormatFixed, RoundingSignsAndLimits) {
  struct Case {
    int value;
    int decimals;
    int sign;
    const char* want;
  };
  const Case cases[] = {
      {1995, 2, 0, "2.00"},       {1960, 1, 0, "2.0"},       {-1234, 3, 1, "-1.234"},
      {0, 2, 1, "+0.00"},         {1500, 0, 0, "2"},         {1499, 0, 0, "1"},
      {-400, 0, 0, "-0"},         {-400, 0, 1, "-0"},        {400, 0, 1, "+0"},
      {1234, 2, 0, "1.23"},       {1235, 2, 0, "1.24"},      {1005, 2, 0, "1.01"},
      {1004, 2, 0, "1.00"},       {1949, 1, 0, "1.9"},       {1950, 1, 0, "2.0"},
      {5, 3, 0, "0.005"},         {-5, 3, 0, "-0.005"},      {12345, 3, 1, "+12.345"},
      {INT_MAX, 3, 0, "2147483.647"}, {INT_MIN, 3, 0, "-2147483.648"}, {INT_MIN, 2, 1, "-2147483.65"},
      {INT_MIN, 0, 0, "-2147484"}, {INT_MAX, 1, 0, "2147483.6"},
  };
  for (const Case& c : cases) {
    CUtf8String s;
    EXPECT_EQ(Narrow(s.FormatFixed(c.value, c.decimals, c.sign)), c.want)
        << c.value << " with " << c.decimals << " decimals, sign " << c.sign;
  }
}

TEST(FormatFixed, OtherDecimalCountsKeepThePreviousTextAndAddTheSign) {
  CUtf8String s("7.5");
  EXPECT_EQ(Narrow(s.FormatFixed(-1000, 5, 0)), "-7.5");
  CUtf8String t("x");
  EXPECT_EQ(Narrow(t.FormatFixed(10, 4, 1)), "+x");
  CUtf8String u("y");
  EXPECT_EQ(Narrow(u.FormatFixed(10, -1, 0)), "y");
}

TEST(CUtf8String, ByteIndicesAndBounds) {
  const CUtf8String s("hello");
  EXPECT_EQ(s.GetAt(0), 'h');
  EXPECT_EQ(s.GetAt(5), 0);
  EXPECT_THROW(s.GetAt(6), CInvalidArgException);
  EXPECT_THROW(s.GetAt(-1), CInvalidArgException);

  EXPECT_EQ(s.Substring(2, 2), CUtf8String(""));
  EXPECT_EQ(s.Substring(3, 1), CUtf8String(""));
  EXPECT_EQ(s.Substring(2, 100), CUtf8String("llo"));
  EXPECT_EQ(s.Substring(-2, 1), CUtf8String("hel"));  // negative start: 0, same count
  EXPECT_EQ(s.Substring(INT_MIN, INT_MAX), CUtf8String("hello"));

  EXPECT_EQ(s.Find(CUtf8String("")), 0);
  EXPECT_EQ(s.Find(CUtf8String(""), 5), 5);
  EXPECT_EQ(s.Find(CUtf8String("l"), 3), 3);
  EXPECT_EQ(s.Find(CUtf8String("l"), 6), -1);
  EXPECT_EQ(s.Find(CUtf8String("l"), -1), -1);
  EXPECT_EQ(s.Find(CUtf8String("x")), -1);

  CUtf8String d("hello");
  EXPECT_EQ(d.Delete(1, 2), 3);
  EXPECT_EQ(d, CUtf8String("hlo"));
  EXPECT_EQ(d.Delete(2, 99), 2);

  EXPECT_EQ(CUtf8String(static_cast<const char*>(nullptr)).GetLength(), 0);
  EXPECT_TRUE(CUtf8String('\0').IsEmpty());
  EXPECT_EQ(CUtf8String('a'), CUtf8String("a"));
  CUtf8String empty;
  EXPECT_EQ(empty.GetBuffer(), nullptr);
  CUtf8String b("abc");
  b.GetBuffer()[1] = 0;
  b.ReleaseBuffer();
  EXPECT_EQ(b, CUtf8String("a"));
}

TEST(CUtf8String, ToInt) {
  struct Case {
    const char* text;
    int want;
  };
  const Case cases[] = {{"42", 42},        {"  -17x", -17},       {"+8", 8},     {"", 0},
                        {"abc", 0},        {"- 5", 0},            {"3.9", 3},    {"2147483647", INT_MAX},
                        {"99999999999", INT_MAX}, {"-2147483648", INT_MIN}, {"-99999999999", INT_MIN},
                        // Every blank is skipped; the bytes beside them in the code table are not blanks.
                        {"\t\n\v\f\r 7", 7}, {"0", 0}, {"9", 9}, {"/", 0}, {":", 0}, {"-", 0}, {"\x08" "5", 0}, {"\x0e" "5", 0}, {"\x1f" "5", 0}};
  for (const Case& c : cases) EXPECT_EQ(CUtf8String(c.text).ToInt(), c.want) << c.text;
}

TEST(CUtf8String, WideConversionLineRules) {
  EXPECT_EQ(CUtf8String("line1\nline2\r\n").ToWide(), CString(u"line1\r\nline2\r\n"));
  EXPECT_EQ(CUtf8String("\r").ToWide(), CString(u""));
  EXPECT_EQ(CUtf8String("a\rb").ToWide(), CString(u"ab"));
  EXPECT_EQ(CUtf8String("中文").ToWide(), CString(u"中文"));
  EXPECT_EQ(CUtf8String("a\xFF" "b").ToWide(), CString(u"a\uFFFDb"));

  EXPECT_TRUE(CUtf8String::FromWide(CString()).IsEmpty());
  const CUtf8String zhong = CUtf8String::FromWide(CString(u"中"));
  EXPECT_EQ(zhong.GetLength(), 3);
  EXPECT_EQ(zhong, CUtf8String("中"));
  // Input comes back as typed: CR LF stays, nothing is added.
  EXPECT_EQ(CUtf8String::FromWide(CString(u"a\r\nb")), CUtf8String("a\r\nb"));
}

TEST(CItemArray, NeverOwnsAndNeverRaisesOnGetAt) {
  CNameValue* a = new CNameValue(CUtf8String("a"), CUtf8String("1"));
  CNameValue* b = new CNameValue(CUtf8String("b"));
  {
    CItemArray items;
    items.Add(a);
    items.InsertAt(b, 3);  // pads with nulls up to the index
    ASSERT_EQ(items.GetCount(), 4);
    EXPECT_EQ(items.GetAt(0), a);
    EXPECT_EQ(items.GetAt(1), nullptr);
    EXPECT_EQ(items.GetAt(3), b);
    EXPECT_EQ(items.GetAt(-1), nullptr);
    EXPECT_EQ(items.GetAt(4), nullptr);
    EXPECT_THROW(items.SetAt(a, 4), CInvalidArgException);
    EXPECT_THROW(items.RemoveAt(-1), CInvalidArgException);
    items.SetAt(b, 1);
    EXPECT_EQ(items.GetAt(1), b);

    CItemArray copy(items);  // shallow
    EXPECT_EQ(copy.GetAt(0), a);
    copy.RemoveAll();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(items.GetCount(), 4);
  }
  // The arrays are gone; the objects are not.
  EXPECT_EQ(a->value, CUtf8String("1"));
  EXPECT_TRUE(b->value.IsEmpty());
  delete a;
  delete b;
}

}  // namespace
