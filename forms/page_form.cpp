// CPageForm, the frame every page form shares: bar commands, action buttons and their "更多"
// popup, the bars' painting, the run step that hands the next action to the navigator, and the
// ticker.
#include "forms/page_form.h"

#include <climits>

#include "core/command_ids.h"
#include "core/globals.h"
#include "core/history.h"
#include "core/skin.h"
#include "core/variable_store.h"
#include "forms/text_scroll.h"
#include "platform/gdi/memory_dc.h"

namespace {


// Stretches the source rectangle (0, 0, sw, sh) of the bitmap over (x, y, w, h).
void StretchImage(CDC* dc, HBITMAP bitmap, int sw, int sh, int x, int y, int w, int h) {
  if (bitmap == nullptr || sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return;
  HDC source = ::CreateCompatibleDC(dc->GetSafeHdc());
  HGDIOBJ old = ::SelectObject(source, bitmap);
  ::StretchBlt(dc->GetSafeHdc(), x, y, w, h, source, 0, 0, sw, sh, SRCCOPY);
  ::SelectObject(source, old);
  ::DeleteDC(source);
}

int SingleLineWidth(CDC* dc, const CString& text) {
  CRect r(0, 0, 0, 0);
  dc->DrawText(text, &r, DT_CALCRECT | DT_SINGLELINE);
  return r.Width();
}

}  // namespace

// ---- The form frame -----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPageForm, CDialog)

BEGIN_MESSAGE_MAP(CPageForm, CDialog)
  ON_COMMAND_RANGE(ID_ACTION_FIRST, ID_ACTION_LAST, &CPageForm::OnButtonCommand)
  ON_COMMAND(ID_MORE, &CPageForm::OnMoreButton)
  ON_COMMAND_RANGE(ID_NAV_COMMAND_FIRST, ID_NAV_COMMAND_LAST, &CPageForm::OnNavCommand)
END_MESSAGE_MAP()

CPageForm::CPageForm(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CPageForm::~CPageForm() {
  DestroyActionButtons();
  delete m_pPendingAction;
  m_pPendingAction = nullptr;
  // m_pNextPage is the navigator's: it may belong to the page cache.
}

int CPageForm::CurrentClientHeight() const {
  return ::GetSystemMetrics(SM_CXSCREEN) < ::GetSystemMetrics(SM_CYSCREEN) ? m_clientHeightPortrait
                                                                          : m_clientHeightLandscape;
}

BOOL CPageForm::RunPendingAction() {
  if (m_pPendingAction == nullptr) return FALSE;
  m_pPendingAction->ResolveEmptyParams();
  m_pNextPage = m_pPageManager != nullptr ? m_pPageManager->GetPage(m_pPendingAction) : nullptr;
  if (m_options.userCancelKeepsForm && m_pNextPage != nullptr && m_pNextPage->code == CUtf8String("USERCANCEL")) {
    delete m_pNextPage;
    m_pNextPage = nullptr;
    return FALSE;
  }
  EndDialog(IDCANCEL);
  return TRUE;
}

CAction* CPageForm::MakeNavAction(UINT id) const {
  switch (id) {
    case ID_BOTTOMBAR_FAVOURITES: {
      auto* a = new CAction("QXR", m_options.favouritesLabel);
      if (m_options.favouritesQxrParam) a->AddParam("_QXR", "");
      a->AddParam("T", "1");
      a->AddParam("_SA", GetVar("_SA"));
      return a;
    }
    case ID_BOTTOMBAR_QUOTES: {
      auto* a = new CAction("DefaultPage", "行情");
      a->AddParam("_DefaultPage", "");
      a->AddParam("T", "0");
      return a;
    }
    case ID_BOTTOMBAR_TRADING: {
      auto* a = new CAction("logon", "在线交易");
      if (m_options.tradingLogonParam) a->AddParam("_logon", "");
      for (const char* name : {"_STATIONCODE", "_ACOUNT1", "PWD", "KV"}) a->AddParam(name, GetVar(name));
      return a;
    }
    case ID_BOTTOMBAR_MARKET: {
      auto* a = new CAction("QXR", "沪深A");
      if (m_options.marketDefaultPageParam) a->AddParam("_DefaultPage", "");
      a->AddParam("T", "2");
      a->AddParam("TA", "0");
      a->AddParam("TB", "910");
      a->AddParam("PG", "0");
      return a;
    }
    case ID_TOPBAR_BACK: {
      const CUtf8String current = m_pPage != nullptr ? m_pPage->url : CUtf8String();
      return new CAction(PopHistory(current));
    }
    case ID_HOME_BUTTON:
      return new CAction(CUtf8String("START"));
    default:
      return nullptr;
  }
}

void CPageForm::OnNavCommand(UINT id) {
  delete m_pPendingAction;
  m_pPendingAction = nullptr;
  if (id == ID_TOPBAR_QUICKENTRY) {
    BeforeQuickEntry();
    CUtf8String code;
    if (m_options.quickEntrySetsCode) {
      const CAction current(m_pPage != nullptr ? m_pPage->url : CUtf8String());
      code = current.GetParamValue("SecuCode");
    }
    m_pPendingAction =
        FormHost().RunQuickEntry(this, m_options.quickEntryMode, m_options.quickEntrySetsCode ? &code : nullptr);
    if (m_pPendingAction == nullptr) {
      AfterQuickEntry(FALSE);
      return;
    }
    if (m_options.quickEntryFillsCode) {
      CNameValue* code = m_pPendingAction->FindParam("SecuCode");
      if (code != nullptr && code->value.IsEmpty()) m_pPendingAction->SetParam("SecuCode", SecurityCode());
    }
    AfterQuickEntry(RunPendingAction());
    return;
  } else {
    m_pPendingAction = MakeNavAction(id);
    if (m_pPendingAction == nullptr) return;
  }
  RunPendingAction();
}

void CPageForm::OnButtonCommand(UINT id) {
  delete m_pPendingAction;
  m_pPendingAction = nullptr;
  if (m_pPage == nullptr) return;
  const int i = static_cast<int>(id) - ID_ACTION_FIRST;
  if (i >= 0 && i < m_pPage->GetActionCount()) {
    m_pPendingAction = m_pPage->GetAction(i)->Clone();
    AddFormInput(m_pPendingAction);
    RunPendingAction();
    return;
  }
  OnOtherButtonCommand(id);
}

void CPageForm::AddFormInput(CAction* action) {
  if (action == nullptr || m_pPage == nullptr) return;
  action->AddParams(m_pPage->variables);
}

void CPageForm::DestroyActionButtons() {
  for (int i = 0; i < m_actionButtonCount; ++i) {
    if (m_actionButtons[i]->GetSafeHwnd() != nullptr) m_actionButtons[i]->DestroyWindow();
    delete m_actionButtons[i];
  }
  delete[] m_actionButtons;
  m_actionButtons = nullptr;
  m_actionButtonCount = 0;
  if (m_pMoreButton != nullptr) {
    if (m_pMoreButton->GetSafeHwnd() != nullptr) m_pMoreButton->DestroyWindow();
    delete m_pMoreButton;
    m_pMoreButton = nullptr;
  }
}

void CPageForm::BuildButtonBar() {
  DestroyActionButtons();
  if (m_pPage == nullptr) return;
  const int n = m_pPage->GetActionCount();
  m_screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const int yBottom = ButtonBarBottom();
  if (n == 0) return;

  LOGFONT logFont{};
  HFONT dialogFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0));
  if (dialogFont == nullptr || ::GetObject(dialogFont, sizeof logFont, &logFont) == 0) {
    logFont = LOGFONT{};
    logFont.lfHeight = m_halfTextHeight * 3 / 2;
  }
  CDC* dc = GetDC();
  if (dc == nullptr) return;
  CFont font;
  font.CreateFontIndirect(&logFont);
  CFont* oldFont = dc->SelectObject(&font);

  const int moreWidth = SingleLineWidth(dc, u"更多") + 10;
  CArray<int> widths;
  widths.SetSize(n);
  for (int i = 0; i < n; ++i) widths[i] = SingleLineWidth(dc, formrules::ButtonCaption(m_pPage->GetAction(i)->label));
  const int fit = formrules::FittingButtons(widths.GetData(), n, m_buttonBarHeight, m_screenWidth, moreWidth);

  if (fit > 0) {
    const int top = yBottom - m_bottomBarHeight - m_buttonBarHeight;
    const int bottom = yBottom - m_bottomBarHeight;
    m_actionButtons = new CButton*[fit];
    int x = 2;
    for (int i = 0; i < fit; ++i) {
      const int right = x + m_buttonBarHeight / 2 + widths[i];
      auto* button = new CButton;
      m_actionButtons[m_actionButtonCount++] = button;
      button->Create(formrules::ButtonCaption(m_pPage->GetAction(i)->label), WS_CHILD | WS_VISIBLE,
                     CRect(x, top, right, bottom), this, static_cast<UINT>(ID_ACTION_FIRST + i));
      x = right + 2;
    }
    if (fit < n) {
      m_pMoreButton = new CButton;
      m_pMoreButton->Create(u"更多", WS_CHILD | WS_VISIBLE, CRect(x, top, x + moreWidth + 10, bottom), this, ID_MORE);
      if (m_moreMenu.GetSafeHmenu() != nullptr) m_moreMenu.DestroyMenu();
      m_moreMenu.CreatePopupMenu();
      for (int i = fit; i < n; ++i) {
        const CString text = formrules::MoreMenuText(m_pPage->GetAction(i)->label);
        m_moreMenu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(ID_ACTION_FIRST + i), text.GetString());
      }
    }
  }

  // Without a "更多" button no popup is left over from an earlier layout.
  if (m_pMoreButton == nullptr && m_moreMenu.GetSafeHmenu() != nullptr) m_moreMenu.DestroyMenu();

  dc->SelectObject(oldFont);
  font.DeleteObject();
  ReleaseDC(dc);
}

void CPageForm::OnMoreButton() {
  if (m_moreMenu.GetSafeHmenu() == nullptr) return;
  CRect window;
  GetWindowRect(&window);
  m_moreMenu.TrackPopupMenu(TPM_RIGHTALIGN | TPM_BOTTOMALIGN, window.right,
                            window.bottom - m_bottomBarHeight - m_buttonBarHeight, this);
}

void CPageForm::MeasureBars() {
  const SIZE top = BitmapSize(GetSkinImage(u"top0.png"));
  m_titleBarHeight = top.cy;
  m_titleImageWidth = top.cx;
  const SIZE bottom = BitmapSize(GetSkinImage(u"btbg.png"));
  m_bottomBarHeight = bottom.cy;
  m_bottomImageWidth = bottom.cx;
}

int CPageForm::GetTitleCharCount() {
  CDC* dc = GetDC();
  if (dc == nullptr) return 0;
  const int wChar = SingleLineWidth(dc, u"大");
  const int wDots = SingleLineWidth(dc, u"...");
  ReleaseDC(dc);
  const int imgW = BitmapSize(GetSkinImage(u"keyboard_b.png")).cx;
  CRect window;
  GetWindowRect(&window);
  return formrules::TitleCharCount(::GetSystemMetrics(SM_CXSCREEN), imgW, wChar, wDots,
                                   window.Width() < window.Height());
}

void CPageForm::DrawBars(CDC* dc) {
  if (dc == nullptr) return;
  CRect window;
  GetWindowRect(&window);
  CMemoryDC memory(dc, window.Width(), window.Height());
  if (!memory.IsOpen()) return;
  PaintBars(&memory, window.Width(), window.Height());
  memory.CopyTo(dc, 0, 0);
}

void CPageForm::PaintBars(CDC* memory, int width, int height) {
  memory->FillSolidRect(0, 0, width, height, RGB(0, 0, 0));

  HBITMAP top = GetSkinImage(u"top0.png");
  const SIZE topSize = BitmapSize(top);
  CopyImage(memory, top, 0, 0);
  m_titleImageWidth = topSize.cx;
  m_titleBarHeight = topSize.cy;
  HBITMAP topStrip = GetSkinImage(u"bt1px.png");
  StretchImage(memory, topStrip, BitmapSize(topStrip).cx, m_titleBarHeight, m_titleImageWidth, 0, width,
               m_titleBarHeight);

  HBITMAP bottom = GetSkinImage(u"btbg.png");
  const SIZE bottomSize = BitmapSize(bottom);
  CopyImage(memory, bottom, 0, height - bottomSize.cy);
  m_bottomImageWidth = bottomSize.cx;
  m_bottomBarHeight = bottomSize.cy;
  HBITMAP bottomStrip = GetSkinImage(u"btbg1px.png");
  const SIZE stripSize = BitmapSize(bottomStrip);
  StretchImage(memory, bottomStrip, stripSize.cx, stripSize.cy, m_bottomImageWidth, height - m_bottomBarHeight, width,
               m_bottomBarHeight);

  const CUtf8String pageTitle = m_pPage != nullptr ? m_pPage->title : CUtf8String();
  const bool whole = m_options.barTitleWhole || m_options.barTitleUncut;
  const CString title = whole ? formrules::TitleText(pageTitle, INT_MAX)
                              : formrules::TitleText(pageTitle, GetTitleCharCount());
  memory->SetTextColor(RGB(255, 255, 255));
  memory->SetBkMode(TRANSPARENT);
  CRect titleRect(0, 0, m_options.barTitleHalfWidth ? width / 2 : 300, m_titleBarHeight);
  if (m_options.barTitleWhole) titleRect.right = SingleLineWidth(memory, title);
  memory->DrawText(title, &titleRect, DT_SINGLELINE | DT_VCENTER | DT_LEFT);

  m_showBack = g_history.GetCount() >= 1 ? TRUE : FALSE;
  DrawTopButtons(this, memory, m_titleImageWidth, m_titleBarHeight, m_showBack, FALSE);
  DrawHomeButton(this, memory);
  DrawBottomButtons(this, memory, m_bottomBarHeight);
  DrawOverBars(memory);
}

void CPageForm::TakeTicker() {
  if (g_ticker.GetSafeHwnd() != nullptr) g_ticker.SetParent(this);
}

void CPageForm::ReleaseTicker() {
  if (g_ticker.GetSafeHwnd() == nullptr) return;
  CWnd* main = AfxGetMainWnd();
  g_ticker.SetParent(main != nullptr && main != this ? main : nullptr);
}

void CPageForm::CoverScreen() {
  HideShellBars();
  MoveWindow(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), TRUE);
  ::SHDoneButton(m_hWnd, SHDB_SHOWCANCEL);
}

void CPageForm::OnActivateShared(UINT /*state*/, CWnd* /*other*/, BOOL /*minimized*/) {
  Default();
  HideShellBars();
}
