// CHCustomForm: the daily K-line chart form for pages of type 4. It shows the page's bars
// (its first drawing record's data text) as candles with MA5, MA10 and MA20 over a volume pane
// and one of nine technical indicators, with the title and bottom bars, the action buttons, a
// link list of the page's rows under the chart and the ticker.
//
// Keys: left and right move the cursor (and scroll), up and down zoom, Enter redraws; each
// shows the read-out box of the cursor bar. Taps: the zoom bar's four buttons, the chart (places
// the cursor, shows or hides the box), the indicator pane (the next kind), the favourites button.
// The navigator creates the form, sets m_pPage and m_pPageManager, runs DoModal and takes over
// the next action and page.
#pragma once

#include "charts/chart_form.h"
#include "charts/kline_chart.h"
#include "platform/afx.h"

class CHCustomForm : public CChartForm {
  DECLARE_DYNAMIC(CHCustomForm)

 public:
  explicit CHCustomForm(CWnd* parent = nullptr);
  ~CHCustomForm() override;

  CKLineChart m_chart;
  int m_pressedZone = ZONE_NONE;

  // The whole chart into the back buffer, then onto the window below the title bar.
  void Redraw();
  // Everything again after the screen turned, with a new back buffer.
  void RecalcLayout();
  // Drops the key messages that queued up meanwhile.
  void FlushKeyMessages();
  void BuildLinkList();
  // The favourites button: left of the zoom buttons, in back-buffer coordinates.
  RECT GetFavButtonRect() const override { return m_chart.FavButtonRect(); }
  static CString GetFavButtonDownImage() { return u"btdldown.png"; }
  bool IsKLinePage() const { return m_pPage != nullptr && m_pPage->pageType == 4; }

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  CUtf8String SecurityCode() const override { return m_chart.code; }
  void DrawOverBars(CDC* memory) override;

  void OnPaint();
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnSize(UINT type, int cx, int cy);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  // The form's bar metrics into the chart.
  void SyncMetrics();
  // CalcVisibleRange(true) and Redraw.
  void RangeAndRedraw();
  void InvertZoomButton(int zone);
};
