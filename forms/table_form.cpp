// The table form: layout, painting, keys, taps, scroll bars, row actions and the periodic
// refresh of quote tables and configurable tables.
#include "forms/table_form.h"

#include <algorithm>

#include "core/download_queue.h"
#include "core/globals.h"
#include "core/skin.h"
#include "core/variable_store.h"

namespace {

constexpr COLORREF HEADER_BAND_COLOUR = RGB(100, 100, 100);  // the titles of a quote table
const char* const DEFAULT_REFRESH_PATH = "QXR?T=0&TA=1";

CRect Measure(CDC* dc, const CString& text, int width, UINT flags) {
  CRect r(0, 0, width, 0);
  dc->DrawText(text, &r, DT_CALCRECT | flags);
  return r;
}

int SingleLineWidth(CDC* dc, const CString& text) { return Measure(dc, text, 0, DT_SINGLELINE).Width(); }

bool IsBigScreen() { return ::GetSystemMetrics(SM_CXSCREEN) * ::GetSystemMetrics(SM_CYSCREEN) > 76800; }

// Columns that may gain a "+" in front of their text (quote tables): their width keeps room for it.
bool MayGainSign(int column) { return column == 4 || column == 5 || column == 8; }

}  // namespace

IMPLEMENT_DYNAMIC(CTableForm, CPageForm)

BEGIN_MESSAGE_MAP(CTableForm, CPageForm)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_WM_ACTIVATE()
  ON_WM_TIMER()
  ON_WM_VSCROLL()
  ON_WM_HSCROLL()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CTableForm::CTableForm(CWnd* parent) : CPageForm(IDD_TABLE_FORM, parent) {
  m_options.tradingLogonParam = false;
  m_options.marketDefaultPageParam = false;
  m_options.barTitleHalfWidth = true;
}

CTableForm::~CTableForm() {
  for (CScrollBar* bar : {m_pHScroll, m_pVScroll}) {
    if (bar == nullptr) continue;
    if (bar->GetSafeHwnd() != nullptr) bar->DestroyWindow();
    delete bar;
  }
}

CDataPage* CTableForm::DataPage() const { return dynamic_cast<CDataPage*>(m_pPage); }

int CTableForm::PageType() const { return m_pPage != nullptr ? m_pPage->pageType : 0; }

int CTableForm::BarThickness() const { return IsBigScreen() ? ScrollRoom() : 14; }

BOOL CTableForm::ParseTableData(CUtf8String data) { return m_model.Parse(data, PageType()); }

BOOL CTableForm::AcceptPage() {
  const CDataPage* table = DataPage();
  return table != nullptr && ParseTableData(table->data) && RowsHaveColumnCount();
}

// ---- Initialisation and layout -------------------------------------------------------------

BOOL CTableForm::OnInitDialog() {
  CDialog::OnInitDialog();
  CoverScreen();
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);

  m_screenWidth = screenWidth;
  GetClientRect(&m_clientRect);
  formrules::ClientHeights(m_clientRect.Width(), m_clientRect.Height(), screenHeight, &m_clientHeightPortrait,
                           &m_clientHeightLandscape);

  if (CDC* dc = GetDC()) {
    const int h = Measure(dc, u"中", 0, DT_SINGLELINE).Height();
    if (h + 4 > m_barUnit) m_barUnit = m_buttonBarHeight = (h + 4) * 3 / 2;
    m_halfTextHeight = (h + 1) / 2;
    ReleaseDC(dc);
  }
  MeasureBars();
  if (m_pPage != nullptr) {
    if (m_pPage->GetActionCount() == 0) m_buttonBarHeight = 0;
    if (m_pPage->GetVarCount() > 0) ImportVars(&m_pPage->variables);
  }

  LayoutTable();
  MakeBackBuffer(m_clientRect.Width() - 4, TableHeight(m_layout.hmax > m_layout.hmin));

  m_refreshCode = tablemodel::RefreshCode(GetVar("_REFRESHQ"));
  StartRefreshTimer();
  BuildButtonBar();
  TakeTicker();
  m_initialised = TRUE;
  return TRUE;
}

void CTableForm::StartRefreshTimer() {
  const UINT interval = tablemodel::RefreshInterval(m_refreshCode);
  if (interval > 0) SetTimer(TIMER_REFRESH, interval);
}

void CTableForm::MakeBackBuffer(int width, int height) {
  m_back.Release();
  m_tableRect.SetRect(0, 0, std::max(width, 0), std::max(height, 0));
  CDC* dc = GetDC();
  if (dc == nullptr) return;
  m_back.Create(dc, m_tableRect.Width(), m_tableRect.Height());
  ReleaseDC(dc);
}

void CTableForm::PlaceScrollBar(CScrollBar** bar, UINT id, DWORD style, const CRect& rect, int minPos, int maxPos,
                                int pos) {
  if (*bar == nullptr) {
    *bar = new CScrollBar;
    (*bar)->Create(WS_CHILD | style, rect, this, id);
  } else {
    (*bar)->MoveWindow(&rect);
  }
  (*bar)->SetScrollRange(minPos, maxPos, FALSE);
  (*bar)->SetScrollPos(pos);
  (*bar)->ShowWindow(SW_SHOW);
}

void CTableForm::HideScrollBar(CScrollBar* bar) {
  if (bar != nullptr && bar->GetSafeHwnd() != nullptr) bar->ShowWindow(SW_HIDE);
}

void CTableForm::SyncVerticalBar() {
  if (m_pVScroll != nullptr && m_pVScroll->GetSafeHwnd() != nullptr) m_pVScroll->SetScrollPos(m_layout.vpos);
}

void CTableForm::SyncHorizontalBar() {
  if (m_pHScroll != nullptr && m_pHScroll->GetSafeHwnd() != nullptr) m_pHScroll->SetScrollPos(m_layout.hpos);
}

int CTableForm::TableHeight(bool withHorizontalBar) const {
  const int top = m_clientRect.top + 2 + m_titleBarHeight;
  const int bottom = m_clientRect.bottom - 2 - m_bottomBarHeight - m_buttonBarHeight - 2 -
                     (withHorizontalBar ? BarThickness() : 0);
  return bottom - top;
}

void CTableForm::LayoutTable() {
  CDC* dc = GetDC();
  if (dc == nullptr) return;
  std::fill(std::begin(m_layout.columnWidths), std::end(m_layout.columnWidths), 0);
  m_layout.SetValidColumns(m_model.order, m_model.orderCount, m_model.columnCount);

  const int room = ScrollRoom();
  m_headerHeight = Measure(dc, u"测试数据W", 0, DT_SINGLELINE).Height() + 2;
  const CRect rowArea(m_clientRect.left, m_clientRect.top + m_headerHeight + m_titleBarHeight, m_clientRect.right - room,
                      m_clientRect.bottom - room - m_bottomBarHeight - m_buttonBarHeight - 2);
  m_thirdWidth = (::GetSystemMetrics(SM_CXSCREEN) - room) / 3;
  m_cellMargin = SingleLineWidth(dc, u"0");

  // Column widths: the title, then every cell at least as wide, within a third of the screen.
  CString cells[TABLE_MAX_CELLS];
  for (int i = 0; i < m_layout.validCount; ++i) {
    const int column = m_layout.valid[i];
    m_layout.columnWidths[column] = SingleLineWidth(dc, m_model.titles[column]) + 2 * m_cellMargin;
  }
  for (POSITION pos = m_model.rows.GetHeadPosition(); pos != nullptr;) {
    CTableModel::SplitString(m_model.rows.GetNext(pos), cells);
    for (int i = 0; i < m_layout.validCount; ++i) {
      const int column = m_layout.valid[i];
      const int w = SingleLineWidth(dc, cells[column]) + (MayGainSign(column) ? 2 * m_cellMargin : 0);
      m_layout.columnWidths[column] = tablelayout::WidenColumn(m_layout.columnWidths[column], w, m_thirdWidth, m_cellMargin);
    }
  }
  m_layout.StartColumns(m_refreshed != FALSE);
  CalcHorzRange();
  m_layout.SetHorzMaximum(rowArea.right - m_clientRect.left);
  if (m_layout.hpos < m_layout.hmin || m_layout.hpos > m_layout.hmax) {
    // A position kept from before a refresh that the new columns do not have.
    m_layout.hpos = std::clamp(m_layout.hpos, m_layout.hmin, m_layout.hmax);
    CalcHorzRange();
  }
  UpdateShownColumns();
  const bool horizontalBar = m_layout.hmax > m_layout.hmin;

  // Row heights: the tallest cell of the shown columns, wrapped at a third of the screen when
  // it is wider than that or runs over several lines. Rows count as fitting when they fit the
  // table as it is painted, below its header band.
  int heights[TABLE_MAX_ROWS] = {};
  int rowCount = 0;
  for (POSITION pos = m_model.rows.GetHeadPosition(); pos != nullptr && rowCount < TABLE_MAX_ROWS;) {
    CTableModel::SplitString(m_model.rows.GetNext(pos), cells);
    int tallest = 0;
    for (int i = 0; i < m_layout.validCount; ++i) {
      const CString& cell = cells[m_layout.valid[i]];
      const CString& text = cell.IsEmpty() ? CString(u"--") : cell;
      CRect size = Measure(dc, text, 0, 0);
      if (size.Width() > m_thirdWidth || size.Height() > m_headerHeight)
        size = Measure(dc, text, m_thirdWidth, DT_WORDBREAK);
      tallest = std::max(tallest, size.Height());
    }
    heights[rowCount++] = tallest + 2;
  }
  ReleaseDC(dc);
  m_layout.SetRows(heights, rowCount, TableHeight(horizontalBar) - m_headerHeight);

  if (m_layout.vmax > 0) {
    const CRect bar(rowArea.right - 2, rowArea.top + 2, rowArea.right - 2 + BarThickness(), rowArea.bottom);
    PlaceScrollBar(&m_pVScroll, ID_TABLE_VSCROLL, SBS_VERT | SBS_RIGHTALIGN, bar, m_layout.vmin, m_layout.vmax,
                   m_layout.vpos);
  } else {
    HideScrollBar(m_pVScroll);
  }
  if (horizontalBar) {
    const int top = m_pPage != nullptr && m_pPage->GetActionCount() > 0 ? rowArea.bottom - 1
                                                                         : rowArea.bottom + m_buttonBarHeight;
    const CRect bar(m_clientRect.left + 2, top, rowArea.right, top + BarThickness());
    PlaceScrollBar(&m_pHScroll, ID_TABLE_HSCROLL, SBS_HORZ | SBS_BOTTOMALIGN, bar, m_layout.hmin, m_layout.hmax,
                   m_layout.hpos);
  } else {
    HideScrollBar(m_pHScroll);
  }
}

void CTableForm::CalcHorzRange() {
  m_layout.CalcHorzRange(m_clientRect.right - ScrollRoom() - m_clientRect.left, m_cellMargin);
}

void CTableForm::UpdateShownColumns() { m_layout.UpdateShownColumns(); }

void CTableForm::Relayout() {
  m_layout.selected = 0;
  m_layout.tallRowOffset = 0;
  m_layout.visibleRows = 0;
  m_layout.rowCount = 0;
  BuildButtonBar();
  LayoutTable();
  MakeBackBuffer(::GetSystemMetrics(SM_CXSCREEN) - 4, TableHeight(m_layout.hmax > m_layout.hmin));
  Invalidate(FALSE);
}

void CTableForm::OnSize(UINT type, int cx, int cy) {
  CPageForm::OnSize(type, cx, cy);
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  if (m_initialised && screenWidth != m_screenWidth) {
    m_clientRect.SetRect(0, 0, screenWidth, CurrentClientHeight());
    Relayout();
  }
  HideShellBars();
}

void CTableForm::OnDestroy() {
  m_back.Release();
  m_bars.Release();
  ::SipShowIM(SIPF_OFF);
  // The ticker goes back before the window, and its children with it, are gone.
  ReleaseTicker();
  CPageForm::OnDestroy();
}

void CTableForm::OnActivate(UINT state, CWnd* other, BOOL minimized) { OnActivateShared(state, other, minimized); }

// ---- Painting -----------------------------------------------------------------------------

BOOL CTableForm::OnEraseBkgnd(CDC* /*dc*/) { return TRUE; }

void CTableForm::OnPaint() {
  CPaintDC dc(this);
  if (CDC* window = GetDC()) {
    CopyBars(window);
    ReleaseDC(window);
  }
  RedrawTable();
}

CTableForm::BarsKey CTableForm::CurrentBarsKey() const {
  CRect window;
  GetWindowRect(&window);
  BarsKey key;
  key.width = window.Width();
  key.height = window.Height();
  key.screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  key.screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  key.showBack = g_history.GetCount() >= 1;
  key.page = m_pPage;
  key.title = m_pPage != nullptr ? m_pPage->title : CUtf8String();
  key.titleImage = GetSkinImage(u"top0.png");
  key.bottomImage = GetSkinImage(u"btbg.png");
  return key;
}

bool CTableForm::BarsKey::operator==(const BarsKey& other) const {
  return width == other.width && height == other.height && screenWidth == other.screenWidth &&
         screenHeight == other.screenHeight && showBack == other.showBack && page == other.page &&
         title == other.title && titleImage == other.titleImage && bottomImage == other.bottomImage;
}

void CTableForm::CopyBars(CDC* window) {
  const BarsKey key = CurrentBarsKey();
  // A pressed button shows until the next paint of its bar: the bars are painted with it, and
  // painted again without it the next time.
  const bool pressed = g_topButtonDown != -1 || g_bottomButtonDown != -1 || g_homeButtonDown != -1;
  if (pressed || !m_barsCurrent || !m_bars.IsOpen() || !(key == m_barsKey)) {
    if (!m_bars.IsOpen() || m_bars.Width() != key.width || m_bars.Height() != key.height) {
      m_bars.Release();
      if (!m_bars.Create(window, key.width, key.height)) return;
    }
    PaintBars(&m_bars, key.width, key.height);
    m_barsKey = key;
    m_barsLayout = g_skinBarState;
    m_barsCurrent = !pressed;
  } else {
    // The bars' layout, as painting them leaves it for the hit tests.
    g_topBarHeight = m_barsLayout.topBarHeight;
    g_topButtonCount = m_barsLayout.topButtonCount;
    g_bottomBarHeight = m_barsLayout.bottomBarHeight;
    g_homeButtonRect = m_barsLayout.homeButtonRect;
  }
  // The table covers its rectangle: the bars go round it (all of them without a table).
  if (!m_back.IsOpen()) {
    m_bars.CopyTo(window, 0, 0);
    return;
  }
  const int left = 2;
  const int top = m_titleBarHeight + 2;
  const int right = left + m_back.Width();
  const int bottom = top + m_back.Height();
  m_bars.CopyTo(window, 0, 0, key.width, top, 0, 0);
  m_bars.CopyTo(window, 0, bottom, key.width, key.height - bottom, 0, bottom);
  m_bars.CopyTo(window, 0, top, left, bottom - top, 0, top);
  m_bars.CopyTo(window, right, top, key.width - right, bottom - top, right, top);
}

void CTableForm::ReadHeaderColours() {
  m_backgroundColour = TABLE_WHITE;
  COLORREF* targets[] = {&m_backgroundColour, &m_evenRowColour, &m_oddRowColour, &m_gridColour, &m_selectionColour};
  const int fields[] = {TABLE_BACKGROUND, TABLE_EVEN_ROWS, TABLE_ODD_ROWS, TABLE_GRID, TABLE_SELECTION};
  for (int i = 0; i < 5; ++i) {
    const COLORREF colour = tablemodel::ParseColor(m_model.header[fields[i]]);
    if (colour != TABLE_NO_COLOUR) *targets[i] = colour;
  }
}

void CTableForm::RedrawTable() {
  if (!m_back.IsOpen()) return;
  const bool configured = PageType() == 17;
  if (configured) ReadHeaderColours();
  m_back.FillSolidRect(&m_tableRect, m_backgroundColour);
  if (!configured) m_back.FillSolidRect(0, 0, m_tableRect.Width(), m_headerHeight, HEADER_BAND_COLOUR);
  DrawCells(&m_back, m_tableRect);
  CDC* dc = GetDC();
  if (dc == nullptr) return;
  m_back.CopyTo(dc, 2, m_titleBarHeight + 2);
  ReleaseDC(dc);
}

void CTableForm::DrawCells(CDC* dc, const CRect& table) {
  const bool configured = PageType() == 17;
  dc->SetBkMode(TRANSPARENT);
  COLORREF textColour = TABLE_WHITE;
  if (configured) {
    const COLORREF colour = tablemodel::ParseColor(m_model.header[TABLE_TEXT_COLOUR]);
    if (colour != TABLE_NO_COLOUR) textColour = colour;
  }

  // Column edges: the frozen first column, then each shown column with its gap; the last one
  // reaches the table's right edge less the vertical scroll bar's room.
  const int count = m_layout.shownCount;
  int lefts[TABLE_MAX_CELLS] = {};
  int rights[TABLE_MAX_CELLS] = {};
  int x = table.left;
  for (int i = 0; i < count; ++i) {
    lefts[i] = x;
    rights[i] = i == 0 ? x + m_layout.firstWidth : x + m_layout.columnWidths[m_layout.shown[i]] + m_layout.gap;
    if (i == count - 1) rights[i] = table.right - ScrollRoom();
    x = rights[i];
  }
  const int margin = m_cellMargin;

  dc->SetTextColor(textColour);
  for (int i = 0; i < count; ++i) {
    CRect title(lefts[i], table.top + 1, rights[i] - margin, table.top + m_headerHeight);
    dc->DrawText(m_model.titles[m_layout.shown[i]], &title, DT_SINGLELINE | (i == 0 ? DT_LEFT : DT_RIGHT));
  }

  // Row bands: the colours follow the screen lines; the selected row has its own.
  const int first = m_layout.FirstDrawnRow();
  const int drawn = m_layout.DrawnRowCount();
  int y = table.top + m_headerHeight;
  for (int k = 0; k < drawn; ++k) {
    const int row = first + k;
    const COLORREF band =
        row == m_layout.selected ? m_selectionColour : (k % 2 == 0 ? m_evenRowColour : m_oddRowColour);
    dc->FillSolidRect(table.left, y, table.Width(), m_layout.rowHeights[row], band);
    y += m_layout.rowHeights[row];
  }

  CString cells[TABLE_MAX_CELLS];
  y = table.top + m_headerHeight;
  POSITION pos = drawn > 0 ? m_model.rows.FindIndex(first) : nullptr;
  for (int k = 0; k < drawn && pos != nullptr; ++k) {
    const int height = m_layout.rowHeights[first + k];
    CTableModel::SplitString(m_model.rows.GetNext(pos), cells);
    for (int i = 0; i < count; ++i) {
      const int column = m_layout.shown[i];
      const tablemodel::CellPaint paint =
          configured ? tablemodel::ConfiguredCellPaint(m_model.rules[column], cells, column, textColour)
                     : tablemodel::QuoteCellPaint(cells, column, textColour);
      dc->SetTextColor(paint.colour);
      if (SingleLineWidth(dc, paint.text) > m_thirdWidth) {
        CRect box(lefts[i] + margin, y + 1, rights[i], y + height);
        dc->DrawText(paint.text, &box, DT_WORDBREAK | DT_LEFT);
      } else {
        const bool last = i == count - 1;
        CRect box(lefts[i], y + 1, i == 0 || last ? rights[i] : rights[i] - margin, y + height);
        dc->DrawText(paint.text, &box, DT_SINGLELINE | (i == 0 ? DT_LEFT : DT_RIGHT));
      }
    }
    y += height;
  }

  CPen pen(PS_SOLID, 1, m_gridColour);
  CPen* oldPen = dc->SelectObject(&pen);
  for (int i = 0; i + 1 < count; ++i) {
    dc->MoveTo(rights[i] - 1, table.top);
    dc->LineTo(rights[i] - 1, table.bottom);
  }
  dc->MoveTo(table.left, table.bottom - 1);
  dc->LineTo(table.right, table.bottom - 1);
  dc->SelectObject(oldPen);
}

// ---- Keys, taps and scroll bars -----------------------------------------------------------

BOOL CTableForm::PreTranslateMessage(MSG* msg) {
  if (msg->hwnd == m_hWnd) {
    if (msg->message == WM_DOWNLOAD_DONE) {
      OnDownloadDone();
      return TRUE;
    }
    if (msg->message == WM_KEYDOWN) {
      switch (msg->wParam) {
        case VK_RETURN:
          OpenRow(m_layout.selected);
          return TRUE;
        case VK_LEFT:
          ScrollColumns(SB_LINEUP, 0);
          return TRUE;
        case VK_RIGHT:
          ScrollColumns(SB_LINEDOWN, 0);
          return TRUE;
        case VK_UP:
        case VK_DOWN:
          if (msg->wParam == VK_UP ? m_layout.KeyUp() : m_layout.KeyDown()) SyncVerticalBar();
          RedrawTable();
          return TRUE;
        default:
          break;
      }
    }
  }
  return CPageForm::PreTranslateMessage(msg);
}

void CTableForm::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (m_layout.VScroll(code, static_cast<int>(pos))) {
    SyncVerticalBar();
    RedrawTable();
  }
  CPageForm::OnVScroll(code, pos, bar);
}

void CTableForm::ScrollColumns(UINT code, int pos) {
  if (!m_layout.HScroll(code, pos)) return;
  SyncHorizontalBar();
  RedrawTable();
}

void CTableForm::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  ScrollColumns(code, static_cast<int>(pos));
  CPageForm::OnHScroll(code, pos, bar);
}

void CTableForm::OnLButtonDown(UINT flags, CPoint point) {
  const CPoint at(point.x - 2, point.y - 2);
  CRect table = m_tableRect;
  table.OffsetRect(0, m_titleBarHeight);
  if (table.PtInRect(at)) {
    const int row = m_layout.RowAt(at.y - m_titleBarHeight, m_headerHeight);
    if (row >= 0 && row == m_layout.selected) {
      if (OpenRow(row)) return;  // the form is closing: the pen goes no further
    } else if (row >= 0) {
      m_layout.selected = row;
      RedrawTable();
    }
  }
  HitTestButtonBars(this, point.x, point.y, m_showBack, TRUE);
  CPageForm::OnLButtonDown(flags, point);
}

void CTableForm::OnLButtonUp(UINT flags, CPoint point) {
  HitTestButtonBars(this, point.x, point.y, m_showBack, FALSE);
  CPageForm::OnLButtonUp(flags, point);
}

// ---- Actions ------------------------------------------------------------------------------

BOOL CTableForm::OpenRow(int row) {
  if (m_pPage == nullptr || row < 0 || row >= m_model.rows.GetCount()) return FALSE;
  if (m_pPage->enter == CUtf8String("false")) return FALSE;
  delete m_pPendingAction;
  m_pPendingAction = nullptr;
  CString cells[TABLE_MAX_CELLS];
  m_model.RowCells(row, cells);
  if (PageType() == 17) {
    m_pPendingAction = tablemodel::CreateRequestFromCode(CUtf8String::FromWide(m_model.header[TABLE_ROW_ACTION]));
    if (m_pPendingAction == nullptr) return FALSE;
    CUtf8String name, value;
    if (tablemodel::RowParameter(m_model.header[TABLE_ROW_PARAMETER], cells, TABLE_MAX_CELLS, &name, &value))
      m_pPendingAction->AddParam(name, value);
  } else {
    m_pPendingAction = new CAction(CUtf8String("h_quote"), CUtf8String("HQ"));
    m_pPendingAction->AddParam("MN", GetVar("MN"));
    m_pPendingAction->AddParam("SecuCode", CUtf8String::FromWide(cells[0]));
  }
  return RunPendingAction();
}

void CTableForm::FillSelectionParameters(CAction* action) {
  if (action == nullptr || m_pPage == nullptr) return;
  action->AddParams(m_pPage->variables);
  action->AddParamName("S");
  if (PageType() != 6 && PageType() != 17) return;
  CString cells[TABLE_MAX_CELLS];
  if (m_layout.selected >= m_model.rows.GetCount()) return;
  m_model.RowCells(m_layout.selected, cells);
  const CUtf8String code = CUtf8String::FromWide(cells[0]);
  for (const char* name : {"S", "SELECT"}) {
    const CNameValue* param = action->FindParam(name);
    if (param != nullptr && param->value.IsEmpty()) action->SetParam(name, code);
  }
}

void CTableForm::AddRowParameter(CAction* action) {
  if (action == nullptr || PageType() != 17 || m_layout.selected >= m_model.rows.GetCount()) return;
  CString cells[TABLE_MAX_CELLS];
  m_model.RowCells(m_layout.selected, cells);
  CUtf8String name, value;
  if (tablemodel::RowParameter(m_model.header[TABLE_ROW_PARAMETER], cells, m_model.columnCount, &name, &value))
    action->AddParam(name, value);
}

void CTableForm::AddFormInput(CAction* action) {
  FillSelectionParameters(action);
  AddRowParameter(action);
}

void CTableForm::BeforeQuickEntry() { KillTimer(TIMER_REFRESH); }

void CTableForm::AfterQuickEntry(BOOL formEnds) {
  if (!formEnds) StartRefreshTimer();
}

// ---- Refresh ------------------------------------------------------------------------------

CString CTableForm::RefreshUrl() const {
  CDataPage* page = DataPage();
  CUtf8String path(DEFAULT_REFRESH_PATH);
  if (page != nullptr && page->refresh != nullptr) {
    page->refresh->ResolveEmptyParams();
    path = page->refresh->BuildUrl();
  }
  return CUtf8String("http://").ToWide() + GetCurrentServer().ToWide() + u"/K9/" + path.ToWide();
}

void CTableForm::OnTimer(UINT_PTR id) {
  if (id == TIMER_REFRESH) QueueDownload(m_hWnd, RefreshUrl(), DOWNLOAD_BACKGROUND);
  CPageForm::OnTimer(id);
}

void CTableForm::OnDownloadDone() {
  CDataPage* page = DataPage();
  if (page == nullptr || page->refresh == nullptr) return;
  const CUtf8String reply = GetDownloadResult(m_hWnd, RefreshUrl());
  if (reply.IsEmpty()) {
    RedrawTable();
    return;
  }
  m_layout.rowCount = 0;
  page->data = tablemodel::RefreshReplyData(reply);
  if (ParseTableData(page->data)) m_model.DropRowsWithoutColumnCount();

  const int oldColumn = m_layout.hpos;
  const int oldRow = m_layout.vpos;
  const int oldSelection = m_layout.selected;
  m_refreshed = TRUE;
  LayoutTable();
  if (oldColumn >= m_layout.hmin && oldColumn <= m_layout.hmax) SyncHorizontalBar();
  if (oldRow >= m_layout.vmin && oldRow <= m_layout.vmax) {
    m_layout.SetVerticalPosition(oldRow);
    SyncVerticalBar();
  }
  m_layout.selected = oldSelection;
  m_layout.ClampSelection();
  RedrawTable();
}
