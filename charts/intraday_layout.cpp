// The intraday chart's layout and scales: the chart rectangle with the plot and its panes, the
// price scale symmetric around the previous close, the volume levels, the average line, the
// widths of the label column and the price column, and the relayout after a turn.
#include <algorithm>
#include <limits>

#include "charts/chart_math.h"
#include "charts/intraday_chart.h"
#include "charts/kline_chart.h"

namespace {

// Measures in whatever font is selected into dc, so callers select theirs first. DT_CALCRECT only
// computes the rectangle and draws nothing.
int TextWidth(CDC* dc, const CString& text) {
  CRect r(0, 0, 0, 0);
  dc->DrawText(text, &r, DT_CALCRECT | DT_SINGLELINE);
  return r.Width();
}

// The dialog font's LOGFONT, or a zeroed one without a font.
LOGFONT BaseFont(HFONT font) {
  LOGFONT lf{};
  if (font == nullptr || ::GetObject(font, sizeof lf, &lf) == 0) lf = LOGFONT{};
  return lf;
}

}  // namespace

// Puts the chart back to its start state over the full width. The levels become 0 and stay so
// until ComputeScale runs with at least one minute loaded. With top 0, u = 8 and bottom 250, the
// plot starts at 16 and is 218 high, which leaves 2u free below it.
void CIntradayChart::SetupChart(int left, int top, int right, int bottom) {
  const int u = metrics.halfTextHeight;
  chartLeft = left;
  chartTop = top;
  rightEdge = chartWidth = right;
  chartBottom = bottom;
  plotTop = top + 2 * u;
  plotHeight = bottom - 4 * u;
  rowsUp = rowsDown = volumeRows = 2;
  timeRows = 5;
  // Two entries cover every level only because each row count above is 2; raise a count and this
  // bound must follow.
  for (int i = 0; i < 2; ++i) pricesUp[i] = pricesDown[i] = percentsUp[i] = percentsDown[i] = volumeLevels[i] = 0;
  closeLevel = 0;
  sessionLabels[0] = u"09:30";
  sessionLabels[1] = u"11:30";
  sessionLabels[2] = u"15:00";
  colors = IntradayColors{};
}

// With top 0, as PlaceChart passes it, plotTop + plotHeight equals bottom in both orientations.
// Portrait keeps five and a half u free above the plot, landscape one: with u = 7 that is 38
// against 7.
void CIntradayChart::SetChartRect(int left, int top, int width, int bottom) {
  const int u = metrics.halfTextHeight;
  axisGap = 4 * u;
  chartTop = top;
  chartBottom = bottom;
  chartLeft = left;
  chartWidth = width;
  if (landscape) {
    plotTop = top + u;
    plotHeight = bottom - u;
    rightEdge = width;
  } else {
    plotTop = top + 5 * u + u / 2;
    plotHeight = bottom - u / 2 - 5 * u;
  }
}

void CIntradayChart::ComputeScale() {
  const int n = loaded;
  if (n == 0) return;
  latestPrice = Minute(n - 1).price;
  // prevClose divides below, so it must not be 0. The first price stands in, or 1 if that is 0
  // too, and the member keeps it for later calls.
  if (prevClose == 0) prevClose = Minute(0).price != 0 ? Minute(0).price : 1;

  highest = lowest = Minute(0).price;
  highestIndex = lowestIndex = 0;
  // These two start from prevClose, so the scale always includes it, whereas highest and lowest
  // come from the minutes alone. On equal prices the strict comparisons keep the earliest index.
  std::int64_t maximum = prevClose;
  std::int64_t minimum = prevClose;
  std::int64_t maxVolume = 0;
  for (int i = 0; i < n; ++i) {
    const MinuteRecord& r = Minute(i);
    if (r.price > highest) {
      highest = r.price;
      highestIndex = i;
    }
    if (r.price < lowest) {
      lowest = r.price;
      lowestIndex = i;
    }
    maximum = std::max(maximum, r.price);
    minimum = std::min(minimum, r.price);
    maxVolume = std::max(maxVolume, r.volume);
  }

  // Prices stay within the 32-bit range, so these products keep well inside 64 bits.
  const std::int64_t margin = prevClose * 10 / 1000;
  const std::int64_t hi = maximum + margin;
  const std::int64_t lo = std::max<std::int64_t>(minimum - margin, 0);
  // k is the larger distance from the close in hundredths of a percent, used for both sides to
  // keep the close in the middle. Close 10000, maximum 10300, minimum 9900: the margin is 100, hi
  // 10400, lo 9800 and k 400. That gives percentsUp 400, 200 and pricesUp 10400, 10200, with
  // pricesDown 9800, 9600.
  const std::int64_t k = hi - prevClose > prevClose - lo ? (hi - prevClose) * 10000 / prevClose
                                                         : (prevClose - lo) * 10000 / prevClose;
  for (int i = 1; i <= rowsUp; ++i) percentsUp[rowsUp - i] = i * k / rowsUp;
  // Mirrors the upper rows from the close outwards, so rowsDown must not exceed rowsUp or the
  // index turns negative.
  for (int j = 0; j < rowsDown; ++j) percentsDown[j] = percentsUp[rowsUp - 1 - j];
  for (int i = 0; i < rowsUp; ++i)
    pricesUp[i] = charts::SaturateToInt64(static_cast<double>(10000 + percentsUp[i]) * static_cast<double>(prevClose) / 10000.0);
  for (int j = 0; j < rowsDown; ++j)
    pricesDown[j] =
        charts::SaturateToInt64(static_cast<double>(10000 - percentsDown[j]) * static_cast<double>(prevClose) / 10000.0);
  closeLevel = prevClose;

  // The extra 100 keeps the levels above zero on a day without volume, giving 50 and 100, and the
  // test stops the addition from overflowing. Dividing before multiplying in the next step avoids
  // overflow as well.
  const std::int64_t headroom = maxVolume > std::numeric_limits<std::int64_t>::max() - 100
                                    ? std::numeric_limits<std::int64_t>::max()
                                    : maxVolume + 100;
  for (int i = 0; i < volumeRows; ++i) volumeLevels[i] = (i + 1) * (headroom / volumeRows);

  // Rebuilt from the first minute on every call; without the Clear, a refresh would append all the
  // minutes a second time.
  average.Clear();
  for (int i = 0; i < n; ++i) {
    average.values.Add(charts::ClampToInt(Minute(i).price));
    average.AddVolume(charts::ClampToInt(Minute(i).volume));
  }
  average.Calculate(1);

  if (IsDelayed()) {
    sessionLabels[0] = u"10:00";
    sessionLabels[1] = u"12:00";
    sessionLabels[2] = u"16:00";
  }
}

LOGFONT CIntradayChart::NameFont() const {
  const int u = metrics.halfTextHeight;
  LOGFONT lf = BaseFont(metrics.dialogFont);
  lf.lfHeight = 2 * u;
  // A width of 0 lets the font mapper choose one that suits the height.
  lf.lfWidth = landscape ? u : 0;
  lf.lfWeight = 600;
  return lf;
}

LOGFONT CIntradayChart::BigPriceFont() const {
  const int u = metrics.halfTextHeight;
  LOGFONT lf = BaseFont(metrics.dialogFont);
  lf.lfHeight = 4 * u;
  lf.lfWidth = landscape ? u : 5 * u / 6;
  lf.lfWeight = 700;
  return lf;
}

// Fewer decimals for larger prices, judged by the lowest grid level: 9600 gives b = 9 and two
// decimals, 123456 gives 123 and none, 450 gives 0 and three.
int CIntradayChart::LabelDecimals() const {
  const std::int64_t b = pricesDown[rowsDown - 1] / 1000;
  return b >= 100 ? 0 : b >= 10 ? 1 : b >= 1 ? 2 : 3;
}

// Sets the two widths PlaceChart builds on, so it has to run first, and after ComputeScale, whose
// levels it measures.
void CIntradayChart::MeasureColumns(CDC* dc) {
  LOGFONT nameLog = NameFont();
  CFont nameFont;
  nameFont.CreateFontIndirect(&nameLog);
  CFont* old = dc->SelectObject(&nameFont);
  priceColumnWidth = std::max(TextWidth(dc, name.ToWide()), TextWidth(dc, code.ToWide()));
  LOGFONT priceLog = BigPriceFont();
  CFont priceFont;
  priceFont.CreateFontIndirect(&priceLog);
  dc->SelectObject(&priceFont);
  CUtf8String number;
  priceColumnWidth = std::max(priceColumnWidth, TextWidth(dc, number.FormatFixed(charts::ClampToInt(latestPrice), 2, 0)));
  // The old font goes back before the CFont objects are destroyed, as a font must not be deleted
  // while selected. The header texts and labels below are therefore measured in the dc's own font.
  dc->SelectObject(old);
  CString texts[HEADER_ITEMS];
  COLORREF colours[HEADER_ITEMS];
  HeaderTexts(texts, colours);
  for (int k = 0; k < HEADER_ITEMS; ++k)
    priceColumnWidth = std::max(priceColumnWidth, TextWidth(dc, texts[k]) + (k == HEADER_TIME ? 6 : 0));

  CUtf8String top;
  const int priceLabel = TextWidth(dc, top.FormatFixed(charts::ClampToInt(pricesUp[0]), LabelDecimals(), 0));
  const int volumeLabel = TextWidth(dc, CKLineChart::VolumeText(volumeLevels[volumeRows - 1]));
  // The wider label decides, plus a small gap: 30 and 42 with u = 8 give 46.
  labelWidth = std::max(priceLabel, volumeLabel) + metrics.halfTextHeight / 2;
}

int CIntradayChart::LinkListHeight() const {
  const int row = metrics.buttonBarHeight + 5;
  return metrics.linkItems == 1 ? row : metrics.linkItems == 2 ? 2 * row : 0;
}

int CIntradayChart::ChartHeight() const {
  return metrics.screenHeight - metrics.bottomBarHeight - metrics.titleBarHeight - metrics.buttonBarHeight - 2;
}

void CIntradayChart::PlaceChart() {
  const int W = metrics.screenWidth;
  const int H = metrics.screenHeight;
  const int u = metrics.halfTextHeight;
  const int b = metrics.buttonBarHeight;
  const int t = metrics.titleBarHeight;
  const int B = metrics.bottomBarHeight;
  const int L = labelWidth;
  const int P = priceColumnWidth;
  if (metrics.scrollText) {
    if (priceColumnToggle == 0) {
      SetChartRect(L, 0, W - L, H - b);
    } else {
      SetChartRect(10, 0, W - 10, H - 2 * (u + 1) - B - t - b);
    }
    return;
  }
  const int bottom = H - LinkListHeight() - B - t - b - 2;
  if (priceColumnToggle == 0) {
    // In landscape the price column stands to the right with a gap of 5: W = 320, P = 80 and L =
    // 40 leave 195. With the label column put away, the chart starts at 10 and gets 225.
    SetChartRect(L, 0, landscape ? W - P - L - 5 : W - L, bottom);
  } else {
    SetChartRect(10, 0, landscape ? W - P - 15 : W - 10, bottom);
  }
}

// SetupChart zeroes the levels, so ComputeScale has to follow it.
void CIntradayChart::Relayout() {
  SetupChart(0, 0, metrics.screenWidth, ChartHeight());
  ComputeScale();
}

// The extra slot keeps the last minute inside the chart and the divisor above 0 when totalMinutes
// is 0.
double CIntradayChart::MinuteWidth() const {
  return static_cast<double>(static_cast<float>(chartWidth) / static_cast<float>(totalMinutes + 1));
}

int CIntradayChart::MinuteX(int i) const {
  return IntradayCoordinate(chartLeft + static_cast<std::int64_t>(charts::SaturateToInt(i * MinuteWidth())));
}

int CIntradayChart::PricePaneBottom() const {
  const int rows = rowsUp + rowsDown;
  // Multiplies before dividing to lose less: height 200 and gap 32 give 168 * 4 / 6 = 112.
  return plotTop + (plotHeight - axisGap) * rows / (rows + volumeRows);
}

int CIntradayChart::VolumeGridTop() const {
  // Counted up from the plot's bottom: with the same numbers two rows of 28 start at 144, so the
  // gap of 32 lies between the panes.
  return plotTop + plotHeight - charts::SaturateToInt(volumeRows * RowHeight());
}

double CIntradayChart::RowHeight() const {
  return static_cast<double>(static_cast<float>(plotHeight - axisGap) / static_cast<float>(rowsUp + rowsDown + volumeRows));
}

int CIntradayChart::PriceY(std::int64_t price) const {
  const int yp = PricePaneBottom();
  const std::int64_t top = pricesUp[0];
  const std::int64_t bottom = pricesDown[rowsDown - 1];
  // Equal levels, as before any data, would divide by zero. Otherwise the lowest level maps to yp
  // and the highest to plotTop: with levels 10400 and 9600, plotTop 20 and yp 132, a price of
  // 10000 gives 76, the middle.
  if (top == bottom) return yp;
  // Prices and the pane's height are small enough for the product to stay within 64 bits.
  return IntradayCoordinate(yp - (price - bottom) * (yp - plotTop) / (top - bottom));
}
