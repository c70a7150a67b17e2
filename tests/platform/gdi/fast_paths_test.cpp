// The drawing steps with a fast path, against the plain rules: GradientFill's
// c0 + (c1 - c0) * i / span for every row (vertical) or column (horizontal), over random
// rectangles, colours, origins and visible regions (pieces that overlap, reach past the surface,
// or miss it); AlphaBlend's (s * a + d * (255 - a)) / 255 for every constant alpha and every pair
// of channel values; a solid straight line of any width, which covers the pixels from its start
// up to its end point (left out) and, across, the pen's width from (width - 1) / 2 before it.
#include <random>

#include "tests/platform/gdi/gdi_test_util.h"

namespace quilla::gdi::testing {
namespace {

std::uint32_t PlainColour(const TRIVERTEX& a, const TRIVERTEX& b, long long span, long long i) {
  const long long red = a.Red + (static_cast<long long>(b.Red) - a.Red) * i / span;
  const long long green = a.Green + (static_cast<long long>(b.Green) - a.Green) * i / span;
  const long long blue = a.Blue + (static_cast<long long>(b.Blue) - a.Blue) * i / span;
  return static_cast<std::uint32_t>(((red >> 8) << 16) | ((green >> 8) << 8) | (blue >> 8));
}

// A surface of width x height in one colour, and a DC over it at a random origin whose visible
// region is one to three random pieces (overlapping, reaching past the surface, or missing it).
struct RandomScene {
  RandomScene(std::mt19937& random, int width, int height, std::uint32_t paper) : width(width) {
    auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    screen.Resize(width, height, paper);
    origin = POINT{between(-5, 10), between(-5, 10)};
    for (int k = between(1, 3); k > 0; --k) {
      const int l = between(-8, width), t = between(-8, height);
      visible.push_back(RECT{l, t, l + between(0, 30), t + between(0, 30)});
    }
    dc = CreateSurfaceDC(&screen, origin, visible);
  }
  ~RandomScene() { Release(); }
  RandomScene(const RandomScene&) = delete;
  RandomScene& operator=(const RandomScene&) = delete;

  void Release() {
    if (dc != nullptr) ReleaseSurfaceDC(dc);
    dc = nullptr;
  }
  bool Shown(int x, int y) const {
    for (const RECT& r : visible)
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
  }
  std::uint32_t At(int x, int y) const { return screen.pixels[static_cast<std::size_t>(y * width + x)]; }

  int width;
  Surface screen;
  POINT origin{0, 0};
  std::vector<RECT> visible;
  HDC dc = nullptr;
};

TEST(GradientTest, EveryPixelIsThePlainFormulasColour) {
  std::mt19937 random(20270104);
  auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto channel = [&] { return static_cast<COLOR16>(between(0, 4) == 0 ? between(0, 1) * 0xFF00 : between(0, 0xFFFF)); };
  constexpr int kWidth = 37, kHeight = 29;
  constexpr std::uint32_t kPaper = 0x00123456;
  for (int round = 0; round < 2000; ++round) {
    SCOPED_TRACE(round);
    RandomScene scene(random, kWidth, kHeight, kPaper);
    ASSERT_NE(scene.dc, nullptr);
    const bool vertical = between(0, 1) == 1;
    const int span = between(0, 3) == 0 ? between(100, 100000) : between(1, 40);
    TRIVERTEX v[2] = {{between(-20, 30), between(-20, 30), channel(), channel(), channel(), 0}, {}};
    v[1] = TRIVERTEX{v[0].x + (vertical ? between(1, 40) : span), v[0].y + (vertical ? span : between(1, 40)),
                     channel(), channel(), channel(), 0};
    GRADIENT_RECT mesh{0, 1};
    ASSERT_TRUE(GradientFill(scene.dc, v, 2, &mesh, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H));
    scene.Release();
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool shown = scene.Shown(x, y);
        const long long lx = x - scene.origin.x, ly = y - scene.origin.y;
        const bool inside = lx >= v[0].x && lx < v[1].x && ly >= v[0].y && ly < v[1].y;
        const std::uint32_t expected =
            shown && inside ? (vertical ? PlainColour(v[0], v[1], v[1].y - v[0].y, ly - v[0].y)
                                        : PlainColour(v[0], v[1], v[1].x - v[0].x, lx - v[0].x))
                            : kPaper;
        ASSERT_EQ(scene.At(x, y), expected) << x << "," << y;
      }
    }
  }
}

// A bitmap of 256 x 256 pixels, each from f(x, y), selected into a memory DC.
struct PatternDc {
  template <typename F>
  explicit PatternDc(F f) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(dc, 256, 256);
    old = SelectObject(dc, bitmap);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) SetPixel(dc, x, y, f(x, y));
  }
  ~PatternDc() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

TEST(BlendTest, ConstantAlphaIsThePlainFormulaForEveryValue) {
  // Source channels run along x, destination channels along y (red, green and blue apart).
  PatternDc source([](int x, int y) { return RGB(x, 255 - x, (x + y) & 0xFF); });
  for (int a = 0; a < 256; ++a) {
    SCOPED_TRACE(a);
    PatternDc target([](int, int y) { return RGB(y, y ^ 0x5A, 255 - y); });
    ASSERT_TRUE(AlphaBlend(target.dc, 0, 0, 256, 256, source.dc, 0, 0, 256, 256,
                           BLENDFUNCTION{AC_SRC_OVER, 0, static_cast<BYTE>(a), 0}));
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        const COLORREF s = RGB(x, 255 - x, (x + y) & 0xFF), d = RGB(y, y ^ 0x5A, 255 - y);
        auto mix = [&](int sv, int dv) { return (sv * a + dv * (255 - a)) / 255; };
        const COLORREF expected = RGB(mix(GetRValue(s), GetRValue(d)), mix(GetGValue(s), GetGValue(d)),
                                      mix(GetBValue(s), GetBValue(d)));
        ASSERT_EQ(GetPixel(target.dc, x, y), expected) << x << "," << y;
      }
    }
  }
}

TEST(StraightLineTest, ASolidLineCoversItsRectangle) {
  std::mt19937 random(4107);
  auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  constexpr int kWidth = 31, kHeight = 23;
  constexpr std::uint32_t kPaper = 0x00FFFFFF;
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE(round);
    RandomScene scene(random, kWidth, kHeight, kPaper);
    ASSERT_NE(scene.dc, nullptr);
    const int width = between(1, 5);
    HPEN pen = CreatePen(PS_SOLID, width, RGB(200, 10, 30));
    HGDIOBJ oldPen = SelectObject(scene.dc, pen);
    const int x0 = between(-10, 40), y0 = between(-10, 30);
    const bool horizontal = between(0, 1) == 1;
    const int length = between(-40, 40);
    const int x1 = horizontal ? x0 + length : x0, y1 = horizontal ? y0 : y0 + length;
    MoveToEx(scene.dc, x0, y0, nullptr);
    LineTo(scene.dc, x1, y1);
    SelectObject(scene.dc, oldPen);
    DeleteObject(pen);
    scene.Release();
    const int lo = (width - 1) / 2;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool shown = scene.Shown(x, y);
        const int lx = x - scene.origin.x, ly = y - scene.origin.y;
        const int along = horizontal ? lx : ly, across = horizontal ? ly : lx;
        const int start = horizontal ? x0 : y0, end = horizontal ? x1 : y1, middle = horizontal ? y0 : x0;
        const bool onLine = length != 0 && (length > 0 ? along >= start && along < end : along <= start && along > end) &&
                            across >= middle - lo && across < middle - lo + width;
        ASSERT_EQ(scene.At(x, y), shown && onLine ? 0x00C80A1Eu : kPaper)
            << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace quilla::gdi::testing
