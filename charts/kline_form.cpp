// The K-line chart form: its frame, the keys and taps, the link list and the paint.
#include "charts/kline_form.h"

#include "charts/indicators/indicator.h"
#include "core/page.h"
#include "core/skin.h"
#include "core/variable_store.h"
#include "forms/link_list.h"

namespace {

constexpr UINT IDD_KLINE_FORM = 105;

}  // namespace

IMPLEMENT_DYNAMIC(CHCustomForm, CChartForm)

BEGIN_MESSAGE_MAP(CHCustomForm, CChartForm)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_KEYDOWN()
  ON_WM_SIZE()
  ON_WM_ACTIVATE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CHCustomForm::CHCustomForm(CWnd* parent) : CChartForm(IDD_KLINE_FORM, parent) {
  m_options.marketDefaultPageParam = false;
  m_options.quickEntryMode = 2;
  m_options.quickEntrySetsCode = false;
  m_options.quickEntryFillsCode = true;
  m_options.barTitleWhole = true;
  // Every chart opens at the narrowest bars.
  g_barWidth = 2;
}

CHCustomForm::~CHCustomForm() = default;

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

BOOL CHCustomForm::OnInitDialog() {
  // Measures: screen, client heights, the text unit, the bars' images, the bars that fit.
  OpenFullScreen();
  m_initialised = true;
  CRect client;
  GetClientRect(&client);
  MeasureTextUnit();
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
    ReleaseDC(dc);
    MakeBackBuffer(chartHeight);
  }
  TakeTicker();
  return TRUE;
}

void CHCustomForm::Redraw() {
  if (!m_backBuffer.IsOpen() || GetSafeHwnd() == nullptr) return;
  if (IsKLinePage()) m_screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  SyncMetrics();
  m_chart.Redraw(&m_backBuffer, IsKLinePage(), FavouritesAction() >= 0);
  CopyChart();
}

void CHCustomForm::RangeAndRedraw() {
  m_chart.CalcVisibleRange(true);
  Redraw();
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
      DropKeyMessages();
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
        DropKeyMessages();
        break;
      default:
        if (const RECT indicator = m_chart.IndicatorZone(); PtInRect(&indicator, point)) {
          m_chart.NextIndicator();
          Redraw();
          DropKeyMessages();
        }
        break;
    }
  }
  HitTestButtonBars(this, point.x, point.y, m_showBack, FALSE);
  TapFavourites(point);
  m_pressedZone = ZONE_NONE;
}

void CHCustomForm::OnPaint() {
  CPaintDC dc(this);
  Redraw();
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
  HideShellBars();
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
  MakeBackBuffer(ChartHeight());
}

void CHCustomForm::OnDestroy() {
  CPageForm::OnDestroy();
  ReleaseTicker();
  m_backBuffer.Release();
}

void CHCustomForm::BuildLinkList() {
  // Rows as high as the button bar; filled on K-line pages only.
  BuildLinks(m_buttonBarHeight, IsKLinePage());
}
