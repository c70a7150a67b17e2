// One full K-line redraw at 480x640 (242 bars, three averages, volume, the MACD pane, the labels,
// the title block and the copy to the screen) and the Compute of all nine indicator kinds over
// 242 bars, each against one full-screen BitBlt of the same size in the same run. Prints what
// each costs in BitBlts at the end.
#include <benchmark/benchmark.h>

#include "charts/indicators/indicators.h"
#include "charts/kline_chart.h"
#include "bench/common/memory_dc.h"
#include "bench/common/ratio_reporter.h"
#include "platform/gdi/gdi.h"
#include "tools/klinegen/kline_walk.h"
#include "tools/minutegen/market.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 640;

struct MemoryDc {
  MemoryDc() {
    hdc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(hdc, kWidth, kHeight);
    old = SelectObject(hdc, bitmap);
    dc.Attach(hdc);
    quilla::bench::FillEveryPixel(hdc, kWidth, kHeight);
  }
  ~MemoryDc() {
    dc.Detach();
    SelectObject(hdc, old);
    DeleteObject(bitmap);
    DeleteDC(hdc);
  }
  HDC hdc;
  HBITMAP bitmap;
  HGDIOBJ old;
  CDC dc;
};

// The demo's first security laid out as on a VGA screen in portrait.
void Prepare(CKLineChart* chart, CDC* dc) {
  quilla::gdi::SetScreenDpi(192);
  KLineMetrics& m = chart->metrics;
  m.screenWidth = kWidth;
  m.buttonBarHeight = 42;
  m.halfTextHeight = 12;
  m.titleBarHeight = 48;
  m.bottomBarHeight = 72;
  m.linkRows = 1;
  g_barWidth = 2;
  chart->RenewVisibleCount();
  chart->SetupZoomBar(0, 0, kWidth, chart->ChartHeight(kHeight));
  const klinegen::Security& s = market::KLineSecurities()[0];
  chart->LoadKLineData(CUtf8String(klinegen::DataText(s, market::KLineBars(s)).c_str()));
  chart->InitialiseRange(dc);
}

void BM_BitBlt(benchmark::State& state) {
  MemoryDc src, dst;
  for (auto _ : state) {
    BitBlt(dst.hdc, 0, 0, kWidth, kHeight, src.hdc, 0, 0, SRCCOPY);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BitBlt);

void BM_KLineRedraw(benchmark::State& state) {
  MemoryDc backBuffer, screen;
  CKLineChart chart;
  Prepare(&chart, &backBuffer.dc);
  if (chart.BarCount() != 242) state.SkipWithError("no bars");
  const int height = chart.ChartHeight(kHeight);
  for (auto _ : state) {
    chart.Redraw(&backBuffer.dc, TRUE, FALSE);
    BitBlt(screen.hdc, 0, 48, kWidth, height, backBuffer.hdc, 0, 0, SRCCOPY);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_KLineRedraw);

void BM_ComputeAllNineKinds(benchmark::State& state) {
  MemoryDc dc;
  CKLineChart chart;
  Prepare(&chart, &dc.dc);
  const int n = std::min(chart.BarCount() - chart.firstVisible, chart.visibleCount + 2);
  for (auto _ : state) {
    int computed = 0;
    for (int kind = 0; kind < INDICATOR_KIND_COUNT; ++kind)
      computed += ComputeIndicatorKind(kind, &chart.bars, chart.firstVisible, n);
    benchmark::DoNotOptimize(computed);
  }
}
BENCHMARK(BM_ComputeAllNineKinds);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  quilla::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintCost("K-line redraw in BitBlts", "BM_KLineRedraw", "BM_BitBlt", 40.0);
  reporter.PrintCost("nine Computes in BitBlts", "BM_ComputeAllNineKinds", "BM_BitBlt", 40.0);
  benchmark::Shutdown();
  return 0;
}
