// The drawing backend's own structures: GDI objects behind the handles, device contexts and
// the pixel target they draw onto. Not for the program.
#pragma once

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <vector>

#include "platform/gdi/gdi_api.h"
#include "platform/gdi/pixel_buffer.h"
#include "platform/gdi/surface.h"

namespace quilla::gdi {

class RealFont;

enum class Kind { Pen, Brush, Font, Bitmap };

struct GdiObject {
  explicit GdiObject(Kind k) : kind(k) {}
  virtual ~GdiObject() = default;
  Kind kind;
  bool stock = false;
  bool deletePending = false;  // DeleteObject while selected: freed once deselected
  int selections = 0;          // DCs that hold this object
};

struct PenObject : GdiObject {
  PenObject() : GdiObject(Kind::Pen) {}
  int style = PS_SOLID;
  int width = 1;
  std::uint32_t rgb = 0;  // surface order 0x00RRGGBB
  COLORREF color = 0;
};

struct BrushObject : GdiObject {
  BrushObject() : GdiObject(Kind::Brush) {}
  bool hollow = false;
  std::uint32_t rgb = 0;
  COLORREF color = 0;
};

struct FontObject : GdiObject {
  FontObject() : GdiObject(Kind::Font) {}
  LOGFONT log{};
  bool systemFont = false;  // follows the screen dpi
};

struct BitmapObject : GdiObject {
  BitmapObject() : GdiObject(Kind::Bitmap) {}
  int width = 0;
  int height = 0;
  PixelBuffer pixels;                 // 0x00RRGGBB, premultiplied when alpha is present
  std::vector<std::uint8_t> alpha;    // per-pixel alpha of a decoded image, empty when opaque
};

// Where a DC's pixels are: a row-major 32-bit buffer.
struct Target {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  const std::vector<std::uint8_t>* alpha = nullptr;
  explicit operator bool() const { return pixels != nullptr && width > 0 && height > 0; }
  std::uint32_t* Row(int y) const { return pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width); }
};

struct Rect {
  int left, top, right, bottom;
  bool Empty() const { return left >= right || top >= bottom; }
};

struct DeviceContext {
  bool memory = true;
  Surface* surface = nullptr;
  POINT origin{0, 0};
  std::vector<Rect> baseClip;  // surface DCs: the visible region (disjoint), device coordinates
  bool hasUserClip = false;
  Rect userClip{0, 0, 0, 0};  // IntersectClipRect, device coordinates

  PenObject* pen = nullptr;
  BrushObject* brush = nullptr;
  FontObject* font = nullptr;
  BitmapObject* bitmap = nullptr;

  COLORREF textColor = 0x000000;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  POINT position{0, 0};
  int dashPhase = 0;

  Target GetTarget() const;
  // The effective clip for drawing: disjoint device rectangles inside the target.
  void Clip(const Target& t, std::vector<Rect>& out) const;
};

DeviceContext* LookupDC(HDC dc);
GdiObject* LookupObject(HGDIOBJ object);
BitmapObject* LookupBitmap(HGDIOBJ object);
HBITMAP RegisterBitmap(std::unique_ptr<BitmapObject> bitmap);

inline std::uint32_t ToRgb(COLORREF c) {
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline COLORREF ToColorRef(std::uint32_t rgb) {
  return ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
}

// Clamps a 64-bit coordinate into a range that no arithmetic on it can overflow.
inline int ClampCoord(long long v) {
  constexpr long long kLimit = 1LL << 28;
  return static_cast<int>(v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v));
}

// Sets n pixels to one value at memory speed: long runs with the processor's string store (as
// memset does), shorter ones with the C library's fill of 32-bit units.
inline void FillPixels(std::uint32_t* p, std::size_t n, std::uint32_t v) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (n >= 512) {
    asm volatile("rep stosl" : "+D"(p), "+c"(n) : "a"(v) : "memory");
    return;
  }
#endif
  static_assert(sizeof(wchar_t) == sizeof(std::uint32_t), "wmemset fills 32-bit units");
  std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(v), n);
}

// Draws onto a DC's target through its clip, in device coordinates. Built once per call.
class Painter {
 public:
  explicit Painter(DeviceContext& dc);
  bool Empty() const { return clip_.empty(); }
  const Target& target() const { return target_; }
  const std::vector<Rect>& clip() const { return clip_; }
  // The clip's bounding box.
  const Rect& bounds() const { return bounds_; }
  void Fill(const Rect& r, std::uint32_t rgb);
  void Invert(const Rect& r);
  void Span(int y, long long x0, long long x1, std::uint32_t rgb) {
    if (y < bounds_.top || y >= bounds_.bottom) return;
    Fill(Rect{ClampCoord(x0), y, ClampCoord(x1), y + 1}, rgb);
  }
  void Pixel(int x, int y, std::uint32_t rgb);

 private:
  Target target_;
  std::vector<Rect> clip_;
  Rect bounds_{0, 0, 0, 0};
};

// Hooks of the class-library wrappers: a handle is gone, drop its temporary wrapper.
void DeleteTempObject(GdiObject* object);
void DeleteTempDC(HDC dc);

// Text backend.
struct FontMetrics {
  int height = 0;
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;  // of the height above the em
  int aveWidth = 0;
  int maxWidth = 0;
};
RealFont* Realize(const FontObject* font);
FontMetrics Metrics(RealFont* font);
int Advance(RealFont* font, char32_t ch);
// Draws one line of glyphs with its top-left cell corner at (x, y), device coordinates, clipped
// to clip (device) and the DC's clip.
void DrawGlyphs(DeviceContext& dc, RealFont* font, const char16_t* text, int length, int x, int y,
                const Rect& clip, std::uint32_t rgb);

}  // namespace quilla::gdi
