// Registration of the control classes and the helpers they share.
#include <algorithm>
#include <mutex>

#include "platform/controls/internal.h"
#include "platform/win/wnd.h"

// Referenced by the link options of platform_controls so that this object, and with it the
// registration of the classes, is always part of the program.
extern "C" {
int quilla_controls_anchor = 0;
}

namespace quilla::controls {
namespace {

LRESULT WithCleanup(LRESULT (*proc)(HWND, UINT, WPARAM, LPARAM), HWND h, UINT m, WPARAM w, LPARAM l) {
  const LRESULT r = proc(h, m, w, l);
  if (m == WM_NCDESTROY) FreeData(h);
  return r;
}

template <LRESULT (*P)(HWND, UINT, WPARAM, LPARAM)>
LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return WithCleanup(P, h, m, w, l);
}

void Register(const char16_t* name, WNDPROC proc) {
  quilla::win::WindowClassInfo info;
  info.name = name;
  info.proc = proc;
  quilla::win::RegisterWindowClass(info);
}

struct AutoRegister {
  AutoRegister() { EnsureClasses(); }
} g_autoRegister;

}  // namespace

void EnsureClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    Register(WC_EDIT, &Proc<EditProc>);
    Register(WC_STATIC, &Proc<StaticProc>);
    Register(WC_BUTTON, &Proc<ButtonProc>);
    Register(PROGRESS_CLASS, &Proc<ProgressProc>);
    Register(WC_SCROLLBAR, &Proc<ScrollBarProc>);
    Register(WC_LISTVIEW, &Proc<ListViewProc>);
    Register(kPopupMenuClass, &Proc<PopupMenuProc>);
    Register(kMenuBarClass, &Proc<MenuBarProc>);
    Register(kMessageBoxClass, &Proc<MessageBoxProc>);
  });
}

void FreeData(HWND hwnd) {
  auto* data = static_cast<ControlData*>(quilla::win::GetWindowData(hwnd));
  quilla::win::SetWindowData(hwnd, nullptr);
  delete data;
}

int Scaled(int px96) { return px96 * quilla::win::ScreenDpi() / 96; }

HFONT FontOf(HWND hwnd) {
  auto font = reinterpret_cast<HFONT>(::SendMessage(hwnd, WM_GETFONT, 0, 0));
  return font ? font : static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
}

MeasureDC::MeasureDC(HFONT font) : dc_(::CreateCompatibleDC(nullptr)) {
  if (dc_) old_ = ::SelectObject(dc_, font);
}

MeasureDC::~MeasureDC() {
  if (!dc_) return;
  ::SelectObject(dc_, old_);
  ::DeleteDC(dc_);
}

int MeasureDC::Width(std::u16string_view text) const { return TextWidth(dc_, text); }

int TextWidth(HDC dc, std::u16string_view text) {
  if (text.empty()) return 0;
  SIZE size{0, 0};
  ::GetTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

HBRUSH AskColors(HWND control, HDC dc, UINT ctlColorMessage) {
  ::SetTextColor(dc, kBlack);
  ::SetBkColor(dc, kWhite);
  ::SetBkMode(dc, OPAQUE);
  HWND parent = ::GetParent(control);
  if (!parent || !(::GetWindowLong(control, GWL_STYLE) & WS_CHILD)) return nullptr;
  return reinterpret_cast<HBRUSH>(
      ::SendMessage(parent, ctlColorMessage, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
}

void NotifyParent(HWND control, UINT code) {
  HWND parent = ::GetParent(control);
  if (!parent) return;
  ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(::GetDlgCtrlID(control)), static_cast<WORD>(code)),
                reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParent(HWND control, NMHDR* header, UINT code) {
  HWND parent = ::GetParent(control);
  if (!parent) return 0;
  header->hwndFrom = control;
  header->idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(control));
  header->code = code;
  return ::SendMessage(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

void FillSolid(HDC dc, const RECT& rect, COLORREF color) {
  HBRUSH brush = ::CreateSolidBrush(color);
  ::FillRect(dc, &rect, brush);
  ::DeleteObject(brush);
}

void FrameSolid(HDC dc, const RECT& rect, COLORREF color) {
  HBRUSH brush = ::CreateSolidBrush(color);
  ::FrameRect(dc, &rect, brush);
  ::DeleteObject(brush);
}

void DrawArrow(HDC dc, const RECT& rect, int direction, COLORREF color) {
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  const int size = std::max(2, std::min(w, h) / 3);
  const int cx = rect.left + w / 2;
  const int cy = rect.top + h / 2;
  POINT p[3];
  switch (direction) {
    case 0:
      p[0] = {cx, cy - size / 2};
      p[1] = {cx - size, cy + size / 2};
      p[2] = {cx + size, cy + size / 2};
      break;
    case 1:
      p[0] = {cx, cy + size / 2};
      p[1] = {cx - size, cy - size / 2};
      p[2] = {cx + size, cy - size / 2};
      break;
    case 2:
      p[0] = {cx - size / 2, cy};
      p[1] = {cx + size / 2, cy - size};
      p[2] = {cx + size / 2, cy + size};
      break;
    default:
      p[0] = {cx + size / 2, cy};
      p[1] = {cx - size / 2, cy - size};
      p[2] = {cx - size / 2, cy + size};
      break;
  }
  HBRUSH brush = ::CreateSolidBrush(color);
  HPEN pen = ::CreatePen(PS_SOLID, 1, color);
  HGDIOBJ oldBrush = ::SelectObject(dc, brush);
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  ::Polygon(dc, p, 3);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(brush);
  ::DeleteObject(pen);
}

void PumpMessage(MSG& msg) {
  for (HWND h = msg.hwnd; h; h = ::GetParent(h)) {
    CWnd* object = CWnd::FromHandlePermanent(h);
    if (object && object->PreTranslateMessage(&msg)) return;
  }
  ::TranslateMessage(&msg);
  ::DispatchMessage(&msg);
}

}  // namespace quilla::controls
