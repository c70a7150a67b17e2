// Kind 7, Bollinger bands 20 ± 2: the 20-bar average of the closes with bands two root mean
// square deviations above and below it, the deviations taken in tenths of the currency unit,
// drawn with the price bars on a scale of the visible bars.
#include <vector>

#include "charts/chart_math.h"
#include "charts/indicators/indicators.h"

int CBollIndicator::Compute(const KLineBarArray* bars, int first, int n) {
  if (!m_window.Store(bars, first, n) || first >= m_window.count) return 0;
  const int count = m_window.count;
  m_calc.AverageOfClose(bars, MID.data(), count, period, averageFlag);
  std::vector<int> dev(static_cast<size_t>(count));
  std::vector<int> sd(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    dev[static_cast<size_t>(i)] =
        static_cast<int>((static_cast<std::int64_t>(m_window.Bar(i).close) - MID[i]) / 100);
  }
  m_calc.RmsOfSeries(dev.data(), sd.data(), count, period);
  for (int i = 0; i < count; ++i) {
    const std::int64_t spread = static_cast<std::int64_t>(widthFactor) * sd[static_cast<size_t>(i)] * 100;
    UPPER[i] = charts::ClampToInt(MID[i] + spread);
    LOWER[i] = charts::ClampToInt(MID[i] - spread);
  }
  std::int64_t hi = 0;
  std::int64_t lo = LOWER[first];
  for (int i = first; i < first + m_window.n; ++i) {
    hi = std::max<std::int64_t>({hi, UPPER[i], m_window.Bar(i).high});
    lo = std::min<std::int64_t>({lo, LOWER[i], m_window.Bar(i).low});
  }
  indicator::ThreeLevels(lo, hi, &bottom, &middle, &top);
  m_window.computed = true;
  return 1;
}

void CBollIndicator::Draw(CDC* dc, int left, int topY, int width, int height, int labelLeft) {
  if (!m_window.computed) return;
  DrawBands(dc, left, topY, height);
  DrawBars(dc, left, topY, height);
  DrawScale(dc, left, topY, width, height, labelLeft);
}

void CBollIndicator::DrawBands(CDC* dc, int left, int topY, int height) {
  const IndicatorWindow& w = m_window;
  if (w.n < 1 || top == bottom) return;
  indicator::SeriesLine(dc, upperColor, UPPER.data(), w.first, w.n, bottom, top, left, topY, height);
  indicator::SeriesLine(dc, middleColor, MID.data(), w.first, w.n, bottom, top, left, topY, height);
  indicator::SeriesLine(dc, lowerColor, LOWER.data(), w.first, w.n, bottom, top, left, topY, height);
}

void CBollIndicator::DrawBars(CDC* dc, int left, int topY, int height) {
  if (m_window.bars == nullptr || top == bottom || m_window.n <= 1) return;
  indicator::PriceBars(dc, m_window, risingColor, fallingColor, bottom, top, left, topY, height);
}

void CBollIndicator::DrawScale(CDC* dc, int left, int topY, int width, int height, int labelLeft) {
  dc->SetTextColor(textColor);
  const int decimals = indicator::LevelDecimals(bottom);
  CUtf8String a, b, c;
  const CString texts[3] = {a.FormatFixed(top, decimals, 0), b.FormatFixed(middle, decimals, 0),
                            c.FormatFixed(bottom, decimals, 0)};
  indicator::ThreeLevelScale(dc, texts, gridColor, true, left, topY, width, height, labelLeft);
}
