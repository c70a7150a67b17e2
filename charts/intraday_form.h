// CHCustomForm2: the intraday chart form for pages of type 5. It shows the day's minutes of the
// page's first drawing record (its a10 text the session table, its data text the minutes) as a
// price line over a grey gradient with the average-price line, volume bars, the grid with the
// session and half-hour lines, the quote header and, for a market quoted late, the delay mark;
// with the title and bottom bars, the action buttons, a link list of the page's rows under the
// chart and the ticker. While it is open a background request on its refresh timer appends the
// minutes that came since ("_REFRESHQ": 15, 30, 60 or 300 s, or none).
//
// Keys: the arrows move the cursor (by 1 or 20 minutes), Enter switches the key mode. Taps: the
// chart places the cursor (a tap into the read-out box puts the box away), the strip left of it
// switches the layout, the favourites button adds the security. The navigator creates the form,
// sets m_pPage and m_pPageManager, runs DoModal and takes over the next action and page.
#pragma once

#include "charts/chart_form.h"
#include "charts/intraday_chart.h"
#include "platform/afx.h"

class CHCustomForm2 : public CChartForm {
  DECLARE_DYNAMIC(CHCustomForm2)

 public:
  explicit CHCustomForm2(CWnd* parent = nullptr);
  ~CHCustomForm2() override;

  static constexpr UINT_PTR TIMER_REFRESH = 1;

  CIntradayChart m_chart;
  int m_refreshMode = 1;  // 1-4: the timer's interval; 5: no refresh
  // A refresh request is out: no other is made, and its answer is collected with its own URL.
  bool m_refreshPending = false;
  CString m_refreshUrl;

  // The whole chart into the back buffer, then onto the window below the title bar.
  void RedrawChart();
  // After a turn: the layout, the scales, the bars and the list again, with a new back buffer.
  void RelayoutChart();
  // TIMER_REFRESH with the interval of the refresh mode (none for mode 5).
  void ArmRefreshTimer();
  // Collects the refresh answer and appends its minutes.
  void OnDownloadDone();
  // The full URL of the refresh request for the minutes not loaded yet.
  CString RefreshUrl() const;
  void BuildLinkList();
  // The favourites button, in back-buffer coordinates.
  RECT GetFavButtonRect() const override;
  bool IsIntradayPage() const { return m_pPage != nullptr && m_pPage->pageType == 5; }

  // The bar commands, without the "USERCANCEL" rule: after the page request the form always
  // closes. The quick entry stops the refresh timer, and a cancelled one starts it again.
  void OnNavCommand(UINT id);

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  CUtf8String SecurityCode() const override { return m_chart.code; }
  void BeforeQuickEntry() override { KillTimer(TIMER_REFRESH); }
  void AfterQuickEntry(BOOL formEnds) override;
  // A link row's action: after its page request the form always closes.
  BOOL RunLinkAction() override;

  void OnPaint();
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnSize(UINT type, int cx, int cy);
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  // The form's measures into the chart.
  void SyncMetrics();
};
