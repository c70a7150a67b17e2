// The K-line chart's read-out box: the cursor bar's date, prices, amount and volume in a
// translucent box at the top of the price pane, on the side away from the cursor.
#include <algorithm>

#include "charts/kline_chart.h"

CString CKLineChart::ReadoutPrice(int v) {
  CUtf8String number;
  return number.FormatFixed(v, v / 1000 < 1000 ? 3 : 2, 0);
}

CString CKLineChart::ReadoutQuantity(std::int64_t v) {
  const float value = static_cast<float>(v);
  CString text;
  if (value < 10000.0f) {
    text.Format(u"%.2f", value);
  } else if (value < 100000000.0f) {
    text.Format(u"%.2f万", value * 0.0001f);
  } else {
    text.Format(u"%.2f亿", value * 0.00000001f);
  }
  return text;
}

void CKLineChart::ReadoutRows(const KLineBar& bar, CString rows[7]) {
  rows[0] = CString(u"日期:") + KLineDateText(bar.date);
  rows[1] = CString(u"开盘:") + ReadoutPrice(bar.open);
  rows[2] = CString(u"最高:") + ReadoutPrice(bar.high);
  rows[3] = CString(u"最低:") + ReadoutPrice(bar.low);
  rows[4] = CString(u"收盘:") + ReadoutPrice(bar.close);
  rows[5] = CString(u"金额:") + ReadoutQuantity(bar.amount);
  rows[6] = CString(u"成交量:") + ReadoutQuantity(bar.volume);
}

void CKLineChart::DrawReadout(CDC* dc) {
  const int n = BarCount();
  if (n == 0 || cursor < 0 || cursor >= n) {
    readoutRect = {0, 0, 0, 0};
    return;
  }
  const KLineBar& bar = Bar(cursor);
  CString rows[7];
  ReadoutRows(bar, rows);
  int widths[7];
  int h = 0;
  int widest = 0;
  for (int k = 0; k < 7; ++k) {
    CRect r(0, 0, 0, 0);
    dc->DrawText(rows[k], &r, DT_CALCRECT | DT_SINGLELINE);
    widths[k] = r.Width();
    if (k == 0) h = r.Height();
    widest = std::max(widest, widths[k]);
  }
  const int boxWidth = widest + 2;
  const int boxHeight = 7 * h;

  if (readoutShown != 1) {
    readoutRect = {0, 0, 0, 0};
    return;
  }
  const int left = readoutOnLeft == 1 ? pricePane.left : pricePane.left + pricePane.width / 2;
  readoutRect = {left, pricePane.top, left + boxWidth, pricePane.top + boxHeight};

  readoutLayer.Draw(dc, readoutRect);

  // Prices against the close before the cursor bar (its own for bar 0).
  const int reference = cursor > 0 ? Bar(cursor - 1).close : bar.close;
  auto priceColour = [reference](int v) -> COLORREF {
    return v > reference ? 0x0000FF : v == reference ? 0xFFFFFF : 0x00FF00;
  };
  const COLORREF colours[7] = {0, priceColour(bar.open), priceColour(bar.high), priceColour(bar.low),
                               priceColour(bar.close), 0, 0};
  dc->SetBkMode(TRANSPARENT);
  for (int k = 0; k < 7; ++k) {
    dc->SetTextColor(colours[k]);
    CRect r(readoutRect.left + 2, readoutRect.top + k * h, readoutRect.left + 2 + widths[k], readoutRect.top + (k + 1) * h);
    dc->DrawText(rows[k], &r, DT_SINGLELINE | DT_BOTTOM);
  }
}
