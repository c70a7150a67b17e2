// The fund chart without its window: the fund data text of a page of type 14 (a fund's unit and
// accumulated net values) or 15 (the fund against a second security, in percent), the two
// series it gives, the value scale with its date labels, the layout of the chart box and the
// plot, the point and value positions, the value labels, and the rules by which taps and the
// cursor keys move the value cursor. The fund form (CJJCustomForm) owns one model and draws it.
//
// Values are integers in thousandths of their unit (1,234 stands for 1.234, or 1.234% on a
// type-15 chart).
#pragma once

#include <cstdint>

#include "core/utf8_string.h"
#include "platform/afx.h"

// The page types of the fund chart.
constexpr int kFundValuePage = 14;   // unit and accumulated net values
constexpr int kFundReturnPage = 15;  // the fund against a second security, in percent

// A data text carries at most this many rows; further rows are not read.
constexpr int kFundCapacity = 120;
// Value levels of the scale (level[0] lowest) and date columns of the grid.
constexpr int kFundRows = 5;
constexpr int kFundColumns = 5;

struct FundPoint {
  std::int64_t value = 0;  // thousandths
  CUtf8String date;        // as sent
};

// The data of one fund page and its scale.
struct FundModel {
  FundPoint series1[kFundCapacity];  // value1 of each row
  FundPoint series2[kFundCapacity];  // value2 of each row; both carry the row's date
  int count = 0;                     // rows read, the same for both series
  CUtf8String code;                  // the fund's code
  CUtf8String name;                  // the fund's name (decoded)
  CUtf8String code2;                 // type 15: the second security's code
  CUtf8String name2;                 // type 15: its name (decoded)
  std::int64_t base = 0;             // the first value of series 1, or 1 when that is 0; set once
  // The scale from level[0] (the padded minimum, on the plot's bottom edge) to
  // level[kFundRows - 1] (on its top edge). Kept in 64 bits: the padding may reach past the
  // 32-bit range that the values are read in.
  std::int64_t level[kFundRows] = {};
  CString leftDate, middleDate, rightDate;  // the date axis: point 0, (count - 1) / 2, count - 1

  // Reads the fund data text of a page of the type (14 or 15; any other type reads no rows)
  // into an empty model: the header fields, then one point per "|"-terminated row, at most
  // kFundCapacity of them.
  void ReadDataText(const CUtf8String& text, int pageType);
  // The levels and the date labels from the series; nothing when there are no points.
  void ComputeScale();
  // The scale has no height (all values within a few thousandths): no value has a place.
  bool Flat() const { return level[0] == level[kFundRows - 1]; }
  std::int64_t Top() const { return level[kFundRows - 1]; }
};

// A value label of the scale: the integer part, a point and three digits of thousandths on a
// type-14 chart ("1234.567", "-0.500"); on a type-15 chart the value in percent with two
// decimals ("12.05%", "-0.50%").
CString FundLevelLabel(std::int64_t value, int pageType);

// The form's text metrics and bar heights the layout is made from.
struct FundMetrics {
  int unit = 7;          // u: (text height + 1) / 2
  int lineHeight = 20;   // text line spacing
  int titleHeight = 0;   // "top0.png"
  int barHeight = 0;     // "btbg.png"
};

// The chart box and the plot rectangle, in window pixels.
struct FundLayout {
  int left = 0;         // L: chart box left
  int chartTop = 0;     // CT
  int chartWidth = 0;   // CW
  int chartHeight = 0;  // CH
  int labelWidth = 30;  // tw: room for the value labels left of the plot
  int plotLeft = 0;     // X0
  int plotTop = 0;      // Y0
  int plotWidth = 0;    // W
  int plotHeight = 0;   // PH

  bool InPlot(int x, int y) const {
    return x >= plotLeft && x < plotLeft + plotWidth && y >= plotTop && y < plotTop + plotHeight;
  }
  int PlotBottom() const { return plotTop + plotHeight; }
  // The cursor texts and the date box go left of a cursor in the right half of the plot.
  bool RightHalf(int x) const { return x > plotLeft + plotWidth / 2; }
};

// The layout in the client rectangle; labelTextWidth is the measured width of the widest level
// label (at least 30 pixels are kept for the labels).
FundLayout LayoutFundChart(const RECT& client, const FundMetrics& metrics, int labelTextWidth);

// The horizontal step between points, W / count in single precision (0 without points).
float FundStep(const FundLayout& layout, int count);
// x of point k: X0 + trunc(k * step).
int FundPointX(const FundLayout& layout, int count, int k);
// The point under x in the plot: trunc((x - X0) / step), within 0 .. count - 1 (0 without
// points).
int FundIndexAt(const FundLayout& layout, int count, int x);
// y of a value: level[0] on the plot's bottom edge, the top level on its top edge. Only for a
// scale that is not flat (the plot's bottom edge then).
int FundValueY(const FundLayout& layout, const FundModel& model, std::int64_t value);
// y of grid line i (0 at the top): Y0 + i * (PH / (rows - 1)).
int FundGridY(const FundLayout& layout, int i);
// x of vertical grid line i: X0 + i * trunc(W / (columns - 1)).
int FundGridX(const FundLayout& layout, int i);
// The bottom of the box of label j (0 = the top level's): u pixels below its grid line,
// trunc(j * (PH / (rows - 1)) + Y0 + u).
int FundLabelBottom(const FundLayout& layout, int unit, int j);

// The value cursor: shown or not, and the point it stands on (-1 until one is chosen).
struct FundCursor {
  int on = 0;
  int index = -1;

  // The point the cursor is drawn on: the chosen one, the last point while none is chosen, -1
  // (nothing) without points.
  int DrawIndex(int count) const;
};

enum class FundTapResult {
  None,    // nothing changes
  Placed,  // the cursor is on the tapped point: redraw and drop the waiting taps
  Hidden,  // a tap outside the plot turned it off: redraw and drop the waiting taps
};
// A pen-down at (x, y) of the window.
FundTapResult TapFundCursor(FundCursor* cursor, const FundLayout& layout, int count, int x, int y);
// A key: VK_LEFT and VK_RIGHT move the cursor one point (turning it on when it is off), VK_UP
// shows or hides it. True when the chart is to be redrawn.
bool KeyFundCursor(FundCursor* cursor, UINT key, int count);

// Where the cursor's two value texts stand: boxes whose bottom edge is the text's y, right of
// the cursor line in the left half of the plot and left of it in the right half; the second
// text keeps 20 pixels from the first.
struct FundCursorTexts {
  RECT first;
  RECT second;
  UINT format;  // DT_SINGLELINE | DT_BOTTOM | DT_LEFT or DT_RIGHT
};
FundCursorTexts PlaceFundCursorTexts(const FundLayout& layout, int x, int y1, int y2);
// The cursor's date box of the text's size: its top on the plot's bottom edge, its right edge at
// the cursor in the right half of the plot, its left edge there in the left half.
RECT PlaceFundDateBox(const FundLayout& layout, int x, int width, int height);
