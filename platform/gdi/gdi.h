// Drawing for the program: device contexts, GDI objects, primitives, blits, text and images,
// with the class library's wrappers. The window system creates window DCs through the seam in
// platform/gdi/surface.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gdi/afxgdi.h"
#include "platform/gdi/gdi_api.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/text_layout.h"

namespace quilla::gdi {

// The screen's dpi (96 on QVGA, 192 on VGA), set by the window system; point sizes and the
// system font follow it. Defaults to 96.
void SetScreenDpi(int dpi);
int ScreenDpi();
// A LOGFONT height (negative: character height) for a size in tenths of a point.
int PointsToHeight(int tenthsOfPoint);

// Images: limits on what a decoded PNG may be.
constexpr unsigned kMaxImageSide = 8192;
constexpr unsigned long long kMaxImagePixels = 4ULL * 1024 * 1024;
constexpr long long kMaxImageFileBytes = 32LL * 1024 * 1024;

// Decodes PNG bytes into a bitmap; NULL for anything that is not a complete PNG within the
// limits. Images with an alpha channel keep it (premultiplied colours) for AlphaBlend.
HBITMAP LoadPngMemory(const std::uint8_t* data, std::size_t size);
HBITMAP LoadPngFile(const std::string& hostPath);

}  // namespace quilla::gdi
