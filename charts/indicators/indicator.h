// The technical indicators of the K-line chart's lower pane: nine kinds, each an object that is
// created for one paint, computed over every bar from bar 0, drawn into the pane and deleted.
//
// Every series has one entry per bar, indexed by bar number from the oldest bar; Compute fills it
// over all bars and Draw reads only the visible window [first, first + n). The chart holds at
// most KLINE_MAX_BARS bars, the size of every series; a longer bar array computes nothing.
//
// Values are integers: prices in thousandths, percentages in whole percent. The exponential
// averages take their weights in single precision and apply them in double precision, each
// product truncated on its own; everything else is integer arithmetic, formed in 64 bits and
// saturated where a result is kept in 32.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "charts/kline_data.h"
#include "platform/afx.h"

// The bar width unit of the K-line chart (2, 4, 8 or 16 pixels); bars stand twice that apart.
extern int g_barWidth;

using IndicatorSeries = std::array<int, KLINE_MAX_BARS>;

// The lowest or highest value of a window of bars and its position within the window.
struct IndicatorExtreme {
  int value = 0;
  int position = 0;
};

// The calculator the indicators share. A series is an array of 32-bit values with count
// entries.
class CIndicatorCalc {
 public:
  int period = 20;       // not read
  double lastWeight = 0;  // the last weight an average used

  // out[0] = in[0], out[i] = trunc(in[i] * M / (N + 1)) + trunc(out[i - 1] * (N - M + 1) / (N + 1)),
  // the weights as singles. Returns 1.
  int EmaOfSeries(const int* in, int* out, int count, int N, int M);
  // The same over the closes of bars 0..count-1; 0 for null bars, else 1.
  int EmaOfClose(const KLineBarArray* bars, int* out, int count, int N, int M);
  // Simple moving average: cumulative means up to N - 1, then the mean of the last N. Returns 1.
  int SmaOfSeries(const int* in, int* out, int count, int N);
  int SmaOfClose(const KLineBarArray* bars, int* out, int count, int N);
  // flag 1: SmaOfClose; any other flag: EmaOfClose with M = 1. Returns 1.
  int AverageOfClose(const KLineBarArray* bars, int* out, int count, int N, int flag);
  // Running sums over the first N values, then out[i - 1] - out[i - 1] / 14 + in[i].
  void WilderSum(const int* in, int* out, int count, int N);
  // a * 100 / b; for b = 0: 100 when a is 0, else the default.
  static int PercentRatio(int a, int b, int fallback);
  // The bisection root: near the square root, exact for squares (3 gives 2, 6 gives 2, 8 gives 3).
  static int IntSqrt(std::int64_t x);
  // The root of the mean of the squares of the last N values (the first i + 1 before N). Returns 1.
  int RmsOfSeries(const int* in, int* out, int count, int N);
  // The first position of the lowest (highest) value of the field over bars start..start+length-1;
  // null for null bars, a length below 2 or a window past the bars. Fields: 1 date, 2 open,
  // 3 high, 4 low, 5 close, 6 the low 32 bits of the volume.
  std::unique_ptr<IndicatorExtreme> Lowest(const KLineBarArray* bars, int start, int length, int field);
  std::unique_ptr<IndicatorExtreme> Highest(const KLineBarArray* bars, int start, int length, int field);
};

// The base of the kinds that have one: a virtual destructor and nothing else.
class CIndicator {
 public:
  virtual ~CIndicator() = default;
};

// What every kind's Compute does first: stores bars, first and n, cuts n to the bars left from
// first, and reports whether there is anything to compute (bars present, within the series,
// first and n not negative).
struct IndicatorWindow {
  const KLineBarArray* bars = nullptr;
  int first = 0;
  int n = 0;
  int count = 0;
  bool computed = false;

  bool Store(const KLineBarArray* b, int f, int number);
  const KLineBar& Bar(int i) const { return *(*bars)[i]; }
};

// The drawing rules the kinds share.
namespace indicator {

// y of a value on a pane whose bottom edge stands for lo and whose top edge for hi:
// top + height - (v - lo) * height / (hi - lo), in 64 bits; hi = lo gives the bottom edge.
int ValueToY(std::int64_t v, std::int64_t lo, std::int64_t hi, int top, int height);
// Left edge and centre x of visible bar k.
int BarLeft(int left, int k);
int BarCentre(int left, int k);

// One solid one-pixel line.
void Line(CDC* dc, COLORREF color, int x1, int y1, int x2, int y2);
// The series over the visible bars joined at the bars' centres on the scale lo..hi.
void SeriesLine(CDC* dc, COLORREF color, const int* series, int first, int n, std::int64_t lo, std::int64_t hi,
                int left, int top, int height);
// Open-high-low-close bars of the visible bars, up to the first bar with a zero price.
void PriceBars(CDC* dc, const IndicatorWindow& w, COLORREF rising, COLORREF falling, std::int64_t lo,
               std::int64_t hi, int left, int top, int height);

// The height of a label's text (DT_CALCRECT of an empty rectangle).
int LabelHeight(CDC* dc, const CString& text);
// Draws the label right-aligned in the strip labelLeft..left, from textTop to textTop + th.
void DrawLabel(CDC* dc, const CString& text, int labelLeft, int left, int textTop, int th);
// The three grid lines and labels (top, middle, bottom level) of the three-level layout. lift
// raises the lines by one pixel and the lower two labels' text tops by 1 and 2 (kinds 2 and 7).
void ThreeLevelScale(CDC* dc, const CString texts[3], COLORREF grid, bool lift, int left, int top, int width,
                     int height, int labelLeft);
// The levels of a scale from lo to hi: bottom lo, middle lo + h2, top lo + 2 × h2 with
// h2 = (hi - lo) / 2 (one below hi when the range is odd).
void ThreeLevels(std::int64_t lo, std::int64_t hi, int* bottom, int* middle, int* top);
// The two labels of the two-level layout, "%ld" of hi and of the middle line's value
// lo + (hi - lo) / 2: their text tops th / divisor above the pane's top and its middle line.
void TwoLevelLabels(CDC* dc, std::int64_t lo, std::int64_t hi, int divisor, int labelLeft, int left, int top,
                    int height);
// "%ld" of a value.
CString IntText(std::int64_t v);
// The decimals of kinds 7 and 8 by the lowest value: 0 from 100 up, 1 from 10, 2 from 1, else 3.
int LevelDecimals(int lo);

}  // namespace indicator

constexpr COLORREF INDICATOR_RED = 0x0000FF;
constexpr COLORREF INDICATOR_GREEN = 0x00FF00;
constexpr COLORREF INDICATOR_BLUE = 0xFF0000;
constexpr COLORREF INDICATOR_YELLOW = 0x00FFFF;
constexpr COLORREF INDICATOR_CYAN = 0xFFFF00;
constexpr COLORREF INDICATOR_MAGENTA = 0xFF00FF;
constexpr COLORREF INDICATOR_WHITE = 0xFFFFFF;
constexpr COLORREF INDICATOR_BROWN = 0x004080;
constexpr COLORREF INDICATOR_AZURE = 0xFF8000;
constexpr COLORREF INDICATOR_PINK = 0xFF54FF;
