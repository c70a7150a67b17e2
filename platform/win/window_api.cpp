// The window calls of window_api.h: creation and destruction, visibility, geometry and
// z-order, parents, window longs and text, focus, capture, activation, invalidation and
// painting, DCs, sending and the default window procedure, metrics.
#include <algorithm>

#include "platform/win/window_tree.h"
#include "platform/win/wnd.h"

#include "platform/gdi/gdi.h"

using namespace quilla::win;
using namespace quilla::win::detail;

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
  const std::vector<Window*> tops = Tree().top;
  for (Window* t : tops)
    if (Find(ToHandle(t)) && t->owner == hwnd) ::DestroyWindow(ToHandle(t));
  w = Find(hwnd);
  if (!w || w->destroying) return FALSE;
  const bool wasActive = Tree().active == hwnd;
  const bool wasVisible = EffectivelyVisible(w);
  const RECT area = ScreenRect(w);
  if (wasVisible) {
    w->style &= ~WS_VISIBLE;
    UpdateVisibility(w);
  }
  ForEachInTree(w, [](Window* x) { x->destroying = true; });
  if (Tree().capture && IsSelfOrDescendant(Tree().capture, w)) Tree().capture = nullptr;
  if (Tree().focus && IsSelfOrDescendant(Tree().focus, w)) Tree().focus = nullptr;
  // WM_DESTROY for the window, then its children; WM_NCDESTROY children first. The windows
  // still answer messages meanwhile.
  SendDestroy(w);
  w = FindAny(hwnd);
  if (!w) return TRUE;
  w->destroying = true;
  HWND next = wasActive ? NextActivationCandidate(w) : nullptr;
  NcDestroy(w);
  if (wasActive) {
    Tree().active = nullptr;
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
    if (!enable && Tree().capture && IsSelfOrDescendant(Tree().capture, w)) Tree().capture = nullptr;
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
      if (visible) LeaveScreen(w, area);
      break;
    }
    default: {
      const bool before = EffectivelyVisible(w);
      const bool wasMinimized = w->minimized;
      w->minimized = false;
      w->style |= WS_VISIBLE;
      if (!w->parent && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE) BringToTop(w);
      if (!before && EffectivelyVisible(w)) InvalidateTree(w);
      if (!w->parent) InvalidateTree(w);
      UpdateVisibility(w);
      if (!w->parent && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && !(w->style & WS_DISABLED)) Activate(hwnd);
      // Made active while minimised (a second copy of the program brings it forward so), it
      // takes its focus back now that it is in view.
      if (wasMinimized && !w->parent && Tree().active == hwnd && EffectivelyVisible(w) &&
          !(Tree().focus && IsSelfOrDescendant(Tree().focus, w)))
        RestoreFocus(w);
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
  if (Tree().capture && !EffectivelyVisible(c) && IsSelfOrDescendant(Tree().capture, c)) Tree().capture = nullptr;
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
  HWND prev = Tree().focus;
  if (hwnd && !Find(hwnd)) return nullptr;
  if (hwnd == prev) return prev;
  if (hwnd) {
    Window* top = TopLevelOf(Find(hwnd));
    if (ToHandle(top) != Tree().active) Activate(ToHandle(top));
    if (!Find(hwnd)) return prev;
  }
  prev = Tree().focus;
  if (hwnd == prev) return prev;
  Tree().focus = hwnd;
  if (Find(prev)) CallWindow(prev, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && Tree().focus == hwnd && Find(hwnd)) CallWindow(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(prev), 0);
  return prev;
}

HWND GetFocus() { return Find(Tree().focus) ? Tree().focus : nullptr; }

HWND SetCapture(HWND hwnd) {
  HWND prev = CaptureWindow();
  Tree().capture = Find(hwnd) ? hwnd : nullptr;
  return prev;
}

BOOL ReleaseCapture() {
  Tree().capture = nullptr;
  return TRUE;
}

HWND GetCapture() { return CaptureWindow(); }

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  *point = Tree().cursor;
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
    for (Window* t : Tree().top) {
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

HWND GetForegroundWindow() { return Find(Tree().active) ? Tree().active : nullptr; }
HWND GetActiveWindow() { return GetForegroundWindow(); }

BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
  if (!hwnd) {
    ExposeArea(RECT{0, 0, Tree().screen.width, Tree().screen.height});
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
  Tree().generation.fetch_add(1);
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
  Tree().generation.fetch_add(1);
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
      if (LOWORD(wParam) != WA_INACTIVE && !w->minimized && !(Tree().focus && IsSelfOrDescendant(Tree().focus, w)))
        RestoreFocus(w);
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
      return Tree().cx;
    case SM_CYSCREEN:
      return Tree().cy;
    default:
      return 0;
  }
}
