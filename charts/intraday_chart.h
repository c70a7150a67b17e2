// CIntradayChart: the intraday chart without its window: one security's minutes of the trading
// day with the session table, the refresh rules, the layout of the price and volume panes with
// their scales, the average-price line, the drawing of the whole chart into a back buffer, and
// the cursor with its read-out. The intraday form (CHCustomForm2) owns one, gives it the form's
// bar metrics and drives it from its messages and its refresh timer.
//
// Coordinates are the back buffer's (its origin is the window's point below the title bar).
// The shorthands of the comments: u the text unit (half a text line), Y0 the plot's top, Hp its
// height, Yp the price pane's bottom, s the width of one minute.
#pragma once

#include <cstdint>
#include <memory>

#include "charts/intraday_data.h"
#include "charts/moving_average.h"
#include "charts/readout_box.h"
#include "core/utf8_string.h"
#include "platform/afx.h"

// A position far off the screen stays this far off at most, so that the drawing's own arithmetic
// around it cannot overflow.
constexpr int INTRADAY_FAR = 1 << 24;
inline int IntradayCoordinate(std::int64_t v) {
  return static_cast<int>(v < -INTRADAY_FAR ? -INTRADAY_FAR : v > INTRADAY_FAR ? INTRADAY_FAR : v);
}

// The chart's colours by role (COLORREF 0x00BBGGRR).
struct IntradayColors {
  COLORREF grid = 0x545252;
  COLORREF labelUp = 0x0000FF;     // price labels above the previous close
  COLORREF labelDown = 0x00FF00;   // and below it
  COLORREF labelClose = 0xFFFFFF;  // the previous close
  COLORREF delayArrow = 0x0000FF;
  COLORREF timeLabel = 0x00FFFF;   // the time axis without a session table
  COLORREF volumeLabel = 0x00FFFF;
  COLORREF header = 0xFFFFFF;      // header texts and the dotted delay line
  COLORREF priceLine = 0xFFFFFF;
  COLORREF volumeFlat = 0xFFFFFF;  // an unchanged minute, and minute 0
  COLORREF volumeUp = 0x00FFFF;
  COLORREF volumeDown = 0xFFFF00;
  COLORREF average = 0x00FFFF;
};

// The form's measures the chart lays itself out by.
struct IntradayMetrics {
  int screenWidth = 0;       // SM_CXSCREEN at the last layout (W)
  int screenHeight = 0;      // the client height of the current orientation (H)
  int buttonBarHeight = 20;  // b
  int halfTextHeight = 7;    // u
  int titleBarHeight = 0;    // t
  int bottomBarHeight = 0;   // B
  int linkItems = 0;         // the page's link rows under the chart
  bool scrollText = false;   // "_ScrollText" is "TRUE"
  HFONT dialogFont = nullptr;  // the form's dialog font, or none
};

class CIntradayChart {
 public:
  CIntradayChart() = default;
  CIntradayChart(const CIntradayChart&) = delete;
  CIntradayChart& operator=(const CIntradayChart&) = delete;

  // ---- Data (intraday_data.cpp) -------------------------------------------------------------
  std::unique_ptr<MinuteRecord[]> records;  // capacity records, allocated once
  int capacity = 0;
  int loaded = 0;  // valid records from 0 on
  int totalMinutes = INTRADAY_DEFAULT_MINUTES;
  bool hasTable = false;
  CUtf8String priceDecimals;  // the table's decimals text
  CUtf8StringArray sessionStarts;
  CUtf8StringArray sessionLengths;
  CUtf8String market;
  CUtf8String code;
  CUtf8String name;  // decoded
  std::int64_t prevClose = 0;
  std::int64_t latestPrice = 0;
  std::int64_t lastCumulativeVolume = 0;  // of the newest record received
  int cursor = -1;

  const MinuteRecord& Minute(int i) const { return records[static_cast<size_t>(i)]; }
  // Reads a non-empty a10 text: the has-table flag, the decimals, the sessions and the total.
  void ReadTable(const CUtf8String& a10);
  // The records, once: max(total + 1, INTRADAY_MIN_CAPACITY) of them; the average's period.
  void Allocate();
  // The page's minute data text: replaces the records and computes the scales when the payload
  // decoded.
  void LoadInitial(const CUtf8String& data);
  // A refresh answer's text: appends its minutes from the loaded count on. True when the payload
  // decoded to at least one byte (the cursor is then on the last minute); the caller computes
  // the scales and redraws.
  bool LoadIncremental(const CUtf8String& data);
  bool IsDelayed() const { return market == CUtf8String("1"); }
  // The session table read into at least one session start.
  bool HasSessions() const { return hasTable && sessionStarts.GetSize() > 0; }
  // Minutes since midnight of minute m.
  int ClockOf(int m) const;
  // The decimals of a price in the read-out and the header: the table's decimals text when
  // there is one, else 3 below 1,000.000 and 2 from there.
  int PriceDecimals(std::int64_t judged) const;

  // ---- Refresh (intraday_data.cpp) ----------------------------------------------------------
  // "_REFRESHQ" as a refresh mode: 1 to 4, else 5 (no refresh).
  static int RefreshMode(const CUtf8String& value);
  // The timer interval of a mode; 0 for none.
  static UINT RefreshInterval(int mode);
  // The request path for the minutes from the loaded count on: "Data?TP=1&MN=%d&SC=" + code.
  CUtf8String RefreshPath() const;
  // One tick of the refresh timer at local time now: between 09:00 and 10:30 a finished day
  // starts over from minute 0. True when a request for the missing minutes is due. With a
  // request out nothing changes and none is due, so that its answer is taken for the minutes it
  // was asked for.
  bool RefreshTick(const SYSTEMTIME& now, bool requestPending);

  // ---- Layout and scales (intraday_layout.cpp) ----------------------------------------------
  IntradayMetrics metrics;
  IntradayColors colors;
  int landscape = 0;
  int chartLeft = 0;
  int chartTop = 0;
  int chartWidth = 0;   // the extent the minutes are spread over
  int chartBottom = 0;
  int plotTop = 0;      // Y0
  int plotHeight = 0;   // Hp: the plot runs from Y0 to Y0 + Hp
  int rightEdge = 0;
  int axisGap = 0;      // 4u between the panes: the time labels
  int labelWidth = 0;   // L
  int priceColumnWidth = 0;  // P
  int priceColumnToggle = 0;
  int rowsUp = 2;
  int rowsDown = 2;
  int volumeRows = 2;
  int timeRows = 5;
  std::int64_t pricesUp[2] = {};    // [0] the top of the scale
  std::int64_t pricesDown[2] = {};  // [1] the bottom
  std::int64_t closeLevel = 0;
  std::int64_t percentsUp[2] = {};    // hundredths of a percent, [0] the largest
  std::int64_t percentsDown[2] = {};  // smallest first
  std::int64_t volumeLevels[2] = {};  // lowest first
  CString sessionLabels[3];
  std::int64_t highest = 0;
  std::int64_t lowest = 0;
  int highestIndex = 0;
  int lowestIndex = 0;
  CMovingAverage average;  // prices weighted by minute volumes

  // The first layout: the chart rectangle, the rows, the colours and the default time labels.
  void SetupChart(int left, int top, int right, int bottom);
  // The chart rectangle of a redraw, with the plot's top and height and the axis gap.
  void SetChartRect(int left, int top, int width, int bottom);
  // Extremes, the scales symmetric around the previous close, the volume levels and the
  // average; nothing without minutes.
  void ComputeScale();
  // P and L in the fonts the header and the labels are drawn in; P also holds the header's
  // small texts, which stand under the price in landscape.
  void MeasureColumns(CDC* dc);
  // SetChartRect for the screen, the price-column toggle and the link rows.
  void PlaceChart();
  // After a turn: SetupChart for the new screen (metrics already updated), then the scales.
  void Relayout();
  // The back buffer's height: H - B - t - b - 2.
  int ChartHeight() const;
  // The link list's height under the chart: b + 5 a row for one or two rows, else none.
  int LinkListHeight() const;
  // s: the chart width over total + 1 minutes, in single precision.
  double MinuteWidth() const;
  int MinuteX(int i) const;
  // Yp: the price pane's bottom.
  int PricePaneBottom() const;
  double RowHeight() const;
  // The top volume grid line: the volume pane's top.
  int VolumeGridTop() const;
  // y of a price in the price pane; the pane's bottom on a flat scale.
  int PriceY(std::int64_t price) const;
  bool FlatScale() const { return pricesUp[0] == pricesDown[1]; }
  // The decimals of the scale's labels, from its bottom.
  int LabelDecimals() const;
  // The name and code block's font (semi-bold) and the latest price's (bold).
  LOGFONT NameFont() const;
  LOGFONT BigPriceFont() const;

  // ---- Drawing (intraday_draw.cpp) ----------------------------------------------------------
  // The whole chart into the back buffer's DC: background, widths, the chart rectangle, then
  // the price area, frame and header, average, labels and read-out; then the favourites button.
  void Redraw(CDC* dc, bool isIntradayPage, bool hasFavButton, HBITMAP favImage);
  void DrawPriceArea(CDC* dc);
  void DrawFrameAndHeader(CDC* dc);
  void DrawAverageLine(CDC* dc);
  void DrawAxisLabels(CDC* dc);
  // The header's small texts and their colours, in the order they stand in landscape; an empty
  // text is not shown.
  enum HeaderItem { HEADER_TIME, HEADER_OPEN, HEADER_CLOSE, HEADER_CHANGE, HEADER_PERCENT, HEADER_ITEMS };
  void HeaderTexts(CString texts[HEADER_ITEMS], COLORREF colours[HEADER_ITEMS]) const;
  // The delay mark's label for the last minute m: its clock 15 minutes on; on the default day
  // of the late market 12:45 and 16:15 read as the sessions' ends, 12:30 and 16:00.
  CString DelayLabel(int m) const;

  // ---- Cursor and read-out (intraday_cursor.cpp) --------------------------------------------
  int keyMode = 1;    // 0: the next arrow key only switches back to 1
  int cursorLine = 0;  // 1: cursor line and box shown, extremes not
  int rightHalf = 1;   // 1: the cursor is in the right half; the box goes left
  RECT readoutBox = {0, 0, 0, 0};
  charts::ReadoutBox readoutLayer;  // the box's picture, kept for its size

  // An arrow key or Enter as the form's message filter takes it; true to redraw.
  bool FilterKey(UINT vk);
  // A key-down that reached the window itself; true to redraw.
  bool WindowKey(UINT vk);
  // A pen-down at (x, y) of the back buffer: the layout strip or the chart.
  void PenDown(int x, int y);
  // The favourites button for an image of that size.
  RECT FavButtonRect(SIZE image) const;
  // The read-out lines of minute c (count of them into *count, at most 6), with their colours.
  void ReadoutLines(int c, CString lines[6], COLORREF colours[6], int* count) const;
  void DrawCursorInfo(CDC* dc);

 private:
  void DrawVolumeBars(CDC* dc);
  void DrawDelayMark(CDC* dc);
  void DrawExtremes(CDC* dc);
  void DrawGrid(CDC* dc);
  void DrawHeader(CDC* dc);
  void DrawTimeLabels(CDC* dc);
  // The previous close, or 1 where it is 0 (before the scales were computed).
  std::int64_t PercentBase() const { return prevClose != 0 ? prevClose : 1; }
};
