// Fuzz target: arbitrary bytes decoded as a PNG image, as SHLoadImageFile does with a picture
// downloaded from a server; a decoded bitmap is then drawn the ways the program draws images.
#include <cstddef>
#include <cstdint>

#include "platform/gdi/gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HBITMAP image = quilla::gdi::LoadPngMemory(data, size);
  if (image == nullptr) return 0;
  BITMAP bm{};
  GetObject(image, sizeof bm, &bm);
  HDC src = CreateCompatibleDC(nullptr);
  HGDIOBJ oldSrc = SelectObject(src, image);
  HDC dst = CreateCompatibleDC(nullptr);
  HBITMAP canvas = CreateCompatibleBitmap(dst, 32, 32);
  HGDIOBJ oldDst = SelectObject(dst, canvas);
  BitBlt(dst, -3, -3, bm.bmWidth, bm.bmHeight, src, 0, 0, SRCCOPY);
  StretchBlt(dst, 0, 0, 32, 32, src, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  TransparentImage(dst, 1, 1, bm.bmWidth, bm.bmHeight, image, 0, 0, bm.bmWidth, bm.bmHeight, RGB(0, 0, 0));
  AlphaBlend(dst, 0, 0, bm.bmWidth, bm.bmHeight, src, 0, 0, bm.bmWidth, bm.bmHeight,
             BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
  SelectObject(dst, oldDst);
  SelectObject(src, oldSrc);
  DeleteObject(canvas);
  DeleteDC(dst);
  DeleteDC(src);
  DeleteObject(image);
  return 0;
}
