// A canvas page at 480x640: one record of 500 mixed drawing commands painted as the generic
// form paints it (a new 480x520 canvas below the 48-pixel title bar, cleared, the commands run,
// 478 rows copied out), against one full-screen 480x640 BitBlt in the same run. Prints how many
// such blits one page painting costs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "bench/common/memory_dc.h"
#include "bench/common/ratio_reporter.h"
#include "forms/canvas.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 640;
constexpr int kTitleBar = 48;
constexpr int kBottomBar = 72;
constexpr int kButtonBar = 42;
constexpr int kCanvasHeight = kHeight - kTitleBar - kBottomBar;

// 500 commands of every kind, as a chart page would send them: fills and boxes, lines,
// polylines and bars of 12 points, rounded boxes, circles and labels, all inside the canvas.
std::string MixedCommands() {
  std::mt19937 random(20240304);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto colour = [&] {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", pick(0, 255), pick(0, 255), pick(0, 255));
    return std::string(text);
  };
  auto n = [](int v) { return std::to_string(v); };
  std::string out;
  for (int i = 0; i < 500; ++i) {
    const int x = pick(0, kWidth - 100);
    const int y = pick(0, kCanvasHeight - 100);
    const int w = pick(4, 96);
    const int h = pick(4, 96);
    switch (i % 10) {
      case 0:
        out += "C" + colour() + ",," + n(x) + "," + n(x + w) + "," + n(y + h) + "," + n(y) + ";";
        break;
      case 1:
        out += "B" + colour() + "," + n(x) + "," + n(y) + "," + n(w) + "," + n(h) + ";";
        break;
      case 2:
        out += "G" + colour() + "," + n(x) + "," + n(y) + "," + n(x + w) + "," + n(y + h) + ";";
        break;
      case 3:
        out += "L" + colour() + "," + n(x) + "," + n(y) + ";";
        for (int k = 1; k < 12; ++k) out += n(x + 8 * k) + "," + n(y + pick(0, 90)) + ";";
        break;
      case 4:
        out += "H" + colour() + "," + n(y + 96) + ",0;";
        for (int k = 0; k < 12; ++k) out += n(x + 8 * k) + "," + n(y + pick(0, 90)) + ";";
        break;
      case 5:
        out += "O" + colour() + "," + n(x) + "," + n(y) + "," + n(w) + "," + n(h) + ",10,10;";
        break;
      case 6:
        out += "P" + colour() + "," + n(x) + "," + n(y) + "," + n(w) + "," + n(h) + ",10,10;";
        break;
      case 7:
        out += "M" + colour() + "," + n(x) + "," + n(y) + "," + n(w) + "," + n(h) + ";";
        break;
      case 8:
        out += "N" + colour() + "," + n(x) + "," + n(y) + "," + n(w) + "," + n(h) + ";";
        break;
      default:
        out += "E" + colour() + ",成交量 " + n(pick(100, 99999)) + "," + n(x) + "," + n(y + 20) + ",0;";
        break;
    }
  }
  return out;
}

struct Screen {
  Screen() {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, kWidth, kHeight);
    old = dc.SelectObject(&bitmap);
    quilla::bench::FillEveryPixel(dc.GetSafeHdc(), kWidth, kHeight);
  }
  ~Screen() { dc.SelectObject(old); }
  CDC dc;
  CBitmap bitmap;
  CBitmap* old = nullptr;
};

void BM_CanvasPage500Commands(benchmark::State& state) {
  const CUtf8String commands{CStringA(MixedCommands())};
  Screen screen;
  CMemoryDC canvas;
  for (auto _ : state) {
    canvas::PaintRecord(&screen.dc, &canvas, kWidth, kCanvasHeight, kTitleBar, kCanvasHeight - kButtonBar, commands);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<long long>(state.iterations()) * 500);
}
BENCHMARK(BM_CanvasPage500Commands);

void BM_FullScreenBitBlt(benchmark::State& state) {
  Screen source, target;
  for (auto _ : state) {
    target.dc.BitBlt(0, 0, kWidth, kHeight, &source.dc, 0, 0, SRCCOPY);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullScreenBitBlt);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  quilla::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTimeRatio("canvas page (500 commands) / full-screen BitBlt", "BM_CanvasPage500Commands",
                          "BM_FullScreenBitBlt");
  benchmark::Shutdown();
  return 0;
}
