// Kind 6, DMI 14: the directional indicators +DI and -DI from the smoothed directional moves and
// true ranges, the average directional index ADX and its rating ADXR, without grid or labels.
#include <cstdlib>

#include "charts/chart_math.h"
#include "charts/indicators/indicators.h"

int CDmiIndicator::Compute(const KLineBarArray* bars, int first, int n) {
  if (!m_window.Store(bars, first, n)) return 0;
  const int count = m_window.count;
  ComputeTrueRange();
  ComputeDirectionalMoves();
  m_calc.WilderSum(TR.data(), TR14.data(), count, 14);
  m_calc.WilderSum(PDM.data(), PDM14.data(), count, 14);
  m_calc.WilderSum(MDM.data(), MDM14.data(), count, 14);
  for (int i = 0; i < count; ++i) {
    if (TR14[i] == 0) {
      PDI[i] = MDI[i] = 100;
    } else {
      PDI[i] = charts::ClampToInt(static_cast<std::int64_t>(PDM14[i]) * 100 / TR14[i]);
      MDI[i] = charts::ClampToInt(static_cast<std::int64_t>(MDM14[i]) * 100 / TR14[i]);
    }
    const std::int64_t spread = std::llabs(static_cast<std::int64_t>(PDI[i]) - MDI[i]);
    const std::int64_t sum = std::llabs(static_cast<std::int64_t>(PDI[i]) + MDI[i]);
    DX[i] = CIndicatorCalc::PercentRatio(charts::ClampToInt(spread), charts::ClampToInt(sum), 100);
  }
  m_calc.SmaOfSeries(DX.data(), ADX.data(), count, 14);
  for (int i = 0; i < count; ++i) {
    const int earlier = i < 14 ? ADX[0] : ADX[i - 14];
    ADXR[i] = static_cast<int>((static_cast<std::int64_t>(ADX[i]) + earlier) / 2);
  }
  m_window.computed = true;
  return 1;
}

void CDmiIndicator::ComputeTrueRange() {
  const IndicatorWindow& w = m_window;
  if (w.count < 1) return;
  TR[0] = charts::ClampToInt(static_cast<std::int64_t>(w.Bar(0).high) - w.Bar(0).low);
  for (int i = 1; i < w.count; ++i) {
    const std::int64_t high = w.Bar(i).high;
    const std::int64_t low = w.Bar(i).low;
    const std::int64_t close = w.Bar(i - 1).close;
    TR[i] = charts::ClampToInt(std::max({std::llabs(high - low), std::llabs(high - close), std::llabs(low - close)}));
  }
}

void CDmiIndicator::ComputeDirectionalMoves() {
  const IndicatorWindow& w = m_window;
  if (w.count < 1) return;
  PDM[0] = MDM[0] = 0;
  for (int i = 1; i < w.count; ++i) {
    const std::int64_t up = static_cast<std::int64_t>(w.Bar(i).high) - w.Bar(i - 1).high;
    const std::int64_t dn = static_cast<std::int64_t>(w.Bar(i).low) - w.Bar(i - 1).low;
    PDM[i] = up > 0 && (dn >= 0 || up > std::llabs(dn)) ? charts::ClampToInt(up) : 0;
    MDM[i] = dn < 0 && (up <= 0 || std::llabs(dn) > up) ? charts::ClampToInt(std::llabs(dn)) : 0;
  }
}

void CDmiIndicator::Draw(CDC* dc, int left, int top, int /*width*/, int height, int /*labelLeft*/) {
  const IndicatorWindow& w = m_window;
  if (!w.computed || w.n < 2) return;
  std::int64_t hi = PDI[w.first];
  std::int64_t lo = PDI[w.first];
  for (int i = w.first; i < w.first + w.n; ++i) {
    hi = std::max<std::int64_t>({hi, PDI[i], MDI[i], ADX[i], ADXR[i]});
    lo = std::min<std::int64_t>({lo, PDI[i], MDI[i], ADX[i], ADXR[i]});
  }
  if (hi == lo) hi = lo + 1;
  indicator::SeriesLine(dc, INDICATOR_WHITE, PDI.data(), w.first, w.n, lo, hi, left, top, height);
  indicator::SeriesLine(dc, INDICATOR_GREEN, MDI.data(), w.first, w.n, lo, hi, left, top, height);
  indicator::SeriesLine(dc, INDICATOR_BLUE, ADX.data(), w.first, w.n, lo, hi, left, top, height);
  indicator::SeriesLine(dc, INDICATOR_YELLOW, ADXR.data(), w.first, w.n, lo, hi, left, top, height);
}
