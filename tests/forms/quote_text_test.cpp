// The text syntax of the quote panels and the two-column table: fields and the empty-field
// stop, colour tags, the lines of a panel and its code, the footer and the header words.
#include "forms/quote_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quotetext::Cell;
using quotetext::PanelLine;

std::vector<std::string> Strings(const std::vector<CUtf8String>& fields) {
  std::vector<std::string> out;
  for (const CUtf8String& f : fields) out.push_back(f.GetString());
  return out;
}

TEST(QuoteTextTest, FieldsEndAtBarsAndAtTheFirstEmptyOne) {
  struct Case {
    const char* text;
    std::vector<std::string> panel;   // text after the last "|" is not read
    std::vector<std::string> column;  // text after the last "|" is the last field
  } cases[] = {
      {"a|b|c", {"a", "b"}, {"a", "b", "c"}},
      {"a|b|", {"a", "b"}, {"a", "b"}},
      {"a||b|c|", {"a"}, {"a"}},
      {"|a|b|", {}, {}},
      {"abc", {}, {"abc"}},
      {"", {}, {}},
      {"中文|<cr>1.5</cr>|", {"中文", "<cr>1.5</cr>"}, {"中文", "<cr>1.5</cr>"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Strings(quotetext::Fields(c.text, false)), c.panel) << c.text;
    EXPECT_EQ(Strings(quotetext::Fields(c.text, true)), c.column) << c.text;
  }
}

TEST(QuoteTextTest, ColourTagsSplitPrefixValueAndSuffix) {
  struct Case {
    const char* field;
    bool whiteTag;
    const char* prefix;
    const char* value;
    const char* suffix;
    COLORREF colour;
  } cases[] = {
      {"现价<cr>12.50</cr>元", true, "现价", "12.50", "元", quotetext::RED},
      {"现价12.50", true, "", "现价12.50", "", quotetext::WHITE},
      {"<cg>-0.3</cg>", false, "", "-0.3", "", quotetext::GREEN},
      {"量<cy>88</cy>手", false, "量", "88", "手", quotetext::YELLOW},
      {"<cw>1,234</cw>", true, "", "1,234", "", quotetext::WHITE},
      {"<cw>1,234</cw>", false, "", "<cw>1,234</cw>", "", quotetext::WHITE},  // panels read no white tag
      // The closing tags are looked for in the order yellow, red, green, white.
      {"<cr>a</cr><cy>b</cy>", true, "<cr>a</cr>", "b", "", quotetext::YELLOW},
      {"<cg>a</cg>x<cr>b</cr>", true, "<cg>a</cg>x", "b", "", quotetext::RED},
      // A closing tag without its opening one: the text before it is the value.
      {"a</cg>b", true, "", "a", "b", quotetext::GREEN},
      {"</cr><cr>", true, "", "", "<cr>", quotetext::RED},
      {"<cr>open only", true, "", "<cr>open only", "", quotetext::WHITE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const Cell cell = quotetext::ParseCell(c.field, c.whiteTag);
    EXPECT_STREQ(cell.prefix.GetString(), c.prefix);
    EXPECT_STREQ(cell.value.GetString(), c.value);
    EXPECT_STREQ(cell.suffix.GetString(), c.suffix);
    EXPECT_EQ(cell.colour, c.colour);
  }
}

TEST(QuoteTextTest, PanelLinesJoinTheirPairsAndGiveTheCode) {
  struct Line {
    const char* prefix;
    const char* value;
    COLORREF colour;
    bool bold;
  };
  struct Case {
    const char* text;
    const char* code;
    std::vector<Line> lines;
  } cases[] = {
      {"上证指数|000001|<cr>3258.41</cr>|<cr>+12.36</cr>|<cr>+0.38%</cr>|最高 <cr>3262</cr>|昨收 3246|not shown",
       "000001",
       {{"", " 上证指数 000001", quotetext::WHITE, false},
        {"", "3258.41", quotetext::RED, true},
        {"", " +12.36 +0.38%", quotetext::RED, false},
        {"最高 ", "3262", quotetext::RED, false},
        {"", "昨收 3246", quotetext::WHITE, false}}},
      // A joined line carries the prefix and colour of its second field.
      {"名<cg>甲</cg>|码<cy>600000</cy>|", "600000", {{"码", " 甲 600000", quotetext::YELLOW, false}}},
      // Without a second field the first stands alone; there is no code.
      {"深证成指|", "", {{"", " 深证成指", quotetext::WHITE, false}}},
      {"深证成指|399001||<cr>10485</cr>|", "399001", {{"", " 深证成指 399001", quotetext::WHITE, false}}},
      {"no bar at all", "", {}},
      {"", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CUtf8String code("old");
    const std::vector<PanelLine> lines = quotetext::PanelLines(c.text, &code);
    EXPECT_STREQ(code.GetString(), c.code);
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_STREQ(lines[i].prefix.GetString(), c.lines[i].prefix);
      EXPECT_STREQ(lines[i].value.GetString(), c.lines[i].value);
      EXPECT_EQ(lines[i].colour, c.lines[i].colour);
      EXPECT_EQ(lines[i].bold, c.lines[i].bold);
    }
  }
}

TEST(QuoteTextTest, FooterAndHeaderWords) {
  EXPECT_STREQ(quotetext::FooterText("数据仅供参考|第二段|").GetString(), "数据仅供参考");
  EXPECT_STREQ(quotetext::FooterText("没有竖线").GetString(), "");
  EXPECT_STREQ(quotetext::ShortHeaderWords("开盘 7.74|昨收 7.73|开盘昨收开盘").GetString(), "开 7.74|昨 7.73|开昨开");
  struct Case {
    const char* value;
    const char* shown;
  } values[] = {{"1,234,567", "1234567"}, {",5", ",5"}, {",5,6", ",5,6"}, {"12.5", "12.5"}, {"", ""}};
  for (const auto& c : values) EXPECT_STREQ(quotetext::HeaderValue(c.value).GetString(), c.shown) << c.value;
}

}  // namespace
