// One full intraday redraw at 480x640 (the demo's whole day of 241 minutes in two sessions: the
// gradient, the price and average lines, the volume bars, the grid with its session and
// half-hour lines, the header, the labels, the cursor line with its read-out box, and the copy to
// the screen) against one full-screen BitBlt of the same size in the same run. Prints what the
// redraw costs in BitBlts at the end.
#include <benchmark/benchmark.h>

#include "bench/common/memory_dc.h"
#include "bench/common/ratio_reporter.h"
#include "charts/intraday_chart.h"
#include "platform/gdi/gdi.h"
#include "tools/minutegen/minute_walk.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 640;

using quilla::bench::MemoryDc;

// The demo's first security's whole day, laid out as on a VGA screen in portrait, the cursor on
// the middle of the afternoon.
void Prepare(CIntradayChart* chart) {
  quilla::gdi::SetScreenDpi(192);
  chart->metrics = IntradayMetrics{kWidth, kHeight, 42, 12, 48, 72, 1, false, nullptr};
  chart->SetupChart(0, 0, kWidth, chart->ChartHeight());
  const minutegen::Security& s = minutegen::DemoSecurities()[0];
  chart->ReadTable(s.sessionTable);
  chart->Allocate();
  chart->LoadInitial(minutegen::DataText(s, minutegen::Day(s), 0, minutegen::kDayMinutes).c_str());
  chart->cursor = 180;
  chart->cursorLine = 1;
}

void BM_BitBlt(benchmark::State& state) {
  MemoryDc src(kWidth, kHeight), dst(kWidth, kHeight);
  for (auto _ : state) {
    BitBlt(dst.hdc, 0, 0, kWidth, kHeight, src.hdc, 0, 0, SRCCOPY);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BitBlt);

void BM_IntradayRedraw(benchmark::State& state) {
  MemoryDc backBuffer(kWidth, kHeight), screen(kWidth, kHeight);
  CIntradayChart chart;
  Prepare(&chart);
  if (chart.loaded != minutegen::kDayMinutes) state.SkipWithError("no minutes");
  const int height = chart.ChartHeight();
  for (auto _ : state) {
    chart.Redraw(&backBuffer.dc, TRUE, FALSE, nullptr);
    BitBlt(screen.hdc, 0, 48, kWidth, height, backBuffer.hdc, 0, 0, SRCCOPY);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_IntradayRedraw);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  quilla::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintCost("intraday redraw in BitBlts", "BM_IntradayRedraw", "BM_BitBlt", 10.0);
  benchmark::Shutdown();
  return 0;
}
