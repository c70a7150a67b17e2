// Pixel rules of the primitives on memory DCs.
#include <climits>

#include "tests/platform/gdi/gdi_test_util.h"

namespace quilla::gdi::testing {
namespace {

using RasterTest = MemoryDcTest;

// A DC over a 16 × 16 window of a larger surface, clipped to it as a memory DC is to its
// bitmap: the guard band round the window shows whatever a call drew outside it.
class GuardedDc {
 public:
  static constexpr int kGuard = 32;
  static constexpr int kSize = 16;
  static constexpr std::uint32_t kFill = 0x123456;
  GuardedDc() {
    surface_.Resize(kSize + 2 * kGuard, kSize + 2 * kGuard, kFill);
    hdc = CreateSurfaceDC(&surface_, POINT{kGuard, kGuard}, {RECT{kGuard, kGuard, kGuard + kSize, kGuard + kSize}});
  }
  ~GuardedDc() { ReleaseSurfaceDC(hdc); }
  GuardedDc(const GuardedDc&) = delete;
  GuardedDc& operator=(const GuardedDc&) = delete;
  // Pixels of the guard band (outside) or of the window (inside) that changed.
  int Changed(bool outside) const {
    int n = 0;
    for (int y = 0; y < surface_.height; ++y)
      for (int x = 0; x < surface_.width; ++x) {
        const bool in = x >= kGuard && x < kGuard + kSize && y >= kGuard && y < kGuard + kSize;
        n += in != outside && surface_.pixels[static_cast<size_t>(y * surface_.width + x)] != kFill;
      }
    return n;
  }
  HDC hdc = nullptr;

 private:
  Surface surface_;
};

TEST_F(RasterTest, NewDcHasStockDefaults) {
  EXPECT_EQ(GetBkMode(dc_), OPAQUE);
  EXPECT_EQ(GetBkColor(dc_), RGB(255, 255, 255));
  EXPECT_EQ(GetTextColor(dc_), RGB(0, 0, 0));
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_FONT), GetStockObject(SYSTEM_FONT));
}

TEST_F(RasterTest, NewBitmapIsBlackAndBadSizesFail) {
  HBITMAP b = CreateCompatibleBitmap(dc_, 3, 2);
  ASSERT_NE(b, nullptr);
  HDC m = CreateCompatibleDC(dc_);
  SelectObject(m, b);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(GetPixel(m, x, y), RGB(0, 0, 0));
  BITMAP bm{};
  EXPECT_EQ(GetObject(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  DeleteDC(m);
  DeleteObject(b);
  EXPECT_EQ(CreateCompatibleBitmap(dc_, 0, 5), nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(dc_, 5, -1), nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(dc_, INT_MAX, INT_MAX), nullptr);
}

TEST_F(RasterTest, SelectObjectReturnsThePreviousObject) {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HGDIOBJ previous = SelectObject(dc_, pen);
  EXPECT_EQ(previous, GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(dc_, previous), pen);
  DeleteObject(pen);
}

TEST_F(RasterTest, ObjectDeletedWhileSelectedStaysUsableUntilDeselected) {
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
  SelectObject(dc_, brush);
  EXPECT_TRUE(DeleteObject(brush));
  Rectangle(dc_, 0, 0, 4, 4);  // still draws with the selected brush
  EXPECT_EQ(Pixel(1, 1), RGB(0, 0, 0));
  SelectObject(dc_, GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(dc_, brush), nullptr);  // gone now
}

struct RectCase {
  const char* name;
  RECT rect;
  const char* art;  // region (0,0)-(6,4)
};

TEST_F(RasterTest, FillRectIsHalfOpen) {
  const RectCase cases[] = {
      {"plain", {1, 1, 4, 3}, "......|.###..|.###..|......"},
      {"one pixel", {2, 2, 3, 3}, "......|......|..#...|......"},
      {"empty", {2, 2, 2, 3}, "......|......|......|......"},
      {"inverted", {4, 3, 1, 1}, "......|......|......|......"},
      {"negative origin", {-5, -5, 2, 1}, "##....|......|......|......"},
  };
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  for (const auto& c : cases) {
    Clear(RGB(255, 255, 255));
    FillRect(dc_, &c.rect, black);
    EXPECT_EQ(Art(0, 0, 6, 4), c.art) << c.name;
  }
}

TEST_F(RasterTest, HugeCoordinatesAreSafe) {
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RECT huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  FillRect(dc_, &huge, black);
  EXPECT_EQ(Pixel(15, 15), RGB(0, 0, 0));
  Clear(RGB(255, 255, 255));
  MoveToEx(dc_, INT_MIN, 3, nullptr);
  LineTo(dc_, INT_MAX, 3);
  EXPECT_EQ(Pixel(8, 3), RGB(0, 0, 0));
  // The same calls on the memory DC and on a guarded window, whose band must stay untouched.
  GuardedDc guarded;
  for (HDC dc : {dc_, guarded.hdc}) {
    FillRect(dc, &huge, black);
    MoveToEx(dc, INT_MIN, 3, nullptr);
    LineTo(dc, INT_MAX, 3);
    Ellipse(dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    RoundRect(dc, -2000000000, 5, 2000000000, 9, INT_MAX, INT_MAX);
    Rectangle(dc, INT_MAX - 1, INT_MAX - 1, INT_MIN, INT_MIN);
    InvertRect(dc, &huge);
    BitBlt(dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX, dc, INT_MAX, INT_MAX, SRCCOPY);
    StretchBlt(dc, -1000000000, 0, INT_MAX, 4, dc, 0, 0, 1, 1, SRCCOPY);
  }
  EXPECT_GT(guarded.Changed(false), 0);
  EXPECT_EQ(guarded.Changed(true), 0);
}

TEST_F(RasterTest, FrameRectAndInvertRect) {
  RECT r{1, 0, 5, 4};
  FrameRect(dc_, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(Art(0, 0, 6, 4), ".####.|.#..#.|.#..#.|.####.");
  RECT inv{0, 1, 3, 2};
  InvertRect(dc_, &inv);
  EXPECT_EQ(Art(0, 0, 6, 4), ".####.|#.#.#.|.#..#.|.####.");
  InvertRect(dc_, &inv);
  EXPECT_EQ(Art(0, 0, 6, 4), ".####.|.#..#.|.#..#.|.####.");
}

struct LineCase {
  const char* name;
  POINT from, to;
  int width;
  const char* art;  // region (0,0)-(5,5)
};

TEST_F(RasterTest, LineToLeavesOutItsEndPoint) {
  const LineCase cases[] = {
      {"one pixel", {1, 1}, {2, 1}, 1, ".....|.#...|.....|.....|....."},
      {"horizontal", {0, 2}, {4, 2}, 1, ".....|.....|####.|.....|....."},
      {"leftward", {4, 2}, {0, 2}, 1, ".....|.....|.####|.....|....."},
      {"vertical", {3, 0}, {3, 3}, 1, "...#.|...#.|...#.|.....|....."},
      {"diagonal", {0, 0}, {4, 4}, 1, "#....|.#...|..#..|...#.|....."},
      {"zero length", {2, 2}, {2, 2}, 1, ".....|.....|.....|.....|....."},
      {"two pixels wide", {0, 1}, {4, 1}, 2, ".....|####.|####.|.....|....."},
      {"two wide vertical", {1, 0}, {1, 3}, 2, ".##..|.##..|.##..|.....|....."},
      {"three wide", {0, 2}, {3, 2}, 3, ".....|###..|###..|###..|....."},
  };
  for (const auto& c : cases) {
    Clear(RGB(255, 255, 255));
    HPEN pen = CreatePen(PS_SOLID, c.width, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc_, pen);
    MoveToEx(dc_, c.from.x, c.from.y, nullptr);
    LineTo(dc_, c.to.x, c.to.y);
    EXPECT_EQ(Art(0, 0, 5, 5), c.art) << c.name;
    SelectObject(dc_, old);
    DeleteObject(pen);
  }
}

TEST_F(RasterTest, LineToMovesTheCurrentPosition) {
  MoveToEx(dc_, 0, 0, nullptr);
  LineTo(dc_, 3, 0);
  LineTo(dc_, 3, 3);
  POINT p{};
  MoveToEx(dc_, 0, 0, &p);
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 3);
  EXPECT_EQ(Art(0, 0, 5, 4), "####.|...#.|...#.|.....");
}

TEST_F(RasterTest, DashesStayDashesWhenWide) {
  Make(64, 8);
  SetBkMode(dc_, TRANSPARENT);
  HPEN pen = CreatePen(PS_DASH, 3, RGB(0, 0, 0));
  SelectObject(dc_, pen);
  MoveToEx(dc_, 0, 4, nullptr);
  LineTo(dc_, 60, 4);
  SelectObject(dc_, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
  // 18 on, 6 off, along the whole width of the pen.
  for (int y = 3; y <= 5; ++y) {
    for (int x = 0; x < 60; ++x) {
      const bool on = (x % 24) < 18;
      EXPECT_EQ(Pixel(x, y), on ? RGB(0, 0, 0) : RGB(255, 255, 255)) << x << "," << y;
    }
  }
  EXPECT_EQ(Pixel(10, 2), RGB(255, 255, 255));
  EXPECT_EQ(Pixel(10, 6), RGB(255, 255, 255));
}

TEST_F(RasterTest, ThinDashGapsTakeTheBackgroundInOpaqueMode) {
  Make(32, 4);
  Clear(RGB(0, 0, 0));
  HPEN pen = CreatePen(PS_DOT, 1, RGB(255, 0, 0));
  SelectObject(dc_, pen);
  SetBkColor(dc_, RGB(0, 0, 255));
  MoveToEx(dc_, 0, 1, nullptr);
  LineTo(dc_, 12, 1);
  SetBkMode(dc_, TRANSPARENT);
  MoveToEx(dc_, 0, 2, nullptr);
  LineTo(dc_, 12, 2);
  SelectObject(dc_, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
  for (int x = 0; x < 12; ++x) {
    const bool on = (x % 6) < 3;
    EXPECT_EQ(Pixel(x, 1), on ? RGB(255, 0, 0) : RGB(0, 0, 255)) << x;
    EXPECT_EQ(Pixel(x, 2), on ? RGB(255, 0, 0) : RGB(0, 0, 0)) << x;
  }
}

struct ShapeCase {
  const char* name;
  int kind;  // 0 Rectangle, 1 RoundRect, 2 Ellipse
  RECT box;
  int corner;
  int penWidth;  // 0: null pen
  bool hollow;
  const char* art;  // region (0,0)-(8,8); the brush is grey ('o'), the pen black
};

TEST_F(RasterTest, ShapeFootprints) {
  const ShapeCase cases[] = {
      {"rectangle", 0, {1, 1, 5, 4}, 0, 1, false,
       "........|.####...|.#oo#...|.####...|........|........|........|........"},
      {"rectangle hollow", 0, {1, 1, 5, 4}, 0, 1, true,
       "........|.####...|.#..#...|.####...|........|........|........|........"},
      {"rectangle two pixel pen", 0, {0, 0, 6, 6}, 0, 2, false,
       "######..|######..|##oo##..|##oo##..|######..|######..|........|........"},
      {"rectangle null pen is one smaller", 0, {1, 1, 5, 4}, 0, 0, false,
       "........|.ooo....|.ooo....|........|........|........|........|........"},
      {"empty rectangle", 0, {3, 3, 3, 6}, 0, 1, false,
       "........|........|........|........|........|........|........|........"},
      {"circle of four", 2, {0, 0, 4, 4}, 0, 1, false,
       ".##.....|#oo#....|#oo#....|.##.....|........|........|........|........"},
      {"circle of four hollow", 2, {0, 0, 4, 4}, 0, 1, true,
       ".##.....|#..#....|#..#....|.##.....|........|........|........|........"},
      {"ellipse", 2, {0, 0, 8, 5}, 0, 1, false,
       "..####..|.#oooo#.|#oooooo#|.#oooo#.|..####..|........|........|........"},
      {"marker 6x6 corner 3", 1, {1, 1, 7, 7}, 3, 1, false,
       "........|..####..|.#oooo#.|.#oooo#.|.#oooo#.|.#oooo#.|..####..|........"},
      {"round rect corner 5", 1, {0, 0, 8, 7}, 5, 1, false,
       ".######.|#oooooo#|#oooooo#|#oooooo#|#oooooo#|#oooooo#|.######.|........"},
      {"round rect corner 10 clamps to the box", 1, {0, 0, 8, 8}, 10, 1, true,
       "..####..|.#....#.|.#....#.|#......#|#......#|.#....#.|.#....#.|..####.."},
      {"round rect two pixel pen", 1, {0, 0, 8, 8}, 3, 2, true,
       ".######.|########|##....##|##....##|##....##|##....##|########|.######."},
  };
  HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  for (const auto& c : cases) {
    Clear(RGB(255, 255, 255));
    HPEN pen = c.penWidth > 0 ? CreatePen(PS_SOLID, c.penWidth, RGB(0, 0, 0)) : CreatePen(PS_NULL, 1, 0);
    SelectObject(dc_, pen);
    SelectObject(dc_, c.hollow ? GetStockObject(NULL_BRUSH) : grey);
    if (c.kind == 0) Rectangle(dc_, c.box.left, c.box.top, c.box.right, c.box.bottom);
    if (c.kind == 1) RoundRect(dc_, c.box.left, c.box.top, c.box.right, c.box.bottom, c.corner, c.corner);
    if (c.kind == 2) Ellipse(dc_, c.box.left, c.box.top, c.box.right, c.box.bottom);
    EXPECT_EQ(Art(0, 0, 8, 8), c.art) << c.name;
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    SelectObject(dc_, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
  }
  DeleteObject(grey);
}

TEST_F(RasterTest, SetPixelClipsToTheBitmap) {
  EXPECT_EQ(SetPixel(dc_, 2, 3, RGB(0, 0, 0)), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(2, 3), RGB(0, 0, 0));
  EXPECT_EQ(SetPixel(dc_, -1, 3, RGB(0, 0, 0)), CLR_INVALID);
  EXPECT_EQ(SetPixel(dc_, 16, 3, RGB(0, 0, 0)), CLR_INVALID);
  EXPECT_EQ(GetPixel(dc_, 99, 99), CLR_INVALID);
}

TEST_F(RasterTest, IntersectClipRectLimitsDrawing) {
  IntersectClipRect(dc_, 2, 1, 4, 3);
  RECT all{0, 0, 16, 16};
  FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(Art(0, 0, 6, 4), "......|..##..|..##..|......");
  RECT box{};
  EXPECT_EQ(GetClipBox(dc_, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.bottom, 3);
}

TEST_F(RasterTest, PolygonFillsAndOutlines) {
  const POINT tri[] = {{0, 0}, {6, 0}, {0, 6}};
  HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  SelectObject(dc_, grey);
  SelectObject(dc_, GetStockObject(NULL_PEN));
  Polygon(dc_, tri, 3);
  EXPECT_EQ(Art(0, 0, 7, 6), "ooooo..|oooo...|ooo....|oo.....|o......|.......");
  SelectObject(dc_, GetStockObject(WHITE_BRUSH));
  DeleteObject(grey);
}

}  // namespace
}  // namespace quilla::gdi::testing

namespace quilla::gdi::testing {
namespace {

// Every call with every combination of extreme coordinates: nothing may overflow or crash
// (the sanitizer build checks the arithmetic), and nothing lands outside the bitmap (on a
// guarded window, the band round it stays as it was).
TEST_F(RasterTest, ExtremeCoordinatesInEveryCall) {
  const int values[] = {INT_MIN, -1000000000, -5, -1, 0, 3, 16, 1000000000, INT_MAX};
  HDC src = CreateCompatibleDC(nullptr);
  HBITMAP srcBitmap = CreateCompatibleBitmap(src, 4, 4);
  SelectObject(src, srcBitmap);
  HPEN wide = CreatePen(PS_DASH, 3, RGB(0, 0, 0));
  // Every call with each combination of four values; the source's clip narrows as it goes.
  auto drawAll = [&](HDC dc) {
    for (int a : values)
      for (int b : values)
        for (int c : values)
          for (int d : values) {
            RECT r{a, b, c, d};
            FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
            FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            InvertRect(dc, &r);
            SelectObject(dc, (a & 1) ? wide : GetStockObject(BLACK_PEN));
            Rectangle(dc, a, b, c, d);
            Ellipse(dc, a, b, c, d);
            RoundRect(dc, a, b, c, d, c, d);
            MoveToEx(dc, a, b, nullptr);
            LineTo(dc, c, d);
            BitBlt(dc, a, b, c, d, src, c, a, SRCCOPY);
            StretchBlt(dc, a, b, c, d, src, 0, 0, 4, 4, SRCCOPY);
            TransparentImage(dc, a, b, c, d, srcBitmap, b, a, c, d, 0);
            AlphaBlend(dc, a, b, c, d, src, 0, 0, c, d, BLENDFUNCTION{AC_SRC_OVER, 0, 150, 0});
            TRIVERTEX v[2] = {{a, b, 0xFF00, 0, 0, 0}, {c, d, 0, 0, 0xFF00, 0}};
            GRADIENT_RECT g{0, 1};
            GradientFill(dc, v, 2, &g, 1, GRADIENT_FILL_RECT_V);
            DrawText(dc, u"测试 ab", -1, &r, DT_WORDBREAK);
            RECT calc = r;
            DrawText(dc, u"测试 ab", -1, &calc, DT_CALCRECT | DT_WORDBREAK);
            DrawText(dc, u"中", -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
            SetPixel(dc, a, b, 0);
            IntersectClipRect(src, a, b, c, d);
          }
    SelectObject(dc, GetStockObject(BLACK_PEN));
  };
  drawAll(dc_);
  GuardedDc guarded;
  drawAll(guarded.hdc);
  DeleteObject(wide);
  DeleteDC(src);
  DeleteObject(srcBitmap);
  EXPECT_GT(guarded.Changed(false), 0);
  EXPECT_EQ(guarded.Changed(true), 0);
}

}  // namespace
}  // namespace quilla::gdi::testing
