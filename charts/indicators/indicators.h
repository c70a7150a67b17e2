// The nine indicator kinds of the K-line chart's lower pane, numbered as the chart switches them:
//
//   0 MACD 12/26/9      1 KDJ               2 rate of change (5 bars)
//   3 DMA 10/50         4 RSI 6/12/24       5 daily range with 5/10/20-bar averages
//   6 DMI 14            7 Bollinger 20 ± 2  8 parabolic SAR
//
// Each object serves one paint: Compute(bars, first, n) over every bar, then Draw(dc, left, top,
// width, height, labelLeft) into the pane (left..left+width, top..top+height) with its scale
// labels right-aligned in the strip labelLeft..left. A Compute that returns 0 leaves nothing to
// draw.
#pragma once

#include <algorithm>

#include "charts/indicators/indicator.h"

constexpr int INDICATOR_KIND_COUNT = 9;

class CMacdIndicator : public CIndicator {
 public:
  IndicatorSeries DIF{}, DEA{}, BAR{};
  int Compute(const KLineBarArray* bars, int first, int n);
  void Draw(CDC* dc, int left, int top, int width, int height, int labelLeft);
  // The label of the largest bar A: always signed; 1 decimal from 10 to 99.999, else 2.
  static CString LabelText(std::int64_t A);
  IndicatorWindow m_window;
  CIndicatorCalc m_calc;
};

class CKdjIndicator : public CIndicator {
 public:
  IndicatorSeries K{}, D{}, J{};
  std::int64_t L = 0;  // running lowest low
  std::int64_t H = 0;  // running highest high
  int Compute(const KLineBarArray* bars, int first, int n);
  void Draw(CDC* dc, int left, int top, int width, int height, int labelLeft);
  IndicatorWindow m_window;
};

class CRocIndicator {
 public:
  IndicatorSeries ROC{};
  COLORREF lineColor = INDICATOR_YELLOW;
  COLORREF gridColor = INDICATOR_BROWN;
  int period = 5;
  int start = 0;
  int bottom = 0, middle = 0, top = 0;
  int Compute(const KLineBarArray* bars, int first, int n);
  void Draw(CDC* dc, int left, int topY, int width, int height, int labelLeft);
  void DrawLine(CDC* dc, int left, int topY, int height);
  void DrawScale(CDC* dc, int left, int topY, int width, int height, int labelLeft);
  IndicatorWindow m_window;
  CIndicatorCalc m_calc;
};

class CDmaIndicator : public CIndicator {
 public:
  IndicatorSeries DMA{}, AMA{};
  COLORREF dmaColor = INDICATOR_WHITE;
  COLORREF amaColor = INDICATOR_YELLOW;
  int Compute(const KLineBarArray* bars, int first, int n);
  void Draw(CDC* dc, int left, int top, int width, int height, int labelLeft);
  IndicatorWindow m_window;
  CIndicatorCalc m_calc;
};

class CRsiIndicator : public CIndicator {
 public:
  IndicatorSeries UP{}, DOWN{}, UA{}, DA{}, RSI1{}, RSI2{}, RSI3{};
  int Compute(const KLineBarArray* bars, int first, int n, const int periods[3], int M);
  void Draw(CDC* dc, int left, int top, int width, int height, int labelLeft);
  IndicatorWindow m_window;
  CIndicatorCalc m_calc;
};

class CRangeIndicator : public CIndicator {
 public:
  IndicatorSeries R{}, R5{}, R10{}, R20{};
  int half = 0;
  int top = 0;  // the scale runs from 0 at the pane's bottom to top at its top
  int Compute(const KLineBarArray* bars, int first, int n);
  void Draw(CDC* dc, int left, int topY, int width, int height, int labelLeft);
  void DrawBars(CDC* dc, int left, int topY, int height);
  void DrawScale(CDC* dc, int left, int topY, int width, int height, int labelLeft);
  void DrawAverage(CDC* dc, int N, int left, int topY, int height);
  IndicatorWindow m_window;
  CIndicatorCalc m_calc;
};

class CDmiIndicator : public CIndicator {
 public:
  IndicatorSeries TR{}, PDM{}, MDM{}, TR14{}, PDM14{}, MDM14{}, DX{}, ADXR{}, MDI{}, PDI{}, ADX{};
  int Compute(const KLineBarArray* bars, int first, int n);
  void ComputeTrueRange();
  void ComputeDirectionalMoves();
  void Draw(CDC* dc, int left, int top, int width, int height, int labelLeft);
  IndicatorWindow m_window;
  CIndicatorCalc m_calc;
};

class CBollIndicator {
 public:
  IndicatorSeries UPPER{}, MID{}, LOWER{};
  COLORREF risingColor = 0x0000FF, fallingColor = 0xFFFF00;
  COLORREF upperColor = 0x0000FF, middleColor = 0xFF8000, lowerColor = 0x00FF00;
  COLORREF textColor = 0x00FFFF, gridColor = 0x004080;
  int widthFactor = 2;
  int period = 20;
  int averageFlag = 1;
  int bottom = 0, middle = 0, top = 0;
  int Compute(const KLineBarArray* bars, int first, int n);
  void Draw(CDC* dc, int left, int topY, int width, int height, int labelLeft);
  void DrawBands(CDC* dc, int left, int topY, int height);
  void DrawBars(CDC* dc, int left, int topY, int height);
  void DrawScale(CDC* dc, int left, int topY, int width, int height, int labelLeft);
  IndicatorWindow m_window;
  CIndicatorCalc m_calc;
};

class CSarIndicator : public CIndicator {
 public:
  IndicatorSeries SAR{}, TREND{};
  COLORREF risingColor = 0x0000FF, fallingBarColor = 0xFFFF00, fallingColor = 0x00FF00;
  COLORREF gridColor = 0x004080;
  int period = 5;
  int firstSar = 4;  // the first bar with a SAR value
  int bottom = 0, middle = 0, top = 0;
  int Compute(const KLineBarArray* bars, int first, int n);
  void Draw(CDC* dc, int left, int topY, int width, int height, int labelLeft);
  void DrawDots(CDC* dc, int left, int topY, int height);
  void DrawScale(CDC* dc, int left, int topY, int width, int height, int labelLeft);
  void DrawBars(CDC* dc, int left, int topY, int height);
  IndicatorWindow m_window;
  CIndicatorCalc m_calc;
};

// The kind's Compute alone on a new object (RSI with 6, 12 and 24 and the weight 1): its result,
// 0 for a kind outside 0..8.
int ComputeIndicatorKind(int kind, const KLineBarArray* bars, int first, int n);

// Creates the kind's object, computes it over the bars and draws it into the pane, then deletes
// it; a kind outside 0..8 draws nothing. RSI takes the periods 6, 12 and 24 and the weight 1.
void DrawIndicatorKind(int kind, CDC* dc, const KLineBarArray* bars, int first, int n, int left, int top, int width,
                       int height, int labelLeft);
