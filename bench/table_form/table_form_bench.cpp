// A full paint of the demo's 60-row, 12-column quote table in the table form at 480x640 (the
// window's WM_PAINT: the bars round the table, the table into its back buffer and onto the
// screen), against one full-screen BitBlt of the same size in the same run. Prints the paint's
// cost in full-screen blits at the end; the goal is at most 6.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/common/memory_dc.h"
#include "core/skin.h"
#include "core/tilde_codec.h"
#include "forms/table_form.h"
#include "platform/device.h"
#include "platform/gdi/gdi.h"
#include "platform/win/host.h"
#include "shell/page_manager.h"
#include "shell/quilla_app.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 480;
constexpr int kHeight = 640;

// The first table of the demo content, its "~{…}" texts armoured as the page server sends them.
std::string DemoTable() {
  std::ifstream in(std::string(QUILLA_SOURCE_DIR) + "/tools/pageserver/content/demo/pages/quote_table.txt");
  std::string line;
  std::getline(in, line);
  std::string out;
  size_t pos = 0;
  while (true) {
    const size_t open = line.find("~{", pos);
    const size_t close = open == std::string::npos ? open : line.find('}', open);
    if (close == std::string::npos) break;
    out += line.substr(pos, open - pos);
    out += TildeEncode(CUtf8String(line.substr(open + 2, close - open - 2).c_str())).GetString();
    pos = close + 1;
  }
  return out + line.substr(pos);
}

// A device with the skin, a 480x640 screen and the table form open on the demo table.
class Device {
 public:
  Device() {
    char tmpl[] = "/tmp/quilla-bench-XXXXXX";
    root_ = mkdtemp(tmpl);
    quilla::device::SetRoot(root_.string());
    const fs::path program = root_ / "Program Files" / "Quilla";
    for (const char* folder : {"ImageSmall", "ImageBig"}) {
      fs::create_directories(program / folder);
      fs::copy(fs::path(QUILLA_SKIN_DIR) / folder, program / folder, fs::copy_options::recursive);
    }
    quilla::win::ResetForTests();
    quilla::win::BindUiThread();
    quilla::win::InitScreen(kWidth, kHeight);
    theApp.m_bBigScreen = 1;
    theApp.m_strImageFolder = u"\\Program Files\\Quilla\\ImageBig\\";
    LoadSkinImages(theApp.m_strImageFolder);
    page_.code = CUtf8String("QuoteTable");
    page_.pageType = 6;
    page_.title = CUtf8String("沪深行情表");
    page_.data = CUtf8String(DemoTable().c_str());
    page_.AddAction(CUtf8String("DefaultPage"), CUtf8String("行情"));
    form_.m_pPage = &page_;
    form_.m_pPageManager = &manager_;
    ok_ = form_.ParseTableData(page_.data) && form_.RowsHaveColumnCount() && form_.Create(IDD_TABLE_FORM);
    quilla::win::PaintAll();
  }
  ~Device() {
    if (form_.m_hWnd != nullptr) form_.DestroyWindow();
    ClearSkinImages();
    quilla::win::ResetForTests();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  bool ok() const { return ok_ && form_.m_model.rows.GetCount() == 60 && form_.m_model.columnCount == 12; }
  CTableForm& form() { return form_; }

 private:
  fs::path root_;
  CDataPage page_{CUtf8String("QuoteTable")};
  CPageManager manager_;
  CTableForm form_;
  bool ok_ = false;
};

Device& TheDevice() {
  static Device device;
  return device;
}

void BM_TablePaint(benchmark::State& state) {
  Device& device = TheDevice();
  if (!device.ok()) {
    state.SkipWithError("the table form did not open on the demo table");
    return;
  }
  for (auto _ : state) {
    device.form().Invalidate(FALSE);
    quilla::win::PaintAll();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TablePaint);

void BM_TableRedraw(benchmark::State& state) {
  Device& device = TheDevice();
  if (!device.ok()) {
    state.SkipWithError("the table form did not open on the demo table");
    return;
  }
  for (auto _ : state) {
    device.form().RedrawTable();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TableRedraw);

void BM_FullScreenBitBlt(benchmark::State& state) {
  TheDevice();
  HDC src = CreateCompatibleDC(nullptr);
  HDC dst = CreateCompatibleDC(nullptr);
  HBITMAP a = CreateCompatibleBitmap(src, kWidth, kHeight);
  HBITMAP b = CreateCompatibleBitmap(dst, kWidth, kHeight);
  HGDIOBJ oldA = SelectObject(src, a);
  HGDIOBJ oldB = SelectObject(dst, b);
  quilla::bench::FillEveryPixel(src, kWidth, kHeight);
  quilla::bench::FillEveryPixel(dst, kWidth, kHeight);
  for (auto _ : state) {
    BitBlt(dst, 0, 0, kWidth, kHeight, src, 0, 0, SRCCOPY);
    benchmark::ClobberMemory();
  }
  SelectObject(src, oldA);
  SelectObject(dst, oldB);
  DeleteObject(a);
  DeleteObject(b);
  DeleteDC(src);
  DeleteDC(dst);
}
BENCHMARK(BM_FullScreenBitBlt);

// Remembers each benchmark's time and prints the paints in full-screen blits.
class BlitReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintBlits(const char* label, const char* name) const {
    const auto paint = times_.find(name);
    const auto blit = times_.find("BM_FullScreenBitBlt");
    if (paint == times_.end() || blit == times_.end() || blit->second <= 0) return;
    const double blits = paint->second / blit->second;
    std::printf("%-24s = %6.2f full-screen BitBlts (goal <= 6)%s\n", label, blits, blits <= 6 ? "" : "  ABOVE GOAL");
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  BlitReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintBlits("table paint (WM_PAINT)", "BM_TablePaint");
  reporter.PrintBlits("table redraw", "BM_TableRedraw");
  benchmark::Shutdown();
  return 0;
}
