// The intraday chart's drawing into its back buffer: the grey gradient under the price line,
// the price line, the volume bars, the delay mark of a market quoted 15 minutes late, the
// day's extremes, the pane frames and the grid with the session and half-hour lines, the quote
// header with its time box, the average line, the axis labels and the cursor line.
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "charts/chart_math.h"
#include "charts/intraday_chart.h"
#include "core/skin.h"
#include "forms/canvas.h"

namespace {

CSize Measure(CDC* dc, const CString& text, UINT flags = DT_SINGLELINE) {
  CRect r(0, 0, 0, 0);
  dc->DrawText(text, &r, DT_CALCRECT | flags);
  return CSize(r.Width(), r.Height());
}

void Line(CDC* dc, int x1, int y1, int x2, int y2) {
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
}

// value × scale / full, for 0 <= value <= full and a small scale, without overflowing.
std::int64_t ScaleDown(std::int64_t value, int scale, std::int64_t full) {
  if (full <= 0) return 0;
  if (scale == 0 || value <= std::numeric_limits<std::int64_t>::max() / std::abs(scale)) return value * scale / full;
  return charts::SaturateToInt64(static_cast<double>(value) * scale / static_cast<double>(full));
}

// Red above the previous close, green below, the third colour when equal.
COLORREF Trend(std::int64_t v, std::int64_t reference, COLORREF equal) {
  return v > reference ? RGB(255, 0, 0) : v < reference ? RGB(0, 255, 0) : equal;
}

CString Fixed(std::int64_t value, int decimals, int sign = 0) {
  CUtf8String number;
  return number.FormatFixed(charts::ClampToInt(value), decimals, sign);
}

// A text drawn single-line at (x, y), left-aligned; returns its rectangle.
CRect TextAt(CDC* dc, const CString& text, int x, int y) {
  const CSize size = Measure(dc, text);
  CRect r(x, y, x + size.cx, y + size.cy);
  dc->DrawText(text, &r, DT_SINGLELINE);
  return r;
}

// A selected font for a scope.
class FontScope {
 public:
  FontScope(CDC* dc, LOGFONT lf) : dc_(dc) {
    font_.CreateFontIndirect(&lf);
    old_ = dc->SelectObject(&font_);
  }
  ~FontScope() { dc_->SelectObject(old_); }
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  CDC* dc_;
  CFont font_;
  CFont* old_;
};

// The volume of the header's "最新:": "%d", "%d万" rounded, "%d亿".
CString LatestVolumeText(std::int64_t v) {
  CString text;
  if (v < 10000) {
    text.Format(u"%d", v);
  } else if (v <= 99999999) {
    text.Format(u"%d万", (v + 5000) / 10000);
  } else {
    text.Format(u"%d亿", v / 100000000);
  }
  return text;
}

// The volume unit of the scale: none below 10,000, "万" below 100,000,000, "亿" from there.
const char16_t* VolumeUnit(std::int64_t top) { return top < 10000 ? u"" : top < 100000000 ? u"万" : u"亿"; }

}  // namespace

void CIntradayChart::Redraw(CDC* dc, bool isIntradayPage, bool hasFavButton, HBITMAP favImage) {
  if (isIntradayPage) {
    dc->FillSolidRect(0, 0, metrics.screenWidth, metrics.screenHeight, RGB(0, 0, 0));
    dc->SetTextColor(colors.header);
    MeasureColumns(dc);
    PlaceChart();
    DrawPriceArea(dc);
    DrawFrameAndHeader(dc);
    DrawAverageLine(dc);
    DrawAxisLabels(dc);
    DrawCursorInfo(dc);
  }
  if (hasFavButton) {
    const RECT r = FavButtonRect(BitmapSize(favImage));
    KeyedImage(dc, favImage, r.left, r.top, RGB(0, 0, 0));
  }
}

// ---- Price area -----------------------------------------------------------------------------

void CIntradayChart::DrawPriceArea(CDC* dc) {
  const int n = loaded;
  if (n >= 2 && FlatScale()) return;
  if (n >= 2) {
    const int y0 = plotTop;
    const int pane = (plotHeight - axisGap) * 4 / 6;
    const int a = ((plotHeight - axisGap) * 4 - 4) / 6;
    if (pane > 0) {
      for (int i = 0; i + 1 < n; ++i) {
        const int y = std::max(PriceY(Minute(i).price), y0);
        const int left = MinuteX(i);
        const int right = MinuteX(i + 1);
        const int top = y + 1;
        const int bottom = y0 + a;
        if (right <= left || bottom <= top) continue;
        const float shade = static_cast<float>(a + y0 - y) * 65280.0f / static_cast<float>(pane);
        const auto level = static_cast<COLOR16>(std::clamp(shade, 0.0f, 65280.0f));
        TRIVERTEX v[2] = {{left, top, level, level, level, 0}, {right, bottom, 0, 0, 0, 0}};
        GRADIENT_RECT rect = {0, 1};
        ::GradientFill(dc->GetSafeHdc(), v, 2, &rect, 1, GRADIENT_FILL_RECT_V);
      }
    }
    CPen pen(PS_SOLID, 2, colors.priceLine);
    CPen* old = dc->SelectObject(&pen);
    for (int i = 0; i + 1 < n; ++i)
      Line(dc, MinuteX(i), std::max(PriceY(Minute(i).price), y0), MinuteX(i + 1), std::max(PriceY(Minute(i + 1).price), y0));
    dc->SelectObject(old);
    DrawVolumeBars(dc);
  }
  if (IsDelayed()) DrawDelayMark(dc);
  if (n >= 2 && cursorLine == 0) DrawExtremes(dc);
}

void CIntradayChart::DrawVolumeBars(CDC* dc) {
  const int n = loaded;
  const std::int64_t full = volumeLevels[volumeRows - 1];
  if (full <= 0) return;
  const int y0 = plotTop;
  const int hp = plotHeight;
  const int foot = y0 + hp - 3;
  const int rows = volumeRows + rowsDown + rowsUp;
  CPen flat(PS_SOLID, 1, colors.volumeFlat);
  CPen up(PS_SOLID, 1, colors.volumeUp);
  CPen down(PS_SOLID, 1, colors.volumeDown);
  CPen* old = dc->SelectObject(&flat);

  // Minute 0 stands at x(1) and keeps below three quarters of the plot.
  const int ceiling = y0 + hp * 6 / 8;
  int top = charts::ClampToInt(foot - ScaleDown(Minute(0).volume, volumeRows * hp / (rows + 2), full));
  if (top < ceiling) top = ceiling + 2;
  Line(dc, MinuteX(1), foot, MinuteX(1), top);

  const int scale = volumeRows * hp / (rows + 1);
  const int paneTop = VolumeGridTop();
  const int base = std::max(foot, paneTop);
  for (int k = 1; k < n; ++k) {
    const std::int64_t price = Minute(k).price;
    const std::int64_t before = Minute(k - 1).price;
    dc->SelectObject(price > before ? &up : price < before ? &down : &flat);
    int barTop = charts::ClampToInt(foot - ScaleDown(Minute(k).volume, scale, full));
    barTop = std::max(std::min(barTop, y0 + hp), paneTop);
    Line(dc, MinuteX(k + 1), base, MinuteX(k + 1), barTop);
  }
  dc->SelectObject(old);
}

void CIntradayChart::DrawDelayMark(CDC* dc) {
  const int n = loaded;
  const int y0 = plotTop;
  const int hp = plotHeight;
  const int xe = MinuteX(n - 1) + 1;
  const int chartRight = chartLeft + chartWidth;
  if (xe >= chartRight - 3) return;

  if (n <= totalMinutes) {
    CPen dots(PS_SOLID, 1, colors.header);
    CPen* old = dc->SelectObject(&dots);
    const int step = (hp + y0 - 3) / 20;
    for (int i = 0; i < 20; i += 2) {
      const int from = y0 + i * step;
      Line(dc, xe, from, xe, std::min(from + step, y0 + hp - 3));
    }
    dc->SelectObject(old);
  }

  // The arrow runs to 15 minutes past the last one; its dashes keep at the pen's width.
  const int ya = 4 * hp / 7 + y0 - 3;
  const int xa = std::min(MinuteX(n + 14), chartRight);
  CPen dashes(PS_DASH, 3, colors.delayArrow);
  CPen* old = dc->SelectObject(&dashes);
  Line(dc, chartLeft + 1, ya, xa, ya);
  CPen head(PS_SOLID, 2, colors.delayArrow);
  dc->SelectObject(&head);
  Line(dc, xa, ya, xa - 6, ya - 6);
  Line(dc, xa, ya, xa - 6, ya + 6);
  dc->SelectObject(old);

  if (n < totalMinutes) {
    const CString label = DelayLabel(n - 1);
    const CSize size = Measure(dc, label);
    int left = xa + 5;
    if (left + size.cx > chartRight - 5) left = xa - size.cx - 25;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(colors.delayArrow);
    TextAt(dc, label, left, ya - 25);
  }
}

CString CIntradayChart::DelayLabel(int m) const {
  CString label = ClockText(ClockOf(m) + 15);
  if (!HasSessions()) {
    if (label == u"16:15") label = u"16:00";
    if (label == u"12:45") label = u"12:30";
  }
  return label;
}

void CIntradayChart::DrawExtremes(CDC* dc) {
  const struct {
    std::int64_t price;
    int index;
  } points[] = {{highest, highestIndex}, {lowest, lowestIndex}};
  for (const auto& p : points) {
    const int x = MinuteX(p.index);
    const int y = std::max(PriceY(p.price), plotTop);
    const COLORREF fill = Trend(p.price, prevClose, RGB(255, 255, 255));
    CPen pen(PS_SOLID, 1, p.price == prevClose ? RGB(0, 255, 0) : fill);
    CBrush brush(fill);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    dc->RoundRect(x - 3, y - 3, x + 3, y + 3, 3, 3);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
  }
}

// ---- Frame, grid and header -----------------------------------------------------------------

void CIntradayChart::DrawFrameAndHeader(CDC* dc) {
  dc->SetBkMode(TRANSPARENT);
  const int y0 = plotTop;
  const int yp = y0 + (plotHeight - axisGap) * 4 / 6;
  const int right = landscape ? chartLeft + chartWidth - 1 : rightEdge - 1;
  CBrush grid(colors.grid);
  const RECT pricePane = {chartLeft, y0, right, yp};
  const RECT volumePane = {chartLeft, yp + axisGap, right, y0 + plotHeight};
  DrawFrameRect(dc, &pricePane, &grid);
  DrawFrameRect(dc, &volumePane, &grid);
  DrawGrid(dc);
  DrawHeader(dc);
  DrawTimeLabels(dc);

  if (cursorLine) {
    const int x = charts::SaturateToInt((cursor + 1) * MinuteWidth() + chartLeft);
    CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* old = dc->SelectObject(&pen);
    Line(dc, x, y0, x, y0 + plotHeight);
    dc->SelectObject(old);
    rightHalf = x - chartLeft > chartWidth / 2 ? 1 : 0;
  }
}

void CIntradayChart::DrawGrid(CDC* dc) {
  const int y0 = plotTop;
  const int hp = plotHeight;
  const int yp = y0 + (hp - axisGap) * 4 / 6;
  const double row = RowHeight();
  const int left = chartLeft + 1;
  const int right = chartLeft + chartWidth - 1;
  CPen gridPen(PS_SOLID, 1, colors.grid);
  CPen* old = dc->SelectObject(&gridPen);
  for (int i = 1; i <= rowsUp + rowsDown; ++i) {
    const int y = y0 + charts::SaturateToInt(i * row);
    Line(dc, left, y, right, y);
  }
  for (int i = 1; i <= volumeRows; ++i) {
    const int y = y0 + hp - charts::SaturateToInt(i * row);
    Line(dc, left, y, right, y);
  }

  // A vertical line over both panes.
  auto vertical = [&](int x) {
    Line(dc, x, y0, x, yp);
    Line(dc, x, yp + axisGap, x, y0 + hp);
  };
  const std::int64_t points = totalMinutes + 1;
  if (!HasSessions()) {
    vertical(chartLeft + 2 * (chartWidth / (timeRows - 1)));
    dc->SelectObject(old);
    return;
  }
  auto position = [&](std::int64_t minute) { return IntradayCoordinate(chartLeft + chartWidth * minute / points); };
  CArray<int, int> boundaries;
  std::int64_t sum = 0;
  for (int j = 0; j < sessionLengths.GetSize(); ++j) {
    sum += sessionLengths[j].ToInt() + (j == 0 ? 1 : 0);
    boundaries.Add(position(sum));
    vertical(boundaries[j]);
  }
  if (chartWidth > 0) {
    const std::int64_t near = 5 * static_cast<std::int64_t>(chartWidth) / points;
    CPen dashed(PS_DASH, 1, RGB(255, 255, 255));
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    for (std::int64_t minute = 31; minute <= points; minute += 30) {
      const int x = position(minute);
      if (x >= chartLeft + chartWidth) break;
      bool close = false;
      for (int j = 0; j < boundaries.GetSize(); ++j) close = close || std::abs(static_cast<std::int64_t>(x) - boundaries[j]) < near;
      // The 1st, 3rd, ... of the half-hour positions dashed white, the others solid red.
      const bool odd = (minute - 31) / 30 % 2 == 0;
      if (close) continue;
      dc->SelectObject(odd ? &dashed : &red);
      vertical(x);
    }
  }
  dc->SelectObject(old);
}

void CIntradayChart::DrawHeader(CDC* dc) {
  const int u = metrics.halfTextHeight;
  const bool any = loaded > 0;
  const int last = loaded - 1;
  const int x0 = landscape ? chartLeft + chartWidth + 2 : 2;
  const int gap = u / 2;

  // The name over the code.
  CRect block;
  {
    FontScope font(dc, NameFont());
    dc->SetTextColor(colors.header);
    const CString nameText = name.ToWide();
    const CString codeText = code.ToWide();
    const int width = landscape ? priceColumnWidth : std::max(Measure(dc, nameText).cx, Measure(dc, codeText).cx);
    block = CRect(x0, 1, x0 + width, 1);
    const CString text = nameText + u"\r\n" + codeText;
    dc->DrawText(text, &block, DT_CALCRECT | DT_CENTER | DT_WORDBREAK);
    block.right = x0 + width;
    dc->DrawText(text, &block, DT_CENTER | DT_WORDBREAK);
  }
  const std::int64_t latest = any ? Minute(last).price : prevClose;

  // The latest price, big.
  CRect price = landscape ? CRect(x0, block.bottom + 1, x0, block.bottom + 1) : CRect(block.right + gap, 1, block.right + gap, 1);
  if (any) {
    FontScope font(dc, BigPriceFont());
    dc->SetTextColor(Trend(latest, prevClose, RGB(255, 255, 255)));
    price = TextAt(dc, Fixed(latest, PriceDecimals(latest)), price.left, price.top);
  }

  // The small texts: the time box, the open, the previous close, the change and the percent.
  struct Item {
    CString text;
    COLORREF colour = 0;
    CSize size;
  } items[HEADER_ITEMS];
  {
    CString texts[HEADER_ITEMS];
    COLORREF colours[HEADER_ITEMS];
    HeaderTexts(texts, colours);
    for (int k = 0; k < HEADER_ITEMS; ++k) items[k] = {texts[k], colours[k], Measure(dc, texts[k])};
  }
  items[HEADER_TIME].size.cx += 6;  // its 2-pixel frame and a pixel inside
  items[HEADER_TIME].size.cy += 4;

  // Landscape: one under the other below the price. Portrait: two rows in columns after it, the
  // previous close only where it fits.
  CPoint at[HEADER_ITEMS];
  if (landscape) {
    int y = price.bottom + 2;
    for (int k = 0; k < HEADER_ITEMS; ++k) {
      at[k] = CPoint(x0, y);
      y += items[k].size.cy + 2;
    }
  } else {
    const int second = 1 + items[HEADER_TIME].size.cy + 2;
    const int columnA = price.right + gap;
    const int columnB = columnA + std::max(items[HEADER_TIME].size.cx, items[HEADER_CHANGE].size.cx) + gap;
    const int columnC = columnB + std::max(items[HEADER_OPEN].size.cx, items[HEADER_PERCENT].size.cx) + gap;
    at[HEADER_TIME] = CPoint(columnA, 1);
    at[HEADER_CHANGE] = CPoint(columnA, second);
    at[HEADER_OPEN] = CPoint(columnB, 1);
    at[HEADER_PERCENT] = CPoint(columnB, second);
    at[HEADER_CLOSE] = CPoint(any ? columnC : columnA, 1);
  }
  for (int k = 0; k < HEADER_ITEMS; ++k) {
    const Item& item = items[k];
    if (item.text.IsEmpty()) continue;
    if (k == HEADER_CLOSE && !landscape && at[k].x + item.size.cx > metrics.screenWidth) continue;
    int x = at[k].x;
    int y = at[k].y;
    if (k == HEADER_TIME) {
      CBrush white(RGB(255, 255, 255));
      const RECT outer = {x, y, x + item.size.cx, y + item.size.cy};
      const RECT inner = {outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1};
      DrawFrameRect(dc, &outer, &white);
      DrawFrameRect(dc, &inner, &white);
      x += 3;
      y += 2;
    }
    if (k == HEADER_PERCENT && !landscape) dc->FillSolidRect(x, y, item.size.cx, item.size.cy, colors.grid);
    dc->SetTextColor(item.colour);
    TextAt(dc, item.text, x, y);
  }

  if (!landscape) {
    // The volume axis's unit at the left of the gap, the last minute's volume at the right: under
    // the time labels, on the volume pane.
    const int lineHeight = Measure(dc, u"0").cy;
    const int bottom = PricePaneBottom() + axisGap;
    dc->SetTextColor(colors.header);
    CRect unit(2, bottom - lineHeight, chartLeft + chartWidth, bottom);
    dc->DrawText(CString(u"量:") + VolumeUnit(volumeLevels[volumeRows - 1]), &unit, DT_SINGLELINE | DT_LEFT | DT_BOTTOM);
    if (any) {
      CRect latestVolume(2, bottom - lineHeight, metrics.screenWidth - 2, bottom);
      dc->DrawText(CString(u"最新:") + LatestVolumeText(Minute(last).volume), &latestVolume,
                   DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
    }
  }
}

void CIntradayChart::HeaderTexts(CString texts[HEADER_ITEMS], COLORREF colours[HEADER_ITEMS]) const {
  for (int k = 0; k < HEADER_ITEMS; ++k) {
    texts[k].Empty();
    colours[k] = colors.header;
  }
  texts[HEADER_CLOSE] = CString(u"昨:") + Fixed(prevClose, PriceDecimals(prevClose));
  if (loaded <= 0) return;
  const int last = loaded - 1;
  const std::int64_t latest = Minute(last).price;
  const std::int64_t open = Minute(0).price;
  const int change = static_cast<int>(latest > prevClose) - static_cast<int>(latest < prevClose);
  const COLORREF changeColour = change > 0 ? RGB(255, 0, 0) : change < 0 ? RGB(0, 255, 0) : RGB(0, 0, 255);
  texts[HEADER_TIME] = ClockText(ClockOf(last));
  texts[HEADER_OPEN] = CString(u"开:") + Fixed(open, PriceDecimals(open));
  colours[HEADER_OPEN] = Trend(open, prevClose, RGB(255, 255, 255));
  texts[HEADER_CHANGE] = (change > 0 ? CString(u"↑") : change < 0 ? CString(u"↓") : CString()) +
                         Fixed(change >= 0 ? latest - prevClose : prevClose - latest, PriceDecimals(latest));
  colours[HEADER_CHANGE] = changeColour;
  texts[HEADER_PERCENT] = Fixed((latest - prevClose) * 100000 / PercentBase(), 2) + u"%";
  colours[HEADER_PERCENT] = changeColour;
}

void CIntradayChart::DrawTimeLabels(CDC* dc) {
  const int u = metrics.halfTextHeight;
  const int bottom = PricePaneBottom() + 2 * u;
  const int top = bottom - 2 * u - 4;
  const int chartRight = chartLeft + chartWidth;
  // A label is 5u wide, or as wide as its text where the font is wider.
  auto width = [&](const CString& text) { return std::max(5 * u, static_cast<int>(Measure(dc, text).cx)); };
  auto draw = [&](const CString& text, int left, int right) {
    CRect r(left, top, right, bottom);
    dc->DrawText(text, &r, DT_SINGLELINE | DT_BOTTOM);
  };
  if (!HasSessions()) {
    dc->SetTextColor(colors.timeLabel);
    const int lefts[3] = {chartLeft, chartLeft + chartWidth / 2 - 2 * u, chartRight - width(sessionLabels[2])};
    for (int i = 0; i < 3; ++i) draw(sessionLabels[i], lefts[i], lefts[i] + width(sessionLabels[i]));
    return;
  }
  dc->SetTextColor(colors.header);
  const int n = sessionStarts.GetSize();
  const std::int64_t points = totalMinutes + 1;
  const CString closing = ClockText(HhmmMinutes(sessionStarts[n - 1].ToInt()));
  const int lastLeft = chartRight - width(closing);
  const CString opening = ClockText(HhmmMinutes(sessionStarts[0].ToInt()));
  draw(opening, chartLeft, std::max(150, chartLeft + width(opening)));
  std::int64_t offset = 0;
  for (int j = 1; j < n; ++j) {
    const int previous = j - 1;
    const int length = previous < sessionLengths.GetSize() ? sessionLengths[previous].ToInt() : 0;
    offset += length * std::int64_t{chartWidth} / points;
    if (j == n - 1) {
      draw(closing, lastLeft, chartRight);
      break;
    }
    // A middle label shows where the session before ended; one that reaches the last is left out.
    const CString text = ClockText(charts::ClampToInt(std::int64_t{HhmmMinutes(sessionStarts[previous].ToInt())} + length));
    const int left = IntradayCoordinate(chartLeft - 2 * u + offset);
    const int right = left + width(text);
    if (right <= lastLeft) draw(text, left, right);
  }
}

// ---- Average and labels ---------------------------------------------------------------------

void CIntradayChart::DrawAverageLine(CDC* dc) {
  const int n = std::min(loaded, average.results.GetSize());
  if (loaded < 2 || FlatScale()) return;
  CPen pen(PS_SOLID, 1, colors.average);
  CPen* old = dc->SelectObject(&pen);
  for (int i = 0; i + 1 < n; ++i)
    Line(dc, MinuteX(i), PriceY(average.results[i]), MinuteX(i + 1), PriceY(average.results[i + 1]));
  dc->SelectObject(old);
}

void CIntradayChart::DrawAxisLabels(CDC* dc) {
  const int u = metrics.halfTextHeight;
  const int y0 = plotTop;
  const double row = RowHeight();
  const UINT flags = DT_SINGLELINE | DT_RIGHT | DT_BOTTOM;
  dc->SetBkMode(TRANSPARENT);
  auto label = [&](const CString& text, COLORREF colour, int bottom) {
    dc->SetTextColor(colour);
    CRect r(2, bottom - 3 * u, chartLeft, bottom);
    dc->DrawText(text, &r, flags);
  };

  const std::int64_t top = volumeLevels[volumeRows - 1];
  CString volume;
  volume.Format(u"%ld", top > 99999999 ? top / 100000000 : top > 9999 ? top / 10000 : top);
  label(volume, colors.volumeLabel, y0 + plotHeight + 2 * u - charts::SaturateToInt(volumeRows * row));

  const int decimals = LabelDecimals();
  for (int i = 0; i < rowsUp; ++i) label(Fixed(pricesUp[i], decimals), colors.labelUp, y0 + u + charts::SaturateToInt(i * row));
  for (int i = 0; i < rowsDown; ++i)
    label(Fixed(pricesDown[i], decimals), colors.labelDown, y0 + u + charts::SaturateToInt((i + rowsDown + 1) * row));
  label(Fixed(closeLevel, decimals), colors.labelClose, y0 + u + charts::SaturateToInt(rowsUp * row));

  if (!IsDelayed()) return;
  // "延时15分" down the right of the last minute.
  FontScope font(dc, NameFont());
  dc->SetTextColor(RGB(255, 255, 255));
  const CString texts[4] = {u"延", u"时", u"15", u"分"};
  const CSize first = Measure(dc, texts[0]);
  const int x = MinuteX(loaded - 1) + 1 + first.cx / 2;
  const int spacing = (4 * plotHeight / 7 - 4 * first.cy) / 5;
  int y = y0 + 2;
  for (const CString& text : texts) {
    const CRect r = TextAt(dc, text, x, y);
    y = r.bottom + (spacing < 0 ? 2 : spacing);
  }
}
