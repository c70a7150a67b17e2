// The intraday chart form: its frame, the refresh timer and its answers, the keys and taps,
// the link list and the paint.
#include "charts/intraday_form.h"

#include <memory>

#include "core/command_ids.h"
#include "core/download_queue.h"
#include "core/page.h"
#include "core/page_parser.h"
#include "core/page_reader.h"
#include "core/skin.h"
#include "core/variable_store.h"
#include "forms/link_list.h"

namespace {

constexpr UINT IDD_CHART_FORM = 105;

// The drawing record of the first package of type "2" that has one; null without.
CDrawData* FirstMinuteRecord(CPageNode* root) {
  // The list comes back as a raw pointer and is freed here; null ends the search like an empty
  // one.
  std::unique_ptr<CItemArray> packages(root->FindChildren("package"));
  if (!packages) return nullptr;
  for (int i = 0; i < packages->GetCount(); ++i) {
    const auto* package = static_cast<CPageNode*>(packages->GetAt(i));
    if (package->FindChild("type") == nullptr || package->GetChildText("type") != CUtf8String("2")) continue;
    // A package of type "2" without a drawData child does not end the search. The record returned
    // belongs to the caller; OnDownloadDone keeps it in a unique_ptr.
    if (CPageNode* record = package->FindChild("drawData")) return ReadDrawData(record);
  }
  return nullptr;
}

}  // namespace

IMPLEMENT_DYNAMIC(CHCustomForm2, CChartForm)

BEGIN_MESSAGE_MAP(CHCustomForm2, CChartForm)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_WM_SIZE()
  ON_WM_TIMER()
  ON_WM_ERASEBKGND()
  ON_COMMAND_RANGE(ID_NAV_COMMAND_FIRST, ID_NAV_COMMAND_LAST, &CHCustomForm2::OnNavCommand)
  ON_WM_ACTIVATE()
  ON_WM_DESTROY()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CHCustomForm2::CHCustomForm2(CWnd* parent) : CChartForm(IDD_CHART_FORM, parent) {
  m_options.marketDefaultPageParam = false;
  m_options.quickEntryMode = 1;
  m_options.quickEntrySetsCode = false;
  m_options.quickEntryFillsCode = true;
  m_options.barTitleHalfWidth = true;
  m_options.barTitleUncut = true;
}

CHCustomForm2::~CHCustomForm2() = default;

// The chart works from this copy of the form's sizes, so it must be refreshed before the chart is
// set up, laid out or drawn, as the callers here do.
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
  // The font is asked of the window, so without a handle the chart gets null.
  m.dialogFont = GetSafeHwnd() != nullptr ? reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0)) : nullptr;
}

BOOL CHCustomForm2::OnInitDialog() {
  OpenFullScreen();
  // Set after OpenFullScreen, so size messages sent while the window is being opened are ignored
  // by OnSize.
  m_initialised = true;
  CRect client;
  GetClientRect(&client);
  if (GetVar("_ScrollText").IsEmpty()) SetVar("_ScrollText", "FALSE");
  MeasureTextUnit();
  MeasureBars();

  // Without a page the form stays open but gets no timer, button bar or back buffer; RedrawChart
  // returns early while the buffer is closed.
  if (m_pPage == nullptr) return FALSE;
  // Must come before _REFRESHQ is read below, so that a value set by the page counts.
  if (m_pPage->GetVarCount() > 0) ImportVars(&m_pPage->variables);

  if (IsIntradayPage()) {
    CUtf8String data;
    CUtf8String table;
    auto* chart = dynamic_cast<CChartPage*>(m_pPage);
    // A page of another class, or one without drawing records, leaves both texts empty; the chart
    // is still set up and allocated.
    if (chart != nullptr && chart->GetDrawDataCount() > 0) {
      data = chart->GetDrawData(0)->data;
      table = chart->GetDrawData(0)->a10;
    }
    m_chart.landscape = client.right > client.bottom ? 1 : 0;
    SyncMetrics();
    m_chart.SetupChart(client.left, client.top, client.right,
                       client.bottom - m_bottomBarHeight - m_titleBarHeight - m_buttonBarHeight - 2);
    // The table goes first so that the day's sessions are known before the records are allocated
    // and filled.
    if (!table.IsEmpty()) m_chart.ReadTable(table);
    m_chart.Allocate();
    if (!data.IsEmpty()) m_chart.LoadInitial(data);
  }

  m_refreshMode = CIntradayChart::RefreshMode(GetVar("_REFRESHQ"));
  SetFocus();
  ArmRefreshTimer();

  if (CDC* dc = GetDC()) {
    CUtf8String number;
    CRect r(0, 0, 0, 0);
    dc->DrawText(number.FormatFixed(static_cast<int>(m_chart.pricesUp[0]), 3, 0), &r, DT_CALCRECT | DT_SINGLELINE);
    // A quarter of room on top of the first price with three decimals: 40 pixels give 50.
    m_chart.labelWidth = 5 * r.Width() / 4;
    ReleaseDC(dc);
  }
  BuildButtonBar();
  MakeBackBuffer(ChartHeight());
  BuildLinkList();
  TakeTicker();
  return TRUE;
}

void CHCustomForm2::ArmRefreshTimer() {
  const UINT interval = CIntradayChart::RefreshInterval(m_refreshMode);
  // An interval of 0 means no refresh. SetTimer with an id already in use restarts that timer, so
  // arming again does not add a second one.
  if (interval > 0) SetTimer(TIMER_REFRESH, interval);
}

CString CHCustomForm2::RefreshUrl() const {
  return (CUtf8String("http://") + GetCurrentServer() + CUtf8String("/K9/") + m_chart.RefreshPath()).ToWide();
}

void CHCustomForm2::OnTimer(UINT_PTR id) {
  if (id == TIMER_REFRESH) {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    // RefreshTick is told whether a request is still out. The flag is set only once the queue has
    // taken the request, so a refused one can be tried again on a later tick.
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

// Takes the answer from text to picture: parse the reply, find its minute record, merge it,
// rescale, redraw. A failure at any step leaves the chart as it was drawn.
void CHCustomForm2::OnDownloadDone() {
  // The answer of the request that is out, under the URL it was asked with.
  const bool asked = m_refreshPending;
  const CString url = asked ? m_refreshUrl : RefreshUrl();
  const CUtf8String body = GetDownloadResult(m_hWnd, url);
  // Cleared before the first early return, so an empty or unreadable answer does not leave the
  // refresh waiting.
  m_refreshPending = false;
  if (body.IsEmpty()) return;
  std::unique_ptr<CPageNode> root(ParsePackageReply(body));
  if (!root) return;
  std::unique_ptr<CDrawData> record(FirstMinuteRecord(root.get()));
  if (!record || record->data.IsEmpty()) return;
  if (!m_chart.LoadIncremental(record->data)) return;
  // New minutes can change the day's range, so the scale is worked out again before the redraw
  // uses it.
  m_chart.ComputeScale();
  RedrawChart();
}

void CHCustomForm2::RedrawChart() {
  if (!m_backBuffer.IsOpen() || GetSafeHwnd() == nullptr) return;
  if (IsIntradayPage()) m_screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  SyncMetrics();
  m_chart.Redraw(&m_backBuffer, IsIntradayPage(), FavouritesAction() >= 0, GetSkinImage(u"btdldown.png"));
  CopyChart();
}

void CHCustomForm2::RelayoutChart() {
  if (!IsIntradayPage()) return;
  m_screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  SyncMetrics();
  // Reads the height SyncMetrics has just stored, so the order of these lines matters.
  m_chart.landscape = m_screenWidth > m_chart.metrics.screenHeight ? 1 : 0;
  m_chart.Relayout();
  BuildButtonBar();
  BuildLinkList();
  // Comes after the layout so that the buffer's height is that of the new orientation.
  MakeBackBuffer(ChartHeight());
}

void CHCustomForm2::OnSize(UINT type, int cx, int cy) {
  // Only a change of the screen's width counts, as when the device is turned; other size messages
  // are dropped.
  if (!m_initialised || ::GetSystemMetrics(SM_CXSCREEN) == m_screenWidth) return;
  CPageForm::OnSize(type, cx, cy);
  HideShellBars();
  // Stored here as well because RelayoutChart returns at once on a page that is not intraday, and
  // the next size message would then look like another turn.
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
      DropKeyMessages();
      // TRUE ends the handling here, so Enter and the arrows pressed in this window do not reach
      // OnKeyDown; the other keys go on to it.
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
  // The chart counts y from below the title bar, while the button bars are tested with the
  // window's own coordinates.
  m_chart.PenDown(point.x, point.y - m_titleBarHeight);
  RedrawChart();
  DropKeyMessages();
  HitTestButtonBars(this, point.x, point.y, m_showBack, TRUE);
  SetFocus();
  Default();
}

void CHCustomForm2::OnLButtonUp(UINT /*flags*/, CPoint point) {
  HitTestButtonBars(this, point.x, point.y, m_showBack, FALSE);
  TapFavourites(point);
  Default();
}

RECT CHCustomForm2::GetFavButtonRect() const { return m_chart.FavButtonRect(BitmapSize(GetSkinImage(u"btdldown.png"))); }

void CHCustomForm2::OnPaint() {
  // Not drawn to directly, but needed: CPaintDC marks the window as painted, and without it
  // WM_PAINT would keep coming. The picture is copied by RedrawChart.
  CPaintDC dc(this);
  RedrawChart();
}

void CHCustomForm2::OnNavCommand(UINT id) {
  // The flag is down only while the base class runs the command and is then set to true, whatever
  // it was before.
  m_options.userCancelKeepsForm = false;
  CPageForm::OnNavCommand(id);
  m_options.userCancelKeepsForm = true;
}

void CHCustomForm2::AfterQuickEntry(BOOL formEnds) {
  // A cancelled quick entry leaves the form open: the refresh goes on.
  if (!formEnds && GetSafeHwnd() != nullptr) ArmRefreshTimer();
}

void CHCustomForm2::BuildLinkList() {
  // Rows of b + 5: the list's rows are as high as its images.
  BuildLinks(m_buttonBarHeight + 5, IsIntradayPage());
}

BOOL CHCustomForm2::RunLinkAction() {
  m_options.userCancelKeepsForm = false;
  // The result is held so that the flag can be raised again before returning, as in OnNavCommand.
  const BOOL ends = RunPendingAction();
  m_options.userCancelKeepsForm = true;
  return ends;
}

void CHCustomForm2::OnDestroy() {
  // The timer is stopped while the window still exists, before the base class takes its part and
  // the list and buffer are released.
  KillTimer(TIMER_REFRESH);
  ReleaseTicker();
  CPageForm::OnDestroy();
  m_links.Destroy();
  m_backBuffer.Release();
}
