// The window tree: creation and destruction, geometry, z-order, visibility, visible regions
// and painting onto the screen surface, focus, activation, capture and hit testing.
#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <set>
#include <typeinfo>

#include "platform/device.h"
#include "platform/unicode.h"
#include "platform/win/internal.h"
#include "platform/win/wnd.h"

#include "platform/gdi/gdi.h"

namespace quilla::win {
namespace detail {
namespace {

using quilla::unicode::Utf16ToUtf8;

constexpr std::uintptr_t kFirstHandle = 0x10010;
constexpr std::uintptr_t kHandleStep = 4;
constexpr COLORREF kDialogBackground = RGB(255, 255, 255);
constexpr std::uint32_t kDesktopPixel = 0x000000;

// The window system's state outlives every global object of the program (a window destroyed
// by a destructor at exit still finds it): it is never destroyed.
auto& g_windows = *new std::map<std::uintptr_t, std::unique_ptr<Window>>();
auto& g_top = *new std::vector<Window*>();  // z-order, topmost first
std::uintptr_t g_nextHandle = kFirstHandle;
HWND g_focus = nullptr;
HWND g_active = nullptr;
HWND g_capture = nullptr;
POINT g_cursor{0, 0};
auto& g_screen = *new gdi::Surface();
std::atomic<int> g_cx{240};
std::atomic<int> g_cy{320};
std::atomic<int> g_dpi{96};
std::atomic<std::uint64_t> g_generation{1};

std::mutex g_liveLock;
auto& g_live = *new std::unordered_set<std::uintptr_t>();

std::mutex g_visLock;
auto& g_visibleClasses = *new std::multiset<std::string>();

std::mutex g_modalLock;
auto& g_modal = *new std::vector<HWND>();

std::map<std::u16string, WindowClassInfo>& Classes() {
  static auto& classes = *new std::map<std::u16string, WindowClassInfo>([] {
    std::map<std::u16string, WindowClassInfo> c;
    WindowClassInfo dialog;
    dialog.name = u"#32770";
    dialog.background = kDialogBackground;
    dialog.proc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      if (message == WM_CLOSE) return ::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return ::DefWindowProc(hwnd, message, wParam, lParam);
    };
    c[dialog.name] = dialog;
    WindowClassInfo plain;
    plain.name = u"";
    plain.background = kDialogBackground;
    c[plain.name] = plain;
    return c;
  }());
  return classes;
}

CWnd* (*g_mainQuery)() = nullptr;

bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (RectEmpty(r)) return RECT{0, 0, 0, 0};
  return r;
}

void Subtract(std::vector<RECT>& region, const RECT& cut) {
  if (RectEmpty(cut)) return;
  std::vector<RECT> out;
  out.reserve(region.size() + 4);
  for (const RECT& r : region) {
    RECT i = Intersect(r, cut);
    if (RectEmpty(i)) {
      out.push_back(r);
      continue;
    }
    if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
  }
  region.swap(out);
}

RECT ScreenBounds() { return RECT{0, 0, g_screen.width, g_screen.height}; }

Window* TopLevelOf(Window* w) {
  while (w && w->parent) w = w->parent;
  return w;
}

bool IsSelfOrDescendant(HWND h, const Window* root) {
  for (Window* w = Find(h); w; w = w->parent)
    if (w == root) return true;
  return false;
}

std::vector<Window*>& SiblingsOf(Window* w) { return w->parent ? w->parent->children : g_top; }

void Unlink(Window* w) {
  auto& list = SiblingsOf(w);
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

// Inserts at the top of its sibling list (below the topmost ones unless it is topmost itself).
void InsertTop(Window* w) {
  auto& list = SiblingsOf(w);
  auto pos = list.begin();
  if (!w->topmost)
    while (pos != list.end() && (*pos)->topmost) ++pos;
  list.insert(pos, w);
}

void InsertBottom(Window* w) {
  auto& list = SiblingsOf(w);
  if (w->topmost) {
    auto pos = list.begin();
    while (pos != list.end() && (*pos)->topmost) ++pos;
    list.insert(pos, w);
  } else {
    list.push_back(w);
  }
}

void InsertAfter(Window* w, Window* after) {
  auto& list = SiblingsOf(w);
  auto pos = std::find(list.begin(), list.end(), after);
  if (pos == list.end()) {
    InsertTop(w);
    return;
  }
  list.insert(pos + 1, w);
}

template <typename F>
void ForEachInTree(Window* w, F&& f) {
  f(w);
  const std::vector<Window*> children = w->children;
  for (Window* c : children) ForEachInTree(c, f);
}

template <typename F>
void ForEachWindow(F&& f) {
  // Bottom to top, parents before children.
  const std::vector<Window*> tops = g_top;
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) ForEachInTree(*it, f);
}

std::uint32_t ToPixel(COLORREF c) {
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) |
         GetBValue(c);
}

void FillRegion(const std::vector<RECT>& region, std::uint32_t pixel) {
  for (const RECT& raw : region) {
    RECT r = Intersect(raw, ScreenBounds());
    for (int y = r.top; y < r.bottom; ++y) {
      std::uint32_t* row = g_screen.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(g_screen.width);
      std::fill(row + r.left, row + r.right, pixel);
    }
  }
  g_generation.fetch_add(1);
}

void Invalidate(Window* w, const RECT* clientRect, bool erase) {
  if (!EffectivelyVisible(w) || w->destroying) return;
  RECT client{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  RECT r = clientRect ? Intersect(*clientRect, client) : client;
  if (RectEmpty(r)) return;
  if (w->invalid) {
    w->update = RECT{std::min(w->update.left, r.left), std::min(w->update.top, r.top),
                     std::max(w->update.right, r.right), std::max(w->update.bottom, r.bottom)};
  } else {
    w->update = r;
    w->invalid = true;
  }
  w->erase = w->erase || erase;
}

void InvalidateTree(Window* w) {
  ForEachInTree(w, [](Window* x) { Invalidate(x, nullptr, true); });
}

void ClearInvalidTree(Window* w) {
  ForEachInTree(w, [](Window* x) {
    x->invalid = false;
    x->erase = false;
  });
}

// Something left an area of the screen: what lies there paints again, the bare desktop is
// filled.
void ExposeArea(const RECT& area) {
  RECT a = Intersect(area, ScreenBounds());
  if (RectEmpty(a)) return;
  ForEachWindow([&](Window* w) {
    if (!EffectivelyVisible(w) || w->destroying) return;
    RECT s = ScreenRect(w);
    RECT i = Intersect(s, a);
    if (RectEmpty(i)) return;
    OffsetRect(&i, -s.left, -s.top);
    Invalidate(w, &i, true);
  });
  std::vector<RECT> desktop{a};
  for (Window* t : g_top)
    if (EffectivelyVisible(t) && !t->destroying) Subtract(desktop, ScreenRect(t));
  FillRegion(desktop, kDesktopPixel);
}

std::string Demangle(const char* name) {
  int status = 0;
  char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string result = (status == 0 && out) ? out : name;
  std::free(out);
  const size_t colon = result.rfind("::");
  if (colon != std::string::npos && result.find('<') == std::string::npos) result = result.substr(colon + 2);
  return result;
}

std::string ComputeLogClass(CWnd* object, const std::u16string& className) {
  if (object) return Demangle(typeid(*object).name());
  if (className.empty()) return "Window";
  return Utf16ToUtf8(className);
}

// Publishes visibility changes of the logged windows of a tree (the device log, wait-window).
void UpdateVisibility(Window* root) {
  ForEachInTree(root, [](Window* w) {
    if (!w->logged) return;
    const bool visible = EffectivelyVisible(w) && !w->destroying;
    if (visible == w->visibleNow) return;
    w->visibleNow = visible;
    {
      std::lock_guard<std::mutex> lock(g_visLock);
      if (visible) {
        g_visibleClasses.insert(w->logClass);
      } else {
        auto it = g_visibleClasses.find(w->logClass);
        if (it != g_visibleClasses.end()) g_visibleClasses.erase(it);
      }
    }
    if (visible && !w->shownOnce) {
      w->shownOnce = true;
      quilla::device::Log("window-shown " + w->logClass + " \"" + Utf16ToUtf8(w->text) + "\"");
    }
  });
}

void Activate(HWND hwnd);

HWND NextActivationCandidate(Window* leaving) {
  if (leaving && leaving->owner) {
    Window* o = Find(leaving->owner);
    if (o && !o->destroying && EffectivelyVisible(o) && !(o->style & WS_DISABLED)) return ToHandle(o);
  }
  for (Window* t : g_top) {
    if (t == leaving || t->destroying || !EffectivelyVisible(t) || (t->style & WS_DISABLED)) continue;
    return ToHandle(t);
  }
  return nullptr;
}

void Activate(HWND hwnd) {
  if (hwnd == g_active) return;
  HWND prev = g_active;
  g_active = hwnd;
  if (Window* p = Find(prev)) {
    if (g_focus && IsSelfOrDescendant(g_focus, p)) p->savedFocus = g_focus;
    CallWindow(prev, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
  }
  if (Find(hwnd)) CallWindow(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(prev));
}

void BringToTop(Window* w) {
  Unlink(w);
  InsertTop(w);
  if (!w->parent) {
    // Owned popups stay above their owner.
    const std::vector<Window*> tops = g_top;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
      if ((*it)->owner == ToHandle(w)) BringToTop(*it);
  }
}

void ApplyRect(Window* w, const RECT& r, bool repaint) {
  const bool visible = EffectivelyVisible(w);
  const RECT oldScreen = ScreenRect(w);
  const int oldW = w->rect.right - w->rect.left;
  const int oldH = w->rect.bottom - w->rect.top;
  w->rect = r;
  if (w->rect.right < w->rect.left) w->rect.right = w->rect.left;
  if (w->rect.bottom < w->rect.top) w->rect.bottom = w->rect.top;
  if (visible) {
    ExposeArea(oldScreen);
    if (repaint) InvalidateTree(w);
  }
  const int newW = w->rect.right - w->rect.left;
  const int newH = w->rect.bottom - w->rect.top;
  if (newW != oldW || newH != oldH)
    CallWindow(ToHandle(w), WM_SIZE, SIZE_RESTORED,
               MAKELPARAM(static_cast<WORD>(newW), static_cast<WORD>(newH)));
}

void Hide(Window* w) {
  const bool wasVisible = EffectivelyVisible(w);
  const RECT area = ScreenRect(w);
  w->style &= ~WS_VISIBLE;
  if (!wasVisible) return;
  ClearInvalidTree(w);
  UpdateVisibility(w);
  ExposeArea(area);
  if (!w->parent && g_active == ToHandle(w)) Activate(NextActivationCandidate(w));
  if (g_capture && IsSelfOrDescendant(g_capture, w)) g_capture = nullptr;
}

void NcDestroy(Window* w) {
  const std::vector<Window*> children = w->children;
  for (Window* c : children) NcDestroy(c);
  HWND h = ToHandle(w);
  RemoveTimersOf(h);
  CallWindow(h, WM_NCDESTROY, 0, 0);
  if (w->logged) {
    if (w->visibleNow) {
      std::lock_guard<std::mutex> lock(g_visLock);
      auto it = g_visibleClasses.find(w->logClass);
      if (it != g_visibleClasses.end()) g_visibleClasses.erase(it);
      w->visibleNow = false;
    }
    quilla::device::Log("window-destroyed " + w->logClass);
  }
  if (!w->parent) UnpublishTopLevel(w);
  Unlink(w);
  for (Window* t : g_top)
    if (t->owner == h) t->owner = nullptr;
  MarkLive(h, false);
  if (g_focus == h) g_focus = nullptr;
  if (g_active == h) g_active = nullptr;
  if (g_capture == h) g_capture = nullptr;
  auto node = g_windows.extract(w->id);
  CWnd* object = w->object;
  CWnd* wrapper = w->wrapper.get();
  if (wrapper) wrapper->m_hWnd = nullptr;
  if (object && object != wrapper && object->m_hWnd == h) {
    object->m_hWnd = nullptr;
    object->PostNcDestroy();  // may delete the object
  }
  // The record (and the wrapper) go with the node.
}

void SendDestroy(Window* w) {
  CallWindow(ToHandle(w), WM_DESTROY, 0, 0);
  const std::vector<Window*> children = w->children;
  for (Window* c : children)
    if (Find(ToHandle(c))) SendDestroy(c);
}

}  // namespace

HWND ToHandle(const Window* w) { return w ? reinterpret_cast<HWND>(w->id) : nullptr; }

Window* FindAny(HWND hwnd) {
  auto it = g_windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
  return it == g_windows.end() ? nullptr : it->second.get();
}

Window* Find(HWND hwnd) { return hwnd ? FindAny(hwnd) : nullptr; }

void MarkLive(HWND hwnd, bool live) {
  std::lock_guard<std::mutex> lock(g_liveLock);
  if (live)
    g_live.insert(reinterpret_cast<std::uintptr_t>(hwnd));
  else
    g_live.erase(reinterpret_cast<std::uintptr_t>(hwnd));
}

bool IsLive(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_liveLock);
  return g_live.count(reinterpret_cast<std::uintptr_t>(hwnd)) != 0;
}

RECT ScreenRect(const Window* w) {
  RECT r = w->rect;
  for (const Window* p = w->parent; p; p = p->parent) OffsetRect(&r, p->rect.left, p->rect.top);
  return r;
}

bool EffectivelyVisible(const Window* w) {
  for (; w; w = w->parent)
    if (!(w->style & WS_VISIBLE) || w->minimized) return false;
  return true;
}

std::vector<Window*> TopLevels() { return g_top; }

Window* FirstInvalid(HWND filter) {
  if (filter) {
    Window* w = Find(filter);
    return (w && w->invalid && !w->destroying && EffectivelyVisible(w)) ? w : nullptr;
  }
  Window* found = nullptr;
  ForEachWindow([&](Window* w) {
    if (!found && w->invalid && !w->destroying && EffectivelyVisible(w)) found = w;
  });
  return found;
}

HWND HitTest(POINT pt) {
  for (Window* t : g_top) {
    if (t->destroying || !EffectivelyVisible(t)) continue;
    RECT r = ScreenRect(t);
    if (!PtInRect(&r, pt)) continue;
    if (t->style & WS_DISABLED) return nullptr;
    Window* w = t;
    for (bool descended = true; descended;) {
      descended = false;
      for (Window* c : w->children) {
        if (c->destroying || !(c->style & WS_VISIBLE)) continue;
        RECT cr = ScreenRect(c);
        if (!PtInRect(&cr, pt)) continue;
        if (c->style & WS_DISABLED) break;  // the enabled parent takes it
        w = c;
        descended = true;
        break;
      }
    }
    return ToHandle(w);
  }
  return nullptr;
}

HWND KeyTarget() {
  if (Find(g_focus)) return g_focus;
  if (Find(g_active)) return g_active;
  return nullptr;
}

HWND CaptureWindow() { return Find(g_capture) ? g_capture : nullptr; }

void SetCursor(POINT screen) { g_cursor = screen; }

HWND CreateWindowFor(CWnd* object, DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parentHwnd, UINT id, LPVOID param, bool dialog) {
  BindUiThreadOnce();
  InstallRemoteExecutor();
  Window* parentRec = nullptr;
  if (parentHwnd) {
    parentRec = Find(parentHwnd);
    if (!parentRec || parentRec->destroying) return nullptr;
  }
  if ((style & WS_CHILD) && !parentRec) return nullptr;
  if (object && object->m_hWnd) return nullptr;

  auto rec = std::make_unique<Window>();
  Window* w = rec.get();
  w->id = g_nextHandle;
  g_nextHandle += kHandleStep;
  if (dialog) {
    w->className = u"#32770";
  } else if (className && !IS_INTRESOURCE(className)) {
    w->className = className;
  }
  auto cls = Classes().find(w->className);
  w->wndClass = cls == Classes().end() ? nullptr : &cls->second;
  w->text = windowName ? windowName : u"";
  w->style = style;
  w->exStyle = exStyle;
  w->topmost = (exStyle & WS_EX_TOPMOST) != 0;
  w->isDialog = dialog;
  if (style & WS_CHILD) {
    w->parent = parentRec;
    w->ctrlId = id;
  } else if (parentRec) {
    w->owner = ToHandle(TopLevelOf(parentRec));
  }
  w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  w->object = object;
  w->logged = !w->parent || dialog;
  w->logClass = ComputeLogClass(object, w->className);
  HWND h = ToHandle(w);
  if (object) object->m_hWnd = h;
  g_windows[w->id] = std::move(rec);
  InsertTop(w);
  MarkLive(h, true);

  CREATESTRUCT cs{};
  cs.lpCreateParams = param;
  cs.hwndParent = parentHwnd;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  if (CallWindow(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    ::DestroyWindow(h);
    return nullptr;
  }
  if (!Find(h)) return nullptr;
  CallWindow(h, WM_SIZE, SIZE_RESTORED,
             MAKELPARAM(static_cast<WORD>(w->rect.right - w->rect.left), static_cast<WORD>(w->rect.bottom - w->rect.top)));
  if (!Find(h)) return nullptr;
  if (!w->parent) PublishTopLevel(w);
  if (EffectivelyVisible(w)) {
    InvalidateTree(w);
    UpdateVisibility(w);
    if (!w->parent) Activate(h);
  }
  return h;
}

LRESULT CallClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (w && w->wndClass && w->wndClass->proc) return w->wndClass->proc(hwnd, message, wParam, lParam);
  return ::DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT CallWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  if (w->object) return w->object->WindowProc(message, wParam, lParam);
  return CallClassProc(hwnd, message, wParam, lParam);
}

std::string ClassNameOf(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? w->logClass : std::string();
}

void PushModal(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_modalLock);
  g_modal.push_back(hwnd);
}

void PopModal(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_modalLock);
  g_modal.erase(std::remove(g_modal.begin(), g_modal.end(), hwnd), g_modal.end());
}

void DestroyAllWindows() {
  for (int guard = 0; guard < 1000 && !g_top.empty(); ++guard) ::DestroyWindow(ToHandle(g_top.back()));
}

void ResetWindowState() {
  DestroyAllWindows();
  g_focus = g_active = g_capture = nullptr;
  g_cursor = POINT{0, 0};
  std::lock_guard<std::mutex> lock(g_modalLock);
  g_modal.clear();
}

CWnd* WrapperFor(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (w->object) return w->object;
  w->wrapper = std::make_unique<CWnd>();
  w->wrapper->m_hWnd = hwnd;
  w->object = w->wrapper.get();
  return w->object;
}

bool IsWrapper(const Window* w) { return w->object && w->object == w->wrapper.get(); }

}  // namespace detail

using namespace detail;

// ---- host.h ----

void InitScreen(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  g_screen.Resize(width, height, kDesktopPixel);
  g_cx = width;
  g_cy = height;
  g_dpi = std::min(width, height) >= 480 ? 192 : 96;
  quilla::gdi::SetScreenDpi(g_dpi);
  g_generation.fetch_add(1);
  ExposeArea(ScreenBounds());
}

gdi::Surface& Screen() {
  if (g_screen.width == 0) g_screen.Resize(g_cx, g_cy, kDesktopPixel);
  return g_screen;
}

int ScreenDpi() { return g_dpi; }

std::uint64_t ScreenGeneration() { return g_generation.load(); }

void Rotate() {
  const int oldW = g_cx;
  const int oldH = g_cy;
  const RECT oldScreen{0, 0, oldW, oldH};
  g_screen.Resize(oldH, oldW, kDesktopPixel);
  g_cx = oldH;
  g_cy = oldW;
  g_dpi = std::min(oldW, oldH) >= 480 ? 192 : 96;
  const std::vector<Window*> tops = g_top;
  for (Window* t : tops) {
    if (!Find(ToHandle(t))) continue;
    if (EqualRect(&t->rect, &oldScreen)) {
      const RECT full{0, 0, oldH, oldW};
      t->rect = full;
    }
  }
  for (Window* t : tops) {
    if (!Find(ToHandle(t))) continue;
    CallWindow(ToHandle(t), WM_SIZE, SIZE_RESTORED,
               MAKELPARAM(static_cast<WORD>(t->rect.right - t->rect.left), static_cast<WORD>(t->rect.bottom - t->rect.top)));
  }
  for (Window* t : tops) {
    if (!Find(ToHandle(t))) continue;
    CallWindow(ToHandle(t), WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
  }
  ExposeArea(ScreenBounds());
}

std::vector<RECT> VisibleRegion(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || w->destroying || !EffectivelyVisible(w)) return {};
  RECT r = Intersect(ScreenRect(w), ScreenBounds());
  for (Window* a = w->parent; a; a = a->parent) r = Intersect(r, ScreenRect(a));
  if (RectEmpty(r)) return {};
  std::vector<RECT> region{r};
  for (Window* c : w->children)
    if (!c->destroying && (c->style & WS_VISIBLE)) Subtract(region, ScreenRect(c));
  for (Window* x = w; x && !region.empty(); x = x->parent) {
    for (Window* s : SiblingsOf(x)) {
      if (s == x) break;
      if (!s->destroying && EffectivelyVisible(s)) Subtract(region, ScreenRect(s));
    }
  }
  return region;
}

namespace detail {
namespace {

// No other window covers any of the window's part of the screen (its own children aside).
bool InFullView(Window* w) {
  const RECT r = Intersect(ScreenRect(w), ScreenBounds());
  if (RectEmpty(r)) return false;
  for (Window* x = w; x; x = x->parent) {
    for (Window* s : SiblingsOf(x)) {
      if (s == x) break;
      if (!s->destroying && EffectivelyVisible(s) && !RectEmpty(Intersect(ScreenRect(s), r))) return false;
    }
  }
  return true;
}

}  // namespace

// The device log's `window-painted CLASS`: a logged window has finished its first WM_PAINT with
// nothing over it, so that the screen shows it whole (its children paint themselves after it).
// Once per window; the splash and then the home screen, for instance, each log it when they
// first appear (the start-up benchmark times them by it).
LRESULT CallPaint(HWND hwnd) {
  Window* w = Find(hwnd);
  const std::uint64_t serial = w ? w->paintSerial : 0;
  const LRESULT result = CallWindow(hwnd, WM_PAINT, 0, 0);
  w = Find(hwnd);
  if (w && w->logged && !w->paintedInFull && w->paintSerial != serial && !w->destroying && EffectivelyVisible(w) &&
      InFullView(w)) {
    w->paintedInFull = true;
    quilla::device::Log("window-painted " + w->logClass);
  }
  return result;
}

}  // namespace detail

void PaintAll() {
  for (int guard = 0; guard < 10000; ++guard) {
    Window* w = FirstInvalid(nullptr);
    if (!w) return;
    HWND h = ToHandle(w);
    CallPaint(h);
    if (Window* again = Find(h); again && again == FirstInvalid(h)) {
      // A handler that never validates would repaint forever.
      again->invalid = false;
      again->erase = false;
    }
  }
}

void RegisterWindowClass(const WindowClassInfo& info) { Classes()[info.name] = info; }

void SetWindowData(HWND hwnd, void* data) {
  if (Window* w = Find(hwnd)) w->userData = data;
}

void* GetWindowData(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? w->userData : nullptr;
}

std::string LogClassName(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? w->logClass : std::string();
}

bool HasVisibleWindow(const std::string& logClass) {
  std::lock_guard<std::mutex> lock(g_visLock);
  return g_visibleClasses.count(logClass) != 0;
}

std::vector<std::string> DescribeWindows() {
  std::vector<std::string> lines;
  std::function<void(Window*, int)> describe = [&](Window* w, int depth) {
    RECT s = ScreenRect(w);
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    char handle[32];
    std::snprintf(handle, sizeof handle, "%#lx", static_cast<unsigned long>(w->id));
    // One window a line: line breaks of the text are written as "\n" and "\r".
    std::string text;
    for (char c : Utf16ToUtf8(w->text)) {
      if (c == '\n') text += "\\n";
      else if (c == '\r') text += "\\r";
      else text += c;
    }
    line += std::string("window ") + handle + " " + w->logClass + " \"" + text + "\" " +
            std::to_string(s.left) + "," + std::to_string(s.top) + " " + std::to_string(s.right - s.left) + "x" +
            std::to_string(s.bottom - s.top);
    line += EffectivelyVisible(w) ? " visible" : " hidden";
    if (w->style & WS_DISABLED) line += " disabled";
    if (w->ctrlId) line += " id=" + std::to_string(w->ctrlId);
    if (g_focus == ToHandle(w)) line += " focus";
    if (g_active == ToHandle(w)) line += " active";
    lines.push_back(line);
    for (Window* c : w->children) describe(c, depth + 1);
  };
  for (Window* t : g_top) describe(t, 0);
  return lines;
}

void RequestClose() {
  PostToUiThread([] {
    std::vector<HWND> modal;
    {
      std::lock_guard<std::mutex> lock(g_modalLock);
      modal = g_modal;
    }
    bool any = false;
    for (auto it = modal.rbegin(); it != modal.rend(); ++it) any = ::PostMessage(*it, WM_CLOSE, 0, 0) || any;
    if (CWnd* main = MainWindow(); main && main->m_hWnd) {
      bool listed = std::find(modal.begin(), modal.end(), main->m_hWnd) != modal.end();
      if (!listed) any = ::PostMessage(main->m_hWnd, WM_CLOSE, 0, 0) || any;
    }
    if (!any)
      for (Window* t : g_top) ::PostMessage(ToHandle(t), WM_CLOSE, 0, 0);
  });
}

void SetMainWindowQuery(CWnd* (*query)()) { g_mainQuery = query; }

CWnd* MainWindow() { return g_mainQuery ? g_mainQuery() : nullptr; }

std::string ResultName(int result) {
  static const char* const names[] = {"IDOK", "IDCANCEL", "IDABORT", "IDRETRY", "IDIGNORE", "IDYES", "IDNO"};
  if (result >= 1 && result <= 7) return names[result - 1];
  return std::to_string(result);
}

CWnd* WndFromHandle(HWND hwnd) { return CWnd::FromHandle(hwnd); }

}  // namespace quilla::win

using namespace quilla::win;
using namespace quilla::win::detail;

// ---- window_api.h ----

HWND CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, HINSTANCE, LPVOID param) {
  const UINT id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(idOrMenu));
  return CreateWindowFor(nullptr, exStyle, className, windowName, style, x, y, width, height, parent, id, param, false);
}

BOOL DestroyWindow(HWND hwnd) {
  if (IsRemoteHandle(hwnd)) return SendRemote(hwnd, 2, 0) ? TRUE : FALSE;
  Window* w = Find(hwnd);
  if (!w || w->destroying) return FALSE;
  // Owned popups go first.
  const std::vector<Window*> tops = g_top;
  for (Window* t : tops)
    if (Find(ToHandle(t)) && t->owner == hwnd) ::DestroyWindow(ToHandle(t));
  w = Find(hwnd);
  if (!w || w->destroying) return FALSE;
  const bool wasActive = g_active == hwnd;
  const bool wasVisible = EffectivelyVisible(w);
  const RECT area = ScreenRect(w);
  if (wasVisible) {
    w->style &= ~WS_VISIBLE;
    UpdateVisibility(w);
  }
  ForEachInTree(w, [](Window* x) { x->destroying = true; });
  if (g_capture && IsSelfOrDescendant(g_capture, w)) g_capture = nullptr;
  if (g_focus && IsSelfOrDescendant(g_focus, w)) g_focus = nullptr;
  // WM_DESTROY for the window, then its children; WM_NCDESTROY children first. The windows
  // still answer messages meanwhile.
  SendDestroy(w);
  w = FindAny(hwnd);
  if (!w) return TRUE;
  w->destroying = true;
  HWND next = wasActive ? NextActivationCandidate(w) : nullptr;
  NcDestroy(w);
  if (wasActive) {
    g_active = nullptr;
    if (next) Activate(next);
  }
  if (wasVisible) ExposeArea(area);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  if (!hwnd) return FALSE;
  if (IsRemoteHandle(hwnd)) return TRUE;
  return IsLive(hwnd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  Window* w = Find(hwnd);
  return (w && EffectivelyVisible(w)) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = Find(hwnd);
  return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  Window* w = Find(hwnd);
  return (w && w->minimized) ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  Window* p = Find(parent);
  Window* w = Find(hwnd);
  if (!p || !w) return FALSE;
  for (Window* x = w->parent; x; x = x->parent)
    if (x == p) return TRUE;
  return FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable)
    w->style &= ~WS_DISABLED;
  else
    w->style |= WS_DISABLED;
  if ((wasDisabled != 0) != (enable == 0)) {
    if (!enable && g_capture && IsSelfOrDescendant(g_capture, w)) g_capture = nullptr;
    CallWindow(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  }
  return wasDisabled;
}

BOOL ShowWindow(HWND hwnd, int cmd) {
  if (IsRemoteHandle(hwnd)) return SendRemote(hwnd, 1, cmd) ? TRUE : FALSE;
  Window* w = Find(hwnd);
  if (!w || w->destroying) return FALSE;
  const BOOL wasVisible = EffectivelyVisible(w) ? TRUE : FALSE;
  switch (cmd) {
    case SW_HIDE:
      Hide(w);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED: {
      const bool visible = EffectivelyVisible(w);
      const RECT area = ScreenRect(w);
      w->minimized = true;
      w->style |= WS_VISIBLE;
      if (visible) {
        ClearInvalidTree(w);
        UpdateVisibility(w);
        ExposeArea(area);
        if (!w->parent && g_active == hwnd) Activate(NextActivationCandidate(w));
      }
      break;
    }
    default: {
      const bool before = EffectivelyVisible(w);
      w->minimized = false;
      w->style |= WS_VISIBLE;
      if (!w->parent && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE) BringToTop(w);
      if (!before && EffectivelyVisible(w)) InvalidateTree(w);
      if (!w->parent) InvalidateTree(w);
      UpdateVisibility(w);
      if (!w->parent && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && !(w->style & WS_DISABLED)) Activate(hwnd);
      break;
    }
  }
  return wasVisible;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  ApplyRect(w, RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)}, repaint != FALSE);
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  if (!(flags & SWP_NOZORDER)) {
    Unlink(w);
    if (insertAfter == HWND_TOPMOST) {
      w->topmost = true;
      InsertTop(w);
    } else if (insertAfter == HWND_NOTOPMOST) {
      w->topmost = false;
      InsertTop(w);
    } else if (insertAfter == HWND_TOP) {
      InsertTop(w);
    } else if (insertAfter == HWND_BOTTOM) {
      InsertBottom(w);
    } else if (Window* a = Find(insertAfter); a && a != w && a->parent == w->parent) {
      InsertAfter(w, a);
    } else {
      InsertTop(w);
    }
    if (EffectivelyVisible(w)) InvalidateTree(w);
  }
  RECT r = w->rect;
  if (!(flags & SWP_NOMOVE)) {
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    r = RECT{x, y, x + width, y + height};
  }
  if (!(flags & SWP_NOSIZE)) r = RECT{r.left, r.top, r.left + std::max(cx, 0), r.top + std::max(cy, 0)};
  if (!EqualRect(&r, &w->rect)) ApplyRect(w, r, !(flags & SWP_NOREDRAW));
  if (flags & SWP_SHOWWINDOW) ::ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ::ShowWindow(hwnd, SW_HIDE);
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  Window* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = ScreenRect(w);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  Window* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  Window* w = Find(hwnd);
  if (!w || !point) return FALSE;
  RECT s = ScreenRect(w);
  point->x -= s.left;
  point->y -= s.top;
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  Window* w = Find(hwnd);
  if (!w || !point) return FALSE;
  RECT s = ScreenRect(w);
  point->x += s.left;
  point->y += s.top;
  return TRUE;
}

HWND GetParent(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (w->parent) return ToHandle(w->parent);
  return Find(w->owner) ? w->owner : nullptr;
}

HWND SetParent(HWND child, HWND newParent) {
  Window* c = Find(child);
  if (!c) return nullptr;
  // A child may be taken out of a tree that is being destroyed (during its parent's
  // WM_DESTROY, as a form hands the shared ticker back); a window that is itself being
  // destroyed on its own cannot move.
  if (c->destroying && !(c->parent && c->parent->destroying)) return nullptr;
  Window* np = nullptr;
  if (newParent) {
    np = Find(newParent);
    if (!np || np->destroying) return nullptr;
    for (Window* x = np; x; x = x->parent)
      if (x == c) return nullptr;  // would make a cycle
  }
  HWND old = c->parent ? ToHandle(c->parent) : nullptr;
  if (np == c->parent) return old ? old : child;
  const bool wasVisible = EffectivelyVisible(c);
  const RECT oldArea = ScreenRect(c);
  const bool wasTop = c->parent == nullptr;
  if (wasVisible) UpdateVisibility(c);
  Unlink(c);
  if (wasTop) UnpublishTopLevel(c);
  c->parent = np;
  c->owner = nullptr;
  if (!np || !np->destroying) ForEachInTree(c, [](Window* x) { x->destroying = false; });
  InsertTop(c);
  if (!np) PublishTopLevel(c);
  if (g_capture && !EffectivelyVisible(c) && IsSelfOrDescendant(g_capture, c)) g_capture = nullptr;
  if (wasVisible) ExposeArea(oldArea);
  if (EffectivelyVisible(c)) InvalidateTree(c);
  UpdateVisibility(c);
  return old;
}

LONG GetWindowLong(HWND hwnd, int index) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE:
      return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(w->exStyle);
    case GWL_ID:
      return static_cast<LONG>(w->ctrlId);
    case GWL_USERDATA:
      return w->userLong;
    default:
      return 0;
  }
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  const LONG old = GetWindowLong(hwnd, index);
  switch (index) {
    case GWL_STYLE: {
      const DWORD v = static_cast<DWORD>(value);
      const bool visibilityChanges = (v & WS_VISIBLE) != (w->style & WS_VISIBLE);
      const DWORD keep = w->style & WS_VISIBLE;
      w->style = (v & ~WS_VISIBLE) | keep;
      if (visibilityChanges) ::ShowWindow(hwnd, (v & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
      break;
    }
    case GWL_EXSTYLE:
      w->exStyle = static_cast<DWORD>(value);
      break;
    case GWL_ID:
      w->ctrlId = static_cast<UINT>(value);
      break;
    case GWL_USERDATA:
      w->userLong = value;
      break;
    default:
      break;
  }
  return old;
}

int GetDlgCtrlID(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? static_cast<int>(w->ctrlId) : 0;
}

HWND GetDlgItem(HWND dialog, int id) {
  Window* d = Find(dialog);
  if (!d) return nullptr;
  for (Window* c : d->children)
    if (!c->destroying && c->ctrlId == static_cast<UINT>(id)) return ToHandle(c);
  return nullptr;
}

BOOL SetWindowText(HWND hwnd, LPCWSTR text) {
  if (!Find(hwnd)) return FALSE;
  return static_cast<BOOL>(::SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")));
}

int GetWindowText(HWND hwnd, LPWSTR buffer, int maxCount) {
  if (!Find(hwnd) || !buffer || maxCount <= 0) return 0;
  return static_cast<int>(::SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
  if (!Find(hwnd)) return 0;
  return static_cast<int>(::SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

HWND WindowFromPoint(POINT screenPoint) { return HitTest(screenPoint); }

HWND SetFocus(HWND hwnd) {
  HWND prev = g_focus;
  if (hwnd && !Find(hwnd)) return nullptr;
  if (hwnd == prev) return prev;
  if (hwnd) {
    Window* top = TopLevelOf(Find(hwnd));
    if (ToHandle(top) != g_active) Activate(ToHandle(top));
    if (!Find(hwnd)) return prev;
  }
  prev = g_focus;
  if (hwnd == prev) return prev;
  g_focus = hwnd;
  if (Find(prev)) CallWindow(prev, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && g_focus == hwnd && Find(hwnd)) CallWindow(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(prev), 0);
  return prev;
}

HWND GetFocus() { return Find(g_focus) ? g_focus : nullptr; }

HWND SetCapture(HWND hwnd) {
  HWND prev = CaptureWindow();
  g_capture = Find(hwnd) ? hwnd : nullptr;
  return prev;
}

BOOL ReleaseCapture() {
  g_capture = nullptr;
  return TRUE;
}

HWND GetCapture() { return CaptureWindow(); }

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  *point = g_cursor;
  return TRUE;
}

BOOL SetForegroundWindow(HWND hwnd) {
  if (IsRemoteHandle(hwnd)) return SendRemote(hwnd, 0, 0) ? TRUE : FALSE;
  Window* w = Find(hwnd);
  if (!w || w->destroying) return FALSE;
  Window* top = TopLevelOf(w);
  BringToTop(top);
  if (EffectivelyVisible(top)) InvalidateTree(top);
  // A window disabled by a modal dialog hands the activation to that dialog (the topmost
  // enabled window it owns).
  Window* target = top;
  if (top->style & WS_DISABLED) {
    for (Window* t : g_top) {
      if (t == top || t->destroying || !EffectivelyVisible(t) || (t->style & WS_DISABLED)) continue;
      bool owned = false;
      for (Window* o = Find(t->owner); o && !owned; o = Find(o->owner)) owned = o == top;
      if (owned) {
        target = t;
        break;
      }
    }
  }
  Activate(ToHandle(target));
  return TRUE;
}

HWND GetForegroundWindow() { return Find(g_active) ? g_active : nullptr; }
HWND GetActiveWindow() { return GetForegroundWindow(); }

BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
  if (!hwnd) {
    ExposeArea(RECT{0, 0, g_screen.width, g_screen.height});
    return TRUE;
  }
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  Invalidate(w, rect, erase != FALSE);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, LPCRECT rect) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  if (!rect) {
    w->invalid = false;
    w->erase = false;
    return TRUE;
  }
  if (w->invalid && rect->left <= w->update.left && rect->top <= w->update.top && rect->right >= w->update.right &&
      rect->bottom >= w->update.bottom) {
    w->invalid = false;
    w->erase = false;
  }
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  if (w->invalid && EffectivelyVisible(w)) {
    CallPaint(hwnd);
    if (Window* again = Find(hwnd)) {
      if (again->invalid && again->paintClip.empty()) {
        again->invalid = false;
        again->erase = false;
      }
    }
  }
  return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  Window* w = Find(hwnd);
  if (!w || !ps) return nullptr;
  *ps = PAINTSTRUCT{};
  std::vector<RECT> clip;
  const RECT s = ScreenRect(w);
  if (w->invalid) {
    RECT update = w->update;
    OffsetRect(&update, s.left, s.top);
    for (const RECT& r : VisibleRegion(hwnd)) {
      RECT i = Intersect(r, update);
      if (!RectEmpty(i)) clip.push_back(i);
    }
    ps->rcPaint = w->update;
  }
  const bool erase = w->invalid && w->erase;
  ++w->paintSerial;
  w->invalid = false;
  w->erase = false;
  w->paintClip = clip;
  if (clip.empty()) w->paintClip.push_back(RECT{0, 0, 0, 0});
  HDC dc = quilla::gdi::CreateSurfaceDC(&Screen(), POINT{s.left, s.top}, clip);
  ps->hdc = dc;
  if (erase) {
    const LRESULT erased = ::SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ps->fErase = erased ? FALSE : TRUE;
  }
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (Window* w = Find(hwnd)) w->paintClip.clear();
  if (ps && ps->hdc) quilla::gdi::ReleaseSurfaceDC(ps->hdc);
  g_generation.fetch_add(1);
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  if (!hwnd) return quilla::gdi::CreateSurfaceDC(&Screen(), POINT{0, 0}, {ScreenBounds()});
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  const RECT s = ScreenRect(w);
  return quilla::gdi::CreateSurfaceDC(&Screen(), POINT{s.left, s.top}, VisibleRegion(hwnd));
}

HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

int ReleaseDC(HWND, HDC dc) {
  if (!dc) return 0;
  quilla::gdi::ReleaseSurfaceDC(dc);
  g_generation.fetch_add(1);
  return 1;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!Find(hwnd)) return 0;
  return CallWindow(hwnd, message, wParam, lParam);
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_SETTEXT:
      w->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
      if (!w->parent) PublishTopLevel(w);
      return TRUE;
    case WM_GETTEXT: {
      const int max = static_cast<int>(wParam);
      auto* buffer = reinterpret_cast<char16_t*>(lParam);
      if (!buffer || max <= 0) return 0;
      const int n = std::min(static_cast<int>(w->text.size()), max - 1);
      std::copy(w->text.begin(), w->text.begin() + n, buffer);
      buffer[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(static_cast<std::uintptr_t>(lParam))) Invalidate(w, nullptr, true);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->font);
    case WM_SETICON: {
      HICON& slot = w->icons[wParam == ICON_BIG ? 1 : 0];
      HICON prev = slot;
      slot = reinterpret_cast<HICON>(lParam);
      return reinterpret_cast<LRESULT>(prev);
    }
    case WM_GETICON:
      return reinterpret_cast<LRESULT>(w->icons[wParam == ICON_BIG ? 1 : 0]);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      if (!w->wndClass || !w->wndClass->background) return 0;
      std::vector<RECT> region = w->paintClip.empty() ? VisibleRegion(hwnd) : w->paintClip;
      FillRegion(region, ToPixel(*w->wndClass->background));
      return 1;
    }
    case WM_CLOSE:
      ::DestroyWindow(hwnd);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !w->minimized && !(g_focus && IsSelfOrDescendant(g_focus, w))) {
        HWND target = (w->savedFocus && IsSelfOrDescendant(w->savedFocus, w)) ? w->savedFocus : hwnd;
        ::SetFocus(target);
      }
      return 0;
    default:
      return 0;
  }
}

HICON LoadIcon(HINSTANCE, LPCWSTR name) {
  // Icons have no visible effect: a stable non-null handle per id.
  const std::uintptr_t id = reinterpret_cast<std::uintptr_t>(name) & 0xFFFF;
  return reinterpret_cast<HICON>(0x1C000 + id * 4);
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return g_cx;
    case SM_CYSCREEN:
      return g_cy;
    default:
      return 0;
  }
}
