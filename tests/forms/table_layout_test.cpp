// The table form's arithmetic without a window: valid columns, the frozen first column, shown
// columns and gaps, the horizontal and vertical ranges, keys with their wrap, scroll-bar codes,
// taps by the real row heights, and the empty table.
#include "forms/table_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> Valid(const CTableLayout& l) { return std::vector<int>(l.valid, l.valid + l.validCount); }
std::vector<int> Shown(const CTableLayout& l) { return std::vector<int>(l.shown, l.shown + l.shownCount); }

// A layout over columns of the given widths in the order 0, 1, 2, ...
CTableLayout Columns(const std::vector<int>& widths, int width, int margin) {
  CTableLayout l;
  CString order[TABLE_MAX_CELLS];
  for (size_t i = 0; i < widths.size(); ++i) {
    order[i].Format(u"%d", static_cast<int>(i));
    l.columnWidths[i] = widths[i];
  }
  l.SetValidColumns(order, static_cast<int>(widths.size()), static_cast<int>(widths.size()));
  l.StartColumns(false);
  l.CalcHorzRange(width, margin);
  l.SetHorzMaximum(width);
  l.UpdateShownColumns();
  return l;
}

// A layout over rows of the given heights in a row area of areaHeight.
CTableLayout Rows(const std::vector<int>& heights, int areaHeight) {
  CTableLayout l;
  l.SetRows(heights.data(), static_cast<int>(heights.size()), areaHeight);
  return l;
}

TEST(TableLayoutTest, ValidColumnsAndTheFirstColumn) {
  struct Case {
    std::vector<const char*> order;
    int columns;
    std::vector<int> valid;
    int first;
    int hmin;
  } cases[] = {
      {{"0", "1", "2"}, 3, {0, 1, 2}, 0, 1},
      {{"0", "3", "1", "-1", "2"}, 3, {0, 1, 2}, 0, 1},  // 3 is the column count, -1 negative
      {{"2", "0", "1"}, 3, {2, 0, 1}, 0, 2},
      {{"5", "x"}, 3, {0}, 0, 1},  // "x" reads as 0
      {{}, 3, {}, -1, 1},
  };
  for (const Case& c : cases) {
    CTableLayout l;
    CString order[TABLE_MAX_CELLS];
    for (size_t i = 0; i < c.order.size(); ++i) order[i] = CUtf8String(c.order[i]).ToWide();
    l.SetValidColumns(order, static_cast<int>(c.order.size()), c.columns);
    l.StartColumns(false);
    EXPECT_EQ(Valid(l), c.valid);
    EXPECT_EQ(l.firstColumn, c.first);
    EXPECT_EQ(l.hmin, c.hmin);
    EXPECT_EQ(l.hpos, c.hmin);
  }
}

TEST(TableLayoutTest, ShownColumnsAndGaps) {
  struct Case {
    const char* name;
    std::vector<int> widths;
    int width;
    std::vector<int> shown;
    int gap;
    int hmax;
  } cases[] = {
      {"all fit, the room shared", {50, 40, 40}, 200, {0, 1, 2}, 35, 1},
      {"two shown: the spare room is the second's", {50, 40}, 200, {0, 1}, 110, 1},
      {"a column left out keeps a margin", {60, 60, 60, 60}, 200, {0, 1, 2}, 13, 2},
      {"first column alone", {60}, 200, {0}, 0, 1},
      {"first wider than the table", {300, 40}, 200, {0}, 0, 1},
      {"the last columns reachable", {50, 40, 40, 40, 40, 40}, 150, {0, 1, 2}, 13, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CTableLayout l = Columns(c.widths, c.width, 6);
    EXPECT_EQ(Shown(l), c.shown);
    EXPECT_EQ(l.gap, c.gap);
    EXPECT_EQ(l.firstWidth, c.widths[0]);
    EXPECT_EQ(l.hmax, c.hmax);
  }
}

TEST(TableLayoutTest, HorizontalScrollingKeepsTheFirstColumn) {
  CTableLayout l = Columns({50, 40, 40, 40, 40, 40}, 150, 6);
  ASSERT_EQ(l.hmin, 1);
  ASSERT_EQ(l.hmax, 4);
  EXPECT_FALSE(l.HScroll(SB_LINEUP, 0));  // at the minimum
  EXPECT_TRUE(l.HScroll(SB_LINEDOWN, 0));
  EXPECT_EQ(Shown(l), (std::vector<int>{0, 2, 3}));
  EXPECT_TRUE(l.HScroll(SB_THUMBPOSITION, 4));
  EXPECT_EQ(Shown(l), (std::vector<int>{0, 4, 5}));
  EXPECT_FALSE(l.HScroll(SB_PAGEDOWN, 0));  // at the maximum
  EXPECT_FALSE(l.HScroll(SB_THUMBPOSITION, 9));
  EXPECT_FALSE(l.HScroll(SB_THUMBTRACK, 2));
  EXPECT_TRUE(l.HScroll(SB_PAGEUP, 0));
  EXPECT_EQ(l.hpos, 3);
  EXPECT_EQ(Shown(l), (std::vector<int>{0, 3, 4}));
}

TEST(TableLayoutTest, PageRowsAndTheVerticalRange) {
  struct Case {
    const char* name;
    std::vector<int> heights;
    int area;
    int pageRows;
    int vmax;
  } cases[] = {
      {"one-line rows", std::vector<int>(60, 14), 196, 14, 46},
      {"all fit", {14, 14, 14}, 196, 3, 0},
      {"a wrapped row", {14, 28, 14, 14}, 60, 3, 1},
      {"a first row taller than the area", {300, 14}, 196, 1, 1},
      {"no rows", {}, 196, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CTableLayout l = Rows(c.heights, c.area);
    EXPECT_EQ(l.pageRows, c.pageRows);
    EXPECT_EQ(l.DrawnRowCount(), c.pageRows);
    EXPECT_EQ(l.vmax, c.vmax);
    EXPECT_EQ(l.vpos, 0);
  }
}

TEST(TableLayoutTest, KeysMoveTheSelectionAndWrap) {
  CTableLayout l = Rows(std::vector<int>(20, 10), 50);  // 5 rows drawn, positions 0..15
  ASSERT_EQ(l.vmax, 15);
  struct Step {
    bool up;
    int selected;
    int vpos;
  } steps[] = {
      {true, 19, 15},   // Up on row 0: the last row, the view at the end
      {true, 18, 15},   {false, 19, 15},
      {false, 0, 0},    // Down on the last row: row 0, the view at the top
      {false, 1, 0},    {false, 2, 0}, {false, 3, 0}, {false, 4, 0},
      {false, 5, 1},    // below the drawn rows: the view follows by one
      {true, 4, 1},     {true, 3, 1},  {true, 2, 1},  {true, 1, 1},
      {true, 0, 0},     // above the view: it follows
  };
  for (const Step& s : steps) {
    EXPECT_TRUE(s.up ? l.KeyUp() : l.KeyDown());
    EXPECT_EQ(l.selected, s.selected);
    EXPECT_EQ(l.vpos, s.vpos);
    EXPECT_EQ(l.FirstDrawnRow(), s.vpos);
  }
}

TEST(TableLayoutTest, AnEmptyTableMovesNothing) {
  CTableLayout l = Rows({}, 100);
  EXPECT_FALSE(l.KeyUp());
  EXPECT_FALSE(l.KeyDown());
  EXPECT_EQ(l.selected, 0);
  EXPECT_FALSE(l.VScroll(SB_LINEDOWN, 0));
  EXPECT_TRUE(l.VScroll(SB_THUMBPOSITION, 3));
  EXPECT_EQ(l.vpos, 0);
  EXPECT_EQ(l.selected, 0);
  EXPECT_EQ(l.RowAt(30, 14), -1);
  EXPECT_EQ(l.DrawnRowCount(), 0);
  l.ClampSelection();
  EXPECT_EQ(l.selected, 0);
}

TEST(TableLayoutTest, ScrollBarCodesKeepTheSelectionInView) {
  CTableLayout l = Rows(std::vector<int>(20, 10), 50);
  struct Step {
    UINT code;
    int pos;
    bool moved;
    int vpos;
    int selected;
  } steps[] = {
      {SB_LINEDOWN, 0, true, 1, 1},        // the selection follows when above the view
      {SB_PAGEDOWN, 0, true, 2, 2},
      {SB_THUMBPOSITION, 10, true, 10, 10},
      {SB_LINEUP, 0, true, 9, 10},         // still inside the view
      {SB_THUMBPOSITION, 2, true, 2, 6},   // the last drawn row
      {SB_THUMBPOSITION, 40, true, 15, 15},  // above the maximum: the maximum
      {SB_LINEDOWN, 0, false, 15, 15},
      {SB_THUMBTRACK, 3, false, 15, 15},
      {SB_ENDSCROLL, 0, false, 15, 15},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "code " << s.code << " pos " << s.pos);
    EXPECT_EQ(l.VScroll(s.code, s.pos) != FALSE, s.moved);
    EXPECT_EQ(l.vpos, s.vpos);
    EXPECT_EQ(l.selected, s.selected);
  }
}

TEST(TableLayoutTest, TapsFindRowsByTheirHeights) {
  // Header band 14; rows of one, two and one lines.
  CTableLayout l = Rows({14, 28, 14, 14}, 200);
  struct Case {
    int y;
    int row;
  } cases[] = {{0, -1}, {13, -1}, {14, 0}, {27, 0}, {28, 1}, {41, 1}, {55, 1}, {56, 2}, {70, 3}, {84, -1}, {500, -1}};
  for (const Case& c : cases) EXPECT_EQ(l.RowAt(c.y, 14), c.row) << c.y;
  // Scrolled by one, the taps name the rows drawn from there.
  l.vmax = 3;
  ASSERT_TRUE(l.VScroll(SB_LINEDOWN, 0));
  EXPECT_EQ(l.RowAt(14, 14), 1);
  EXPECT_EQ(l.RowAt(42, 14), 2);
}

TEST(TableLayoutTest, TallRowsKeepTheSelectedRowInView) {
  // Short rows first, then rows of three lines: moving down brings each one fully into view.
  std::vector<int> heights(6, 10);
  for (int i = 0; i < 6; ++i) heights.push_back(30);
  CTableLayout l = Rows(heights, 60);
  ASSERT_EQ(l.pageRows, 6);
  ASSERT_EQ(l.vmax, 6);
  int top = 0;
  for (int step = 1; step < 12; ++step) {
    ASSERT_TRUE(l.KeyDown());
    const int first = l.FirstDrawnRow();
    const int last = first + l.DrawnRowCount() - 1;
    EXPECT_GE(l.selected, first) << step;
    EXPECT_LE(l.selected, last) << step;
    int used = 0;
    for (int r = first; r <= last; ++r) used += l.rowHeights[r];
    EXPECT_LE(used, 60) << step;
    EXPECT_GE(first, top) << step;  // the view only moves down
    top = first;
  }
  EXPECT_EQ(l.selected, 11);
  EXPECT_TRUE(l.KeyDown());  // wraps to the top
  EXPECT_EQ(l.selected, 0);
  EXPECT_EQ(l.FirstDrawnRow(), 0);
  EXPECT_EQ(l.DrawnRowCount(), 6);
}

TEST(TableLayoutTest, ColumnWidthsGrowWithTheirCells) {
  struct Case {
    int current;
    int cell;
    int width;
  } cases[] = {{40, 30, 40}, {40, 40, 64}, {40, 50, 74}, {40, 200, 100}};  // third 76, margin 6
  for (const Case& c : cases) EXPECT_EQ(tablelayout::WidenColumn(c.current, c.cell, 76, 6), c.width) << c.cell;
}

}  // namespace
