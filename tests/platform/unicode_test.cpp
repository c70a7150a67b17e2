// The UTF-16 decode step that text drawing, wrapping and conversion share: pairs give their code
// point, lone and misordered surrogates stand for themselves, and a pair is never read past the
// end of the units given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/unicode.h"

namespace {

using quilla::unicode::NextCodePoint;

TEST(UnicodeTest, NextCodePointStepsOverPairsOnly) {
  struct Case {
    std::u16string units;
    int n;  // units readable (a pair cut by the end stays two units)
    std::vector<char32_t> want;
  } cases[] = {
      {u"a中", 2, {U'a', U'中'}},
      {u"\xD842\xDFB7", 2, {0x20BB7}},          // 𠮷
      {u"\xD83D\xDE00x", 3, {0x1F600, U'x'}},  // 😀
      {u"\xDBFF\xDFFF", 2, {0x10FFFF}},
      {u"\xD800\xDC00", 2, {0x10000}},
      {u"\xD842\xDFB7", 1, {0xD842}},           // the low half lies past the end
      {u"\xDFB7\xD842", 2, {0xDFB7, 0xD842}},  // in the wrong order: two lone halves
      {u"\xD842x", 2, {0xD842, U'x'}},
      {u"\xD842\xD842\xDFB7", 3, {0xD842, 0x20BB7}},
  };
  for (const Case& c : cases) {
    std::vector<char32_t> got;
    for (int i = 0; i < c.n;) got.push_back(NextCodePoint(c.units.data(), c.n, i));
    EXPECT_EQ(got, c.want) << c.units.size() << " units, " << c.n << " read";
  }
  // Round trips through UTF-8 at the ends of the range above U+FFFF.
  for (char32_t cp : {char32_t{0x10000}, char32_t{0x20BB7}, char32_t{0x10FFFF}}) {
    const std::u16string pair{quilla::unicode::HighSurrogateOf(cp), quilla::unicode::LowSurrogateOf(cp)};
    EXPECT_EQ(quilla::unicode::Utf8ToUtf16(quilla::unicode::Utf16ToUtf8(pair)), pair) << static_cast<long>(cp);
  }
}

}  // namespace
