// The arithmetic of the table form without a window: which columns are shown with what gaps,
// which rows are drawn, the two scroll positions and the selected row, and how keys, scroll-bar
// codes and taps move them. The form measures the texts, keeps the scroll bars in step with the
// positions here and paints.
//
// Columns: the valid columns are the entries of the column order that name a column; the one
// with the smallest index is the frozen first column, always shown at the left; the horizontal
// position counts in the valid columns and says which one follows it.
// Rows: the vertical position is the first row drawn (a tall-row offset may push the drawn rows
// further down, so that the selected row stays in view); the drawn rows are those that fit the
// row area from there, at least one.
#pragma once

#include "forms/table_model.h"
#include "platform/afx.h"

class CTableLayout {
 public:
  // ---- Columns ----
  // Keeps the entries of the column order whose decimal value is a column index below the
  // column count, in order.
  void SetValidColumns(const CString* order, int orderCount, int columnCount);
  // The frozen first column and the horizontal minimum (its place in the valid columns + 1);
  // the horizontal position goes to the minimum unless keepPosition.
  void StartColumns(bool keepPosition);
  // The first column's width, how many columns are shown from the horizontal position on, and
  // the gap each column after the first gets: the room of `width` pixels that the shown columns
  // leave (less one margin when a column was left out) shared among them.
  void CalcHorzRange(int width, int margin);
  // The horizontal maximum: the smallest place p >= 1 from which the columns to the last one fit
  // beside the first column in `width` pixels; kept within minimum .. last valid place.
  void SetHorzMaximum(int width);
  // The shown columns: those in front of the minimum stay, then the valid columns from the
  // horizontal position on.
  void UpdateShownColumns();
  // Moves the horizontal position by a scroll-bar code (SB_LINE*, SB_PAGE*, SB_THUMBPOSITION with
  // pos); TRUE when it changed, the shown columns then follow.
  BOOL HScroll(UINT code, int pos);

  // ---- Rows ----
  // Takes the row heights (at most TABLE_MAX_ROWS) and the row area's height: page rows (the
  // leading rows that fit, at least one), vertical range 0 .. rows - page rows, position 0.
  void SetRows(const int* heights, int count, int areaHeight);
  // The first row drawn and how many are drawn.
  int FirstDrawnRow() const;
  int DrawnRowCount() const;
  // The row under the point y of the table (0 at its top; the rows begin below the header band
  // of headerHeight pixels), by the heights of the drawn rows; -1 for none.
  int RowAt(int y, int headerHeight) const;
  // Up and Down: the selection moves by one, wrapping from the first row to the last (the view
  // to the end) and from the last to the first (the view to the top); the view follows. Nothing
  // happens without rows. TRUE when something moved.
  BOOL KeyUp();
  BOOL KeyDown();
  // Moves the vertical position by a scroll-bar code; the selection is kept among the drawn
  // rows. TRUE when the view moved.
  BOOL VScroll(UINT code, int pos);
  // Puts the first drawn row at the vertical position pos (within the range); the selection
  // stays.
  void SetVerticalPosition(int pos);
  // The selection on the last row when it lies beyond it (row 0 without rows).
  void ClampSelection();

  // Column state.
  int columnWidths[TABLE_MAX_CELLS] = {};
  int valid[TABLE_MAX_CELLS] = {};
  int validCount = 0;
  int firstColumn = -1;  // the column index of the frozen first column, -1 without columns
  int firstWidth = 0;
  int shown[TABLE_MAX_CELLS] = {};
  int shownCount = 0;
  int gap = 0;
  int hpos = 1;
  int hmin = 1;
  int hmax = 1;

  // Row state.
  int rowHeights[TABLE_MAX_ROWS] = {};
  int rowCount = 0;  // rows laid out
  int areaHeight = 0;
  int pageRows = 0;
  int visibleRows = 0;
  int vpos = 0;
  int vmin = 0;
  int vmax = 0;
  int selected = 0;
  int tallRowOffset = 0;

 private:
  // How many rows from `first` fit the row area: at least one while there are rows.
  int FitRows(int first) const;
  // Puts the drawn rows where the selected row is among them (the tall-row offset).
  void KeepSelectionInView();
  // The drawn rows from the vertical position, without an offset.
  void ResetView();

  int width_ = 0;   // of the last CalcHorzRange
  int margin_ = 0;
};

namespace tablelayout {
// The width a column takes after a cell of cellWidth pixels (its single-line width, with the
// room for a "+" where the column may gain one): a cell at least as wide as the column makes it
// min(cellWidth, third) + 4 margins.
int WidenColumn(int current, int cellWidth, int third, int margin);
}  // namespace tablelayout
