// The link rows under a chart.
#include "charts/chart_link_list.h"

#include "core/skin.h"
#include "forms/link_list.h"
#include "forms/page_form.h"

namespace charts {

namespace {

// Wraps a list control that is made anew for each page. Build first destroys the old control, then
// creates the new one, fills it from the page's items in their order and attaches the images, so a
// row's index is also its item's index in the page. Without a control, the queries answer as for
// an empty list.
constexpr DWORD LIST_STYLE = 0x5000E001;  // WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOSCROLL | no header, no sort
constexpr DWORD LIST_EX_STYLE = 0x60;     // LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE

}  // namespace

void ChartLinkList::Build(CWnd* parent, const CRect& rect, const CPage* page, bool fill, int imageSize) {
  Destroy();
  list_ = new CMyListCtrl;
  list_->Create(LIST_STYLE, rect, parent, ID_LINK_LIST);
  list_->SetExtendedStyle(LIST_EX_STYLE);
  list_->InsertColumn(0, u"", LVCFMT_LEFT, rect.Width());
  if (fill && page != nullptr) {
    for (int i = 0; i < page->listItems.GetCount(); ++i) {
      const auto* row = static_cast<const CAction*>(page->listItems.GetAt(i));
      list_->InsertItem(LVIF_TEXT | LVIF_IMAGE, i, row->label.ToWide().GetString(), 0, 0, 0, 0);
    }
  }
  // The image list is a member because a list control keeps using the one it is given.
  images_.Create(imageSize, imageSize, ILC_COLORDDB | ILC_MASK, 1, 1);
  images_.Add(CBitmap::FromHandle(GetSkinImage(u"zxicon.png")), CBitmap::FromHandle(GetSkinImage(u"iconmb.png")));
  list_->SetImageList(&images_, LVSIL_SMALL);
}

void ChartLinkList::Destroy() {
  if (list_ != nullptr) {
    if (list_->GetSafeHwnd() != nullptr) list_->DestroyWindow();
    delete list_;
    list_ = nullptr;
  }
  // The images go after the control that shows them; emptying the list here also lets the next
  // Build create it again.
  images_.DeleteImageList();
}

int ChartLinkList::Count() const { return list_ != nullptr ? list_->GetItemCount() : 0; }

int ChartLinkList::Selected() const { return list_ != nullptr ? list_->GetNextItem(-1, LVNI_SELECTED) : -1; }

}  // namespace charts
