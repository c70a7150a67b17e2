// A surface of its own with a DC over it, kept by a fuzz target for every input it draws, and
// the check a target's invariants abort with.
//
// The surface is a guard band wider than the screen on every side and the DC is clipped to the
// screen, as a back buffer's DC is to its bitmap: whatever a drawing puts outside the screen
// shows in the band, which must stay as Clear() left it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/afx.h"
#include "platform/gdi/gdi.h"

namespace fuzzing {

// Ends the run with the invariant's text when it does not hold.
inline void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

struct SurfaceCanvas {
  static constexpr int kGuard = 8;
  static constexpr std::uint32_t kGuardColour = 0x123456;

  SurfaceCanvas(int screenWidth, int screenHeight) : width(screenWidth), height(screenHeight) {
    surface.Resize(width + 2 * kGuard, height + 2 * kGuard, kGuardColour);
    hdc = quilla::gdi::CreateSurfaceDC(&surface, POINT{kGuard, kGuard},
                                       {RECT{kGuard, kGuard, kGuard + width, kGuard + height}});
    dc.Attach(hdc);
  }
  ~SurfaceCanvas() {
    dc.Detach();
    quilla::gdi::ReleaseSurfaceDC(hdc);
  }
  SurfaceCanvas(const SurfaceCanvas&) = delete;
  SurfaceCanvas& operator=(const SurfaceCanvas&) = delete;

  // Every pixel, the screen's and the band's, at the colour.
  void Clear(std::uint32_t colour = kGuardColour) {
    fill = colour;
    surface.pixels.assign(surface.pixels.size(), colour);
  }
  // The pixel at screen coordinates.
  std::uint32_t At(int x, int y) const {
    return surface.pixels[static_cast<size_t>((y + kGuard) * surface.width + x + kGuard)];
  }
  // Whether every pixel of the band is as Clear() left it.
  bool GuardIntact() const {
    for (int y = 0; y < surface.height; ++y)
      for (int x = 0; x < surface.width; ++x) {
        const bool screen = x >= kGuard && x < kGuard + width && y >= kGuard && y < kGuard + height;
        if (!screen && surface.pixels[static_cast<size_t>(y * surface.width + x)] != fill) return false;
      }
    return true;
  }

  int width;
  int height;
  std::uint32_t fill = kGuardColour;  // of the last Clear
  quilla::gdi::Surface surface;
  HDC hdc = nullptr;
  CDC dc;
};

}  // namespace fuzzing
