// Pieces the chart forms share: the back buffer a chart is drawn into, the link list of a
// page's rows under a chart, the translucent read-out box, the form's text unit, and two small
// message helpers.
#pragma once

#include "core/page.h"
#include "platform/afx.h"

class CMyListCtrl;

namespace chartform {

// A read-out box over a chart: a light grey rounded outline (corner 5), then a white rounded
// rectangle with a grey border (corner 10) blended over the chart at a constant alpha of 150.
void DrawTranslucentBox(CDC* dc, const RECT& box);

// The index of the first page action with the code, -1 without a page or such an action.
int FirstActionCoded(const CPage* page, const char* code);

// Drops the key messages (WM_KEYDOWN to 0x108) queued for the window.
void DropKeyMessages(HWND window);

// The form's text unit from the height h of "中" in the window's DC: the button bar becomes
// (h + 4) × 3 / 2 high when it is lower than h + 4, and the unit is (h + 1) / 2.
void MeasureTextUnit(CWnd* window, int* buttonBarHeight, int* halfTextHeight);

// The memory DC a chart is drawn into, with its bitmap; released when it goes.
class BackBuffer {
 public:
  BackBuffer() = default;
  ~BackBuffer() { Release(); }
  BackBuffer(const BackBuffer&) = delete;
  BackBuffer& operator=(const BackBuffer&) = delete;

  // The DC (made compatible with the window's the first time) with a new bitmap of width x
  // height, which replaces the one before.
  bool Make(CWnd* window, int width, int height);
  // Deselects and deletes the bitmap and deletes the DC.
  void Release();
  CDC* Dc() { return &dc_; }
  bool IsOpen() const { return dc_.GetSafeHdc() != nullptr; }
  // The buffer's top-left width x height onto the window's client at (x, y).
  void CopyTo(CWnd* window, int x, int y, int width, int height);

 private:
  CDC dc_;
  CBitmap bitmap_;
  CBitmap* old_ = nullptr;
};

// The page's link rows under a chart: control 5500, a one-column report list without headers
// with the "zxicon.png" image (masked by "iconmb.png") at every row.
class LinkList {
 public:
  LinkList() = default;
  ~LinkList() { Destroy(); }
  LinkList(const LinkList&) = delete;
  LinkList& operator=(const LinkList&) = delete;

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

}  // namespace chartform
