// Draws the program's skin: every PNG of the image folders, written at build time.
//
//   quilla-skin-artwork OUTDIR   writes OUTDIR/ImageSmall/<name>.png (QVGA, 96 dpi) and
//                                OUTDIR/ImageBig/BIG_<name>.png (VGA, 192 dpi, twice the size)
//
// Everything is drawn with the platform layer's GDI and text at the target resolution (the big
// images are drawn again at scale 2, never enlarged), so both sets stay crisp.
//
// Sizes of the small set (the big set doubles every number). The system font is 12 px high on
// QVGA (24 px on VGA), so the text unit u of the forms is 6 (12).
//
//   image                          size     drawn by the program as
//   top0.png                       240x24   title bar, copied at its size or stretched to the width
//   bt1px.png                      1x24     title-bar strip, stretched right of top0.png
//   btbg.png                       240x36   bottom bar: upper half behind the ticker, lower half
//                                           behind the four bottom buttons
//   btbg1px.png                    1x36     bottom-bar strip, stretched right of btbg.png
//   bt.png, btdown.png             46x36    home button, bottom-left corner, black transparent
//                                           (fits the 60-pixel left margin of the bottom buttons)
//   bt01-bt04.png (+down)          40x18    bottom buttons, opaque, in the lowest half of the bar
//                                           (240 wide: gap (240 - 160 - 60) / 5 = 4)
//   back.png, backdown.png         24x20    title-bar buttons, black transparent, centred in the
//   close_a.png, close_b.png       24x20    24-pixel bar; back, exit and minimize share one width
//   btzxh.png, btzxhdown.png       24x20    so that they tile from the right edge
//   keyboard_a.png, keyboard_b.png 32x20    quick entry, centred in the title bar
//   01-09.png, 001-009.png         56x48    home icons with their labels, black transparent;
//                                           3 x 24 + 3 x 48 leaves 24 rows of gaps on a
//                                           240-pixel-high landscape screen
//   zorvWaterMark.png              200x110  home-screen emblem, white transparent
//   watermark.png                  160x60   page watermark, combined with SRCAND (white = none)
//   zxicon.png, iconmb.png         12x12    link-list bullet (SRCAND) and its mask
//   zx.png                         40x14    end mark of an article, copied on the white sheet
//   StartUp.png                    200x112  splash picture on the splash's red; its bottom sits
//                                           on the middle line, the progress bar (116x4) runs 29
//                                           pixels above it (VGA: 150x7, 65 above)
//   bmp_edition_new.png            160x60   version picture: SRCAND on the About screen, copied
//                                           on black on the version page
//   bmp_zoombar.png                60x15    chart zoom buttons: four cells of 15 (in, out, back,
//                                           forward; the last two start 2 pixels in)
//   btdldown.png                   36x15    chart favourites button, black transparent
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"

namespace {

using quilla::gdi::Surface;

struct Rgb {
  int r, g, b;
};

COLORREF Ref(Rgb c) { return RGB(c.r, c.g, c.b); }

Rgb Mix(Rgb a, Rgb b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {static_cast<int>(std::lround(a.r + (b.r - a.r) * t)), static_cast<int>(std::lround(a.g + (b.g - a.g) * t)),
          static_cast<int>(std::lround(a.b + (b.b - a.b) * t))};
}

// ---- The palette ----------------------------------------------------------------------------
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kKey{0, 0, 0};                 // the transparent colour of the button images
constexpr Rgb kBarHighlight{98, 150, 222};   // top edge of the bars
constexpr Rgb kBarGlossTop{46, 98, 178};
constexpr Rgb kBarGlossBottom{22, 58, 128};
constexpr Rgb kBarBodyTop{12, 38, 96};
constexpr Rgb kBarBodyBottom{6, 24, 70};
constexpr Rgb kBarShadow{2, 10, 36};
constexpr Rgb kTickerZone{8, 20, 52};
constexpr Rgb kPlateTop{70, 124, 206};
constexpr Rgb kPlateBottom{26, 66, 142};
constexpr Rgb kPlateEdge{140, 186, 240};
constexpr Rgb kPressTop{255, 214, 102};
constexpr Rgb kPressBottom{232, 146, 24};
constexpr Rgb kPressEdge{255, 240, 190};
constexpr Rgb kPressInk{10, 30, 80};
constexpr Rgb kGold{255, 204, 64};
constexpr Rgb kNavy{16, 44, 110};
constexpr Rgb kSplashRed{191, 25, 32};  // the splash's own background

// The glossy body of a bar or plate: a brighter upper half over a deeper lower half.
Rgb Gloss(double t, Rgb glossTop, Rgb glossBottom, Rgb bodyTop, Rgb bodyBottom) {
  if (t < 0.5) return Mix(glossTop, glossBottom, t * 2);
  return Mix(bodyTop, bodyBottom, (t - 0.5) * 2);
}

// ---- A drawing surface ----------------------------------------------------------------------
class Canvas {
 public:
  // width and height before scaling; a strip keeps its one-pixel width at every scale.
  Canvas(int width, int height, int scale, Rgb fill, bool strip = false) : scale_(scale) {
    surface_.Resize(strip ? 1 : width * scale, height * scale);
    dc_ = quilla::gdi::CreateSurfaceDC(&surface_, POINT{0, 0}, {RECT{0, 0, surface_.width, surface_.height}});
    FillPx(0, 0, surface_.width, surface_.height, fill);
  }
  ~Canvas() { quilla::gdi::ReleaseSurfaceDC(dc_); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int s() const { return scale_; }
  int W() const { return surface_.width; }
  int H() const { return surface_.height; }
  HDC dc() const { return dc_; }

  // Coordinates in these calls are in device pixels unless a name says "Small".
  void FillPx(int x, int y, int w, int h, Rgb c) {
    RECT r{x, y, x + w, y + h};
    HBRUSH brush = CreateSolidBrush(Ref(c));
    FillRect(dc_, &r, brush);
    DeleteObject(brush);
  }
  void Fill(int x, int y, int w, int h, Rgb c) { FillPx(x * scale_, y * scale_, w * scale_, h * scale_, c); }

  void Pixel(int x, int y, Rgb c) { SetPixel(dc_, x, y, Ref(c)); }
  Rgb PixelAt(int x, int y) const {
    const COLORREF v = GetPixel(dc_, x, y);
    return {static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF)};
  }

  // Shapes with a pen of the given width (0: no outline) and a fill (or none).
  void Poly(const std::vector<POINT>& points, Rgb fill, Rgb edge, int penWidth) {
    Select(fill, true, edge, penWidth, [&] { Polygon(dc_, points.data(), static_cast<int>(points.size())); });
  }
  void Oval(int l, int t, int r, int b, Rgb fill, bool filled, Rgb edge, int penWidth) {
    Select(fill, filled, edge, penWidth, [&] { Ellipse(dc_, l, t, r, b); });
  }
  void Line(int x0, int y0, int x1, int y1, Rgb c, int penWidth) {
    HPEN pen = CreatePen(PS_SOLID, penWidth, Ref(c));
    HGDIOBJ old = SelectObject(dc_, pen);
    MoveToEx(dc_, x0, y0, nullptr);
    LineTo(dc_, x1, y1);
    SelectObject(dc_, old);
    DeleteObject(pen);
  }

  // A rounded rectangle with a vertical gradient and a one-pixel edge; the pixels outside the
  // corners are left as they are.
  void Plate(int x, int y, int w, int h, int radius, Rgb top, Rgb bottom, Rgb edge, bool glossy) {
    auto inside = [&](int px, int py) {
      if (px < 0 || py < 0 || px >= w || py >= h) return false;
      const double cx = std::clamp(px + 0.5, double(radius), double(w - radius));
      const double cy = std::clamp(py + 0.5, double(radius), double(h - radius));
      const double dx = px + 0.5 - cx, dy = py + 0.5 - cy;
      return dx * dx + dy * dy <= double(radius) * radius;
    };
    for (int py = 0; py < h; ++py) {
      const double t = h > 1 ? double(py) / (h - 1) : 0;
      const Rgb body = glossy ? Gloss(t, Mix(top, kWhite, 0.12), Mix(top, bottom, 0.45), Mix(top, bottom, 0.6), bottom)
                              : Mix(top, bottom, t);
      for (int px = 0; px < w; ++px) {
        if (!inside(px, py)) continue;
        const bool border = !inside(px - 1, py) || !inside(px + 1, py) || !inside(px, py - 1) || !inside(px, py + 1);
        Pixel(x + px, y + py, border ? edge : body);
      }
    }
  }

  // Text in a font of the given pixel height (before scaling).
  void Text(const std::u16string& text, RECT r, Rgb color, int smallPx, bool bold, UINT format) {
    LOGFONT lf{};
    lf.lfHeight = -smallPx * scale_;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(dc_, font);
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, Ref(color));
    DrawText(dc_, text.c_str(), static_cast<int>(text.size()), &r, format);
    SelectObject(dc_, old);
    DeleteObject(font);
  }
  int TextWidth(const std::u16string& text, int smallPx, bool bold) {
    LOGFONT lf{};
    lf.lfHeight = -smallPx * scale_;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(dc_, font);
    RECT r{0, 0, 0, 0};
    DrawText(dc_, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc_, old);
    DeleteObject(font);
    return r.right - r.left;
  }

  // Every pixel of colour from becomes to (the key of a watermark drawn on black).
  void Replace(Rgb from, Rgb to) {
    for (int y = 0; y < H(); ++y)
      for (int x = 0; x < W(); ++x) {
        const Rgb c = PixelAt(x, y);
        if (c.r == from.r && c.g == from.g && c.b == from.b) Pixel(x, y, to);
      }
  }

  bool Save(const std::filesystem::path& path) const { return quilla::gdi::WritePng(surface_, path.string()); }

 private:
  template <typename F>
  void Select(Rgb fill, bool filled, Rgb edge, int penWidth, F draw) {
    HBRUSH brush = filled ? CreateSolidBrush(Ref(fill)) : nullptr;
    HPEN pen = penWidth > 0 ? CreatePen(PS_SOLID, penWidth, Ref(edge)) : nullptr;
    HGDIOBJ oldBrush = SelectObject(dc_, brush != nullptr ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc_, pen != nullptr ? static_cast<HGDIOBJ>(pen) : GetStockObject(NULL_PEN));
    draw();
    SelectObject(dc_, oldBrush);
    SelectObject(dc_, oldPen);
    if (brush != nullptr) DeleteObject(brush);
    if (pen != nullptr) DeleteObject(pen);
  }

  Surface surface_;
  HDC dc_ = nullptr;
  int scale_;
};

// ---- The writer -----------------------------------------------------------------------------
struct Output {
  std::filesystem::path folder;
  std::string prefix;
  int scale;
  int failures = 0;

  void Write(const Canvas& canvas, const std::string& name) {
    if (!canvas.Save(folder / (prefix + name))) {
      std::fprintf(stderr, "skin: cannot write %s\n", (folder / (prefix + name)).string().c_str());
      ++failures;
    }
  }
};

// ---- Bars -----------------------------------------------------------------------------------
constexpr int kTitleHeight = 24;
constexpr int kBarWidth = 240;
constexpr int kBottomHeight = 36;

Rgb TitleRow(int y, int h) {
  if (y == 0) return kBarHighlight;
  if (y == h - 1) return kBarShadow;
  return Gloss(double(y - 1) / std::max(1, h - 3), kBarGlossTop, kBarGlossBottom, kBarBodyTop, kBarBodyBottom);
}

// The bottom bar: the ticker's half on top, the buttons' half below.
Rgb BottomRow(int y, int h) {
  const int half = h / 2;
  if (y == 0) return kBarHighlight;
  if (y < half) return kTickerZone;
  const int r = y - half;
  const int rows = h - half;
  if (r == 0) return Mix(kBarHighlight, kBarGlossTop, 0.5);
  return Gloss(double(r) / std::max(1, rows - 1), kBarGlossTop, kBarGlossBottom, kBarBodyTop, kBarBodyBottom);
}

void DrawRows(Canvas& c, int width, const std::function<Rgb(int, int)>& row) {
  for (int y = 0; y < c.H(); ++y) c.FillPx(0, y, width, 1, row(y, c.H()));
}

void Bars(Output& out) {
  const int s = out.scale;
  {
    Canvas c(kBarWidth, kTitleHeight, s, kKey);
    DrawRows(c, c.W(), TitleRow);
    out.Write(c, "top0.png");
  }
  {
    Canvas c(1, kTitleHeight, s, kKey, true);
    DrawRows(c, c.W(), TitleRow);
    out.Write(c, "bt1px.png");
  }
  {
    Canvas c(kBarWidth, kBottomHeight, s, kKey);
    DrawRows(c, c.W(), BottomRow);
    out.Write(c, "btbg.png");
  }
  {
    Canvas c(1, kBottomHeight, s, kKey, true);
    DrawRows(c, c.W(), BottomRow);
    out.Write(c, "btbg1px.png");
  }
}

// ---- Title-bar buttons ----------------------------------------------------------------------
constexpr int kTopButtonHeight = 20;

using Glyph = std::function<void(Canvas&, Rgb ink, int w, int h)>;

void TopButton(Output& out, const std::string& name, int smallWidth, bool pressed, const Glyph& glyph) {
  Canvas c(smallWidth, kTopButtonHeight, out.scale, kKey);
  const int s = c.s();
  // One transparent column on each side keeps neighbouring buttons apart.
  if (pressed)
    c.Plate(s, 0, c.W() - 2 * s, c.H(), 3 * s, kPressTop, kPressBottom, kPressEdge, true);
  else
    c.Plate(s, 0, c.W() - 2 * s, c.H(), 3 * s, kPlateTop, kPlateBottom, kPlateEdge, true);
  glyph(c, pressed ? kPressInk : kWhite, c.W(), c.H());
  out.Write(c, name);
}

void BackGlyph(Canvas& c, Rgb ink, int w, int h) {
  const int s = c.s();
  const int cy = h / 2;
  const int left = w / 2 - 6 * s, right = w / 2 + 6 * s;
  c.Poly({{left, cy}, {left + 6 * s, cy - 6 * s}, {left + 6 * s, cy + 6 * s}}, ink, ink, 1);
  c.FillPx(left + 5 * s, cy - 2 * s, right - left - 5 * s, 4 * s, ink);
}

void CloseGlyph(Canvas& c, Rgb ink, int w, int h) {
  const int s = c.s();
  const int r = 5 * s;
  const int cx = w / 2, cy = h / 2;
  for (int d = -r; d < r; ++d) {
    c.FillPx(cx + d - s, cy + d - s / 2, 2 * s + s / 2, s + s / 2 + 1, ink);
    c.FillPx(cx + d - s, cy - d - 1 - s / 2, 2 * s + s / 2, s + s / 2 + 1, ink);
  }
}

void MinimizeGlyph(Canvas& c, Rgb ink, int w, int h) {
  const int s = c.s();
  c.FillPx(w / 2 - 6 * s, h / 2 + 3 * s, 12 * s, 3 * s, ink);
}

void KeyboardGlyph(Canvas& c, Rgb ink, int w, int h) {
  const int s = c.s();
  const int kw = 20 * s, kh = 12 * s;
  const int x = (w - kw) / 2, y = (h - kh) / 2;
  // Outline of the keyboard, then two rows of keys and a space bar.
  c.FillPx(x, y, kw, s, ink);
  c.FillPx(x, y + kh - s, kw, s, ink);
  c.FillPx(x, y, s, kh, ink);
  c.FillPx(x + kw - s, y, s, kh, ink);
  for (int row = 0; row < 2; ++row)
    for (int k = 0; k < 5; ++k) c.FillPx(x + 2 * s + k * 3 * s + (row == 1 ? s : 0), y + 2 * s + row * 3 * s, 2 * s, 2 * s, ink);
  c.FillPx(x + 5 * s, y + 8 * s, 10 * s, 2 * s, ink);
}

void TopButtons(Output& out) {
  TopButton(out, "back.png", 24, false, BackGlyph);
  TopButton(out, "backdown.png", 24, true, BackGlyph);
  TopButton(out, "close_a.png", 24, false, CloseGlyph);
  TopButton(out, "close_b.png", 24, true, CloseGlyph);
  TopButton(out, "btzxh.png", 24, false, MinimizeGlyph);
  TopButton(out, "btzxhdown.png", 24, true, MinimizeGlyph);
  TopButton(out, "keyboard_a.png", 32, false, KeyboardGlyph);
  TopButton(out, "keyboard_b.png", 32, true, KeyboardGlyph);
}

// ---- Bottom bar: the four commands and the home button --------------------------------------
constexpr int kBottomButtonWidth = 40;
constexpr int kBottomButtonHeight = kBottomHeight / 2;
constexpr int kHomeWidth = 46;

void BottomButton(Output& out, const std::string& name, const std::u16string& label, bool pressed) {
  Canvas c(kBottomButtonWidth, kBottomButtonHeight, out.scale, kKey);
  const int s = c.s();
  // The image sits in the bar's lower half: its rows continue the bar behind it.
  const int barH = kBottomHeight * s;
  for (int y = 0; y < c.H(); ++y) c.FillPx(0, y, c.W(), 1, BottomRow(barH - c.H() + y, barH));
  if (pressed)
    c.Plate(s, s, c.W() - 2 * s, c.H() - 2 * s, 3 * s, kPressTop, kPressBottom, kPressEdge, true);
  else
    c.Plate(s, s, c.W() - 2 * s, c.H() - 2 * s, 3 * s, Mix(kPlateTop, kBarBodyTop, 0.35), kBarBodyBottom,
            Mix(kPlateEdge, kBarGlossBottom, 0.45), true);
  RECT r{0, 0, c.W(), c.H()};
  c.Text(label, r, pressed ? kPressInk : kWhite, 12, false, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  out.Write(c, name);
}

void HomeGlyph(Canvas& c, Rgb ink, int cx, int top) {
  const int s = c.s();
  // Roof and body of a house.
  c.Poly({{cx - 8 * s, top + 7 * s}, {cx, top}, {cx + 8 * s, top + 7 * s}}, ink, ink, 1);
  c.FillPx(cx - 5 * s, top + 7 * s, 10 * s, 6 * s, ink);
}

void HomeButton(Output& out, const std::string& name, bool pressed) {
  Canvas c(kHomeWidth, kBottomHeight, out.scale, kKey);
  const int s = c.s();
  if (pressed)
    c.Plate(2 * s, 2 * s, c.W() - 4 * s, c.H() - 3 * s, 5 * s, kPressTop, kPressBottom, kPressEdge, true);
  else
    c.Plate(2 * s, 2 * s, c.W() - 4 * s, c.H() - 3 * s, 5 * s, kPlateTop, kPlateBottom, kPlateEdge, true);
  const Rgb ink = pressed ? kPressInk : kWhite;
  const Rgb door = pressed ? kPressTop : Mix(kPlateTop, kPlateBottom, 0.4);
  HomeGlyph(c, ink, c.W() / 2, 5 * s);
  c.FillPx(c.W() / 2 - s, 14 * s, 3 * s, 4 * s, door);
  RECT r{0, 18 * s, c.W(), c.H() - s};
  c.Text(u"首页", r, ink, 12, false, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  out.Write(c, name);
}

void BottomBar(Output& out) {
  const std::u16string labels[4] = {u"自选", u"行情", u"交易", u"沪深"};
  for (int i = 0; i < 4; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "bt%02d.png", i + 1);
    BottomButton(out, name, labels[i], false);
    std::snprintf(name, sizeof(name), "bt%02ddown.png", i + 1);
    BottomButton(out, name, labels[i], true);
  }
  HomeButton(out, "bt.png", false);
  HomeButton(out, "btdown.png", true);
}

// ---- Home icons -----------------------------------------------------------------------------
constexpr int kIconWidth = 56;
constexpr int kIconHeight = 48;
constexpr int kTile = 32;  // the picture tile above the label

struct IconStyle {
  std::u16string label;
  Rgb top, bottom;
};

// The pictures, drawn in white inside the tile (x, y, size in device pixels).
void IconPicture(Canvas& c, int index, int x, int y, int t, Rgb ink, Rgb tile) {
  const int s = c.s();
  const int cx = x + t / 2, cy = y + t / 2;
  switch (index) {
    case 0: {  // favourites: a star
      std::vector<POINT> pts;
      for (int k = 0; k < 10; ++k) {
        const double a = -std::numbers::pi / 2 + k * std::numbers::pi / 5;
        const double r = (k % 2 == 0 ? 11.0 : 4.6) * s;
        pts.push_back({cx + static_cast<int>(std::lround(r * std::cos(a))), cy + s + static_cast<int>(std::lround(r * std::sin(a)))});
      }
      c.Poly(pts, ink, ink, 1);
      break;
    }
    case 1: {  // quotes: candles over a baseline
      const int base = y + t - 7 * s;
      const int heights[3] = {8, 13, 17};
      for (int k = 0; k < 3; ++k) {
        const int bx = x + 7 * s + k * 7 * s;
        c.FillPx(bx + 2 * s, base - heights[k] * s - 2 * s, s, heights[k] * s + 4 * s, ink);
        c.FillPx(bx, base - heights[k] * s, 5 * s, heights[k] * s - 2 * s, k == 1 ? Mix(tile, ink, 0.35) : ink);
      }
      c.FillPx(x + 5 * s, base + 3 * s, t - 10 * s, s, ink);
      break;
    }
    case 2: {  // news: a page with lines
      c.FillPx(x + 8 * s, y + 6 * s, 16 * s, 20 * s, ink);
      for (int k = 0; k < 5; ++k) c.FillPx(x + 11 * s, y + 9 * s + k * 3 * s, (k == 4 ? 6 : 10) * s, s, tile);
      break;
    }
    case 3: {  // trading: buy and sell arrows
      c.Poly({{x + 10 * s, y + 5 * s}, {x + 16 * s, y + 13 * s}, {x + 4 * s, y + 13 * s}}, ink, ink, 1);
      c.FillPx(x + 8 * s, y + 13 * s, 4 * s, 12 * s, ink);
      c.Poly({{x + 22 * s, y + 27 * s}, {x + 28 * s, y + 19 * s}, {x + 16 * s, y + 19 * s}}, ink, ink, 1);
      c.FillPx(x + 20 * s, y + 7 * s, 4 * s, 12 * s, ink);
      break;
    }
    case 4: {  // my space: a person
      c.Oval(cx - 5 * s, y + 5 * s, cx + 5 * s, y + 15 * s, ink, true, ink, 1);
      c.Plate(cx - 10 * s, y + 17 * s, 20 * s, 11 * s, 5 * s, ink, ink, ink, false);
      break;
    }
    case 5: {  // funds: a pie with one slice out
      c.Oval(cx - 11 * s, cy - 10 * s, cx + 9 * s, cy + 10 * s, ink, true, ink, 1);
      c.Poly({{cx - s, cy}, {cx - s, cy - 11 * s}, {cx + 10 * s, cy - 11 * s}, {cx + 10 * s, cy}}, tile, tile, 1);
      c.Poly({{cx + 2 * s, cy - 2 * s}, {cx + 2 * s, cy - 11 * s}, {cx + 11 * s, cy - 2 * s}}, ink, ink, 1);
      break;
    }
    case 6: {  // simulated trading: a trophy
      c.Plate(cx - 8 * s, y + 5 * s, 16 * s, 12 * s, 5 * s, ink, ink, ink, false);
      c.FillPx(cx - 8 * s, y + 5 * s, 16 * s, 5 * s, ink);
      c.FillPx(cx - 12 * s, y + 7 * s, 4 * s, 2 * s, ink);
      c.FillPx(cx + 8 * s, y + 7 * s, 4 * s, 2 * s, ink);
      c.FillPx(cx - 12 * s, y + 7 * s, 2 * s, 6 * s, ink);
      c.FillPx(cx + 10 * s, y + 7 * s, 2 * s, 6 * s, ink);
      c.FillPx(cx - 2 * s, y + 17 * s, 4 * s, 5 * s, ink);
      c.FillPx(cx - 7 * s, y + 22 * s, 14 * s, 4 * s, ink);
      break;
    }
    case 7: {  // broker: two people
      c.Oval(cx - 11 * s, y + 7 * s, cx - 3 * s, y + 15 * s, Mix(ink, tile, 0.3), true, ink, 0);
      c.Plate(cx - 14 * s, y + 17 * s, 14 * s, 9 * s, 4 * s, Mix(ink, tile, 0.3), Mix(ink, tile, 0.3), Mix(ink, tile, 0.3), false);
      c.Oval(cx - 2 * s, y + 5 * s, cx + 8 * s, y + 15 * s, ink, true, ink, 1);
      c.Plate(cx - 6 * s, y + 17 * s, 18 * s, 10 * s, 5 * s, ink, ink, ink, false);
      break;
    }
    default: {  // system: a gear
      std::vector<POINT> pts;
      const int teeth = 8;
      for (int k = 0; k < teeth * 4; ++k) {
        const double a = k * std::numbers::pi * 2 / (teeth * 4);
        const double r = ((k % 4) < 2 ? 12.0 : 9.0) * s;
        pts.push_back({cx + static_cast<int>(std::lround(r * std::cos(a))), cy + static_cast<int>(std::lround(r * std::sin(a)))});
      }
      c.Poly(pts, ink, ink, 1);
      c.Oval(cx - 4 * s, cy - 4 * s, cx + 4 * s, cy + 4 * s, tile, true, tile, 1);
      break;
    }
  }
}

void HomeIcon(Output& out, int index, const IconStyle& style, bool selected) {
  Canvas c(kIconWidth, kIconHeight, out.scale, kKey);
  const int s = c.s();
  const int t = kTile * s;
  const int x = (c.W() - t) / 2, y = 0;
  if (selected) {
    // A gold ring around a brighter tile, and the label in gold.
    c.Plate(x - 2 * s, y, t + 4 * s, t + 2 * s, 8 * s, kGold, Mix(kGold, kPressBottom, 0.6), kPressEdge, false);
    c.Plate(x, y + s, t, t, 6 * s, Mix(style.top, kWhite, 0.25), style.top, Mix(style.top, kWhite, 0.6), true);
  } else {
    c.Plate(x, y + s, t, t, 6 * s, style.top, style.bottom, Mix(style.top, kWhite, 0.35), true);
  }
  IconPicture(c, index, x, y + s, t, kWhite, selected ? style.top : Mix(style.top, style.bottom, 0.5));
  RECT r{0, t + 3 * s, c.W(), c.H()};
  c.Text(style.label, r, selected ? kGold : kWhite, 12, false, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  out.Write(c, std::string(selected ? "00" : "0") + std::to_string(index + 1) + ".png");
}

void HomeIcons(Output& out) {
  const IconStyle styles[9] = {
      {u"自选股", {255, 176, 48}, {214, 104, 8}},   {u"行情", {232, 64, 64}, {160, 20, 30}},
      {u"资讯", {64, 150, 240}, {20, 78, 178}},     {u"在线交易", {40, 180, 120}, {8, 110, 70}},
      {u"我的空间", {160, 100, 230}, {92, 44, 168}}, {u"基金", {40, 180, 200}, {10, 108, 140}},
      {u"模拟炒股", {236, 120, 40}, {176, 60, 10}},  {u"经纪人", {80, 120, 220}, {36, 62, 150}},
      {u"系统", {130, 146, 172}, {70, 84, 112}},
  };
  for (int i = 0; i < 9; ++i) {
    HomeIcon(out, i, styles[i], false);
    HomeIcon(out, i, styles[i], true);
  }
}

// ---- Watermarks, list icons, end mark -------------------------------------------------------
// The home emblem: drawn on black so that its edges fade into the home screen's black, then
// the black becomes the white key.
void HomeWatermark(Output& out) {
  Canvas c(200, 110, out.scale, kKey);
  const int s = c.s();
  const Rgb ink{11, 26, 60};
  const Rgb faint{8, 18, 44};
  c.Oval(28 * s, 4 * s, 172 * s, 106 * s, kKey, false, faint, 3 * s);
  // A rising line through the ring.
  const POINT line[] = {{34, 78}, {64, 64}, {88, 72}, {118, 44}, {140, 52}, {168, 26}};
  for (size_t k = 0; k + 1 < std::size(line); ++k)
    c.Line(line[k].x * s, line[k].y * s, line[k + 1].x * s, line[k + 1].y * s, faint, 3 * s);
  RECT r{0, 30 * s, c.W(), 80 * s};
  c.Text(u"Taviro", r, ink, 34, true, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  c.Replace(kKey, kWhite);
  out.Write(c, "zorvWaterMark.png");
}

// The page watermark: a light tint that SRCAND lays over light backgrounds (white leaves them
// as they are): a ring with a rising line, like the home emblem, without text, so that it
// also sits well behind the version picture of the About screen.
void PageWatermark(Output& out) {
  Canvas c(160, 60, out.scale, kWhite);
  const int s = c.s();
  const Rgb tint{222, 230, 246};
  const Rgb grid{238, 242, 250};
  for (int k = 1; k < 4; ++k) c.Fill(8, k * 15, 144, 1, grid);
  c.Oval(40 * s, 2 * s, 120 * s, 58 * s, kWhite, false, tint, 3 * s);
  const POINT line[] = {{12, 48}, {40, 38}, {62, 44}, {92, 22}, {114, 28}, {148, 10}};
  for (size_t k = 0; k + 1 < std::size(line); ++k)
    c.Line(line[k].x * s, line[k].y * s, line[k + 1].x * s, line[k + 1].y * s, tint, 3 * s);
  out.Write(c, "watermark.png");
}

void ListIcons(Output& out) {
  const int side = 12;
  {
    Canvas c(side, side, out.scale, kWhite);
    const int s = c.s();
    const int m = c.W() / 2;
    // A blue arrow-head bullet pointing right.
    c.Poly({{3 * s, s}, {m + 4 * s, m}, {3 * s, c.H() - s}, {5 * s, m}}, {30, 96, 200}, {20, 70, 160}, 1);
    out.Write(c, "zxicon.png");
    // The mask: black where the bullet is.
    Canvas mask(side, side, out.scale, kWhite);
    for (int y = 0; y < c.H(); ++y)
      for (int x = 0; x < c.W(); ++x) {
        const Rgb p = c.PixelAt(x, y);
        if (p.r != 255 || p.g != 255 || p.b != 255) mask.Pixel(x, y, kKey);
      }
    out.Write(mask, "iconmb.png");
  }
  {
    Canvas c(40, 14, out.scale, kWhite);
    const int s = c.s();
    c.Fill(2, 6, 8, 1, {150, 166, 196});
    c.Fill(30, 6, 8, 1, {150, 166, 196});
    c.Plate(11 * s, s, 18 * s, 12 * s, 3 * s, {52, 110, 200}, {22, 64, 150}, {22, 64, 150}, false);
    RECT r{11 * s, s, 29 * s, 13 * s};
    c.Text(u"完", r, kWhite, 12, false, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    out.Write(c, "zx.png");
  }
}

// ---- Splash and version pictures ------------------------------------------------------------
void Splash(Output& out) {
  Canvas c(200, 112, out.scale, kSplashRed);
  const int s = c.s();
  const Rgb deep{150, 14, 22};
  // A gold emblem with a rising chart, the name beside it.
  c.Plate(22 * s, 8 * s, 44 * s, 44 * s, 10 * s, {255, 214, 96}, {226, 150, 30}, {255, 236, 170}, true);
  const POINT chart[] = {{30, 42}, {38, 34}, {45, 38}, {56, 20}};
  for (size_t k = 0; k + 1 < std::size(chart); ++k)
    c.Line(chart[k].x * s, chart[k].y * s, chart[k + 1].x * s, chart[k + 1].y * s, deep, 3 * s);
  c.Poly({{52 * s, 17 * s}, {60 * s, 15 * s}, {58 * s, 24 * s}}, deep, deep, 1);
  RECT name{72 * s, 6 * s, c.W(), 36 * s};
  c.Text(u"Taviro", name, kWhite, 26, true, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  RECT tag{74 * s, 34 * s, c.W(), 52 * s};
  c.Text(u"金融业务平台", tag, {255, 226, 160}, 12, false, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  // The groove of the progress bar, which the splash places at its fixed offset.
  const int barW = s == 1 ? 116 : 150, barH = s == 1 ? 4 : 7, above = s == 1 ? 29 : 65;
  const int gx = (c.W() - barW) / 2, gy = c.H() - above;
  c.FillPx(gx - 2 * s, gy - 2 * s, barW + 4 * s, barH + 4 * s, deep);
  c.FillPx(gx - s, gy - s, barW + 2 * s, barH + 2 * s, {110, 8, 14});
  RECT hint{0, gy + barH + 4 * s, c.W(), gy + barH + 18 * s};
  c.Text(u"正在启动，请稍候…", hint, {255, 200, 190}, 12, false, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  out.Write(c, "StartUp.png");
}

void EditionPicture(Output& out) {
  Canvas c(160, 60, out.scale, kWhite);
  const int s = c.s();
  c.Plate(4 * s, 6 * s, 40 * s, 40 * s, 9 * s, {60, 120, 210}, {16, 50, 130}, {16, 50, 130}, true);
  const POINT chart[] = {{11, 37}, {19, 29}, {26, 33}, {37, 16}};
  for (size_t k = 0; k + 1 < std::size(chart); ++k)
    c.Line(chart[k].x * s, chart[k].y * s, chart[k + 1].x * s, chart[k + 1].y * s, kGold, 3 * s);
  RECT name{50 * s, 4 * s, c.W(), 34 * s};
  c.Text(u"Taviro", name, kNavy, 26, true, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  RECT tag{52 * s, 32 * s, c.W(), 50 * s};
  c.Text(u"金融业务平台", tag, {60, 90, 150}, 12, false, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  c.Fill(4, 54, 152, 1, {200, 210, 230});
  out.Write(c, "bmp_edition_new.png");
}

// ---- Chart buttons --------------------------------------------------------------------------
void ZoomBar(Output& out) {
  const int m = 15;
  Canvas c(4 * m, m, out.scale, kKey);
  const int s = c.s();
  const int ms = m * s;
  // Cells: zoom in [0, m), zoom out [m, 2m), back [2m + 2, 3m), forward [3m + 2, 4m).
  const int lefts[4] = {0, ms, 2 * ms + 2 * s, 3 * ms + 2 * s};
  const int widths[4] = {ms, ms, ms - 2 * s, ms - 2 * s};
  for (int k = 0; k < 4; ++k) {
    c.Plate(lefts[k], 0, widths[k], ms, 2 * s, kPlateTop, kPlateBottom, kPlateEdge, true);
    const int cx = lefts[k] + widths[k] / 2, cy = ms / 2;
    const Rgb ink = kWhite;
    switch (k) {
      case 0:
        c.FillPx(cx - 4 * s, cy - s / 2 - (s == 1 ? 0 : 1), 8 * s + (s == 1 ? 1 : 0), s + 1, ink);
        c.FillPx(cx - s / 2 - (s == 1 ? 0 : 1), cy - 4 * s, s + 1, 8 * s + (s == 1 ? 1 : 0), ink);
        break;
      case 1:
        c.FillPx(cx - 4 * s, cy - s / 2 - (s == 1 ? 0 : 1), 8 * s + (s == 1 ? 1 : 0), s + 1, ink);
        break;
      case 2:
        c.Poly({{cx - 3 * s, cy}, {cx + 2 * s, cy - 5 * s}, {cx + 2 * s, cy + 5 * s}}, ink, ink, 1);
        break;
      default:
        c.Poly({{cx + 3 * s, cy}, {cx - 2 * s, cy - 5 * s}, {cx - 2 * s, cy + 5 * s}}, ink, ink, 1);
        break;
    }
  }
  out.Write(c, "bmp_zoombar.png");
}

void FavouriteButton(Output& out) {
  Canvas c(36, 15, out.scale, kKey);
  const int s = c.s();
  c.Plate(0, 0, c.W(), c.H(), 3 * s, kPressTop, kPressBottom, kPressEdge, true);
  RECT r{0, 0, c.W(), c.H()};
  c.Text(u"+自选", r, kPressInk, 12, false, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  out.Write(c, "btdldown.png");
}

int Generate(const std::filesystem::path& root, const std::string& folder, const std::string& prefix, int scale) {
  std::error_code ec;
  std::filesystem::create_directories(root / folder, ec);
  Output out{root / folder, prefix, scale};
  quilla::gdi::SetScreenDpi(96 * scale);
  Bars(out);
  TopButtons(out);
  BottomBar(out);
  HomeIcons(out);
  HomeWatermark(out);
  PageWatermark(out);
  ListIcons(out);
  Splash(out);
  EditionPicture(out);
  ZoomBar(out);
  FavouriteButton(out);
  return out.failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  int failures = Generate(root, "ImageSmall", "", 1);
  failures += Generate(root, "ImageBig", "BIG_", 2);
  return failures == 0 ? 0 : 1;
}
