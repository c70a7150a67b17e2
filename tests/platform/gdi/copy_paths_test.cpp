// The fills, copies and text mixes with a fast path, against the plain rules: FillRect sets
// the pixels of its rectangle inside the visible region and nothing else, BitBlt SRCCOPY copies
// the source's pixels as they were before the copy (also within one surface, in either
// direction), over random surfaces, rectangles, origins, visible regions and colours; a glyph's
// coverage mixes as (s * a + d * (255 - a)) / 255 for every coverage and random colour pairs,
// looked up or computed, and opaque text draws what transparent text draws on its background.
#include <random>
#include <vector>

#include "platform/gdi/blend.h"
#include "tests/platform/gdi/gdi_test_util.h"

namespace quilla::gdi::testing {
namespace {

std::uint32_t PlainMix(std::uint32_t s, std::uint32_t d, unsigned a) {
  auto channel = [&](int shift) { return (((s >> shift) & 0xFFu) * a + ((d >> shift) & 0xFFu) * (255 - a)) / 255; };
  return (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

struct Random {
  std::mt19937 engine;
  explicit Random(unsigned seed) : engine(seed) {}
  int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine); }
  std::uint32_t Colour() {
    // Now and then a colour of equal bytes or one with channels at their ends.
    switch (Between(0, 5)) {
      case 0: return 0;
      case 1: return 0x00FFFFFFu;
      case 2: return static_cast<std::uint32_t>(Between(0, 1) * 0xFF0000 + Between(0, 1) * 0xFF00 + Between(0, 1) * 0xFF);
      default: return static_cast<std::uint32_t>(Between(0, 0xFFFFFF));
    }
  }
  // Pieces of a visible region: often the whole surface (so that rows follow each other).
  std::vector<RECT> Visible(int width, int height) {
    if (Between(0, 2) == 0) return {RECT{0, 0, width, height}};
    std::vector<RECT> visible;
    for (int k = Between(1, 3); k > 0; --k) {
      const int l = Between(-6, width), t = Between(-6, height);
      visible.push_back(RECT{l, t, l + Between(0, width + 8), t + Between(0, height + 8)});
    }
    return visible;
  }
};

bool Shown(const std::vector<RECT>& visible, int x, int y) {
  for (const RECT& r : visible)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

TEST(FillPathTest, FillRectSetsItsRectangleInsideTheVisibleRegion) {
  Random random(1104);
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE(round);
    const int width = random.Between(1, 40), height = random.Between(1, 24);
    const std::uint32_t paper = random.Colour(), colour = random.Colour();
    Surface screen;
    screen.Resize(width, height, paper);
    const POINT origin = random.Between(0, 1) == 0 ? POINT{0, 0} : POINT{random.Between(-5, 5), random.Between(-5, 5)};
    const std::vector<RECT> visible = random.Visible(width, height);
    HDC dc = CreateSurfaceDC(&screen, origin, visible);
    ASSERT_NE(dc, nullptr);
    // Often the whole width (and more), otherwise anything.
    RECT r{random.Between(-8, width), random.Between(-8, height), 0, 0};
    if (random.Between(0, 1) == 0) {
      r.left = -origin.x - random.Between(0, 3);
      r.right = width - origin.x + random.Between(0, 3);
    } else {
      r.right = r.left + random.Between(-2, width + 8);
    }
    r.bottom = r.top + random.Between(-2, height + 8);
    HBRUSH brush = CreateSolidBrush(RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    ReleaseSurfaceDC(dc);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const int lx = x - origin.x, ly = y - origin.y;
        const bool inside = lx >= r.left && lx < r.right && ly >= r.top && ly < r.bottom;
        ASSERT_EQ(screen.pixels[static_cast<std::size_t>(y * width + x)], inside && Shown(visible, x, y) ? colour : paper)
            << x << "," << y;
      }
    }
  }
}

TEST(CopyPathTest, BitBltCopiesTheSourceAsItWas) {
  Random random(2027);
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE(round);
    const int width = random.Between(1, 32), height = random.Between(1, 20);
    const bool oneSurface = random.Between(0, 2) == 0;
    Surface target, other;
    target.Resize(width, height);
    for (std::uint32_t& p : target.pixels) p = random.Colour();
    // Another surface often of the same width (its rows follow each other as the target's do).
    other.Resize(random.Between(0, 1) == 0 ? width : random.Between(1, 32), random.Between(1, 20));
    for (std::uint32_t& p : other.pixels) p = random.Colour();
    Surface& source = oneSurface ? target : other;
    const std::vector<std::uint32_t> before = source.pixels, targetBefore = target.pixels;
    const POINT origin = oneSurface || random.Between(0, 1) == 0 ? POINT{0, 0} : POINT{random.Between(-4, 4), random.Between(-4, 4)};
    // Within one surface the visible region is one rectangle: of several pieces, each copies
    // in its turn, from what the pieces before it left.
    const std::vector<RECT> visible =
        oneSurface ? std::vector<RECT>{random.Visible(width, height).front()} : random.Visible(width, height);
    HDC dc = CreateSurfaceDC(&target, origin, visible);
    HDC from = oneSurface ? dc : CreateSurfaceDC(&source, POINT{0, 0}, {RECT{0, 0, source.width, source.height}});
    ASSERT_NE(dc, nullptr);
    ASSERT_NE(from, nullptr);
    int x, y, w, h, sx, sy;
    if (random.Between(0, 1) == 0) {  // whole rows
      x = -origin.x;
      sx = 0;
      w = source.width + random.Between(0, 2);
      y = random.Between(-4, height);
      sy = random.Between(-4, source.height);
      h = random.Between(0, height + 4);
    } else {
      x = random.Between(-6, width);
      y = random.Between(-6, height);
      w = random.Between(-2, width + 6);
      h = random.Between(-2, height + 6);
      sx = random.Between(-6, source.width);
      sy = random.Between(-6, source.height);
    }
    ASSERT_TRUE(BitBlt(dc, x, y, w, h, from, sx, sy, SRCCOPY));
    if (!oneSurface) ReleaseSurfaceDC(from);
    ReleaseSurfaceDC(dc);
    for (int py = 0; py < height; ++py) {
      for (int px = 0; px < width; ++px) {
        const int lx = px - origin.x, ly = py - origin.y;
        const int fx = sx + (lx - x), fy = sy + (ly - y);
        const bool copied = lx >= x && lx < x + w && ly >= y && ly < y + h && fx >= 0 && fx < source.width && fy >= 0 &&
                            fy < source.height && Shown(visible, px, py);
        const std::uint32_t expected = copied ? before[static_cast<std::size_t>(fy * source.width + fx)] & 0xFFFFFFu
                                              : targetBefore[static_cast<std::size_t>(py * width + px)];
        ASSERT_EQ(target.pixels[static_cast<std::size_t>(py * width + px)] & 0xFFFFFFu, expected & 0xFFFFFFu)
            << px << "," << py;
      }
    }
  }
}

TEST(TextMixTest, EveryCoverageMixesAsThePlainFormula) {
  Random random(3105);
  for (int pair = 0; pair < 400; ++pair) {
    const std::uint32_t colour = random.Colour(), background = random.Colour();
    const CoverageTable table(colour, background);
    for (unsigned a = 0; a < 256; ++a) {
      const std::uint32_t other = random.Colour();
      ASSERT_EQ(BlendOver(colour, background, a), PlainMix(colour, background, a)) << pair << " " << a;
      ASSERT_EQ(BlendOver(colour, other, a), PlainMix(colour, other, a)) << pair << " " << a;
      ASSERT_EQ(table.Over(background, a), PlainMix(colour, background, a)) << pair << " " << a;
      ASSERT_EQ(table.Over(other, a), PlainMix(colour, other, a)) << pair << " " << a;
    }
  }
}

TEST(TextMixTest, OpaqueTextIsTransparentTextOnItsBackground) {
  Random random(4108);
  const char16_t* texts[] = {u"中文测试", u"沪深两市今日震荡走高", u"Quilla 123 ↑↓", u"成交量35.6万手"};
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const std::uint32_t paper = random.Colour(), colour = random.Colour(), background = random.Colour();
    auto toColorRef = [](std::uint32_t v) { return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); };
    LOGFONT lf{};
    lf.lfHeight = -random.Between(9, 30);
    lf.lfWeight = random.Between(0, 1) == 0 ? FW_NORMAL : FW_BOLD;
    HFONT font = CreateFontIndirect(&lf);
    const char16_t* text = texts[round % 4];
    Surface opaque, transparent;
    opaque.Resize(200, 40, paper);
    transparent.Resize(200, 40, paper);
    const int x = random.Between(-5, 20), y = random.Between(-5, 10);
    HDC a = CreateSurfaceDC(&opaque, POINT{0, 0}, {RECT{0, 0, 200, 40}});
    HDC b = CreateSurfaceDC(&transparent, POINT{0, 0}, {RECT{0, 0, 200, 40}});
    for (HDC dc : {a, b}) {
      SelectObject(dc, font);
      SetTextColor(dc, toColorRef(colour));
      SetBkColor(dc, toColorRef(background));
    }
    SetBkMode(a, OPAQUE);
    SetBkMode(b, TRANSPARENT);
    SIZE cell{};
    GetTextExtentPoint32(b, text, static_cast<int>(std::char_traits<char16_t>::length(text)), &cell);
    RECT back{x, y, x + cell.cx, y + cell.cy};
    HBRUSH brush = CreateSolidBrush(toColorRef(background));
    FillRect(b, &back, brush);
    DeleteObject(brush);
    TextOut(a, x, y, text, static_cast<int>(std::char_traits<char16_t>::length(text)));
    TextOut(b, x, y, text, static_cast<int>(std::char_traits<char16_t>::length(text)));
    ReleaseSurfaceDC(a);
    ReleaseSurfaceDC(b);
    DeleteObject(font);
    ASSERT_EQ(opaque.pixels, transparent.pixels);
  }
}

}  // namespace
}  // namespace quilla::gdi::testing
