// The class library's drawing wrappers and their handle maps.
#include <unordered_map>

#include "platform/gdi/gdi.h"
#include "platform/gdi/internal.h"

namespace {

struct WrapperMaps {
  std::unordered_map<HGDIOBJ, CGdiObject*> objects;      // wrappers the program owns
  std::unordered_map<HGDIOBJ, CGdiObject*> tempObjects;  // made by FromHandle, owned here
  std::unordered_map<HDC, CDC*> dcs;
  std::unordered_map<HDC, CDC*> tempDcs;
};

WrapperMaps& Maps() {
  static auto* maps = new WrapperMaps();
  return *maps;
}

template <typename T>
T* TempObject(HGDIOBJ handle) {
  if (handle == nullptr || quilla::gdi::LookupObject(handle) == nullptr) return nullptr;
  auto& m = Maps();
  if (auto it = m.objects.find(handle); it != m.objects.end()) return static_cast<T*>(it->second);
  if (auto it = m.tempObjects.find(handle); it != m.tempObjects.end()) return static_cast<T*>(it->second);
  CGdiObject* wrapper = nullptr;
  switch (static_cast<quilla::gdi::GdiObject*>(handle)->kind) {
    case quilla::gdi::Kind::Pen: wrapper = new CPen(); break;
    case quilla::gdi::Kind::Brush: wrapper = new CBrush(); break;
    case quilla::gdi::Kind::Font: wrapper = new CFont(); break;
    case quilla::gdi::Kind::Bitmap: wrapper = new CBitmap(); break;
  }
  wrapper->m_hObject = handle;
  m.tempObjects.emplace(handle, wrapper);
  return static_cast<T*>(wrapper);
}

}  // namespace

namespace quilla::gdi {

void DeleteTempObject(GdiObject* object) {
  auto& m = Maps();
  HGDIOBJ h = object;
  if (auto it = m.tempObjects.find(h); it != m.tempObjects.end()) {
    CGdiObject* w = it->second;
    m.tempObjects.erase(it);
    w->m_hObject = nullptr;
    delete w;
  }
  if (auto it = m.objects.find(h); it != m.objects.end()) {
    it->second->m_hObject = nullptr;
    m.objects.erase(it);
  }
}

void DeleteTempDC(HDC dc) {
  auto& m = Maps();
  if (auto it = m.tempDcs.find(dc); it != m.tempDcs.end()) {
    CDC* w = it->second;
    m.tempDcs.erase(it);
    w->m_hDC = w->m_hAttribDC = nullptr;
    delete w;
  }
  if (auto it = m.dcs.find(dc); it != m.dcs.end()) {
    it->second->m_hDC = it->second->m_hAttribDC = nullptr;
    m.dcs.erase(it);
  }
}

}  // namespace quilla::gdi

// ---- CGdiObject and friends ------------------------------------------------------------------

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (object == nullptr || m_hObject != nullptr) return FALSE;
  auto& m = Maps();
  // A temporary wrapper of the same handle gives way to this one.
  if (auto it = m.tempObjects.find(object); it != m.tempObjects.end()) {
    CGdiObject* w = it->second;
    m.tempObjects.erase(it);
    w->m_hObject = nullptr;
    delete w;
  }
  m_hObject = object;
  m.objects[object] = this;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  if (h != nullptr) {
    auto& m = Maps();
    if (auto it = m.objects.find(h); it != m.objects.end() && it->second == this) m.objects.erase(it);
  }
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (m_hObject == nullptr) return FALSE;
  HGDIOBJ h = Detach();
  return ::DeleteObject(h);
}

BOOL CGdiObject::CreateStockObject(int index) { return Attach(::GetStockObject(index)); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) { return TempObject<CGdiObject>(object); }

BOOL CPen::CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
CPen* CPen::FromHandle(HPEN pen) { return TempObject<CPen>(pen); }

BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
CBrush* CBrush::FromHandle(HBRUSH brush) { return TempObject<CBrush>(brush); }

BOOL CFont::CreateFontIndirect(const LOGFONT* font) { return Attach(::CreateFontIndirect(font)); }

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCWSTR faceName) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strikeOut;
  lf.lfCharSet = charSet;
  lf.lfOutPrecision = outPrecision;
  lf.lfClipPrecision = clipPrecision;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitchAndFamily;
  for (int i = 0; faceName != nullptr && faceName[i] != 0 && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = faceName[i];
  return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int pointSize, LPCWSTR faceName, CDC*) {
  return CreateFont(quilla::gdi::PointsToHeight(pointSize), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                    faceName);
}

CFont* CFont::FromHandle(HFONT font) { return TempObject<CFont>(font); }

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return Attach(::CreateCompatibleBitmap(dc != nullptr ? dc->m_hDC : nullptr, width, height));
}
CBitmap* CBitmap::FromHandle(HBITMAP bitmap) { return TempObject<CBitmap>(bitmap); }

// ---- CDC -------------------------------------------------------------------------------------

CDC::~CDC() {
  if (m_hDC != nullptr) DeleteDC();
}

BOOL CDC::Attach(HDC dc) {
  if (dc == nullptr || m_hDC != nullptr) return FALSE;
  auto& m = Maps();
  if (auto it = m.tempDcs.find(dc); it != m.tempDcs.end()) {
    CDC* w = it->second;
    m.tempDcs.erase(it);
    w->m_hDC = w->m_hAttribDC = nullptr;
    delete w;
  }
  m_hDC = m_hAttribDC = dc;
  m.dcs[dc] = this;
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  if (h != nullptr) {
    auto& m = Maps();
    if (auto it = m.dcs.find(h); it != m.dcs.end() && it->second == this) m.dcs.erase(it);
  }
  m_hDC = m_hAttribDC = nullptr;
  return h;
}

CDC* CDC::FromHandle(HDC dc) {
  if (dc == nullptr || quilla::gdi::LookupDC(dc) == nullptr) return nullptr;
  auto& m = Maps();
  if (auto it = m.dcs.find(dc); it != m.dcs.end()) return it->second;
  if (auto it = m.tempDcs.find(dc); it != m.tempDcs.end()) return it->second;
  CDC* w = new CDC();
  w->m_hDC = w->m_hAttribDC = dc;
  m.tempDcs.emplace(dc, w);
  return w;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc != nullptr ? dc->m_hDC : nullptr)); }

BOOL CDC::DeleteDC() {
  if (m_hDC == nullptr) return FALSE;
  return ::DeleteDC(Detach());
}

CPen* CDC::SelectObject(CPen* pen) {
  return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen != nullptr ? pen->m_hObject : nullptr)));
}
CBrush* CDC::SelectObject(CBrush* brush) {
  return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush != nullptr ? brush->m_hObject : nullptr)));
}
CFont* CDC::SelectObject(CFont* font) {
  return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font != nullptr ? font->m_hObject : nullptr)));
}
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  return CBitmap::FromHandle(
      static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap != nullptr ? bitmap->m_hObject : nullptr)));
}
CGdiObject* CDC::SelectObject(CGdiObject* object) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, object != nullptr ? object->m_hObject : nullptr));
}
CGdiObject* CDC::SelectStockObject(int index) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}
CFont* CDC::GetCurrentFont() const { return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT))); }
CPen* CDC::GetCurrentPen() const { return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN))); }
CBrush* CDC::GetCurrentBrush() const {
  return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}
CBitmap* CDC::GetCurrentBitmap() const {
  return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
  ::SetBkColor(m_hDC, color);
  ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  RECT r{x, y, static_cast<LONG>(static_cast<long long>(x) + cx), static_cast<LONG>(static_cast<long long>(y) + cy)};
  FillSolidRect(&r, color);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) {
  if (rect == nullptr) return;
  Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
  const long long l = x, t = y, r = static_cast<long long>(x) + cx, b = static_cast<long long>(y) + cy;
  auto fill = [&](long long a, long long bb, long long c, long long d, COLORREF colour) {
    RECT rc{quilla::gdi::ClampCoord(a), quilla::gdi::ClampCoord(bb), quilla::gdi::ClampCoord(c),
            quilla::gdi::ClampCoord(d)};
    FillSolidRect(&rc, colour);
  };
  // Top and left in the first colour, right and bottom (corners included) in the second.
  fill(l, t, r - 1, t + 1, topLeft);
  fill(l, t, l + 1, b - 1, topLeft);
  fill(r - 1, t, r, b, bottomRight);
  fill(l, b - 1, r, b, bottomRight);
}

CPoint CDC::MoveTo(int x, int y) {
  POINT previous{0, 0};
  ::MoveToEx(m_hDC, x, y, &previous);
  return CPoint(previous);
}

CSize CDC::GetTextExtent(LPCWSTR text, int count) const {
  SIZE s{0, 0};
  if (count < 0) {
    count = 0;
    while (text != nullptr && text[count] != 0) ++count;
  }
  ::GetTextExtentPoint32(m_hDC, text, count, &s);
  return CSize(s);
}
