// Block transfers: BitBlt with ternary raster operations, PatBlt, StretchBlt (nearest
// neighbour), TransparentImage (colour key), AlphaBlend and GradientFill. Source and
// destination both clip; the row loops work on row pointers, with memmove for copies.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/blend.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/internal.h"

namespace quilla::gdi {
namespace {

constexpr std::uint32_t kRgbMask = 0xFFFFFFu;

bool NeedsSource(DWORD rop) { return (((rop >> 2) ^ rop) & 0x330000u) != 0; }
bool NeedsPattern(DWORD rop) { return (((rop >> 4) ^ rop) & 0x0F0000u) != 0; }

inline std::uint32_t Ternary(unsigned rop3, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  std::uint32_t r = 0;
  for (unsigned idx = 0; idx < 8; ++idx) {
    if (((rop3 >> idx) & 1u) == 0) continue;
    r |= ((idx & 4u) ? p : ~p) & ((idx & 2u) ? s : ~s) & ((idx & 1u) ? d : ~d);
  }
  return r & kRgbMask;
}

// One row of a raster operation: dst[i] = op(pattern, src[i], dst[i]).
void RopRow(DWORD rop, std::uint32_t pattern, const std::uint32_t* src, std::uint32_t* dst, int n) {
  switch (rop) {
    case SRCCOPY:
      std::memmove(dst, src, static_cast<std::size_t>(n) * sizeof(std::uint32_t));
      return;
    case SRCAND:
      for (int i = 0; i < n; ++i) dst[i] &= src[i];
      return;
    case SRCPAINT:
      for (int i = 0; i < n; ++i) dst[i] = (dst[i] | src[i]) & kRgbMask;
      return;
    case SRCINVERT:
      for (int i = 0; i < n; ++i) dst[i] = (dst[i] ^ src[i]) & kRgbMask;
      return;
    case NOTSRCCOPY:
      for (int i = 0; i < n; ++i) dst[i] = ~src[i] & kRgbMask;
      return;
    case PATCOPY:
      std::fill(dst, dst + n, pattern);
      return;
    case DSTINVERT:
      for (int i = 0; i < n; ++i) dst[i] = ~dst[i] & kRgbMask;
      return;
    case BLACKNESS:
      std::fill(dst, dst + n, 0u);
      return;
    case WHITENESS:
      std::fill(dst, dst + n, kRgbMask);
      return;
    default: {
      const unsigned rop3 = (rop >> 16) & 0xFFu;
      for (int i = 0; i < n; ++i) dst[i] = Ternary(rop3, pattern, src != nullptr ? src[i] : 0u, dst[i]);
      return;
    }
  }
}

struct Source {
  Target target;
  POINT origin{0, 0};
};

bool SourceOf(HANDLE handle, Source& out) {
  if (DeviceContext* dc = LookupDC(static_cast<HDC>(handle))) {
    out.target = dc->GetTarget();
    out.origin = dc->origin;
    return static_cast<bool>(out.target);
  }
  if (BitmapObject* b = LookupBitmap(handle)) {
    out.target = Target{b->pixels.data(), b->width, b->height, b->alpha.empty() ? nullptr : &b->alpha};
    out.origin = POINT{0, 0};
    return static_cast<bool>(out.target);
  }
  return false;
}

std::uint32_t PatternOf(const DeviceContext& dc) {
  return dc.brush != nullptr && !dc.brush->hollow ? dc.brush->rgb : 0u;
}

// Walks the destination pixels of a (possibly stretching) transfer: for every visible row and
// run, calls row(dstRow, dstX0, n, srcRow, columnMap) where columnMap gives the source column
// of each destination column (-1: outside the source).
template <typename RowFn>
void StretchWalk(DeviceContext& dst, long long x, long long y, long long w, long long h, const Source& src,
                 long long xs, long long ys, long long ws, long long hs, RowFn row) {
  if (w <= 0 || h <= 0 || ws <= 0 || hs <= 0) return;
  Painter p(dst);
  if (p.Empty()) return;
  const long long dx = x + dst.origin.x, dy = y + dst.origin.y;
  const long long sx = xs + src.origin.x, sy = ys + src.origin.y;
  const Rect& bb = p.bounds();
  const long long cl = std::max<long long>(dx, bb.left), cr = std::min<long long>(dx + w, bb.right);
  const long long ct = std::max<long long>(dy, bb.top), cb = std::min<long long>(dy + h, bb.bottom);
  if (cl >= cr || ct >= cb) return;
  std::vector<int> columns(static_cast<std::size_t>(cr - cl));
  for (long long i = cl; i < cr; ++i) {
    const long long c = sx + ((i - dx) * ws) / w;
    columns[static_cast<std::size_t>(i - cl)] = (c >= 0 && c < src.target.width) ? static_cast<int>(c) : -1;
  }
  for (const Rect& c : p.clip()) {
    const long long l = std::max<long long>(cl, c.left), r = std::min<long long>(cr, c.right);
    const long long t = std::max<long long>(ct, c.top), b = std::min<long long>(cb, c.bottom);
    if (l >= r || t >= b) continue;
    for (long long yy = t; yy < b; ++yy) {
      const long long srow = sy + ((yy - dy) * hs) / h;
      if (srow < 0 || srow >= src.target.height) continue;
      row(p.target().Row(static_cast<int>(yy)), static_cast<int>(l), static_cast<int>(r - l),
          static_cast<int>(srow), columns.data() + (l - cl));
    }
  }
}

}  // namespace
}  // namespace quilla::gdi

using namespace quilla::gdi;

BOOL BitBlt(HDC dstHandle, int x, int y, int width, int height, HDC srcHandle, int xSrc, int ySrc, DWORD rop) {
  DeviceContext* dst = LookupDC(dstHandle);
  if (dst == nullptr) return FALSE;
  if (width <= 0 || height <= 0) return TRUE;
  const std::uint32_t pattern = NeedsPattern(rop) ? PatternOf(*dst) : 0u;
  Painter p(*dst);
  long long dx = static_cast<long long>(x) + dst->origin.x, dy = static_cast<long long>(y) + dst->origin.y;
  long long w = width, h = height;
  Target st;
  long long sx = 0, sy = 0;
  if (NeedsSource(rop)) {
    DeviceContext* src = LookupDC(srcHandle);
    if (src == nullptr) return FALSE;
    st = src->GetTarget();
    if (!st) return TRUE;
    sx = static_cast<long long>(xSrc) + src->origin.x;
    sy = static_cast<long long>(ySrc) + src->origin.y;
    // Clip the source to its bitmap, moving the destination with it.
    if (sx < 0) {
      dx -= sx;
      w += sx;
      sx = 0;
    }
    if (sy < 0) {
      dy -= sy;
      h += sy;
      sy = 0;
    }
    w = std::min(w, st.width - sx);
    h = std::min(h, st.height - sy);
    if (w <= 0 || h <= 0) return TRUE;
  }
  if (p.Empty()) return TRUE;
  for (const Rect& c : p.clip()) {
    const long long l = std::max<long long>(dx, c.left), r = std::min<long long>(dx + w, c.right);
    const long long t = std::max<long long>(dy, c.top), b = std::min<long long>(dy + h, c.bottom);
    if (l >= r || t >= b) continue;
    const int n = static_cast<int>(r - l);
    // Whole rows of both, one after another in memory: one move (which also copies overlapping
    // parts of one buffer as they were).
    if (rop == SRCCOPY && st.pixels != nullptr && n == p.target().width && n == st.width) {
      std::memmove(p.target().Row(static_cast<int>(t)), st.Row(static_cast<int>(sy + (t - dy))),
                   static_cast<std::size_t>(n) * static_cast<std::size_t>(b - t) * sizeof(std::uint32_t));
      continue;
    }
    const bool sameBuffer = st.pixels != nullptr && st.pixels == p.target().pixels;
    const bool upward = sameBuffer && sy + (t - dy) < t;  // source above: copy bottom to top
    for (long long k = 0; k < b - t; ++k) {
      const long long yy = upward ? b - 1 - k : t + k;
      std::uint32_t* d = p.target().Row(static_cast<int>(yy)) + l;
      const std::uint32_t* s =
          st.pixels != nullptr ? st.Row(static_cast<int>(sy + (yy - dy))) + (sx + (l - dx)) : nullptr;
      RopRow(rop, pattern, s, d, n);
    }
  }
  return TRUE;
}

BOOL PatBlt(HDC dstHandle, int x, int y, int width, int height, DWORD rop) {
  DeviceContext* dst = LookupDC(dstHandle);
  if (dst == nullptr || NeedsSource(rop)) return FALSE;
  return BitBlt(dstHandle, x, y, width, height, nullptr, 0, 0, rop);
}

BOOL StretchBlt(HDC dstHandle, int x, int y, int width, int height, HDC srcHandle, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop) {
  DeviceContext* dst = LookupDC(dstHandle);
  if (dst == nullptr) return FALSE;
  if (width == srcWidth && height == srcHeight) return BitBlt(dstHandle, x, y, width, height, srcHandle, xSrc, ySrc, rop);
  if (!NeedsSource(rop)) return PatBlt(dstHandle, x, y, width, height, rop);
  Source src;
  if (LookupDC(srcHandle) == nullptr) return FALSE;
  if (!SourceOf(srcHandle, src)) return TRUE;
  const std::uint32_t pattern = NeedsPattern(rop) ? PatternOf(*dst) : 0u;
  StretchWalk(*dst, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight,
              [&](std::uint32_t* d, int x0, int n, int srow, const int* cols) {
                const std::uint32_t* s = src.target.Row(srow);
                std::uint32_t* out = d + x0;
                if (rop == SRCCOPY) {
                  for (int i = 0; i < n; ++i)
                    if (cols[i] >= 0) out[i] = s[cols[i]];
                  return;
                }
                for (int i = 0; i < n; ++i) {
                  if (cols[i] < 0) continue;
                  std::uint32_t v = s[cols[i]];
                  RopRow(rop, pattern, &v, out + i, 1);
                }
              });
  return TRUE;
}

BOOL TransparentImage(HDC dstHandle, int x, int y, int width, int height, HANDLE source, int xSrc, int ySrc,
                      int srcWidth, int srcHeight, COLORREF key) {
  DeviceContext* dst = LookupDC(dstHandle);
  if (dst == nullptr) return FALSE;
  Source src;
  if (LookupDC(static_cast<HDC>(source)) == nullptr && LookupBitmap(source) == nullptr) return FALSE;
  if (!SourceOf(source, src)) return TRUE;
  const std::uint32_t k = ToRgb(key);
  StretchWalk(*dst, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight,
              [&](std::uint32_t* d, int x0, int n, int srow, const int* cols) {
                const std::uint32_t* s = src.target.Row(srow);
                std::uint32_t* out = d + x0;
                for (int i = 0; i < n; ++i) {
                  if (cols[i] < 0) continue;
                  const std::uint32_t v = s[cols[i]] & kRgbMask;
                  if (v != k) out[i] = v;
                }
              });
  return TRUE;
}

namespace {

}  // namespace

BOOL AlphaBlend(HDC dstHandle, int x, int y, int width, int height, HDC srcHandle, int xSrc, int ySrc, int srcWidth,
                int srcHeight, BLENDFUNCTION blend) {
  DeviceContext* dst = LookupDC(dstHandle);
  if (dst == nullptr || blend.BlendOp != AC_SRC_OVER) return FALSE;
  Source src;
  if (LookupDC(srcHandle) == nullptr) return FALSE;
  if (!SourceOf(srcHandle, src)) return TRUE;
  const unsigned ca = blend.SourceConstantAlpha;
  const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0 && src.target.alpha != nullptr;
  const std::uint8_t* alpha = perPixel ? src.target.alpha->data() : nullptr;
  StretchWalk(*dst, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight,
              [&](std::uint32_t* d, int x0, int n, int srow, const int* cols) {
                const std::uint32_t* s = src.target.Row(srow);
                std::uint32_t* out = d + x0;
                if (!perPixel) {
                  // A row copied one to one (the usual case) runs without the column table.
                  if (n > 0 && cols[0] >= 0 && cols[n - 1] == cols[0] + n - 1 && width == srcWidth) {
                    const std::uint32_t* from = s + cols[0];
                    for (int i = 0; i < n; ++i) out[i] = BlendOver(from[i], out[i], ca);
                    return;
                  }
                  for (int i = 0; i < n; ++i) {
                    if (cols[i] < 0) continue;
                    out[i] = BlendOver(s[cols[i]], out[i], ca);
                  }
                  return;
                }
                const std::uint8_t* arow = alpha + static_cast<std::size_t>(srow) * static_cast<std::size_t>(src.target.width);
                for (int i = 0; i < n; ++i) {
                  if (cols[i] < 0) continue;
                  const std::uint32_t sv = s[cols[i]], dv = out[i];
                  const unsigned a = arow[cols[i]] * ca / 255;  // effective source alpha
                  const unsigned ia = 255 - a;
                  // The source is premultiplied by its own alpha; scale it by the constant alpha.
                  const unsigned r = ((sv >> 16) & 0xFF) * ca / 255 + ((dv >> 16) & 0xFF) * ia / 255;
                  const unsigned g = ((sv >> 8) & 0xFF) * ca / 255 + ((dv >> 8) & 0xFF) * ia / 255;
                  const unsigned b = (sv & 0xFF) * ca / 255 + (dv & 0xFF) * ia / 255;
                  out[i] = (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
                }
              });
  return TRUE;
}

namespace {

// c0 + (c1 - c0) * i / span (the quotient truncated toward zero) for i = first, first + 1, …:
// one division to start, then a step with a carry. With the change's magnitude m and its sign,
// the quotient is sign * floor(m * i / span), so one non-negative remainder does.
class GradientChannel {
 public:
  GradientChannel(long long c0, long long c1, long long span, long long first)
      : base_(c0), sign_(c1 < c0 ? -1 : 1), span_(span), q_(Magnitude(c0, c1) * first / span),
        r_(Magnitude(c0, c1) * first % span), stepQ_(Magnitude(c0, c1) / span), stepR_(Magnitude(c0, c1) % span) {}
  long long Value() const { return base_ + sign_ * q_; }
  void Next() {
    r_ += stepR_;
    const bool carry = r_ >= span_;
    r_ -= carry ? span_ : 0;
    q_ += stepQ_ + (carry ? 1 : 0);
  }

 private:
  static long long Magnitude(long long c0, long long c1) { return c1 < c0 ? c0 - c1 : c1 - c0; }
  long long base_, sign_, span_, q_, r_, stepQ_, stepR_;
};

// The colours of a gradient from a to b over span, from position first on.
class GradientColours {
 public:
  GradientColours(const TRIVERTEX& a, const TRIVERTEX& b, long long span, long long first)
      : grey_(a.Red == a.Green && a.Red == a.Blue && b.Red == b.Green && b.Red == b.Blue),
        red_(a.Red, b.Red, span, first), green_(a.Green, b.Green, span, first), blue_(a.Blue, b.Blue, span, first) {}
  // put(colour) for count positions in turn; the three channels of a grey gradient run alike,
  // so only one is stepped.
  template <typename Put>
  void Each(std::size_t count, Put put) {
    if (grey_) {
      for (std::size_t i = 0; i < count; ++i, red_.Next()) put(static_cast<std::uint32_t>(red_.Value() >> 8) * 0x010101u);
      return;
    }
    for (std::size_t i = 0; i < count; ++i) {
      put(static_cast<std::uint32_t>(((red_.Value() >> 8) << 16) | ((green_.Value() >> 8) << 8) | (blue_.Value() >> 8)));
      red_.Next();
      green_.Next();
      blue_.Next();
    }
  }

 private:
  bool grey_;
  GradientChannel red_, green_, blue_;
};

}  // namespace

BOOL GradientFill(HDC handle, TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount, ULONG mode) {
  DeviceContext* dc = LookupDC(handle);
  if (dc == nullptr || vertices == nullptr || mesh == nullptr) return FALSE;
  if (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V) return FALSE;
  const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
  Painter p(*dc);
  std::vector<std::uint32_t> colours;
  for (ULONG m = 0; m < meshCount; ++m) {
    if (rects[m].UpperLeft >= vertexCount || rects[m].LowerRight >= vertexCount) return FALSE;
    const TRIVERTEX& a = vertices[rects[m].UpperLeft];
    const TRIVERTEX& b = vertices[rects[m].LowerRight];
    const long long l = static_cast<long long>(a.x) + dc->origin.x, r = static_cast<long long>(b.x) + dc->origin.x;
    const long long t = static_cast<long long>(a.y) + dc->origin.y, bt = static_cast<long long>(b.y) + dc->origin.y;
    if (l >= r || t >= bt || p.Empty()) continue;
    const bool vertical = mode == GRADIENT_FILL_RECT_V;
    const Rect& bb = p.bounds();
    const int top = static_cast<int>(std::max<long long>(t, bb.top));
    const int bottom = static_cast<int>(std::min<long long>(bt, bb.bottom));
    const int left = static_cast<int>(std::max<long long>(l, bb.left));
    const int right = static_cast<int>(std::min<long long>(r, bb.right));
    if (top >= bottom || left >= right) continue;
    // Clip rectangle by clip rectangle: a vertical gradient steps its colour down the rows and
    // fills each; a horizontal one makes its row of colours once and copies it.
    if (!vertical) {
      colours.resize(static_cast<std::size_t>(right - left));
      std::uint32_t* out = colours.data();
      GradientColours(a, b, r - l, left - l).Each(colours.size(), [&out](std::uint32_t c) { *out++ = c; });
    }
    for (const Rect& c : p.clip()) {
      const int cl = std::max(left, c.left), cr = std::min(right, c.right);
      const int ct = std::max(top, c.top), cb = std::min(bottom, c.bottom);
      if (cl >= cr || ct >= cb) continue;
      const std::size_t stride = static_cast<std::size_t>(p.target().width);
      std::uint32_t* row = p.target().Row(ct) + cl;
      const int width = cr - cl;
      if (vertical) {
        GradientColours(a, b, bt - t, ct - t).Each(static_cast<std::size_t>(cb - ct), [&](std::uint32_t colour) {
          if (width == 2) {
            row[0] = colour;
            row[1] = colour;
          } else {
            std::fill_n(row, width, colour);
          }
          row += stride;
        });
      } else {
        for (int y = ct; y < cb; ++y, row += stride) std::copy_n(colours.data() + (cl - left), width, row);
      }
    }
  }
  return TRUE;
}
