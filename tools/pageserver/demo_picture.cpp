// Draws the demo's market picture (content/demo/pages/market_picture.png): a made-up daily chart
// with candles, an average line and volume bars, larger than either screen of the phone, so that
// the picture page scrolls both ways. Drawn with the platform layer's GDI only (no text), so the
// same program always gives the same pixels.
//
//   quilla-demo-picture OUT.png      writes the picture
//   quilla-demo-picture --check PNG  exits 0 when PNG holds exactly the picture drawn now
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/gdi/gdi.h"

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 760;
constexpr int kCandles = 40;

struct Painter {
  HDC dc;
  void Fill(int l, int t, int r, int b, COLORREF c) {
    RECT rect{l, t, r, b};
    HBRUSH brush = CreateSolidBrush(c);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
  }
  void Line(int x0, int y0, int x1, int y1, COLORREF c, int width) {
    HPEN pen = CreatePen(PS_SOLID, width, c);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
};

// A made-up price walk, the same on every run.
struct Walk {
  unsigned state = 20240611u;
  int Next(int span) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<unsigned>(span));
  }
};

void Draw(quilla::gdi::Surface& surface) {
  surface.Resize(kWidth, kHeight);
  HDC dc = quilla::gdi::CreateSurfaceDC(&surface, POINT{0, 0}, {RECT{0, 0, kWidth, kHeight}});
  Painter p{dc};
  // A pale sheet with a grid; the price pane above, the volume pane below.
  for (int y = 0; y < kHeight; ++y) {
    const int shade = 250 - y * 18 / kHeight;
    p.Fill(0, y, kWidth, y + 1, RGB(shade, shade, 255));
  }
  const int priceTop = 40, priceBottom = 520, volumeTop = 560, volumeBottom = 720, left = 30, right = 570;
  for (int x = left; x <= right; x += 45) p.Line(x, priceTop, x, volumeBottom, RGB(210, 214, 232), 1);
  for (int y = priceTop; y <= priceBottom; y += 40) p.Line(left, y, right, y, RGB(210, 214, 232), 1);
  for (int y = volumeTop; y <= volumeBottom; y += 40) p.Line(left, y, right, y, RGB(210, 214, 232), 1);
  p.Fill(left, priceBottom + 12, right, priceBottom + 16, RGB(40, 40, 150));

  // Candles: red when the day closed higher, green when lower; the five-day average in orange.
  Walk walk;
  int close = priceTop + 80;  // near the top-left corner, where the picture page opens
  std::vector<POINT> average;
  std::vector<int> closes;
  const int step = (right - left) / kCandles;
  for (int i = 0; i < kCandles; ++i) {
    const int open = close + walk.Next(41) - 20;
    close = std::max(priceTop + 40, std::min(priceBottom - 40, open + walk.Next(81) - 40));
    const int high = std::min(open, close) - 5 - walk.Next(25);
    const int low = std::max(open, close) + 5 + walk.Next(25);
    const int x = left + i * step + step / 2;
    const bool rising = close < open;  // screen y grows downwards
    const COLORREF colour = rising ? RGB(214, 30, 36) : RGB(20, 150, 60);
    p.Line(x, high, x, low, colour, 1);
    p.Fill(x - 4, std::min(open, close), x + 5, std::max(open, close) + 1, colour);
    const int volume = 20 + walk.Next(volumeBottom - volumeTop - 20);
    p.Fill(x - 4, volumeBottom - volume, x + 5, volumeBottom, colour);
    closes.push_back(close);
    if (closes.size() >= 5) {
      int sum = 0;
      for (size_t k = closes.size() - 5; k < closes.size(); ++k) sum += closes[k];
      average.push_back(POINT{x, sum / 5});
    }
  }
  for (size_t i = 1; i < average.size(); ++i)
    p.Line(average[i - 1].x, average[i - 1].y, average[i].x, average[i].y, RGB(240, 140, 20), 2);

  // A frame and a marker in each corner, so that the edges are plain to see while scrolling.
  p.Fill(0, 0, kWidth, 3, RGB(30, 50, 120));
  p.Fill(0, kHeight - 3, kWidth, kHeight, RGB(30, 50, 120));
  p.Fill(0, 0, 3, kHeight, RGB(30, 50, 120));
  p.Fill(kWidth - 3, 0, kWidth, kHeight, RGB(30, 50, 120));
  p.Fill(6, 6, 24, 24, RGB(214, 30, 36));
  p.Fill(kWidth - 24, 6, kWidth - 6, 24, RGB(20, 150, 60));
  p.Fill(6, kHeight - 24, 24, kHeight - 6, RGB(240, 140, 20));
  p.Fill(kWidth - 24, kHeight - 24, kWidth - 6, kHeight - 6, RGB(40, 40, 150));
  quilla::gdi::ReleaseSurfaceDC(dc);
}

}  // namespace

int main(int argc, char** argv) {
  quilla::gdi::Surface surface;
  Draw(surface);
  if (argc == 3 && std::strcmp(argv[1], "--check") == 0) {
    std::ifstream in(argv[2], std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    HBITMAP stored = quilla::gdi::LoadPngMemory(bytes.data(), bytes.size());
    bool same = stored != nullptr;
    if (same) {
      HDC source = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(source, stored);
      for (int y = 0; same && y < kHeight; ++y)
        for (int x = 0; same && x < kWidth; ++x) {
          const std::uint32_t v = surface.pixels[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
          same = GetPixel(source, x, y) == RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
        }
      SelectObject(source, old);
      DeleteDC(source);
      DeleteObject(stored);
    }
    if (!same) std::fprintf(stderr, "%s is not the picture this program draws; write it again\n", argv[2]);
    return same ? 0 : 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.png | --check PNG\n", argv[0]);
    return 2;
  }
  if (!quilla::gdi::WritePng(surface, argv[1])) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
