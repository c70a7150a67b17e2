// Fuzz target: table data texts as the server sends them, read into one table the way the table
// form reads a page and then its refresh replies: the first byte picks the page type, the rest
// is cut at NUL bytes into the page's data text and the replies that follow it. After each text
// the rows are checked and split, every shown cell goes through its colour rule, and the layout
// arithmetic runs over the table with keys and scroll codes.
//
// Invariants: the table keeps at most TABLE_MAX_ROWS rows of at most TABLE_MAX_CELLS cells; a
// text that does not parse leaves the rows as they were; once the rows without the column count
// are dropped, every row has it; the valid and shown columns are columns, the scroll positions
// stay within their ranges and the selection on a row.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/table_layout.h"
#include "forms/table_model.h"
#include "tests/fuzz/driver/surface_canvas.h"

namespace {

using fuzzing::Check;

void CheckLayout(const CTableLayout& layout, int columnCount) {
  for (int i = 0; i < layout.validCount; ++i)
    Check(layout.valid[i] >= 0 && layout.valid[i] < columnCount, "a valid column is a column");
  for (int i = 0; i < layout.shownCount; ++i)
    Check(layout.shown[i] >= 0 && layout.shown[i] < columnCount, "a shown column is a column");
  Check(layout.shownCount <= layout.validCount, "no more columns shown than there are");
  Check(layout.hmin <= layout.hpos && layout.hpos <= layout.hmax, "the horizontal position is in its range");
  Check(layout.vmin <= layout.vpos && layout.vpos <= layout.vmax, "the vertical position is in its range");
  if (layout.rowCount > 0) {
    Check(layout.selected >= 0 && layout.selected < layout.rowCount, "the selection is on a row");
    Check(layout.FirstDrawnRow() >= 0 && layout.FirstDrawnRow() + layout.DrawnRowCount() <= layout.rowCount,
          "the drawn rows are rows");
  }
}

void Exercise(CTableModel& model, int pageType, CTableLayout& layout) {
  model.RowsHaveColumnCount();
  Check(model.rows.GetCount() <= TABLE_MAX_ROWS, "at most TABLE_MAX_ROWS rows");
  Check(model.columnCount >= 0 && model.columnCount <= TABLE_MAX_CELLS, "at most TABLE_MAX_CELLS columns");
  Check(model.orderCount >= 0 && model.orderCount <= TABLE_MAX_CELLS, "at most TABLE_MAX_CELLS column places");
  CString cells[TABLE_MAX_CELLS];
  int heights[TABLE_MAX_ROWS] = {};
  int rows = 0;
  layout.SetValidColumns(model.order, model.orderCount, model.columnCount);
  for (int r = 0; r < model.rows.GetCount() && r < TABLE_MAX_ROWS; ++r) {
    const int count = model.RowCells(r, cells);
    Check(count >= 0 && count <= TABLE_MAX_CELLS, "at most TABLE_MAX_CELLS cells a row");
    heights[rows++] = 10 + count % 3 * 10;
    for (int i = 0; i < layout.validCount; ++i) {
      const int column = layout.valid[i];
      layout.columnWidths[column] = 20 + cells[column].GetLength() % 50;
      if (pageType == 17) tablemodel::ConfiguredCellPaint(model.rules[column], cells, column, 0);
      else tablemodel::QuoteCellPaint(cells, column, 0);
    }
    CUtf8String name, value;
    tablemodel::RowParameter(model.header[TABLE_ROW_PARAMETER], cells, model.columnCount, &name, &value);
  }
  for (int i = TABLE_BACKGROUND; i < TABLE_HEADER_FIELDS; ++i) tablemodel::ParseColor(model.header[i]);

  layout.StartColumns(true);
  layout.CalcHorzRange(200, 6);
  layout.SetHorzMaximum(200);
  layout.hpos = layout.hpos < layout.hmin ? layout.hmin : layout.hpos > layout.hmax ? layout.hmax : layout.hpos;
  layout.UpdateShownColumns();
  layout.HScroll(SB_LINEDOWN, 0);
  layout.HScroll(SB_THUMBPOSITION, layout.hmax);
  const int selected = layout.selected;
  layout.SetRows(heights, rows, 60);
  layout.selected = selected;
  layout.ClampSelection();
  for (int i = 0; i < 3; ++i) layout.KeyUp();
  for (int i = 0; i < 5; ++i) layout.KeyDown();
  layout.VScroll(SB_THUMBPOSITION, layout.vmax + 1);
  const int at = layout.RowAt(35, 14);
  Check(at == -1 || (at >= 0 && at < layout.rowCount), "a tap lands on a row or on none");
  CheckLayout(layout, model.columnCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int pageType = data[0] % 2 == 0 ? 6 : 17;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string> texts;
  size_t start = 0;
  while (start <= rest.size()) {
    const size_t nul = rest.find('\0', start);
    texts.push_back(rest.substr(start, nul == std::string::npos ? std::string::npos : nul - start));
    if (nul == std::string::npos) break;
    start = nul + 1;
  }
  CTableModel model;
  CTableLayout layout;
  for (size_t i = 0; i < texts.size() && i < 8; ++i) {
    const CUtf8String text{CStringA(texts[i])};
    // The first text is the page's, the others refresh replies.
    const CUtf8String body = i == 0 ? text : tablemodel::RefreshReplyData(text);
    const int rowsBefore = model.rows.GetCount();
    const BOOL parsed = model.Parse(body, pageType);
    if (!parsed) Check(model.rows.GetCount() == rowsBefore, "a text that does not parse keeps the rows");
    if (parsed && i > 0) {
      model.DropRowsWithoutColumnCount();
      Check(model.RowsHaveColumnCount() != FALSE, "the rows left have the column count");
      CString cells[TABLE_MAX_CELLS];
      for (int r = 0; r < model.rows.GetCount(); ++r)
        Check(model.RowCells(r, cells) == model.columnCount, "every row left has the column count");
    }
    Exercise(model, pageType, layout);
  }
  return 0;
}
