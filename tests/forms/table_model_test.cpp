// The table data text: the comma splitter, the sections and their rules, the rows with their "~"
// cells, the bounds of the model, the colour texts, the number test and the colour rules of
// both table types.
#include "forms/table_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/tilde_codec.h"

namespace {

// The text is copied into the returned std::string, so it outlives the temporary CUtf8String that
// is gone after the return.
std::string Utf8(const CString& s) { return CUtf8String::FromWide(s).GetString(); }
CString Wide(const char* s) { return CUtf8String(s).ToWide(); }

// GetNext returns the row at pos and moves pos on, so the loop needs no step of its own. An empty
// list has a null head position and gives an empty vector.
std::vector<std::string> Rows(CTableModel& model) {
  std::vector<std::string> out;
  for (POSITION pos = model.rows.GetHeadPosition(); pos != nullptr;) out.push_back(Utf8(model.rows.GetNext(pos)));
  return out;
}

// A row of n cells "c0", "c1", ...
std::string CellsRow(int n) {
  std::string row;
  // The last cell gets its comma too: n = 2 gives "c0,c1,". SplitString counts no further cell
  // after a closing comma, so the text still has exactly n cells.
  for (int i = 0; i < n; ++i) row += "c" + std::to_string(i) + ",";
  return row;
}

// A comma closes a cell, and text behind the last comma counts only when it is not empty. So
// "a,b,c" and "a,b,c," both give three cells and "," gives one empty cell, but "abc" gives none
// because it holds no comma at all.
TEST(TableSplitTest, CellsAtCommas) {
  struct Case {
    const char* text;
    std::vector<std::string> cells;
  } cases[] = {
      {"a,b,c", {"a", "b", "c"}},
      {"a,b,c,", {"a", "b", "c"}},
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"abc", {}},
      {"", {}},
      {",", {""}},
      {"名称,代码", {"名称", "代码"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CString cells[TABLE_MAX_CELLS];
    const int n = CTableModel::SplitString(Wide(c.text), cells);
    // This must stop the test on a mismatch: the loop below indexes the expected cells up to n and
    // would run past their end if n were larger.
    ASSERT_EQ(n, static_cast<int>(c.cells.size()));
    for (int i = 0; i < n; ++i) EXPECT_EQ(Utf8(cells[i]), c.cells[static_cast<size_t>(i)]) << i;
  }
}

// The same array goes through all three calls on purpose. What the earlier call left in it shows
// whether the next one clears the slots it does not fill.
TEST(TableSplitTest, KeepsTheFirstCellsAndClearsTheRest) {
  CString cells[TABLE_MAX_CELLS];
  // The result is the number of cells stored, not the number found: 40 are offered, 31 are
  // counted, and the last one kept is index 30.
  EXPECT_EQ(CTableModel::SplitString(Wide(CellsRow(40).c_str()), cells), TABLE_MAX_CELLS);
  EXPECT_EQ(Utf8(cells[30]), "c30");
  // A shorter row leaves nothing of the earlier one behind.
  EXPECT_EQ(CTableModel::SplitString(Wide("x,y"), cells), 2);
  for (int i = 2; i < TABLE_MAX_CELLS; ++i) EXPECT_TRUE(cells[i].IsEmpty()) << i;
  // Zero cells also means a cleared array. Otherwise a caller that reads cell 0 without looking at
  // the count would still see the "x" of the row before.
  EXPECT_EQ(CTableModel::SplitString(Wide("nocomma"), cells), 0);
  EXPECT_TRUE(cells[0].IsEmpty());
}

// Type 6 text runs: a section that must not be empty, time stamp, order, titles, then rows. Type
// 17 puts two sections in front, a header of exactly eight cells and the rules. A bar closes each
// section, so text behind the last bar is ignored. The order may not have more entries than there
// are titles, and in type 17 the titles must match the rules in number.
TEST(TableParseTest, SectionsAndRules) {
  struct Case {
    const char* name;
    int type;
    std::string text;
    bool ok;
    int columns;
    // The expected number of order entries. It is 0 for the order "0", since without a comma the
    // splitter finds no cell, and Parse still accepts that text.
    int order;
    // The rows expected to survive, as unsplit text. A row needs two commas to be kept, but its
    // width is not held against the titles here: "A,1,2" stays under two titles.
    std::vector<std::string> rows;
  } cases[] = {
      {"quote table", 6, "x|t1|0,1,2,|Name,Code,Price,|A,1,10.5,|B,2,9.8,|", true, 3, 3, {"A,1,10.5,", "B,2,9.8,"}},
      {"unused section empty", 6, "|t1|0,1,2,|Name,Code,Price,|A,1,10.5,|", false, 0, 0, {}},
      {"time stamp may be empty", 6, "x||0,1,|N,C,|A,1,2|", true, 2, 2, {"A,1,2"}},
      {"order without comma", 6, "x|t|0|N,C,P|A,1,2|", true, 3, 0, {"A,1,2"}},
      {"order of one", 6, "x|t|0,|N,C,P|A,1,2|", true, 3, 1, {"A,1,2"}},
      {"order longer than titles", 6, "x|t|0,1,2,3,|N,C,P,|A,1,2|", false, 0, 0, {}},
      {"no titles section", 6, "x|t|0,1,", false, 0, 0, {}},
      {"no sections", 6, "", false, 0, 0, {}},
      {"one comma drops a row", 6, "x|t|0,1,2|N,C,P|A,1|A,1,2|", true, 3, 3, {"A,1,2"}},
      {"empty section ends the rows", 6, "x|t|0,1,2|N,C,P|A,B,C||D,E,F|", true, 3, 3, {"A,B,C"}},
      {"text after the last bar", 6, "x|t|0,1,2|N,C,P|A,B,C|D,E,F", true, 3, 3, {"A,B,C"}},
      {"no rows", 6, "x|t|0,1,2|N,C,P|", true, 3, 3, {}},
      {"configured table", 17, "p:0,Act,#000000,#FFFFFF,#010101,#020202,#030303,#040404|c=#FF0000,f^2,i>0,|u|t|0,1,2,|A,B,C,|1,2,3|",
       true, 3, 3, {"1,2,3"}},
      {"header of seven", 17, "1,2,3,4,5,6,7|r,r,|u|t|0,1|A,B|1,2,3|", false, 0, 0, {}},
      {"header of nine", 17, "1,2,3,4,5,6,7,8,9|r,r,|u|t|0,1|A,B|1,2,3|", false, 0, 0, {}},
      {"empty header", 17, "|r,r,|u|t|0,1|A,B|", false, 0, 0, {}},
      {"rules without comma", 17, "1,2,3,4,5,6,7,8|rule|u|t|0|A,|", false, 0, 0, {}},
      {"order beyond the rules", 17, "1,2,3,4,5,6,7,8|r,r,|u|t|0,1,2,|A,B,|1,2,3|", false, 0, 0, {}},
      {"titles unlike the rules", 17, "1,2,3,4,5,6,7,8|r,r,|u|t|0,1,|A,B,C,|1,2,3|", false, 0, 0, {}},
      {"empty unused section", 17, "1,2,3,4,5,6,7,8|r,r,||t|0,1,|A,B,|1,2,3|", false, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTableModel model;
    EXPECT_EQ(model.Parse(CUtf8String(c.text.c_str()), c.type) != FALSE, c.ok);
    // The counts are not looked at after a failure, because Parse may already have changed some of
    // them before it gave up.
    if (!c.ok) continue;
    EXPECT_EQ(model.columnCount, c.columns);
    EXPECT_EQ(model.orderCount, c.order);
    EXPECT_EQ(Rows(model), c.rows);
  }
}

TEST(TableParseTest, ConfiguredTableFields) {
  CTableModel model;
  ASSERT_TRUE(model.Parse(CUtf8String("SC:0,StockInfo,#0A1A2A,#C8D2DC,#102438,#0A1A2A,#3C5A78,#1E5A96|"
                                      "c=#FFC864,,f^3,,|u|10:30|0,1,2,3|"
                                      "代码,名称,现价,昨收|601125,浦发,10.1,10.0|"),
                          17));
  // Rules and titles must agree at four. The rules "c=#FFC864,,f^3,," split into four cells, the
  // second and fourth empty, and the titles have four without a closing comma.
  EXPECT_EQ(model.columnCount, 4);
  EXPECT_EQ(Utf8(model.header[TABLE_ROW_PARAMETER]), "SC:0");
  EXPECT_EQ(Utf8(model.header[TABLE_SELECTION]), "#1E5A96");
  EXPECT_EQ(Utf8(model.rules[0]), "c=#FFC864");
  // An empty rule keeps its slot, so the rule index stays equal to the column index.
  EXPECT_TRUE(model.rules[1].IsEmpty());
  EXPECT_TRUE(model.rules[3].IsEmpty());
  EXPECT_EQ(Utf8(model.titles[3]), "昨收");
}

TEST(TableParseTest, ArmouredTitlesAndCellsAreDecoded) {
  // The titles are encoded as one piece with their commas inside, so Parse has to decode the
  // section before it splits it. The row below has its cells encoded one by one.
  const std::string titles = TildeEncode("代码,名称,现价").GetString();
  const std::string name = TildeEncode("浦发银行").GetString();
  const std::string last = TildeEncode("+0.38%").GetString();
  CTableModel model;
  ASSERT_TRUE(model.Parse(CUtf8String(("x|t|0,1,2|" + titles + "|600000," + name + "," + last + "|").c_str()), 6));
  EXPECT_EQ(Utf8(model.titles[1]), "名称");
  // The last cell has no comma behind it and is decoded like the others.
  EXPECT_EQ(Rows(model), std::vector<std::string>{"600000,浦发银行,+0.38%"});
}

// Each armoured cell is decoded on its own: an armoured text that begins another cell's
// armoured text does not rewrite that cell.
TEST(TableParseTest, ArmouredCellsDecodeOneByOne) {
  const std::string shortText = TildeEncode("abc").GetString();
  const std::string longText = TildeEncode("abcdef").GetString();
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test. Without that prefix the checks below would not reach the case they are meant for.
  ASSERT_EQ(longText.rfind(shortText, 0), 0u);  // the short armour is a prefix of the long one
  EXPECT_STREQ(tablemodel::DecodeRowCells(CUtf8String(("1," + shortText + "," + longText).c_str())).GetString(),
               "1,abc,abcdef");
  // A "~" inside a cell starts a piece that runs to the cell's end.
  EXPECT_STREQ(tablemodel::DecodeRowCells(CUtf8String(("x" + shortText + ",y").c_str())).GetString(), "xabc,y");
  // A lone "~" has nothing behind it to decode and stays as it is.
  EXPECT_STREQ(tablemodel::DecodeRowCells(CUtf8String("a,~,b")).GetString(), "a,~,b");
}

TEST(TableParseTest, BoundsOfTheModel) {
  // More than 31 titles and cells: the first 31 are kept.
  std::string text = "x|t|0,1,40,|" + CellsRow(40) + "|" + CellsRow(40) + "|";
  CTableModel wide;
  // The order entry 40 names a column that does not exist, and Parse accepts it all the same.
  // Leaving out such entries is the work of SetValidColumns in the table layout.
  ASSERT_TRUE(wide.Parse(CUtf8String(text.c_str()), 6));
  EXPECT_EQ(wide.columnCount, TABLE_MAX_CELLS);
  EXPECT_EQ(Utf8(wide.titles[30]), "c30");
  // The row was sent with 40 cells against a column count of 31. It still passes, because cells
  // are cut off at the same limit as titles.
  EXPECT_TRUE(wide.RowsHaveColumnCount());

  // More than 100 rows: the first 100 are kept.
  text = "x|t|0,1,2|A,B,C|";
  for (int i = 0; i < 150; ++i) text += std::to_string(i) + ",b,c|";
  CTableModel tall;
  ASSERT_TRUE(tall.Parse(CUtf8String(text.c_str()), 6));
  EXPECT_EQ(tall.rows.GetCount(), TABLE_MAX_ROWS);
  // Rows are numbered from 0, so the hundredth is "99". The surplus is dropped from the end and
  // not from the front.
  EXPECT_EQ(Rows(tall).back(), "99,b,c");
}

TEST(TableParseTest, AFailedParseKeepsTheRows) {
  CTableModel model;
  ASSERT_TRUE(model.Parse(CUtf8String("x|t|0,1,2|A,B,C|1,2,3|4,5,6|"), 6));
  // Broken after the order section: the rows stay, the order is already the new one.
  EXPECT_FALSE(model.Parse(CUtf8String("x|t|0,|"), 6));
  EXPECT_EQ(Rows(model), (std::vector<std::string>{"1,2,3", "4,5,6"}));
  // One entry now stands beside rows of three cells. After a failed parse the order count
  // therefore says nothing about the rows still held.
  EXPECT_EQ(model.orderCount, 1);
  // A good text replaces the rows.
  ASSERT_TRUE(model.Parse(CUtf8String("x|t|0,1,2|A,B,C|7,8,9|"), 6));
  EXPECT_EQ(Rows(model), std::vector<std::string>{"7,8,9"});
}

TEST(TableParseTest, RowCheckAndDroppingRowsOfAnotherWidth) {
  CTableModel model;
  ASSERT_TRUE(model.Parse(CUtf8String("x|t|0,1,2|A,B,C|1,2,3|1,2,3,4|5,6,7|1,,|"), 6));
  // All four rows got through Parse, since each has at least two commas. Comparing the cell count
  // with the titles is this separate step.
  EXPECT_FALSE(model.RowsHaveColumnCount());
  EXPECT_EQ(model.DropRowsWithoutColumnCount(), 2);  // four cells, and two ("1,," ends in an empty one)
  EXPECT_TRUE(model.RowsHaveColumnCount());
  EXPECT_EQ(Rows(model), (std::vector<std::string>{"1,2,3", "5,6,7"}));
  CString cells[TABLE_MAX_CELLS];
  // Indexes count the rows that are left: "5,6,7" was the third row sent and is now row 1.
  EXPECT_EQ(model.RowCells(1, cells), 3);
  EXPECT_EQ(Utf8(cells[0]), "5");
  // Index 2 is one past the last row. An index outside the list gives 0 cells and empties the
  // array, so the "5" read before is gone.
  EXPECT_EQ(model.RowCells(2, cells), 0);
  EXPECT_EQ(model.RowCells(-1, cells), 0);
  EXPECT_TRUE(cells[0].IsEmpty());
}

TEST(TableRulesTest, ColourTexts) {
  struct Case {
    const char* text;
    COLORREF colour;
  } cases[] = {
      {"#FF0000", RGB(255, 0, 0)}, {"#000080", RGB(0, 0, 128)}, {"#1e5a96", RGB(0x1E, 0x5A, 0x96)},
      {"red", TABLE_NO_COLOUR},    {"", TABLE_NO_COLOUR},      {"#", RGB(0, 0, 0)},
      {"#ff8", RGB(255, 8, 0)},    {"#GG0011", RGB(0, 0, 17)}, {"#1G2233", RGB(1, 0x22, 0x33)},
  };
  // Digits are read in pairs from the left, and a pair ends at the first character that is not
  // hexadecimal. "#ff8" gives 255, then 8 from the single digit, then 0 for the missing pair; "1G"
  // gives 1 and "GG" gives 0. Without the "#" there is no colour at all.
  for (const Case& c : cases) EXPECT_EQ(tablemodel::ParseColor(CUtf8String(c.text)), c.colour) << c.text;
}

TEST(TableRulesTest, NumberTest) {
  struct Case {
    const char* text;
    bool number;
  } cases[] = {{"1.2.3", true}, {"+5", true}, {"-2", true},  {"10", true}, {"-", false}, {"5-", false},
               {"1e5", false},  {"", false},  {"--", false}, {"+", false}, {"5-3", true}, {" 5", false}};
  // The test is looser than a real number format: repeated points and a sign in the middle pass,
  // while a sign at the end, a space or an exponent does not.
  for (const Case& c : cases) EXPECT_EQ(tablemodel::IsNumber(CUtf8String(c.text)) != FALSE, c.number) << c.text;
}

constexpr COLORREF kText = RGB(1, 2, 3);  // the default text colour of the cases below

// "c=" sets a fixed colour, "s^n" compares with cell n as text, "f^n" compares with cell n as a
// number, and "f>n" and "i>n" compare with the number n. Higher is red, lower green, equal white.
// The "i" form also writes the sign of the comparison: 2 under "i>5" is below the limit and
// becomes "-2". A cell that is not a number turns white, but an unusable reference leaves the
// default colour.
TEST(TableRulesTest, ConfiguredCellColours) {
  struct Case {
    const char* rule;
    std::vector<const char*> cells;
    int column;
    const char* text;
    COLORREF colour;
  } cases[] = {
      {"", {"a"}, 0, "a", kText},
      {"c=#00FF00", {"a"}, 0, "a", TABLE_GREEN},
      {"c=red", {"a"}, 0, "a", kText},
      {"c=#00FF00", {"x", ""}, 1, "--", TABLE_WHITE},  // an empty cell is "--" in white
      {"s^1", {"b", "a"}, 0, "b", TABLE_RED},
      {"s^1", {"a", "b"}, 0, "a", TABLE_GREEN},
      {"s^1", {"a", "a"}, 0, "a", TABLE_WHITE},
      {"s^1", {"a"}, 0, "a", TABLE_RED},  // a missing cell counts as empty
      {"s^31", {"a", "b"}, 0, "a", kText},  // no such cell: the rule is ignored
      {"s^-1", {"a", "b"}, 0, "a", kText},
      {"s^x", {"b", "a"}, 1, "a", TABLE_GREEN},  // no digits: cell 0
      {"f^3", {"10", "", "", "--"}, 0, "10", kText},
      {"f^3", {"--", "", "", "10"}, 0, "--", TABLE_WHITE},
      {"f^1", {"10", "9.5"}, 0, "10", TABLE_RED},
      {"f^1", {"9", "9.5"}, 0, "9", TABLE_GREEN},
      {"f^1", {"9.50", "9.5"}, 0, "9.50", TABLE_WHITE},
      {"f>20", {"25"}, 0, "25", TABLE_RED},
      {"f>20", {"15"}, 0, "15", TABLE_GREEN},
      {"f>20", {"abc"}, 0, "abc", TABLE_WHITE},
      {"f>x", {"5"}, 0, "5", kText},
      {"i>0", {"1.5"}, 0, "+1.5", TABLE_RED},
      {"i>0", {"-2"}, 0, "-2", TABLE_GREEN},
      {"i>0", {"0"}, 0, "0", TABLE_WHITE},
      {"i>0", {"+3"}, 0, "+3", TABLE_RED},
      {"i>5", {"2"}, 0, "-2", TABLE_GREEN},
      {"i>0", {"n/a"}, 0, "n/a", TABLE_WHITE},
      {"i>z", {"3"}, 0, "3", kText},
      {"zz", {"3"}, 0, "3", kText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rule << " on cell " << c.column);
    CString cells[TABLE_MAX_CELLS];
    // Slots beyond the listed cells stay empty, which the cases with a missing reference cell rely
    // on.
    for (size_t i = 0; i < c.cells.size(); ++i) cells[i] = Wide(c.cells[i]);
    const tablemodel::CellPaint paint = tablemodel::ConfiguredCellPaint(Wide(c.rule), cells, c.column, kText);
    EXPECT_EQ(Utf8(paint.text), c.text);
    EXPECT_EQ(paint.colour, c.colour);
  }
}

// No rule is passed here, so the column index alone decides. Columns 0 and 1 are yellow, column 2
// is compared with cell 3, columns 4 and 8 with 0, and column 7 with 1, so 0.8 is green there and
// 1.2 red. Only the comparison with 0 puts a "+" before a gain.
TEST(TableRulesTest, QuoteCellColours) {
  struct Case {
    std::vector<const char*> cells;
    int column;
    const char* text;
    COLORREF colour;
  } cases[] = {
      {{"600000"}, 0, "600000", TABLE_YELLOW},
      {{"600000", "浦发"}, 1, "浦发", TABLE_YELLOW},
      {{"a", "b", "10.5", ""}, 2, "10.5", TABLE_RED},  // an empty reference counts as 0
      {{"a", "b", "9", "10"}, 2, "9", TABLE_GREEN},
      {{"a", "b", "10.00", "10"}, 2, "10.00", TABLE_WHITE},
      {{"a", "b", "c", "10"}, 3, "10", TABLE_WHITE},
      {{"", "", "", "", "1.5"}, 4, "+1.5", TABLE_RED},
      {{"", "", "", "", "-1.5"}, 4, "-1.5", TABLE_GREEN},
      {{"", "", "", "", "0.00"}, 4, "0.00", TABLE_WHITE},
      {{"", "", "", "", "", "2-3"}, 5, "2-3", TABLE_GREEN},  // above 0 with a "-" after its first character
      {{"", "", "", "", "", "", "", "", "0.4"}, 8, "+0.4", TABLE_RED},
      {{"", "", "", "", "", "", "", "0.8"}, 7, "0.8", TABLE_GREEN},
      {{"", "", "", "", "", "", "", "1.2"}, 7, "1.2", TABLE_RED},
      {{"", "", "", "", "", "", "", "1"}, 7, "1", TABLE_WHITE},
      {{"", "", "", "", "", "", "12345"}, 6, "12345", kText},
      {{"", "", "", "", "", "", "", "", "", "7"}, 9, "7", kText},
      {{"", "", ""}, 2, "--", TABLE_WHITE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "column " << c.column << " " << c.text);
    CString cells[TABLE_MAX_CELLS];
    for (size_t i = 0; i < c.cells.size(); ++i) cells[i] = Wide(c.cells[i]);
    const tablemodel::CellPaint paint = tablemodel::QuoteCellPaint(cells, c.column, kText);
    EXPECT_EQ(Utf8(paint.text), c.text);
    EXPECT_EQ(paint.colour, c.colour);
  }
}

// The field holds a name and a cell index around a colon: "SC:1" takes cell 1 and yields SC with
// the value 600000. A missing name, colon or cell text yields nothing.
TEST(TableRulesTest, RowParameter) {
  struct Case {
    const char* field;
    int limit;
    bool added;
    const char* name;
    const char* value;
  } cases[] = {
      {"SC:1", TABLE_MAX_CELLS, true, "SC", "600000"},
      {":2", TABLE_MAX_CELLS, false, "", ""},
      {"Code:40", TABLE_MAX_CELLS, false, "", ""},
      {"SC:2", TABLE_MAX_CELLS, false, "", ""},  // an empty cell adds nothing
      {"SC:1", 1, false, "", ""},                // the index must be below the limit
      {"SC", TABLE_MAX_CELLS, false, "", ""},
      {"SC:0", TABLE_MAX_CELLS, true, "SC", "A"},
  };
  // Only cells 0 and 1 are filled; "SC:2" needs the third to stay empty.
  CString cells[TABLE_MAX_CELLS];
  cells[0] = u"A";
  cells[1] = u"600000";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    CUtf8String name, value;
    EXPECT_EQ(tablemodel::RowParameter(Wide(c.field), cells, c.limit, &name, &value) != FALSE, c.added);
    // Name and value count only when the call reports success, so they are not checked otherwise.
    if (c.added) {
      EXPECT_STREQ(name.GetString(), c.name);
      EXPECT_STREQ(value.GetString(), c.value);
    }
  }
  EXPECT_EQ(tablemodel::CreateRequestFromCode(CUtf8String("")), nullptr);
  // The action is handed over as a plain pointer, and the unique_ptr deletes it. An empty code
  // gives null, so a caller has to test the pointer before using it.
  std::unique_ptr<CAction> action(tablemodel::CreateRequestFromCode(CUtf8String("StockInfo?T=1")));
  ASSERT_NE(action, nullptr);
  EXPECT_STREQ(action->BuildUrl().GetString(), "StockInfo?T=1");
}

TEST(TableRulesTest, RefreshCodesAndReplies) {
  struct Code {
    const char* value;
    int code;
    UINT interval;
  } codes[] = {{"1", 1, 15000}, {"2", 2, 30000}, {"3", 3, 60000}, {"4", 4, 300000}, {"5", 5, 0},
               {"7", 5, 0},     {"", 5, 0},       {"0", 5, 0},     {"abc", 5, 0},     {"-2", 5, 0}};
  for (const Code& c : codes) {
    EXPECT_EQ(tablemodel::RefreshCode(CUtf8String(c.value)), c.code) << c.value;
    // The interval is looked up from the cleaned code, not from the raw value: "7" first becomes 5
    // and then gives 0, the same as empty or negative input.
    EXPECT_EQ(tablemodel::RefreshInterval(tablemodel::RefreshCode(CUtf8String(c.value))), c.interval) << c.value;
  }
  const std::string armoured = TildeEncode("x|t|0|A,|").GetString();
  struct Reply {
    std::string reply;
    const char* data;
  } replies[] = {
      {"x|t|0|A,|", "x|t|0|A,|"},
      {"<p><a9>x|t|</a9><a9>y</a9></p>", "x|t|"},
      {"<a9>x|t|", ""},
      {"<a9>" + armoured + "</a9>", "x|t|0|A,|"},
  };
  // A reply without the a9 tag is used whole; with it, only the first element's content counts,
  // decoded if it is armoured. An opening tag that is never closed gives an empty text, which
  // Parse turns down without touching the rows already held.
  for (const Reply& r : replies)
    EXPECT_STREQ(tablemodel::RefreshReplyData(CUtf8String(r.reply.c_str())).GetString(), r.data) << r.reply;
}

}  // namespace
