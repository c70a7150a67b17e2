// Shared pieces of the control classes: per-window data, colours, fonts, notifications.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/control_api.h"
#include "platform/gdi/gdi.h"
#include "platform/win/host.h"

namespace quilla::controls {

// Registers the control classes with the window system (idempotent).
void EnsureClasses();

// The plain Pocket PC look.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kFace = RGB(192, 192, 192);      // read-only and disabled fields, troughs
constexpr COLORREF kShadow = RGB(128, 128, 128);    // disabled text, frames of inactive parts
constexpr COLORREF kHighlight = RGB(0, 0, 128);     // selection, progress, title bars
constexpr COLORREF kHighlightText = RGB(255, 255, 255);

// Data a control class keeps with each window (window-system data slot); freed at
// WM_NCDESTROY.
struct ControlData {
  virtual ~ControlData() = default;
};

template <class T>
T* DataOf(HWND hwnd) {
  auto* base = static_cast<ControlData*>(quilla::win::GetWindowData(hwnd));
  if (base) return dynamic_cast<T*>(base);
  if (!::IsWindow(hwnd)) return nullptr;
  T* made = new T();
  quilla::win::SetWindowData(hwnd, static_cast<ControlData*>(made));
  return made;
}
void FreeData(HWND hwnd);

// Pixels at the screen's dpi for a size given at 96 dpi.
int Scaled(int px96);

// The window's font (WM_GETFONT), else the system font.
HFONT FontOf(HWND hwnd);

// A memory DC with a font selected, for measuring.
class MeasureDC {
 public:
  explicit MeasureDC(HFONT font);
  ~MeasureDC();
  MeasureDC(const MeasureDC&) = delete;
  MeasureDC& operator=(const MeasureDC&) = delete;
  HDC dc() const { return dc_; }
  int Width(std::u16string_view text) const;

 private:
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

int TextWidth(HDC dc, std::u16string_view text);

// Asks the parent for the control's colours (WM_CTLCOLORxxx); the DC holds the default text
// and background colours first. NULL when the parent leaves the colours to the control.
HBRUSH AskColors(HWND control, HDC dc, UINT ctlColorMessage);

// WM_COMMAND(id, code) to the parent.
void NotifyParent(HWND control, UINT code);
// WM_NOTIFY with the header filled in; returns the parent's answer.
LRESULT NotifyParent(HWND control, NMHDR* header, UINT code);

void FillSolid(HDC dc, const RECT& rect, COLORREF color);
void FrameSolid(HDC dc, const RECT& rect, COLORREF color);
// A filled triangle pointing up (0), down (1), left (2) or right (3) centred in rect.
void DrawArrow(HDC dc, const RECT& rect, int direction, COLORREF color);

// Class procedures (one per source).
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ProgressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT PopupMenuProc(HWND, UINT, WPARAM, LPARAM);
LRESULT MenuBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT MessageBoxProc(HWND, UINT, WPARAM, LPARAM);

inline constexpr const char16_t* kPopupMenuClass = u"PopupMenu";
inline constexpr const char16_t* kMenuBarClass = u"MenuBar";
inline constexpr const char16_t* kMessageBoxClass = u"MessageBox";

// A nested loop's handling of one message: the program's PreTranslateMessage walk from the
// target up through parents and owners, then translation and dispatch.
void PumpMessage(MSG& msg);

// Menus (menu.cpp), for the menu bar.
struct MenuItem {
  UINT flags = 0;
  UINT id = 0;
  std::u16string text;
};
const std::vector<MenuItem>* MenuItems(HMENU menu);

}  // namespace quilla::controls
