// The window tree: creation and destruction, geometry, z-order, visibility, visible regions
// and painting onto the screen surface, focus, activation, capture and hit testing.
#include "platform/win/window_tree.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "platform/device.h"
#include "platform/unicode.h"
#include "platform/win/wnd.h"

namespace quilla::win::detail {
namespace {

using quilla::unicode::Utf16ToUtf8;

constexpr std::uintptr_t kHandleStep = 4;
constexpr COLORREF kDialogBackground = RGB(255, 255, 255);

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

}  // namespace

TreeState& Tree() {
  static auto& state = *new TreeState();
  return state;
}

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

RECT ScreenBounds() { return RECT{0, 0, Tree().screen.width, Tree().screen.height}; }

Window* TopLevelOf(Window* w) {
  while (w && w->parent) w = w->parent;
  return w;
}

bool IsSelfOrDescendant(HWND h, const Window* root) {
  for (Window* w = Find(h); w; w = w->parent)
    if (w == root) return true;
  return false;
}

std::vector<Window*>& SiblingsOf(Window* w) { return w->parent ? w->parent->children : Tree().top; }

void Unlink(Window* w) {
  auto& list = SiblingsOf(w);
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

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


std::uint32_t ToPixel(COLORREF c) {
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) |
         GetBValue(c);
}

void FillRegion(const std::vector<RECT>& region, std::uint32_t pixel) {
  for (const RECT& raw : region) {
    RECT r = Intersect(raw, ScreenBounds());
    for (int y = r.top; y < r.bottom; ++y) {
      std::uint32_t* row = Tree().screen.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Tree().screen.width);
      std::fill(row + r.left, row + r.right, pixel);
    }
  }
  Tree().generation.fetch_add(1);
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

// The program has top-level windows, none of them in view.
bool ProgramOutOfView() {
  bool any = false;
  for (const Window* t : Tree().top) {
    if (t->destroying) continue;
    if (EffectivelyVisible(t)) return false;
    any = true;
  }
  return any;
}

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
  for (Window* t : Tree().top)
    if (EffectivelyVisible(t) && !t->destroying) Subtract(desktop, ScreenRect(t));
  FillRegion(desktop, kDesktopPixel);
  if (Tree().desktop.paint && ProgramOutOfView()) {
    Tree().desktopShown = true;
    Tree().desktop.paint();
    Tree().generation.fetch_add(1);
  }
}

// A window has come into view over the desktop: the rest of the screen is bare again.
void CoverDesktop() {
  if (!Tree().desktopShown || ProgramOutOfView()) return;
  Tree().desktopShown = false;
  std::vector<RECT> bare{ScreenBounds()};
  for (Window* t : Tree().top)
    if (EffectivelyVisible(t) && !t->destroying) Subtract(bare, ScreenRect(t));
  FillRegion(bare, kDesktopPixel);
}

void UpdateVisibility(Window* root) {
  ForEachInTree(root, [](Window* w) {
    if (!w->logged) return;
    const bool visible = EffectivelyVisible(w) && !w->destroying;
    if (visible == w->visibleNow) return;
    w->visibleNow = visible;
    {
      std::lock_guard<std::mutex> lock(Tree().visLock);
      if (visible) {
        Tree().visibleClasses.insert(w->logClass);
      } else {
        auto it = Tree().visibleClasses.find(w->logClass);
        if (it != Tree().visibleClasses.end()) Tree().visibleClasses.erase(it);
      }
    }
    if (visible && !w->shownOnce) {
      w->shownOnce = true;
      quilla::device::Log("window-shown " + w->logClass + " \"" + Utf16ToUtf8(w->text) + "\"");
    }
  });
  CoverDesktop();
}


HWND NextActivationCandidate(Window* leaving) {
  if (leaving && leaving->owner) {
    Window* o = Find(leaving->owner);
    if (o && !o->destroying && EffectivelyVisible(o) && !(o->style & WS_DISABLED)) return ToHandle(o);
  }
  for (Window* t : Tree().top) {
    if (t == leaving || t->destroying || !EffectivelyVisible(t) || (t->style & WS_DISABLED)) continue;
    return ToHandle(t);
  }
  return nullptr;
}

void Activate(HWND hwnd) {
  if (hwnd == Tree().active) return;
  HWND prev = Tree().active;
  Tree().active = hwnd;
  if (Window* p = Find(prev)) {
    if (Tree().focus && IsSelfOrDescendant(Tree().focus, p)) p->savedFocus = Tree().focus;
    CallWindow(prev, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
  }
  if (Find(hwnd)) CallWindow(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(prev));
}

void BringToTop(Window* w) {
  Unlink(w);
  InsertTop(w);
  if (!w->parent) {
    // Owned popups stay above their owner.
    const std::vector<Window*> tops = Tree().top;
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
  LeaveScreen(w, area);
}

void LeaveScreen(Window* w, const RECT& area) {
  ClearInvalidTree(w);
  UpdateVisibility(w);
  ExposeArea(area);
  if (!w->parent && Tree().active == ToHandle(w)) Activate(NextActivationCandidate(w));
  if (Tree().capture && IsSelfOrDescendant(Tree().capture, w)) Tree().capture = nullptr;
  // The focus leaves a top-level window out of view even when no other window took the
  // activation.
  if (!w->parent && Tree().focus && IsSelfOrDescendant(Tree().focus, w)) ::SetFocus(nullptr);
}

void RestoreFocus(Window* w) {
  const HWND h = ToHandle(w);
  ::SetFocus((w->savedFocus && IsSelfOrDescendant(w->savedFocus, w)) ? w->savedFocus : h);
}

void NcDestroy(Window* w) {
  const std::vector<Window*> children = w->children;
  for (Window* c : children) NcDestroy(c);
  HWND h = ToHandle(w);
  RemoveTimersOf(h);
  CallWindow(h, WM_NCDESTROY, 0, 0);
  if (w->logged) {
    if (w->visibleNow) {
      std::lock_guard<std::mutex> lock(Tree().visLock);
      auto it = Tree().visibleClasses.find(w->logClass);
      if (it != Tree().visibleClasses.end()) Tree().visibleClasses.erase(it);
      w->visibleNow = false;
    }
    quilla::device::Log("window-destroyed " + w->logClass);
  }
  if (!w->parent) UnpublishTopLevel(w);
  Unlink(w);
  for (Window* t : Tree().top)
    if (t->owner == h) t->owner = nullptr;
  MarkLive(h, false);
  if (Tree().focus == h) Tree().focus = nullptr;
  if (Tree().active == h) Tree().active = nullptr;
  if (Tree().capture == h) Tree().capture = nullptr;
  auto node = Tree().windows.extract(w->id);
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

HWND ToHandle(const Window* w) { return w ? reinterpret_cast<HWND>(w->id) : nullptr; }

Window* FindAny(HWND hwnd) {
  auto it = Tree().windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
  return it == Tree().windows.end() ? nullptr : it->second.get();
}

Window* Find(HWND hwnd) { return hwnd ? FindAny(hwnd) : nullptr; }

void MarkLive(HWND hwnd, bool live) {
  std::lock_guard<std::mutex> lock(Tree().liveLock);
  if (live)
    Tree().live.insert(reinterpret_cast<std::uintptr_t>(hwnd));
  else
    Tree().live.erase(reinterpret_cast<std::uintptr_t>(hwnd));
}

bool IsLive(HWND hwnd) {
  std::lock_guard<std::mutex> lock(Tree().liveLock);
  return Tree().live.count(reinterpret_cast<std::uintptr_t>(hwnd)) != 0;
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

std::vector<Window*> TopLevels() { return Tree().top; }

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
  for (Window* t : Tree().top) {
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

// Keys go to the focus window, else to the active window, as long as it is in view.
HWND KeyTarget() {
  for (HWND h : {Tree().focus, Tree().active}) {
    const Window* w = Find(h);
    if (w && !w->destroying && EffectivelyVisible(w)) return h;
  }
  return nullptr;
}

HWND CaptureWindow() { return Find(Tree().capture) ? Tree().capture : nullptr; }

void SetCursor(POINT screen) { Tree().cursor = screen; }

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
  w->id = Tree().nextHandle;
  Tree().nextHandle += kHandleStep;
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
  Tree().windows[w->id] = std::move(rec);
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
  std::lock_guard<std::mutex> lock(Tree().modalLock);
  Tree().modal.push_back(hwnd);
}

void PopModal(HWND hwnd) {
  std::lock_guard<std::mutex> lock(Tree().modalLock);
  Tree().modal.erase(std::remove(Tree().modal.begin(), Tree().modal.end(), hwnd), Tree().modal.end());
}

void DestroyAllWindows() {
  for (int guard = 0; guard < 1000 && !Tree().top.empty(); ++guard) ::DestroyWindow(ToHandle(Tree().top.back()));
}

void TreeState::Reset() {
  focus = active = capture = nullptr;
  desktop = Desktop{};
  desktopShown = false;
  cursor = POINT{0, 0};
  std::lock_guard<std::mutex> lock(modalLock);
  modal.clear();
}

void ResetWindowState() {
  DestroyAllWindows();
  Tree().Reset();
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


}  // namespace quilla::win::detail
