// The K-line chart's layout and scales: the panes, the label margin, how many bars fit and which
// are visible, the moving averages, the price grid, the volume rows and the zoom buttons.
#include <algorithm>
#include <limits>

#include "charts/chart_math.h"
#include "charts/indicators/indicator.h"
#include "charts/kline_chart.h"
#include "core/skin.h"

int g_barWidth = 2;

CKLineChart::CKLineChart() {
  ma5.SetPeriod(5);
  ma10.SetPeriod(10);
  ma20.SetPeriod(20);
}

CKLineChart::~CKLineChart() { DeleteKLineBars(&bars); }

void CKLineChart::LoadKLineData(const CUtf8String& text) {
  DeleteKLineBars(&bars);
  const int decoded = ParseKLineDataText(text, &bars, &code, &name);
  if (decoded <= 0) return;
  const int n = BarCount();
  warmUp = std::clamp(n - visibleCount, 0, 20);
  cursor = n > 0 ? n - 1 : 0;
  CalcVisibleRange(false);
}

void CKLineChart::SetupZoomBar(int left, int top, int width, int height) {
  chartArea = {left, top, width, height};
  for (ChartPane* pane : {&pricePane, &volumePane, &indicatorPane}) {
    pane->left = left;
    pane->width = width;
  }
  const int rows = metrics.linkRows;
  const int reserve = rows == 1 ? metrics.buttonBarHeight : rows == 2 ? 2 * metrics.buttonBarHeight : 0;
  const int u = metrics.halfTextHeight;
  const int c = height - u / 2 - 5 * u - reserve;
  pricePane.height = 3 * c / 7;
  volumePane.height = 2 * c / 7;
  indicatorPane.height = c - pricePane.height - volumePane.height - 2;
  pricePane.top = top + 5 * u + u / 2;
  volumePane.top = pricePane.top + pricePane.height;
  indicatorPane.top = volumePane.top + volumePane.height;
  priceGridCount = 4;
  volumeRowCount = 2;
  colors = KLineColors{};

  zoomBarImageWidth = BitmapSize(GetSkinImage(u"bmp_zoombar.png")).cx;
  const int m = zoomBarImageWidth / 4;
  const int x = width - 4 * m - 3;
  const int y = metrics.titleBarHeight + 3 * u - 2;
  zoomBarOrigin = {x, y};
  zoomButtons[0] = {x, y, x + m, y + m};
  zoomButtons[1] = {x + m, y, x + 2 * m, y + m};
  zoomButtons[2] = {x + 2 * m + 2, y, x + 3 * m, y + m};
  zoomButtons[3] = {x + 3 * m + 2, y, x + 4 * m, y + m};
}

int CKLineChart::PriceLabelDecimals(int value, int lowest) {
  const int T = value / 1000;
  const int L = lowest / 1000;
  if (T >= 100) {
    if (L >= 100) return 0;
    if (L >= 10) return 1;
    if (L >= 1) return 2;
    return 3;
  }
  if (L >= 100) return 0;
  if (L >= 11) return 1;
  if (L >= 2) return 2;
  return 3;
}

CString CKLineChart::VolumeText(std::int64_t v) {
  CString text;
  if (v > 99999999) {
    text.Format(u"%ld亿", v / 100000000);
  } else if (v > 9999) {
    text.Format(u"%ld万", v / 10000);
  } else {
    text.Format(u"%ld", v);
  }
  return text;
}

void CKLineChart::ComputeLabelMargin(CDC* dc) {
  CUtf8String number;
  const CString price = number.FormatFixed(priceGrid[3], PriceLabelDecimals(priceGrid[3], priceGrid[0]), 0) + u"+";
  const CString volume = VolumeText(volumeRows[0]);
  int widest = 0;
  for (const CString* text : {&price, &volume}) {
    CRect r(0, 0, 0, 0);
    dc->DrawText(*text, &r, DT_CALCRECT | DT_SINGLELINE | DT_WORDBREAK);
    widest = std::max(widest, r.Width());
  }
  labelMargin = widest + 2;
}

int CKLineChart::VisibleCountForWidth() const {
  const int unit = 2 * std::max(g_barWidth, 1);
  return std::max((metrics.screenWidth - pricePane.left - 3) / unit, 0);
}

void CKLineChart::RebuildAverages() {
  for (CMovingAverage* ma : {&ma5, &ma10, &ma20}) {
    ma->Clear();
    for (int i = 0; i < BarCount(); ++i) ma->values.Add(Bar(i).close);
    ma->Calculate(0);
  }
}

void CKLineChart::CalcVisibleRange(bool keepAverages) {
  const int n = BarCount();
  int F = firstVisible;
  const int V = visibleCount;
  if (F == 0) {
    if (n > V) F = n - V;
  } else if (n - F < V) {
    F = n > V ? n - V : 0;
  }
  const int end = F + std::min(n - F, V);
  RenewVisibleCount();
  F = std::max(end - visibleCount, warmUp);
  if (cursor < F || cursor > end) cursor = F;
  firstVisible = F;
  if (n <= 0) return;

  // Within the bars whatever the range arithmetic gave (a warm-up above the newest bar, say).
  firstVisible = std::clamp(firstVisible, 0, n - 1);
  cursor = std::clamp(cursor, 0, n - 1);
  F = firstVisible;

  if (!keepAverages || ma5.results.GetSize() != n || ma10.results.GetSize() != n || ma20.results.GetSize() != n) {
    RebuildAverages();
  }

  const int last = F + std::min(n - F, visibleCount + 2);
  std::int64_t hi = Bar(F).high;
  std::int64_t lo = Bar(F).low;
  std::int64_t maxVolume = 0;
  for (int i = F; i < last; ++i) {
    hi = std::max<std::int64_t>({hi, Bar(i).high, ma5.results[i], ma10.results[i], ma20.results[i]});
    lo = std::min<std::int64_t>({lo, Bar(i).low, ma5.results[i], ma10.results[i], ma20.results[i]});
    maxVolume = std::max(maxVolume, Bar(i).volume);
  }
  const std::int64_t step = (hi - lo) / (priceGridCount - 1);
  for (int j = 0; j < 4; ++j) priceGrid[j] = static_cast<int>(lo + j * step);

  // 64 bits: the top row stays defined up to the largest volume a bar can hold.
  maxVolume = std::min(maxVolume, std::numeric_limits<std::int64_t>::max() - 100);
  const std::int64_t unit = (maxVolume + 100) / volumeRowCount;
  for (int j = 0; j < 2; ++j) volumeRows[j] = (j + 1) * unit;
}

void CKLineChart::PlacePanes(int width) {
  for (ChartPane* pane : {&pricePane, &volumePane, &indicatorPane}) {
    pane->left = labelMargin;
    pane->width = width - labelMargin;
  }
}

void CKLineChart::InitialiseRange(CDC* dc) {
  ComputeLabelMargin(dc);
  pricePane.left = labelMargin;
  RenewVisibleCount();
  warmUp = std::clamp(BarCount() - visibleCount, 0, 20);
  if (cursor < 0) cursor = 0;
  firstVisible = 0;
  CalcVisibleRange(false);
}

int CKLineChart::ChartHeight(int clientHeight) const {
  return clientHeight - metrics.bottomBarHeight - metrics.titleBarHeight - metrics.buttonBarHeight - 2;
}

void CKLineChart::RecalcLayout(bool isKLinePage, int W, int H) {
  const int oldEnd = firstVisible + visibleCount;
  RenewVisibleCount();
  if (!isKLinePage) return;
  metrics.screenWidth = W;
  SetupZoomBar(0, 0, W, ChartHeight(H));
  landscape = W > H ? 1 : 0;
  PlacePanes(W);
  RenewVisibleCount();
  if (cursor - firstVisible > visibleCount) firstVisible = oldEnd - visibleCount;
  CalcVisibleRange(false);
}
