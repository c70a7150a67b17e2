// Kind 0, MACD 12/26/9: DIF, the difference of the 12- and 26-bar exponential averages of the
// closes; DEA, the 9-bar average of DIF; and the bars DIF - DEA, growing up and down from the
// middle of the pane.
#include <cstdlib>

#include "charts/chart_math.h"
#include "charts/indicators/indicators.h"

int CMacdIndicator::Compute(const KLineBarArray* bars, int first, int n) {
  if (!m_window.Store(bars, first, n)) return 0;
  const int count = m_window.count;
  IndicatorSeries slow{};
  m_calc.EmaOfClose(bars, DIF.data(), count, 12, 2);
  m_calc.EmaOfClose(bars, slow.data(), count, 26, 2);
  for (int i = 0; i < count; ++i) DIF[i] = charts::ClampToInt(static_cast<std::int64_t>(DIF[i]) - slow[i]);
  m_calc.EmaOfSeries(DIF.data(), DEA.data(), count, 9, 2);
  for (int i = 0; i < count; ++i) BAR[i] = charts::ClampToInt(static_cast<std::int64_t>(DIF[i]) - DEA[i]);
  m_window.computed = true;
  return 1;
}

void CMacdIndicator::Draw(CDC* dc, int left, int top, int /*width*/, int height, int labelLeft) {
  const IndicatorWindow& w = m_window;
  if (!w.computed || w.bars == nullptr || w.first + w.n > w.count || w.n <= 1) return;
  std::int64_t A = 0;
  std::int64_t hi = DIF[w.first];
  std::int64_t lo = DIF[w.first];
  for (int i = w.first; i < w.first + w.n; ++i) {
    A = std::max<std::int64_t>(A, std::llabs(BAR[i]));
    hi = std::max<std::int64_t>({hi, DIF[i], DEA[i]});
    lo = std::min<std::int64_t>({lo, DIF[i], DEA[i]});
  }
  if (hi == lo) hi = lo + 1;
  const std::int64_t S = std::max(std::llabs(hi), std::llabs(lo));
  if (A == 0) return;

  const int middle = top + height / 2;
  CPen up(PS_SOLID, 1, INDICATOR_RED);
  CPen down(PS_SOLID, 1, INDICATOR_GREEN);
  CPen* old = dc->SelectObject(&up);
  for (int k = 0; k < w.n; ++k) {
    const std::int64_t v = BAR[w.first + k];
    dc->SelectObject(v > 0 ? &up : &down);
    const int x = indicator::BarCentre(left, k);
    dc->MoveTo(x, middle);
    dc->LineTo(x, charts::ClampToInt(middle - v * height / (2 * A)));
  }

  // DIF and DEA on their own symmetric scale, segment by segment.
  CPen difPen(PS_SOLID, 1, INDICATOR_WHITE);
  CPen deaPen(PS_SOLID, 1, INDICATOR_YELLOW);
  auto y = [&](std::int64_t v) { return charts::ClampToInt(middle - v * height / (2 * S)); };
  for (int k = 0; k + 1 < w.n; ++k) {
    const int x1 = indicator::BarCentre(left, k);
    const int x2 = indicator::BarCentre(left, k + 1);
    const int i = w.first + k;
    dc->SelectObject(&difPen);
    dc->MoveTo(x1, y(DIF[i]));
    dc->LineTo(x2, y(DIF[i + 1]));
    dc->SelectObject(&deaPen);
    dc->MoveTo(x1, y(DEA[i]));
    dc->LineTo(x2, y(DEA[i + 1]));
  }
  dc->SelectObject(old);

  // The largest bar's value in the label strip above the middle line.
  dc->SetBkMode(TRANSPARENT);
  CRect r(labelLeft, top, left, top + height / 2);
  dc->DrawText(LabelText(A), &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
}

CString CMacdIndicator::LabelText(std::int64_t A) {
  const int value = charts::ClampToInt(A);
  const int whole = value / 1000;
  const int decimals = whole >= 100 ? 2 : whole >= 10 ? 1 : 2;
  CUtf8String text;
  return text.FormatFixed(value, decimals, 1);
}
