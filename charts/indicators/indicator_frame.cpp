// What the indicator kinds share: the window a Compute stores, the value-to-pixel rule, bar
// positions, lines, price bars and the scale labels.
#include <algorithm>

#include "charts/chart_math.h"
#include "charts/indicators/indicator.h"

bool IndicatorWindow::Store(const KLineBarArray* b, int f, int number) {
  bars = b;
  first = f;
  n = number;
  computed = false;
  count = b != nullptr ? b->GetSize() : 0;
  if (b == nullptr || count > KLINE_MAX_BARS) return false;
  if (static_cast<std::int64_t>(first) + n > count) n = charts::ClampToInt(static_cast<std::int64_t>(count) - first);
  return n >= 0 && first >= 0;
}

namespace indicator {

int ValueToY(std::int64_t v, std::int64_t lo, std::int64_t hi, int top, int height) {
  // Far off the pane a y stays far off it, within a range that leaves room for the offsets the
  // painters add to it.
  constexpr std::int64_t kFar = 1 << 28;
  if (hi == lo) return static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(top) + height, -kFar, kFar));
  // Values are 32-bit, so the difference and its product with a pane height fit in 64 bits.
  const std::int64_t offset = (v - lo) * height / (hi - lo);
  return static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(top) + height - offset, -kFar, kFar));
}

int BarLeft(int left, int k) { return left + 2 * g_barWidth * k; }
int BarCentre(int left, int k) { return left + g_barWidth / 2 + 2 * g_barWidth * k; }

void Line(CDC* dc, COLORREF color, int x1, int y1, int x2, int y2) {
  CPen pen(PS_SOLID, 1, color);
  CPen* old = dc->SelectObject(&pen);
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
  dc->SelectObject(old);
}

void SeriesLine(CDC* dc, COLORREF color, const int* series, int first, int n, std::int64_t lo, std::int64_t hi,
                int left, int top, int height) {
  if (n < 2) return;
  CPen pen(PS_SOLID, 1, color);
  CPen* old = dc->SelectObject(&pen);
  dc->MoveTo(BarCentre(left, 0), ValueToY(series[first], lo, hi, top, height));
  for (int k = 1; k < n; ++k) dc->LineTo(BarCentre(left, k), ValueToY(series[first + k], lo, hi, top, height));
  dc->SelectObject(old);
}

void PriceBars(CDC* dc, const IndicatorWindow& w, COLORREF rising, COLORREF falling, std::int64_t lo,
               std::int64_t hi, int left, int top, int height) {
  CPen risingPen(PS_SOLID, 1, rising);
  CPen fallingPen(PS_SOLID, 1, falling);
  CPen* old = dc->SelectObject(&risingPen);
  for (int k = 0; k < w.n; ++k) {
    const KLineBar& bar = w.Bar(w.first + k);
    if (bar.open == 0 || bar.high == 0 || bar.low == 0 || bar.close == 0) break;
    dc->SelectObject(bar.open > bar.close ? &fallingPen : &risingPen);
    const int x = BarLeft(left, k);
    const int centre = BarCentre(left, k);
    dc->MoveTo(centre, ValueToY(bar.high, lo, hi, top, height));
    dc->LineTo(centre, ValueToY(bar.low, lo, hi, top, height));
    const int yOpen = ValueToY(bar.open, lo, hi, top, height);
    dc->MoveTo(x, yOpen);
    dc->LineTo(centre, yOpen);
    const int yClose = ValueToY(bar.close, lo, hi, top, height);
    dc->MoveTo(centre, yClose);
    dc->LineTo(centre + g_barWidth / 2, yClose);
  }
  dc->SelectObject(old);
}

int LabelHeight(CDC* dc, const CString& text) {
  CRect r(0, 0, 0, 0);
  dc->DrawText(text, &r, DT_CALCRECT | DT_SINGLELINE);
  return r.Height();
}

void DrawLabel(CDC* dc, const CString& text, int labelLeft, int left, int textTop, int th) {
  dc->SetBkMode(TRANSPARENT);
  CRect r(labelLeft, textTop, left, textTop + th);
  dc->DrawText(text, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
}

void ThreeLevelScale(CDC* dc, const CString texts[3], COLORREF grid, bool lift, int left, int top, int width,
                     int height, int labelLeft) {
  const int half = height / 2;
  const int raise = lift ? 1 : 0;
  CPen pen(PS_SOLID, 1, grid);
  CPen* old = dc->SelectObject(&pen);
  for (int j = 0; j < 3; ++j) {
    dc->MoveTo(left, top + j * half - raise);
    dc->LineTo(left + width, top + j * half - raise);
  }
  dc->SelectObject(old);
  for (int j = 0; j < 3; ++j) {
    const int th = LabelHeight(dc, texts[j]);
    int textTop = top;
    if (j == 1) textTop = top + half - th / 2 - raise;
    if (j == 2) textTop = top + 2 * half - th - 2 * raise;
    DrawLabel(dc, texts[j], labelLeft, left, textTop, th);
  }
}

void ThreeLevels(std::int64_t lo, std::int64_t hi, int* bottom, int* middle, int* top) {
  const std::int64_t h2 = (hi - lo) / 2;
  *bottom = static_cast<int>(lo);
  *middle = static_cast<int>(lo + h2);
  *top = static_cast<int>(lo + 2 * h2);
}

void TwoLevelLabels(CDC* dc, std::int64_t lo, std::int64_t hi, int divisor, int labelLeft, int left, int top,
                    int height) {
  const CString high = IntText(hi);
  const CString mid = IntText(lo + (hi - lo) / 2);
  const int th1 = LabelHeight(dc, high);
  DrawLabel(dc, high, labelLeft, left, top - th1 / divisor, th1);
  const int th2 = LabelHeight(dc, mid);
  DrawLabel(dc, mid, labelLeft, left, top + height / 2 - th2 / divisor, th2);
}

CString IntText(std::int64_t v) {
  CString text;
  text.Format(u"%ld", v);
  return text;
}

int LevelDecimals(int lo) {
  const int whole = lo / 1000;
  if (whole >= 100) return 0;
  if (whole >= 10) return 1;
  if (whole >= 1) return 2;
  return 3;
}

}  // namespace indicator
