// The static, the push button and the progress bar.
#include <algorithm>

#include "platform/controls/internal.h"

namespace quilla::controls {
namespace {

DWORD StyleOf(HWND h) { return static_cast<DWORD>(::GetWindowLong(h, GWL_STYLE)); }

std::u16string TextOf(HWND h) {
  const int n = ::GetWindowTextLength(h);
  std::u16string s(static_cast<size_t>(n) + 1, u'\0');
  s.resize(static_cast<size_t>(::GetWindowText(h, s.data(), n + 1)));
  return s;
}

// ---- Static ----

void PaintStatic(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(h, &ps);
  if (!dc) return;
  RECT r{};
  ::GetClientRect(h, &r);
  const DWORD style = StyleOf(h);
  const DWORD type = style & SS_TYPEMASK;
  if (type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT) {
    FillSolid(dc, r, type == SS_BLACKRECT ? kBlack : type == SS_GRAYRECT ? kShadow : kWhite);
  } else {
    HGDIOBJ oldFont = ::SelectObject(dc, FontOf(h));
    HBRUSH brush = AskColors(h, dc, WM_CTLCOLORSTATIC);
    if (brush)
      ::FillRect(dc, &r, brush);  // a null brush leaves what is underneath
    else
      FillSolid(dc, r, kWhite);
    if (style & WS_DISABLED) ::SetTextColor(dc, kShadow);
    UINT format = DT_NOPREFIX;
    if (type == SS_CENTER) format |= DT_CENTER;
    if (type == SS_RIGHT) format |= DT_RIGHT;
    format |= type == SS_LEFTNOWORDWRAP ? DT_SINGLELINE : DT_WORDBREAK;
    if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    const std::u16string text = TextOf(h);
    ::DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    ::SelectObject(dc, oldFont);
  }
  ::EndPaint(h, &ps);
}

// ---- Button ----

struct ButtonData : ControlData {
  bool pressed = false;   // drawn pushed in
  bool tracking = false;  // the pen went down on the button
  bool focused = false;
};

void PaintButton(HWND h, ButtonData& d) {
  const DWORD style = StyleOf(h);
  RECT r{};
  ::GetClientRect(h, &r);
  if ((style & BS_TYPEMASK) == BS_OWNERDRAW) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(h, &ps);
    if (HWND parent = ::GetParent(h); dc && parent) {
      DRAWITEMSTRUCT di{};
      di.CtlType = 4;  // ODT_BUTTON
      di.CtlID = static_cast<UINT>(::GetDlgCtrlID(h));
      di.itemAction = 1;  // ODA_DRAWENTIRE
      di.itemState = (d.pressed ? 1u : 0u) | (d.focused ? 0x10u : 0u) | ((style & WS_DISABLED) ? 4u : 0u);
      di.hwndItem = h;
      di.hDC = dc;
      di.rcItem = r;
      ::SendMessage(parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
    }
    ::EndPaint(h, &ps);
    return;
  }
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(h, &ps);
  if (!dc) return;
  HGDIOBJ oldFont = ::SelectObject(dc, FontOf(h));
  const bool disabled = (style & WS_DISABLED) != 0;
  const COLORREF face = d.pressed ? kBlack : kWhite;
  const COLORREF ink = disabled ? kShadow : d.pressed ? kWhite : kBlack;
  FillSolid(dc, r, face);
  FrameSolid(dc, r, disabled ? kShadow : kBlack);
  if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && r.right - r.left > 4 && r.bottom - r.top > 4) {
    RECT in = r;
    InflateRect(&in, -1, -1);
    FrameSolid(dc, in, disabled ? kShadow : kBlack);
  }
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ink);
  const std::u16string text = TextOf(h);
  RECT tr = r;
  InflateRect(&tr, -2, -1);
  ::DrawText(dc, text.c_str(), static_cast<int>(text.size()), &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc, oldFont);
  ::EndPaint(h, &ps);
}

bool Inside(HWND h, LPARAM lParam) {
  RECT r{};
  ::GetClientRect(h, &r);
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  return PtInRect(&r, p) != FALSE;
}

void SetPressed(HWND h, ButtonData& d, bool pressed) {
  if (d.pressed == pressed) return;
  d.pressed = pressed;
  ::InvalidateRect(h, nullptr, TRUE);
}

// ---- Progress bar ----

struct ProgressData : ControlData {
  int low = 0;
  int high = 100;
  int pos = 0;
  int step = 10;
  COLORREF bar = kHighlight;
  COLORREF background = kWhite;
};

int SetProgressPos(HWND h, ProgressData& d, long long pos) {
  const int old = d.pos;
  d.pos = static_cast<int>(std::clamp<long long>(pos, std::min(d.low, d.high), std::max(d.low, d.high)));
  if (d.pos != old) ::InvalidateRect(h, nullptr, TRUE);
  return old;
}

void SetProgressRange(HWND h, ProgressData& d, int low, int high) {
  d.low = low;
  d.high = high;
  SetProgressPos(h, d, d.pos);
  ::InvalidateRect(h, nullptr, TRUE);
}

void PaintProgress(HWND h, ProgressData& d) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(h, &ps);
  if (!dc) return;
  RECT r{};
  ::GetClientRect(h, &r);
  FillSolid(dc, r, d.background);
  FrameSolid(dc, r, kBlack);
  RECT in = r;
  InflateRect(&in, -1, -1);
  const long long span = static_cast<long long>(d.high) - d.low;
  const bool vertical = (StyleOf(h) & PBS_VERTICAL) != 0;
  const long long length = vertical ? in.bottom - in.top : in.right - in.left;
  const long long filled = span > 0 ? (static_cast<long long>(d.pos) - d.low) * length / span : 0;
  RECT fill = in;
  if (vertical)
    fill.top = in.bottom - static_cast<LONG>(filled);
  else
    fill.right = in.left + static_cast<LONG>(filled);
  if (filled > 0) {
    if (StyleOf(h) & PBS_SMOOTH) {
      FillSolid(dc, fill, d.bar);
    } else {
      // Blocks with a gap, as the segmented bar draws them.
      const int thick = vertical ? in.right - in.left : in.bottom - in.top;
      const int block = std::max(2, thick * 2 / 3);
      for (long long at = 0; at < filled; at += block + 2) {
        RECT b = fill;
        if (vertical) {
          b.bottom = in.bottom - static_cast<LONG>(at);
          b.top = std::max(fill.top, b.bottom - block);
        } else {
          b.left = in.left + static_cast<LONG>(at);
          b.right = std::min(fill.right, b.left + block);
        }
        FillSolid(dc, b, d.bar);
      }
    }
  }
  ::EndPaint(h, &ps);
}

}  // namespace

LRESULT StaticProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintStatic(h);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETTEXT: {
      const LRESULT r = ::DefWindowProc(h, message, wParam, lParam);
      ::InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_LBUTTONUP:
      if ((StyleOf(h) & SS_NOTIFY) && Inside(h, lParam)) NotifyParent(h, STN_CLICKED);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    default:
      return ::DefWindowProc(h, message, wParam, lParam);
  }
}

LRESULT ButtonProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  ButtonData* d = DataOf<ButtonData>(h);
  if (!d) return ::DefWindowProc(h, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      PaintButton(h, *d);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETTEXT: {
      const LRESULT r = ::DefWindowProc(h, message, wParam, lParam);
      ::InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_LBUTTONDOWN:
      ::SetFocus(h);
      if (!::IsWindow(h)) return 0;
      d->tracking = true;
      ::SetCapture(h);
      SetPressed(h, *d, true);
      return 0;
    case WM_MOUSEMOVE:
      if (d->tracking) SetPressed(h, *d, Inside(h, lParam));
      return 0;
    case WM_LBUTTONUP: {
      if (!d->tracking) return 0;
      d->tracking = false;
      if (::GetCapture() == h) ::ReleaseCapture();
      const bool clicked = Inside(h, lParam);
      SetPressed(h, *d, false);
      // The parent may destroy the button in its handler (a relayout): nothing follows.
      if (clicked) NotifyParent(h, BN_CLICKED);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) SetPressed(h, *d, true);
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && d->pressed) {
        SetPressed(h, *d, false);
        NotifyParent(h, BN_CLICKED);
      }
      return 0;
    case BM_CLICK:
      NotifyParent(h, BN_CLICKED);
      return 0;
    case BM_GETSTATE:
      return (d->pressed ? BST_PUSHED : 0) | (d->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      SetPressed(h, *d, wParam != 0);
      return 0;
    case BM_SETSTYLE:
      ::SetWindowLong(h, GWL_STYLE, static_cast<LONG>((StyleOf(h) & ~BS_TYPEMASK) | (wParam & BS_TYPEMASK)));
      if (lParam) ::InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      d->focused = message == WM_SETFOCUS;
      return 0;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      d->tracking = false;
      SetPressed(h, *d, false);
      return 0;
    case WM_ENABLE:
      ::InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_BUTTON | ((StyleOf(h) & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    default:
      return ::DefWindowProc(h, message, wParam, lParam);
  }
}

LRESULT ProgressProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  ProgressData* d = DataOf<ProgressData>(h);
  if (!d) return ::DefWindowProc(h, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      PaintProgress(h, *d);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case PBM_SETRANGE: {
      const LRESULT old = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(d->low), static_cast<WORD>(d->high)));
      SetProgressRange(h, *d, LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
      return old;
    }
    case PBM_SETRANGE32: {
      const LRESULT old = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(d->low), static_cast<WORD>(d->high)));
      SetProgressRange(h, *d, static_cast<int>(wParam), static_cast<int>(lParam));
      return old;
    }
    case PBM_GETRANGE:
      if (auto* range = reinterpret_cast<PBRANGE*>(lParam)) {
        range->iLow = d->low;
        range->iHigh = d->high;
      }
      return wParam ? d->low : d->high;
    case PBM_SETPOS:
      return SetProgressPos(h, *d, static_cast<int>(wParam));
    case PBM_DELTAPOS:
      return SetProgressPos(h, *d, static_cast<long long>(d->pos) + static_cast<int>(wParam));
    case PBM_SETSTEP: {
      const int old = d->step;
      d->step = static_cast<int>(wParam);
      return old;
    }
    case PBM_STEPIT: {
      // Stepping past the end wraps round to the start.
      long long next = static_cast<long long>(d->pos) + d->step;
      if (next > d->high) next = d->low + (next - d->high);
      return SetProgressPos(h, *d, next);
    }
    case PBM_GETPOS:
      return d->pos;
    case PBM_SETBARCOLOR: {
      const COLORREF old = d->bar;
      d->bar = static_cast<COLORREF>(lParam);
      ::InvalidateRect(h, nullptr, TRUE);
      return static_cast<LRESULT>(old);
    }
    case PBM_SETBKCOLOR: {
      const COLORREF old = d->background;
      d->background = static_cast<COLORREF>(lParam);
      ::InvalidateRect(h, nullptr, TRUE);
      return static_cast<LRESULT>(old);
    }
    default:
      return ::DefWindowProc(h, message, wParam, lParam);
  }
}

}  // namespace quilla::controls
