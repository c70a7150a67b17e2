#include "platform/gdi/pixel_buffer.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/platform/gdi/gdi_test_util.h"

namespace {

using quilla::gdi::PixelBuffer;

long ResidentKb() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
  std::fclose(f);
  return n == 2 ? resident * 4 : -1;
}

// Small blocks come from the heap, large ones are mapped: both start as zero pixels, and a
// new size replaces the block before.
TEST(PixelBuffer, ZeroPixelsAtEverySize) {
  PixelBuffer buffer;
  EXPECT_TRUE(buffer.empty());
  for (const std::size_t count : {std::size_t{1}, std::size_t{100}, std::size_t{16383}, std::size_t{16384},
                                  std::size_t{480 * 640}, std::size_t{0}, std::size_t{7}}) {
    SCOPED_TRACE(count);
    ASSERT_TRUE(buffer.Reset(count));
    ASSERT_EQ(buffer.size(), count);
    EXPECT_EQ(buffer.empty(), count == 0);
    std::size_t nonZero = 0;
    for (const std::uint32_t v : buffer) nonZero += v != 0;
    EXPECT_EQ(nonZero, 0u);
    for (std::uint32_t& v : buffer) v = 0x123456u;  // the next size must not see these
  }
}

// A bitmap larger than what is drawn into it costs memory only for the rows drawn: a memory DC
// of 2000 x 2000 pixels (16 MB) that draws one strip at its top.
TEST(PixelBuffer, ABitmapCostsOnlyTheRowsDrawnInto) {
  const long before = ResidentKb();
  ASSERT_GT(before, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 2000, 2000);
  ASSERT_NE(bitmap, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT strip{0, 0, 2000, 24};
  HBRUSH brush = CreateSolidBrush(RGB(108, 15, 7));
  FillRect(dc, &strip, brush);
  EXPECT_LT(ResidentKb() - before, 4 * 1024);  // the strip is 188 KB, the whole bitmap 15,625 KB
  EXPECT_EQ(GetPixel(dc, 1999, 23), RGB(108, 15, 7));
  EXPECT_EQ(GetPixel(dc, 1999, 1999), RGB(0, 0, 0));
  DeleteObject(brush);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
