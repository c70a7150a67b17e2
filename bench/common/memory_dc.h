// A memory DC with a bitmap of its own selected into it, for the benchmarks' back buffers and
// screens; released when it goes.
#pragma once

#include "platform/afx.h"

namespace quilla::bench {

class MemoryDc {
 public:
  MemoryDc(int width, int height) {
    hdc = CreateCompatibleDC(nullptr);
    bitmap_ = CreateCompatibleBitmap(hdc, width, height);
    old_ = SelectObject(hdc, bitmap_);
    dc.Attach(hdc);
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
