// Fuzz target: a K-line data text of arbitrary bytes, and the same bytes as the armoured payload
// of 28- or 36-byte bar records, each loaded into the chart, computed by every indicator kind,
// moved about by the keys' rules and drawn once in full on a DC of its own.
//
// Invariants: the armour gives back the bytes, and the chart keeps one bar for every whole
// record of them, at most KLINE_MAX_BARS; the visible range, the cursor and the price scale stay
// within the bars and in order; the drawing stays on its screen.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "charts/indicators/indicators.h"
#include "charts/kline_chart.h"
#include "core/tilde_codec.h"
#include "tests/fuzz/driver/surface_canvas.h"

namespace {

using fuzzing::Check;

constexpr int kWidth = 240;
constexpr int kHeight = 320;

// Loads the text into a chart laid out by the selector, draws it and returns its bar count.
int Chart(const CUtf8String& text, unsigned selector, fuzzing::SurfaceCanvas* canvas) {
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
  chart.InitialiseRange(&canvas->dc);
  const int bars = chart.BarCount();
  Check(bars >= 0 && bars <= KLINE_MAX_BARS, "at most KLINE_MAX_BARS bars");
  const int n = std::min(bars - chart.firstVisible, chart.visibleCount + 2);
  for (int kind = 0; kind < INDICATOR_KIND_COUNT; ++kind) ComputeIndicatorKind(kind, &chart.bars, chart.firstVisible, n);
  chart.CursorLeft(static_cast<int>(selector % 7));
  chart.CalcVisibleRange(TRUE);
  if (selector & 8) {
    chart.ZoomOut();
    chart.CalcVisibleRange(TRUE);
  }
  chart.PlaceCursorAt(static_cast<int>(selector % kWidth));
  if (bars > 0) {
    Check(chart.firstVisible >= 0 && chart.firstVisible < bars, "the first visible bar is a bar");
    Check(chart.cursor >= 0 && chart.cursor < bars, "the cursor is on a bar");
    Check(chart.priceGrid[0] <= chart.priceGrid[chart.priceGridCount - 1], "the price grid rises");
    Check(chart.volumeRows[0] <= chart.volumeRows[chart.volumeRowCount - 1], "the volume rows rise");
  }
  chart.indicatorKind = static_cast<int>(selector % 10);  // 9: no indicator
  chart.readoutShown = (selector >> 4) & 1;
  canvas->Clear();
  chart.Redraw(&canvas->dc, TRUE, TRUE);
  Check(canvas->GuardIntact(), "the chart draws on its screen only");
  g_barWidth = 2;
  return bars;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto* canvas = new fuzzing::SurfaceCanvas(kWidth, kHeight);  // kept for every input
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  unsigned selector = 0;
  for (size_t i = 0; i < size && i < 4; ++i) selector = selector * 31 + data[i];

  Chart(CUtf8String(CStringA(bytes)), selector, canvas);

  // The bytes as bar records: the floats and dates the fuzzer makes reach every conversion.
  std::string armoured(((size + 2) / 3 + 1) * 4 + 1, '\0');
  armoured.resize(static_cast<size_t>(TildeEncodeBytes(armoured.data(), data, static_cast<int>(size))));
  std::vector<unsigned char> decoded(static_cast<size_t>(TildeDecodedSize(static_cast<int>(armoured.size()))) + 1);
  const int back = TildeDecodeBytes(decoded.data(), armoured.data(), static_cast<int>(armoured.size()));
  Check(back == static_cast<int>((size + 2) / 3 * 3), "the armour decodes to whole groups of the bytes");
  Check(size == 0 || std::memcmp(decoded.data(), data, size) == 0, "the armour gives back the bytes");

  const int format = size % 2 ? 1 : 0;
  const std::string text = std::to_string(format) + ",D,600000,A," + armoured;
  const int bars = Chart(CUtf8String(text.c_str()), selector, canvas);
  Check(bars == std::min(KLINE_MAX_BARS, back / KLineRecordSize(format)), "one bar for every whole record");
  return 0;
}
