// Kind 8, parabolic SAR: the stop-and-reverse points from bar 4 on, moving toward the previous
// bar's extreme with a factor that grows by 20 per mille with every new extreme up to 200, and
// turning to the extreme of the five bars before when the close is reached; drawn as dots in the
// trend's colour with the price bars, on a pane inset by half a bar width at top and bottom.
#include "charts/chart_math.h"
#include "charts/indicators/indicators.h"
#include "forms/canvas.h"

int CSarIndicator::Compute(const KLineBarArray* bars, int first, int n) {
  if (!m_window.Store(bars, first, n)) return 0;
  const int count = m_window.count;
  if (count < period) return 0;
  const int s0 = firstSar;
  bool rising = m_window.Bar(s0).close >= m_window.Bar(0).close;
  for (int i = 0; i < s0; ++i) SAR[i] = TREND[i] = 0;
  const auto start = rising ? m_calc.Lowest(bars, 0, period, 4) : m_calc.Highest(bars, 0, period, 3);
  SAR[s0] = start != nullptr ? start->value : 0;
  TREND[s0] = rising ? 1 : 2;
  std::int64_t af = 20;
  for (int j = s0 + 1; j < count; ++j) {
    const KLineBar& bar = m_window.Bar(j);
    const KLineBar& previous = m_window.Bar(j - 1);
    std::int64_t s = SAR[j - 1];
    if (rising) {
      if (bar.high > previous.high && af < 200) af += 20;
      TREND[j] = 1;
      s = s - (s - previous.high) * af / 1000;
      if (s >= bar.close) {
        const auto extreme = m_calc.Highest(bars, j - period, period, 3);
        s = extreme != nullptr ? extreme->value : s;
        TREND[j] = 2;
        af = 20;
        rising = false;
      }
    } else {
      if (bar.low < previous.low && af < 200) af += 20;
      TREND[j] = 2;
      s = s - (s - previous.low) * af / 1000;
      if (s <= bar.close) {
        const auto extreme = m_calc.Lowest(bars, j - period, period, 4);
        s = extreme != nullptr ? extreme->value : s;
        TREND[j] = 1;
        af = 20;
        rising = true;
      }
    }
    SAR[j] = charts::ClampToInt(s);
  }

  // The scale: the visible SAR values and the highs and lows of every bar.
  const int i0 = std::max(s0, first);
  std::int64_t hi = 0;
  std::int64_t lo = i0 < count ? SAR[i0] : SAR[count - 1];
  for (int i = i0; i < first + m_window.n; ++i) {
    hi = std::max<std::int64_t>(hi, SAR[i]);
    lo = std::min<std::int64_t>(lo, SAR[i]);
  }
  for (int i = 0; i < count; ++i) {
    hi = std::max<std::int64_t>(hi, m_window.Bar(i).high);
    lo = std::min<std::int64_t>(lo, m_window.Bar(i).low);
  }
  indicator::ThreeLevels(lo, hi, &bottom, &middle, &top);
  m_window.computed = true;
  return 1;
}

void CSarIndicator::Draw(CDC* dc, int left, int topY, int width, int height, int labelLeft) {
  if (!m_window.computed) return;
  const int insetTop = topY + g_barWidth / 2;
  const int insetHeight = height - g_barWidth;
  DrawDots(dc, left, insetTop, insetHeight);
  DrawScale(dc, left, insetTop, width, insetHeight, labelLeft);
  DrawBars(dc, left, insetTop, insetHeight);
}

void CSarIndicator::DrawDots(CDC* dc, int left, int topY, int height) {
  if (top == bottom) return;
  const IndicatorWindow& w = m_window;
  CBrush risingBrush(risingColor);
  CBrush fallingBrush(fallingColor);
  for (int i = std::max(firstSar, w.first); i < w.first + w.n; ++i) {
    const int k = i - w.first;
    const int x = indicator::BarLeft(left, k);
    const int y = indicator::ValueToY(SAR[i], bottom, top, topY, height) - g_barWidth / 2;
    const RECT r = {x, y, x + g_barWidth, y + g_barWidth};
    DrawFrameRect(dc, &r, TREND[i] == 1 ? &risingBrush : &fallingBrush);
  }
}

void CSarIndicator::DrawScale(CDC* dc, int left, int topY, int width, int height, int labelLeft) {
  const int decimals = indicator::LevelDecimals(bottom);
  CUtf8String a, b, c;
  const CString texts[3] = {a.FormatFixed(top, decimals, 1), b.FormatFixed(middle, decimals, 1),
                            c.FormatFixed(bottom, decimals, 1)};
  indicator::ThreeLevelScale(dc, texts, gridColor, false, left, topY, width, height, labelLeft);
}

void CSarIndicator::DrawBars(CDC* dc, int left, int topY, int height) {
  const IndicatorWindow& w = m_window;
  if (w.bars == nullptr || w.count == 0 || w.n <= 0 || top == bottom) return;
  indicator::PriceBars(dc, w, risingColor, fallingBarColor, bottom, top, left, topY, height);
}
