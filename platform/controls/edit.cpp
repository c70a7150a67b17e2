// The edit control: single and multi-line text with caret and selection, password masking,
// digits-only input, a text limit for typing, read-only text, scrolling, and line breaking
// exactly as DrawText breaks with DT_WORDBREAK.
#include <algorithm>
#include <cstring>

#include "platform/controls/internal.h"

namespace quilla::controls {
namespace {

constexpr UINT kDefaultLimit = 30000;
constexpr UINT kMaxLimit = 0x7FFFFFFE;

struct Line {
  int start;
  int length;
};

// The last line breaking and what it was made from (a long text is asked for its lines one by
// one).
struct LineCache {
  std::u16string text;
  int width = -1;
  LOGFONT font{};  // by value: a font handle may be reused once its font is deleted
  DWORD style = 0;
  std::vector<Line> lines;
};

struct EditData : ControlData {
  std::u16string text;
  int anchor = 0;
  int caret = 0;
  UINT limit = kDefaultLimit;
  int marginLeft = 1;
  int marginRight = 1;
  int scrollX = 0;
  int topLine = 0;
  bool focused = false;
  bool modified = false;
  bool dragging = false;
  char16_t passwordChar = u'*';
  HWND vbar = nullptr;
  bool started = false;
  mutable LineCache cache;
};

DWORD StyleOf(HWND h) { return static_cast<DWORD>(::GetWindowLong(h, GWL_STYLE)); }
bool IsMulti(HWND h) { return (StyleOf(h) & ES_MULTILINE) != 0; }

int BarWidth() { return Scaled(13); }

// The client area the text occupies (inside the frame and beside the scroll bar), without the
// margins.
RECT TextArea(HWND h) {
  RECT r{};
  ::GetClientRect(h, &r);
  const DWORD style = StyleOf(h);
  const bool framed = (style & WS_BORDER) || (::GetWindowLong(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  if (framed) InflateRect(&r, -1, -1);
  if ((style & WS_VSCROLL) && (style & ES_MULTILINE)) r.right = std::max(r.left, r.right - BarWidth());
  return r;
}

int WrapWidth(HWND h, const EditData& d) {
  const RECT a = TextArea(h);
  return std::max(0, static_cast<int>(a.right - a.left) - d.marginLeft - d.marginRight);
}

std::u16string Shown(HWND h, const EditData& d) {
  if ((StyleOf(h) & ES_PASSWORD) && !IsMulti(h)) return std::u16string(d.text.size(), d.passwordChar);
  return d.text;
}

// The lines as the control shows them: DrawText's breaking for a wrapping multi-line edit; a
// text that ends with a line end has an empty last line, and an empty text has one line.
std::vector<Line> Lines(HWND h, const EditData& d) {
  std::vector<Line> lines;
  if (!IsMulti(h)) {
    lines.push_back({0, static_cast<int>(d.text.size())});
    return lines;
  }
  const HFONT font = FontOf(h);
  LOGFONT logFont{};
  ::GetObject(font, sizeof logFont, &logFont);
  const int width = WrapWidth(h, d);
  const DWORD style = StyleOf(h);
  LineCache& c = d.cache;
  if (c.width == width && std::memcmp(&c.font, &logFont, sizeof logFont) == 0 && c.style == style && c.text == d.text)
    return c.lines;
  MeasureDC m(font);
  const bool wrap = !(style & ES_AUTOHSCROLL);
  for (const quilla::gdi::TextLine& l : quilla::gdi::LayoutText(m.dc(), d.text, width, wrap, false))
    lines.push_back({l.start, l.length});
  const int n = static_cast<int>(d.text.size());
  if (lines.empty() || (n > 0 && (d.text[n - 1] == u'\n' || d.text[n - 1] == u'\r'))) lines.push_back({n, 0});
  c.text = d.text;
  c.width = width;
  c.font = logFont;
  c.style = style;
  c.lines = lines;
  return lines;
}

int LineOf(const std::vector<Line>& lines, int pos) {
  int found = 0;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i)
    if (lines[i].start <= pos) found = i;
  return found;
}

int LineHeightOf(HWND h) {
  MeasureDC m(FontOf(h));
  return std::max(1, quilla::gdi::LineHeight(m.dc()));
}

int VisibleLines(HWND h) {
  const RECT a = TextArea(h);
  return std::max(1, static_cast<int>(a.bottom - a.top) / LineHeightOf(h));
}

void UpdateBar(HWND h, EditData& d) {
  if (!d.vbar) return;
  const int count = static_cast<int>(Lines(h, d).size());
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, count - 1),
                static_cast<UINT>(VisibleLines(h)), d.topLine, 0};
  ::SendMessage(d.vbar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
}

void ClampTop(HWND h, EditData& d) {
  const int count = static_cast<int>(Lines(h, d).size());
  d.topLine = std::clamp(d.topLine, 0, std::max(0, count - VisibleLines(h)));
}

void ScrollToCaret(HWND h, EditData& d) {
  if (IsMulti(h)) {
    const int line = LineOf(Lines(h, d), d.caret);
    const int visible = VisibleLines(h);
    if (line < d.topLine) d.topLine = line;
    if (line >= d.topLine + visible) d.topLine = line - visible + 1;
    ClampTop(h, d);
    UpdateBar(h, d);
    return;
  }
  MeasureDC m(FontOf(h));
  const std::u16string shown = Shown(h, d);
  const int x = m.Width(std::u16string_view(shown).substr(0, static_cast<size_t>(d.caret)));
  const int width = WrapWidth(h, d);
  if (x - d.scrollX > width) d.scrollX = x - width;
  if (x < d.scrollX) d.scrollX = std::max(0, x - width / 3);
  if (d.scrollX > 0 && m.Width(shown) - d.scrollX < width) d.scrollX = std::max(0, m.Width(shown) - width);
}

void Changed(HWND h, EditData& d) {
  d.modified = true;
  ScrollToCaret(h, d);
  ::InvalidateRect(h, nullptr, TRUE);
  NotifyParent(h, EN_CHANGE);  // the parent may destroy the edit: nothing follows
}

void Select(HWND h, EditData& d, int start, int end) {
  const int n = static_cast<int>(d.text.size());
  if (start < 0) {
    d.anchor = d.caret = std::clamp(end < 0 ? d.caret : end, 0, n);
  } else {
    d.anchor = std::clamp(start, 0, n);
    d.caret = end < 0 ? n : std::clamp(end, 0, n);
  }
  ::InvalidateRect(h, nullptr, TRUE);
}

// Replaces the selection with s; false when the text limit refuses it (typing only).
bool Replace(HWND h, EditData& d, std::u16string_view s, bool typed) {
  const int lo = std::min(d.anchor, d.caret);
  const int hi = std::max(d.anchor, d.caret);
  if (typed && d.text.size() - static_cast<size_t>(hi - lo) + s.size() > d.limit) return false;
  if (typed && !IsMulti(h) && !(StyleOf(h) & ES_AUTOHSCROLL)) {
    std::u16string next = d.text;
    next.replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), s);
    EditData probe = d;
    probe.text = next;
    MeasureDC m(FontOf(h));
    if (m.Width(Shown(h, probe)) > WrapWidth(h, d)) return false;
  }
  d.text.replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), s);
  d.anchor = d.caret = lo + static_cast<int>(s.size());
  return true;
}

void OnChar(HWND h, EditData& d, char16_t ch) {
  const DWORD style = StyleOf(h);
  if (style & ES_READONLY) return;
  if (ch == u'\b') {
    if (d.anchor == d.caret) {
      if (d.caret == 0) return;
      int from = d.caret - 1;
      if (from > 0 && d.text[from] == u'\n' && d.text[from - 1] == u'\r') --from;
      d.anchor = from;
    }
    Replace(h, d, u"", false);
    Changed(h, d);
    return;
  }
  if (ch == u'\r' || ch == u'\n') {
    if (!(style & ES_MULTILINE)) return;
    if (Replace(h, d, u"\r\n", true)) Changed(h, d);
    return;
  }
  if (ch < 0x20) return;
  if ((style & ES_NUMBER) && (ch < u'0' || ch > u'9')) return;
  if ((style & ES_UPPERCASE) && ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - u'a' + u'A');
  if ((style & ES_LOWERCASE) && ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch - u'A' + u'a');
  const char16_t one[1] = {ch};
  if (Replace(h, d, std::u16string_view(one, 1), true)) Changed(h, d);
}

int PosFromPoint(HWND h, EditData& d, POINT p) {
  const RECT a = TextArea(h);
  const std::vector<Line> lines = Lines(h, d);
  int line = 0;
  if (IsMulti(h)) line = std::clamp(d.topLine + static_cast<int>(p.y - a.top) / LineHeightOf(h), 0,
                                    static_cast<int>(lines.size()) - 1);
  const Line& l = lines[static_cast<size_t>(line)];
  const std::u16string shown = Shown(h, d);
  MeasureDC m(FontOf(h));
  const int x = p.x - a.left - d.marginLeft + (IsMulti(h) ? 0 : d.scrollX);
  int best = l.start;
  for (int i = 0; i <= l.length; ++i) {
    const int w = m.Width(std::u16string_view(shown).substr(static_cast<size_t>(l.start), static_cast<size_t>(i)));
    if (i > 0) {
      const int prev =
          m.Width(std::u16string_view(shown).substr(static_cast<size_t>(l.start), static_cast<size_t>(i - 1)));
      if (x < (prev + w) / 2) break;
    }
    best = l.start + i;
  }
  return best;
}

void MoveLine(HWND h, EditData& d, int delta) {
  const std::vector<Line> lines = Lines(h, d);
  const int line = LineOf(lines, d.caret);
  const int target = std::clamp(line + delta, 0, static_cast<int>(lines.size()) - 1);
  if (target == line) return;
  const int column = d.caret - lines[static_cast<size_t>(line)].start;
  const Line& t = lines[static_cast<size_t>(target)];
  d.anchor = d.caret = t.start + std::min(column, t.length);
  ScrollToCaret(h, d);
  ::InvalidateRect(h, nullptr, TRUE);
}

void Paint(HWND h, EditData& d) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(h, &ps);
  if (!dc) return;
  const DWORD style = StyleOf(h);
  HGDIOBJ oldFont = ::SelectObject(dc, FontOf(h));
  const bool staticLook = (style & ES_READONLY) || (style & WS_DISABLED);
  if (staticLook) {
    ::SetTextColor(dc, kBlack);
  }
  HBRUSH brush = AskColors(h, dc, staticLook ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  if (!brush && staticLook) ::SetBkColor(dc, kFace);
  if (style & WS_DISABLED) ::SetTextColor(dc, kShadow);
  RECT client{};
  ::GetClientRect(h, &client);
  RECT inner = client;
  const bool framed = (style & WS_BORDER) || (::GetWindowLong(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  if (framed) InflateRect(&inner, -1, -1);
  if (brush)
    ::FillRect(dc, &inner, brush);
  else
    FillSolid(dc, inner, staticLook ? kFace : kWhite);
  if (framed) FrameSolid(dc, client, kBlack);

  const RECT area = TextArea(h);
  // A multi-line edit shows whole lines only.
  const LONG bottom = IsMulti(h) ? std::min<LONG>(area.bottom, area.top + VisibleLines(h) * LineHeightOf(h)) : area.bottom;
  ::IntersectClipRect(dc, area.left, area.top, area.right, bottom);
  const std::u16string shown = Shown(h, d);
  const std::vector<Line> lines = Lines(h, d);
  const int lh = LineHeightOf(h);
  const int first = IsMulti(h) ? d.topLine : 0;
  const int lo = std::min(d.anchor, d.caret);
  const int hi = std::max(d.anchor, d.caret);
  const int xBase = area.left + d.marginLeft - (IsMulti(h) ? 0 : d.scrollX);
  for (int i = first; i < static_cast<int>(lines.size()); ++i) {
    const int y = area.top + (i - first) * lh;
    if (y >= area.bottom) break;
    const Line& l = lines[static_cast<size_t>(i)];
    std::u16string_view text = std::u16string_view(shown).substr(static_cast<size_t>(l.start), static_cast<size_t>(l.length));
    if (!text.empty()) ::ExtTextOut(dc, xBase, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
    if (d.focused && hi > lo) {
      const int s = std::clamp(lo, l.start, l.start + l.length) - l.start;
      const int e = std::clamp(hi, l.start, l.start + l.length) - l.start;
      if (e > s) {
        RECT sel{xBase + TextWidth(dc, text.substr(0, static_cast<size_t>(s))), y,
                 xBase + TextWidth(dc, text.substr(0, static_cast<size_t>(e))), y + lh};
        ::InvertRect(dc, &sel);
      }
    }
  }
  if (d.focused && !(style & ES_READONLY)) {
    const int line = LineOf(lines, d.caret);
    if (line >= first) {
      const Line& l = lines[static_cast<size_t>(line)];
      const int x = xBase + TextWidth(dc, std::u16string_view(shown).substr(static_cast<size_t>(l.start),
                                                                         static_cast<size_t>(d.caret - l.start)));
      const int y = area.top + (line - first) * lh;
      FillSolid(dc, RECT{x, y, x + 1, y + lh}, kBlack);
    }
  }
  ::SelectObject(dc, oldFont);
  ::EndPaint(h, &ps);
}

void Layout(HWND h, EditData& d) {
  if (!d.vbar) return;
  RECT c{};
  ::GetClientRect(h, &c);
  const bool framed = (StyleOf(h) & WS_BORDER) || (::GetWindowLong(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  if (framed) InflateRect(&c, -1, -1);
  ::MoveWindow(d.vbar, c.right - BarWidth(), c.top, BarWidth(), c.bottom - c.top, TRUE);
  ClampTop(h, d);
  UpdateBar(h, d);
}

void Scroll(HWND h, EditData& d, UINT code, int pos) {
  const int visible = VisibleLines(h);
  switch (code) {
    case SB_LINEUP: --d.topLine; break;
    case SB_LINEDOWN: ++d.topLine; break;
    case SB_PAGEUP: d.topLine -= visible; break;
    case SB_PAGEDOWN: d.topLine += visible; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: d.topLine = pos; break;
    case SB_TOP: d.topLine = 0; break;
    case SB_BOTTOM: d.topLine = 1 << 30; break;
    default: return;
  }
  ClampTop(h, d);
  UpdateBar(h, d);
  ::InvalidateRect(h, nullptr, TRUE);
}

// The first message (WM_CREATE, unless a subclass keeps that one to itself): the text given at
// creation, the password taken out of the window's caption, the scroll bar.
void Start(HWND h, EditData& d) {
  d.started = true;
  const auto n = static_cast<size_t>(::DefWindowProc(h, WM_GETTEXTLENGTH, 0, 0));
  d.text.assign(n + 1, u'\0');
  d.text.resize(static_cast<size_t>(
      ::DefWindowProc(h, WM_GETTEXT, static_cast<WPARAM>(n + 1), reinterpret_cast<LPARAM>(d.text.data()))));
  if ((StyleOf(h) & ES_PASSWORD) && !IsMulti(h)) ::DefWindowProc(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
  if ((StyleOf(h) & WS_VSCROLL) && IsMulti(h)) {
    d.vbar = ::CreateWindowEx(0, WC_SCROLLBAR, u"", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, h, nullptr, nullptr,
                              nullptr);
    Layout(h, d);
  }
}

}  // namespace

void Redraw(HWND h) { ::InvalidateRect(h, nullptr, TRUE); }

// ---- Window messages ----

LRESULT OnSize(HWND h, EditData& d) {
  Layout(h, d);
  ClampTop(h, d);
  return 0;
}

LRESULT OnSetText(HWND h, EditData& d, LPARAM lParam) {
  d.text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
  // A password is kept by the control only, never in the window's caption.
  const bool secret = (StyleOf(h) & ES_PASSWORD) && !IsMulti(h);
  ::DefWindowProc(h, WM_SETTEXT, 0, secret ? reinterpret_cast<LPARAM>(u"") : lParam);
  d.anchor = d.caret = 0;
  d.scrollX = 0;
  d.topLine = 0;
  d.modified = false;
  UpdateBar(h, d);
  Redraw(h);
  NotifyParent(h, EN_CHANGE);
  return TRUE;
}

LRESULT OnGetText(const EditData& d, WPARAM wParam, LPARAM lParam) {
  const int max = static_cast<int>(wParam);
  auto* buffer = reinterpret_cast<char16_t*>(lParam);
  if (!buffer || max <= 0) return 0;
  const int n = std::min(static_cast<int>(d.text.size()), max - 1);
  std::copy(d.text.begin(), d.text.begin() + n, buffer);
  buffer[n] = 0;
  return n;
}

LRESULT OnSetFont(HWND h, EditData& d, WPARAM wParam, LPARAM lParam) {
  ::DefWindowProc(h, WM_SETFONT, wParam, lParam);
  ClampTop(h, d);
  UpdateBar(h, d);
  Redraw(h);
  return 0;
}

LRESULT OnKeyDown(HWND h, EditData& d, WPARAM wParam) {
  switch (static_cast<UINT>(wParam)) {
    case VK_LEFT: {
      const int lo = std::min(d.anchor, d.caret);
      d.anchor = d.caret = d.anchor != d.caret ? lo : std::max(0, d.caret - 1);
      break;
    }
    case VK_RIGHT: {
      const int hi = std::max(d.anchor, d.caret);
      d.anchor = d.caret = d.anchor != d.caret ? hi : std::min(static_cast<int>(d.text.size()), d.caret + 1);
      break;
    }
    case VK_UP:
      if (IsMulti(h)) MoveLine(h, d, -1);
      return 0;
    case VK_DOWN:
      if (IsMulti(h)) MoveLine(h, d, 1);
      return 0;
    default:
      return 0;
  }
  ScrollToCaret(h, d);
  Redraw(h);
  return 0;
}

LRESULT OnPenDown(HWND h, EditData& d, LPARAM lParam) {
  ::SetFocus(h);
  if (!::IsWindow(h)) return 0;
  d.anchor = d.caret = PosFromPoint(h, d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  d.dragging = true;
  ::SetCapture(h);
  Redraw(h);
  return 0;
}

LRESULT OnPenMove(HWND h, EditData& d, LPARAM lParam) {
  if (d.dragging) {
    d.caret = PosFromPoint(h, d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    Redraw(h);
  }
  return 0;
}

LRESULT OnPenUp(HWND h, EditData& d) {
  if (d.dragging) {
    d.dragging = false;
    if (::GetCapture() == h) ::ReleaseCapture();
  }
  return 0;
}

LRESULT OnFocus(HWND h, EditData& d, bool focused) {
  d.focused = focused;
  Redraw(h);
  return 0;
}

// ---- The selection and the text ----

LRESULT OnGetSel(const EditData& d, WPARAM wParam, LPARAM lParam) {
  const int lo = std::min(d.anchor, d.caret);
  const int hi = std::max(d.anchor, d.caret);
  if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(lo);
  if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(hi);
  return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min(lo, 0xFFFF)), static_cast<WORD>(std::min(hi, 0xFFFF))));
}

LRESULT OnScrollCaret(HWND h, EditData& d) {
  ScrollToCaret(h, d);
  Redraw(h);
  return TRUE;
}

LRESULT OnReplaceSel(HWND h, EditData& d, LPARAM lParam) {
  if (StyleOf(h) & ES_READONLY) return 0;
  const auto* s = reinterpret_cast<LPCWSTR>(lParam);
  Replace(h, d, s ? std::u16string_view(s) : std::u16string_view(), false);
  Changed(h, d);
  return 0;
}

LRESULT OnSetMargins(HWND h, EditData& d, WPARAM wParam, LPARAM lParam) {
  if (wParam & EC_LEFTMARGIN) d.marginLeft = LOWORD(static_cast<std::uintptr_t>(lParam));
  if (wParam & EC_RIGHTMARGIN) d.marginRight = HIWORD(static_cast<std::uintptr_t>(lParam));
  ClampTop(h, d);
  UpdateBar(h, d);
  Redraw(h);
  return 0;
}

// ---- Lines ----

LRESULT OnGetLine(HWND h, const EditData& d, WPARAM wParam, LPARAM lParam) {
  auto* buffer = reinterpret_cast<char16_t*>(lParam);
  if (!buffer) return 0;
  const std::vector<Line> lines = Lines(h, d);
  const size_t index = IsMulti(h) ? static_cast<size_t>(wParam) : 0;
  const int room = static_cast<int>(static_cast<WORD>(buffer[0]));
  if (index >= lines.size()) return 0;
  const Line& l = lines[index];
  const int n = std::min(room, l.length);
  std::copy(d.text.begin() + l.start, d.text.begin() + l.start + n, buffer);
  return n;
}

// The line of the character at wParam, the caret's for -1.
int LineOfArgument(const EditData& d, const std::vector<Line>& lines, WPARAM wParam) {
  const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
  return LineOf(lines, index < 0 ? d.caret : index);
}

LRESULT OnLineIndex(HWND h, const EditData& d, WPARAM wParam) {
  const std::vector<Line> lines = Lines(h, d);
  const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
  const int line = index < 0 ? LineOf(lines, d.caret) : index;
  if (line >= static_cast<int>(lines.size())) return -1;
  return lines[static_cast<size_t>(line)].start;
}

LRESULT OnLineLength(HWND h, const EditData& d, WPARAM wParam) {
  const std::vector<Line> lines = Lines(h, d);
  return lines[static_cast<size_t>(LineOfArgument(d, lines, wParam))].length;
}

LRESULT OnLineFromChar(HWND h, const EditData& d, WPARAM wParam) {
  return LineOfArgument(d, Lines(h, d), wParam);
}

LRESULT OnLineScroll(HWND h, EditData& d, LPARAM lParam) {
  if (!IsMulti(h)) return FALSE;
  d.topLine += static_cast<int>(lParam);
  ClampTop(h, d);
  UpdateBar(h, d);
  Redraw(h);
  return TRUE;
}

// ---- Styles ----

LRESULT OnSetReadOnly(HWND h, WPARAM wParam) {
  const DWORD style = StyleOf(h);
  ::SetWindowLong(h, GWL_STYLE, static_cast<LONG>(wParam ? (style | ES_READONLY) : (style & ~ES_READONLY)));
  Redraw(h);
  return TRUE;
}

LRESULT OnSetPasswordChar(HWND h, EditData& d, WPARAM wParam) {
  d.passwordChar = static_cast<char16_t>(wParam);
  if (!d.passwordChar) {
    ::SetWindowLong(h, GWL_STYLE, static_cast<LONG>(StyleOf(h) & ~ES_PASSWORD));
    d.passwordChar = u'*';
  } else {
    ::SetWindowLong(h, GWL_STYLE, static_cast<LONG>(StyleOf(h) | ES_PASSWORD));
  }
  Redraw(h);
  return 0;
}

LRESULT EditProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  EditData* found = DataOf<EditData>(h);
  if (!found) return ::DefWindowProc(h, message, wParam, lParam);
  EditData& d = *found;
  if (!d.started) Start(h, d);
  switch (message) {
    case WM_CREATE: return 0;
    case WM_SIZE: return OnSize(h, d);
    case WM_SETTEXT: return OnSetText(h, d, lParam);
    case WM_GETTEXT: return OnGetText(d, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(d.text.size());
    case WM_SETFONT: return OnSetFont(h, d, wParam, lParam);
    case WM_CHAR: OnChar(h, d, static_cast<char16_t>(wParam)); return 0;
    case WM_KEYDOWN: return OnKeyDown(h, d, wParam);
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (IsMulti(h) ? DLGC_WANTALLKEYS : 0);
    case WM_LBUTTONDOWN: return OnPenDown(h, d, lParam);
    case WM_MOUSEMOVE: return OnPenMove(h, d, lParam);
    case WM_LBUTTONUP: return OnPenUp(h, d);
    case WM_SETFOCUS: return OnFocus(h, d, true);
    case WM_KILLFOCUS: return OnFocus(h, d, false);
    case WM_VSCROLL: Scroll(h, d, LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam))); return 0;
    case WM_PAINT: Paint(h, d); return 0;
    case WM_ERASEBKGND: return 1;  // painted with the text

    case EM_GETSEL: return OnGetSel(d, wParam, lParam);
    case EM_SETSEL: Select(h, d, static_cast<int>(static_cast<std::intptr_t>(wParam)), static_cast<int>(lParam)); return 0;
    case EM_SCROLLCARET: return OnScrollCaret(h, d);
    case EM_REPLACESEL: return OnReplaceSel(h, d, lParam);
    case EM_LIMITTEXT:
      d.limit = wParam == 0 ? kMaxLimit : static_cast<UINT>(std::min<WPARAM>(wParam, kMaxLimit));
      return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(d.limit);
    case EM_SETMARGINS: return OnSetMargins(h, d, wParam, lParam);
    case EM_GETMARGINS:
      return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(d.marginLeft), static_cast<WORD>(d.marginRight)));

    case EM_GETLINECOUNT: return static_cast<LRESULT>(Lines(h, d).size());
    case EM_GETLINE: return OnGetLine(h, d, wParam, lParam);
    case EM_LINEINDEX: return OnLineIndex(h, d, wParam);
    case EM_LINELENGTH: return OnLineLength(h, d, wParam);
    case EM_LINEFROMCHAR: return OnLineFromChar(h, d, wParam);
    case EM_GETFIRSTVISIBLELINE: return IsMulti(h) ? d.topLine : 0;
    case EM_LINESCROLL: return OnLineScroll(h, d, lParam);

    case EM_SETREADONLY: return OnSetReadOnly(h, wParam);
    case EM_SETPASSWORDCHAR: return OnSetPasswordChar(h, d, wParam);
    case EM_GETPASSWORDCHAR: return (StyleOf(h) & ES_PASSWORD) ? d.passwordChar : 0;
    case EM_GETMODIFY: return d.modified ? TRUE : FALSE;
    case EM_SETMODIFY: d.modified = wParam != 0; return 0;
    case SBM_GETSCROLLINFO:
    case SBM_SETSCROLLINFO:
    case SBM_GETPOS:
    case SBM_GETRANGE:
      // The vertical bar of a multi-line edit (GetScrollInfo(SB_VERT) and friends).
      return d.vbar ? ::SendMessage(d.vbar, message, wParam, lParam) : 0;
    default: return ::DefWindowProc(h, message, wParam, lParam);
  }
}

}  // namespace quilla::controls
