// The two-column quote table: where its columns and header go, the scroll marks, the swipe that
// scrolls by whole rows, the "→" and "←" buttons of a landscape screen and what a turn of the
// screen does to them, and screens at both sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/skin.h"
#include "custom_form_fixture.h"
#include "forms/canvas.h"

namespace {

using formtest::U;
using formtest::Utf8;

constexpr COLORREF WHITE = 0xFFFFFF;
constexpr COLORREF RED = 0x0000FF;

const char* const HEADER = "浦发银行|600000|<cr>7.85</cr>|<cr>+0.12</cr>|<cr>+1.55%</cr>|<cw>1,234,560</cw>|开盘 7.74|昨收 7.73|";
const char* const LEFT = "开盘 <cr>7.74</cr>|最高 <cr>7.88</cr>|最低 <cg>7.70</cg>|昨收 7.73|均价 <cr>7.81</cr>|"
                         "成交量 35.6万手|成交额 2.78亿元|换手率 0.12%|量比 1.05|市盈率 6.25|";

// n cells "卖k <cr>7.9k</cr> 100k" (k from 1).
std::string Cells(int n) {
  std::string text;
  for (int k = 1; k <= n; ++k) text += "卖" + std::to_string(k) + " <cr>7." + std::to_string(k) + "</cr> 10" + std::to_string(k) + "|";
  return text;
}

CColumnPage* ColumnPage(const std::string& ld, const std::string& rd, const char* hd = HEADER) {
  auto* page = new CColumnPage(U("COLUMNS"));
  page->pageType = 13;
  page->title = U("个股报价");
  page->hd = U(hd);
  page->ld = U(ld.c_str());
  page->rd = U(rd.c_str());
  page->AddAction(U("START"), U("返回"));
  return page;
}

class ColumnTableTest : public formtest::FormWindowTest {
 protected:
  void Swipe(int dx, int dy) {
    const CPoint from(100, 150);
    form_->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(from.x, from.y));
    form_->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(from.x + dx, from.y + dy));
  }
  // The canvas height: the content area above the action-button bar, less 2.
  int CanvasHeight() const {
    return form_->CurrentClientHeight() - form_->m_bottomBarHeight - form_->m_titleBarHeight -
           form_->m_buttonBarHeight - 2;
  }
  std::string ColumnButton() const {
    if (form_->m_pColumnButton == nullptr) return "none";
    CString text;
    form_->m_pColumnButton->GetWindowText(text);
    return Utf8(text) + " " + std::to_string(form_->m_pColumnButton->GetDlgCtrlID());
  }
};

TEST_F(ColumnTableTest, ColumnsSitUnderTheHeaderBand) {
  Open(ColumnPage(LEFT, Cells(3)));
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  const int hb = (canvas::SingleLineSize(&dc, u"中").cy + 3) * 2;
  dc.DeleteDC();
  EXPECT_EQ(form_->m_tableRect, CRect(0, hb + 5, 240, CanvasHeight()));
  // The last cell drawn is the right column's last, which starts at the split (half the width
  // in portrait) plus 5, one cell height below the one before.
  EXPECT_EQ(form_->m_lastCellRect.left, 120 + 5);
  EXPECT_GT(form_->m_lastCellRect.top, hb + 5 + 5);
  EXPECT_EQ(ColumnButton(), "none");  // never a column button in portrait
  // Both columns are painted below the title bar: white text and red values on either side.
  const int top = form_->m_titleBarHeight + hb + 5;
  const int bottom = form_->m_titleBarHeight + CanvasHeight();
  EXPECT_GT(formstest::CountPixels(CRect(0, top, 120, bottom), RED), 0);
  EXPECT_GT(formstest::CountPixels(CRect(120, top, 240, bottom), RED), 0);
  EXPECT_GT(formstest::CountPixels(CRect(0, top, 120, bottom), WHITE), 0);
  // The header's rule, two pixels under the band, drawn from the right edge to the left one (which
  // a line leaves out).
  EXPECT_EQ(formstest::CountPixels(CRect(0, form_->m_titleBarHeight + hb + 2, 240, form_->m_titleBarHeight + hb + 3),
                                   0x585858),
            239);
  // The price box of field 6 and the frame of field 4.
  EXPECT_GT(formstest::CountPixels(CRect(0, form_->m_titleBarHeight, 240, form_->m_titleBarHeight + hb), 0x545252), 0);
}

// Scrolled-away cells show "↑" and cells below the table "↓", both at the column's bottom-right
// corner, in the right half of the screen only.
TEST_F(ColumnTableTest, ScrollMarksAndTheLastCell) {
  Open(ColumnPage("", ""));
  struct Case {
    int firstRow;
    const char* text;
    int left;
    int right;
    int bottom;
    bool marked;
  } cases[] = {
      {0, "a|b|c", 120, 240, 100, false},  // everything fits
      {2, "a|b|c", 120, 240, 100, true},   // rows above
      {0, "a|b|c", 120, 240, 30, true},    // rows below
      {2, "a|b|c", 0, 120, 100, false},    // the left half never shows them
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstRow << " " << c.left << ".." << c.right << " bottom " << c.bottom);
    formtest::MemoryCanvas memory(240, 120);
    form_->m_firstRow = c.firstRow;
    form_->m_tableRect = CRect(0, 10, 240, c.bottom);
    form_->m_lastCellRect.SetRectEmpty();
    form_->DrawTableColumn(memory.dc(), U(c.text), c.left, 10, c.right, c.bottom);
    const CSize mark = canvas::SingleLineSize(memory.dc(), u"↑");
    int cornerWhite = 0;
    for (int y = c.bottom - mark.cy; y < c.bottom; ++y)
      for (int x = c.right - mark.cx; x < c.right; ++x) cornerWhite += memory.Pixel(x, y) == WHITE;
    EXPECT_EQ(cornerWhite > 0, c.marked);
    // The last cell, "c", is the (3 - firstRow)th drawn from top + 5.
    EXPECT_EQ(form_->m_lastCellRect.left, c.left + 5);
    EXPECT_EQ(form_->m_lastCellRect.top, 15 + (2 - c.firstRow) * form_->m_lastCellRect.Height());
    form_->m_firstRow = 0;
  }
}

TEST_F(ColumnTableTest, VerticalSwipesScrollByWholeRows) {
  struct Case {
    int cells;  // in the right column; 40 never fit
    int firstRow;
    int dx;
    int dy;
    int after;
  } cases[] = {
      {40, 0, 0, -29, 0},   // 29 pixels do nothing
      {40, 0, 0, -30, 1},   // one row later
      {40, 3, 0, 29, 3},    //
      {40, 3, 0, 30, 2},    // one row earlier
      {40, 0, 0, 45, 0},    // not above the first row
      {40, 0, -30, -30, 1}, // |dy| / |dx| = 1 counts as vertical
      {40, 0, 31, -30, 0},  // more across than down: not a swipe
      {3, 0, 0, -30, 0},    // the last cell fits: no later rows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cells << " cells, row " << c.firstRow << ", " << c.dx << "," << c.dy);
    Open(ColumnPage("", Cells(c.cells)));
    form_->m_firstRow = c.firstRow;
    Swipe(c.dx, c.dy);
    EXPECT_EQ(form_->m_firstRow, c.after);
  }
}

TEST_F(ColumnTableTest, ScrollingDownStopsWhenTheLastCellFits) {
  Open(ColumnPage(LEFT, Cells(30)));
  int rows = 0;
  for (int i = 0; i < 40; ++i) Swipe(0, -60);
  rows = form_->m_firstRow;
  EXPECT_GT(rows, 0);
  EXPECT_LT(rows, 30);
  EXPECT_LE(form_->m_lastCellRect.bottom, form_->m_tableRect.bottom);
  // One row earlier the last cell did not fit.
  Swipe(0, 40);
  EXPECT_EQ(form_->m_firstRow, rows - 1);
  EXPECT_GT(form_->m_lastCellRect.bottom, form_->m_tableRect.bottom);
  formstest::Shot("column_table_scrolled_240x320");
}

// On a landscape screen a column too wide for its place brings "→"; "→" shows the right column
// alone with "←", which brings both back.
TEST_F(ColumnTableTest, ArrowButtonsSwitchTheRightColumnAlone) {
  Screen(320, 240);
  Open(ColumnPage(LEFT, Cells(10)));
  ASSERT_EQ(ColumnButton(), "→ 5095");
  const int f = CanvasHeight();
  const CRect arrow = ClientRectOf(form_->m_pColumnButton);
  // At the right edge of the right column, which overflowed: the left one is as wide as its
  // cells need.
  EXPECT_EQ(arrow.right, 320);
  EXPECT_EQ(arrow.top, f + 5);
  EXPECT_EQ(arrow.Width(), arrow.Height() + 3);
  formstest::Shot("column_table_both_320x240");

  form_->SendMessage(WM_COMMAND, ID_COLUMN_RIGHT_ONLY, 0);
  formstest::Pump();
  EXPECT_TRUE(form_->m_rightColumnOnly);
  ASSERT_EQ(ColumnButton(), "← 5096");
  const CRect back = ClientRectOf(form_->m_pColumnButton);
  EXPECT_EQ(back.left, 0);
  EXPECT_EQ(back.top, f + 5);
  // The only column starts at the left edge; its tenth cell is in its second group.
  EXPECT_GT(form_->m_lastCellRect.left, 5);
  EXPECT_LT(form_->m_lastCellRect.left, 320 / 3);
  formstest::Shot("column_table_right_320x240");

  form_->SendMessage(WM_COMMAND, ID_COLUMN_BOTH, 0);
  EXPECT_FALSE(form_->m_rightColumnOnly);
  EXPECT_EQ(ColumnButton(), "→ 5095");
}

// A turn of the screen destroys the column button with the other controls: a portrait screen
// has no "←" left at landscape coordinates and shows both columns; turning back brings "←"
// again, because the choice of the right column stays.
TEST_F(ColumnTableTest, ATurnReplacesTheColumnButton) {
  Screen(320, 240);
  Open(ColumnPage(LEFT, Cells(10)));
  form_->SendMessage(WM_COMMAND, ID_COLUMN_RIGHT_ONLY, 0);
  ASSERT_EQ(ColumnButton(), "← 5096");
  const HWND landscapeButton = form_->m_pColumnButton->m_hWnd;

  quilla::win::Rotate();
  formstest::Pump();
  EXPECT_FALSE(::IsWindow(landscapeButton));
  EXPECT_EQ(ColumnButton(), "none");
  EXPECT_TRUE(form_->m_rightColumnOnly);
  // Both columns: the left one's cells start at x 5 again.
  const int top = form_->m_titleBarHeight + form_->m_tableRect.top;
  EXPECT_GT(formstest::CountPixels(CRect(0, top, 60, top + 40), WHITE), 0);
  EXPECT_EQ(form_->m_lastCellRect.left, 240 / 2 + 5);
  formstest::Shot("column_table_turned_240x320");

  quilla::win::Rotate();
  formstest::Pump();
  EXPECT_EQ(ColumnButton(), "← 5096");
  EXPECT_EQ(ClientRectOf(form_->m_pColumnButton).left, 0);
}

class ColumnTableScreenTest : public ColumnTableTest, public testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(ColumnTableScreenTest, TableAndVersionPage) {
  const auto [w, h] = GetParam();
  Screen(w, h);
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  Open(ColumnPage(LEFT, Cells(12)));
  formstest::Shot("column_table_" + size);
  EXPECT_GT(formstest::CountPixels(CRect(0, form_->m_titleBarHeight, w, h / 2), RED), 0);

  auto* version = new CPage(U("VERSION"));
  version->pageType = 20;
  version->title = U("版本信息");
  SetVar(U("CVER"), U("W2.32"));
  Open(version);
  formstest::Shot("version_page_" + size);
  // The picture is centred under the title bar, the lines in white below it.
  const SIZE picture = BitmapSize(GetSkinImage(u"bmp_edition_new.png"));
  const int left = (w - picture.cx) / 2;
  const int top = form_->m_titleBarHeight + 20;
  EXPECT_GT(formstest::CountPixels(CRect(left, top, left + picture.cx, top + picture.cy), WHITE),
            picture.cx * picture.cy / 4);
  EXPECT_EQ(formstest::CountPixels(CRect(0, top, left, top + picture.cy), WHITE), 0);
  EXPECT_GT(formstest::CountPixels(CRect(0, top + picture.cy + 10, w, top + picture.cy + 80), WHITE), 0);
  SetVar(U("CVER"), U(""));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ColumnTableScreenTest,
                         testing::Values(std::pair{240, 320}, std::pair{480, 640}, std::pair{320, 240}));

}  // namespace
