// How keys and taps move the K-line chart: the cursor, scrolling by half a window, the four bar
// widths, the indicator switch, the zones of the pen and the read-out box's side.
#include <algorithm>

#include "charts/indicators/indicators.h"
#include "charts/kline_chart.h"
#include "core/skin.h"

bool CKLineChart::CursorLeft(int steps) {
  if (BarCount() == 0) return false;
  if (cursor <= warmUp - 1) return false;
  cursor = std::max(cursor - steps, warmUp - 1);
  if (cursor < firstVisible) firstVisible = cursor;
  return true;
}

bool CKLineChart::CursorRight(int steps) {
  const int n = BarCount();
  if (n == 0 || cursor > n - 1) return false;
  cursor = std::min(cursor + steps, n - 1);
  const int lastShown = firstVisible + visibleCount - 1;
  if (cursor > lastShown && lastShown < n) firstVisible = cursor - visibleCount + 1;
  return true;
}

bool CKLineChart::ZoomIn() {
  if (g_barWidth == 16) return false;
  g_barWidth = g_barWidth == 2 || g_barWidth == 4 || g_barWidth == 8 ? g_barWidth * 2 : 16;
  return true;
}

bool CKLineChart::ZoomOut() {
  if (g_barWidth == 2) return false;
  g_barWidth = g_barWidth == 16 || g_barWidth == 8 || g_barWidth == 4 ? g_barWidth / 2 : 2;
  return true;
}

bool CKLineChart::PlaceCursorAt(int x) {
  const int n = BarCount();
  if (n == 0) return false;
  cursor = std::clamp((x - pricePane.left) / (2 * std::max(g_barWidth, 1)) + firstVisible, 0, n - 1);
  return true;
}

void CKLineChart::NextIndicator() { indicatorKind = indicatorKind + 1 >= INDICATOR_KIND_COUNT ? 0 : indicatorKind + 1; }

RECT CKLineChart::ChartZone() const {
  const int m = zoomBarImageWidth / 4;
  const int u = metrics.halfTextHeight;
  return {pricePane.left, pricePane.top + u + m, pricePane.left + pricePane.width,
          pricePane.top + pricePane.height + volumePane.height};
}

RECT CKLineChart::IndicatorZone() const {
  const int m = zoomBarImageWidth / 4;
  const int u = metrics.halfTextHeight;
  return {indicatorPane.left, indicatorPane.top + u + m, indicatorPane.left + indicatorPane.width,
          indicatorPane.top + indicatorPane.height + indicatorPane.height / 2};
}

void CKLineChart::PenDownInChart(int x, int y) {
  const RECT chart = ChartZone();
  if (!PtInRect(&chart, POINT{x, y})) return;
  // The box stands in the back buffer, which starts below the title bar.
  RECT box = readoutRect;
  OffsetRect(&box, 0, metrics.titleBarHeight);
  if (!IsRectEmpty(&readoutRect) && PtInRect(&box, POINT{x, y})) {
    readoutRect = {0, 0, 0, 0};
    readoutShown = 0;
    return;
  }
  const int offset = x - pricePane.left;
  if (offset < pricePane.width / 2) {
    readoutShown = 1;
    readoutOnLeft = 0;
  } else if (offset > pricePane.width / 2) {
    readoutShown = 1;
    readoutOnLeft = 1;
  }
}

KLineZone CKLineChart::ZoneAt(int x, int y) const {
  if (PtInRect(&zoomButtons[2], POINT{x, y})) return ZONE_BACK;
  if (PtInRect(&zoomButtons[3], POINT{x, y})) return ZONE_FORWARD;
  if (PtInRect(&zoomButtons[0], POINT{x, y})) return ZONE_ZOOM_IN;
  if (PtInRect(&zoomButtons[1], POINT{x, y})) return ZONE_ZOOM_OUT;
  const RECT chart = ChartZone();
  if (PtInRect(&chart, POINT{x, y})) return ZONE_CHART;
  return ZONE_OTHER;
}

RECT CKLineChart::FavButtonRect() const {
  const SIZE size = BitmapSize(GetSkinImage(u"btdldown.png"));
  const int top = zoomBarOrigin.y - metrics.titleBarHeight + 10;
  return {zoomBarOrigin.x - size.cx, top, zoomBarOrigin.x, top + size.cy};
}
