// Kind 2, rate of change: the percent change of every close against the close five bars
// earlier, on a scale that always reaches 0.
#include "charts/chart_math.h"
#include "charts/indicators/indicators.h"

int CRocIndicator::Compute(const KLineBarArray* bars, int first, int n) {
  if (!m_window.Store(bars, first, n)) return 0;
  const int count = m_window.count;
  if (count <= period) return 0;
  start = std::max(first, period);
  for (int i = start; i < count; ++i) {
    const int ratio = CIndicatorCalc::PercentRatio(m_window.Bar(i).close, m_window.Bar(i - period).close, 100);
    ROC[i] = charts::ClampToInt(static_cast<std::int64_t>(ratio) - 100);
  }
  // The scale: from the lowest visible value up to the highest, or to 0 when all lie below it.
  std::int64_t hi = 0;
  std::int64_t lo = start < count ? ROC[start] : 0;
  for (int i = start; i < m_window.first + m_window.n; ++i) {
    hi = std::max<std::int64_t>(hi, ROC[i]);
    lo = std::min<std::int64_t>(lo, ROC[i]);
  }
  bottom = static_cast<int>(lo);
  middle = static_cast<int>(lo + (hi - lo) / 2);
  top = static_cast<int>(lo + 2 * (hi - lo) / 2);
  m_window.computed = true;
  return 1;
}

void CRocIndicator::Draw(CDC* dc, int left, int topY, int width, int height, int labelLeft) {
  if (!m_window.computed) return;
  DrawLine(dc, left, topY, height);
  DrawScale(dc, left, topY, width, height, labelLeft);
}

void CRocIndicator::DrawLine(CDC* dc, int left, int topY, int height) {
  if (top == bottom) return;
  const IndicatorWindow& w = m_window;
  CPen pen(PS_SOLID, 1, lineColor);
  CPen* old = dc->SelectObject(&pen);
  // The points stand on the bars' left edges.
  for (int i = std::max(start, w.first); i < w.first + w.n - 1; ++i) {
    dc->MoveTo(indicator::BarLeft(left, i - w.first), indicator::ValueToY(ROC[i], bottom, top, topY, height));
    dc->LineTo(indicator::BarLeft(left, i - w.first + 1), indicator::ValueToY(ROC[i + 1], bottom, top, topY, height));
  }
  dc->SelectObject(old);
}

void CRocIndicator::DrawScale(CDC* dc, int left, int topY, int width, int height, int labelLeft) {
  dc->SetTextColor(INDICATOR_WHITE);
  const CString texts[3] = {indicator::IntText(top), indicator::IntText(middle), indicator::IntText(bottom)};
  indicator::ThreeLevelScale(dc, texts, gridColor, true, left, topY, width, height, labelLeft);
}
