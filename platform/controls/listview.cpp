// The list view in report mode with one column (no header), and image lists.
#include <algorithm>
#include <map>
#include <memory>

#include "platform/controls/internal.h"

struct IMAGELIST_ {};

namespace quilla::controls {
namespace {

// ---- Image lists: handles are never reused, so a list destroyed twice is harmless ----

struct ImageList {
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
  std::vector<HBITMAP> images;  // own copies
};

std::map<std::uintptr_t, std::unique_ptr<ImageList>>& ImageLists() {
  static auto& lists = *new std::map<std::uintptr_t, std::unique_ptr<ImageList>>();
  return lists;
}
std::uintptr_t g_nextImageList = 0x2A000;

ImageList* FindList(HIMAGELIST h) {
  auto it = ImageLists().find(reinterpret_cast<std::uintptr_t>(h));
  return it == ImageLists().end() ? nullptr : it->second.get();
}

// ---- List view ----

struct Item {
  std::u16string text;
  int image = 0;
  UINT state = 0;
  LPARAM param = 0;
};

struct ListData : ControlData {
  std::vector<Item> items;
  int columnWidth = 0;
  bool hasColumn = false;
  HIMAGELIST small = nullptr;
  HIMAGELIST normal = nullptr;
  DWORD exStyle = 0;
  int mark = -1;
  int top = 0;
  int pressedItem = -2;  // -2: no pen down on the list
  HWND vbar = nullptr;
  COLORREF background = kWhite;
  COLORREF textColor = kBlack;
};

DWORD StyleOf(HWND h) { return static_cast<DWORD>(::GetWindowLong(h, GWL_STYLE)); }
int Count(const ListData& d) { return static_cast<int>(d.items.size()); }

int RowHeight(HWND h, const ListData& d) {
  MeasureDC m(FontOf(h));
  int height = quilla::gdi::LineHeight(m.dc());
  if (const ImageList* il = FindList(d.small)) height = std::max(height, il->cy);
  return std::max(height, 1);
}

int BarWidth() { return Scaled(13); }

bool NeedsBar(HWND h, const ListData& d) {
  if (StyleOf(h) & LVS_NOSCROLL) return false;
  RECT c{};
  ::GetClientRect(h, &c);
  return static_cast<long long>(Count(d)) * RowHeight(h, d) > c.bottom - c.top;
}

int PerPage(HWND h, const ListData& d) {
  RECT c{};
  ::GetClientRect(h, &c);
  return std::max(0, static_cast<int>(c.bottom - c.top) / RowHeight(h, d));
}

int MaxTop(HWND h, const ListData& d) {
  if (StyleOf(h) & LVS_NOSCROLL) return 0;
  return std::max(0, Count(d) - std::max(1, PerPage(h, d)));
}

void UpdateBar(HWND h, ListData& d) {
  d.top = std::clamp(d.top, 0, MaxTop(h, d));
  const bool need = NeedsBar(h, d);
  if (need && !d.vbar) {
    d.vbar = ::CreateWindowEx(0, WC_SCROLLBAR, u"", WS_CHILD | SBS_VERT, 0, 0, 0, 0, h, nullptr, nullptr, nullptr);
  }
  if (!d.vbar) return;
  RECT c{};
  ::GetClientRect(h, &c);
  ::MoveWindow(d.vbar, c.right - BarWidth(), 0, BarWidth(), c.bottom, TRUE);
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, Count(d) - 1),
                static_cast<UINT>(std::max(1, PerPage(h, d))), d.top, 0};
  ::SendMessage(d.vbar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
  ::ShowWindow(d.vbar, need ? SW_SHOW : SW_HIDE);
}

void Redraw(HWND h) { ::InvalidateRect(h, nullptr, TRUE); }

void EnsureVisible(HWND h, ListData& d, int index) {
  if (index < 0 || index >= Count(d)) return;
  const int page = std::max(1, PerPage(h, d));
  if (index < d.top) d.top = index;
  if (index >= d.top + page) d.top = index - page + 1;
  UpdateBar(h, d);
}

int HitItem(HWND h, const ListData& d, POINT p) {
  RECT c{};
  ::GetClientRect(h, &c);
  if (p.y < 0 || p.x < 0 || p.x >= c.right) return -1;
  const int index = d.top + p.y / RowHeight(h, d);
  return index < Count(d) ? index : -1;
}

void SetState(HWND h, ListData& d, int index, UINT state, UINT mask) {
  auto apply = [&](Item& item) {
    UINT next = (item.state & ~mask) | (state & mask);
    item.state = next;
  };
  if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
    for (Item& item : d.items) item.state &= ~LVIS_FOCUSED;  // one item has the focus
  if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (StyleOf(h) & LVS_SINGLESEL))
    for (Item& item : d.items) item.state &= ~LVIS_SELECTED;
  if (index == -1) {
    for (Item& item : d.items) apply(item);
  } else if (index >= 0 && index < Count(d)) {
    apply(d.items[static_cast<size_t>(index)]);
  }
  Redraw(h);
}

// Selects exactly one item, gives it the focus and the selection mark.
void SelectOnly(HWND h, ListData& d, int index) {
  for (Item& item : d.items) item.state &= ~(LVIS_SELECTED | LVIS_FOCUSED);
  if (index >= 0 && index < Count(d)) {
    d.items[static_cast<size_t>(index)].state |= LVIS_SELECTED | LVIS_FOCUSED;
    d.mark = index;
  }
  Redraw(h);
}

int NextItem(const ListData& d, int start, UINT flags) {
  const UINT want = flags & (LVNI_SELECTED | LVNI_FOCUSED);
  auto matches = [&](int i) { return (d.items[static_cast<size_t>(i)].state & want) == want; };
  if (flags & LVNI_ABOVE) {
    for (int i = start - 1; i >= 0; --i)
      if (matches(i)) return i;
    return -1;
  }
  for (int i = std::max(start + 1, 0); i < Count(d); ++i)
    if (matches(i)) return i;
  return -1;
}

int FocusedItem(const ListData& d) { return NextItem(d, -1, LVNI_FOCUSED); }

void Paint(HWND h, ListData& d) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(h, &ps);
  if (!dc) return;
  RECT c{};
  ::GetClientRect(h, &c);
  FillSolid(dc, c, d.background);
  HGDIOBJ oldFont = ::SelectObject(dc, FontOf(h));
  ::SetBkMode(dc, TRANSPARENT);
  const int rh = RowHeight(h, d);
  const ImageList* il = FindList(d.small);
  const int width = d.hasColumn && d.columnWidth > 0 ? d.columnWidth : c.right;
  for (int i = d.top; i < Count(d); ++i) {
    const int y = (i - d.top) * rh;
    if (y >= c.bottom) break;
    const Item& item = d.items[static_cast<size_t>(i)];
    RECT row{0, y, std::min<LONG>(width, c.right), y + rh};
    const bool selected = (item.state & LVIS_SELECTED) != 0;
    int x = 2;
    if (il) {
      ImageList_Draw(d.small, item.image, dc, x, y + (rh - il->cy) / 2, ILD_NORMAL);
      x += il->cx + 2;
    }
    RECT label{x, y, row.right, y + rh};
    if (selected) FillSolid(dc, (d.exStyle & LVS_EX_FULLROWSELECT) ? row : label, kHighlight);
    if (selected && il) ImageList_Draw(d.small, item.image, dc, 2, y + (rh - il->cy) / 2, ILD_NORMAL);
    ::SetTextColor(dc, selected ? kHighlightText : d.textColor);
    RECT tr = label;
    tr.left += 2;
    ::DrawText(dc, item.text.c_str(), static_cast<int>(item.text.size()), &tr,
               DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  }
  ::SelectObject(dc, oldFont);
  ::EndPaint(h, &ps);
}

void SendActivate(HWND h, UINT code, int item, POINT at) {
  NMITEMACTIVATE nm{};
  nm.iItem = item;
  nm.ptAction = at;
  NotifyParent(h, &nm.hdr, code);
}

void Scroll(HWND h, ListData& d, UINT code, int pos) {
  const int page = std::max(1, PerPage(h, d));
  switch (code) {
    case SB_LINEUP: --d.top; break;
    case SB_LINEDOWN: ++d.top; break;
    case SB_PAGEUP: d.top -= page; break;
    case SB_PAGEDOWN: d.top += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: d.top = pos; break;
    default: return;
  }
  UpdateBar(h, d);
  Redraw(h);
}

}  // namespace

// ---- Window messages ----

LRESULT OnSizeOrFont(HWND h, ListData& d, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETFONT) ::DefWindowProc(h, message, wParam, lParam);
  UpdateBar(h, d);
  Redraw(h);
  return 0;
}

LRESULT OnNcDestroy(HWND h, ListData& d) {
  // The list's image lists go with it unless they are shared.
  if (!(StyleOf(h) & LVS_SHAREIMAGELISTS)) {
    ImageList_Destroy(d.small);
    ImageList_Destroy(d.normal);
  }
  return 0;
}

LRESULT OnPenDown(HWND h, ListData& d, LPARAM lParam) {
  ::SetFocus(h);
  if (!::IsWindow(h)) return 0;
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const int item = HitItem(h, d, p);
  if (item >= 0) {
    SelectOnly(h, d, item);
    EnsureVisible(h, d, item);
  }
  d.pressedItem = item;
  ::SetCapture(h);
  return 0;
}

LRESULT OnPenUp(HWND h, ListData& d, LPARAM lParam) {
  if (d.pressedItem == -2) return 0;
  const int item = d.pressedItem;
  d.pressedItem = -2;
  if (::GetCapture() == h) ::ReleaseCapture();
  // The parent may destroy the list while handling the click: nothing follows.
  SendActivate(h, NM_CLICK, item, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  return 0;
}

LRESULT OnKeyDown(HWND h, ListData& d, WPARAM wParam) {
  const UINT vk = static_cast<UINT>(wParam);
  if (vk == VK_RETURN) {
    SendActivate(h, NM_RETURN, FocusedItem(d), POINT{0, 0});
    return 0;
  }
  if (vk != VK_UP && vk != VK_DOWN) return 0;
  if (d.items.empty()) return 0;
  const int current = FocusedItem(d);
  int next = current < 0 ? 0 : current + (vk == VK_DOWN ? 1 : -1);
  next = std::clamp(next, 0, Count(d) - 1);
  SelectOnly(h, d, next);
  EnsureVisible(h, d, next);
  return 0;
}

LRESULT OnGetDlgCode(LPARAM lParam) {
  const auto* msg = reinterpret_cast<const MSG*>(lParam);
  LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  // Enter goes to the list (NM_RETURN) rather than to the dialog's OK.
  if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) code |= DLGC_WANTALLKEYS;
  return code;
}

// ---- Items ----

LRESULT OnInsertItem(HWND h, ListData& d, LPARAM lParam) {
  const auto* it = reinterpret_cast<const LVITEM*>(lParam);
  if (!it || it->iSubItem != 0) return -1;
  Item item;
  if ((it->mask & LVIF_TEXT) && it->pszText) item.text = it->pszText;
  if (it->mask & LVIF_IMAGE) item.image = it->iImage;
  if (it->mask & LVIF_PARAM) item.param = it->lParam;
  if (it->mask & LVIF_STATE) item.state = it->state & it->stateMask;
  const int at = std::clamp(it->iItem, 0, Count(d));
  d.items.insert(d.items.begin() + at, item);
  if (d.mark >= at) ++d.mark;
  UpdateBar(h, d);
  Redraw(h);
  return at;
}

LRESULT OnDeleteItem(HWND h, ListData& d, WPARAM wParam) {
  const int at = static_cast<int>(wParam);
  if (at < 0 || at >= Count(d)) return FALSE;
  d.items.erase(d.items.begin() + at);
  if (d.mark == at) d.mark = -1;
  if (d.mark > at) --d.mark;
  UpdateBar(h, d);
  Redraw(h);
  return TRUE;
}

LRESULT OnDeleteAllItems(HWND h, ListData& d) {
  d.items.clear();
  d.mark = -1;
  d.top = 0;
  UpdateBar(h, d);
  Redraw(h);
  return TRUE;
}

LRESULT OnSetOrGetItem(HWND h, ListData& d, UINT message, LPARAM lParam) {
  auto* it = reinterpret_cast<LVITEM*>(lParam);
  if (!it || it->iItem < 0 || it->iItem >= Count(d) || it->iSubItem != 0) return FALSE;
  Item& item = d.items[static_cast<size_t>(it->iItem)];
  if (message == LVM_SETITEM) {
    if ((it->mask & LVIF_TEXT) && it->pszText) item.text = it->pszText;
    if (it->mask & LVIF_IMAGE) item.image = it->iImage;
    if (it->mask & LVIF_PARAM) item.param = it->lParam;
    if (it->mask & LVIF_STATE) SetState(h, d, it->iItem, it->state, it->stateMask);
    Redraw(h);
    return TRUE;
  }
  if ((it->mask & LVIF_TEXT) && it->pszText && it->cchTextMax > 0) {
    const int n = std::min(static_cast<int>(item.text.size()), it->cchTextMax - 1);
    std::copy(item.text.begin(), item.text.begin() + n, it->pszText);
    it->pszText[n] = 0;
  }
  if (it->mask & LVIF_IMAGE) it->iImage = item.image;
  if (it->mask & LVIF_PARAM) it->lParam = item.param;
  if (it->mask & LVIF_STATE) it->state = item.state & it->stateMask;
  return TRUE;
}

LRESULT OnGetItemText(ListData& d, WPARAM wParam, LPARAM lParam) {
  auto* it = reinterpret_cast<LVITEM*>(lParam);
  const int index = static_cast<int>(wParam);
  if (!it || !it->pszText || it->cchTextMax <= 0) return 0;
  if (index < 0 || index >= Count(d) || it->iSubItem != 0) {
    it->pszText[0] = 0;
    return 0;
  }
  const std::u16string& text = d.items[static_cast<size_t>(index)].text;
  const int n = std::min(static_cast<int>(text.size()), it->cchTextMax - 1);
  std::copy(text.begin(), text.begin() + n, it->pszText);
  it->pszText[n] = 0;
  return n;
}

LRESULT OnSetItemText(HWND h, ListData& d, WPARAM wParam, LPARAM lParam) {
  const auto* it = reinterpret_cast<const LVITEM*>(lParam);
  const int index = static_cast<int>(wParam);
  if (!it || index < 0 || index >= Count(d) || it->iSubItem != 0) return FALSE;
  d.items[static_cast<size_t>(index)].text = it->pszText ? it->pszText : u"";
  Redraw(h);
  return TRUE;
}

// ---- States and the selection ----

LRESULT OnSetItemState(HWND h, ListData& d, WPARAM wParam, LPARAM lParam) {
  const auto* it = reinterpret_cast<const LVITEM*>(lParam);
  if (!it) return FALSE;
  const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
  if (index >= Count(d)) return FALSE;
  SetState(h, d, index, it->state, it->stateMask);
  if (index >= 0 && (it->stateMask & it->state & LVIS_SELECTED) && d.mark < 0) d.mark = index;
  return TRUE;
}

LRESULT OnGetItemState(const ListData& d, WPARAM wParam, LPARAM lParam) {
  const int index = static_cast<int>(wParam);
  if (index < 0 || index >= Count(d)) return 0;
  return d.items[static_cast<size_t>(index)].state & static_cast<UINT>(lParam);
}

LRESULT OnGetSelectedCount(const ListData& d) {
  return std::count_if(d.items.begin(), d.items.end(), [](const Item& i) { return (i.state & LVIS_SELECTED) != 0; });
}

LRESULT OnSetSelectionMark(ListData& d, LPARAM lParam) {
  const int old = d.mark;
  d.mark = static_cast<int>(lParam);
  return old;
}

// ---- Geometry and scrolling ----

LRESULT OnGetItemPosition(HWND h, const ListData& d, WPARAM wParam, LPARAM lParam) {
  // Past the last item the position continues by the row height.
  auto* p = reinterpret_cast<POINT*>(lParam);
  const int index = static_cast<int>(wParam);
  if (!p || index < 0) return FALSE;
  p->x = 0;
  p->y = static_cast<LONG>((static_cast<long long>(index) - d.top) * RowHeight(h, d));
  return TRUE;
}

LRESULT OnGetItemRect(HWND h, const ListData& d, WPARAM wParam, LPARAM lParam) {
  auto* r = reinterpret_cast<RECT*>(lParam);
  const int index = static_cast<int>(wParam);
  if (!r || index < 0 || index >= Count(d)) return FALSE;
  RECT c{};
  ::GetClientRect(h, &c);
  const int rh = RowHeight(h, d);
  const int y = (index - d.top) * rh;
  const ImageList* il = FindList(d.small);
  const int iconRight = il ? 2 + il->cx + 2 : 2;
  const int width = d.hasColumn && d.columnWidth > 0 ? d.columnWidth : c.right;
  switch (r->left) {
    case LVIR_ICON: *r = RECT{0, y, iconRight, y + rh}; break;
    case LVIR_LABEL: *r = RECT{iconRight, y, width, y + rh}; break;
    default: *r = RECT{0, y, width, y + rh}; break;
  }
  return TRUE;
}

LRESULT OnHitTest(HWND h, const ListData& d, LPARAM lParam) {
  auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
  if (!info) return -1;
  info->iItem = HitItem(h, d, info->pt);
  info->iSubItem = 0;
  info->flags = info->iItem < 0 ? LVHT_NOWHERE : LVHT_ONITEMLABEL;
  return info->iItem;
}

LRESULT OnEnsureVisible(HWND h, ListData& d, WPARAM wParam) {
  EnsureVisible(h, d, static_cast<int>(wParam));
  Redraw(h);
  return TRUE;
}

LRESULT OnScroll(HWND h, ListData& d, LPARAM lParam) {
  const int rh = RowHeight(h, d);
  d.top += static_cast<int>(lParam) / rh;
  UpdateBar(h, d);
  Redraw(h);
  return TRUE;
}

// ---- The column, image lists, styles and colours ----

LRESULT OnInsertColumn(HWND h, ListData& d, LPARAM lParam) {
  const auto* col = reinterpret_cast<const LVCOLUMN*>(lParam);
  if (!col || d.hasColumn) return -1;
  d.hasColumn = true;
  if (col->mask & LVCF_WIDTH) d.columnWidth = col->cx;
  Redraw(h);
  return 0;
}

LRESULT OnSetColumnWidth(HWND h, ListData& d, WPARAM wParam, LPARAM lParam) {
  if (wParam != 0 || !d.hasColumn) return FALSE;
  d.columnWidth = static_cast<int>(static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))));
  Redraw(h);
  return TRUE;
}

HIMAGELIST& ImageListSlot(ListData& d, WPARAM which) {
  return which == static_cast<WPARAM>(LVSIL_SMALL) ? d.small : d.normal;
}

LRESULT OnSetImageList(HWND h, ListData& d, WPARAM wParam, LPARAM lParam) {
  HIMAGELIST& slot = ImageListSlot(d, wParam);
  HIMAGELIST old = slot;
  slot = reinterpret_cast<HIMAGELIST>(lParam);
  UpdateBar(h, d);
  Redraw(h);
  return reinterpret_cast<LRESULT>(old);
}

LRESULT OnSetExtendedStyle(HWND h, ListData& d, WPARAM wParam, LPARAM lParam) {
  const DWORD old = d.exStyle;
  const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
  d.exStyle = (d.exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
  Redraw(h);
  return static_cast<LRESULT>(old);
}

LRESULT SetColor(HWND h, COLORREF& slot, LPARAM lParam) {
  slot = static_cast<COLORREF>(lParam);
  Redraw(h);
  return TRUE;
}

LRESULT ListViewProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  ListData* found = DataOf<ListData>(h);
  if (!found) return ::DefWindowProc(h, message, wParam, lParam);
  ListData& d = *found;
  switch (message) {
    case WM_PAINT: Paint(h, d); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
    case WM_SETFONT: return OnSizeOrFont(h, d, message, wParam, lParam);
    case WM_NCDESTROY: return OnNcDestroy(h, d);
    case WM_LBUTTONDOWN: return OnPenDown(h, d, lParam);
    case WM_LBUTTONUP: return OnPenUp(h, d, lParam);
    case WM_CAPTURECHANGED: d.pressedItem = -2; return 0;
    case WM_KEYDOWN: return OnKeyDown(h, d, wParam);
    case WM_GETDLGCODE: return OnGetDlgCode(lParam);
    case WM_VSCROLL: Scroll(h, d, LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam))); return 0;

    case LVM_GETITEMCOUNT: return Count(d);
    case LVM_INSERTITEM: return OnInsertItem(h, d, lParam);
    case LVM_DELETEITEM: return OnDeleteItem(h, d, wParam);
    case LVM_DELETEALLITEMS: return OnDeleteAllItems(h, d);
    case LVM_SETITEM:
    case LVM_GETITEM: return OnSetOrGetItem(h, d, message, lParam);
    case LVM_GETITEMTEXT: return OnGetItemText(d, wParam, lParam);
    case LVM_SETITEMTEXT: return OnSetItemText(h, d, wParam, lParam);

    case LVM_SETITEMSTATE: return OnSetItemState(h, d, wParam, lParam);
    case LVM_GETITEMSTATE: return OnGetItemState(d, wParam, lParam);
    case LVM_GETNEXTITEM:
      return NextItem(d, static_cast<int>(static_cast<std::intptr_t>(wParam)), static_cast<UINT>(LOWORD(lParam)));
    case LVM_GETSELECTEDCOUNT: return OnGetSelectedCount(d);
    case LVM_GETSELECTIONMARK: return d.mark;
    case LVM_SETSELECTIONMARK: return OnSetSelectionMark(d, lParam);

    case LVM_GETITEMPOSITION: return OnGetItemPosition(h, d, wParam, lParam);
    case LVM_GETITEMRECT: return OnGetItemRect(h, d, wParam, lParam);
    case LVM_HITTEST: return OnHitTest(h, d, lParam);
    case LVM_ENSUREVISIBLE: return OnEnsureVisible(h, d, wParam);
    case LVM_SCROLL: return OnScroll(h, d, lParam);
    case LVM_GETTOPINDEX: return d.top;
    case LVM_GETCOUNTPERPAGE: return PerPage(h, d);

    case LVM_INSERTCOLUMN: return OnInsertColumn(h, d, lParam);
    case LVM_GETCOLUMNWIDTH: return wParam == 0 && d.hasColumn ? d.columnWidth : 0;
    case LVM_SETCOLUMNWIDTH: return OnSetColumnWidth(h, d, wParam, lParam);
    case LVM_SETIMAGELIST: return OnSetImageList(h, d, wParam, lParam);
    case LVM_GETIMAGELIST: return reinterpret_cast<LRESULT>(ImageListSlot(d, wParam));
    case LVM_SETEXTENDEDLISTVIEWSTYLE: return OnSetExtendedStyle(h, d, wParam, lParam);
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return static_cast<LRESULT>(d.exStyle);
    case LVM_SETBKCOLOR: return SetColor(h, d.background, lParam);
    case LVM_SETTEXTCOLOR: return SetColor(h, d.textColor, lParam);
    case LVM_SETTEXTBKCOLOR: return TRUE;
    default: return ::DefWindowProc(h, message, wParam, lParam);
  }
}

}  // namespace quilla::controls

using namespace quilla::controls;

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
  if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096) return nullptr;
  auto list = std::make_unique<ImageList>();
  list->cx = cx;
  list->cy = cy;
  list->flags = flags;
  const std::uintptr_t id = g_nextImageList;
  g_nextImageList += 4;
  ImageLists()[id] = std::move(list);
  return reinterpret_cast<HIMAGELIST>(id);
}

BOOL ImageList_Destroy(HIMAGELIST h) {
  auto it = ImageLists().find(reinterpret_cast<std::uintptr_t>(h));
  if (it == ImageLists().end()) return FALSE;
  for (HBITMAP b : it->second->images) ::DeleteObject(b);
  ImageLists().erase(it);
  return TRUE;
}

int ImageList_Add(HIMAGELIST h, HBITMAP image, HBITMAP mask) {
  ImageList* list = FindList(h);
  if (!list || !image) return -1;
  BITMAP info{};
  if (!::GetObject(image, sizeof info, &info)) return -1;
  // The bitmap may hold several images side by side.
  const int count = std::max(1, static_cast<int>(info.bmWidth) / list->cx);
  HDC src = ::CreateCompatibleDC(nullptr);
  HDC msk = mask ? ::CreateCompatibleDC(nullptr) : nullptr;
  HDC dst = ::CreateCompatibleDC(nullptr);
  HGDIOBJ oldSrc = ::SelectObject(src, image);
  HGDIOBJ oldMsk = msk ? ::SelectObject(msk, mask) : nullptr;
  const int first = static_cast<int>(list->images.size());
  for (int i = 0; i < count; ++i) {
    HBITMAP copy = ::CreateCompatibleBitmap(src, list->cx, list->cy);
    if (!copy) break;
    HGDIOBJ oldDst = ::SelectObject(dst, copy);
    ::PatBlt(dst, 0, 0, list->cx, list->cy, WHITENESS);
    ::BitBlt(dst, 0, 0, list->cx, list->cy, src, i * list->cx, 0, SRCCOPY);
    // Where the mask is white the image is background (white here).
    if (msk) ::BitBlt(dst, 0, 0, list->cx, list->cy, msk, i * list->cx, 0, SRCPAINT);
    ::SelectObject(dst, oldDst);
    list->images.push_back(copy);
  }
  ::SelectObject(src, oldSrc);
  if (msk) {
    ::SelectObject(msk, oldMsk);
    ::DeleteDC(msk);
  }
  ::DeleteDC(src);
  ::DeleteDC(dst);
  return static_cast<int>(list->images.size()) > first ? first : -1;
}

int ImageList_GetImageCount(HIMAGELIST h) {
  const ImageList* list = FindList(h);
  return list ? static_cast<int>(list->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST h, int* cx, int* cy) {
  const ImageList* list = FindList(h);
  if (!list) return FALSE;
  if (cx) *cx = list->cx;
  if (cy) *cy = list->cy;
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST h, int index, HDC dc, int x, int y, UINT) {
  const ImageList* list = FindList(h);
  if (!list || index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
  HDC src = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(src, list->images[static_cast<size_t>(index)]);
  ::BitBlt(dc, x, y, list->cx, list->cy, src, 0, 0, SRCCOPY);
  ::SelectObject(src, old);
  ::DeleteDC(src);
  return TRUE;
}
