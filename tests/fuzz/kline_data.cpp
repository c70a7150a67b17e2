// Fuzz target: a K-line data text of arbitrary bytes, and the same bytes as the armoured payload
// of 28- or 36-byte bar records, each loaded into the chart, computed by every indicator kind,
// moved about by the keys' rules and drawn once in full on a DC of its own.
#include <cstddef>
#include <cstdint>
#include <string>

#include "charts/indicators/indicators.h"
#include "charts/kline_chart.h"
#include "core/tilde_codec.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 320;

// A screen-sized surface with a DC over it, for the whole run.
struct Canvas {
  Canvas() {
    surface.Resize(kWidth, kHeight);
    hdc = quilla::gdi::CreateSurfaceDC(&surface, POINT{0, 0}, {RECT{0, 0, kWidth, kHeight}});
    dc.Attach(hdc);
  }
  quilla::gdi::Surface surface;
  HDC hdc = nullptr;
  CDC dc;
};

void Chart(const CUtf8String& text, unsigned selector, CDC* dc) {
  CKLineChart chart;
  chart.metrics.screenWidth = kWidth;
  chart.metrics.halfTextHeight = 6;
  chart.metrics.titleBarHeight = 24;
  chart.metrics.bottomBarHeight = 36;
  chart.metrics.linkRows = static_cast<int>(selector % 3);
  g_barWidth = 2 << (selector % 4);
  chart.RenewVisibleCount();
  chart.SetupZoomBar(0, 0, kWidth, chart.ChartHeight(kHeight));
  chart.LoadKLineData(text);
  chart.InitialiseRange(dc);
  const int n = std::min(chart.BarCount() - chart.firstVisible, chart.visibleCount + 2);
  for (int kind = 0; kind < INDICATOR_KIND_COUNT; ++kind) ComputeIndicatorKind(kind, &chart.bars, chart.firstVisible, n);
  chart.CursorLeft(static_cast<int>(selector % 7));
  chart.CalcVisibleRange(TRUE);
  if (selector & 8) {
    chart.ZoomOut();
    chart.CalcVisibleRange(TRUE);
  }
  chart.PlaceCursorAt(static_cast<int>(selector % kWidth));
  chart.indicatorKind = static_cast<int>(selector % 10);  // 9: no indicator
  chart.readoutShown = (selector >> 4) & 1;
  chart.Redraw(dc, TRUE, TRUE);
  g_barWidth = 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Canvas* canvas = new Canvas;  // kept for every input
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  unsigned selector = 0;
  for (size_t i = 0; i < size && i < 4; ++i) selector = selector * 31 + data[i];

  Chart(CUtf8String(CStringA(bytes)), selector, &canvas->dc);

  // The bytes as bar records: the floats and dates the fuzzer makes reach every conversion.
  std::string armoured(((size + 2) / 3 + 1) * 4 + 1, '\0');
  armoured.resize(static_cast<size_t>(TildeEncodeBytes(armoured.data(), data, static_cast<int>(size))));
  const std::string text = std::string(size % 2 ? "1" : "0") + ",D,600000,A," + armoured;
  Chart(CUtf8String(text.c_str()), selector, &canvas->dc);
  return 0;
}
