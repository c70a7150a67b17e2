// Full-screen VGA blits and fills against memcpy / memset of the same bytes (the memory
// bandwidth limit), and DrawText of a wrapped CJK paragraph. Prints the ratios at the end.
// memcpy and memset run over the very bitmaps that BitBlt and FillRect use, so that both sides
// of a ratio see the same buffers at the same relative alignment.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/common/memory_dc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/internal.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 640;
constexpr std::size_t kBytes = static_cast<std::size_t>(kWidth) * kHeight * 4;

struct MemoryDc {
  MemoryDc() {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
    old = SelectObject(dc, bitmap);
    quilla::bench::FillEveryPixel(dc, kWidth, kHeight);
  }
  std::uint32_t* Pixels() const { return quilla::gdi::LookupBitmap(bitmap)->pixels.data(); }
  ~MemoryDc() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

// The offset of a buffer from a 64-byte boundary.
int Misalignment(const void* p) { return static_cast<int>(reinterpret_cast<std::uintptr_t>(p) % 64); }

// One source and one destination bitmap for every benchmark of the run.
struct Pair {
  MemoryDc src, dst;
};
Pair& Buffers() {
  static auto* pair = new Pair();
  return *pair;
}

void BM_Memcpy(benchmark::State& state) {
  MemoryDc& src = Buffers().src;
  MemoryDc& dst = Buffers().dst;
  for (auto _ : state) {
    std::memcpy(dst.Pixels(), src.Pixels(), kBytes);
    benchmark::DoNotOptimize(dst.Pixels());
    benchmark::ClobberMemory();
  }
  state.counters["src_align"] = Misalignment(src.Pixels());
  state.counters["dst_align"] = Misalignment(dst.Pixels());
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(kBytes));
}
BENCHMARK(BM_Memcpy);

void BM_BitBlt(benchmark::State& state) {
  MemoryDc& src = Buffers().src;
  MemoryDc& dst = Buffers().dst;
  for (auto _ : state) {
    BitBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, SRCCOPY);
    benchmark::ClobberMemory();
  }
  state.counters["src_align"] = Misalignment(src.Pixels());
  state.counters["dst_align"] = Misalignment(dst.Pixels());
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(kBytes));
}
BENCHMARK(BM_BitBlt);

void BM_Memset(benchmark::State& state) {
  MemoryDc& dst = Buffers().dst;
  for (auto _ : state) {
    std::memset(dst.Pixels(), 0x56, kBytes);
    benchmark::DoNotOptimize(dst.Pixels());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(kBytes));
}
BENCHMARK(BM_Memset);

void BM_FillRect(benchmark::State& state) {
  MemoryDc& dst = Buffers().dst;
  HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
  RECT all{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    FillRect(dst.dc, &all, brush);
    benchmark::ClobberMemory();
  }
  DeleteObject(brush);
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(kBytes));
}
BENCHMARK(BM_FillRect);

void BM_DrawTextCjkParagraph(benchmark::State& state) {
  quilla::gdi::SetScreenDpi(192);
  MemoryDc dst;
  std::u16string text;
  const std::u16string piece = u"沪深两市今日震荡走高，成交量较上一交易日明显放大，";
  while (text.size() < 200) text += piece;
  text.resize(200);
  for (auto _ : state) {
    RECT r{0, 0, kWidth, kHeight};
    DrawText(dst.dc, text.c_str(), static_cast<int>(text.size()), &r, DT_WORDBREAK);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<long long>(state.iterations()) * 200);
  quilla::gdi::SetScreenDpi(96);
}
BENCHMARK(BM_DrawTextCjkParagraph);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    auto ratio = [&](const char* a, const char* b) {
      auto ia = times_.find(a), ib = times_.find(b);
      if (ia == times_.end() || ib == times_.end() || ib->second <= 0) return;
      std::printf("%s / %s = %.2f\n", a, b, ia->second / ib->second);
    };
    ratio("BM_BitBlt", "BM_Memcpy");
    ratio("BM_FillRect", "BM_Memset");
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
