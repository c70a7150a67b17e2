// The fund chart's data text, scale, layout arithmetic and cursor rules.
#include "charts/fund_data.h"

#include "charts/chart_math.h"
#include "core/tilde_codec.h"

namespace {

using charts::ClampToInt;
using charts::SaturateToInt;

// The text from pos up to the next separator, when that separator exists and is not the first
// byte; pos then moves past the separator. Otherwise the field is left out and pos stays.
bool TakeField(const CUtf8String& text, int* pos, const char* separator, CUtf8String* field) {
  const int p = text.Find(separator, *pos);
  if (p <= *pos) return false;
  *field = text.Substring(*pos, p);
  *pos = p + 1;
  return true;
}

}  // namespace

// ---- Data text ----------------------------------------------------------------------------

void FundModel::ReadDataText(const CUtf8String& text, int pageType) {
  if (pageType != kFundValuePage && pageType != kFundReturnPage) return;
  int pos = 0;
  CUtf8String field;
  if (TakeField(text, &pos, ",", &field)) code = field;
  // The header is "code,name|" on a value page and "code,name,code2,name2|" on a return page.
  // Names are decoded after the split, so an encoded separator cannot end a field early.
  if (pageType == kFundValuePage) {
    if (TakeField(text, &pos, "|", &field)) name = TildeDecode(field);
  } else {
    if (TakeField(text, &pos, ",", &field)) name = TildeDecode(field);
    if (TakeField(text, &pos, ",", &field)) code2 = field;
    if (TakeField(text, &pos, "|", &field)) name2 = TildeDecode(field);
  }

  // Rows: date "," value1 "," value2 "|". A row without "," keeps the date and value1 of its
  // point and reads value2 from the whole row; a text after the last "|" is no row.
  while (count < kFundCapacity) {
    const int end = text.Find("|", pos);
    if (end < 0) break;
    const CUtf8String row = text.Substring(pos, end);
    int at = 0;
    const int dateEnd = row.Find(",");
    if (dateEnd >= 0) {
      series1[count].date = row.Substring(0, dateEnd);
      series2[count].date = series1[count].date;
      at = dateEnd + 1;
      const int valueEnd = row.Find(",", at);
      if (valueEnd >= 0) {
        series1[count].value = row.Substring(at, valueEnd).ToInt();
        at = valueEnd + 1;
      }
    }
    // The last value is whatever follows the commas consumed so far: "d,1234,1300" gives 1234 and
    // 1300, while "d,1300" gives only value2 = 1300 and leaves value1 as it was.
    series2[count].value = row.Substring(at, row.GetLength()).ToInt();
    ++count;
    pos = end + 1;
  }
}

// ---- Scale --------------------------------------------------------------------------------

void FundModel::ComputeScale() {
  if (count <= 0) return;
  if (base == 0) {
    base = series1[0].value;
    if (base == 0) base = 1;
  }
  // Both ends start from the base, so the scale includes it even when no point has that value.
  std::int64_t hi = base;
  std::int64_t lo = base;
  for (int i = 0; i < count; ++i) {
    for (const FundPoint* series : {series1, series2}) {
      const std::int64_t v = series[i].value;
      if (v > hi) hi = v;
      if (v < lo) lo = v;
    }
  }
  // The values are 32-bit, so the padded range and the levels fit well within 64 bits.
  const std::int64_t pad = (hi - lo) / 10;
  const std::int64_t bottom = lo - pad;
  // With values from 1000 to 1200, pad is 20, bottom 980 and step 240 / 4 = 60, so the levels run
  // 980, 1040, 1100, 1160, 1220. The division drops up to 3 thousandths at the top, and a padded
  // range below 4 gives a step of 0, which is the flat scale.
  const std::int64_t step = (hi + pad - bottom) / (kFundRows - 1);
  for (int i = 0; i < kFundRows; ++i) level[i] = bottom + i * step;

  leftDate = series1[0].date.ToWide();
  middleDate = series1[(count - 1) / 2].date.ToWide();
  rightDate = series1[count - 1].date.ToWide();
}

CString FundLevelLabel(std::int64_t value, int pageType) {
  // The sign in front of the magnitude, so that a value between -1 and 0 keeps it.
  const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const char* sign = value < 0 ? "-" : "";
  CStringA text;
  if (pageType == kFundReturnPage) {
    // The third decimal is cut off, not rounded: 12058 gives "12.05%".
    text.Format("%s%llu.%02llu%%", sign, magnitude / 1000, magnitude % 1000 / 10);
  } else {
    text.Format("%s%llu.%03llu", sign, magnitude / 1000, magnitude % 1000);
  }
  return CUtf8String(text).ToWide();
}

// ---- Layout -------------------------------------------------------------------------------

FundLayout LayoutFundChart(const RECT& client, const FundMetrics& m, int labelTextWidth) {
  FundLayout l;
  const int u = m.unit;
  l.left = client.left;
  l.chartTop = client.top + m.titleHeight;
  l.chartWidth = client.right;
  // For a client 320 high with unit 7, line height 20 and both bars 26, this gives 310 - 14 - 26 -
  // 26 = 244.
  l.chartHeight = (client.bottom - m.lineHeight / 2) - 2 * u - m.titleHeight - m.barHeight;
  l.labelWidth = labelTextWidth > 30 ? labelTextWidth : 30;
  l.plotLeft = l.left + l.labelWidth;
  l.plotTop = l.chartTop + 5 * u;
  l.plotWidth = l.chartWidth - l.labelWidth;
  // The plot starts 5 units below the chart's top and ends one unit and one text line above its
  // bottom, which leaves a line for the dates. A chart height of 244 with unit 7 and line height
  // 20 gives 182.
  l.plotHeight = l.chartHeight - 6 * u - m.lineHeight;
  return l;
}

float FundStep(const FundLayout& layout, int count) {
  if (count <= 0) return 0.0f;
  // Dividing by count rather than count - 1 gives each point a slot of its own: 50 points on 200
  // pixels are 4 apart, and the last stands at 196, inside the plot.
  return static_cast<float>(layout.plotWidth) / static_cast<float>(count);
}

int FundPointX(const FundLayout& layout, int count, int k) {
  const double product = static_cast<double>(k) * static_cast<double>(FundStep(layout, count));
  return ClampToInt(static_cast<std::int64_t>(layout.plotLeft) + SaturateToInt(product));
}

int FundIndexAt(const FundLayout& layout, int count, int x) {
  const float step = FundStep(layout, count);
  // The step test keeps a plot without width from reaching the division below.
  if (count <= 0 || !(step > 0.0f)) return 0;
  // A point answers from its own x up to the next one's: with a step of 4, an x 11 pixels into the
  // plot gives 2.
  const int c = SaturateToInt(static_cast<double>(x - layout.plotLeft) / static_cast<double>(step));
  if (c < 0) return 0;
  if (c > count - 1) return count - 1;
  return c;
}

int FundValueY(const FundLayout& layout, const FundModel& model, std::int64_t value) {
  const std::int64_t range = model.Top() - model.level[0];
  const std::int64_t bottom = layout.PlotBottom();
  if (range == 0) return ClampToInt(bottom);
  // Multiplying before dividing keeps the precision: on a scale from 980 to 1220 and a plot 182
  // high, 1100 lies 120 * 182 / 240 = 91 pixels above the bottom.
  return ClampToInt(bottom - (value - model.level[0]) * layout.plotHeight / range);
}

// The whole-pixel step keeps the lines evenly spaced; a height of 182 gives 45, so the last line
// is 2 pixels above the plot's bottom edge.
int FundGridY(const FundLayout& layout, int i) { return layout.plotTop + i * (layout.plotHeight / (kFundRows - 1)); }

int FundGridX(const FundLayout& layout, int i) {
  const int step = SaturateToInt(static_cast<float>(layout.plotWidth) / static_cast<float>(kFundColumns - 1));
  return layout.plotLeft + i * step;
}

int FundLabelBottom(const FundLayout& layout, int unit, int j) {
  const float step = static_cast<float>(layout.plotHeight) / static_cast<float>(kFundRows - 1);
  // The fraction is kept until the end, so rounding does not add up over the labels: a height of
  // 182 has a step of 45.5 and puts label 4 a full 182 below label 0.
  return SaturateToInt(static_cast<double>(j) * static_cast<double>(step) + layout.plotTop + unit);
}

// ---- Cursor -------------------------------------------------------------------------------

int FundCursor::DrawIndex(int count) const {
  if (count <= 0) return -1;
  // An index beyond the current points falls back to the last one for drawing only; the cursor
  // itself is not changed.
  if (index >= 0 && index < count) return index;
  return count - 1;
}

FundTapResult TapFundCursor(FundCursor* cursor, const FundLayout& layout, int count, int x, int y) {
  if (layout.InPlot(x, y)) {
    cursor->index = FundIndexAt(layout, count, x);
    cursor->on = 1;
    return FundTapResult::Placed;
  }
  // The index survives hiding, so the keys can bring the cursor back on the same point.
  if (cursor->on) {
    cursor->on = 0;
    return FundTapResult::Hidden;
  }
  return FundTapResult::None;
}

bool KeyFundCursor(FundCursor* cursor, UINT key, int count) {
  // A cursor turned on before any point was chosen stands on the last point, and the keys move
  // on from there.
  auto turnOn = [&] {
    cursor->on = 1;
    if (count > 0 && (cursor->index < 0 || cursor->index >= count)) cursor->index = count - 1;
  };
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT: {
      if (!cursor->on) {
        // The first press only shows the cursor; moving starts with the next one.
        turnOn();
        return false;
      }
      const int next = cursor->index + (key == VK_LEFT ? -1 : 1);
      if (key == VK_LEFT && next < 0) {
        cursor->index = 0;
        return false;
      }
      if (key == VK_RIGHT && next > count - 1) {
        // The cursor stops at the ends and does not wrap round.
        cursor->index = count - 1;
        return false;
      }
      cursor->index = next;
      return true;
    }
    case VK_UP:
      if (cursor->on) {
        cursor->on = 0;
      } else {
        turnOn();
      }
      return true;
    default:
      return false;
  }
}

FundCursorTexts PlaceFundCursorTexts(const FundLayout& layout, int x, int y1, int y2) {
  // The difference is taken in 64 bits because FundValueY can return values at the ends of the int
  // range.
  const std::int64_t apart = static_cast<std::int64_t>(y1) - y2;
  // The second text moves away on the side where it already is: with y1 = 100, 90 becomes 80 and
  // 110 becomes 120. Equal heights put it above, at 80.
  if (apart < 20 && apart > -20) y2 = y1 < y2 ? y1 + 20 : y1 - 20;
  FundCursorTexts t{};
  if (layout.RightHalf(x)) {
    // Bottom alignment sets the text on its y, so the 100 pixels above are only room for it.
    t.first = RECT{x - 100, y1 - 100, x, y1};
    t.second = RECT{x - 100, y2 - 100, x, y2};
    t.format = DT_SINGLELINE | DT_BOTTOM | DT_RIGHT;
  } else {
    t.first = RECT{x, y1 - 100, x + 100, y1};
    t.second = RECT{x, y2 - 100, x + 100, y2};
    t.format = DT_SINGLELINE | DT_BOTTOM | DT_LEFT;
  }
  return t;
}

RECT PlaceFundDateBox(const FundLayout& layout, int x, int width, int height) {
  const int top = layout.PlotBottom();
  // The same half test as for the value texts keeps the date on their side of the cursor line.
  if (layout.RightHalf(x)) return RECT{x - width, top, x, top + height};
  return RECT{x, top, x + width, top + height};
}
