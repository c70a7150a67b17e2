// A memory DC with a bitmap of its own selected into it, for the benchmarks' back buffers and
// screens; released when it goes.
#pragma once

#include "platform/afx.h"

namespace quilla::bench {

// Writes every pixel of the DC's bitmap once, as drawing into a back buffer does. A new bitmap
// nothing has drawn into is still the system's zero pages, and a copy out of it reads one page
// over and over: faster than any copy between two buffers that hold pictures.
inline void FillEveryPixel(HDC dc, int width, int height) {
  const RECT all{0, 0, width, height};
  HBRUSH brush = CreateSolidBrush(RGB(12, 34, 56));
  FillRect(dc, &all, brush);
  DeleteObject(brush);
}

// Drawn into once (FillEveryPixel).
class MemoryDc {
 public:
  MemoryDc(int width, int height) {
    hdc = CreateCompatibleDC(nullptr);
    bitmap_ = CreateCompatibleBitmap(hdc, width, height);
    old_ = SelectObject(hdc, bitmap_);
    dc.Attach(hdc);
    FillEveryPixel(hdc, width, height);
  }
  ~MemoryDc() {
    dc.Detach();
    SelectObject(hdc, old_);
    DeleteObject(bitmap_);
    DeleteDC(hdc);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;

  HDC hdc;
  CDC dc;

 private:
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

}  // namespace quilla::bench
