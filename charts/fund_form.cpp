// The fund chart form: its frame, the set-up of the data and the scale, taps and keys for the
// value cursor, the re-layout when the screen turns, and the paint.
#include "charts/fund_form.h"

#include "core/page.h"
#include "core/skin.h"
#include "core/variable_store.h"

namespace {

// Runs the fund chart form as a full-screen dialog. Initialisation measures the text, reads the
// page's series into m_model, scales them and lays out the chart. After that, taps and keys change
// only m_cursor and redraw the chart directly through a window DC, while WM_PAINT draws the bars
// and then the chart. m_layout ties these together: drawing renews it, and taps are tested against
// it, so they match what is on the screen.
constexpr UINT IDD_FUND_FORM = 105;  // the shared full-screen template

}  // namespace

IMPLEMENT_DYNAMIC(CJJCustomForm, CChartForm)

BEGIN_MESSAGE_MAP(CJJCustomForm, CChartForm)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_KEYDOWN()
  ON_WM_SIZE()
  ON_WM_ACTIVATE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CJJCustomForm::CJJCustomForm(CWnd* parent) : CChartForm(IDD_FUND_FORM, parent) {
  m_options.favouritesLabel = CUtf8String("自选股");
  m_options.marketDefaultPageParam = false;
  m_options.quickEntryMode = 2;
  m_options.quickEntrySetsCode = false;
  m_options.quickEntryFillsCode = true;
  m_options.barTitleHalfWidth = true;
  m_options.barTitleUncut = true;
}

CJJCustomForm::~CJJCustomForm() = default;

bool CJJCustomForm::IsFundPage() const { return PageType() == kFundValuePage || PageType() == kFundReturnPage; }

BOOL CJJCustomForm::OnInitDialog() {
  OpenFullScreen();
  MeasureTextUnit();
  MeasureBars();

  if (GetVar("_ScrollText").IsEmpty()) SetVar("_ScrollText", "FALSE");
  // Returning here leaves m_initialised false, so OnSize never lays out a form without a page.
  if (m_pPage == nullptr) return FALSE;
  if (m_pPage->GetVarCount() > 0) ImportVars(&m_pPage->variables);

  if (IsFundPage()) {
    const auto* chart = dynamic_cast<const CChartPage*>(m_pPage);
    // A page of another class casts to null; its data is then not read, but the scale is still
    // computed.
    if (chart != nullptr && chart->GetDrawDataCount() > 0 && chart->GetDrawData(0) != nullptr)
      m_model.ReadDataText(chart->GetDrawData(0)->data, PageType());
    m_model.ComputeScale();
  }

  if (CDC* dc = GetDC()) {
    DrawBars(dc);
    ReleaseDC(dc);
  }
  // Needs the measured line height and the model filled above.
  RelayoutChart();
  TakeTicker();
  m_initialised = true;
  return TRUE;
}

void CJJCustomForm::RelayoutChart() {
  if (!IsFundPage()) return;
  const int width = ::GetSystemMetrics(SM_CXSCREEN);
  m_screenWidth = width;
  const int height = CurrentClientHeight();
  m_landscape = height < width ? 1 : 0;
  m_model.ComputeScale();
  if (CDC* dc = GetDC()) {
    // This layout lasts until the next DrawFundChart, which computes m_layout again from the whole
    // client rectangle.
    LayoutChart(dc, CRect(0, 0, width, height - LineHeight()));
    ReleaseDC(dc);
  }
  BuildButtonBar();
}

void CJJCustomForm::FlushTaps() {
  MSG msg;
  // The filter spans just the two adjacent messages button-down and button-up, so other waiting
  // input stays queued.
  while (::PeekMessage(&msg, m_hWnd, WM_LBUTTONDOWN, WM_LBUTTONUP, PM_REMOVE)) {
  }
}

void CJJCustomForm::OnLButtonDown(UINT /*flags*/, CPoint point) {
  if (TapFundCursor(&m_cursor, m_layout, m_model.count, point.x, point.y) != FundTapResult::None) {
    DrawFundChart();
    // Taps that queued up while the chart was being drawn are dropped, so they don't move the
    // cursor again.
    FlushTaps();
  }
  HitTestButtonBars(this, point.x, point.y, m_showBack, TRUE);
  SetFocus();
  Default();
}

void CJJCustomForm::OnLButtonUp(UINT flags, CPoint point) {
  HitTestButtonBars(this, point.x, point.y, m_showBack, FALSE);
  CPageForm::OnLButtonUp(flags, point);
}

void CJJCustomForm::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/) {
  if (KeyFundCursor(&m_cursor, key, m_model.count)) DrawFundChart();
  Default();
}

void CJJCustomForm::OnSize(UINT type, int cx, int cy) {
  CPageForm::OnSize(type, cx, cy);
  // WM_SIZE can arrive before OnInitDialog has finished. Afterwards only a new screen width
  // counts: 240 to 320 lays out again, a change of height alone does not.
  if (!m_initialised || ::GetSystemMetrics(SM_CXSCREEN) == m_screenWidth) return;
  HideShellBars();
  RelayoutChart();
}

void CJJCustomForm::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CPageForm::OnActivate(state, other, minimized);
  HideShellBars();
}

void CJJCustomForm::OnDestroy() {
  // The ticker goes back before the window and its children are gone.
  ReleaseTicker();
  CPageForm::OnDestroy();
}

BOOL CJJCustomForm::OnEraseBkgnd(CDC* dc) {
  m_screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const int height = m_screenWidth < ::GetSystemMetrics(SM_CYSCREEN) ? m_clientHeightPortrait : m_clientHeightLandscape;
  dc->FillSolidRect(0, 0, m_screenWidth, height, fundcolors::kBackground);
  // TRUE tells Windows that the background is already painted.
  return TRUE;
}

void CJJCustomForm::OnPaint() {
  // CPaintDC validates the update region; without it WM_PAINT would keep coming.
  CPaintDC dc(this);
  DrawBars(&dc);
  DrawFundChart(&dc);
}
