// Kind 1, KDJ: K, the smoothed position of the close between the lowest low and the highest high
// of every bar so far (the extremes run from bar 0, without a window), D its smoothing and
// J = 3K - 2D. Each third is truncated on its own.
#include "charts/chart_math.h"
#include "charts/indicators/indicators.h"

int CKdjIndicator::Compute(const KLineBarArray* bars, int first, int n) {
  if (n < 1 || bars == nullptr) return 0;
  if (!m_window.Store(bars, first, n)) return 0;
  const int count = m_window.count;
  if (count < 1) return 0;
  const KLineBar& bar0 = m_window.Bar(0);
  H = bar0.high;
  L = bar0.low;
  if (H == L) H = L + 1;  // the raised high stays the running high
  K[0] = charts::ClampToInt((static_cast<std::int64_t>(bar0.close) - L) * 100 / (H - L) / 3 + 33);
  for (int i = 1; i < count; ++i) {
    const KLineBar& bar = m_window.Bar(i);
    std::int64_t k = 2 * static_cast<std::int64_t>(K[i - 1]) / 3;
    if (bar.high > H) H = bar.high;
    if (bar.low < L) L = bar.low;
    const std::int64_t rsv = H == L ? 50 : (static_cast<std::int64_t>(bar.close) - L) * 100 / (H - L);
    k += rsv / 3;
    K[i] = charts::ClampToInt(k);
  }
  D[0] = K[0] / 3 + 33;
  for (int i = 1; i < count; ++i) D[i] = charts::ClampToInt(2 * static_cast<std::int64_t>(D[i - 1]) / 3 + K[i] / 3);
  for (int i = 0; i < count; ++i) J[i] = charts::ClampToInt(3 * static_cast<std::int64_t>(K[i]) - 2 * static_cast<std::int64_t>(D[i]));
  m_window.computed = true;
  return 1;
}

void CKdjIndicator::Draw(CDC* dc, int left, int top, int width, int height, int labelLeft) {
  const IndicatorWindow& w = m_window;
  if (!w.computed || w.bars == nullptr || w.first + w.n > w.count || w.n <= 1) return;
  std::int64_t hi = K[w.first];
  std::int64_t lo = K[w.first];
  for (int i = w.first; i < w.first + w.n; ++i) {
    hi = std::max<std::int64_t>({hi, K[i], D[i], J[i]});
    lo = std::min<std::int64_t>({lo, K[i], D[i], J[i]});
  }
  if (hi == lo) hi = lo + 1;
  indicator::Line(dc, INDICATOR_BROWN, left, top + height / 2, left + width, top + height / 2);
  indicator::SeriesLine(dc, INDICATOR_YELLOW, K.data(), w.first, w.n, lo, hi, left, top, height);
  indicator::SeriesLine(dc, INDICATOR_CYAN, D.data(), w.first, w.n, lo, hi, left, top, height);
  indicator::SeriesLine(dc, INDICATOR_MAGENTA, J.data(), w.first, w.n, lo, hi, left, top, height);

  // The top label names hi; the middle one the value at the middle line of this scale.
  dc->SetTextColor(INDICATOR_WHITE);
  indicator::TwoLevelLabels(dc, lo, hi, 3, labelLeft, left, top, height);
}
