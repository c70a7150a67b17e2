// The window tree's state and the operations on it that the window calls (window_api.cpp) and
// the device host's interface (host_interface.cpp) are built from: z-order, the screen surface
// and its exposed areas, invalidation, visibility, activation, hiding and destruction.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/win/internal.h"

namespace quilla::win::detail {

constexpr std::uint32_t kDesktopPixel = 0x000000;

// The window system's state. It outlives every global object of the program (a window destroyed
// by a destructor at exit still finds it): it is never destroyed.
struct TreeState {
  std::map<std::uintptr_t, std::unique_ptr<Window>> windows;
  std::vector<Window*> top;  // z-order, topmost first
  std::uintptr_t nextHandle = 0x10010;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  POINT cursor{0, 0};
  gdi::Surface screen;
  std::atomic<int> cx{240};
  std::atomic<int> cy{320};
  std::atomic<int> dpi{96};
  std::atomic<std::uint64_t> generation{1};

  std::mutex liveLock;
  std::unordered_set<std::uintptr_t> live;

  std::mutex visLock;
  std::multiset<std::string> visibleClasses;

  std::mutex modalLock;
  std::vector<HWND> modal;  // innermost last

  CWnd* (*mainQuery)() = nullptr;

  Desktop desktop;
  bool desktopShown = false;

  // Focus, activation, capture, the cursor, the modal stack and the desktop as at start-up (the
  // windows are destroyed first).
  void Reset();
};
TreeState& Tree();

std::map<std::u16string, WindowClassInfo>& Classes();

// Rectangles.
bool RectEmpty(const RECT& r);
RECT Intersect(const RECT& a, const RECT& b);
void Subtract(std::vector<RECT>& region, const RECT& cut);
RECT ScreenBounds();

// The tree and the z-order.
Window* TopLevelOf(Window* w);
bool IsSelfOrDescendant(HWND h, const Window* root);
std::vector<Window*>& SiblingsOf(Window* w);
void Unlink(Window* w);
// Inserts at the top of its sibling list (below the topmost ones unless it is topmost itself).
void InsertTop(Window* w);
void InsertBottom(Window* w);
void InsertAfter(Window* w, Window* after);
// Raises a top-level window with the popups it owns.
void BringToTop(Window* w);

template <typename F>
void ForEachInTree(Window* w, F&& f) {
  f(w);
  const std::vector<Window*> children = w->children;
  for (Window* c : children) ForEachInTree(c, f);
}

// Bottom to top, parents before children.
template <typename F>
void ForEachWindow(F&& f) {
  const std::vector<Window*> tops = Tree().top;
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) ForEachInTree(*it, f);
}

// Painting onto the screen surface.
std::uint32_t ToPixel(COLORREF c);
void FillRegion(const std::vector<RECT>& region, std::uint32_t pixel);
void Invalidate(Window* w, const RECT* clientRect, bool erase);
void InvalidateTree(Window* w);
void ClearInvalidTree(Window* w);
// Something left an area of the screen: what lies there paints again, the bare desktop is
// filled.
void ExposeArea(const RECT& area);

// Publishes visibility changes of the logged windows of a tree (the device log, wait-window).
void UpdateVisibility(Window* root);

// Activation.
HWND NextActivationCandidate(Window* leaving);
void Activate(HWND hwnd);

// The window's focus comes back: the window it last had, else the window itself.
void RestoreFocus(Window* w);

// Geometry, hiding and destruction.
void ApplyRect(Window* w, const RECT& r, bool repaint);
void Hide(Window* w);
// The window has just left the screen (hidden or minimised; area: where it was): what lay under
// it paints again, and it takes no more input (activation, focus and capture leave it).
void LeaveScreen(Window* w, const RECT& area);
void SendDestroy(Window* w);
void NcDestroy(Window* w);

}  // namespace quilla::win::detail
