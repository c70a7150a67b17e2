// The intraday chart's cursor: the arrow keys, the taps on the chart and on the layout strip,
// the read-out box of the cursor minute and the favourites button's place.
#include <algorithm>

#include "charts/chart_math.h"
#include "charts/intraday_chart.h"
#include "charts/kline_chart.h"

namespace {

CString Fixed(std::int64_t value, int decimals, int sign) {
  CUtf8String number;
  return number.FormatFixed(charts::ClampToInt(value), decimals, sign);
}

// Red above the reference, green below, black when equal: the read-out's colours.
COLORREF Against(std::int64_t v, std::int64_t reference) {
  return v > reference ? RGB(255, 0, 0) : v < reference ? RGB(0, 255, 0) : RGB(0, 0, 0);
}

}  // namespace

bool CIntradayChart::FilterKey(UINT vk) {
  const int last = loaded - 1;
  switch (vk) {
    case VK_RETURN:
      keyMode = keyMode == 1 ? 0 : 1;
      return true;
    case VK_LEFT:
    case VK_UP: {
      cursorLine = 1;
      if (keyMode != 1) {
        keyMode = 1;
        return true;
      }
      if (cursor <= 0) return false;
      cursor = std::max(cursor - (vk == VK_LEFT ? 1 : 20), 0);
      return true;
    }
    case VK_RIGHT:
      cursorLine = 1;
      if (keyMode != 1) {
        keyMode = 1;  // shown at the next redraw
        return false;
      }
      if (cursor >= last) return false;
      ++cursor;
      return true;
    case VK_DOWN:
      cursorLine = 1;
      if (keyMode != 1) {
        keyMode = 1;
        return true;
      }
      if (cursor >= last) return false;
      cursor = std::min(cursor + 20, last);
      return true;
    default:
      return false;
  }
}

bool CIntradayChart::WindowKey(UINT vk) {
  const int before = cursor;
  switch (vk) {
    case VK_RIGHT:
      if (keyMode != 1) {
        keyMode = 1;
        return false;
      }
      cursor = std::min(cursor + 1, loaded - 1);
      return cursor != before;
    case VK_UP:
      keyMode = keyMode == 1 ? 0 : 1;
      return true;
    case VK_LEFT:
      if (keyMode != 1) {
        keyMode = 1;
        return false;
      }
      cursor = std::max(cursor - 1, 0);
      return cursor != before;
    default:
      return false;
  }
}

void CIntradayChart::PenDown(int x, int y) {
  const int y0 = plotTop;
  const int y1 = plotTop + plotHeight;
  if (x >= 0 && x < 10 && y >= y0 && y < y1) {
    priceColumnToggle = priceColumnToggle == 0 ? 1 : 0;
    return;
  }
  if (x < chartLeft || x >= chartLeft + chartWidth || y < y0 || y >= y1) return;
  const double s = MinuteWidth();
  const int m = s > 0 ? charts::SaturateToInt((x - chartLeft) * (1.0 / s)) : 0;
  cursor = std::max(std::min(m, loaded - 1), 0);
  keyMode = 1;
  const POINT p = {x, y};
  if (!IsRectEmpty(&readoutBox) && PtInRect(&readoutBox, p)) {
    // A tap into the box puts it away, and the extremes come back.
    readoutBox = {0, 0, 0, 0};
    cursorLine = 0;
    return;
  }
  cursorLine = 1;
  rightHalf = cursor > totalMinutes / 2 ? 1 : 0;
}

RECT CIntradayChart::FavButtonRect(SIZE image) const {
  const int u = metrics.halfTextHeight;
  if (landscape) return {labelWidth, u, labelWidth + image.cx, u + image.cy};
  const int W = metrics.screenWidth;
  const int bottom = 5 * u + u / 2;
  return {W - image.cx - 4, bottom - image.cy, W - 4, bottom};
}

void CIntradayChart::ReadoutLines(int c, CString lines[6], COLORREF colours[6], int* count) const {
  const MinuteRecord& minute = Minute(c);
  const std::int64_t change = minute.price - prevClose;
  const COLORREF priceColour = Against(minute.price, prevClose);
  int k = 0;
  lines[k] = CString(u"时间: ") + ClockText(ClockOf(c));
  colours[k++] = RGB(0, 0, 0);
  lines[k] = CString(u"现价: ") + Fixed(minute.price, PriceDecimals(minute.price), 0);
  colours[k++] = priceColour;
  lines[k] = CString(u"涨跌: ") + Fixed(change, PriceDecimals(latestPrice), 1);
  colours[k++] = priceColour;
  lines[k] = CString(u"涨幅: ") + Fixed(change * 100000 / PercentBase(), 2, 1) + u"%";
  colours[k++] = priceColour;
  if (average.results.GetSize() > 0) {
    lines[k] = u"均价: ";
    colours[k] = RGB(0, 0, 0);
    if (c < average.results.GetSize()) {
      const int value = average.results[c];
      lines[k] += Fixed(value, PriceDecimals(value), 0);
      colours[k] = Against(value, prevClose);
    }
    ++k;
  }
  lines[k] = CString(u"量: ") + CKLineChart::ReadoutQuantity(minute.volume);
  colours[k++] = RGB(0, 0, 0);
  *count = k;
}

void CIntradayChart::DrawCursorInfo(CDC* dc) {
  const int c = cursor;
  if (c < 0 || c >= loaded) {
    // No minute to show.
    readoutBox = {0, 0, 0, 0};
    return;
  }
  CString lines[6];
  COLORREF colours[6];
  int count = 0;
  ReadoutLines(c, lines, colours, &count);
  int h = 0;
  int widest = 0;
  for (int k = 0; k < count; ++k) {
    // The time's width as "时分: " takes it, the other labels as they stand.
    const CString measured = k == 0 ? CString(u"时分: ") + lines[0].Mid(4) : lines[k];
    CRect r(0, 0, 0, 0);
    dc->DrawText(measured, &r, DT_CALCRECT | DT_SINGLELINE);
    h = std::max(h, r.Height());
    widest = std::max(widest, r.Width());
  }
  if (cursorLine) {
    const int left = rightHalf == 1 ? chartLeft : chartLeft + chartWidth / 2;
    readoutBox = {left, plotTop, left + widest + metrics.halfTextHeight, plotTop + count * h + 2};
  }
  if (IsRectEmpty(&readoutBox)) return;
  readoutLayer.Draw(dc, readoutBox);
  dc->SetBkMode(TRANSPARENT);
  for (int k = 0; k < count; ++k) {
    dc->SetTextColor(colours[k]);
    const int top = readoutBox.top + k * h + 2;
    CRect r(readoutBox.left + 2, top, readoutBox.right, top + h);
    dc->DrawText(lines[k], &r, DT_SINGLELINE);
  }
}
