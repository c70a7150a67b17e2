// Kind 5, daily range: every bar's high - low as a hollow bar, with its 5-, 10- and 20-bar
// averages, on a scale from 0 to the largest range of the whole chart.
#include "charts/chart_math.h"
#include "charts/indicators/indicators.h"
#include "forms/canvas.h"

// Turns each bar's high and low into a range series and its three averages, then paints the
// visible part. Compute must run first, as it fills the series and fixes the scale that the
// drawing methods share. The scale comes from all stored bars, not just the visible ones, so
// moving the window over the same bars leaves it unchanged.
int CRangeIndicator::Compute(const KLineBarArray* bars, int first, int n) {
  if (!m_window.Store(bars, first, n)) return 0;
  const int count = m_window.count;
  int largest = 0;
  for (int i = 0; i < count; ++i) {
    R[i] = charts::ClampToInt(static_cast<std::int64_t>(m_window.Bar(i).high) - m_window.Bar(i).low);
    largest = std::max(largest, R[i]);
  }
  // Halving first makes the middle line's label exactly half the scale. An odd largest range loses
  // one: 7 gives half 3 and top 6. A largest range of 0 or 1 gives top 0, which DrawBars and
  // DrawAverage take as nothing to draw.
  half = largest / 2;
  top = 2 * half;
  m_calc.SmaOfSeries(R.data(), R5.data(), count, 5);
  m_calc.SmaOfSeries(R.data(), R10.data(), count, 10);
  m_calc.SmaOfSeries(R.data(), R20.data(), count, 20);
  m_window.computed = true;
  return 1;
}

void CRangeIndicator::Draw(CDC* dc, int left, int topY, int width, int height, int labelLeft) {
  if (!m_window.computed) return;
  DrawBars(dc, left, topY, height);
  DrawScale(dc, left, topY, width, height, labelLeft);
  // The averages come after the bars so that their lines lie over the frames.
  DrawAverage(dc, 5, left, topY, height);
  DrawAverage(dc, 10, left, topY, height);
  DrawAverage(dc, 20, left, topY, height);
}

void CRangeIndicator::DrawBars(CDC* dc, int left, int topY, int height) {
  const IndicatorWindow& w = m_window;
  if (top == 0 || w.n <= 1) return;
  CBrush brush(INDICATOR_AZURE);
  for (int k = 0; k < w.n; ++k) {
    const KLineBar& bar = w.Bar(w.first + k);
    // A bar with a zero price ends the loop, so the bars after it are not drawn either.
    if (bar.open == 0 || bar.high == 0 || bar.low == 0 || bar.close == 0) break;
    const int x = indicator::BarLeft(left, k);
    // R is indexed by the bar's place in the whole chart, x by its place in the window: with first
    // 40, k = 3 reads R[43] and stands in the fourth slot.
    const RECT r = {x, indicator::ValueToY(R[w.first + k], 0, top, topY, height), x + g_barWidth, topY + height};
    DrawFrameRect(dc, &r, &brush);
  }
}

void CRangeIndicator::DrawScale(CDC* dc, int left, int topY, int width, int height, int labelLeft) {
  indicator::Line(dc, INDICATOR_BROWN, left, topY + height / 2, left + width, topY + height / 2);
  dc->SetTextColor(INDICATOR_WHITE);
  CUtf8String text;
  const CString label = text.FormatFixed(half, 2, 0);
  const int th = indicator::LabelHeight(dc, label);
  indicator::DrawLabel(dc, label, labelLeft, left, topY + height / 2 - th / 2, th);
}

void CRangeIndicator::DrawAverage(CDC* dc, int N, int left, int topY, int height) {
  const IndicatorSeries* series = N == 5 ? &R5 : N == 10 ? &R10 : N == 20 ? &R20 : nullptr;
  // A period other than 5, 10 or 20 has no series and draws nothing.
  if (series == nullptr || top == 0) return;
  const COLORREF color = N == 5 ? INDICATOR_WHITE : N == 10 ? INDICATOR_YELLOW : INDICATOR_PINK;
  indicator::SeriesLine(dc, color, series->data(), m_window.first, m_window.n, 0, top, left, topY, height);
}
