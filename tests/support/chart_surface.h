// Drawing a chart here as the program draws it on the phone, for the chart forms' device
// scripts (K-line and intraday): a device of the test's own with the screen of a size and the skin of a finished
// run's device root, a surface with a DC over it, the forms' text unit and bar heights, and the
// count of pixels in which a screenshot differs from the surface.
#pragma once

#include <algorithm>
#include <cstddef>

#include "core/skin.h"
#include "platform/afx.h"
#include "platform/device.h"
#include "platform/gdi/gdi.h"
#include "platform/win/host.h"
#include "platform/win/resources.h"
#include "tests/e2e/fixture.h"

namespace e2e {

class ChartSurface {
 public:
  ChartSurface(const Screen& s, const fs::path& root) {
    quilla::win::ResetForTests();
    quilla::win::InitScreen(s.width, s.height);
    quilla::device::SetRoot(root.string());
    ClearSkinImages();
    LoadSkinImages(s.Big() ? u"\\Program Files\\Quilla\\ImageBig\\" : u"\\Program Files\\Quilla\\ImageSmall\\");
    const int side = std::max(s.width, s.height);
    surface_.Resize(side, side);
    hdc_ = quilla::gdi::CreateSurfaceDC(&surface_, POINT{0, 0}, {RECT{0, 0, side, side}});
    dc.Attach(hdc_);
    // The forms' measures: the system font's text unit, the skin's bars, the dialog's font.
    CRect r(0, 0, 0, 0);
    dc.DrawText(CString(u"中"), &r, DT_CALCRECT | DT_SINGLELINE);
    buttonBarHeight = r.Height() + 4 > 20 ? (r.Height() + 4) * 3 / 2 : 20;
    halfTextHeight = (r.Height() + 1) / 2;
    bars = DeviceTest::SkinBars(s);
    dialogFont = quilla::win::GetDialogFont(u"宋体", 9).font;
  }
  ~ChartSurface() {
    dc.Detach();
    quilla::gdi::ReleaseSurfaceDC(hdc_);
    ClearSkinImages();
    quilla::win::ResetForTests();
  }
  ChartSurface(const ChartSurface&) = delete;
  ChartSurface& operator=(const ChartSurface&) = delete;

  // The pixels of the shot's rows top .. top + rows - 1 over the width that differ from the
  // surface's rows 0 .. rows - 1; -1 when the shot has other measures.
  int Differences(const Picture& shot, int top, int rows, int width) const {
    if (shot.width != width || shot.height < top + rows) return -1;
    int differ = 0;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < width; ++x)
        differ += shot.Pixel(x, top + y) != surface_.pixels[static_cast<size_t>(y) * surface_.width + x];
    return differ;
  }

  CDC dc;
  int buttonBarHeight = 20;
  int halfTextHeight = 7;
  Bars bars;
  HFONT dialogFont = nullptr;

 private:
  quilla::gdi::Surface surface_;
  HDC hdc_ = nullptr;
};

}  // namespace e2e
