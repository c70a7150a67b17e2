// The page's link rows under a chart: control 5500, a one-column report list without headers
// with the "zxicon.png" image (masked by "iconmb.png") at every row.
#pragma once

#include "core/page.h"
#include "platform/afx.h"

class CMyListCtrl;

namespace charts {

class ChartLinkList {
 public:
  ChartLinkList() = default;
  ~ChartLinkList() { Destroy(); }
  ChartLinkList(const ChartLinkList&) = delete;
  ChartLinkList& operator=(const ChartLinkList&) = delete;

  // (Re)creates the list in the parent's rectangle; with fill, one row per list item of the
  // page. The images are imageSize pixels square.
  void Build(CWnd* parent, const CRect& rect, const CPage* page, bool fill, int imageSize);
  void Destroy();
  CMyListCtrl* List() const { return list_; }
  int Count() const;
  // The first selected row; -1 without one.
  int Selected() const;

 private:
  CMyListCtrl* list_ = nullptr;
  CImageList images_;
};

}  // namespace charts
