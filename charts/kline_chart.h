// CKLineChart: the daily K-line chart without its window: the bars of one security, the layout of
// the price, volume and indicator panes, the visible range with the cursor and the warm-up, the
// three moving averages, the scales, the drawing of the whole chart into a back buffer, and the
// cursor, scroll and zoom rules that keys and taps apply. The K-line form (CHCustomForm) owns one,
// gives it the form's bar metrics and drives it from its messages.
//
// Coordinates are the back buffer's (its origin is the window's point below the title bar)
// unless a member says window coordinates.
#pragma once

#include <cstdint>

#include "charts/kline_data.h"
#include "charts/moving_average.h"
#include "charts/readout_box.h"
#include "core/utf8_string.h"
#include "platform/afx.h"

struct ChartPane {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The chart's colours by role (COLORREF 0x00BBGGRR).
struct KLineColors {
  COLORREF frame = 0x0000FF;
  COLORREF background = 0x000000;  // also the inner line of rising candles
  COLORREF grid = 0x004080;
  COLORREF priceLabel = 0x0000FF;
  COLORREF rising = 0x0000FF;   // close >= open
  COLORREF falling = 0xFFFF00;  // close < open
  COLORREF title = 0xFFFFFF;
  COLORREF volumeLabel = 0x00FFFF;
  COLORREF ma5 = 0xFFFFFF;
  COLORREF ma10 = 0x00FFFF;
  COLORREF ma20 = 0xFF00FF;
  COLORREF date = 0x00FF00;
};

// The form's bar metrics the chart lays itself out by.
struct KLineMetrics {
  int screenWidth = 0;       // SM_CXSCREEN at the last layout
  int buttonBarHeight = 20;  // the action-button bar
  int halfTextHeight = 7;    // (text height + 1) / 2
  int titleBarHeight = 0;
  int bottomBarHeight = 0;
  int linkRows = 0;          // rows of the page's link list under the chart
  HFONT dialogFont = nullptr;  // the form's dialog font, or none
};

// The zones of a pen-down (pressed zone).
enum KLineZone { ZONE_NONE = -1, ZONE_BACK = 1, ZONE_FORWARD = 2, ZONE_ZOOM_IN = 3, ZONE_ZOOM_OUT = 4, ZONE_CHART = 5,
                 ZONE_OTHER = 7 };

class CKLineChart {
 public:
  CKLineChart();
  ~CKLineChart();
  CKLineChart(const CKLineChart&) = delete;
  CKLineChart& operator=(const CKLineChart&) = delete;

  // ---- Data --------------------------------------------------------------------------------
  KLineBarArray bars;  // oldest first, owned
  CUtf8String code;
  CUtf8String name;
  int BarCount() const { return bars.GetSize(); }
  const KLineBar& Bar(int i) const { return *bars[i]; }
  // Reads a K-line data text (replacing any bars) and, when its payload decoded, sets the
  // warm-up, the cursor (the newest bar) and the visible range with new averages.
  void LoadKLineData(const CUtf8String& text);

  // ---- Layout ------------------------------------------------------------------------------
  KLineMetrics metrics;
  KLineColors colors;
  int landscape = 0;
  ChartPane chartArea, pricePane, volumePane, indicatorPane;
  int labelMargin = 0;
  int firstVisible = 0;
  int visibleCount = 0;
  int warmUp = 20;  // the lowest index the first visible bar may take
  int cursor = 0;
  CMovingAverage ma5, ma10, ma20;
  int priceGrid[4] = {};  // lowest first: grid[0] the bottom of the price scale, grid[3] its top
  int priceGridCount = 4;
  std::int64_t volumeRows[2] = {};  // row[1] is the top of the volume scale
  int volumeRowCount = 2;
  POINT zoomBarOrigin = {0, 0};  // window coordinates
  int zoomBarImageWidth = 0;
  RECT zoomButtons[4] = {};  // zoom in, zoom out, back, forward; window coordinates

  // Lays out the chart area, the panes and the zoom buttons.
  void SetupZoomBar(int left, int top, int width, int height);
  // The widest scale label of the current scales, in the DC's font, + 2.
  void ComputeLabelMargin(CDC* dc);
  // The decimals (0 to 3) of a price label by the value and the lowest grid price.
  static int PriceLabelDecimals(int value, int lowest);
  // A volume as the scale shows it: "%ld亿" above 99,999,999, "%ld万" from 10,000, else "%ld".
  static CString VolumeText(std::int64_t v);
  // (screen width - price pane left - 3) / (2 × bar width), not below 0.
  int VisibleCountForWidth() const;
  void RenewVisibleCount() { visibleCount = VisibleCountForWidth(); }
  // Keeps the visible range and the cursor within the bars, rebuilds the averages unless told to
  // keep them, and sets the price grid and volume rows from the visible bars.
  void CalcVisibleRange(bool keepAverages);
  // Every pane starts at the label margin and runs to the screen's right edge.
  void PlacePanes(int width);
  // The relayout after a turn: W the new screen width, H the client height of the new
  // orientation; keeps the right end of the window where it was when the cursor would leave it.
  void RecalcLayout(bool isKLinePage, int W, int H);
  // The range once the bars are loaded: the label margin in the DC's font, the price pane after
  // it, the visible count, the warm-up (bars - visible, 0 to 20), the cursor within the bars and
  // the range from the newest bars with new averages.
  void InitialiseRange(CDC* dc);
  // The chart height for a client height: what the bars leave of it.
  int ChartHeight(int clientHeight) const;

  // ---- Interaction ---------------------------------------------------------------------------
  int indicatorKind = 0;  // 0..8
  int readoutShown = 0;
  int readoutOnLeft = 1;
  RECT readoutRect = {0, 0, 0, 0};
  charts::ReadoutBox readoutLayer;  // the box's picture, kept for its size

  // Each returns true when the chart is to be redrawn (with the range recomputed). Without bars
  // nothing changes.
  bool CursorLeft(int steps);   // VK_LEFT (1) and the back button (visible / 2)
  bool CursorRight(int steps);  // VK_RIGHT (1) and the forward button
  bool ZoomIn();                // 2, 4, 8 double; 16 stays (no redraw); others become 16
  bool ZoomOut();               // 16, 8, 4 halve; 2 stays (no redraw); others become 2
  // A tap at x (window) in the chart zone places the cursor on the bar there.
  bool PlaceCursorAt(int x);
  // The next indicator kind, 0 after 8.
  void NextIndicator();
  // The zones in window coordinates.
  RECT ChartZone() const;
  RECT IndicatorZone() const;
  // A pen-down in the chart zone: hides the box when it lands inside it, otherwise shows it on
  // the side away from the pen.
  void PenDownInChart(int x, int y);
  // The zone of a point, in the order the pen-down tests them.
  KLineZone ZoneAt(int x, int y) const;
  // The favourites button's rectangle (back-buffer coordinates).
  RECT FavButtonRect() const;

  // ---- Drawing (kline_draw.cpp, kline_readout.cpp) -----------------------------------------
  // Steps 1 and 2 of a paint into the back buffer's DC: the chart, then the favourites button
  // when the page has one.
  void Redraw(CDC* dc, bool isKLinePage, bool hasFavButton);
  // The background, grid, pane frames, title, last price and legends, in that order.
  void DrawFrame(CDC* dc);
  void DrawGrid(CDC* dc);
  void DrawPaneFrames(CDC* dc);
  // The name over the code; returns the title block's right edge.
  int DrawTitle(CDC* dc);
  // The last bar's price from left on; returns where the legends begin.
  int DrawLastPrice(CDC* dc, int left, const LOGFONT& dialogLog, bool haveDialogFont);
  // The averages of the cursor bar from x0 on.
  void DrawLegends(CDC* dc, int x0, const LOGFONT& dialogLog, bool haveDialogFont);
  void DrawCandles(CDC* dc);
  void DrawVolumeBars(CDC* dc);
  void DrawIndicator(CDC* dc);
  void DrawAxisLabels(CDC* dc);
  void DrawZoomBar(CDC* dc);
  void DrawReadout(CDC* dc);
  void DrawFavButton(CDC* dc);
  // x of bar i (i >= first visible) and the price-pane y of a price.
  int BarX(int i) const;
  int PriceY(std::int64_t v) const;
  // The seven read-out rows of a bar.
  static void ReadoutRows(const KLineBar& bar, CString rows[7]);
  // A price as the read-out shows it: 3 decimals below 1000, else 2.
  static CString ReadoutPrice(int v);
  // An amount or volume as the read-out shows it: "%.2f", "%.2f万" or "%.2f亿" of its single.
  static CString ReadoutQuantity(std::int64_t v);

 private:
  void RebuildAverages();
};
