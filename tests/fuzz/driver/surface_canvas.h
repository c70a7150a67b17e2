// A surface of its own with a DC over it, kept by a fuzz target for every input it draws.
#pragma once

#include "platform/afx.h"
#include "platform/gdi/gdi.h"

namespace fuzzing {

struct SurfaceCanvas {
  SurfaceCanvas(int width, int height) {
    surface.Resize(width, height);
    hdc = quilla::gdi::CreateSurfaceDC(&surface, POINT{0, 0}, {RECT{0, 0, width, height}});
    dc.Attach(hdc);
  }
  quilla::gdi::Surface surface;
  HDC hdc = nullptr;
  CDC dc;
};

}  // namespace fuzzing
