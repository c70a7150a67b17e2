// Fuzz target: arbitrary bytes decoded as a PNG image, as SHLoadImageFile does with a picture
// downloaded from a server; a decoded bitmap is then drawn the ways the program draws images.
//
// Invariants: only bytes that begin with the PNG signature decode, to a bitmap of some area
// within the pixel limit; drawing it stays on the screen it is drawn on.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "tests/fuzz/driver/surface_canvas.h"

using fuzzing::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto* screen = new fuzzing::SurfaceCanvas(32, 32);  // kept for every input
  HBITMAP image = quilla::gdi::LoadPngMemory(data, size);
  if (image == nullptr) return 0;
  Check(size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0, "only a PNG decodes");
  BITMAP bm{};
  Check(GetObject(image, sizeof bm, &bm) == static_cast<int>(sizeof bm), "a decoded image is a bitmap");
  Check(bm.bmWidth > 0 && bm.bmHeight > 0, "a decoded image has an area");
  Check(static_cast<unsigned long long>(bm.bmWidth) * static_cast<unsigned long long>(bm.bmHeight) <=
            quilla::gdi::kMaxImagePixels,
        "a decoded image is within the pixel limit");

  HDC src = CreateCompatibleDC(nullptr);
  HGDIOBJ oldSrc = SelectObject(src, image);
  const HDC dst = screen->hdc;
  screen->Clear();
  BitBlt(dst, -3, -3, bm.bmWidth, bm.bmHeight, src, 0, 0, SRCCOPY);
  StretchBlt(dst, 0, 0, 32, 32, src, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  TransparentImage(dst, 1, 1, bm.bmWidth, bm.bmHeight, image, 0, 0, bm.bmWidth, bm.bmHeight, RGB(0, 0, 0));
  AlphaBlend(dst, 0, 0, bm.bmWidth, bm.bmHeight, src, 0, 0, bm.bmWidth, bm.bmHeight,
             BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
  Check(screen->GuardIntact(), "the image is drawn on the screen only");
  SelectObject(src, oldSrc);
  DeleteDC(src);
  DeleteObject(image);
  return 0;
}
