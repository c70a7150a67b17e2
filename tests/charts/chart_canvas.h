// A chart drawn without a window: a surface with a DC over it, the chart laid out on it as the
// K-line form lays it out on a screen of that size, and pixel counts by colour.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "charts/kline_chart.h"
#include "platform/afx.h"
#include "platform/gdi/gdi.h"

namespace charttest {

class Canvas {
 public:
  Canvas(int width, int height) {
    surface_.Resize(width, height);
    hdc_ = quilla::gdi::CreateSurfaceDC(&surface_, POINT{0, 0}, {RECT{0, 0, width, height}});
    dc.Attach(hdc_);
  }
  ~Canvas() {
    dc.Detach();
    quilla::gdi::ReleaseSurfaceDC(hdc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int Width() const { return surface_.width; }
  int Height() const { return surface_.height; }
  // The pixel as a COLORREF.
  COLORREF At(int x, int y) const {
    const std::uint32_t p = surface_.pixels[static_cast<size_t>(y) * static_cast<size_t>(surface_.width) + static_cast<size_t>(x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // Pixels of the colour inside the rectangle (clipped to the surface).
  int Count(RECT r, COLORREF color) const {
    int n = 0;
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, surface_.height); ++y)
      for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, surface_.width); ++x) n += At(x, y) == color;
    return n;
  }
  void Clear() { surface_.pixels.assign(surface_.pixels.size(), 0x123456); }
  void Save(const std::string& name) const {
    const std::filesystem::path dir = std::filesystem::path(QUILLA_SCREENS) / "charts";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(quilla::gdi::WritePng(surface_, (dir / (name + ".png")).string()));
  }

  CDC dc;

 private:
  quilla::gdi::Surface surface_;
  HDC hdc_ = nullptr;
};

// The form's metrics for a screen of that size: the text unit of the system font, the bar heights
// of the skin (24 and 36 on QVGA, twice that on VGA).
inline void FormMetrics(CKLineChart* chart, CDC* dc, int screenWidth, int screenHeight) {
  quilla::gdi::SetScreenDpi(std::min(screenWidth, screenHeight) >= 480 ? 192 : 96);
  CRect r(0, 0, 0, 0);
  dc->DrawText(CString(u"中"), &r, DT_CALCRECT | DT_SINGLELINE);
  const int h = r.Height();
  chart->metrics.buttonBarHeight = h + 4 > 20 ? (h + 4) * 3 / 2 : 20;
  chart->metrics.halfTextHeight = (h + 1) / 2;
  const bool big = screenWidth * screenHeight > 76800;
  chart->metrics.titleBarHeight = big ? 48 : 24;
  chart->metrics.bottomBarHeight = big ? 72 : 36;
  chart->metrics.screenWidth = screenWidth;
}

// Lays the chart out for the client height and starts its range, as the form's initialisation
// does once the bars are there; returns the chart height.
inline int LayOut(CKLineChart* chart, CDC* dc, int screenWidth, int clientHeight) {
  const int chartHeight = chart->ChartHeight(clientHeight);
  chart->landscape = screenWidth > clientHeight ? 1 : 0;
  chart->SetupZoomBar(0, 0, screenWidth, chartHeight);
  chart->InitialiseRange(dc);
  return chartHeight;
}

}  // namespace charttest
