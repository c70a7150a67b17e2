// CJJCustomForm: the fund chart form for pages of type 14 (a fund's unit and accumulated net
// values) and 15 (the fund against a second security, in percent). Between the title bar and
// the action-button bar it shows the page's two series as two polylines over a grey grid, with
// the fund's name, two legends with the last values, value labels at the left and three dates
// below; a value cursor follows taps in the plot and the Left, Right and Up keys.
//
// The chart is drawn straight into the window's device context (the bars come through the
// memory DC of DrawBars). The form asks the network for nothing; the navigator creates it, sets
// m_pPage and m_pPageManager, runs DoModal, takes over the next action and page, and records no
// history entry for these pages.
#pragma once

#include "charts/chart_form.h"
#include "charts/fund_data.h"
#include "platform/afx.h"

// Colours of the chart (COLORREF 0x00BBGGRR).
namespace fundcolors {
constexpr COLORREF kSeries1 = 0xB96301;     // dark blue: line, legend, cursor value
constexpr COLORREF kSeries2 = 0x499DD7;     // orange
constexpr COLORREF kName = 0xFF0000;        // pure blue: the fund's name
constexpr COLORREF kGrid = 0xC0C0C0;        // light grey
constexpr COLORREF kLabel = 0x000000;       // value labels
constexpr COLORREF kCursor = 0xF1008E;      // violet: cursor line, date box outline and text
constexpr COLORREF kDateBox = 0xEFBDDD;     // lavender: cursor date box fill
constexpr COLORREF kBackground = 0xFFFFFF;  // chart box and window
constexpr COLORREF kFrame = 0x808080;       // mid grey: the plot's outline
constexpr COLORREF kDate = 0x404040;        // dark grey: the three dates of the axis
}  // namespace fundcolors

class CJJCustomForm : public CChartForm {
  DECLARE_DYNAMIC(CJJCustomForm)

 public:
  explicit CJJCustomForm(CWnd* parent = nullptr);
  ~CJJCustomForm() override;

  FundModel m_model;
  FundCursor m_cursor;
  FundLayout m_layout;  // of the last drawing
  int m_landscape = 0;  // the last re-layout found the screen wider than high

  // The line height and the layout unit are the frame's m_buttonBarHeight (20 until the text is
  // measured) and m_halfTextHeight (7 until then).
  int LineHeight() const { return m_buttonBarHeight; }
  int Unit() const { return m_halfTextHeight; }
  bool IsFundPage() const;
  int PageType() const { return m_pPage != nullptr ? m_pPage->pageType : 0; }

  // The layout from the client rectangle, with the label width measured in dc.
  void LayoutChart(CDC* dc, const RECT& client);
  // The whole chart, straight into a device context of the window (fund pages only).
  void DrawFundChart(CDC* dc);
  // The same through a window DC of its own.
  void DrawFundChart();
  // Scale, layout and action buttons again for the current screen (fund pages only).
  void RelayoutChart();
  // Drops the pen-down and pen-up messages waiting in the form's queue.
  void FlushTaps();

 protected:
  BOOL OnInitDialog() override;
  CUtf8String SecurityCode() const override { return m_model.code; }

  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnSize(UINT type, int cx, int cy);
  void OnActivate(UINT state, CWnd* other, BOOL minimized);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void DrawFrameAndLegend(CDC* dc);
  void DrawLines(CDC* dc);
  void DrawAxisLabels(CDC* dc);
  void DrawCursor(CDC* dc);
};
