// Kind 3, DMA: the difference of the 10- and 50-bar exponential averages of the closes and its
// own 10-bar average, without grid or labels.
#include "charts/chart_math.h"
#include "charts/indicators/indicators.h"

int CDmaIndicator::Compute(const KLineBarArray* bars, int first, int n) {
  if (!m_window.Store(bars, first, n)) return 0;
  const int count = m_window.count;
  IndicatorSeries slow{};
  m_calc.EmaOfClose(bars, DMA.data(), count, 10, 2);
  m_calc.EmaOfClose(bars, slow.data(), count, 50, 2);
  for (int i = 0; i < count; ++i) DMA[i] = charts::ClampToInt(static_cast<std::int64_t>(DMA[i]) - slow[i]);
  m_calc.EmaOfSeries(DMA.data(), AMA.data(), count, 10, 2);
  m_window.computed = true;
  return 1;
}

void CDmaIndicator::Draw(CDC* dc, int left, int top, int /*width*/, int height, int /*labelLeft*/) {
  const IndicatorWindow& w = m_window;
  if (!w.computed || w.bars == nullptr || w.n < 2) return;
  std::int64_t hi = DMA[w.first];
  std::int64_t lo = DMA[w.first];
  for (int i = w.first; i < w.first + w.n; ++i) {
    hi = std::max<std::int64_t>({hi, DMA[i], AMA[i]});
    lo = std::min<std::int64_t>({lo, DMA[i], AMA[i]});
  }
  if (hi == lo) hi = lo + 1;
  CPen dmaPen(PS_SOLID, 1, dmaColor);
  CPen amaPen(PS_SOLID, 1, amaColor);
  CPen* old = dc->SelectObject(&dmaPen);
  for (int k = 0; k + 1 < w.n; ++k) {
    const int i = w.first + k;
    const int x1 = indicator::BarCentre(left, k);
    const int x2 = indicator::BarCentre(left, k + 1);
    dc->SelectObject(&dmaPen);
    dc->MoveTo(x1, indicator::ValueToY(DMA[i], lo, hi, top, height));
    dc->LineTo(x2, indicator::ValueToY(DMA[i + 1], lo, hi, top, height));
    dc->SelectObject(&amaPen);
    dc->MoveTo(x1, indicator::ValueToY(AMA[i], lo, hi, top, height));
    dc->LineTo(x2, indicator::ValueToY(AMA[i + 1], lo, hi, top, height));
  }
  dc->SelectObject(old);
}
