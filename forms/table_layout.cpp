// The table form's columns, rows, scroll positions and selection, without a window.
#include "forms/table_layout.h"

#include <algorithm>

namespace {

// The position a scroll-bar code moves *position to within lo..hi: one step for the line and
// page codes, the thumb's place when it lies in the range (beyond hi: hi, when clampThumb).
// FALSE for a code that moves nothing.
bool ScrollStep(UINT code, int thumb, int lo, int hi, bool clampThumb, int* position) {
  switch (code) {
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
      if (*position < hi) ++*position;
      return true;
    case SB_LINEUP:
    case SB_PAGEUP:
      if (*position > lo) --*position;
      return true;
    case SB_THUMBPOSITION:
      // A thumb below lo, or beyond hi without clampThumb, leaves the position alone yet still
      // returns true, so callers compare positions to learn whether anything moved.
      if (thumb >= lo && thumb <= hi) *position = thumb;
      else if (clampThumb && thumb > hi) *position = hi;
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- Columns ------------------------------------------------------------------------------

void CTableLayout::SetValidColumns(const CString* order, int orderCount, int columnCount) {
  validCount = 0;
  // Both bounds matter: each kept value later indexes columnWidths, which has TABLE_MAX_CELLS
  // entries.
  const int limit = std::min(columnCount, TABLE_MAX_CELLS);
  for (int i = 0; i < orderCount && i < TABLE_MAX_CELLS; ++i) {
    const int column = CUtf8String::FromWide(order[i]).ToInt();
    if (column >= 0 && column < limit) valid[validCount++] = column;
  }
}

void CTableLayout::StartColumns(bool keepPosition) {
  firstColumn = -1;
  int place = 0;
  for (int i = 0; i < validCount; ++i) {
    // The strict comparison makes the first place win when a column is listed twice.
    if (firstColumn < 0 || valid[i] < firstColumn) {
      firstColumn = valid[i];
      place = i;
    }
  }
  hmin = place + 1;
  if (!keepPosition) hpos = hmin;
}

void CTableLayout::CalcHorzRange(int width, int margin) {
  width_ = width;
  margin_ = margin;
  shownCount = 0;
  gap = 0;
  firstWidth = 0;
  if (firstColumn < 0) return;
  firstWidth = columnWidths[firstColumn];
  int used = firstWidth;
  int count = 1;
  bool leftOut = false;
  // Example: width 200, margin 5, first column 80, the others 50 each. Two fit (180), the third
  // would need 230, so used becomes 175 and the gap (200 - 175) / 2 = 12.
  for (int p = std::max(hpos, 0); p < validCount; ++p) {
    const int w = columnWidths[valid[p]];
    if (used + w > width) {
      leftOut = true;
      break;
    }
    used += w;
    ++count;
  }
  if (leftOut) used -= margin;
  shownCount = count;
  gap = count > 1 ? (width - used) / (count - 1) : 0;
}

// Needs firstWidth from CalcHorzRange. It walks back from the last column: with five valid
// columns, the first 80 wide, the others 50 and width 200, places 4 and 3 fit and place 2 does
// not, so hmax is 3.
void CTableLayout::SetHorzMaximum(int width) {
  int p = validCount;
  int used = firstWidth;
  while (p - 1 >= 1 && used + columnWidths[valid[p - 1]] <= width) {
    used += columnWidths[valid[p - 1]];
    --p;
  }
  hmax = std::max(hmin, std::min(p, validCount - 1));
}

void CTableLayout::UpdateShownColumns() {
  for (int i = 0; i < shownCount; ++i) {
    // With hmin 1 and hpos 3 the shown places are 0, 3, 4 and so on.
    const int place = i < hmin ? i : hpos + i - hmin;
    shown[i] = place >= 0 && place < validCount ? valid[place] : firstColumn;
  }
}

BOOL CTableLayout::HScroll(UINT code, int pos) {
  int next = hpos;
  if (!ScrollStep(code, pos, hmin, hmax, false, &next) || next == hpos) return FALSE;
  hpos = next;
  CalcHorzRange(width_, margin_);
  UpdateShownColumns();
  return TRUE;
}

// ---- Rows ---------------------------------------------------------------------------------

int CTableLayout::FitRows(int first) const {
  int n = 0;
  long long used = 0;
  for (int r = std::max(first, 0); r < rowCount; ++r) {
    used += rowHeights[r];
    // A row that overflows ends the count, unless it is the first one, which is counted alone: in
    // an area of 100, heights 40, 40, 40 give 2 and heights 150, 20 give 1.
    if (used > areaHeight && n > 0) break;
    ++n;
    if (used > areaHeight) break;
  }
  return n;
}

void CTableLayout::SetRows(const int* heights, int count, int height) {
  rowCount = std::clamp(count, 0, TABLE_MAX_ROWS);
  std::copy(heights, heights + rowCount, rowHeights);
  areaHeight = height;
  pageRows = FitRows(0);
  vmin = 0;
  // pageRows counts leading rows only, so taller rows at the end may not fit even at vmax;
  // tallRowOffset covers that difference. The selection is not touched here, which is what
  // ClampSelection is for.
  vmax = std::max(0, rowCount - pageRows);
  vpos = 0;
  tallRowOffset = 0;
  visibleRows = pageRows;
}

int CTableLayout::FirstDrawnRow() const {
  if (rowCount == 0) return 0;
  return std::clamp(vpos + tallRowOffset, 0, rowCount - 1);
}

int CTableLayout::DrawnRowCount() const {
  return std::clamp(visibleRows, 0, std::max(0, rowCount - FirstDrawnRow()));
}

int CTableLayout::RowAt(int y, int headerHeight) const {
  if (y < headerHeight) return -1;
  int top = headerHeight;
  const int first = FirstDrawnRow();
  for (int k = 0; k < DrawnRowCount(); ++k) {
    const int row = first + k;
    if (y < top + rowHeights[row]) return row;
    top += rowHeights[row];
  }
  return -1;
}

void CTableLayout::ResetView() {
  tallRowOffset = 0;
  visibleRows = FitRows(vpos);
}

void CTableLayout::KeepSelectionInView() {
  if (rowCount == 0) {
    tallRowOffset = 0;
    visibleRows = 0;
    return;
  }
  int first = FirstDrawnRow();
  if (selected < first) first = selected;
  // Rows are dropped from the top until the selected one is drawn; this ends at the latest when it
  // is first itself. Example: area 100, five rows of 20 then two of 80, vpos 2, row 6 selected:
  // first goes from 2 to 6 and the offset becomes 4, while vpos stays within its range.
  visibleRows = FitRows(first);
  while (first < selected && selected > first + visibleRows - 1) visibleRows = FitRows(++first);
  tallRowOffset = first - vpos;
}

BOOL CTableLayout::KeyUp() {
  if (rowCount == 0) return FALSE;
  if (selected > 0) {
    --selected;
    if (selected < vpos) {
      vpos = selected;
      tallRowOffset = 0;
    }
  } else {
    selected = rowCount - 1;
    vpos = vmax;
    tallRowOffset = 0;
  }
  KeepSelectionInView();
  return TRUE;
}

BOOL CTableLayout::KeyDown() {
  if (rowCount == 0) return FALSE;
  if (selected < rowCount - 1) {
    ++selected;
    // Once vpos has reached vmax, KeepSelectionInView alone brings lower rows into view, through
    // the offset.
    if (FirstDrawnRow() + DrawnRowCount() - 1 < selected && vpos < vmax) ++vpos;
  } else {
    selected = 0;
    vpos = 0;
    tallRowOffset = 0;
  }
  KeepSelectionInView();
  return TRUE;
}

BOOL CTableLayout::VScroll(UINT code, int pos) {
  int next = vpos;
  if (!ScrollStep(code, pos, vmin, vmax, true, &next)) return FALSE;
  // A thumb code at the same position still goes on, because ResetView may have a tall-row offset
  // to remove.
  if (next == vpos && code != SB_THUMBPOSITION) return FALSE;
  vpos = next;
  ResetView();
  // Must follow ResetView, which sets the drawn row count used here. With rows 4 to 6 drawn, a
  // selection on row 2 moves to 4.
  if (rowCount > 0) selected = std::clamp(selected, vpos, vpos + std::max(DrawnRowCount(), 1) - 1);
  return TRUE;
}

void CTableLayout::SetVerticalPosition(int pos) {
  vpos = std::clamp(pos, vmin, vmax);
  ResetView();
}

void CTableLayout::ClampSelection() {
  if (rowCount == 0) selected = 0;
  else if (selected > rowCount - 1) selected = rowCount - 1;
}

namespace tablelayout {

// With third 100 and margin 5, a cell of 60 widens a column from 0 to 80, a cell of 70 then
// changes nothing, and one of 300 gives 120, the upper limit.
int WidenColumn(int current, int cellWidth, int third, int margin) {
  return cellWidth >= current ? std::min(cellWidth, third) + 4 * margin : current;
}

}  // namespace tablelayout
