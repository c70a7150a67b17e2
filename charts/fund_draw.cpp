// The fund chart's drawing: chart box, plot frame and grid, name, legends, dates, the two
// polylines, the value labels and the value cursor, straight into a device context of the form's
// window.
#include "charts/fund_form.h"

#include "charts/chart_math.h"
#include "forms/canvas.h"

namespace {

// A value as the legends and the cursor write it: three decimals, "-" for negative values.
CString ValueText(std::int64_t value) {
  CUtf8String text;
  // The values were read as 32-bit integers.
  return text.FormatFixed(charts::ClampToInt(value), 3, 0);
}

// The single-line box of the text with its top-left corner at (x, y).
CRect MeasureAt(CDC* dc, const CString& text, int x, int y) {
  CRect r(x, y, x, y);
  dc->DrawText(text, &r, DT_CALCRECT | DT_SINGLELINE);
  return r;
}

}  // namespace

void CJJCustomForm::LayoutChart(CDC* dc, const RECT& client) {
  // Room for the widest label: a negative level below a positive top one ("-12.15%" under
  // "2.77%") is wider than the top label and would lose its sign at the screen's edge.
  int labelWidth = 0;
  for (std::int64_t level : m_model.level) {
    CRect label(0, 0, 0, 0);
    dc->DrawText(FundLevelLabel(level, PageType()), &label, DT_CALCRECT | DT_SINGLELINE);
    if (label.Width() > labelWidth) labelWidth = label.Width();
  }
  FundMetrics metrics;
  metrics.unit = Unit();
  metrics.lineHeight = LineHeight();
  metrics.titleHeight = m_titleBarHeight;
  metrics.barHeight = m_bottomBarHeight;
  m_layout = LayoutFundChart(client, metrics, labelWidth);
}

void CJJCustomForm::DrawFundChart() {
  if (GetSafeHwnd() == nullptr) return;
  if (CDC* dc = GetDC()) {
    DrawFundChart(dc);
    ReleaseDC(dc);
  }
}

void CJJCustomForm::DrawFundChart(CDC* dc) {
  if (!IsFundPage() || dc == nullptr) return;
  CRect client;
  GetClientRect(&client);
  LayoutChart(dc, client);
  const FundLayout& l = m_layout;
  dc->FillSolidRect(l.left, l.chartTop, l.chartWidth, l.chartHeight, fundcolors::kBackground);
  DrawFrameAndLegend(dc);
  DrawLines(dc);
  DrawAxisLabels(dc);
  if (m_cursor.on) DrawCursor(dc);
}

void CJJCustomForm::DrawFrameAndLegend(CDC* dc) {
  if (m_model.count <= 0) return;
  const FundLayout& l = m_layout;
  const int u = Unit();
  dc->SetBkMode(TRANSPARENT);

  CBrush frameBrush(fundcolors::kFrame);
  const CRect frame(l.plotLeft, l.plotTop, l.chartWidth - 1, l.PlotBottom() - 1);
  DrawFrameRect(dc, &frame, &frameBrush);

  CPen gridPen(PS_SOLID, 1, fundcolors::kGrid);
  CPen* oldPen = dc->SelectObject(&gridPen);
  for (int i = 0; i < kFundRows; ++i) {
    const int y = FundGridY(l, i);
    dc->MoveTo(l.plotLeft, y);
    dc->LineTo(l.plotLeft + l.plotWidth, y);
  }
  for (int i = 1; i <= kFundColumns - 2; ++i) {
    const int x = FundGridX(l, i);
    dc->MoveTo(x, l.plotTop);
    dc->LineTo(x, l.PlotBottom());
  }
  dc->SelectObject(oldPen);

  // The name line.
  dc->SetTextColor(fundcolors::kName);
  CRect nameBox(l.left, l.chartTop, l.left + l.chartWidth, l.chartTop + LineHeight());
  dc->DrawText(m_model.name.ToWide() + u" ", &nameBox, DT_SINGLELINE | DT_LEFT | DT_TOP);

  // The legends with the last values, side by side on the line below.
  const int last = m_model.count - 1;
  const bool values = PageType() == kFundValuePage;
  const CString first = (values ? CString(u"单位净值:") : CString(u" ")) + ValueText(m_model.series1[last].value);
  const CString second = (values ? CString(u"累计净值:") : m_model.name2.ToWide() + u"收益率 ") +
                         ValueText(m_model.series2[last].value);
  const int legendTop = l.chartTop + 2 * u;
  CRect firstBox = MeasureAt(dc, first, 3, legendTop);
  dc->SetTextColor(fundcolors::kSeries1);
  dc->DrawText(first, &firstBox, DT_SINGLELINE | DT_BOTTOM);
  CRect secondBox = MeasureAt(dc, second, firstBox.right + 3, legendTop);
  dc->SetTextColor(fundcolors::kSeries2);
  dc->DrawText(second, &secondBox, DT_SINGLELINE | DT_BOTTOM);

  // The dates under the plot.
  dc->SetTextColor(fundcolors::kDate);
  CRect band(l.plotLeft, l.PlotBottom(), l.plotLeft + l.plotWidth, l.PlotBottom() + 2 * u);
  dc->DrawText(m_model.leftDate, &band, DT_SINGLELINE | DT_LEFT);
  dc->DrawText(m_model.middleDate, &band, DT_SINGLELINE | DT_CENTER);
  dc->DrawText(m_model.rightDate, &band, DT_SINGLELINE | DT_RIGHT);
}

void CJJCustomForm::DrawLines(CDC* dc) {
  const int n = m_model.count;
  if (n < 2 || m_model.Flat()) return;
  const FundLayout& l = m_layout;
  // A value above the top level (by the few thousandths the scale's step rounds off) stays on
  // the plot's top edge.
  auto y = [&](std::int64_t v) {
    const int at = FundValueY(l, m_model, v);
    return at < l.plotTop ? l.plotTop : at;
  };
  const struct {
    const FundPoint* points;
    COLORREF color;
  } series[] = {{m_model.series1, fundcolors::kSeries1}, {m_model.series2, fundcolors::kSeries2}};
  for (const auto& s : series) {
    CPen pen(PS_SOLID, 1, s.color);
    CPen* oldPen = dc->SelectObject(&pen);
    for (int k = 0; k + 1 < n; ++k) {
      dc->MoveTo(FundPointX(l, n, k), y(s.points[k].value));
      dc->LineTo(FundPointX(l, n, k + 1), y(s.points[k + 1].value));
    }
    dc->SelectObject(oldPen);
  }
}

void CJJCustomForm::DrawAxisLabels(CDC* dc) {
  if (m_model.count <= 0) return;
  const FundLayout& l = m_layout;
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(fundcolors::kLabel);
  // The labels' room is as wide as the widest label's text but starts 2 pixels in: a label is
  // not clipped to its box, so that its first digit is not cut.
  for (int j = 0; j < kFundRows; ++j) {
    CRect box(2, 0, l.plotLeft, FundLabelBottom(l, Unit(), j));
    dc->DrawText(FundLevelLabel(m_model.level[kFundRows - 1 - j], PageType()), &box,
                 DT_SINGLELINE | DT_RIGHT | DT_BOTTOM | DT_NOCLIP);
  }
}

void CJJCustomForm::DrawCursor(CDC* dc) {
  const int n = m_model.count;
  const int c = m_cursor.DrawIndex(n);
  if (c < 0) return;
  const FundLayout& l = m_layout;
  dc->SetBkMode(TRANSPARENT);
  CPen pen(PS_SOLID, 2, fundcolors::kCursor);
  CPen* oldPen = dc->SelectObject(&pen);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);

  const int x = FundPointX(l, n, c);
  dc->MoveTo(x, l.plotTop);
  dc->LineTo(x, l.PlotBottom());

  // Without a scale the values have no place: only the line and the date box.
  if (!m_model.Flat()) {
    const std::int64_t v1 = m_model.series1[c].value;
    const std::int64_t v2 = m_model.series2[c].value;
    const int y1 = FundValueY(l, m_model, v1);
    const int y2 = FundValueY(l, m_model, v2);
    dc->Ellipse(x - 2, y1 - 2, x + 2, y1 + 2);
    dc->Ellipse(x - 2, y2 - 2, x + 2, y2 + 2);
    FundCursorTexts texts = PlaceFundCursorTexts(l, x, y1, y2);
    dc->SetTextColor(fundcolors::kSeries1);
    dc->DrawText(ValueText(v1), &texts.first, texts.format);
    dc->SetTextColor(fundcolors::kSeries2);
    dc->DrawText(ValueText(v2), &texts.second, texts.format);
  }

  const CString date = m_model.series1[c].date.ToWide();
  CRect size(0, 0, 0, 0);
  dc->DrawText(date, &size, DT_CALCRECT | DT_SINGLELINE | DT_RIGHT);
  CRect box = PlaceFundDateBox(l, x, size.Width(), size.Height());
  CBrush fill(fundcolors::kDateBox);
  CBrush* oldFill = dc->SelectObject(&fill);
  dc->Rectangle(&box);
  dc->SelectObject(oldFill);
  dc->SetTextColor(fundcolors::kCursor);
  dc->DrawText(date, &box, DT_SINGLELINE | DT_RIGHT);

  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}
