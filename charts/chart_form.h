// CChartForm: the frame the chart forms share on the full-screen template 105. It opens the
// window full screen with the shell's bars hidden, measures the text unit, keeps the back buffer
// a chart is drawn into and copies it out below the title bar, keeps the link list of the page's
// rows under the chart and runs a tapped row, and finds and taps the favourites button. Each
// chart form (K-line, intraday, fund) keeps only what it draws and how it answers keys and taps.
#pragma once

#include "charts/chart_link_list.h"
#include "forms/page_form.h"
#include "platform/afx.h"
#include "platform/gdi/memory_dc.h"

class CChartForm : public CPageForm {
  DECLARE_DYNAMIC(CChartForm)

 public:
  ~CChartForm() override;

  bool m_initialised = false;
  charts::ChartLinkList m_links;  // the page's rows under the chart
  CMemoryDC m_backBuffer;         // what the chart is drawn into

  // The index of the first page action coded "info_mine", -1 without one.
  int FavouritesAction() const;
  // The favourites button, in back-buffer coordinates.
  virtual RECT GetFavButtonRect() const { return RECT{0, 0, 0, 0}; }
  // Opens row index of the link list; false when nothing was opened (or the form stays).
  bool ActivateItem(int index);
  void OnLinkClick(UINT id, NMHDR* header, LRESULT* result);

 protected:
  CChartForm(UINT templateId, CWnd* parent);

  // The first steps of every chart form's initialisation: the dialog's own, the done button and
  // no input panel, the shell's bars hidden, the window over the whole screen, the screen width
  // and both client heights.
  void OpenFullScreen();
  // The text unit from the height h of "中" in the window's DC: the button bar becomes
  // (h + 4) × 3 / 2 high when it is lower than h + 4, and the unit is (h + 1) / 2.
  void MeasureTextUnit();
  // The chart's height on the client: between the title bar and the bars at the bottom.
  int ChartHeight() const;
  // A new back buffer of the client's width by height.
  void MakeBackBuffer(int height);
  // The back buffer onto the window below the title bar, as high as the chart.
  void CopyChart();
  // (Re)builds the link list above the bars: rows of rowHeight, one per list item of the page
  // when fill (none otherwise).
  void BuildLinks(int rowHeight, bool fill);
  // The run step of a link row's action; the K-line and fund forms run it as any other.
  virtual BOOL RunLinkAction() { return RunPendingAction(); }
  // A pen-up on the favourites button (drawn in back-buffer coordinates below the title bar)
  // sends its action.
  void TapFavourites(CPoint point);
  // Drops the key messages (WM_KEYDOWN to 0x108) queued for the window.
  void DropKeyMessages();

  BOOL OnEraseBkgnd(CDC* dc);
  void OnActivate(UINT state, CWnd* other, BOOL minimized);

  DECLARE_MESSAGE_MAP()
};
