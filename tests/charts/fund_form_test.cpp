// The fund chart form in its window: both page types drawn at both screen sizes (box, frame,
// grid, name, legends, lines, labels, dates), the cursor placed by taps and moved by keys with
// its circles on the values, taps outside the plot, the charts without points, with one point
// and with a flat series, the re-layout after a turn, and the bar commands of this form.
#include "charts/fund_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "custom_form_fixture.h"

namespace {

using formtest::U;

constexpr COLORREF kWhite = RGB(255, 255, 255);

// "Fund A" with n points: value1 climbs from 1,000 by 5 a day, value2 from 3,000 by 3.
std::string FundText(int pageType, int n) {
  std::string text = pageType == kFundReturnPage ? "110011,Fund A,000300,Index|" : "110011,Fund A|";
  for (int i = 0; i < n; ++i) {
    char row[64];
    snprintf(row, sizeof row, "2010-%02d-%02d,%d,%d|", 1 + i / 28, 1 + i % 28, 1000 + 5 * i, 3000 + 3 * i);
    text += row;
  }
  return text;
}

CChartPage* FundPage(int pageType, const std::string& data) {
  auto* page = new CChartPage(U("FUND"));
  page->pageType = pageType;
  page->title = U("基金走势");
  auto* record = new CDrawData;
  record->data = CUtf8String(data.c_str());
  page->AddDrawData(record);
  page->AddAction(U("FundList"), U("基金"));
  return page;
}

class FundFormTest : public formtest::PageFormWindowTest<CJJCustomForm, 105> {
 protected:
  void Tap(int x, int y) {
    form_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    form_->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    formstest::Pump();
  }
  const FundLayout& L() const { return form_->m_layout; }
  CRect Plot() const { return CRect(L().plotLeft, L().plotTop, L().plotLeft + L().plotWidth, L().PlotBottom()); }
  // Pixels of the cursor colour in the column x of the plot.
  int CursorColumn(int x) const {
    return formstest::CountPixels(CRect(x, L().plotTop, x + 1, L().PlotBottom()), fundcolors::kCursor);
  }
  int Count(const RECT& r, COLORREF c) const { return formstest::CountPixels(r, c); }
};

TEST_F(FundFormTest, BothPageTypesAtBothSizes) {
  struct Size {
    int width, height;
  } sizes[] = {{240, 320}, {480, 640}};
  for (const Size& s : sizes) {
    for (int type : {kFundValuePage, kFundReturnPage}) {
      const std::string name = "fund_" + std::to_string(type) + "_" + std::to_string(s.width) + "x" + std::to_string(s.height);
      SCOPED_TRACE(name);
      if (form_ && form_->m_hWnd != nullptr) form_->DestroyWindow();  // before the screen changes
      Screen(s.width, s.height);
      Open(FundPage(type, FundText(type, 120)));
      const FundLayout& l = L();
      EXPECT_EQ(form_->m_model.count, 120);
      EXPECT_EQ(l.chartTop, form_->m_titleBarHeight);
      EXPECT_EQ(l.plotLeft + l.plotWidth, s.width);
      EXPECT_GT(l.plotHeight, s.height / 3);
      // The chart box ends at the top of the action-button bar or a little into it.
      EXPECT_LE(l.chartTop + l.chartHeight, s.height - form_->m_bottomBarHeight);
      EXPECT_GE(l.chartTop + l.chartHeight, s.height - form_->m_bottomBarHeight - 2 * form_->LineHeight());

      // The plot's outline, five grid lines (one per level) and three columns.
      EXPECT_GT(Count(CRect(l.plotLeft, l.plotTop, l.plotLeft + 1, l.PlotBottom()), fundcolors::kFrame), l.plotHeight / 2);
      for (int i = 1; i < kFundRows - 1; ++i) {
        const int y = FundGridY(l, i);
        EXPECT_GT(Count(CRect(l.plotLeft, y, l.plotLeft + l.plotWidth, y + 1), fundcolors::kGrid), l.plotWidth / 3) << i;
      }
      const int x1 = FundGridX(l, 1);
      EXPECT_GT(Count(CRect(x1, l.plotTop, x1 + 1, l.PlotBottom()), fundcolors::kGrid), l.plotHeight / 3);
      // Both lines run across the plot: their colour in the left and in the right quarter.
      for (COLORREF c : {fundcolors::kSeries1, fundcolors::kSeries2}) {
        EXPECT_GT(Count(CRect(l.plotLeft, l.plotTop, l.plotLeft + l.plotWidth / 4, l.PlotBottom()), c), 10);
        EXPECT_GT(Count(CRect(l.plotLeft + 3 * l.plotWidth / 4, l.plotTop, l.plotLeft + l.plotWidth, l.PlotBottom()), c), 10);
      }
      // The first and the last point where the values put them.
      const FundModel& m = form_->m_model;
      for (int k : {0, 119}) {
        const int x = FundPointX(l, 120, k);
        for (const FundPoint* series : {m.series1, m.series2}) {
          const int y = FundValueY(l, m, series[k].value);
          EXPECT_GT(Count(CRect(x - 1, y - 1, x + 2, y + 2), series == m.series1 ? fundcolors::kSeries1 : fundcolors::kSeries2), 0)
              << "point " << k;
        }
      }
      // The name in blue, the legends in the series' colours above the plot, the labels in
      // black left of it, the dates under it.
      EXPECT_GT(Count(CRect(0, l.chartTop, s.width, l.chartTop + 2 * form_->Unit()), fundcolors::kName), 10);
      EXPECT_GT(Count(CRect(0, l.chartTop + 2 * form_->Unit(), s.width, l.plotTop), fundcolors::kSeries1), 10);
      EXPECT_GT(Count(CRect(0, l.chartTop + 2 * form_->Unit(), s.width, l.plotTop), fundcolors::kSeries2), 10);
      EXPECT_GT(Count(CRect(0, l.plotTop, l.plotLeft, l.PlotBottom()), RGB(0, 0, 0)), 20);
      EXPECT_GT(Count(CRect(l.plotLeft, l.PlotBottom(), s.width, l.PlotBottom() + 2 * form_->Unit()), fundcolors::kDate), 20);
      // No cursor yet.
      EXPECT_EQ(Count(Plot(), fundcolors::kCursor), 0);
      // One action button below the chart.
      EXPECT_EQ(form_->m_actionButtonCount, 1);
      formstest::Shot(name);
    }
  }
}

TEST_F(FundFormTest, TheLabelsHaveRoomForTheWidestOfThem) {
  struct Case {
    const char* name;
    int pageType;
    std::string data;
  } cases[] = {
      // Values in the millions: wider than the 30 pixels kept at least.
      {"millions", kFundValuePage, "1,Big|a,1000000,2000000|b,3000000,4000000|"},
      // Negative levels below a positive top one: "-13.62%" is wider than "2.77%".
      {"negative below", kFundReturnPage, "1,F,2,I|a,2700,-12000|b,-300,1500|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(FundPage(c.pageType, c.data));
    CDC* dc = form_->GetDC();
    ASSERT_NE(dc, nullptr);
    int widest = 0;
    for (long long level : form_->m_model.level) {
      CRect r(0, 0, 0, 0);
      dc->DrawText(FundLevelLabel(level, c.pageType), &r, DT_CALCRECT | DT_SINGLELINE);
      widest = r.Width() > widest ? r.Width() : widest;
    }
    form_->ReleaseDC(dc);
    EXPECT_GT(widest, 30);
    EXPECT_EQ(L().labelWidth, widest);
    // Every label ends at the plot and begins on the screen: ink in the label column, none
    // cut at its left edge.
    EXPECT_GT(Count(CRect(0, L().plotTop - 20, L().plotLeft, L().PlotBottom() + 20), RGB(0, 0, 0)), 20);
    formstest::Shot(std::string("fund_labels_") + (c.pageType == kFundReturnPage ? "15" : "14") + "_240x320");
  }
}

TEST_F(FundFormTest, ATapPlacesTheCursorOnItsPointWithItsValues) {
  Open(FundPage(kFundValuePage, FundText(kFundValuePage, 120)));
  const FundModel& m = form_->m_model;
  struct Case {
    const char* name;
    int k;
    bool rightHalf;
  } cases[] = {{"left edge", 0, false}, {"a quarter in", 30, false}, {"right half", 90, true}, {"last point", 119, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int x = FundPointX(L(), m.count, c.k);
    // A point owns the pixels from its own step on: the first whole pixel at or after k * step.
    const float step = FundStep(L(), m.count);
    const int tapX = c.k == 119 ? L().plotLeft + L().plotWidth - 1 : L().plotLeft + static_cast<int>(std::ceil(c.k * step));
    Tap(tapX, L().plotTop + L().plotHeight / 2);
    ASSERT_EQ(form_->m_cursor.on, 1);
    EXPECT_EQ(form_->m_cursor.index, c.k);
    // The violet line from the plot's top to its bottom, 2 pixels wide.
    EXPECT_GE(CursorColumn(x) + CursorColumn(x - 1), L().plotHeight - 2);
    // Its circles on both values.
    for (const FundPoint* series : {m.series1, m.series2}) {
      const int y = FundValueY(L(), m, series[c.k].value);
      EXPECT_GT(Count(CRect(x - 3, y - 3, x - 1, y + 3), fundcolors::kCursor) +
                    Count(CRect(x + 1, y - 3, x + 3, y + 3), fundcolors::kCursor),
                0);
      // The value text beside the line, on the side away from the plot's edge: more of the
      // series' colour there than its line alone gives.
      const CRect side = c.rightHalf ? CRect(x - 100, y - 40, x - 2, y + 1) : CRect(x + 2, y - 40, x + 100, y + 1);
      const COLORREF colour = series == m.series1 ? fundcolors::kSeries1 : fundcolors::kSeries2;
      const int withText = Count(side, colour);
      Tap(2, 2 + L().chartTop);  // off
      const int lineOnly = Count(side, colour);
      Tap(tapX, L().plotTop + L().plotHeight / 2);  // on again
      EXPECT_GT(withText, lineOnly + 5);
    }
    // The date box under the plot on the same side, lavender with violet text.
    const int boxTop = L().PlotBottom();
    const CRect dateSide = c.rightHalf ? CRect(x - 60, boxTop, x, boxTop + 12) : CRect(x, boxTop, x + 60, boxTop + 12);
    EXPECT_GT(Count(dateSide, fundcolors::kDateBox), 20);
    formstest::Shot(std::string("fund_cursor_") + std::to_string(c.k) + "_240x320");
  }
}

TEST_F(FundFormTest, ATapOutsideThePlotHidesTheCursor) {
  Open(FundPage(kFundValuePage, FundText(kFundValuePage, 120)));
  Tap(L().plotLeft + 50, L().plotTop + 10);
  ASSERT_EQ(form_->m_cursor.on, 1);
  Tap(5, L().PlotBottom() + 3);  // the date band
  EXPECT_EQ(form_->m_cursor.on, 0);
  EXPECT_EQ(Count(CRect(0, L().chartTop, L().chartWidth, L().chartTop + L().chartHeight), fundcolors::kCursor), 0);
  // Another tap outside changes nothing.
  Tap(5, L().PlotBottom() + 3);
  EXPECT_EQ(form_->m_cursor.on, 0);
}

TEST_F(FundFormTest, KeysMoveTheCursorAndUpShowsTheLastPointFirst) {
  Open(FundPage(kFundValuePage, FundText(kFundValuePage, 120)));
  const int n = 120;
  Key(VK_UP);  // nothing chosen yet: the last point
  ASSERT_EQ(form_->m_cursor.on, 1);
  EXPECT_EQ(form_->m_cursor.index, n - 1);
  const int last = FundPointX(L(), n, n - 1);
  EXPECT_GE(CursorColumn(last) + CursorColumn(last - 1), L().plotHeight - 2);
  Key(VK_RIGHT);  // at the end: stays
  EXPECT_EQ(form_->m_cursor.index, n - 1);
  Key(VK_LEFT);
  Key(VK_LEFT);
  EXPECT_EQ(form_->m_cursor.index, n - 3);
  const int x = FundPointX(L(), n, n - 3);
  EXPECT_GE(CursorColumn(x) + CursorColumn(x - 1), L().plotHeight - 2);
  EXPECT_EQ(CursorColumn(last + 1), 0);  // the old line is gone
  Key(VK_UP);
  EXPECT_EQ(form_->m_cursor.on, 0);
  EXPECT_EQ(Count(Plot(), fundcolors::kCursor), 0);

  // At the first point Left stays there.
  Tap(L().plotLeft, L().plotTop + 5);
  EXPECT_EQ(form_->m_cursor.index, 0);
  Key(VK_LEFT);
  EXPECT_EQ(form_->m_cursor.index, 0);
  EXPECT_EQ(form_->m_cursor.on, 1);
}

TEST_F(FundFormTest, ChartsWithoutPointsWithOnePointAndFlat) {
  struct Case {
    const char* name;
    std::string data;
    bool frame;
    bool lines;
  } cases[] = {
      {"no points", "110011,Fund A|", false, false},
      {"no data text", "", false, false},
      {"one point", "110011,Fund A|2010-01-04,1000,1002|", true, false},
      {"flat", "110011,Fund A|2010-01-04,1000,1000|2010-01-05,1000,1000|2010-01-06,1000,1000|", true, false},
      {"two points", "110011,Fund A|2010-01-04,1000,3000|2010-01-05,1100,3100|", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(FundPage(kFundValuePage, c.data));
    const CRect box(L().left, L().chartTop, L().chartWidth, L().chartTop + L().chartHeight);
    if (!c.frame) {
      // The chart box stays white.
      EXPECT_EQ(Count(box, kWhite), box.Width() * box.Height());
    } else {
      EXPECT_GT(Count(CRect(L().plotLeft, L().plotTop, L().plotLeft + 1, L().PlotBottom()), fundcolors::kFrame), 10);
    }
    const int lineColour = Count(Plot(), fundcolors::kSeries1) + Count(Plot(), fundcolors::kSeries2);
    if (c.lines) {
      EXPECT_GT(lineColour, 20);
    } else {
      EXPECT_EQ(lineColour, 0);
    }
    // Taps and keys draw the cursor where there is a point, and nothing where there is none.
    Tap(L().plotLeft + L().plotWidth / 2, L().plotTop + L().plotHeight / 2);
    EXPECT_EQ(form_->m_cursor.on, 1);
    Key(VK_RIGHT);
    Key(VK_LEFT);
    if (form_->m_model.count == 0) {
      EXPECT_EQ(Count(box, kWhite), box.Width() * box.Height());
    } else {
      // The line and the date box; a flat chart has no values to mark.
      EXPECT_GT(Count(Plot(), fundcolors::kCursor), L().plotHeight / 2);
      EXPECT_GT(Count(CRect(L().left, L().PlotBottom(), L().chartWidth, L().chartTop + L().chartHeight), fundcolors::kDateBox), 10);
    }
  }
}

TEST_F(FundFormTest, ATurnLaysTheChartOutForTheNewScreen) {
  Open(FundPage(kFundReturnPage, FundText(kFundReturnPage, 120)));
  const int portraitWidth = L().plotWidth;
  Tap(L().plotLeft + 10, L().plotTop + 10);
  const int chosen = form_->m_cursor.index;
  quilla::win::Rotate();
  formstest::Pump();
  EXPECT_EQ(form_->m_screenWidth, 320);
  EXPECT_EQ(form_->m_landscape, 1);
  EXPECT_EQ(L().plotLeft + L().plotWidth, 320);
  EXPECT_GT(L().plotWidth, portraitWidth);
  EXPECT_LT(L().chartTop + L().chartHeight, 240);
  // The cursor stays on its point, now at the new x.
  EXPECT_EQ(form_->m_cursor.index, chosen);
  const int x = FundPointX(L(), 120, chosen);
  EXPECT_GE(CursorColumn(x) + CursorColumn(x - 1), L().plotHeight - 2);
  // The action button moved down to the new bottom.
  ASSERT_EQ(form_->m_actionButtonCount, 1);
  CRect button;
  form_->m_actionButtons[0]->GetWindowRect(&button);
  EXPECT_EQ(button.bottom, 240 - form_->m_bottomBarHeight);
  formstest::Shot("fund_15_320x240");
}

TEST_F(FundFormTest, BarCommandsOfThisForm) {
  Open(FundPage(kFundValuePage, FundText(kFundValuePage, 3)));
  EXPECT_EQ(NavAction(ID_BOTTOMBAR_FAVOURITES), "自选股 _QXR T _SA");
  EXPECT_EQ(NavAction(ID_BOTTOMBAR_MARKET), "沪深A T TA TB PG");
  EXPECT_EQ(NavAction(ID_BOTTOMBAR_TRADING), "在线交易 _logon _STATIONCODE _ACOUNT1 PWD KV");
}

TEST_F(FundFormTest, TheTitleIsNotCutShort) {
  // Cut, the title would end in "..." after its seventh character; whole, it runs on to the
  // keyboard button in the middle of the bar.
  CChartPage* page = FundPage(kFundValuePage, FundText(kFundValuePage, 3));
  page->title = U("鸿远成长混合净值走势图表");
  Open(page);
  const CRect pastTheCut(96, 0, 102, form_->m_titleBarHeight);
  EXPECT_GT(Count(pastTheCut, kWhite), 5);
  formstest::Shot("fund_title_240x320");
}

TEST_F(FundFormTest, AnotherPageTypeDrawsNoChart) {
  CChartPage* page = FundPage(4, FundText(kFundValuePage, 10));
  Open(page);
  EXPECT_EQ(form_->m_model.count, 0);
  EXPECT_EQ(form_->m_actionButtonCount, 0);
  Tap(120, 150);
  EXPECT_EQ(form_->m_cursor.on, 0);
}

TEST_F(FundFormTest, WithoutAPageTheFormSetsUpNothing) {
  form_ = std::make_unique<CJJCustomForm>();
  form_->m_pPageManager = &manager_;
  SetVar(U("_ScrollText"), U(""));
  ASSERT_TRUE(form_->Create(105));
  formstest::Pump();
  EXPECT_EQ(form_->m_model.count, 0);
  EXPECT_STREQ(GetVar(U("_ScrollText")).GetString(), "FALSE");
}

}  // namespace
