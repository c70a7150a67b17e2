// The seam between the window system and GDI: the screen is one 32-bit surface that every
// window paints onto; a window DC is a DC over that surface with the window's client origin
// and the window's visible region as its clip.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace quilla::gdi {

// Pixels are 0x00RRGGBB, rows top to bottom. (COLORREF is 0x00BBGGRR: convert at the edge.)
struct Surface {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  void Resize(int w, int h, std::uint32_t fill = 0) {
    width = w < 0 ? 0 : w;
    height = h < 0 ? 0 : h;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
  }
};

// A DC drawing onto the surface: logical (0, 0) is at origin (surface coordinates); nothing is
// drawn outside the union of the clip rectangles (surface coordinates). Starts with the stock
// defaults. Released with ReleaseSurfaceDC.
HDC CreateSurfaceDC(Surface* surface, POINT origin, const std::vector<RECT>& clip);
void ReleaseSurfaceDC(HDC dc);

// Writes the surface as an 8-bit RGB PNG; false on any failure.
bool WritePng(const Surface& surface, const std::string& path);

}  // namespace quilla::gdi
