// The K-line chart's drawing into its back buffer: background, grid and pane frames, the title
// block with the last price and the average legends, candles with the average lines, volume
// bars, the indicator pane, the scale and date labels with the cursor line, and the zoom bar.
#include <algorithm>

#include "charts/chart_math.h"
#include "charts/indicators/indicators.h"
#include "charts/kline_chart.h"
#include "core/skin.h"
#include "forms/canvas.h"

namespace {

// The form's dialog font as a LOGFONT; all zero without one.
LOGFONT DialogLogFont(HFONT font, bool* found) {
  // Zeroed first, and zeroed again when GetObject fails, so the callers get either the complete
  // font description or one with every field zero, which they then size themselves.
  LOGFONT lf{};
  *found = font != nullptr && ::GetObject(font, sizeof lf, &lf) != 0;
  if (!*found) lf = LOGFONT{};
  return lf;
}

// DT_CALCRECT only computes the rectangle and draws nothing. The result depends on the font
// selected in the DC at that moment, so a caller must select its font before measuring.
CRect Measure(CDC* dc, const CString& text, UINT flags = DT_SINGLELINE) {
  CRect r(0, 0, 0, 0);
  dc->DrawText(text, &r, DT_CALCRECT | flags);
  return r;
}

// A zero in one of the four prices ends the candle and volume loops altogether rather than
// skipping the bar. Prices are truncated to thousandths, so 0.0004 also counts as zero.
bool HasZeroPrice(const KLineBar& bar) { return bar.open == 0 || bar.high == 0 || bar.low == 0 || bar.close == 0; }

// An average's legend value: 2 decimals from 1000 up, else 3.
CString AverageText(const char16_t* prefix, int v) {
  // v is in thousandths, so the switch to 2 decimals comes at v = 1,000,000, a price of 1000.
  CUtf8String number;
  CString text(prefix);
  text += number.FormatFixed(v, v / 1000 >= 1000 ? 2 : 3, 0);
  return text;
}

}  // namespace

// A bar takes 2 * g_barWidth pixels, body and gap together, and the result is its left edge. With
// the pane at 40, first visible bar 100 and width 4, bar 103 starts at 40 + 3 * 8 = 64.
int CKLineChart::BarX(int i) const { return pricePane.left + (i - firstVisible) * 2 * g_barWidth; }

int CKLineChart::PriceY(std::int64_t v) const {
  return indicator::ValueToY(v, priceGrid[0], priceGrid[3], pricePane.top, pricePane.height);
}

// The order matters. The label margin is measured before PlacePanes uses it, and the frame comes
// next because it fills the background over everything. DrawAxisLabels may change readoutOnLeft,
// so it runs before DrawReadout.
void CKLineChart::Redraw(CDC* dc, bool isKLinePage, bool hasFavButton) {
  if (isKLinePage) {
    ComputeLabelMargin(dc);
    PlacePanes(metrics.screenWidth);
    DrawFrame(dc);
    DrawCandles(dc);
    DrawVolumeBars(dc);
    DrawIndicator(dc);
    DrawAxisLabels(dc);
    DrawZoomBar(dc);
    DrawReadout(dc);
  }
  // Drawn last so that it lies over the chart; on a page of another kind it is the only thing
  // drawn.
  if (hasFavButton) DrawFavButton(dc);
}

void CKLineChart::DrawFrame(CDC* dc) {
  // The fill reaches past the chart's height by the button bar and 4 pixels, so old pixels in that
  // strip are cleared too.
  const RECT background = {chartArea.left, chartArea.top, chartArea.width,
                           chartArea.height + metrics.buttonBarHeight + 4};
  dc->FillSolidRect(&background, colors.background);
  DrawGrid(dc);
  DrawPaneFrames(dc);
  // Title, last price and legends form one chain: each call returns the x from which the next one
  // starts, so they can't be reordered.
  const int titleRight = DrawTitle(dc);
  bool haveDialogFont = false;
  const LOGFONT dialogLog = DialogLogFont(metrics.dialogFont, &haveDialogFont);
  const int legendsLeft = DrawLastPrice(dc, titleRight, dialogLog, haveDialogFont);
  DrawLegends(dc, legendsLeft, dialogLog, haveDialogFont);
}

void CKLineChart::DrawGrid(CDC* dc) {
  CPen gridPen(PS_SOLID, 1, colors.grid);
  CPen* oldPen = dc->SelectObject(&gridPen);
  for (int k = 0; k < 4; ++k) {
    // The step is a whole number: a height of 100 gives 33 and lines at 0, 33, 66 and 99.
    // DrawAxisLabels rounds the same way, which keeps the labels on their lines.
    const int y = pricePane.top + k * (pricePane.height / 3);
    dc->MoveTo(pricePane.left, y);
    dc->LineTo(pricePane.left + pricePane.width, y);
  }
  for (int k = 0; k < 3; ++k) {
    const int y = volumePane.top + k * (volumePane.height / 2);
    dc->MoveTo(volumePane.left, y);
    dc->LineTo(volumePane.left + volumePane.width, y);
  }
  // The old pen goes back before gridPen is destroyed, since GDI can't delete an object that is
  // still selected into a DC. The other drawing methods follow the same rule for pens and fonts.
  dc->SelectObject(oldPen);
}

void CKLineChart::DrawPaneFrames(CDC* dc) {
  CBrush frameBrush(colors.frame);
  for (const ChartPane* pane : {&pricePane, &volumePane, &indicatorPane}) {
    const int extra = pane == &indicatorPane ? 1 : 0;
    const RECT r = {pane->left, pane->top, pane->left + pane->width - 1, pane->top + pane->height + extra};
    DrawFrameRect(dc, &r, &frameBrush);
  }
}

int CKLineChart::DrawTitle(CDC* dc) {
  // The name over the code; the transparent background stays for the texts after it.
  LOGFONT titleLog{};
  // A positive lfHeight asks for a cell height, here about one text line: a half height of 7 gives
  // 14.
  titleLog.lfHeight = 2 * metrics.halfTextHeight;
  titleLog.lfWeight = 600;
  CFont titleFont;
  titleFont.CreateFontIndirect(&titleLog);
  CFont* oldFont = dc->SelectObject(&titleFont);
  dc->SetTextColor(colors.title);
  dc->SetBkMode(TRANSPARENT);
  const CString codeText = code.ToWide();
  const CString nameText = name.ToWide();
  // Code and name are measured separately because the wider one sets the block's width.
  // DT_WORDBREAK wraps at that width, and the DT_CALCRECT call below then adjusts the rectangle to
  // the wrapped text.
  const CRect codeSize = Measure(dc, codeText);
  const CRect nameSize = Measure(dc, nameText);
  CRect title(chartArea.left + 2, 2, chartArea.left + 2 + std::max(codeSize.Width(), nameSize.Width()),
              codeSize.Height() + nameSize.Height() + 2);
  const CString block = nameText + u"\r\n" + codeText;
  dc->DrawText(block, &title, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
  dc->DrawText(block, &title, DT_WORDBREAK | DT_CENTER);
  dc->SelectObject(oldFont);
  return title.right;
}

int CKLineChart::DrawLastPrice(CDC* dc, int left, const LOGFONT& dialogLog, bool haveDialogFont) {
  const int n = BarCount();
  // Without bars no price is drawn and the legends' start stays at the title's right edge.
  if (n <= 0) return left;
  const int u = metrics.halfTextHeight;
  // The last price against the close before it (its own open for a single bar).
  const int last = Bar(n - 1).close;
  const int previous = n > 1 ? Bar(n - 2).close : Bar(n - 1).open;
  // COLORREF is 0x00BBGGRR, so a rise is red, a fall green and an unchanged price white.
  dc->SetTextColor(last > previous ? 0x0000FF : last < previous ? 0x00FF00 : 0xFFFFFF);
  CUtf8String number;
  const CString priceText = number.FormatFixed(last, last / 1000 >= 1000 ? 2 : 3, 0);
  LOGFONT priceLog = dialogLog;
  priceLog.lfHeight = 4 * u;
  // For u = 7 the character width is 7 in landscape and 35 / 6 = 5 in portrait.
  priceLog.lfWidth = landscape ? u : 5 * u / 6;
  priceLog.lfWeight = 700;
  CFont priceFont;
  priceFont.CreateFontIndirect(&priceLog);
  CFont* oldFont = dc->SelectObject(&priceFont);
  const CRect priceSize = Measure(dc, priceText);
  CRect priceRect(left, 2, left + priceSize.Width(), 2 + priceSize.Height() + 2);
  dc->DrawText(priceText, &priceRect, DT_SINGLELINE);
  dc->SelectObject(oldFont);

  // A space of the bold font between the price and the legends.
  LOGFONT gapLog = dialogLog;
  // Without a dialog font the description is all zero, so a size is set here; otherwise the dialog
  // font's own size is kept and only the weight changes.
  if (!haveDialogFont) {
    gapLog.lfHeight = 4 * u;
    gapLog.lfWidth = 2 * u;
  }
  gapLog.lfWeight = 700;
  CFont gapFont;
  gapFont.CreateFontIndirect(&gapLog);
  oldFont = dc->SelectObject(&gapFont);
  const int legendsLeft = priceRect.right + Measure(dc, u" ").Width();
  dc->SelectObject(oldFont);
  return legendsLeft;
}

void CKLineChart::DrawLegends(CDC* dc, int x0, const LOGFONT& dialogLog, bool haveDialogFont) {
  // The averages of the cursor bar.
  const int u = metrics.halfTextHeight;
  const int n = BarCount();
  LOGFONT legendLog = dialogLog;
  if (!haveDialogFont) {
    legendLog.lfHeight = 2 * u;
    // A width of 0 lets GDI choose one to suit the height; in portrait u = 7 gives 42 / 9 = 4.
    legendLog.lfWidth = landscape ? 0 : 6 * u / 9;
  }
  CFont legendFont;
  legendFont.CreateFontIndirect(&legendLog);
  CFont* oldFont = dc->SelectObject(&legendFont);
  dc->SetTextColor(colors.ma5);
  // The averages are indexed by bar, so they must have been rebuilt for the current bars. Only
  // ma5's length is tested, so ma10 and ma20 must be kept at the same length.
  if (n > 0 && cursor >= 0 && cursor < n && ma5.results.GetSize() == n) {
    int x = x0;
    if (n >= 5) {
      const CString text = AverageText(u"M5:", ma5.results[cursor]);
      CRect r(x, 2, x + Measure(dc, text).Width(), 2 * u);
      dc->DrawText(text, &r, DT_SINGLELINE | DT_BOTTOM);
      // M10 continues on the first row where M5 ended, while M20 goes back to x0 on a second row.
      x = r.right;
    }
    if (n >= 10) {
      dc->SetTextColor(colors.ma10);
      const CString text = AverageText(u"M10:", ma10.results[cursor]);
      CRect r(x, 2, x + Measure(dc, text).Width(), 2 * u);
      dc->DrawText(text, &r, DT_SINGLELINE | DT_BOTTOM);
    }
    if (n >= 15) {
      dc->SetTextColor(colors.ma20);
      const CString text = AverageText(u"M20:", ma20.results[cursor]);
      const CRect size = Measure(dc, text);
      CRect r(x0, size.Height(), x0 + size.Width(), 2 * size.Height());
      dc->DrawText(text, &r, DT_SINGLELINE | DT_BOTTOM);
    }
  }
  // The text colour set last stays for the indicator labels that take the DC's colour.
  dc->SelectObject(oldFont);
}

void CKLineChart::DrawCandles(CDC* dc) {
  const int n = BarCount();
  // Equal grid ends would make offset divide by zero. The average lines read the results at i + 1,
  // so their length must match the bars.
  if (priceGrid[3] == priceGrid[0] || n < 2 || ma5.results.GetSize() != n) return;
  const int w = g_barWidth;
  const int T = pricePane.top;
  const int H = pricePane.height;
  // 64 bits keep v * H from overflowing: 20,000,000 times a height of 200 is already beyond the
  // int range.
  const std::int64_t range = static_cast<std::int64_t>(priceGrid[3]) - priceGrid[0];
  auto offset = [&](std::int64_t v) { return charts::ClampToInt(v * H / range); };

  CPen risingPen(PS_SOLID, 1, colors.rising);
  CPen fallingPen(PS_SOLID, 1, colors.falling);
  CPen innerPen(PS_SOLID, 1, colors.background);
  CPen ma5Pen(PS_SOLID, 1, colors.ma5);
  CPen ma10Pen(PS_SOLID, 1, colors.ma10);
  CPen ma20Pen(PS_SOLID, 1, colors.ma20);
  CBrush risingBrush(colors.rising);
  CBrush fallingBrush(colors.falling);
  CPen* oldPen = dc->SelectObject(&risingPen);
  // An odd body width puts the wick at w / 2 in the exact middle: for w = 4 the body covers 5
  // pixels and the wick is the third.
  const int bodyWidth = w % 2 == 0 ? w + 1 : w;
  const int right = chartArea.left + chartArea.width;

  // The loop isn't limited by visibleCount; it ends at the last bar, a zero price or the right
  // edge.
  for (int i = firstVisible; i < n; ++i) {
    const KLineBar& bar = Bar(i);
    if (HasZeroPrice(bar)) break;
    const int xi = BarX(i);
    if (xi > right) break;  // the rest lies right of the back buffer
    const bool falling = bar.close < bar.open;
    dc->SelectObject(falling ? &fallingPen : &risingPen);
    dc->MoveTo(xi + w / 2, PriceY(bar.high));
    dc->LineTo(xi + w / 2, PriceY(bar.low));

    const std::int64_t lo = priceGrid[0];
    // J is the height of the body's upper edge above the pane's bottom, K the body's own height.
    // With a grid from 10000 to 13000, H = 150, open 11000 and close 12000, J is 100 and K is 50,
    // so the body runs from T + 50 to T + 100.
    const int J = falling ? offset(bar.open - lo) : offset(bar.close - lo);
    const int K = falling ? offset(static_cast<std::int64_t>(bar.open) - bar.close)
                          : offset(static_cast<std::int64_t>(bar.close) - bar.open);
    const int top = charts::ClampToInt(static_cast<std::int64_t>(T) + H - std::max(J, 1));
    // A bar whose open equals its close still gets a body one pixel high.
    const int height = std::max(K, 1);
    const RECT body = {xi, top, xi + bodyWidth, charts::ClampToInt(static_cast<std::int64_t>(top) + height)};
    if (falling) {
      dc->FillRect(&body, &fallingBrush);
    } else {
      DrawFrameRect(dc, &body, &risingBrush);
      // Keeps the wick from showing inside a hollow body of the narrowest width.
      dc->SelectObject(&innerPen);
      dc->MoveTo(xi + 1, top + 1);
      // LineTo leaves out its end point, so the inner line stops above the body's bottom edge; for
      // a height of 1 it draws nothing.
      dc->LineTo(xi + 1, height > 1 ? body.bottom - 1 : top + 1);
    }

    // Each segment runs from this bar's left edge to the next bar's, so the last bar starts none.
    if (i < n - 1) {
      const struct {
        const CMovingAverage* ma;
        CPen* pen;
        int above;
      } lines[] = {{&ma5, &ma5Pen, 4}, {&ma10, &ma10Pen, 9}, {&ma20, &ma20Pen, 19}};
      for (const auto& line : lines) {
        // The lines need at least 5, 10 and 20 bars.
        if (n <= line.above) continue;
        dc->SelectObject(line.pen);
        dc->MoveTo(xi, PriceY(line.ma->results[i]));
        dc->LineTo(xi + 2 * w, PriceY(line.ma->results[i + 1]));
      }
    }
  }
  dc->SelectObject(oldPen);
}

void CKLineChart::DrawVolumeBars(CDC* dc) {
  const int n = BarCount();
  // volumeRows[1] is the top of the scale and the divisor below, so it must be positive.
  if (n < 2 || volumeRows[1] <= 0) return;
  const int w = g_barWidth;
  const int bottom = volumePane.top + volumePane.height;
  const int right = chartArea.left + chartArea.width;
  CBrush risingBrush(colors.rising);
  CBrush fallingBrush(colors.falling);
  for (int i = firstVisible; i < n; ++i) {
    const KLineBar& bar = Bar(i);
    if (HasZeroPrice(bar)) break;
    const int x = volumePane.left + (i - firstVisible) * 2 * w;
    if (x > right) break;
    // Computed in double, so a large volume times the height can't overflow an integer. A volume
    // of 30,000 on a scale up to 40,000 in a pane of 60 gives 45 pixels.
    const int height = charts::SaturateToInt(static_cast<double>(bar.volume) * static_cast<double>(volumePane.height) /
                                             static_cast<double>(volumeRows[1]));
    const RECT r = {x, charts::ClampToInt(static_cast<std::int64_t>(bottom) - height), x + w, bottom};
    if (bar.open > bar.close) {
      dc->FillRect(&r, &fallingBrush);
    } else {
      DrawFrameRect(dc, &r, &risingBrush);
    }
  }
}

void CKLineChart::DrawIndicator(CDC* dc) {
  // Up to two bars beyond the visible count are passed, limited to those that exist: with 242
  // bars, first visible 220 and 40 visible, n is 22.
  const int n = std::min(BarCount() - firstVisible, visibleCount + 2);
  DrawIndicatorKind(indicatorKind, dc, &bars, firstVisible, n, indicatorPane.left, indicatorPane.top, indicatorPane.width,
                    indicatorPane.height, 0);
}

void CKLineChart::DrawAxisLabels(CDC* dc) {
  const int u = metrics.halfTextHeight;
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(colors.priceLabel);
  const double s = static_cast<double>(pricePane.height / 3);
  for (int k = 0; k < 4; ++k) {
    // The grid is stored lowest first but the labels run from the top down, hence 3 - k.
    const int value = priceGrid[3 - k];
    CUtf8String number;
    const CString text = number.FormatFixed(value, PriceLabelDecimals(value, priceGrid[0]), 0);
    // The bottom lies half a text height below the grid line, so the bottom-aligned label is
    // centred on it.
    CRect r(2, 0, pricePane.left, static_cast<int>(k * s + pricePane.top + u));
    dc->DrawText(text, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  }

  dc->SetTextColor(colors.volumeLabel);
  const double s2 = static_cast<double>(volumePane.height / volumeRowCount);
  // Starting at 1 leaves the top of the volume scale without a label; with two rows only
  // volumeRows[0] is written, at the middle line.
  for (int k = 1; k < volumeRowCount; ++k) {
    const CString text = VolumeText(volumeRows[volumeRowCount - 1 - k]);
    CRect r(chartArea.left, 0, pricePane.left, static_cast<int>(k * s2 + volumePane.top + u));
    dc->DrawText(text, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  }

  const int n = BarCount();
  if (n == 0 || firstVisible >= n) return;
  const int volumeBottom = volumePane.top + volumePane.height;
  dc->SetTextColor(colors.date);
  CRect firstRect(pricePane.left, volumeBottom - 2 * u, pricePane.left + pricePane.width / 2, volumeBottom);
  dc->DrawText(KLineDateText(Bar(firstVisible).date), &firstRect, DT_SINGLELINE | DT_BOTTOM);
  // With 242 bars, first visible 200 and 30 visible, this is 229. A visible count of 0 puts it
  // before firstVisible, and the second date is left out.
  const int lastShown = firstVisible + std::min(n - firstVisible, visibleCount) - 1;
  if (lastShown >= firstVisible) {
    // Eight text units before the pane's right edge, or as far as a wider date needs.
    const CString date = KLineDateText(Bar(lastShown).date);
    const int right = pricePane.left + pricePane.width;
    const int width = std::max(8 * u, Measure(dc, date).Width());
    CRect lastRect(right - width, volumeBottom - 2 * u, right, volumeBottom);
    dc->DrawText(date, &lastRect, DT_SINGLELINE | DT_BOTTOM);
  }

  // While the box is shown, this step also writes readoutOnLeft, replacing the side chosen at the
  // pen-down.
  if (readoutShown == 1) {
    const int x = pricePane.left + (cursor - firstVisible) * 2 * g_barWidth + g_barWidth / 2;
    CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(x, pricePane.top);
    dc->LineTo(x, volumeBottom);
    dc->SelectObject(old);
    // The box goes to the side away from the cursor.
    readoutOnLeft = x - pricePane.left > pricePane.width / 2 ? 1 : 0;
  }
}

void CKLineChart::DrawZoomBar(CDC* dc) {
  HBITMAP image = GetSkinImage(u"bmp_zoombar.png");
  const SIZE size = BitmapSize(image);
  // The image's size sets its place: its right edge is 3 pixels inside the chart's width and its
  // bottom 2 pixels above the price pane.
  CopyImage(dc, image, chartArea.width - size.cx - 3, pricePane.top - size.cy - 2);
}

void CKLineChart::DrawFavButton(CDC* dc) {
  const RECT r = FavButtonRect();
  KeyedImage(dc, GetSkinImage(u"btdldown.png"), r.left, r.top, RGB(0, 0, 0));
}
