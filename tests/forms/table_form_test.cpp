// The table form on the screen: the quote table at both sizes and after a turn, the colours of a
// configurable table read back from the pixels, keys, taps and scroll bars, the row actions and
// the parameters of the page actions, the refresh on the virtual clock with its in-place
// rebuild, the quick entry around the refresh timer, and the empty table.
#include "forms/table_form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/command_ids.h"
#include "core/download_queue.h"
#include "core/history.h"
#include "core/skin.h"
#include "core/tilde_codec.h"
#include "custom_form_fixture.h"
#include "shell/http_wait_form.h"

namespace {

using formstest::Key;
using formstest::Tap;
using formtest::CustomFormTest;
using formtest::Steps;
using formtest::U;
using formtest::Utf8;

const char* const kTitles = "代码,名称,现价,昨收,涨跌,涨幅%,成交量,量比,涨速%,今开,最高,最低";

// Row i of a quote table: even rows rose, odd rows fell (by `step` hundredths).
std::string QuoteRow(int i, int step = 25) {
  const int prev = 1000 + 10 * i;
  const int price = i % 2 == 0 ? prev + step : prev - step;
  auto money = [](int v) { return std::to_string(v / 100) + "." + (v % 100 < 10 ? "0" : "") + std::to_string(v % 100); };
  const std::string change = (price >= prev ? "" : "-") + money(price >= prev ? price - prev : prev - price);
  return std::to_string(600000 + i) + "," + TildeEncode(CUtf8String(("股票" + std::to_string(i)).c_str())).GetString() +
         "," + money(price) + "," + money(prev) + "," + change + "," + change + ",1200,1.00," + change + "," +
         money(prev) + "," + money(price + 10) + "," + money(prev - 10) + "|";
}

std::string QuoteData(int rows, int step = 25) {
  std::string data = "HQ|10:30|0,1,2,3,4,5,6,7,8,9,10,11|" + std::string(TildeEncode(kTitles).GetString()) + "|";
  for (int i = 0; i < rows; ++i) data += QuoteRow(i, step);
  return data;
}

CDataPage* TablePage(int type, const std::string& data, bool withRefresh) {
  auto* page = new CDataPage(U(type == 17 ? "CT" : "QT"));
  page->pageType = type;
  page->title = U(type == 17 ? "配置表" : "行情表");
  page->url = U(type == 17 ? "CT" : "QT?SecuCode=600001");
  page->data = CUtf8String(data.c_str());
  page->AddAction(U("DefaultPage"), U("行情"));
  if (withRefresh) page->refresh = new CAction(U(type == 17 ? "CT?RF=1" : "QT?RF=1"));
  return page;
}

// A configurable table: deep blue background, yellow text, magenta selection, cyan grid.
std::string ConfiguredData(const char* background) {
  return std::string("SC:0,Info,") + background +
         ",#FFFF00,#101010,#202020,#00FFFF,#FF00FF|c=#00FF00,i>0,f^3,,|u|t|0,1,2,3|代码,涨幅,现价,昨收|"
         "600000,1.5,10.00,9.00|600001,-2,9.00,10.00|600002,0,10.00,10.00|";
}

class TableFormTest : public CustomFormTest {
 protected:
  void TearDown() override {
    if (form_ && form_->m_hWnd != nullptr) form_->DestroyWindow();
    form_.reset();
    page_.reset();
    for (const char* name : {"_REFRESHQ", "MN", "SID"}) SetVar(U(name), U(""));
    formstest::ClearRequests();
    CustomFormTest::TearDown();
  }
  // Reads the page's table as the navigator does and shows it in a modeless form.
  void Open(CDataPage* page) {
    page_.reset(page);
    form_ = std::make_unique<CTableForm>();
    form_->m_pPage = page;
    form_->m_pPageManager = &manager_;
    ASSERT_TRUE(form_->AcceptPage());
    ASSERT_TRUE(form_->Create(IDD_TABLE_FORM));
    formstest::Pump();
  }
  // The screen rectangle of a drawn row (by its place among the drawn rows) and column.
  CRect RowRect(int drawnIndex) const {
    const CTableLayout& l = form_->m_layout;
    int y = form_->m_titleBarHeight + 2 + form_->m_headerHeight;
    const int first = l.FirstDrawnRow();
    for (int k = 0; k < drawnIndex; ++k) y += l.rowHeights[first + k];
    return CRect(2, y, 2 + form_->m_tableRect.Width() - 2 * form_->m_barUnit / 3, y + l.rowHeights[first + drawnIndex]);
  }
  std::vector<CDownloadRequest*> Requests() const { return formstest::RequestsFor(form_->m_hWnd); }

  CPageManager manager_;
  std::unique_ptr<CTableForm> form_;
  std::unique_ptr<CDataPage> page_;
};

// The form takes a page only when its data text reads as a table with the column count in
// every row; any other page is not shown in it.
TEST(TableFormPageTest, AcceptsOnlyATableThatReadsWithWholeRows) {
  struct Case {
    const char* what;
    const char* data;  // null: a page without a data text
    bool accepted;
  };
  const Case cases[] = {
      {"whole rows", "x|t|0,1,2|A,B,C|1,2,3|4,5,6|", true},
      {"no rows", "x|t|0,1,2|A,B,C|", true},
      {"a row of four cells", "x|t|0,1,2|A,B,C|1,2,3|1,2,3,4|", false},
      {"a row ending in an empty cell", "x|t|0,1,2|A,B,C|1,,|", false},
      {"no column list", "x|t|0,|", false},
      {"not a data page", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<CPage> page;
    if (c.data != nullptr) {
      page.reset(TablePage(6, c.data, false));
    } else {
      page = std::make_unique<CPage>(U("QT"));
      page->pageType = 6;
    }
    CTableForm form;
    form.m_pPage = page.get();
    EXPECT_EQ(form.AcceptPage() != FALSE, c.accepted);
  }
}

TEST_F(TableFormTest, QuoteTableAtBothSizesAndAfterATurn) {
  struct Size {
    int width;
    int height;
  } sizes[] = {{240, 320}, {480, 640}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.width);
    Screen(size.width, size.height);
    Open(TablePage(6, QuoteData(60), false));
    const CTableLayout& l = form_->m_layout;
    EXPECT_EQ(l.validCount, 12);
    EXPECT_EQ(l.rowCount, 60);
    EXPECT_GE(l.shownCount, 3);
    EXPECT_EQ(l.shown[0], 0);
    // Both bars: the rows below the page and the columns beyond the screen.
    ASSERT_NE(form_->m_pVScroll, nullptr);
    EXPECT_TRUE(form_->m_pVScroll->IsWindowVisible());
    int low = 0, high = 0;
    form_->m_pVScroll->GetScrollRange(&low, &high);
    EXPECT_EQ(high, 60 - l.pageRows);
    ASSERT_NE(form_->m_pHScroll, nullptr);
    EXPECT_TRUE(form_->m_pHScroll->IsWindowVisible());
    // Every drawn row lies inside the painted table.
    EXPECT_LE(RowRect(l.DrawnRowCount() - 1).bottom, form_->m_titleBarHeight + 2 + form_->m_tableRect.Height());

    // Grey header band, the selection on row 0, odd screen lines darker grey, a rise in red and
    // a fall in green in the price column, codes in yellow.
    const CRect header(2, form_->m_titleBarHeight + 2, 2 + form_->m_tableRect.Width(),
                       form_->m_titleBarHeight + 2 + form_->m_headerHeight);
    EXPECT_GT(formstest::CountPixels(header, RGB(100, 100, 100)), header.Width() * header.Height() / 2);
    EXPECT_GT(formstest::CountPixels(RowRect(0), RGB(51, 173, 212)), RowRect(0).Width() * RowRect(0).Height() / 2);
    EXPECT_GT(formstest::CountPixels(RowRect(1), RGB(36, 36, 36)), 0);
    EXPECT_GT(formstest::CountPixels(RowRect(2), RGB(4, 4, 4)), 0);
    EXPECT_GT(formstest::CountPixels(RowRect(2), TABLE_RED), 0);
    EXPECT_GT(formstest::CountPixels(RowRect(1), TABLE_GREEN), 0);
    EXPECT_GT(formstest::CountPixels(RowRect(1), TABLE_YELLOW), 0);
    formstest::Shot("table_form_quote_" + std::to_string(size.width) + "x" + std::to_string(size.height));

    // A turn lays the table out again for the new width, from row 0.
    Key(VK_DOWN);
    ASSERT_EQ(l.selected, 1);
    quilla::win::Rotate();
    formstest::Pump();
    EXPECT_EQ(form_->m_tableRect.Width(), size.height - 4);
    EXPECT_EQ(l.selected, 0);
    EXPECT_GT(formstest::CountPixels(RowRect(0), RGB(51, 173, 212)), 0);
    formstest::Shot("table_form_quote_" + std::to_string(size.height) + "x" + std::to_string(size.width));
    form_->DestroyWindow();
  }
}

// A repaint keeps the bars it painted last unless what they show has changed: each repaint gives
// the screen that painting the bars whole and the table over them gives, and leaves the bars'
// layout for the hit tests as that does.
TEST_F(TableFormTest, RepaintsShowTheBarsAsTheyAreNow) {
  Open(TablePage(6, QuoteData(60), false));
  const quilla::gdi::Surface& screen = quilla::win::Screen();
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"nothing changed", [] {}},
      {"a history entry", [] { PushHistoryUrl(U("QT?SecuCode=600002")); }},
      {"a top button pressed", [] { g_topButtonDown = 1; }},
      {"the press shown", [] {}},
      {"a bottom button pressed", [] { g_bottomButtonDown = 2; }},
      {"the home button pressed", [] { g_homeButtonDown = 0; }},
      {"the history emptied", [] { ClearHistory(); }},
      {"another screen's bars painted since",
       [] {
         g_topBarHeight = 1;
         g_topButtonCount = 4;
         g_bottomBarHeight = 1;
         g_homeButtonRect = RECT{0, 0, 1, 1};
       }},
      {"a turn", [] { quilla::win::Rotate(); }},
      {"nothing changed after the turn", [] {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    formstest::Pump();
    step.change();
    const SkinBarState pressed = g_skinBarState;
    form_->Invalidate(FALSE);
    formstest::Pump();
    const std::vector<std::uint32_t> shown = screen.pixels;
    const SkinBarState layout = g_skinBarState;

    g_topButtonDown = pressed.topButtonDown;
    g_bottomButtonDown = pressed.bottomButtonDown;
    g_homeButtonDown = pressed.homeButtonDown;
    if (CDC* window = form_->GetDC()) {
      form_->DrawBars(window);
      form_->ReleaseDC(window);
    }
    form_->RedrawTable();
    EXPECT_TRUE(shown == screen.pixels);
    EXPECT_EQ(layout.topBarHeight, g_topBarHeight);
    EXPECT_EQ(layout.topButtonCount, g_topButtonCount);
    EXPECT_EQ(layout.bottomBarHeight, g_bottomBarHeight);
    EXPECT_TRUE(::EqualRect(&layout.homeButtonRect, &g_homeButtonRect));
  }
}

TEST_F(TableFormTest, ConfiguredTableColoursFromItsHeader) {
  Open(TablePage(17, ConfiguredData("#000080"), false));
  const CRect below(4, RowRect(2).bottom + 2, 40, RowRect(2).bottom + 10);
  EXPECT_EQ(formstest::CountPixels(below, RGB(0, 0, 128)), below.Width() * below.Height());
  EXPECT_GT(formstest::CountPixels(RowRect(0), RGB(255, 0, 255)), 0);  // the selection
  EXPECT_GT(formstest::CountPixels(RowRect(1), RGB(0x20, 0x20, 0x20)), 0);  // odd line
  EXPECT_GT(formstest::CountPixels(RowRect(2), RGB(0x10, 0x10, 0x10)), 0);  // even line
  // "c=#00FF00" on the codes; "i>0" red for the rise, green for the fall; the titles in the
  // text colour; the grid in cyan.
  EXPECT_GT(formstest::CountPixels(RowRect(1), TABLE_GREEN), 0);
  EXPECT_GT(formstest::CountPixels(RowRect(0), TABLE_RED), 0);
  const CRect header(2, form_->m_titleBarHeight + 2, 200, RowRect(0).top);
  EXPECT_GT(formstest::CountPixels(header, RGB(255, 255, 0)), 0);
  EXPECT_GT(formstest::CountPixels(below, RGB(0, 255, 255)) + formstest::CountPixels(RowRect(2), RGB(0, 255, 255)), 0);
  formstest::Shot("table_form_configured_240x320");

  // A background field without "#" leaves the white background.
  form_->DestroyWindow();
  Open(TablePage(17, ConfiguredData("red"), false));
  EXPECT_EQ(formstest::CountPixels(below, RGB(255, 255, 255)), below.Width() * below.Height());
}

TEST_F(TableFormTest, KeysAndScrollBarsMoveTheSelectionAndTheView) {
  Open(TablePage(6, QuoteData(60), false));
  const CTableLayout& l = form_->m_layout;
  CScrollBar* rows = form_->m_pVScroll;
  CScrollBar* columns = form_->m_pHScroll;
  ASSERT_NE(rows, nullptr);
  ASSERT_NE(columns, nullptr);

  Key(VK_UP);  // wraps to the last row, the view to the end
  EXPECT_EQ(l.selected, 59);
  EXPECT_EQ(rows->GetScrollPos(), l.vmax);
  EXPECT_GT(formstest::CountPixels(RowRect(l.DrawnRowCount() - 1), RGB(51, 173, 212)), 0);
  Key(VK_DOWN);  // wraps to row 0, the view to the top
  EXPECT_EQ(l.selected, 0);
  EXPECT_EQ(rows->GetScrollPos(), 0);

  const int second = l.shown[1];
  Key(VK_RIGHT);
  EXPECT_EQ(columns->GetScrollPos(), 2);
  EXPECT_EQ(l.shown[0], 0);
  EXPECT_EQ(l.shown[1], second + 1);
  Key(VK_LEFT);
  EXPECT_EQ(columns->GetScrollPos(), 1);
  EXPECT_EQ(l.shown[1], second);

  // The vertical bar's lower arrow scrolls by one row; the selection follows into view.
  CRect bar;
  rows->GetWindowRect(&bar);
  Tap(bar.left + bar.Width() / 2, bar.bottom - 3);
  EXPECT_EQ(l.vpos, 1);
  EXPECT_EQ(l.selected, 1);
  // The horizontal bar's right arrow scrolls by one column.
  columns->GetWindowRect(&bar);
  Tap(bar.right - 3, bar.top + bar.Height() / 2);
  EXPECT_EQ(l.hpos, 2);
}

TEST_F(TableFormTest, ATapSelectsTheRowUnderThePenByTheRowHeights) {
  // Row 0 wraps over several lines: a tap in its lower part is still row 0, the next line row 1.
  std::string data = QuoteData(0);
  data += "600000," + std::string(TildeEncode("一个很长很长很长很长很长很长的名称").GetString()) +
          ",10.00,9.00,1,1,1,1,1,1,1,1|" + QuoteRow(1) + QuoteRow(2);
  CDataPage* page = TablePage(6, data, false);
  page->enter = U("false");  // a tap on the selected row opens nothing
  Open(page);
  const CTableLayout& l = form_->m_layout;
  ASSERT_GT(l.rowHeights[0], 2 * form_->m_headerHeight);
  const CRect tall = RowRect(0);
  Tap(30, RowRect(1).top + 2);
  EXPECT_EQ(l.selected, 1);
  Tap(30, tall.bottom - 2);
  EXPECT_EQ(l.selected, 0);
  Tap(30, RowRect(2).top + 1);
  EXPECT_EQ(l.selected, 2);
  Tap(30, form_->m_titleBarHeight + 4);  // the header band selects nothing
  EXPECT_EQ(l.selected, 2);
  formstest::Shot("table_form_wrapped_row_240x320");
}

TEST_F(TableFormTest, AnEmptyTableTakesKeysTapsAndPaints) {
  Open(TablePage(6, QuoteData(0), false));
  const CTableLayout& l = form_->m_layout;
  EXPECT_EQ(l.rowCount, 0);
  for (UINT vk : {VK_UP, VK_DOWN, VK_RETURN, VK_LEFT, VK_RIGHT}) Key(vk);
  Tap(30, form_->m_titleBarHeight + form_->m_headerHeight + 10);
  Tap(30, form_->m_titleBarHeight + form_->m_headerHeight + 10);
  form_->Invalidate(FALSE);
  formstest::Pump();
  EXPECT_EQ(l.selected, 0);
  EXPECT_EQ(form_->m_pPendingAction, nullptr);
  EXPECT_TRUE(::IsWindow(form_->m_hWnd));
  // The titles are painted all the same.
  const CRect header(2, form_->m_titleBarHeight + 2, 200, form_->m_titleBarHeight + 2 + form_->m_headerHeight);
  EXPECT_GT(formstest::CountPixels(header, TABLE_WHITE), 0);
}

// ---- Refresh ------------------------------------------------------------------------------

TEST_F(TableFormTest, TheRefreshTimerFollowsTheRefreshCode) {
  struct Case {
    const char* code;
    int interval;  // 0: no timer
  } cases[] = {{"2", 30000}, {"1", 15000}, {"7", 0}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    SetVar(U("_REFRESHQ"), U(c.code));
    quilla::win::SetVirtualClockForTests(0);
    Open(TablePage(6, QuoteData(5), true));
    const CString url = u"http://127.0.0.5:8080/K9/QT?RF=1";
    EXPECT_EQ(form_->RefreshUrl(), url);
    quilla::win::AdvanceClock(c.interval > 0 ? c.interval - 1 : 400000);
    EXPECT_TRUE(Requests().empty());
    if (c.interval > 0) {
      for (int tick = 0; tick < 3; ++tick) {
        quilla::win::AdvanceClock(tick == 0 ? 1 : c.interval);
        const auto requests = Requests();
        ASSERT_EQ(requests.size(), 1u) << tick;
        EXPECT_EQ(requests[0]->url, url);
        EXPECT_EQ(requests[0]->kind, DOWNLOAD_BACKGROUND);
        formstest::ClearRequests();
      }
    }
    form_->DestroyWindow();
  }
}

TEST_F(TableFormTest, ARefreshReplyRebuildsTheTableInPlace) {
  SetVar(U("_REFRESHQ"), U("1"));
  Open(TablePage(6, QuoteData(60), true));
  CTableLayout& l = form_->m_layout;
  const CString url = form_->RefreshUrl();
  auto reply = [&](const std::string& body) {
    quilla::win::AdvanceClock(15000);
    ASSERT_EQ(Requests().size(), 1u);
    ASSERT_TRUE(formstest::Serve(form_->m_hWnd, url, CUtf8String(body.c_str())));
    formstest::Pump();
    formstest::ClearRequests();
  };
  // Scrolled and one column on, the selection on row 20: a reply with changed prices keeps all
  // three; row 2 fell now and is drawn in green.
  ASSERT_TRUE(form_->m_layout.VScroll(SB_THUMBPOSITION, 18));
  l.selected = 20;
  ASSERT_TRUE(l.HScroll(SB_LINEDOWN, 0));
  ASSERT_EQ(l.shown[1], 2);  // the price column
  form_->RedrawTable();
  EXPECT_GT(formstest::CountPixels(RowRect(20 - 18), TABLE_RED), 0);
  std::string falling = QuoteData(0);
  for (int i = 0; i < 60; ++i) falling += QuoteRow(i + 1, 25).replace(0, 6, std::to_string(600000 + i));
  reply("<x><a9>" + falling + "</a9></x>");
  EXPECT_EQ(l.vpos, 18);
  EXPECT_EQ(l.selected, 20);
  EXPECT_EQ(l.hpos, 2);
  EXPECT_EQ(form_->m_pVScroll->GetScrollPos(), 18);
  EXPECT_EQ(form_->m_pHScroll->GetScrollPos(), 2);
  EXPECT_EQ(std::string(page_->data.GetString()), falling);
  EXPECT_EQ(formstest::CountPixels(RowRect(20 - 18), TABLE_RED), 0);
  EXPECT_GT(formstest::CountPixels(RowRect(20 - 18), TABLE_GREEN), 0);

  // A reply that does not read keeps the rows; one without "</a9>" is an empty text.
  reply("<a9>" + QuoteData(3));
  EXPECT_EQ(l.rowCount, 60);
  reply("garbage");
  EXPECT_EQ(l.rowCount, 60);

  // Fewer rows: the view is back at the top and the selection on the last row; a row of another
  // width is dropped as the navigator's check would have refused it.
  std::string shorter = QuoteData(0) + QuoteRow(0) + "600001,x,1|" + QuoteRow(2) + QuoteRow(3);
  reply(shorter);
  EXPECT_EQ(l.rowCount, 3);
  EXPECT_EQ(form_->m_model.rows.GetCount(), 3);
  EXPECT_EQ(l.vpos, 0);
  EXPECT_EQ(l.selected, 2);
  CString cells[TABLE_MAX_CELLS];
  form_->m_model.RowCells(1, cells);
  EXPECT_EQ(Utf8(cells[0]), "600002");
  formstest::Shot("table_form_refreshed_240x320");
}

// Without a refresh action the timer still asks for the default path, and the reply changes
// nothing.
TEST_F(TableFormTest, APageWithoutARefreshActionAsksTheDefaultPathAndKeepsItsRows) {
  SetVar(U("_REFRESHQ"), U("1"));
  Open(TablePage(6, QuoteData(4), false));
  quilla::win::AdvanceClock(15000);
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]->url, CString(u"http://127.0.0.5:8080/K9/QXR?T=0&TA=1"));
  ASSERT_TRUE(formstest::Serve(form_->m_hWnd, requests[0]->url, CUtf8String(QuoteData(1).c_str())));
  formstest::Pump();
  EXPECT_EQ(form_->m_layout.rowCount, 4);
  EXPECT_EQ(std::string(page_->data.GetString()), QuoteData(4));
}

// ---- Actions, in the modal loop -----------------------------------------------------------

class TableFormRunTest : public TableFormTest {
 protected:
  INT_PTR Run(CTableForm& form, CDataPage* page, Steps& steps) {
    page_.reset(page);
    form.m_pPage = page;
    form.m_pPageManager = &manager_;
    EXPECT_TRUE(form.ParseTableData(page->data));
    steps.Start();
    const INT_PTR result = form.DoModal();
    formstest::Pump();
    return result;
  }
  static void Post(CWnd& wnd, UINT id) { wnd.PostMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // A page in the cache under the URL, so that the page manager finds it without the network.
  static CPage* Cached(const char* url) {
    auto* page = new CFormPage(U("NEXT"));
    page->url = U(url);
    page->bufferType = 0;
    CachePage(page);
    return page;
  }
  static void KeyTo(CWnd& wnd, UINT vk) { wnd.PostMessage(WM_KEYDOWN, vk, 0); }
  // The place of a drawn row's middle.
  CPoint RowPoint(CTableForm& form, int row) const {
    int y = form.m_titleBarHeight + 2 + form.m_headerHeight;
    for (int r = 0; r < row; ++r) y += form.m_layout.rowHeights[r];
    return CPoint(40, y + form.m_layout.rowHeights[row] / 2);
  }
};

TEST_F(TableFormRunTest, RowsOpenTheirActions) {
  struct Case {
    const char* name;
    int type;
    std::string data;
    const char* enter;
    int row;
    const char* url;  // the action's request, "" when the row does not open
  } cases[] = {
      {"quote table", 6, QuoteData(3), "true", 1, "h_quote?MN=7&SecuCode=600001"},
      {"configured table", 17, ConfiguredData("#000080"), "true", 2, "Info?SC=600002"},
      {"configured, no parameter", 17, "Code:40,Info,,,,,,,|r,r,|u|t|0,1|A,B|1,2,|", "true", 0, "Info"},
      {"configured, no action", 17, "SC:0,,,,,,,,|r,r,|u|t|0,1|A,B|1,2,|", "true", 0, ""},
      {"enter false", 6, QuoteData(3), "false", 1, ""},
  };
  SetVar(U("MN"), U("7"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPage* next = *c.url ? Cached(c.url) : nullptr;
    CDataPage* page = TablePage(c.type, c.data, false);
    page->enter = U(c.enter);
    CTableForm form;
    bool stayed = false;
    Steps steps;
    steps.Then([&] {
      // The first tap selects the row, the second opens it.
      const CPoint p = RowPoint(form, c.row);
      quilla::win::InjectPenDown(p.x, p.y);
      quilla::win::InjectPenUp(p.x, p.y);
      quilla::win::InjectPenDown(p.x, p.y);
      quilla::win::InjectPenUp(p.x, p.y);
    });
    steps.Then([&] {
      if (!form.IsModalRunning()) return;
      stayed = true;
      EXPECT_EQ(form.m_layout.selected, c.row);
      KeyTo(form, VK_RETURN);  // Enter does what the second tap did
    });
    steps.Then([&] {
      if (form.IsModalRunning()) Post(form, ID_HOME_BUTTON);
    });
    EXPECT_EQ(Run(form, page, steps), IDCANCEL);
    if (*c.url) {
      EXPECT_FALSE(stayed);
      ASSERT_NE(form.m_pPendingAction, nullptr);
      EXPECT_STREQ(form.m_pPendingAction->BuildUrl().GetString(), c.url);
      EXPECT_EQ(form.m_pNextPage, next);
    } else {
      EXPECT_TRUE(stayed);
      ASSERT_NE(form.m_pPendingAction, nullptr);
      EXPECT_STREQ(form.m_pPendingAction->code.GetString(), "START");
    }
    form.m_pNextPage = nullptr;
    ClearAllStores();
    SetVar(U("MN"), U("7"));
  }
}

TEST_F(TableFormRunTest, PageActionsCarryTheSelectedRow) {
  struct Case {
    const char* name;
    int type;
    std::string data;
    const char* url;
  } cases[] = {
      {"quote table", 6, QuoteData(3), "Buy?S=600001&SELECT=600001&SID=9"},
      {"configured table", 17, ConfiguredData("#000080"), "Buy?S=600001&SELECT=600001&SID=9&SC=600001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDataPage* page = TablePage(c.type, c.data, false);
    CAction buy(U("Buy"), U("买入"));
    buy.AddParam(U("S"), U(""));
    buy.AddParam(U("SELECT"), U(""));
    page->AddAction(buy);
    page->AddVar(U("SID"), U("9"));
    CPage* next = Cached(c.url);
    CTableForm form;
    Steps steps;
    steps.Then([&] { KeyTo(form, VK_DOWN); }).Then([&] { Post(form, ID_ACTION_FIRST + 1); });
    EXPECT_EQ(Run(form, page, steps), IDCANCEL);
    ASSERT_NE(form.m_pPendingAction, nullptr);
    EXPECT_STREQ(form.m_pPendingAction->BuildUrl().GetString(), c.url);
    EXPECT_EQ(form.m_pNextPage, next);
    form.m_pNextPage = nullptr;
    ClearAllStores();
  }
}

// The refresh timer stops while the quick entry is open and runs again whenever the form stays:
// after a cancelled quick entry, and after a quick-entry action whose wait strip was cancelled.
TEST_F(TableFormRunTest, TheQuickEntryStopsTheRefreshTimerWhileItIsOpen) {
  for (bool withAction : {false, true}) {
    SCOPED_TRACE(withAction);
    SetVar(U("_REFRESHQ"), U("1"));
    CDataPage* page = TablePage(6, QuoteData(3), true);
    CTableForm form;
    CHotKDlg& quick = theApp.m_dlgHotK;
    CHttpWaitForm* strip = manager_.GetWaitForm();
    Steps steps;
    steps.Then([&] { Post(form, ID_TOPBAR_QUICKENTRY); })
        .Then([&] {
          ASSERT_TRUE(quick.IsModalRunning());
          EXPECT_STREQ(quick.m_curCode.GetString(), "600001");
          quilla::win::AdvanceClock(40000);
          EXPECT_TRUE(formstest::RequestsFor(form.m_hWnd).empty());
          if (withAction) {
            quick.m_editCode.SetWindowText(u"600000");
            quick.PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
          } else {
            quick.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
          }
        })
        .Then([&] {
          if (withAction) {
            ASSERT_TRUE(strip->IsModalRunning());
            strip->PostMessage(WM_COMMAND, MAKEWPARAM(IDC_WAIT_CANCEL, BN_CLICKED), 0);
          }
        })
        .Then([&] {
          ASSERT_TRUE(form.IsModalRunning());
          formstest::ClearRequests();
          quilla::win::AdvanceClock(15000);
          EXPECT_EQ(formstest::RequestsFor(form.m_hWnd).size(), 1u);
          Post(form, ID_HOME_BUTTON);
        });
    EXPECT_EQ(Run(form, page, steps), IDCANCEL);
    EXPECT_TRUE(steps.Finished());
    formstest::ClearRequests();
  }
}

}  // namespace
