// The intraday chart form: its frame, the refresh timer and its answers, the keys and taps,
// the link list and the paint.
#include "charts/intraday_form.h"

#include <memory>

#include "core/download_queue.h"
#include "core/page.h"
#include "core/page_parser.h"
#include "core/page_reader.h"
#include "core/skin.h"
#include "core/variable_store.h"
#include "forms/link_list.h"

namespace {

constexpr DWORD FULL_SCREEN_FLAGS = SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON;  // 42
constexpr UINT IDD_CHART_FORM = 105;

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The drawing record of the first package of type "2" that has one; null without.
CDrawData* FirstMinuteRecord(CPageNode* root) {
  std::unique_ptr<CItemArray> packages(root->FindChildren("package"));
  if (!packages) return nullptr;
  for (int i = 0; i < packages->GetCount(); ++i) {
    const auto* package = static_cast<CPageNode*>(packages->GetAt(i));
    if (package->FindChild("type") == nullptr || package->GetChildText("type") != CUtf8String("2")) continue;
    if (CPageNode* record = package->FindChild("drawData")) return ReadDrawData(record);
  }
  return nullptr;
}

}  // namespace

IMPLEMENT_DYNAMIC(CHCustomForm2, CPageForm)

BEGIN_MESSAGE_MAP(CHCustomForm2, CPageForm)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_WM_SIZE()
  ON_WM_TIMER()
  ON_WM_ERASEBKGND()
  ON_NOTIFY_RANGE(NM_CLICK, ID_LINK_LIST, ID_LINK_LAST, &CHCustomForm2::OnLinkClick)
  ON_COMMAND_RANGE(6600, 6750, &CHCustomForm2::OnNavCommand)
  ON_WM_ACTIVATE()
  ON_WM_DESTROY()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CHCustomForm2::CHCustomForm2(CWnd* parent) : CPageForm(IDD_CHART_FORM, parent) {
  m_options.marketDefaultPageParam = false;
  m_options.quickEntryMode = 1;
  m_options.quickEntrySetsCode = false;
  m_options.quickEntryFillsCode = true;
  m_options.barTitleHalfWidth = true;
  m_options.barTitleUncut = true;
}

CHCustomForm2::~CHCustomForm2() = default;

void CHCustomForm2::SyncMetrics() {
  IntradayMetrics& m = m_chart.metrics;
  m.screenWidth = m_screenWidth;
  m.screenHeight = CurrentClientHeight();
  m.buttonBarHeight = m_buttonBarHeight;
  m.halfTextHeight = m_halfTextHeight;
  m.titleBarHeight = m_titleBarHeight;
  m.bottomBarHeight = m_bottomBarHeight;
  m.linkItems = m_pPage != nullptr ? m_pPage->listItems.GetCount() : 0;
  m.scrollText = GetVar("_ScrollText") == CUtf8String("TRUE");
  m.dialogFont = GetSafeHwnd() != nullptr ? reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0)) : nullptr;
}

void CHCustomForm2::HideMenuBar() {
  if (HWND bar = ::SHFindMenuBar(m_hWnd)) ::ShowWindow(bar, SW_HIDE);
  ::SHFullScreen(m_hWnd, FULL_SCREEN_FLAGS);
}

BOOL CHCustomForm2::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SHDoneButton(m_hWnd, SHDB_SHOWCANCEL);
  ::SipShowIM(SIPF_OFF);
  HideMenuBar();

  MoveWindow(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), TRUE);
  m_initialised = true;
  m_screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  CRect client;
  GetClientRect(&client);
  formrules::ClientHeights(client.right, client.bottom, ::GetSystemMetrics(SM_CYSCREEN), &m_clientHeightPortrait,
                           &m_clientHeightLandscape);
  if (GetVar("_ScrollText").IsEmpty()) SetVar("_ScrollText", "FALSE");
  chartform::MeasureTextUnit(this, &m_buttonBarHeight, &m_halfTextHeight);
  MeasureBars();

  if (m_pPage == nullptr) return FALSE;
  if (m_pPage->GetVarCount() > 0) ImportVars(&m_pPage->variables);

  if (IsIntradayPage()) {
    CUtf8String data;
    CUtf8String table;
    auto* chart = dynamic_cast<CChartPage*>(m_pPage);
    if (chart != nullptr && chart->GetDrawDataCount() > 0) {
      data = chart->GetDrawData(0)->data;
      table = chart->GetDrawData(0)->a10;
    }
    m_chart.landscape = client.right > client.bottom ? 1 : 0;
    SyncMetrics();
    m_chart.SetupChart(client.left, client.top, client.right,
                       client.bottom - m_bottomBarHeight - m_titleBarHeight - m_buttonBarHeight - 2);
    if (!table.IsEmpty()) m_chart.ReadTable(table);
    m_chart.Allocate();
    if (!data.IsEmpty()) {
      m_chart.LoadInitial(data);
    }
  }

  m_refreshMode = CIntradayChart::RefreshMode(GetVar("_REFRESHQ"));
  SetFocus();
  ArmRefreshTimer();

  if (CDC* dc = GetDC()) {
    CUtf8String number;
    CRect r(0, 0, 0, 0);
    dc->DrawText(number.FormatFixed(static_cast<int>(m_chart.pricesUp[0]), 3, 0), &r, DT_CALCRECT | DT_SINGLELINE);
    m_chart.labelWidth = 5 * r.Width() / 4;
    ReleaseDC(dc);
  }
  BuildButtonBar();
  MakeBackBuffer();
  BuildLinkList();
  TakeTicker();
  return TRUE;
}

void CHCustomForm2::MakeBackBuffer() {
  CRect client;
  GetClientRect(&client);
  m_backBuffer.Make(this, client.Width(),
                    client.Height() - m_bottomBarHeight - m_titleBarHeight - m_buttonBarHeight - 2);
}

void CHCustomForm2::ArmRefreshTimer() {
  const UINT interval = CIntradayChart::RefreshInterval(m_refreshMode);
  if (interval > 0) SetTimer(TIMER_REFRESH, interval);
}

CString CHCustomForm2::RefreshUrl() const {
  return (CUtf8String("http://") + GetCurrentServer() + CUtf8String("/K9/") + m_chart.RefreshPath()).ToWide();
}

void CHCustomForm2::OnTimer(UINT_PTR id) {
  if (id == TIMER_REFRESH) {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    if (m_chart.RefreshTick(now, m_refreshPending)) {
      const CString url = RefreshUrl();
      if (QueueDownload(m_hWnd, url, DOWNLOAD_BACKGROUND)) {
        m_refreshPending = true;
        m_refreshUrl = url;
      }
    }
  }
  Default();
}

void CHCustomForm2::OnDownloadDone() {
  // The answer of the request that is out, under the URL it was asked with.
  const bool asked = m_refreshPending;
  const CString url = asked ? m_refreshUrl : RefreshUrl();
  const CUtf8String body = GetDownloadResult(m_hWnd, url);
  m_refreshPending = false;
  if (body.IsEmpty()) return;
  std::unique_ptr<CPageNode> root(ParsePackageReply(body));
  if (!root) return;
  std::unique_ptr<CDrawData> record(FirstMinuteRecord(root.get()));
  if (!record || record->data.IsEmpty()) return;
  if (!m_chart.LoadIncremental(record->data)) return;
  m_chart.ComputeScale();
  RedrawChart();
}

void CHCustomForm2::RedrawChart() {
  if (!m_backBuffer.IsOpen() || GetSafeHwnd() == nullptr) return;
  if (IsIntradayPage()) m_screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  SyncMetrics();
  m_chart.Redraw(m_backBuffer.Dc(), IsIntradayPage(), FavouritesAction() >= 0, GetSkinImage(u"btdldown.png"));
  CRect client;
  GetClientRect(&client);
  m_backBuffer.CopyTo(this, 0, m_titleBarHeight, client.Width(),
                      client.Height() - m_titleBarHeight - m_bottomBarHeight - m_buttonBarHeight - 2);
}

void CHCustomForm2::RelayoutChart() {
  if (!IsIntradayPage()) return;
  m_screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  SyncMetrics();
  m_chart.landscape = m_screenWidth > m_chart.metrics.screenHeight ? 1 : 0;
  m_chart.Relayout();
  BuildButtonBar();
  BuildLinkList();
  MakeBackBuffer();
}

void CHCustomForm2::OnSize(UINT type, int cx, int cy) {
  if (!m_initialised || ::GetSystemMetrics(SM_CXSCREEN) == m_screenWidth) return;
  CPageForm::OnSize(type, cx, cy);
  HideMenuBar();
  m_screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  RelayoutChart();
}

BOOL CHCustomForm2::PreTranslateMessage(MSG* msg) {
  if (msg->hwnd == m_hWnd && msg->message == WM_DOWNLOAD_DONE) {
    OnDownloadDone();
    return TRUE;
  }
  if (msg->hwnd == m_hWnd && msg->message == WM_KEYDOWN) {
    const UINT key = static_cast<UINT>(msg->wParam);
    if (key == VK_RETURN || key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
      if (m_chart.FilterKey(key)) RedrawChart();
      chartform::DropKeyMessages(m_hWnd);
      return TRUE;
    }
  }
  return CPageForm::PreTranslateMessage(msg);
}

void CHCustomForm2::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/) {
  if (m_chart.WindowKey(key)) RedrawChart();
  Default();
}

void CHCustomForm2::OnLButtonDown(UINT /*flags*/, CPoint point) {
  m_chart.PenDown(point.x, point.y - m_titleBarHeight);
  RedrawChart();
  chartform::DropKeyMessages(m_hWnd);
  HitTestButtonBars(this, point.x, point.y, m_showBack, TRUE);
  SetFocus();
  Default();
}

void CHCustomForm2::OnLButtonUp(UINT /*flags*/, CPoint point) {
  HitTestButtonBars(this, point.x, point.y, m_showBack, FALSE);
  const int favourites = FavouritesAction();
  if (favourites >= 0) {
    RECT fav = GetFavButtonRect();
    OffsetRect(&fav, 0, m_titleBarHeight);
    if (Inside(fav, point.x, point.y)) PostMessage(WM_COMMAND, static_cast<WPARAM>(ID_ACTION_FIRST + favourites), 0);
  }
  Default();
}

RECT CHCustomForm2::GetFavButtonRect() const { return m_chart.FavButtonRect(BitmapSize(GetSkinImage(u"btdldown.png"))); }

void CHCustomForm2::OnPaint() {
  CPaintDC dc(this);
  RedrawChart();
}

BOOL CHCustomForm2::OnEraseBkgnd(CDC* dc) {
  DrawBars(dc);
  return TRUE;
}

void CHCustomForm2::OnNavCommand(UINT id) {
  m_options.userCancelKeepsForm = false;
  CPageForm::OnNavCommand(id);
  m_options.userCancelKeepsForm = true;
}

void CHCustomForm2::AfterQuickEntry(BOOL formEnds) {
  // A cancelled quick entry leaves the form open: the refresh goes on.
  if (!formEnds && GetSafeHwnd() != nullptr) ArmRefreshTimer();
}

void CHCustomForm2::BuildLinkList() {
  if (m_pPage == nullptr) {
    m_links.Destroy();
    return;
  }
  // Rows of b + 5: the list's rows are as high as its images.
  const int rowHeight = m_buttonBarHeight + 5;
  const int rows = m_pPage->listItems.GetCount();
  const int height = rows == 1 || rows == 2 ? rowHeight * rows : 0;
  CRect client;
  GetClientRect(&client);
  const int bottom = client.bottom - m_bottomBarHeight - m_buttonBarHeight - 2;
  m_links.Build(this, CRect(2, bottom - height, client.Width() - 2, bottom), m_pPage, IsIntradayPage(),
                rowHeight);
}

void CHCustomForm2::OnLinkClick(UINT /*id*/, NMHDR* /*header*/, LRESULT* result) {
  *result = 0;
  const int sel = m_links.Selected();
  if (sel >= 0) ActivateItem(sel);
}

bool CHCustomForm2::ActivateItem(int index) {
  if (m_links.List() == nullptr || index < 0 || index >= m_links.Count()) return false;
  delete m_pPendingAction;
  m_pPendingAction = nullptr;
  if (m_pPage == nullptr || index >= m_pPage->listItems.GetCount()) return true;
  m_pPendingAction = static_cast<const CAction*>(m_pPage->listItems.GetAt(index))->Clone();
  m_pPendingAction->AddParams(m_pPage->variables);
  m_options.userCancelKeepsForm = false;
  const BOOL ends = RunPendingAction();
  m_options.userCancelKeepsForm = true;
  return ends;
}

void CHCustomForm2::OnActivate(UINT state, CWnd* other, BOOL minimized) { OnActivateShared(state, other, minimized); }

void CHCustomForm2::OnDestroy() {
  KillTimer(TIMER_REFRESH);
  ReleaseTicker();
  CPageForm::OnDestroy();
  m_links.Destroy();
  m_backBuffer.Release();
}
