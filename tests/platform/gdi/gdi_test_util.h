// A small memory-DC fixture for pixel tests: a white bitmap and a picture of a region as text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/gdi/gdi.h"

namespace quilla::gdi::testing {

class MemoryDcTest : public ::testing::Test {
 protected:
  void SetUp() override { Make(16, 16); }
  void TearDown() override { Free(); }

  void Make(int w, int h) {
    Free();
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateCompatibleBitmap(dc_, w, h);
    old_ = SelectObject(dc_, bitmap_);
    width_ = w;
    height_ = h;
    Clear(RGB(255, 255, 255));
  }
  void Free() {
    if (dc_ == nullptr) return;
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    dc_ = nullptr;
  }
  void Clear(COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    RECT r{0, 0, width_, height_};
    FillRect(dc_, &r, b);
    DeleteObject(b);
  }
  COLORREF Pixel(int x, int y) const { return GetPixel(dc_, x, y); }

  // Rows of the region [x0, x1) × [y0, y1) joined by '|': '.' white, '#' black, 'o' anything else.
  std::string Art(int x0, int y0, int x1, int y1) const {
    std::string s;
    for (int y = y0; y < y1; ++y) {
      if (y > y0) s += '|';
      for (int x = x0; x < x1; ++x) {
        COLORREF c = Pixel(x, y);
        s += c == RGB(255, 255, 255) ? '.' : (c == RGB(0, 0, 0) ? '#' : 'o');
      }
    }
    return s;
  }
  // The bounding box of every pixel that is not white; empty when there is none.
  RECT Ink() const {
    RECT r{width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (Pixel(x, y) != RGB(255, 255, 255)) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    if (r.left >= r.right) r = RECT{0, 0, 0, 0};
    return r;
  }

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace quilla::gdi::testing
