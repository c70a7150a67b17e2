// GDI objects and device contexts: the handle tables, stock objects, selection and deletion,
// the DC state calls and clipping.
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "platform/gdi/gdi.h"
#include "platform/gdi/internal.h"

namespace quilla::gdi {
namespace {

int g_dpi = 96;

// Bitmaps larger than this are refused (64 MiB of pixels).
constexpr long long kMaxBitmapPixels = 16LL * 1024 * 1024;

std::unordered_set<GdiObject*>& Objects() {
  static auto* objects = new std::unordered_set<GdiObject*>();
  return *objects;
}
std::unordered_set<DeviceContext*>& Dcs() {
  static auto* dcs = new std::unordered_set<DeviceContext*>();
  return *dcs;
}

LONG SystemFontHeight() { return -((9 * g_dpi + 36) / 72); }

void SetFace(LOGFONT& lf, const char16_t* face) {
  int i = 0;
  for (; face[i] != 0 && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  lf.lfFaceName[i] = 0;
}

struct Stock {
  BrushObject brushes[6];
  PenObject pens[3];
  FontObject systemFont;
  FontObject guiFont;
  BitmapObject defaultBitmap;  // the 1×1 bitmap of a new memory DC

  Stock() {
    const COLORREF brushColors[5] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                     RGB(64, 64, 64), RGB(0, 0, 0)};
    for (int i = 0; i < 6; ++i) {
      brushes[i].stock = true;
      if (i < 5) {
        brushes[i].color = brushColors[i];
        brushes[i].rgb = ToRgb(brushColors[i]);
      } else {
        brushes[i].hollow = true;
      }
    }
    const COLORREF penColors[3] = {RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0)};
    for (int i = 0; i < 3; ++i) {
      pens[i].stock = true;
      pens[i].color = penColors[i];
      pens[i].rgb = ToRgb(penColors[i]);
      pens[i].style = i == 2 ? PS_NULL : PS_SOLID;
    }
    for (FontObject* f : {&systemFont, &guiFont}) {
      f->stock = true;
      f->systemFont = true;
      f->log.lfWeight = FW_NORMAL;
      f->log.lfCharSet = GB2312_CHARSET;
      SetFace(f->log, u"System");
    }
    defaultBitmap.stock = true;
    defaultBitmap.width = 1;
    defaultBitmap.height = 1;
    defaultBitmap.pixels.Reset(1);
    UpdateDpi();
  }
  void UpdateDpi() {
    systemFont.log.lfHeight = SystemFontHeight();
    guiFont.log.lfHeight = SystemFontHeight();
  }
  void RegisterAll() {
    for (auto& b : brushes) Objects().insert(&b);
    for (auto& p : pens) Objects().insert(&p);
    Objects().insert(&systemFont);
    Objects().insert(&guiFont);
    Objects().insert(&defaultBitmap);
  }
};

Stock& Stocks() {
  static Stock* stock = [] {
    auto* s = new Stock();
    s->RegisterAll();
    return s;
  }();
  return *stock;
}

void Destroy(GdiObject* obj) {
  Objects().erase(obj);
  DeleteTempObject(obj);
  delete obj;
}

template <typename T>
void Reselect(T*& slot, T* next) {
  if (slot == next) return;
  if (next != nullptr) ++next->selections;
  if (slot != nullptr) {
    --slot->selections;
    if (slot->deletePending && slot->selections == 0 && !slot->stock) Destroy(slot);
  }
  slot = next;
}

DeviceContext* NewDC() {
  Stock& s = Stocks();
  auto* dc = new DeviceContext();
  Reselect(dc->pen, &s.pens[1]);
  Reselect(dc->brush, &s.brushes[0]);
  Reselect(dc->font, &s.systemFont);
  Dcs().insert(dc);
  return dc;
}

void FreeDC(DeviceContext* dc) {
  Reselect(dc->pen, static_cast<PenObject*>(nullptr));
  Reselect(dc->brush, static_cast<BrushObject*>(nullptr));
  Reselect(dc->font, static_cast<FontObject*>(nullptr));
  Reselect(dc->bitmap, static_cast<BitmapObject*>(nullptr));
  Dcs().erase(dc);
  DeleteTempDC(reinterpret_cast<HDC>(dc));
  delete dc;
}

Rect Intersect(const Rect& a, const Rect& b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// Adds r to a list of disjoint rectangles, keeping them disjoint.
void AddDisjoint(std::vector<Rect>& list, Rect r) {
  std::vector<Rect> pieces{r};
  for (const Rect& have : list) {
    std::vector<Rect> next;
    for (const Rect& p : pieces) {
      Rect o = Intersect(p, have);
      if (o.Empty()) {
        next.push_back(p);
        continue;
      }
      if (p.top < o.top) next.push_back({p.left, p.top, p.right, o.top});
      if (o.bottom < p.bottom) next.push_back({p.left, o.bottom, p.right, p.bottom});
      if (p.left < o.left) next.push_back({p.left, o.top, o.left, o.bottom});
      if (o.right < p.right) next.push_back({o.right, o.top, p.right, o.bottom});
    }
    pieces.swap(next);
  }
  for (const Rect& p : pieces)
    if (!p.Empty()) list.push_back(p);
}

}  // namespace

void SetScreenDpi(int dpi) {
  g_dpi = dpi > 0 ? std::min(dpi, 1200) : 96;
  Stocks().UpdateDpi();
}
int ScreenDpi() { return g_dpi; }
int PointsToHeight(int tenthsOfPoint) {
  long long v = static_cast<long long>(tenthsOfPoint) * g_dpi;
  return -static_cast<int>((v + 360) / 720);
}

DeviceContext* LookupDC(HDC dc) {
  auto* p = reinterpret_cast<DeviceContext*>(dc);
  return p != nullptr && Dcs().count(p) != 0 ? p : nullptr;
}

GdiObject* LookupObject(HGDIOBJ object) {
  Stocks();
  auto* p = static_cast<GdiObject*>(object);
  if (p == nullptr || Objects().count(p) == 0 || p->deletePending) return nullptr;
  return p;
}

BitmapObject* LookupBitmap(HGDIOBJ object) {
  GdiObject* o = LookupObject(object);
  return o != nullptr && o->kind == Kind::Bitmap ? static_cast<BitmapObject*>(o) : nullptr;
}

HBITMAP RegisterBitmap(std::unique_ptr<BitmapObject> bitmap) {
  Stocks();
  BitmapObject* b = bitmap.release();
  Objects().insert(b);
  return reinterpret_cast<HBITMAP>(b);
}

Target DeviceContext::GetTarget() const {
  Target t;
  if (memory) {
    if (bitmap != nullptr && !bitmap->pixels.empty()) {
      t.pixels = bitmap->pixels.data();
      t.width = bitmap->width;
      t.height = bitmap->height;
      if (!bitmap->alpha.empty()) t.alpha = &bitmap->alpha;
    }
  } else if (surface != nullptr &&
             surface->pixels.size() == static_cast<std::size_t>(surface->width) * static_cast<std::size_t>(surface->height)) {
    t.pixels = surface->pixels.data();
    t.width = surface->width;
    t.height = surface->height;
  }
  if (t.width <= 0 || t.height <= 0) t.pixels = nullptr;
  return t;
}

void DeviceContext::Clip(const Target& t, std::vector<Rect>& out) const {
  out.clear();
  if (!t) return;
  Rect bounds{0, 0, t.width, t.height};
  if (hasUserClip) bounds = Intersect(bounds, userClip);
  if (memory) {
    if (!bounds.Empty()) out.push_back(bounds);
    return;
  }
  for (const Rect& r : baseClip) {
    Rect c = Intersect(r, bounds);
    if (!c.Empty()) out.push_back(c);
  }
}

HDC CreateSurfaceDC(Surface* surface, POINT origin, const std::vector<RECT>& clip) {
  if (surface == nullptr) return nullptr;
  DeviceContext* dc = NewDC();
  dc->memory = false;
  dc->surface = surface;
  dc->origin = POINT{ClampCoord(origin.x), ClampCoord(origin.y)};
  for (const RECT& r : clip) {
    Rect c{ClampCoord(r.left), ClampCoord(r.top), ClampCoord(r.right), ClampCoord(r.bottom)};
    if (!c.Empty()) AddDisjoint(dc->baseClip, c);
  }
  return reinterpret_cast<HDC>(dc);
}

void ReleaseSurfaceDC(HDC handle) {
  DeviceContext* dc = LookupDC(handle);
  if (dc != nullptr && !dc->memory) FreeDC(dc);
}

}  // namespace quilla::gdi

using namespace quilla::gdi;

HDC CreateCompatibleDC(HDC) {
  DeviceContext* dc = NewDC();
  Reselect(dc->bitmap, &Stocks().defaultBitmap);
  return reinterpret_cast<HDC>(dc);
}

BOOL DeleteDC(HDC handle) {
  DeviceContext* dc = LookupDC(handle);
  if (dc == nullptr) return FALSE;
  FreeDC(dc);
  return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  if (static_cast<long long>(width) * height > kMaxBitmapPixels) return nullptr;
  auto b = std::make_unique<BitmapObject>();
  b->width = width;
  b->height = height;
  if (!b->pixels.Reset(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))) return nullptr;
  return RegisterBitmap(std::move(b));
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
  DeviceContext* dc = LookupDC(handle);
  GdiObject* obj = LookupObject(object);
  if (dc == nullptr || obj == nullptr) return nullptr;
  GdiObject* previous = nullptr;
  switch (obj->kind) {
    case Kind::Pen:
      previous = dc->pen;
      Reselect(dc->pen, static_cast<PenObject*>(obj));
      break;
    case Kind::Brush:
      previous = dc->brush;
      Reselect(dc->brush, static_cast<BrushObject*>(obj));
      break;
    case Kind::Font:
      previous = dc->font;
      Reselect(dc->font, static_cast<FontObject*>(obj));
      break;
    case Kind::Bitmap: {
      auto* b = static_cast<BitmapObject*>(obj);
      if (!dc->memory) return nullptr;
      // A bitmap lives in one memory DC at a time.
      if (b->selections > 0 && dc->bitmap != b && !b->stock) return nullptr;
      previous = dc->bitmap;
      Reselect(dc->bitmap, b);
      break;
    }
  }
  // A previous object freed by the reselection (deleted while selected) is not handed back.
  if (previous != nullptr && Objects().count(previous) == 0) return nullptr;
  return previous;
}

HGDIOBJ GetCurrentObject(HDC handle, UINT kind) {
  DeviceContext* dc = LookupDC(handle);
  if (dc == nullptr) return nullptr;
  switch (kind) {
    case OBJ_PEN: return dc->pen;
    case OBJ_BRUSH: return dc->brush;
    case OBJ_FONT: return dc->font;
    case OBJ_BITMAP: return dc->bitmap;
    default: return nullptr;
  }
}

BOOL DeleteObject(HGDIOBJ object) {
  GdiObject* obj = LookupObject(object);
  if (obj == nullptr) return FALSE;
  if (obj->stock) return TRUE;
  if (obj->selections > 0) {
    obj->deletePending = true;
    return TRUE;
  }
  Destroy(obj);
  return TRUE;
}

int GetObject(HGDIOBJ object, int size, LPVOID buffer) {
  GdiObject* obj = LookupObject(object);
  if (obj == nullptr) return 0;
  if (obj->kind == Kind::Bitmap) {
    if (buffer == nullptr) return static_cast<int>(sizeof(BITMAP));
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    auto* b = static_cast<BitmapObject*>(obj);
    BITMAP bm{};
    bm.bmType = 0;
    bm.bmWidth = b->width;
    bm.bmHeight = b->height;
    bm.bmWidthBytes = b->width * 4;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = 32;
    bm.bmBits = b->pixels.empty() ? nullptr : b->pixels.data();
    std::memcpy(buffer, &bm, sizeof bm);
    return static_cast<int>(sizeof(BITMAP));
  }
  if (obj->kind == Kind::Font) {
    if (buffer == nullptr) return static_cast<int>(sizeof(LOGFONT));
    if (size < static_cast<int>(sizeof(LOGFONT))) return 0;
    std::memcpy(buffer, &static_cast<FontObject*>(obj)->log, sizeof(LOGFONT));
    return static_cast<int>(sizeof(LOGFONT));
  }
  return 0;
}

HGDIOBJ GetStockObject(int index) {
  Stock& s = Stocks();
  if (index >= WHITE_BRUSH && index <= NULL_BRUSH) return &s.brushes[index];
  if (index >= WHITE_PEN && index <= NULL_PEN) return &s.pens[index - WHITE_PEN];
  if (index == SYSTEM_FONT) return &s.systemFont;
  if (index == DEFAULT_GUI_FONT) return &s.guiFont;
  return nullptr;
}

int GetDeviceCaps(HDC handle, int index) {
  DeviceContext* dc = LookupDC(handle);
  Target t = dc != nullptr ? dc->GetTarget() : Target{};
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return g_dpi;
    case HORZRES: return t.width;
    case VERTRES: return t.height;
    case BITSPIXEL: return 32;
    default: return 0;
  }
}

HPEN CreatePen(int style, int width, COLORREF color) {
  Stocks();
  auto* p = new PenObject();
  p->style = (style == PS_DASH || style == PS_DOT || style == PS_NULL) ? style : PS_SOLID;
  p->width = std::clamp(width, 1, 256);
  p->color = color & 0xFFFFFF;
  p->rgb = ToRgb(color);
  Objects().insert(p);
  return reinterpret_cast<HPEN>(p);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  Stocks();
  auto* b = new BrushObject();
  b->color = color & 0xFFFFFF;
  b->rgb = ToRgb(color);
  Objects().insert(b);
  return reinterpret_cast<HBRUSH>(b);
}

HFONT CreateFontIndirect(const LOGFONT* font) {
  if (font == nullptr) return nullptr;
  Stocks();
  auto* f = new FontObject();
  f->log = *font;
  f->log.lfFaceName[LF_FACESIZE - 1] = 0;
  Objects().insert(f);
  return reinterpret_cast<HFONT>(f);
}

COLORREF SetTextColor(HDC handle, COLORREF color) {
  DeviceContext* dc = LookupDC(handle);
  if (dc == nullptr) return CLR_INVALID;
  COLORREF old = dc->textColor;
  dc->textColor = color & 0xFFFFFF;
  return old;
}
COLORREF GetTextColor(HDC handle) {
  DeviceContext* dc = LookupDC(handle);
  return dc != nullptr ? dc->textColor : CLR_INVALID;
}
COLORREF SetBkColor(HDC handle, COLORREF color) {
  DeviceContext* dc = LookupDC(handle);
  if (dc == nullptr) return CLR_INVALID;
  COLORREF old = dc->bkColor;
  dc->bkColor = color & 0xFFFFFF;
  return old;
}
COLORREF GetBkColor(HDC handle) {
  DeviceContext* dc = LookupDC(handle);
  return dc != nullptr ? dc->bkColor : CLR_INVALID;
}
int SetBkMode(HDC handle, int mode) {
  DeviceContext* dc = LookupDC(handle);
  if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int old = dc->bkMode;
  dc->bkMode = mode;
  return old;
}
int GetBkMode(HDC handle) {
  DeviceContext* dc = LookupDC(handle);
  return dc != nullptr ? dc->bkMode : 0;
}

int IntersectClipRect(HDC handle, int left, int top, int right, int bottom) {
  DeviceContext* dc = LookupDC(handle);
  if (dc == nullptr) return ERROR;
  Rect r{ClampCoord(static_cast<long long>(left) + dc->origin.x), ClampCoord(static_cast<long long>(top) + dc->origin.y),
         ClampCoord(static_cast<long long>(right) + dc->origin.x),
         ClampCoord(static_cast<long long>(bottom) + dc->origin.y)};
  if (r.Empty()) r = Rect{0, 0, 0, 0};
  dc->userClip = dc->hasUserClip ? Intersect(dc->userClip, r) : r;
  if (dc->userClip.Empty()) dc->userClip = Rect{0, 0, 0, 0};
  dc->hasUserClip = true;
  std::vector<Rect> clip;
  dc->Clip(dc->GetTarget(), clip);
  return clip.empty() ? NULLREGION : (clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION);
}

int GetClipBox(HDC handle, RECT* rect) {
  DeviceContext* dc = LookupDC(handle);
  if (dc == nullptr || rect == nullptr) return ERROR;
  std::vector<Rect> clip;
  dc->Clip(dc->GetTarget(), clip);
  if (clip.empty()) {
    *rect = RECT{0, 0, 0, 0};
    return NULLREGION;
  }
  Rect box = clip[0];
  for (const Rect& r : clip) {
    box.left = std::min(box.left, r.left);
    box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right);
    box.bottom = std::max(box.bottom, r.bottom);
  }
  *rect = RECT{box.left - dc->origin.x, box.top - dc->origin.y, box.right - dc->origin.x, box.bottom - dc->origin.y};
  return clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
