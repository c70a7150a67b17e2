// Block transfers, compositing, gradients and clipping on memory and surface DCs.
#include "tests/platform/gdi/gdi_test_util.h"

namespace quilla::gdi::testing {
namespace {

// A second memory DC as a source, w × h, filled with one colour.
struct SourceDc {
  SourceDc(int w, int h, COLORREF fill) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(dc, w, h);
    old = SelectObject(dc, bitmap);
    HBRUSH b = CreateSolidBrush(fill);
    RECT r{0, 0, w, h};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  ~SourceDc() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

using BlitTest = MemoryDcTest;

struct RopCase {
  const char* name;
  DWORD rop;
  COLORREF expected;
};

TEST_F(BlitTest, EachRasterOperationOnKnownPixels) {
  const COLORREF S = RGB(0xF0, 0x0F, 0x55), D = RGB(0xCC, 0x33, 0x0F), P = RGB(0x12, 0x34, 0x56);
  const RopCase cases[] = {
      {"SRCCOPY", SRCCOPY, S},
      {"SRCAND", SRCAND, S & D},
      {"SRCPAINT", SRCPAINT, S | D},
      {"SRCINVERT", SRCINVERT, S ^ D},
      {"SRCERASE", SRCERASE, S & (~D & 0xFFFFFF)},
      {"NOTSRCCOPY", NOTSRCCOPY, ~S & 0xFFFFFF},
      {"NOTSRCERASE", NOTSRCERASE, ~(S | D) & 0xFFFFFF},
      {"MERGEPAINT", MERGEPAINT, (~S | D) & 0xFFFFFF},
      {"MERGECOPY", MERGECOPY, P & S},
      {"PATCOPY", PATCOPY, P},
      {"PATINVERT", PATINVERT, P ^ D},
      {"DSTINVERT", DSTINVERT, ~D & 0xFFFFFF},
      {"BLACKNESS", BLACKNESS, 0},
      {"WHITENESS", WHITENESS, 0xFFFFFF},
  };
  SourceDc src(2, 2, S);
  HBRUSH pattern = CreateSolidBrush(P);
  SelectObject(dc_, pattern);
  for (const auto& c : cases) {
    Clear(D);
    BitBlt(dc_, 1, 1, 2, 2, src.dc, 0, 0, c.rop);
    EXPECT_EQ(Pixel(1, 1), c.expected) << c.name;
    EXPECT_EQ(Pixel(2, 2), c.expected) << c.name;
    EXPECT_EQ(Pixel(0, 0), D) << c.name;
    EXPECT_EQ(Pixel(3, 3), D) << c.name;
  }
  SelectObject(dc_, GetStockObject(WHITE_BRUSH));
  DeleteObject(pattern);
}

TEST_F(BlitTest, SrcAndWithWhiteLeavesTheDestination) {
  SourceDc src(4, 1, RGB(255, 255, 255));
  SetPixel(src.dc, 1, 0, RGB(0, 0, 0));
  Clear(RGB(10, 200, 30));
  BitBlt(dc_, 0, 0, 4, 1, src.dc, 0, 0, SRCAND);
  EXPECT_EQ(Pixel(0, 0), RGB(10, 200, 30));
  EXPECT_EQ(Pixel(1, 0), RGB(0, 0, 0));
}

TEST_F(BlitTest, SourceAndDestinationBothClip) {
  SourceDc src(4, 4, RGB(0, 0, 0));
  // Destination starting at negative x: only the part inside shows.
  BitBlt(dc_, -2, 0, 4, 2, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(Art(0, 0, 4, 3), "##..|##..|....");
  // The source rectangle runs 20 pixels past the source's edge: the rest is left alone.
  Clear(RGB(255, 255, 255));
  BitBlt(dc_, 5, 5, 24, 24, src.dc, 2, 2, SRCCOPY);
  EXPECT_EQ(Art(4, 4, 9, 9), ".....|.##..|.##..|.....|.....");
  // A negative source origin moves the destination with it.
  Clear(RGB(255, 255, 255));
  BitBlt(dc_, 0, 0, 4, 4, src.dc, -1, -2, SRCCOPY);
  EXPECT_EQ(Art(0, 0, 5, 5), ".....|.....|.###.|.###.|.....");
}

TEST_F(BlitTest, OverlappingCopyWithinOneDc) {
  for (int x = 0; x < 16; ++x) SetPixel(dc_, x, 0, RGB(x, 0, 0));
  BitBlt(dc_, 0, 1, 16, 15, dc_, 0, 0, SRCCOPY);  // scroll down by one row
  EXPECT_EQ(Pixel(5, 1), RGB(5, 0, 0));
  EXPECT_EQ(Pixel(5, 2), RGB(255, 255, 255));  // each row moved once, not smeared
  BitBlt(dc_, 2, 0, 14, 1, dc_, 0, 0, SRCCOPY);  // shift right in place
  EXPECT_EQ(Pixel(2, 0), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(15, 0), RGB(13, 0, 0));
}

TEST_F(BlitTest, StretchBltIsNearestNeighbour) {
  SourceDc strip(1, 2, RGB(0, 0, 0));
  SetPixel(strip.dc, 0, 1, RGB(255, 0, 0));
  StretchBlt(dc_, 1, 0, 10, 4, strip.dc, 0, 0, 1, 2, SRCCOPY);
  for (int x = 1; x < 11; ++x) {
    EXPECT_EQ(Pixel(x, 0), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(x, 1), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(x, 2), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(x, 3), RGB(255, 0, 0));
  }
  EXPECT_EQ(Pixel(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(Pixel(11, 0), RGB(255, 255, 255));
  SourceDc two(2, 1, RGB(0, 0, 0));
  SetPixel(two.dc, 1, 0, RGB(0, 0, 255));
  Clear(RGB(255, 255, 255));
  StretchBlt(dc_, 0, 5, 2, 1, two.dc, 0, 0, 2, 1, SRCCOPY);  // 1:1
  StretchBlt(dc_, 0, 6, 4, 1, two.dc, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(Pixel(1, 5), RGB(0, 0, 255));
  EXPECT_EQ(Pixel(1, 6), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(2, 6), RGB(0, 0, 255));
}

TEST_F(BlitTest, TransparentImageLeavesTheKeyOut) {
  struct Case {
    COLORREF key;
    COLORREF other;
  } cases[] = {{RGB(0, 0, 0), RGB(200, 0, 0)}, {RGB(255, 255, 255), RGB(0, 90, 0)}};
  for (const auto& c : cases) {
    SourceDc src(3, 1, c.key);
    SetPixel(src.dc, 1, 0, c.other);
    Clear(RGB(1, 2, 3));
    // Both a DC and a bitmap handle serve as the source.
    TransparentImage(dc_, 0, 0, 3, 1, src.dc, 0, 0, 3, 1, c.key);
    TransparentImage(dc_, 0, 1, 3, 1, src.bitmap, 0, 0, 3, 1, c.key);
    for (int y = 0; y < 2; ++y) {
      EXPECT_EQ(Pixel(0, y), RGB(1, 2, 3));
      EXPECT_EQ(Pixel(1, y), c.other);
      EXPECT_EQ(Pixel(2, y), RGB(1, 2, 3));
    }
  }
}

TEST_F(BlitTest, AlphaBlendWithConstantAlpha) {
  const COLORREF src = RGB(200, 100, 0), dst = RGB(10, 250, 255);
  SourceDc s(2, 2, src);
  Clear(dst);
  AlphaBlend(dc_, 0, 0, 2, 2, s.dc, 0, 0, 2, 2, BLENDFUNCTION{AC_SRC_OVER, 0, 150, 0});
  auto mix = [](int a, int b) { return static_cast<BYTE>((150 * a + 105 * b) / 255); };
  EXPECT_EQ(Pixel(0, 0), RGB(mix(200, 10), mix(100, 250), mix(0, 255)));
  EXPECT_EQ(Pixel(1, 1), RGB(mix(200, 10), mix(100, 250), mix(0, 255)));
  EXPECT_EQ(Pixel(2, 2), dst);
}

TEST_F(BlitTest, GradientFillEndValues) {
  TRIVERTEX v[2] = {{0, 0, 0xFF00, 0x8000, 0x0000, 0}, {4, 10, 0x0000, 0x8000, 0xFF00, 0}};
  GRADIENT_RECT r{0, 1};
  Make(8, 12);
  GradientFill(dc_, v, 2, &r, 1, GRADIENT_FILL_RECT_V);
  EXPECT_EQ(Pixel(0, 0), RGB(0xFF, 0x80, 0x00));
  // The last row stops one step short of the bottom vertex.
  EXPECT_EQ(Pixel(3, 9), RGB((0xFF00 - 0xFF00 * 9 / 10) >> 8, 0x80, (0xFF00 * 9 / 10) >> 8));
  EXPECT_EQ(Pixel(4, 0), RGB(255, 255, 255));
  EXPECT_EQ(Pixel(0, 10), RGB(255, 255, 255));
  Clear(RGB(255, 255, 255));
  GradientFill(dc_, v, 2, &r, 1, GRADIENT_FILL_RECT_H);
  EXPECT_EQ(Pixel(0, 5), RGB(0xFF, 0x80, 0x00));
  EXPECT_EQ(Pixel(3, 5), RGB((0xFF00 - 0xFF00 * 3 / 4) >> 8, 0x80, (0xFF00 * 3 / 4) >> 8));
  // A rectangle whose top lies below its bottom draws nothing; bad indices fail.
  Clear(RGB(255, 255, 255));
  TRIVERTEX up[2] = {{0, 10, 0, 0, 0, 0}, {4, 2, 0, 0, 0, 0}};
  GradientFill(dc_, up, 2, &r, 1, GRADIENT_FILL_RECT_V);
  EXPECT_EQ(Ink().right, 0);
  GRADIENT_RECT bad{0, 7};
  EXPECT_FALSE(GradientFill(dc_, v, 2, &bad, 1, GRADIENT_FILL_RECT_V));
}

TEST(SurfaceDcTest, DrawsAtTheOriginInsideTheVisibleRegion) {
  Surface screen;
  screen.Resize(20, 10, 0x00FFFFFF);
  // Client origin (5, 2); visible: two overlapping pieces of the client area.
  HDC dc = CreateSurfaceDC(&screen, POINT{5, 2}, {RECT{5, 2, 10, 6}, RECT{8, 2, 12, 4}});
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  RECT all{-100, -100, 100, 100};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  auto at = [&](int x, int y) { return screen.pixels[static_cast<std::size_t>(y * 20 + x)]; };
  EXPECT_EQ(at(5, 2), 0u);
  EXPECT_EQ(at(9, 5), 0u);
  EXPECT_EQ(at(11, 3), 0u);
  EXPECT_EQ(at(11, 4), 0x00FFFFFFu);
  EXPECT_EQ(at(4, 2), 0x00FFFFFFu);
  EXPECT_EQ(at(10, 5), 0x00FFFFFFu);
  // Inverting through overlapping visible pieces inverts each pixel once.
  RECT client{0, 0, 10, 10};
  InvertRect(dc, &client);
  EXPECT_EQ(at(8, 2), 0x00FFFFFFu);
  EXPECT_EQ(at(9, 3), 0x00FFFFFFu);
  // Logical (1, 1) is surface (6, 3); colours arrive as 0x00RRGGBB.
  SetPixel(dc, 1, 1, RGB(0x11, 0x22, 0x33));
  EXPECT_EQ(at(6, 3), 0x00112233u);
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0x11, 0x22, 0x33));
  ReleaseSurfaceDC(dc);
  EXPECT_EQ(GetBkMode(dc), 0);  // the handle is gone
}

TEST(SurfaceDcTest, BlitFromAMemoryDcOntoTheScreen) {
  Surface screen;
  screen.Resize(8, 8, 0);
  HDC dc = CreateSurfaceDC(&screen, POINT{2, 2}, {RECT{0, 0, 8, 8}});
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, 4, 4);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT r{0, 0, 4, 4};
  FillRect(mem, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  BitBlt(dc, -4, -4, 8, 8, mem, -2, -2, SRCCOPY);
  // Source pixels (0..3) land at logical (-2..1), surface (0..3).
  EXPECT_EQ(screen.pixels[0], 0x00FFFFFFu);
  EXPECT_EQ(screen.pixels[static_cast<std::size_t>(3 * 8 + 3)], 0x00FFFFFFu);
  EXPECT_EQ(screen.pixels[static_cast<std::size_t>(4 * 8 + 4)], 0u);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseSurfaceDC(dc);
}

TEST(SurfaceDcTest, SurvivesAResizedSurface) {
  Surface screen;
  screen.Resize(8, 8, 0);
  HDC dc = CreateSurfaceDC(&screen, POINT{0, 0}, {RECT{0, 0, 8, 8}});
  screen.Resize(4, 4, 0);
  RECT all{0, 0, 8, 8};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(screen.pixels[15], 0x00FFFFFFu);
  screen.Resize(0, 0);
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseSurfaceDC(dc);
  EXPECT_EQ(CreateSurfaceDC(nullptr, POINT{0, 0}, {}), nullptr);
}

}  // namespace
}  // namespace quilla::gdi::testing
