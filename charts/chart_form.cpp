// The chart forms' shared frame: full screen, the text unit, the back buffer, the link list
// and the favourites button.
#include "charts/chart_form.h"

#include "core/page.h"

// Sets a chart window up, lays out what surrounds the chart and turns taps into actions. Drawing
// goes through the back buffer, which CopyChart places below the title bar, so a rectangle in
// buffer coordinates has to be shifted by that height before it is compared with a tap. A tapped
// row goes from OnLinkClick to ActivateItem, which prepares the pending action and hands it to
// RunLinkAction. MeasureTextUnit may raise the button bar, so it has to run before anything that
// uses ChartHeight or BuildLinks.
IMPLEMENT_DYNAMIC(CChartForm, CPageForm)

BEGIN_MESSAGE_MAP(CChartForm, CPageForm)
  ON_NOTIFY_RANGE(NM_CLICK, ID_LINK_LIST, ID_LINK_LAST, &CChartForm::OnLinkClick)
END_MESSAGE_MAP()

CChartForm::CChartForm(UINT templateId, CWnd* parent) : CPageForm(templateId, parent) {}

CChartForm::~CChartForm() = default;

void CChartForm::OpenFullScreen() {
  CDialog::OnInitDialog();
  ::SHDoneButton(m_hWnd, SHDB_SHOWCANCEL);
  ::SipShowIM(SIPF_OFF);
  HideShellBars();
  const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  MoveWindow(0, 0, ::GetSystemMetrics(SM_CXSCREEN), screenHeight, TRUE);
  m_screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  CRect client;
  GetClientRect(&client);
  formrules::ClientHeights(client.Width(), client.Height(), screenHeight, &m_clientHeightPortrait,
                           &m_clientHeightLandscape);
}

void CChartForm::MeasureTextUnit() {
  CDC* dc = GetDC();
  if (dc == nullptr) return;
  CRect r(0, 0, 0, 0);
  dc->DrawText(CString(u"中"), &r, DT_CALCRECT | DT_SINGLELINE);
  ReleaseDC(dc);
  const int h = r.Height();
  // With h = 16, a bar lower than 20 becomes 30 and the unit is 8; a bar already 20 or higher is
  // kept.
  if (m_buttonBarHeight < h + 4) m_buttonBarHeight = (h + 4) * 3 / 2;
  m_halfTextHeight = (h + 1) / 2;
}

int CChartForm::ChartHeight() const {
  CRect client;
  GetClientRect(&client);
  return client.Height() - m_titleBarHeight - m_bottomBarHeight - m_buttonBarHeight - 2;
}

void CChartForm::MakeBackBuffer(int height) {
  CDC* dc = GetDC();
  if (dc == nullptr) return;
  CRect client;
  GetClientRect(&client);
  // ChartHeight goes negative on a client lower than its bars, so a negative height is taken as 0.
  m_backBuffer.Create(dc, client.Width(), height > 0 ? height : 0);
  ReleaseDC(dc);
}

void CChartForm::CopyChart() {
  CDC* dc = GetDC();
  if (dc == nullptr) return;
  CRect client;
  GetClientRect(&client);
  m_backBuffer.CopyTo(dc, 0, m_titleBarHeight, client.Width(), ChartHeight());
  ReleaseDC(dc);
}

void CChartForm::BuildLinks(int rowHeight, bool fill) {
  if (m_pPage == nullptr) {
    m_links.Destroy();
    return;
  }
  const int rows = m_pPage->listItems.GetCount();
  // Only one or two rows get room: with 20-pixel rows, two make a list 40 high, while none or
  // three and more give a list of no height.
  const int height = rows == 1 || rows == 2 ? rowHeight * rows : 0;
  CRect client;
  GetClientRect(&client);
  // This is also the lower edge of the copied chart, so the list covers the chart's last pixels.
  const int bottom = client.bottom - m_bottomBarHeight - m_buttonBarHeight - 2;
  m_links.Build(this, CRect(2, bottom - height, client.Width() - 2, bottom), m_pPage, fill, rowHeight);
}

void CChartForm::OnLinkClick(UINT /*id*/, NMHDR* /*header*/, LRESULT* result) {
  *result = 0;
  const int sel = m_links.Selected();
  if (sel >= 0) ActivateItem(sel);
}

bool CChartForm::ActivateItem(int index) {
  if (m_links.List() == nullptr || index < 0 || index >= m_links.Count()) return false;
  delete m_pPendingAction;
  m_pPendingAction = nullptr;
  if (m_pPage == nullptr || index >= m_pPage->listItems.GetCount()) return true;
  // The parameters go into a clone, so the page's own item stays unchanged and can be run again.
  m_pPendingAction = static_cast<const CAction*>(m_pPage->listItems.GetAt(index))->Clone();
  m_pPendingAction->AddParams(m_pPage->variables);
  return RunLinkAction() != FALSE;
}

int CChartForm::FavouritesAction() const {
  if (m_pPage == nullptr) return -1;
  for (int i = 0; i < m_pPage->GetActionCount(); ++i)
    if (m_pPage->GetAction(i)->code == CUtf8String("info_mine")) return i;
  return -1;
}

void CChartForm::TapFavourites(CPoint point) {
  const int favourites = FavouritesAction();
  if (favourites < 0) return;
  RECT fav = GetFavButtonRect();
  // The same shift as in CopyChart brings the button into window coordinates.
  OffsetRect(&fav, 0, m_titleBarHeight);
  // Posting lets the tap handler finish before the command runs. The default empty rectangle
  // contains no point.
  if (PtInRect(&fav, point)) PostMessage(WM_COMMAND, static_cast<WPARAM>(ID_ACTION_FIRST + favourites), 0);
}

void CChartForm::DropKeyMessages() {
  MSG msg;
  while (::PeekMessage(&msg, m_hWnd, WM_KEYDOWN, 0x108, PM_REMOVE)) {
  }
}

// TRUE tells Windows the background is done, so no default fill wipes the chart.
BOOL CChartForm::OnEraseBkgnd(CDC* dc) {
  DrawBars(dc);
  return TRUE;
}

void CChartForm::OnActivate(UINT state, CWnd* other, BOOL minimized) { OnActivateShared(state, other, minimized); }
