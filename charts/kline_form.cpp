// The K-line chart form: its frame, the keys and taps, the link list and the paint.
#include "charts/kline_form.h"

#include "charts/indicators/indicator.h"
#include "core/page.h"
#include "core/skin.h"
#include "core/variable_store.h"
#include "forms/link_list.h"

namespace {

constexpr DWORD FULL_SCREEN_FLAGS = SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON;  // 42
constexpr UINT IDD_KLINE_FORM = 105;
constexpr DWORD LIST_STYLE = 0x5000E001;  // WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOSCROLL | no header, no sort
constexpr DWORD LIST_EX_STYLE = 0x60;     // LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

IMPLEMENT_DYNAMIC(CHCustomForm, CPageForm)

BEGIN_MESSAGE_MAP(CHCustomForm, CPageForm)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_NOTIFY_RANGE(NM_CLICK, ID_LINK_LIST, ID_LINK_LAST, &CHCustomForm::OnLinkClick)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_KEYDOWN()
  ON_WM_SIZE()
  ON_WM_ACTIVATE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CHCustomForm::CHCustomForm(CWnd* parent) : CPageForm(IDD_KLINE_FORM, parent) {
  m_options.marketDefaultPageParam = false;
  m_options.quickEntryMode = 2;
  m_options.quickEntrySetsCode = false;
  m_options.quickEntryFillsCode = true;
  m_options.barTitleWhole = true;
  // Every chart opens at the narrowest bars.
  g_barWidth = 2;
}

CHCustomForm::~CHCustomForm() {
  if (m_pList != nullptr) {
    if (m_pList->GetSafeHwnd() != nullptr) m_pList->DestroyWindow();
    delete m_pList;
    m_pList = nullptr;
  }
  m_listImages.DeleteImageList();
}

int CHCustomForm::FavouritesAction() const {
  if (m_pPage == nullptr) return -1;
  for (int i = 0; i < m_pPage->GetActionCount(); ++i)
    if (m_pPage->GetAction(i)->code == CUtf8String("info_mine")) return i;
  return -1;
}

void CHCustomForm::SyncMetrics() {
  KLineMetrics& m = m_chart.metrics;
  m.screenWidth = m_screenWidth;
  m.buttonBarHeight = m_buttonBarHeight;
  m.halfTextHeight = m_halfTextHeight;
  m.titleBarHeight = m_titleBarHeight;
  m.bottomBarHeight = m_bottomBarHeight;
  m.linkRows = m_pPage != nullptr ? m_pPage->listItems.GetCount() : 0;
  m.dialogFont = GetSafeHwnd() != nullptr ? reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0)) : nullptr;
}

void CHCustomForm::HideMenuBar() {
  if (HWND bar = ::SHFindMenuBar(m_hWnd)) ::ShowWindow(bar, SW_HIDE);
  ::SHFullScreen(m_hWnd, FULL_SCREEN_FLAGS);
}

BOOL CHCustomForm::OnInitDialog() {
  CDialog::OnInitDialog();
  HideMenuBar();
  MoveWindow(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), TRUE);
  ::SHDoneButton(m_hWnd, SHDB_SHOWCANCEL);
  ::SipShowIM(SIPF_OFF);
  m_initialised = true;

  // Measures: screen, client heights, the text unit, the bars' images, the bars that fit.
  m_screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  CRect client;
  GetClientRect(&client);
  formrules::ClientHeights(client.right, client.bottom, ::GetSystemMetrics(SM_CYSCREEN), &m_clientHeightPortrait,
                           &m_clientHeightLandscape);
  if (CDC* dc = GetDC()) {
    CRect r(0, 0, 0, 0);
    dc->DrawText(CString(u"中"), &r, DT_CALCRECT | DT_SINGLELINE);
    const int h = r.Height();
    if (h + 4 > m_buttonBarHeight) m_buttonBarHeight = (h + 4) * 3 / 2;
    m_halfTextHeight = (h + 1) / 2;
    ReleaseDC(dc);
  }
  MeasureBars();
  SyncMetrics();
  m_chart.RenewVisibleCount();

  if (m_pPage == nullptr) return FALSE;
  if (m_pPage->GetVarCount() > 0) ImportVars(&m_pPage->variables);

  const int chartHeight = m_chart.ChartHeight(client.bottom);
  if (IsKLinePage()) {
    m_chart.landscape = client.right > client.bottom ? 1 : 0;
    m_chart.SetupZoomBar(0, 0, client.right, chartHeight);
    auto* chart = dynamic_cast<CChartPage*>(m_pPage);
    if (chart != nullptr && chart->GetDrawDataCount() > 0) m_chart.LoadKLineData(chart->GetDrawData(0)->data);
  }

  BuildButtonBar();
  BuildLinkList();
  SetFocus();

  if (CDC* dc = GetDC()) {
    m_chart.InitialiseRange(dc);
    if (m_backBuffer.CreateCompatibleDC(dc)) {
      ReleaseDC(dc);
      MakeBackBuffer(chartHeight);
    } else {
      ReleaseDC(dc);
    }
  }
  TakeTicker();
  return TRUE;
}

void CHCustomForm::MakeBackBuffer(int height) {
  if (m_backBuffer.GetSafeHdc() == nullptr) return;
  CRect client;
  GetClientRect(&client);
  CBitmap replacement;
  CDC* dc = GetDC();
  if (dc == nullptr) return;
  const BOOL made = replacement.CreateCompatibleBitmap(dc, client.Width(), height > 0 ? height : 0);
  ReleaseDC(dc);
  if (!made) return;
  if (m_oldBackBitmap != nullptr) {
    m_backBuffer.SelectObject(m_oldBackBitmap);
    m_oldBackBitmap = nullptr;
  }
  m_backBitmap.DeleteObject();
  m_backBitmap.Attach(replacement.Detach());
  m_oldBackBitmap = m_backBuffer.SelectObject(&m_backBitmap);
}

void CHCustomForm::Redraw() {
  if (m_backBuffer.GetSafeHdc() == nullptr || GetSafeHwnd() == nullptr) return;
  if (IsKLinePage()) m_screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  SyncMetrics();
  m_chart.Redraw(&m_backBuffer, IsKLinePage(), FavouritesAction() >= 0);

  CRect client;
  GetClientRect(&client);
  CDC* dc = GetDC();
  if (dc == nullptr) return;
  dc->BitBlt(client.left, client.top + m_titleBarHeight, client.Width(),
             client.Height() - m_bottomBarHeight - m_buttonBarHeight - m_titleBarHeight - 2, &m_backBuffer, 0, 0, SRCCOPY);
  ReleaseDC(dc);
}

void CHCustomForm::RangeAndRedraw() {
  m_chart.CalcVisibleRange(true);
  Redraw();
}

void CHCustomForm::FlushKeyMessages() {
  MSG msg;
  while (::PeekMessage(&msg, m_hWnd, WM_KEYDOWN, 0x108, PM_REMOVE)) {
  }
}

BOOL CHCustomForm::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd && IsKLinePage()) {
    const UINT key = static_cast<UINT>(msg->wParam);
    if (key == VK_RETURN || key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
      // Without bars the keys change nothing.
      if (m_chart.BarCount() > 0) {
        if (key == VK_RETURN) {
          RangeAndRedraw();
        } else {
          m_chart.readoutShown = 1;
          bool redraw = false;
          if (key == VK_LEFT) redraw = m_chart.CursorLeft(1);
          if (key == VK_RIGHT) redraw = m_chart.CursorRight(1);
          if (key == VK_UP) redraw = m_chart.ZoomIn();
          if (key == VK_DOWN) redraw = m_chart.ZoomOut();
          if (redraw) RangeAndRedraw();
        }
      }
      FlushKeyMessages();
      return TRUE;
    }
  }
  return CPageForm::PreTranslateMessage(msg);
}

void CHCustomForm::OnKeyDown(UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) { Default(); }

void CHCustomForm::InvertZoomButton(int zone) {
  if (zone < ZONE_BACK || zone > ZONE_ZOOM_OUT) return;
  // Zones 1-4 are back, forward, zoom in, zoom out; the buttons are zoom in, zoom out, back, forward.
  static const int kButton[5] = {0, 2, 3, 0, 1};
  RECT r = m_chart.zoomButtons[kButton[zone]];
  if (CDC* dc = GetDC()) {
    dc->InvertRect(&r);
    ReleaseDC(dc);
  }
}

void CHCustomForm::OnLButtonDown(UINT /*flags*/, CPoint point) {
  SetCapture();
  if (m_chart.BarCount() > 0) m_chart.PenDownInChart(point.x, point.y);
  if (m_pressedZone >= ZONE_BACK && m_pressedZone <= ZONE_ZOOM_OUT) InvertZoomButton(m_pressedZone);
  m_pressedZone = m_chart.ZoneAt(point.x, point.y);
  InvertZoomButton(m_pressedZone);
}

void CHCustomForm::OnLButtonUp(UINT /*flags*/, CPoint point) {
  ::ReleaseCapture();
  InvertZoomButton(m_pressedZone);
  const KLineZone zone = m_chart.ZoneAt(point.x, point.y);
  if (zone == m_pressedZone && m_chart.BarCount() > 0) {
    switch (zone) {
      case ZONE_BACK:
        if (m_chart.CursorLeft(m_chart.visibleCount / 2)) RangeAndRedraw();
        break;
      case ZONE_FORWARD:
        if (m_chart.CursorRight(m_chart.visibleCount / 2)) RangeAndRedraw();
        break;
      case ZONE_ZOOM_IN:
        m_chart.readoutShown = 1;
        if (m_chart.ZoomIn()) RangeAndRedraw();
        break;
      case ZONE_ZOOM_OUT:
        m_chart.readoutShown = 1;
        if (m_chart.ZoomOut()) RangeAndRedraw();
        break;
      case ZONE_CHART:
        m_chart.PlaceCursorAt(point.x);
        Redraw();
        FlushKeyMessages();
        break;
      default:
        if (Inside(m_chart.IndicatorZone(), point.x, point.y)) {
          m_chart.NextIndicator();
          Redraw();
          FlushKeyMessages();
        }
        break;
    }
  }
  HitTestButtonBars(this, point.x, point.y, m_showBack, FALSE);
  const int favourites = FavouritesAction();
  if (favourites >= 0) {
    RECT fav = GetFavButtonRect();
    OffsetRect(&fav, 0, m_titleBarHeight);
    if (Inside(fav, point.x, point.y)) PostMessage(WM_COMMAND, static_cast<WPARAM>(ID_ACTION_FIRST + favourites), 0);
  }
  m_pressedZone = ZONE_NONE;
}

void CHCustomForm::OnPaint() {
  CPaintDC dc(this);
  Redraw();
}

BOOL CHCustomForm::OnEraseBkgnd(CDC* dc) {
  DrawBars(dc);
  return TRUE;
}

void CHCustomForm::DrawOverBars(CDC* memory) {
  if (FavouritesAction() < 0) return;
  // Where the chart shows it and the pen finds it: the back buffer starts below the title bar.
  RECT r = GetFavButtonRect();
  OffsetRect(&r, 0, m_titleBarHeight);
  KeyedImage(memory, GetSkinImage(GetFavButtonDownImage()), r.left, r.top, RGB(0, 0, 0));
}

void CHCustomForm::OnSize(UINT type, int cx, int cy) {
  CPageForm::OnSize(type, cx, cy);
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  if (!m_initialised || screenWidth == m_screenWidth) return;
  m_screenWidth = screenWidth;
  HideMenuBar();
  RecalcLayout();
  BuildButtonBar();
  BuildLinkList();
}

void CHCustomForm::RecalcLayout() {
  SyncMetrics();
  const int width = ::GetSystemMetrics(SM_CXSCREEN);
  const int height = CurrentClientHeight();
  m_chart.RecalcLayout(IsKLinePage(), width, height);
  if (!IsKLinePage()) return;
  m_screenWidth = width;
  CRect client;
  GetClientRect(&client);
  MakeBackBuffer(client.Height() - m_bottomBarHeight - m_titleBarHeight - m_buttonBarHeight - 2);
}

void CHCustomForm::OnActivate(UINT state, CWnd* other, BOOL minimized) { OnActivateShared(state, other, minimized); }

void CHCustomForm::OnDestroy() {
  CPageForm::OnDestroy();
  ReleaseTicker();
  if (m_backBuffer.GetSafeHdc() != nullptr) {
    if (m_oldBackBitmap != nullptr) m_backBuffer.SelectObject(m_oldBackBitmap);
    m_oldBackBitmap = nullptr;
    m_backBitmap.DeleteObject();
    m_backBuffer.DeleteDC();
  }
}

void CHCustomForm::BuildLinkList() {
  if (m_pList != nullptr) {
    if (m_pList->GetSafeHwnd() != nullptr) m_pList->DestroyWindow();
    delete m_pList;
    m_pList = nullptr;
  }
  m_listImages.DeleteImageList();
  if (m_pPage == nullptr) return;

  const int rows = m_pPage->listItems.GetCount();
  const int height = rows == 1 || rows == 2 ? m_buttonBarHeight * rows : 0;
  CRect client;
  GetClientRect(&client);
  const int bottom = client.bottom - m_bottomBarHeight - m_buttonBarHeight - 2;
  const CRect rect(2, bottom - height, client.Width() - 2, bottom);

  m_pList = new CMyListCtrl;
  m_pList->Create(LIST_STYLE, rect, this, ID_LINK_LIST);
  m_pList->SetExtendedStyle(LIST_EX_STYLE);
  m_pList->InsertColumn(0, u"", LVCFMT_LEFT, rect.Width());
  if (IsKLinePage()) {
    for (int i = 0; i < rows; ++i) {
      const auto* row = static_cast<const CAction*>(m_pPage->listItems.GetAt(i));
      m_pList->InsertItem(LVIF_TEXT | LVIF_IMAGE, i, row->label.ToWide().GetString(), 0, 0, 0, 0);
    }
  }
  m_listImages.Create(m_buttonBarHeight, m_buttonBarHeight, ILC_COLORDDB | ILC_MASK, 1, 1);
  m_listImages.Add(CBitmap::FromHandle(GetSkinImage(u"zxicon.png")), CBitmap::FromHandle(GetSkinImage(u"iconmb.png")));
  m_pList->SetImageList(&m_listImages, LVSIL_SMALL);
}

void CHCustomForm::OnLinkClick(UINT /*id*/, NMHDR* /*header*/, LRESULT* result) {
  *result = 0;
  if (m_pList == nullptr) return;
  const int sel = m_pList->GetNextItem(-1, LVNI_SELECTED);
  if (sel >= 0) ActivateItem(sel);
}

bool CHCustomForm::ActivateItem(int index) {
  if (m_pList == nullptr || index < 0 || index >= m_pList->GetItemCount()) return false;
  delete m_pPendingAction;
  m_pPendingAction = nullptr;
  if (m_pPage == nullptr || index >= m_pPage->listItems.GetCount()) return true;
  m_pPendingAction = static_cast<const CAction*>(m_pPage->listItems.GetAt(index))->Clone();
  m_pPendingAction->AddParams(m_pPage->variables);
  return RunPendingAction();
}
