// The rasteriser: rectangles, lines, rounded rectangles, ellipses and polygons with the
// system's pixel rules (right and bottom edges exclusive, a line leaves out its end point).
// Every shape is produced as horizontal spans and clipped span by span, so coordinates of any
// size cost only the visible rows.
#include <algorithm>
#include <cmath>

#include "platform/gdi/gdi.h"
#include "platform/gdi/internal.h"

namespace quilla::gdi {

Painter::Painter(DeviceContext& dc) : target_(dc.GetTarget()) {
  dc.Clip(target_, clip_);
  if (!clip_.empty()) {
    bounds_ = clip_[0];
    for (const Rect& r : clip_) {
      bounds_.left = std::min(bounds_.left, r.left);
      bounds_.top = std::min(bounds_.top, r.top);
      bounds_.right = std::max(bounds_.right, r.right);
      bounds_.bottom = std::max(bounds_.bottom, r.bottom);
    }
  }
}

void Painter::Fill(const Rect& r, std::uint32_t rgb) {
  for (const Rect& c : clip_) {
    const int l = std::max(r.left, c.left), rt = std::min(r.right, c.right);
    const int t = std::max(r.top, c.top), b = std::min(r.bottom, c.bottom);
    if (l >= rt || t >= b) continue;
    const std::size_t n = static_cast<std::size_t>(rt - l);
    if (n == static_cast<std::size_t>(target_.width)) {  // whole rows follow each other: one fill
      FillPixels(target_.Row(t), n * static_cast<std::size_t>(b - t), rgb);
      continue;
    }
    for (int y = t; y < b; ++y) FillPixels(target_.Row(y) + l, n, rgb);
  }
}

void Painter::Invert(const Rect& r) {
  for (const Rect& c : clip_) {
    const int l = std::max(r.left, c.left), rt = std::min(r.right, c.right);
    const int t = std::max(r.top, c.top), b = std::min(r.bottom, c.bottom);
    if (l >= rt || t >= b) continue;
    for (int y = t; y < b; ++y) {
      std::uint32_t* p = target_.Row(y);
      for (int x = l; x < rt; ++x) p[x] ^= 0xFFFFFFu;
    }
  }
}

void Painter::Pixel(int x, int y, std::uint32_t rgb) {
  for (const Rect& c : clip_)
    if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) {
      target_.Row(y)[x] = rgb;
      return;
    }
}

namespace {

Rect ToDevice(const DeviceContext& dc, long long l, long long t, long long r, long long b) {
  return Rect{ClampCoord(l + dc.origin.x), ClampCoord(t + dc.origin.y), ClampCoord(r + dc.origin.x),
              ClampCoord(b + dc.origin.y)};
}

bool PenVisible(const DeviceContext& dc) { return dc.pen != nullptr && dc.pen->style != PS_NULL; }
bool BrushVisible(const DeviceContext& dc) { return dc.brush != nullptr && !dc.brush->hollow; }

// A convex shape inside a box, given row by row as half-open spans [xl, xr).
struct Shape {
  enum Type { Box, RoundBox, Oval } type = Box;
  long long l = 0, t = 0, r = 0, b = 0;
  long long ew = 0, eh = 0;  // corner ellipse of a rounded box

  // The ellipse through the centres of the box's outermost pixels. A row takes every pixel the
  // curve reaches within the row's height, so small shapes come out as on the device (a 3×3
  // circle is a plus, a 4×4 one has two pixels in its top row) and large ones have flat tops.
  static void EllipseRow(double l, double t, double r, double b, long long y, double& xl, double& xr) {
    const double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0, rx = (r - l - 1) / 2.0, ry = (b - t - 1) / 2.0;
    if (rx < 0 || ry < 0) {
      xl = 0;
      xr = -1;
      return;
    }
    const double d = std::max(0.0, std::fabs(static_cast<double>(y) - cy) - 0.5);
    const double f = ry > 0 ? d / ry : 0.0;
    if (f > 1.0) {
      xl = 0;
      xr = -1;
      return;
    }
    // A pixel counts when the curve comes within a tenth of a pixel of its centre.
    const double hw = rx * std::sqrt(1.0 - f * f) + 0.1;
    xl = std::ceil(cx - hw);
    xr = std::floor(cx + hw) + 1.0;
  }

  // False when row y holds nothing.
  bool Row(long long y, long long& xl, long long& xr) const {
    if (y < t || y >= b || l >= r) return false;
    if (type == Box) {
      xl = l;
      xr = r;
      return true;
    }
    if (type == Oval) {
      double fl, fr;
      EllipseRow(static_cast<double>(l), static_cast<double>(t), static_cast<double>(r), static_cast<double>(b), y,
                 fl, fr);
      if (fr <= fl) return false;
      xl = static_cast<long long>(fl);
      xr = static_cast<long long>(fr);
      return true;
    }
    long long inset = 0;
    const long long k = y - t, kb = b - 1 - y;
    long long row = -1;
    if (2 * k < eh) row = k;
    else if (2 * kb < eh) row = eh - 1 - kb;
    if (row >= 0) {
      double fl, fr;
      EllipseRow(0, 0, static_cast<double>(ew), static_cast<double>(eh), row, fl, fr);
      inset = fr > fl ? static_cast<long long>(fl) : ew / 2;
    }
    xl = l + inset;
    xr = r - inset;
    return xl < xr;
  }

  Shape Inset(long long d) const {
    Shape s = *this;
    s.l += d;
    s.t += d;
    s.r -= d;
    s.b -= d;
    s.ew = std::max(0LL, ew - 2 * d);
    s.eh = std::max(0LL, eh - 2 * d);
    if (s.type == RoundBox && (s.ew == 0 || s.eh == 0)) s.type = Box;
    return s;
  }
};

// Fills the shape with the brush and outlines it with the pen (inside the box).
void DrawShape(DeviceContext& dc, Shape shape) {
  const bool pen = PenVisible(dc);
  const bool brush = BrushVisible(dc);
  if (!pen && !brush) return;
  if (!pen) {
    // Without a pen the figure is one pixel narrower and shorter, as on the device.
    shape.r -= 1;
    shape.b -= 1;
  }
  if (shape.l >= shape.r || shape.t >= shape.b) return;
  Painter p(dc);
  if (p.Empty()) return;
  const long long top = std::max<long long>(shape.t, p.bounds().top);
  const long long bottom = std::min<long long>(shape.b, p.bounds().bottom);
  const std::uint32_t penRgb = pen ? dc.pen->rgb : 0;
  const std::uint32_t brushRgb = brush ? dc.brush->rgb : 0;
  const long long w = pen ? dc.pen->width : 0;
  const Shape inner = pen ? shape.Inset(w - 1) : shape;
  for (long long y = top; y < bottom; ++y) {
    long long ol, orr;
    if (!shape.Row(y, ol, orr)) continue;
    const int dy = static_cast<int>(y);
    if (!pen) {
      p.Span(dy, ol, orr, brushRgb);
      continue;
    }
    // Interior of the inset shape: pixels whose four neighbours are inside it.
    long long il = 0, ir = 0, al, ar, bl, br;
    bool interior = inner.Row(y, il, ir) && inner.Row(y - 1, al, ar) && inner.Row(y + 1, bl, br);
    if (interior) {
      il = std::max({il + 1, al, bl});
      ir = std::min({ir - 1, ar, br});
      interior = il < ir;
    }
    if (!interior) {
      p.Span(dy, ol, orr, penRgb);
      continue;
    }
    if (brush) p.Span(dy, il, ir, brushRgb);
    p.Span(dy, ol, il, penRgb);
    p.Span(dy, ir, orr, penRgb);
  }
}

// One line segment without its end point, in device coordinates, with the DC's pen.
void DrawLine(DeviceContext& dc, Painter& p, long long x0, long long y0, long long x1, long long y1) {
  const PenObject* pen = dc.pen;
  if (pen == nullptr || pen->style == PS_NULL || p.Empty()) return;
  const long long dx = x1 - x0, dy = y1 - y0;
  const long long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const long long steps = std::max(adx, ady);
  if (steps == 0) return;
  const long long sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const bool xMajor = adx >= ady;
  const long long w = pen->width;
  const long long lo = (w - 1) / 2;
  int on = 0, off = 0;
  if (pen->style == PS_DASH) {
    on = 18;
    off = 6;
  } else if (pen->style == PS_DOT) {
    on = 3;
    off = 3;
  }
  const bool fillGaps = on > 0 && w == 1 && dc.bkMode == OPAQUE;
  const std::uint32_t gapRgb = ToRgb(dc.bkColor);
  // Only the steps whose major coordinate can reach the clip are walked.
  const Rect& bb = p.bounds();
  long long first = 0, last = steps - 1;
  {
    const long long m0 = xMajor ? x0 : y0, s = xMajor ? sx : sy;
    const long long lowEdge = (xMajor ? bb.left : bb.top) - w, highEdge = (xMajor ? bb.right : bb.bottom) + w;
    long long a = s > 0 ? lowEdge - m0 : m0 - highEdge;
    long long c = s > 0 ? highEdge - m0 : m0 - lowEdge;
    first = std::max(first, a);
    last = std::min(last, c);
  }
  const int period = on + off;
  if (period == 0 && w >= 1 && (adx == 0 || ady == 0)) {
    // A solid straight line covers a rectangle: steps first … last along it, w wide across.
    if (first > last) return;
    if (xMajor) {
      const long long a = x0 + first * sx, b = x0 + last * sx;
      p.Fill(Rect{ClampCoord(std::min(a, b)), ClampCoord(y0 - lo), ClampCoord(std::max(a, b) + 1), ClampCoord(y0 - lo + w)},
             pen->rgb);
    } else {
      const long long a = y0 + first * sy, b = y0 + last * sy;
      p.Fill(Rect{ClampCoord(x0 - lo), ClampCoord(std::min(a, b)), ClampCoord(x0 - lo + w), ClampCoord(std::max(a, b) + 1)},
             pen->rgb);
    }
    return;
  }
  for (long long i = first; i <= last; ++i) {
    const long long minorDelta = ((2 * i * (xMajor ? ady : adx)) + steps) / (2 * steps);
    const long long x = xMajor ? x0 + i * sx : x0 + minorDelta * sx;
    const long long y = xMajor ? y0 + minorDelta * sy : y0 + i * sy;
    std::uint32_t rgb = pen->rgb;
    if (period > 0) {
      const int phase = static_cast<int>((dc.dashPhase + i) % period);
      if (phase >= on) {
        if (!fillGaps) continue;
        rgb = gapRgb;
      }
    }
    if (w == 1) {
      if (x >= bb.left && x < bb.right && y >= bb.top && y < bb.bottom) p.Pixel(static_cast<int>(x), static_cast<int>(y), rgb);
    } else if (xMajor) {
      for (long long yy = y - lo; yy < y - lo + w; ++yy)
        if (yy >= bb.top && yy < bb.bottom) p.Span(static_cast<int>(yy), x, x + 1, rgb);
    } else if (y >= bb.top && y < bb.bottom) {
      p.Span(static_cast<int>(y), x - lo, x - lo + w, rgb);
    }
  }
  if (period > 0) dc.dashPhase = static_cast<int>((dc.dashPhase + steps) % period);
}

void LineDevice(DeviceContext& dc, long long x0, long long y0, long long x1, long long y1) {
  Painter p(dc);
  DrawLine(dc, p, x0, y0, x1, y1);
}

}  // namespace

}  // namespace quilla::gdi

using namespace quilla::gdi;

int FillRect(HDC handle, const RECT* rect, HBRUSH brush) {
  DeviceContext* dc = LookupDC(handle);
  GdiObject* obj = LookupObject(brush);
  if (dc == nullptr || rect == nullptr || obj == nullptr || obj->kind != Kind::Brush) return 0;
  auto* b = static_cast<BrushObject*>(obj);
  if (b->hollow) return 1;
  Painter p(*dc);
  p.Fill(ToDevice(*dc, rect->left, rect->top, rect->right, rect->bottom), b->rgb);
  return 1;
}

int FrameRect(HDC handle, const RECT* rect, HBRUSH brush) {
  DeviceContext* dc = LookupDC(handle);
  GdiObject* obj = LookupObject(brush);
  if (dc == nullptr || rect == nullptr || obj == nullptr || obj->kind != Kind::Brush) return 0;
  auto* b = static_cast<BrushObject*>(obj);
  Rect r = ToDevice(*dc, rect->left, rect->top, rect->right, rect->bottom);
  if (b->hollow || r.Empty()) return 1;
  Painter p(*dc);
  p.Fill(Rect{r.left, r.top, r.right, r.top + 1}, b->rgb);
  p.Fill(Rect{r.left, r.bottom - 1, r.right, r.bottom}, b->rgb);
  p.Fill(Rect{r.left, r.top, r.left + 1, r.bottom}, b->rgb);
  p.Fill(Rect{r.right - 1, r.top, r.right, r.bottom}, b->rgb);
  return 1;
}

BOOL InvertRect(HDC handle, const RECT* rect) {
  DeviceContext* dc = LookupDC(handle);
  if (dc == nullptr || rect == nullptr) return FALSE;
  Painter p(*dc);
  p.Invert(ToDevice(*dc, rect->left, rect->top, rect->right, rect->bottom));
  return TRUE;
}

BOOL MoveToEx(HDC handle, int x, int y, POINT* previous) {
  DeviceContext* dc = LookupDC(handle);
  if (dc == nullptr) return FALSE;
  if (previous != nullptr) *previous = dc->position;
  dc->position = POINT{x, y};
  dc->dashPhase = 0;
  return TRUE;
}

BOOL LineTo(HDC handle, int x, int y) {
  DeviceContext* dc = LookupDC(handle);
  if (dc == nullptr) return FALSE;
  const long long ox = dc->origin.x, oy = dc->origin.y;
  LineDevice(*dc, ClampCoord(dc->position.x + ox), ClampCoord(dc->position.y + oy), ClampCoord(x + ox),
             ClampCoord(y + oy));
  dc->position = POINT{x, y};
  return TRUE;
}

BOOL Polyline(HDC handle, const POINT* points, int count) {
  DeviceContext* dc = LookupDC(handle);
  if (dc == nullptr || points == nullptr || count < 2) return FALSE;
  const long long ox = dc->origin.x, oy = dc->origin.y;
  dc->dashPhase = 0;
  for (int i = 1; i < count; ++i)
    LineDevice(*dc, ClampCoord(points[i - 1].x + ox), ClampCoord(points[i - 1].y + oy), ClampCoord(points[i].x + ox),
               ClampCoord(points[i].y + oy));
  return TRUE;
}

BOOL Polygon(HDC handle, const POINT* points, int count) {
  DeviceContext* dc = LookupDC(handle);
  if (dc == nullptr || points == nullptr || count < 2) return FALSE;
  const long long ox = dc->origin.x, oy = dc->origin.y;
  std::vector<std::pair<long long, long long>> pts;
  pts.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) pts.emplace_back(ClampCoord(points[i].x + ox), ClampCoord(points[i].y + oy));
  if (BrushVisible(*dc)) {
    // Alternate fill at pixel centres.
    Painter p(*dc);
    if (!p.Empty()) {
      long long top = pts[0].second, bottom = pts[0].second;
      for (auto& q : pts) {
        top = std::min(top, q.second);
        bottom = std::max(bottom, q.second);
      }
      top = std::max<long long>(top, p.bounds().top);
      bottom = std::min<long long>(bottom, p.bounds().bottom);
      std::vector<double> xs;
      for (long long y = top; y < bottom; ++y) {
        const double cy = static_cast<double>(y) + 0.5;
        xs.clear();
        for (std::size_t i = 0; i < pts.size(); ++i) {
          auto a = pts[i], b = pts[(i + 1) % pts.size()];
          double ay = static_cast<double>(a.second), by = static_cast<double>(b.second);
          if ((ay <= cy && by > cy) || (by <= cy && ay > cy)) {
            xs.push_back(static_cast<double>(a.first) +
                         (cy - ay) * static_cast<double>(b.first - a.first) / (by - ay));
          }
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
          long long xl = static_cast<long long>(std::ceil(xs[i] - 0.5));
          long long xr = static_cast<long long>(std::ceil(xs[i + 1] - 0.5));
          p.Span(static_cast<int>(y), xl, xr, dc->brush->rgb);
        }
      }
    }
  }
  dc->dashPhase = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    auto a = pts[i], b = pts[(i + 1) % pts.size()];
    LineDevice(*dc, a.first, a.second, b.first, b.second);
  }
  return TRUE;
}

namespace {
BOOL DrawShapeCall(HDC handle, Shape::Type type, long long l, long long t, long long r, long long b, long long ew,
                   long long eh) {
  DeviceContext* dc = LookupDC(handle);
  if (dc == nullptr) return FALSE;
  Shape s;
  s.type = type;
  s.l = ClampCoord(l + dc->origin.x);
  s.t = ClampCoord(t + dc->origin.y);
  s.r = ClampCoord(r + dc->origin.x);
  s.b = ClampCoord(b + dc->origin.y);
  if (s.l >= s.r || s.t >= s.b) return TRUE;
  s.ew = std::clamp<long long>(ew, 0, s.r - s.l);
  s.eh = std::clamp<long long>(eh, 0, s.b - s.t);
  if (type == Shape::RoundBox && (s.ew == 0 || s.eh == 0)) s.type = Shape::Box;
  DrawShape(*dc, s);
  return TRUE;
}
}  // namespace

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  return DrawShapeCall(dc, Shape::Box, left, top, right, bottom, 0, 0);
}
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
  return DrawShapeCall(dc, Shape::RoundBox, left, top, right, bottom, width, height);
}
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  return DrawShapeCall(dc, Shape::Oval, left, top, right, bottom, 0, 0);
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF color) {
  DeviceContext* dc = LookupDC(handle);
  if (dc == nullptr) return CLR_INVALID;
  Painter p(*dc);
  const long long dx = static_cast<long long>(x) + dc->origin.x, dy = static_cast<long long>(y) + dc->origin.y;
  for (const Rect& c : p.clip())
    if (dx >= c.left && dx < c.right && dy >= c.top && dy < c.bottom) {
      p.target().Row(static_cast<int>(dy))[dx] = ToRgb(color);
      return color & 0xFFFFFF;
    }
  return CLR_INVALID;
}

COLORREF GetPixel(HDC handle, int x, int y) {
  DeviceContext* dc = LookupDC(handle);
  if (dc == nullptr) return CLR_INVALID;
  Target t = dc->GetTarget();
  const long long dx = static_cast<long long>(x) + dc->origin.x, dy = static_cast<long long>(y) + dc->origin.y;
  if (!t || dx < 0 || dy < 0 || dx >= t.width || dy >= t.height) return CLR_INVALID;
  return ToColorRef(t.Row(static_cast<int>(dy))[dx] & 0xFFFFFFu);
}
