// Popup menus (TrackPopupMenu) and the shell's menu bar.
#include <algorithm>
#include <map>
#include <memory>

#include "platform/controls/internal.h"
#include "platform/win/resources.h"

namespace quilla::controls {
namespace {

// Implements Win32-style menus on top of ordinary windows. Menus are item lists held in a
// process-wide table and reached through made-up handle values, which the creation, edit and query
// calls look up. TrackPopupMenu copies such a list, shows it in a popup window and runs its own
// message loop until PopupMenuProc marks the popup's data as done. SHCreateMenuBar builds a child
// window from a menu template and records it per owner, and MenuBarProc turns taps and soft keys
// into WM_COMMAND messages posted to that owner. Painting and hit testing share the same row and
// bar heights, so these must change together.
struct Menu {
  std::vector<MenuItem> items;
};

// Allocated once and deliberately not freed, so the table outlives static destructors that may
// still call menu functions.
std::map<std::uintptr_t, std::unique_ptr<Menu>>& Menus() {
  static auto& menus = *new std::map<std::uintptr_t, std::unique_ptr<Menu>>();
  return menus;
}
// Advances with each created menu and is not wound back by DestroyMenu, so a stale handle finds
// nothing instead of a newer menu.
std::uintptr_t g_nextMenu = 0x3A000;

Menu* FindMenu(HMENU h) {
  auto it = Menus().find(reinterpret_cast<std::uintptr_t>(h));
  return it == Menus().end() ? nullptr : it->second.get();
}

// Resolves an item by position or by command id, giving -1 when there is none. With duplicate ids
// the first match wins.
int ItemIndex(const Menu& m, UINT item, UINT flags) {
  if (flags & MF_BYPOSITION) return item < m.items.size() ? static_cast<int>(item) : -1;
  for (size_t i = 0; i < m.items.size(); ++i)
    if (m.items[i].id == item) return static_cast<int>(i);
  return -1;
}

// Row height for painting, hit testing and sizing the popup. All three need the same font, or taps
// land on the wrong row.
int ItemHeight(HFONT font) {
  MeasureDC m(font);
  return quilla::gdi::LineHeight(m.dc()) + Scaled(6);
}

// ---- The popup window of TrackPopupMenu ----

struct PopupData : ControlData {
  // Borrowed from TrackPopupMenu's stack copy, and null until that function sets it after creating
  // the window.
  const Menu* menu = nullptr;
  int hot = -1;
  // Polled by the loop in TrackPopupMenu, which ends once this is set.
  bool done = false;
  int chosen = 0;  // command id, 0: dismissed
};

bool Selectable(const MenuItem& item) { return !(item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }

// Subtracts the one-pixel frame before dividing: with 20-pixel rows, y = 21 gives (21 - 1) / 20 =
// 1, the second row. The result can be a separator or a disabled row, so callers check Selectable
// themselves. With the capture held, points outside the client area arrive here too and give -1.
int PopupItemAt(HWND h, const PopupData& d, POINT p) {
  RECT c{};
  ::GetClientRect(h, &c);
  if (!PtInRect(&c, p)) return -1;
  const int index = (p.y - 1) / ItemHeight(FontOf(h));
  return index >= 0 && index < static_cast<int>(d.menu->items.size()) ? index : -1;
}

void PaintPopup(HWND h, PopupData& d) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(h, &ps);
  if (!dc) return;
  RECT c{};
  ::GetClientRect(h, &c);
  FillSolid(dc, c, kWhite);
  FrameSolid(dc, c, kBlack);
  HGDIOBJ oldFont = ::SelectObject(dc, FontOf(h));
  ::SetBkMode(dc, TRANSPARENT);
  const int ih = ItemHeight(FontOf(h));
  for (size_t i = 0; i < d.menu->items.size(); ++i) {
    const MenuItem& item = d.menu->items[i];
    RECT r{1, 1 + static_cast<LONG>(i) * ih, c.right - 1, 1 + static_cast<LONG>(i + 1) * ih};
    if (item.flags & MF_SEPARATOR) {
      FillSolid(dc, RECT{r.left + 2, (r.top + r.bottom) / 2, r.right - 2, (r.top + r.bottom) / 2 + 1}, kShadow);
      continue;
    }
    const bool hot = static_cast<int>(i) == d.hot;
    if (hot) FillSolid(dc, r, kHighlight);
    ::SetTextColor(dc, !Selectable(item) ? kShadow : hot ? kHighlightText : kBlack);
    RECT tr = r;
    tr.left += Scaled(8);
    ::DrawText(dc, item.text.c_str(), static_cast<int>(item.text.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  ::SelectObject(dc, oldFont);
  ::EndPaint(h, &ps);
}

// Skips the repaint when the row is unchanged, since each mouse move ends up here.
void SetHot(HWND h, PopupData& d, int hot) {
  if (d.hot == hot) return;
  d.hot = hot;
  ::InvalidateRect(h, nullptr, TRUE);
}

// Records the result without destroying the window, so the window procedure's data stays valid
// until the loop in TrackPopupMenu cleans up.
void Finish(PopupData& d, int chosen) {
  d.done = true;
  d.chosen = chosen;
}

// ---- The menu bar ----

struct BarData : ControlData {
  HWND owner = nullptr;
  std::vector<MenuItem> items;
  // Index of the button held down, or -1. It is set on button down and cleared on button up.
  int pressed = -1;
};

// Holds at most one bar per owner. Entries go away when the bar is destroyed, or when
// SHFindMenuBar meets a dead window.
std::map<HWND, HWND>& Bars() {  // owner -> bar
  static auto& bars = *new std::map<HWND, HWND>();
  return bars;
}

int BarHeight() { return Scaled(26); }

int BarItemAt(HWND h, const BarData& d, POINT p) {
  RECT c{};
  ::GetClientRect(h, &c);
  if (!PtInRect(&c, p) || d.items.empty()) return -1;
  const int n = static_cast<int>(d.items.size());
  // Splits the width into equal shares: with two items on 240 pixels, x = 119 gives 238 / 240 = 0
  // and x = 120 gives 1. The 64-bit product avoids overflow.
  const int index = static_cast<int>(static_cast<long long>(p.x) * n / std::max<LONG>(1, c.right));
  return std::clamp(index, 0, n - 1);
}

void PaintBar(HWND h, BarData& d) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(h, &ps);
  if (!dc) return;
  RECT c{};
  ::GetClientRect(h, &c);
  FillSolid(dc, c, kFace);
  FillSolid(dc, RECT{0, 0, c.right, 1}, kBlack);
  HGDIOBJ oldFont = ::SelectObject(dc, FontOf(h));
  ::SetBkMode(dc, TRANSPARENT);
  const int n = static_cast<int>(d.items.size());
  for (int i = 0; i < n; ++i) {
    // Each right edge uses the same formula as the next left edge, so rounding leaves no gaps:
    // three items on 100 pixels span 0-33, 33-66 and 66-100.
    RECT r{static_cast<LONG>(static_cast<long long>(c.right) * i / n), 1,
           static_cast<LONG>(static_cast<long long>(c.right) * (i + 1) / n), c.bottom};
    if (i == d.pressed) FillSolid(dc, r, kHighlight);
    if (i > 0) FillSolid(dc, RECT{r.left, r.top + 3, r.left + 1, r.bottom - 3}, kShadow);
    ::SetTextColor(dc, i == d.pressed ? kHighlightText : kBlack);
    const MenuItem& item = d.items[static_cast<size_t>(i)];
    ::DrawText(dc, item.text.c_str(), static_cast<int>(item.text.size()), &r,
               DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
  }
  ::SelectObject(dc, oldFont);
  ::EndPaint(h, &ps);
}

}  // namespace

// Returns a borrowed pointer into the table, valid until the menu is destroyed. Null means an
// unknown handle.
const std::vector<MenuItem>* MenuItems(HMENU menu) {
  Menu* m = FindMenu(menu);
  return m ? &m->items : nullptr;
}

LRESULT PopupMenuProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  PopupData* d = DataOf<PopupData>(h);
  // Messages sent during CreateWindowEx arrive before the item list is attached, so they take the
  // default path.
  if (!d || !d->menu) return ::DefWindowProc(h, message, wParam, lParam);
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_PAINT:
      PaintPopup(h, *d);
      return 0;
    // PaintPopup fills the whole client area, so reporting the background as erased avoids
    // flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN: {
      // A tap outside the menu (the menu holds the capture) closes it.
      const int item = PopupItemAt(h, *d, p);
      if (item < 0) {
        Finish(*d, 0);
        return 0;
      }
      SetHot(h, *d, Selectable(d->menu->items[static_cast<size_t>(item)]) ? item : -1);
      return 0;
    }
    case WM_MOUSEMOVE: {
      const int item = PopupItemAt(h, *d, p);
      SetHot(h, *d, item >= 0 && Selectable(d->menu->items[static_cast<size_t>(item)]) ? item : -1);
      return 0;
    }
    case WM_LBUTTONUP: {
      const int item = PopupItemAt(h, *d, p);
      // The release must hit the highlighted row. Letting go elsewhere, or on a separator or
      // grayed row, keeps the menu open.
      if (item >= 0 && item == d->hot) Finish(*d, static_cast<int>(d->menu->items[static_cast<size_t>(item)].id));
      return 0;
    }
    case WM_KEYDOWN: {
      const int n = static_cast<int>(d->menu->items.size());
      const UINT vk = static_cast<UINT>(wParam);
      if (vk == VK_ESCAPE) Finish(*d, 0);
      if (vk == VK_RETURN && d->hot >= 0) Finish(*d, static_cast<int>(d->menu->items[static_cast<size_t>(d->hot)].id));
      if ((vk == VK_UP || vk == VK_DOWN) && n > 0) {
        int next = d->hot;
        for (int step = 0; step < n; ++step) {
          // With no highlight, Down starts at the first row and Up at the last. Adding n - 1
          // modulo n steps back with wraparound: for n = 4, Up from row 0 gives (0 + 3) % 4 = 3.
          // The loop stops at the first selectable row and takes at most n steps.
          next = next < 0 ? (vk == VK_DOWN ? 0 : n - 1) : (next + (vk == VK_DOWN ? 1 : n - 1)) % n;
          if (Selectable(d->menu->items[static_cast<size_t>(next)])) break;
        }
        SetHot(h, *d, next);
      }
      return 0;
    }
    case WM_CANCELMODE:
      Finish(*d, 0);
      return 0;
    default:
      return ::DefWindowProc(h, message, wParam, lParam);
  }
}

LRESULT MenuBarProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  BarData* d = DataOf<BarData>(h);
  if (!d) return ::DefWindowProc(h, message, wParam, lParam);
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_PAINT:
      PaintBar(h, *d);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN:
      d->pressed = BarItemAt(h, *d, p);
      ::SetCapture(h);
      ::InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_LBUTTONUP: {
      const int pressed = d->pressed;
      d->pressed = -1;
      if (::GetCapture() == h) ::ReleaseCapture();
      ::InvalidateRect(h, nullptr, TRUE);
      // The command fires when press and release hit the same button; sliding off before letting
      // go cancels it.
      if (pressed >= 0 && pressed == BarItemAt(h, *d, p)) {
        const MenuItem& item = d->items[static_cast<size_t>(pressed)];
        if (Selectable(item)) ::PostMessage(d->owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(item.id), 0), 0);
      }
      return 0;
    }
    case WM_KEYDOWN: {
      // The soft keys: F1 the bar's left button, F2 its right one.
      const size_t index = wParam == VK_F1 ? 0 : wParam == VK_F2 ? 1 : d->items.size();
      // Bit 30 of lParam is set when the key was already down, so auto-repeat does not post the
      // command again.
      if (index < d->items.size() && Selectable(d->items[index]) && (lParam & 0x40000000) == 0)
        ::PostMessage(d->owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(d->items[index].id), 0), 0);
      return 0;
    }
    case WM_DESTROY:
      // Removes the entry if it still names this window, leaving another bar registered for the
      // same owner alone.
      if (auto it = Bars().find(d->owner); it != Bars().end() && it->second == h) Bars().erase(it);
      return 0;
    default:
      return ::DefWindowProc(h, message, wParam, lParam);
  }
}

}  // namespace quilla::controls

using namespace quilla::controls;

HMENU CreatePopupMenu() {
  const std::uintptr_t id = g_nextMenu;
  g_nextMenu += 4;
  Menus()[id] = std::make_unique<Menu>();
  return reinterpret_cast<HMENU>(id);
}

HMENU CreateMenu() { return CreatePopupMenu(); }

BOOL DestroyMenu(HMENU menu) { return Menus().erase(reinterpret_cast<std::uintptr_t>(menu)) ? TRUE : FALSE; }

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
  Menu* m = FindMenu(menu);
  if (!m || (flags & MF_POPUP)) return FALSE;  // submenus are not used
  MenuItem item;
  // MF_BYPOSITION describes how to read the position argument, not the item, so it is not stored.
  item.flags = flags & ~MF_BYPOSITION;
  item.id = static_cast<UINT>(idOrPopup);
  if (!(flags & MF_SEPARATOR) && text) item.text = text;
  // An unresolved position appends instead of failing: with three items, position 1 inserts before
  // the second, while position 7 gives -1 and then index 3.
  int at = position == 0xFFFFFFFFu ? -1 : ItemIndex(*m, position, flags);
  if (at < 0) at = static_cast<int>(m->items.size());
  m->items.insert(m->items.begin() + at, item);
  return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
  return InsertMenu(menu, 0xFFFFFFFFu, flags | MF_BYPOSITION, idOrPopup, text);
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  Menu* m = FindMenu(menu);
  if (!m) return FALSE;
  const int at = ItemIndex(*m, position, flags);
  if (at < 0) return FALSE;
  m->items.erase(m->items.begin() + at);
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  Menu* m = FindMenu(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  Menu* m = FindMenu(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return 0xFFFFFFFFu;
  return m->items[static_cast<size_t>(position)].id;
}

// Returns the previous gray and disable bits, or 0xFFFFFFFF if the item is not found. MF_ENABLED
// is zero, so passing neither bit enables the item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  Menu* m = FindMenu(menu);
  const int at = m ? ItemIndex(*m, item, flags) : -1;
  if (at < 0) return 0xFFFFFFFFu;
  MenuItem& mi = m->items[static_cast<size_t>(at)];
  const UINT old = mi.flags & (MF_GRAYED | MF_DISABLED);
  mi.flags = (mi.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  Menu* m = FindMenu(menu);
  const int at = m ? ItemIndex(*m, item, flags) : -1;
  if (at < 0) return 0xFFFFFFFFu;
  MenuItem& mi = m->items[static_cast<size_t>(at)];
  const DWORD old = mi.flags & MF_CHECKED;
  mi.flags = (mi.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

HMENU LoadMenu(HINSTANCE, LPCWSTR name) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  const auto* t = quilla::win::FindMenuTemplate(static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name)));
  if (!t) return nullptr;
  HMENU menu = CreatePopupMenu();
  // A template entry with id 0 becomes a separator, and InsertMenu then ignores its text.
  for (const quilla::win::MenuItemTemplate& item : t->items)
    AppendMenu(menu, item.id ? MF_STRING : MF_SEPARATOR, item.id, item.text.c_str());
  return menu;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  EnsureClasses();
  Menu* m = FindMenu(menu);
  if (!m || m->items.empty() || !::IsWindow(owner)) return FALSE;
  const Menu snapshot = *m;  // the owner may change or destroy the menu meanwhile
  HFONT font = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
  MeasureDC measure(font);
  int width = Scaled(60);
  for (const MenuItem& item : snapshot.items) width = std::max(width, measure.Width(item.text) + Scaled(24));
  const int height = static_cast<int>(snapshot.items.size()) * ItemHeight(font) + 2;
  const int cx = GetSystemMetrics(SM_CXSCREEN);
  const int cy = GetSystemMetrics(SM_CYSCREEN);
  width = std::min(width, cx);
  int left = (flags & TPM_RIGHTALIGN) ? x - width : (flags & TPM_CENTERALIGN) ? x - width / 2 : x;
  int top = (flags & TPM_BOTTOMALIGN) ? y - height : (flags & TPM_VCENTERALIGN) ? y - height / 2 : y;
  // Moves the popup fully onto the screen where it fits: with a height of 100 on a 320-pixel
  // screen, top = 300 becomes 220. The inner max keeps the upper bound from dropping below zero,
  // which std::clamp does not allow.
  left = std::clamp(left, 0, std::max(0, cx - width));
  top = std::clamp(top, 0, std::max(0, cy - height));

  HWND popup = ::CreateWindowEx(WS_EX_TOPMOST, kPopupMenuClass, u"", WS_POPUP, left, top, width, height, owner,
                                nullptr, nullptr, nullptr);
  if (!popup) return FALSE;
  PopupData* d = DataOf<PopupData>(popup);
  d->menu = &snapshot;
  ::SendMessage(popup, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  ::ShowWindow(popup, SW_SHOWNA);
  // Remembered so that the window that held the capture before gets it back after the menu closes.
  HWND oldCapture = ::GetCapture();
  ::SetCapture(popup);
  bool quit = false;
  int quitCode = 0;
  // Handlers run by this loop can destroy the popup, for example along with its owner, so the
  // window is checked before its data is read each time.
  while (::IsWindow(popup) && !DataOf<PopupData>(popup)->done) {
    MSG msg;
    // WM_QUIT ends this inner loop but is meant for the outer one too, so its code is kept and
    // posted again after cleanup.
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      quit = true;
      quitCode = static_cast<int>(msg.wParam);
      break;
    }
    // The popup is shown without activation, so key presses are sent to it directly. Other key
    // messages are dropped and do not reach the focus window.
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
      // Keys belong to the menu while it is open.
      if (msg.message == WM_KEYDOWN) ::SendMessage(popup, WM_KEYDOWN, msg.wParam, msg.lParam);
      continue;
    }
    if (msg.hwnd == popup) {
      ::DispatchMessage(&msg);
      continue;
    }
    PumpMessage(msg);
    // A handler of another window may have taken the capture. Without it the popup would miss the
    // outside tap that closes it.
    if (::IsWindow(popup) && ::GetCapture() != popup) ::SetCapture(popup);
  }
  int chosen = 0;
  if (::IsWindow(popup)) {
    chosen = DataOf<PopupData>(popup)->chosen;
    if (::GetCapture() == popup) ::ReleaseCapture();
    ::DestroyWindow(popup);
  }
  if (oldCapture && ::IsWindow(oldCapture)) ::SetCapture(oldCapture);
  if (quit) PostQuitMessage(quitCode);
  // The caller gets the command id itself, or 0 on dismissal, and no WM_COMMAND is posted.
  if (flags & TPM_RETURNCMD) return chosen;
  if (chosen && !(flags & TPM_NONOTIFY)) ::PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
  return TRUE;
}

namespace {

// The shell hands the soft keys to the visible menu bar of the focus window or of one of its
// parents.
HWND SoftKeyBar(HWND focus) {
  for (HWND h = focus; h != nullptr; h = ::GetParent(h)) {
    const auto it = Bars().find(h);
    // A hidden or dead bar does not end the search; the walk goes on to the next parent.
    if (it != Bars().end() && ::IsWindow(it->second) && ::IsWindowVisible(it->second)) return it->second;
  }
  return nullptr;
}

}  // namespace

BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
  EnsureClasses();
  quilla::win::SetSoftKeyRouter(&SoftKeyBar);
  if (!info) return FALSE;
  // Cleared first so that each later failure return leaves no stale handle with the caller.
  info->hwndMB = nullptr;
  if (!::IsWindow(info->hwndParent)) return FALSE;
  std::vector<MenuItem> items;
  if (!(info->dwFlags & SHCMBF_EMPTYBAR)) {
    const auto* t = quilla::win::FindMenuTemplate(info->nToolBarId);
    if (!t) return FALSE;
    for (const quilla::win::MenuItemTemplate& item : t->items) items.push_back({MF_STRING, item.id, item.text});
  }
  // A child along the bottom of its window, above the window's other children: showing it
  // never takes the activation (or the focus) from the window.
  RECT client{};
  ::GetClientRect(info->hwndParent, &client);
  const DWORD visible = (info->dwFlags & SHCMBF_HIDDEN) ? 0 : WS_VISIBLE;
  HWND bar = ::CreateWindowEx(WS_EX_TOPMOST, kMenuBarClass, u"", WS_CHILD | visible, 0, client.bottom - BarHeight(),
                              client.right, BarHeight(), info->hwndParent, nullptr, nullptr, nullptr);
  if (!bar) return FALSE;
  BarData* d = DataOf<BarData>(bar);
  d->owner = info->hwndParent;
  d->items = std::move(items);
  // The old bar must go before the new one is registered. In the reverse order, SHFindMenuBar
  // would return the new bar and it would be destroyed here.
  if (HWND old = SHFindMenuBar(info->hwndParent)) ::DestroyWindow(old);
  Bars()[info->hwndParent] = bar;
  info->hwndMB = bar;
  return TRUE;
}

// More than a lookup: it drops an entry whose window is gone and moves a misplaced bar back to the
// bottom edge.
HWND SHFindMenuBar(HWND hwnd) {
  auto it = Bars().find(hwnd);
  if (it == Bars().end()) return nullptr;
  if (!::IsWindow(it->second)) {
    Bars().erase(it);
    return nullptr;
  }
  // The bar keeps to the bottom of its window: the program looks it up on every size change
  // (to hide it again), so a turned screen finds it at the new bottom.
  RECT client{};
  ::GetClientRect(hwnd, &client);
  RECT bar{};
  ::GetWindowRect(it->second, &bar);
  POINT corner{bar.left, bar.top};
  ::ScreenToClient(hwnd, &corner);
  // Moves the bar only if its top or width is off. For a 26-pixel bar, a client height going from
  // 320 to 240 moves the top from 294 to 214.
  if (corner.y != client.bottom - BarHeight() || bar.right - bar.left != client.right)
    ::MoveWindow(it->second, 0, client.bottom - BarHeight(), client.right, BarHeight(), TRUE);
  return it->second;
}
