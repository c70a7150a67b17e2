// The two-column quote table of the generic form: a header band and two columns of cells,
// painted through the canvas below the title bar. A vertical swipe scrolls both columns by
// whole rows; on a landscape screen "→" shows the right column alone and "←" both again.
#include <algorithm>
#include <vector>

#include "forms/canvas.h"
#include "forms/custom_form.h"
#include "forms/quote_text.h"

namespace {

constexpr COLORREF HEADER_RULE = 0x585858;
constexpr COLORREF PRICE_BOX_FILL = 0x545252;
constexpr int SWIPE_DISTANCE = 30;

// A cell's parts as drawn side by side on one line: the prefix in white, the value in its
// colour, the suffix in white.
struct CellParts {
  CString text[3];
  COLORREF colour[3];
};

CellParts PartsOf(const CUtf8String& field) {
  const quotetext::Cell cell = quotetext::ParseCell(field, true);
  return CellParts{{cell.prefix.ToWide(), cell.value.ToWide(), cell.suffix.ToWide()},
                   {quotetext::WHITE, cell.colour, quotetext::WHITE}};
}

int CellWidth(CDC* dc, const CellParts& parts) {
  int width = 0;
  for (const CString& part : parts.text)
    if (!part.IsEmpty()) width += canvas::SingleLineSize(dc, part).cx;
  return width;
}

// Cells a landscape column shows: two groups of five, side by side.
constexpr int LANDSCAPE_GROUP = 5;
constexpr int LANDSCAPE_CELLS = 2 * LANDSCAPE_GROUP;

// The width a landscape column needs for the cells it shows from firstRow on: each group as
// wide as its widest cell, 5 pixels before each group and after the last.
int LandscapeColumnWidth(CDC* dc, const CUtf8String& text, int firstRow) {
  const std::vector<CUtf8String> cells = quotetext::Fields(text, true);
  int widest[2] = {0, 0};
  const int count = static_cast<int>(cells.size());
  for (int i = std::max(firstRow, 0); i < count && i - firstRow < LANDSCAPE_CELLS; ++i) {
    int& group = widest[(i - firstRow) / LANDSCAPE_GROUP];
    group = std::max(group, CellWidth(dc, PartsOf(cells[static_cast<size_t>(i)])));
  }
  return 5 + widest[0] + 5 + (widest[1] > 0 ? widest[1] + 5 : 0);
}

// A text drawn in white inside the rectangle of its own size whose bottom-right corner is the
// point given: the scroll marks of a column.
void DrawCornerMark(CDC* dc, const CString& mark, int right, int bottom) {
  const CSize size = canvas::SingleLineSize(dc, mark);
  CRect r(right - size.cx, bottom - size.cy, right, bottom);
  dc->SetTextColor(quotetext::WHITE);
  dc->DrawText(mark, &r, DT_CENTER);
}

}  // namespace

void CCustomForm::PaintTable() {
  auto* page = dynamic_cast<CColumnPage*>(m_pPage);
  if (page == nullptr) return;
  PaintThroughCanvas([&](int width, int yBottom, int height) {
    const bool landscape = yBottom < width;
    int split = width < yBottom ? width / 2 : width / 3;
    // Side by side on a landscape screen the left column is as wide as its two groups need,
    // so that their values are not cut at the right column; what the right column then cuts
    // off its own edge, "→" shows in full.
    if (landscape) split = std::clamp(LandscapeColumnWidth(&m_canvasDC, page->ld, m_firstRow), split, width);
    const int band = (canvas::SingleLineSize(&m_canvasDC, u"中").cy + 3) * 2;
    m_canvasDC.SetBkMode(TRANSPARENT);
    DrawTableHeader(&m_canvasDC, page->hd, 0, 0, width, band);
    m_tableRect = CRect(0, band + 5, width, height);
    m_lastCellRect.SetRectEmpty();
    // The right column alone is a landscape view: its "←" exists only there, so a portrait
    // screen always shows both columns (the choice stays for the next landscape painting).
    if (m_rightColumnOnly && landscape) {
      DrawTableColumn(&m_canvasDC, page->rd, 0, band + 5, width, height);
    } else {
      DrawTableColumn(&m_canvasDC, page->ld, 0, band + 5, split, height);
      DrawTableColumn(&m_canvasDC, page->rd, split, band + 5, width, height);
    }
  });
}

void CCustomForm::DrawTableColumn(CDC* dc, const CUtf8String& text, int left, int top, int right, int bottom) {
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const bool landscape = CurrentClientHeight() < screenWidth;
  const bool marks = right > screenWidth / 2;
  const std::vector<CUtf8String> cells = quotetext::Fields(text, true);
  dc->SetBkMode(TRANSPARENT);

  int y = top + 5;
  int firstGroupRight = 0;  // the widest right edge of the first five cells (landscape)
  const int count = static_cast<int>(cells.size());
  for (int i = 0; i < count; ++i) {
    if (i < m_firstRow) {
      if (marks) DrawCornerMark(dc, u"↑", right, bottom);
      continue;
    }
    const int number = i - m_firstRow + 1;  // the cell's place in the column, from 1
    if (landscape && number > LANDSCAPE_CELLS) {
      // No room for a third group: the rest of the column waits below the table, out of
      // view, for the swipe that brings it up.
      m_lastCellRect = CRect(left + 5, m_tableRect.bottom, left + 5, m_tableRect.bottom + 1);
      if (marks) DrawCornerMark(dc, u"↓", right, bottom);
      break;
    }
    int x = left + 5;
    if (landscape && number > LANDSCAPE_GROUP) {
      if (number == LANDSCAPE_GROUP + 1) y = top + 5;
      x = firstGroupRight + 5;
    }

    const CellParts parts = PartsOf(cells[static_cast<size_t>(i)]);
    // A cell is one line: what does not fit before the column's edge is cut there (and on a
    // landscape screen brings the "→" button).
    int partLeft = x;
    int cellBottom = y;
    for (int k = 0; k < 3; ++k) {
      if (parts.text[k].IsEmpty()) continue;
      const CSize size = canvas::SingleLineSize(dc, parts.text[k]);
      CRect r(partLeft, y, right, y + size.cy);
      dc->SetTextColor(parts.colour[k]);
      dc->DrawText(parts.text[k], &r, DT_WORDBREAK);
      partLeft += size.cx;
      if (y + size.cy > cellBottom) cellBottom = y + size.cy;
    }
    const CRect cellRect(x, y, partLeft, cellBottom);
    const int cellHeight = cellRect.Height();

    if (landscape) {
      if (number <= LANDSCAPE_GROUP && cellRect.right > firstGroupRight) firstGroupRight = cellRect.right;
      if (number > LANDSCAPE_GROUP && cellRect.right + 5 > right && m_pColumnButton == nullptr) {
        m_pColumnButton = new CButton;
        m_pColumnButton->Create(u"→", WS_CHILD | WS_VISIBLE,
                                CRect(right - cellHeight - 3, bottom + 5, right, bottom + 5 + cellHeight), this,
                                ID_COLUMN_RIGHT_ONLY);
      }
      if (m_rightColumnOnly && m_pColumnButton == nullptr) {
        m_pColumnButton = new CButton;
        m_pColumnButton->Create(u"←", WS_CHILD | WS_VISIBLE,
                                CRect(left, bottom + 5, left + cellHeight + 3, bottom + 5 + cellHeight), this,
                                ID_COLUMN_BOTH);
      }
    }

    m_lastCellRect = cellRect;
    if (cellRect.bottom > m_tableRect.bottom && marks) DrawCornerMark(dc, u"↓", right, bottom);
    y = cellRect.bottom;
  }
}

void CCustomForm::DrawTableHeader(CDC* dc, const CUtf8String& text, int left, int top, int right, int bottom) {
  const bool landscape = CurrentClientHeight() < ::GetSystemMetrics(SM_CXSCREEN);
  const std::vector<CUtf8String> fields = quotetext::Fields(quotetext::ShortHeaderWords(text), true);
  dc->SetBkMode(TRANSPARENT);

  int y = top + 5;        // the next line of fields 1 and 2
  int widest = 0;         // the widest right edge of fields 1 and 2
  int priceRight = 0;     // the right edge of field 3
  int x = 0;              // the right edge of the field before
  const int count = static_cast<int>(fields.size());
  for (int i = 0; i < count; ++i) {
    const int number = i + 1;
    const quotetext::Cell cell = quotetext::ParseCell(fields[static_cast<size_t>(i)], true);
    const CSize middle = canvas::SingleLineSize(dc, u"中");

    LOGFONT look{};
    CFont font;
    CFont* oldFont = nullptr;
    if (number >= 3) {
      look.lfHeight = number == 3 ? 2 * middle.cy : middle.cy;
      look.lfWidth = number == 3 ? middle.cx / 2 : middle.cx / 3;
      if (number == 3) look.lfWeight = 700;
      if (font.CreateFontIndirect(&look)) oldFont = dc->SelectObject(&font);
    }

    const CString prefix = cell.prefix.ToWide();
    const CString value = cell.value.ToWide();
    const int prefixWidth = prefix.IsEmpty() ? 0 : canvas::SingleLineSize(dc, prefix).cx;
    CRect extent(0, 0, 0, 0);
    if (!value.IsEmpty()) dc->DrawText(value, &extent, DT_CALCRECT);
    int valueWidth = extent.Width();
    const int valueHeight = extent.Height();
    if (number == 3) valueWidth = canvas::SingleLineSize(dc, u"23456.820").cx;

    CRect r;
    if (number <= 2) {
      r = landscape ? CRect(left + 5, y, left + prefixWidth + valueWidth + 10, y + valueHeight)
                    : CRect(5, y, prefixWidth + valueWidth + 5, y + valueHeight);
      if (r.right > widest) widest = r.right;
      y = r.bottom + 1;
    } else if (number == 3) {
      r = landscape ? CRect(widest, top + 5, widest + prefixWidth + valueWidth + 5, bottom)
                    : CRect(widest + 2, top + 5, widest + 4 + valueWidth, bottom);
      priceRight = r.right;
      x = r.right;
    } else if (number <= 6) {
      if (landscape) {
        r = CRect(x, top + 5, x + prefixWidth + valueWidth + 5, top + 5 + valueHeight);
      } else {
        const int slot = (right - priceRight) / 3;
        r = CRect(x, top + 5, x + slot, top + 5 + valueHeight);
        if (number == 4) {
          dc->Draw3dRect(CRect(x - 1, top + 5, x + valueWidth + 2, top + 5 + valueHeight), quotetext::WHITE,
                         quotetext::WHITE);
        } else if (number == 5 && valueWidth > slot) {
          r.left -= middle.cx;
        } else if (number == 6) {
          dc->FillSolidRect(CRect(x, top + 5, x + valueWidth, top + 5 + valueHeight), PRICE_BOX_FILL);
        }
      }
      x = number == 6 ? priceRight : r.right;
    } else {
      r = landscape ? CRect(x, top + valueHeight + 6, x + prefixWidth + valueWidth + 5, bottom)
                    : CRect(x, top + valueHeight + 6, x + (right - priceRight) / 2, top + 2 * valueHeight + 6);
      x = r.right;
    }

    if (!prefix.IsEmpty()) {
      dc->SetTextColor(quotetext::WHITE);
      dc->DrawText(prefix, &r, DT_SINGLELINE | DT_WORDBREAK);
    }
    r.left += prefixWidth;
    dc->SetTextColor(cell.colour);
    dc->DrawText(quotetext::HeaderValue(cell.value).ToWide(), &r,
                 DT_SINGLELINE | DT_WORDBREAK | (number == 3 ? DT_CENTER : 0));
    if (oldFont != nullptr) dc->SelectObject(oldFont);
  }

  CPen rule(PS_SOLID, 1, HEADER_RULE);
  CPen* oldPen = dc->SelectObject(&rule);
  dc->MoveTo(right, bottom + 2);
  dc->LineTo(left, bottom + 2);
  dc->SelectObject(oldPen);
}

void CCustomForm::DestroyColumnButton() {
  if (m_pColumnButton == nullptr) return;
  if (m_pColumnButton->GetSafeHwnd() != nullptr) m_pColumnButton->DestroyWindow();
  delete m_pColumnButton;
  m_pColumnButton = nullptr;
}

BOOL CCustomForm::OnOtherButtonCommand(UINT id) {
  if (id != ID_COLUMN_RIGHT_ONLY && id != ID_COLUMN_BOTH) return FALSE;
  m_rightColumnOnly = id == ID_COLUMN_RIGHT_ONLY ? TRUE : FALSE;
  DestroyColumnButton();
  PaintTable();
  return TRUE;
}

void CCustomForm::OnTableSwipe(CPoint point) {
  const long long dx = static_cast<long long>(point.x) - m_penDown.x;
  const long long dy = static_cast<long long>(point.y) - m_penDown.y;
  const bool vertical = dx == 0 || (dy < 0 ? -dy : dy) / (dx < 0 ? -dx : dx) >= 1;
  if (!vertical) return;
  if (dy >= SWIPE_DISTANCE) {
    m_firstRow = m_firstRow > 0 ? m_firstRow - 1 : 0;
    PaintTable();
  }
  // Later rows only while the last cell does not fit.
  if (m_lastCellRect.bottom > m_tableRect.bottom && dy <= -SWIPE_DISTANCE) {
    ++m_firstRow;
    PaintTable();
  }
}
