// The scroll bar control: arrows, trough and thumb; taps give the parent WM_VSCROLL or
// WM_HSCROLL with the SB_* codes and the bar's handle.
#include <algorithm>

#include "platform/controls/internal.h"

namespace quilla::controls {
namespace {

enum class Part { None, LineUp, PageUp, Thumb, PageDown, LineDown };

struct ScrollData : ControlData {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  Part pressed = Part::None;
  int grabOffset = 0;  // pen to thumb start while dragging
};

bool IsVertical(HWND h) { return (::GetWindowLong(h, GWL_STYLE) & SBS_VERT) != 0; }

// The positions the thumb can take: min .. max - page + 1 with a page.
int MaxPos(const ScrollData& d) {
  const long long top = d.page ? static_cast<long long>(d.max) - static_cast<long long>(d.page) + 1 : d.max;
  return static_cast<int>(std::max<long long>(d.min, top));
}

struct Geometry {
  int length = 0;  // along the bar
  int arrow = 0;
  int thumbStart = 0;
  int thumbSize = 0;
};

Geometry Measure(HWND h, const ScrollData& d, int pos) {
  RECT r{};
  ::GetClientRect(h, &r);
  Geometry g;
  const bool vertical = IsVertical(h);
  g.length = vertical ? r.bottom - r.top : r.right - r.left;
  const int thick = vertical ? r.right - r.left : r.bottom - r.top;
  g.arrow = std::min(thick, g.length / 2);
  const int trough = std::max(0, g.length - 2 * g.arrow);
  const long long span = static_cast<long long>(d.max) - d.min + 1;
  if (d.page && span > 0)
    g.thumbSize = static_cast<int>(std::min<long long>(trough, static_cast<long long>(trough) * d.page / span));
  else
    g.thumbSize = std::min(trough, g.arrow);
  g.thumbSize = std::min(trough, std::max(g.thumbSize, std::min(trough, 8)));
  const long long range = static_cast<long long>(MaxPos(d)) - d.min;
  const int room = trough - g.thumbSize;
  g.thumbStart = g.arrow + (range > 0 ? static_cast<int>((static_cast<long long>(pos) - d.min) * room / range) : 0);
  return g;
}

Part HitPart(HWND h, const ScrollData& d, int at) {
  const Geometry g = Measure(h, d, d.pos);
  if (at < 0 || at >= g.length) return Part::None;
  if (at < g.arrow) return Part::LineUp;
  if (at >= g.length - g.arrow) return Part::LineDown;
  if (at < g.thumbStart) return Part::PageUp;
  if (at >= g.thumbStart + g.thumbSize) return Part::PageDown;
  return Part::Thumb;
}

int PosFromThumb(HWND h, const ScrollData& d, int thumbStart) {
  const Geometry g = Measure(h, d, d.min);
  const int room = std::max(0, g.length - 2 * g.arrow - g.thumbSize);
  const long long range = static_cast<long long>(MaxPos(d)) - d.min;
  if (room <= 0 || range <= 0) return d.min;
  const long long offset = std::clamp<long long>(thumbStart - g.arrow, 0, room);
  return static_cast<int>(d.min + (offset * range + room / 2) / room);
}

void Notify(HWND h, UINT code, int pos) {
  HWND parent = ::GetParent(h);
  if (!parent) return;
  ::SendMessage(parent, IsVertical(h) ? WM_VSCROLL : WM_HSCROLL,
                MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(h));
}

int SetPos(HWND h, ScrollData& d, int pos, bool redraw) {
  const int old = d.pos;
  d.pos = std::clamp(pos, d.min, MaxPos(d));
  if (redraw && d.pos != old) ::InvalidateRect(h, nullptr, TRUE);
  return old;
}

void Paint(HWND h, ScrollData& d) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(h, &ps);
  if (!dc) return;
  RECT r{};
  ::GetClientRect(h, &r);
  const bool vertical = IsVertical(h);
  const int pos = d.pressed == Part::Thumb ? d.trackPos : d.pos;
  const Geometry g = Measure(h, d, pos);
  auto along = [&](int from, int to) {
    return vertical ? RECT{r.left, r.top + from, r.right, r.top + to} : RECT{r.left + from, r.top, r.left + to, r.bottom};
  };
  FillSolid(dc, r, kFace);
  const bool active = MaxPos(d) > d.min;
  const COLORREF ink = active && ::IsWindowEnabled(h) ? kBlack : kShadow;
  const RECT up = along(0, g.arrow);
  const RECT down = along(g.length - g.arrow, g.length);
  FillSolid(dc, up, d.pressed == Part::LineUp ? kBlack : kWhite);
  FrameSolid(dc, up, kBlack);
  DrawArrow(dc, up, vertical ? 0 : 2, d.pressed == Part::LineUp ? kWhite : ink);
  FillSolid(dc, down, d.pressed == Part::LineDown ? kBlack : kWhite);
  FrameSolid(dc, down, kBlack);
  DrawArrow(dc, down, vertical ? 1 : 3, d.pressed == Part::LineDown ? kWhite : ink);
  if (active && g.thumbSize > 0) {
    const RECT thumb = along(g.thumbStart, g.thumbStart + g.thumbSize);
    FillSolid(dc, thumb, kWhite);
    FrameSolid(dc, thumb, kBlack);
  }
  ::EndPaint(h, &ps);
}

int Along(HWND h, LPARAM lParam) { return IsVertical(h) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam); }

}  // namespace

LRESULT ScrollBarProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  ScrollData* d = DataOf<ScrollData>(h);
  if (!d) return ::DefWindowProc(h, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      Paint(h, *d);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN: {
      if (MaxPos(*d) <= d->min) return 0;
      const int at = Along(h, lParam);
      const Part part = HitPart(h, *d, at);
      if (part == Part::None) return 0;
      d->pressed = part;
      ::SetCapture(h);
      ::InvalidateRect(h, nullptr, TRUE);
      switch (part) {
        case Part::LineUp: Notify(h, SB_LINEUP, 0); break;
        case Part::LineDown: Notify(h, SB_LINEDOWN, 0); break;
        case Part::PageUp: Notify(h, SB_PAGEUP, 0); break;
        case Part::PageDown: Notify(h, SB_PAGEDOWN, 0); break;
        case Part::Thumb:
          d->grabOffset = at - Measure(h, *d, d->pos).thumbStart;
          d->trackPos = d->pos;
          Notify(h, SB_THUMBTRACK, d->trackPos);
          break;
        case Part::None: break;
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (d->pressed == Part::Thumb) {
        const int next = PosFromThumb(h, *d, Along(h, lParam) - d->grabOffset);
        if (next != d->trackPos) {
          d->trackPos = next;
          ::InvalidateRect(h, nullptr, TRUE);
          Notify(h, SB_THUMBTRACK, next);
        }
      }
      return 0;
    case WM_LBUTTONUP: {
      if (d->pressed == Part::None) return 0;
      const Part part = d->pressed;
      d->pressed = Part::None;
      if (::GetCapture() == h) ::ReleaseCapture();
      ::InvalidateRect(h, nullptr, TRUE);
      if (part == Part::Thumb) Notify(h, SB_THUMBPOSITION, d->trackPos);
      if (::IsWindow(h)) Notify(h, SB_ENDSCROLL, 0);
      return 0;
    }
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      d->pressed = Part::None;
      ::InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_KEYDOWN:
      switch (static_cast<UINT>(wParam)) {
        case VK_UP:
        case VK_LEFT: Notify(h, SB_LINEUP, 0); break;
        case VK_DOWN:
        case VK_RIGHT: Notify(h, SB_LINEDOWN, 0); break;
        default: break;
      }
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case SBM_SETPOS:
      return SetPos(h, *d, static_cast<int>(wParam), lParam != 0);
    case SBM_GETPOS:
      return d->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
      d->min = static_cast<int>(wParam);
      d->max = std::max(d->min, static_cast<int>(lParam));
      SetPos(h, *d, d->pos, false);
      ::InvalidateRect(h, nullptr, TRUE);
      return d->pos;
    case SBM_GETRANGE:
      if (wParam) *reinterpret_cast<int*>(wParam) = d->min;
      if (lParam) *reinterpret_cast<int*>(lParam) = d->max;
      return 0;
    case SBM_SETSCROLLINFO: {
      const auto* si = reinterpret_cast<const SCROLLINFO*>(lParam);
      if (!si) return d->pos;
      if (si->fMask & SIF_RANGE) {
        d->min = si->nMin;
        d->max = std::max(si->nMin, si->nMax);
      }
      if (si->fMask & SIF_PAGE) d->page = si->nPage;
      if (si->fMask & SIF_POS) d->pos = si->nPos;
      SetPos(h, *d, d->pos, false);
      if (wParam) ::InvalidateRect(h, nullptr, TRUE);
      return d->pos;
    }
    case SBM_GETSCROLLINFO: {
      auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
      if (!si) return FALSE;
      if (si->fMask & SIF_RANGE) {
        si->nMin = d->min;
        si->nMax = d->max;
      }
      if (si->fMask & SIF_PAGE) si->nPage = d->page;
      if (si->fMask & SIF_POS) si->nPos = d->pos;
      if (si->fMask & SIF_TRACKPOS) si->nTrackPos = d->pressed == Part::Thumb ? d->trackPos : d->pos;
      return TRUE;
    }
    default:
      return ::DefWindowProc(h, message, wParam, lParam);
  }
}

}  // namespace quilla::controls

using namespace quilla::controls;

namespace {
// The scroll bar a call means: the control itself (SB_CTL) or the window's own vertical bar.
HWND BarFor(HWND hwnd, int bar) {
  if (bar == SB_CTL) return hwnd;
  return hwnd;  // a window's own bar answers the SBM_* messages itself
}
}  // namespace

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  return static_cast<int>(::SendMessage(BarFor(hwnd, bar), SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
}

int GetScrollPos(HWND hwnd, int bar) { return static_cast<int>(::SendMessage(BarFor(hwnd, bar), SBM_GETPOS, 0, 0)); }

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  if (!::IsWindow(hwnd)) return FALSE;
  ::SendMessage(BarFor(hwnd, bar), redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(minPos), maxPos);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
  if (!::IsWindow(hwnd)) return FALSE;
  ::SendMessage(BarFor(hwnd, bar), SBM_GETRANGE, reinterpret_cast<WPARAM>(minPos), reinterpret_cast<LPARAM>(maxPos));
  return TRUE;
}

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
  return static_cast<int>(
      ::SendMessage(BarFor(hwnd, bar), SBM_SETSCROLLINFO, static_cast<WPARAM>(redraw), reinterpret_cast<LPARAM>(info)));
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  return static_cast<BOOL>(::SendMessage(BarFor(hwnd, bar), SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
}
