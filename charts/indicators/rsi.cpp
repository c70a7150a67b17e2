// Kind 4, RSI over three periods: the share of the averaged up moves in the averaged moves. The
// first close is split evenly between an up and a down move, so every RSI starts at 50; where
// both averages are 0 the RSI is 100.
#include "charts/chart_math.h"
#include "charts/indicators/indicators.h"

int CRsiIndicator::Compute(const KLineBarArray* bars, int first, int n, const int periods[3], int M) {
  if (!m_window.Store(bars, first, n)) return 0;
  const int count = m_window.count;
  if (count < 1) return 0;
  UP[0] = DOWN[0] = m_window.Bar(0).close / 2;
  for (int i = 1; i < count; ++i) {
    const std::int64_t d = static_cast<std::int64_t>(m_window.Bar(i).close) - m_window.Bar(i - 1).close;
    UP[i] = d > 0 ? charts::ClampToInt(d) : 0;
    DOWN[i] = d > 0 ? 0 : charts::ClampToInt(-d);
  }
  IndicatorSeries* rsi[3] = {&RSI1, &RSI2, &RSI3};
  for (int j = 0; j < 3; ++j) {
    m_calc.EmaOfSeries(UP.data(), UA.data(), count, periods[j], M);
    m_calc.EmaOfSeries(DOWN.data(), DA.data(), count, periods[j], M);
    for (int i = 0; i < count; ++i) {
      const int total = charts::ClampToInt(static_cast<std::int64_t>(UA[i]) + DA[i]);
      (*rsi[j])[i] = CIndicatorCalc::PercentRatio(UA[i], total, 50);
    }
  }
  m_window.computed = true;
  return 1;
}

void CRsiIndicator::Draw(CDC* dc, int left, int top, int width, int height, int labelLeft) {
  const IndicatorWindow& w = m_window;
  if (!w.computed || w.n <= 0) return;
  std::int64_t hi = RSI1[w.first];
  std::int64_t lo = RSI1[w.first];
  for (int i = w.first; i < w.first + w.n; ++i) {
    hi = std::max<std::int64_t>({hi, RSI1[i], RSI2[i], RSI3[i]});
    lo = std::min<std::int64_t>({lo, RSI1[i], RSI2[i], RSI3[i]});
  }
  indicator::Line(dc, INDICATOR_BROWN, left, top + height / 2, left + width, top + height / 2);
  if (hi == lo) hi = lo + 1;
  indicator::SeriesLine(dc, INDICATOR_YELLOW, RSI1.data(), w.first, w.n, lo, hi, left, top, height);
  indicator::SeriesLine(dc, INDICATOR_GREEN, RSI2.data(), w.first, w.n, lo, hi, left, top, height);
  indicator::SeriesLine(dc, INDICATOR_BLUE, RSI3.data(), w.first, w.n, lo, hi, left, top, height);

  // In the text colour the chart left in the DC: hi at the top edge, the middle line's value on it.
  indicator::TwoLevelLabels(dc, lo, hi, 2, labelLeft, left, top, height);
}
