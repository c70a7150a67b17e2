// CMyListCtrl: the link list of the list pages and the chart forms. A one-column list view whose
// whole surface the class paints: alternating row colours, an icon left of every row, the
// selected row highlighted, a watermark picture in the middle, and a marquee that scrolls the
// selected row's text when it is too long for the row. Selection, scrolling and the click
// notifications stay the list view's own.
#pragma once

#include "platform/afx.h"

constexpr UINT_PTR TIMER_MARQUEE = 2;
constexpr UINT MARQUEE_PERIOD = 100;
constexpr int MARQUEE_STEP = 5;   // pixels per tick
constexpr int MARQUEE_TAIL = 50;  // blank pixels after the text before it comes back

class CMyListCtrl : public CListCtrl {
 public:
  CMyListCtrl();
  ~CMyListCtrl() override;

  // Paints the whole list through a back buffer.
  void DrawList();

  COLORREF m_colorEven = 0xF1F1F1;      // rows 0, 2, 4, ...
  COLORREF m_colorOdd = 0xCDCDCD;       // rows 1, 3, 5, ...
  COLORREF m_colorSelected = 0x5050A6;  // the selected row
  COLORREF m_colorBack = 0xFFFFFF;      // below the rows
  int m_selectedRow = 0;                // found at the last painting or marquee tick (-1: none)
  int m_marqueeRow = -1;                // the row whose text scrolls (-1: none)
  int m_iconWidth = 0;                  // "zxicon.png"
  int m_iconHeight = 0;
  RECT m_marqueeRect = {0, 0, 0, 0};    // left: the text's offset; width: text width + tail

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnTimer(UINT_PTR id);
  void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
  DECLARE_MESSAGE_MAP()

 private:
  // The width of an item's text as DT_CALCRECT measures it in the window's DC.
  int TextWidthOf(int item);
  // The top of row i; rows past the last item follow at the list's row height.
  int RowTop(int row, int rowHeight) const;
};
