// The pieces the chart forms share.
#include "charts/chart_form_parts.h"

#include "core/skin.h"
#include "forms/form_routines.h"
#include "forms/link_list.h"

namespace chartform {

namespace {

constexpr DWORD LIST_STYLE = 0x5000E001;  // WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOSCROLL | no header, no sort
constexpr DWORD LIST_EX_STYLE = 0x60;     // LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE
constexpr COLORREF BOX_GREY = RGB(192, 192, 192);

}  // namespace

// The outline goes straight onto the chart and the white fill is blended from a memory DC, so the
// outline still appears when that DC or its bitmap cannot be made.
void DrawTranslucentBox(CDC* dc, const RECT& box) {
  const int width = box.right - box.left;
  const int height = box.bottom - box.top;
  CPen grey(PS_SOLID, 1, BOX_GREY);
  CPen* oldPen = dc->SelectObject(&grey);
  // The hollow brush keeps RoundRect from painting over the chart inside the outline.
  HGDIOBJ oldBrush = dc->SelectObject(::GetStockObject(HOLLOW_BRUSH));
  dc->RoundRect(box.left, box.top, box.right, box.bottom, 5, 5);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
  if (width <= 0 || height <= 0) return;

  CDC layer;
  CBitmap picture;
  if (!layer.CreateCompatibleDC(dc) || !picture.CreateCompatibleBitmap(dc, width, height)) return;
  CBitmap* oldBitmap = layer.SelectObject(&picture);
  CPen* oldLayerPen = layer.SelectObject(&grey);
  HGDIOBJ oldLayerBrush = layer.SelectObject(::GetStockObject(WHITE_BRUSH));
  // The layer has its own origin, so the box is drawn from (0, 0) here and moved to box.left,
  // box.top by the blend.
  layer.RoundRect(0, 0, width, height, 10, 10);
  layer.SelectObject(oldLayerBrush);
  layer.SelectObject(oldLayerPen);
  // 150 of 255 gives about 59% layer and 41% chart: white over a black pixel comes out as grey
  // 150. The final 0 means the bitmap's own alpha is not used.
  const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 150, 0};
  ::AlphaBlend(dc->GetSafeHdc(), box.left, box.top, width, height, layer.GetSafeHdc(), 0, 0, width, height, blend);
  // The bitmap has to leave the DC first, because picture is destroyed before layer and GDI does
  // not delete a bitmap that is still selected.
  layer.SelectObject(oldBitmap);
}

int FirstActionCoded(const CPage* page, const char* code) {
  if (page == nullptr) return -1;
  for (int i = 0; i < page->GetActionCount(); ++i)
    if (page->GetAction(i)->code == CUtf8String(code)) return i;
  return -1;
}

void DropKeyMessages(HWND window) {
  MSG msg;
  while (::PeekMessage(&msg, window, WM_KEYDOWN, 0x108, PM_REMOVE)) {
  }
}

// The bar height is read as well as written, so the caller must set it beforehand. With h = 16, a
// bar of 12 becomes 30 and one of 20 stays, while the unit is 8. Without a DC neither value
// changes.
void MeasureTextUnit(CWnd* window, int* buttonBarHeight, int* halfTextHeight) {
  CDC* dc = window->GetDC();
  if (dc == nullptr) return;
  CRect r(0, 0, 0, 0);
  dc->DrawText(CString(u"中"), &r, DT_CALCRECT | DT_SINGLELINE);
  window->ReleaseDC(dc);
  const int h = r.Height();
  if (*buttonBarHeight < h + 4) *buttonBarHeight = (3 * h + 12) / 2;
  *halfTextHeight = (h + 1) / 2;
}

// ---- Back buffer ----------------------------------------------------------------------------

bool BackBuffer::Make(CWnd* window, int width, int height) {
  CDC* dc = window->GetDC();
  if (dc == nullptr) return false;
  bool made = IsOpen() || dc_.CreateCompatibleDC(dc);
  CBitmap replacement;
  // The new bitmap is made before the old one is given up, so a failure here leaves the previous
  // picture in place. Negative sizes count as 0.
  made = made && replacement.CreateCompatibleBitmap(dc, width > 0 ? width : 0, height > 0 ? height : 0);
  window->ReleaseDC(dc);
  if (!made) return false;
  if (old_ != nullptr) dc_.SelectObject(old_);
  bitmap_.DeleteObject();
  // Detach hands the handle over, so the destructor of replacement has nothing left to delete.
  bitmap_.Attach(replacement.Detach());
  old_ = dc_.SelectObject(&bitmap_);
  return true;
}

void BackBuffer::Release() {
  if (!IsOpen()) return;
  if (old_ != nullptr) dc_.SelectObject(old_);
  old_ = nullptr;
  bitmap_.DeleteObject();
  dc_.DeleteDC();
}

void BackBuffer::CopyTo(CWnd* window, int x, int y, int width, int height) {
  if (!IsOpen()) return;
  CDC* dc = window->GetDC();
  if (dc == nullptr) return;
  dc->BitBlt(x, y, width, height, &dc_, 0, 0, SRCCOPY);
  window->ReleaseDC(dc);
}

// ---- Link list ------------------------------------------------------------------------------

void LinkList::Build(CWnd* parent, const CRect& rect, const CPage* page, bool fill, int imageSize) {
  Destroy();
  list_ = new CMyListCtrl;
  list_->Create(LIST_STYLE, rect, parent, ID_LINK_LIST);
  list_->SetExtendedStyle(LIST_EX_STYLE);
  list_->InsertColumn(0, u"", LVCFMT_LEFT, rect.Width());
  if (fill && page != nullptr) {
    for (int i = 0; i < page->listItems.GetCount(); ++i) {
      const auto* row = static_cast<const CAction*>(page->listItems.GetAt(i));
      // Row i is list item i of the page, so the index from Selected can be used directly on
      // page->listItems.
      list_->InsertItem(LVIF_TEXT | LVIF_IMAGE, i, row->label.ToWide().GetString(), 0, 0, 0, 0);
    }
  }
  images_.Create(imageSize, imageSize, ILC_COLORDDB | ILC_MASK, 1, 1);
  images_.Add(CBitmap::FromHandle(GetSkinImage(u"zxicon.png")), CBitmap::FromHandle(GetSkinImage(u"iconmb.png")));
  list_->SetImageList(&images_, LVSIL_SMALL);
}

void LinkList::Destroy() {
  if (list_ != nullptr) {
    // The window may already have gone with its parent, but the C++ object still has to be
    // deleted.
    if (list_->GetSafeHwnd() != nullptr) list_->DestroyWindow();
    delete list_;
    list_ = nullptr;
  }
  images_.DeleteImageList();
}

int LinkList::Count() const { return list_ != nullptr ? list_->GetItemCount() : 0; }

int LinkList::Selected() const { return list_ != nullptr ? list_->GetNextItem(-1, LVNI_SELECTED) : -1; }

}  // namespace chartform
