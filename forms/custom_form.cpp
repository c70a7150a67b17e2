// The generic page form: its frame (full screen, own menu bar, rotation), the controls of list
// pages and input-form pages, and the painting of their texts.
#include "forms/custom_form.h"

#include "core/skin.h"
#include "core/tilde_codec.h"
#include "core/variable_store.h"
#include "forms/canvas.h"
#include "forms/link_list.h"
#include "forms/quote_text.h"
#include "forms/static_ex.h"

namespace {

constexpr DWORD LABEL_STYLE = 0x40010004;   // WS_CHILD | WS_TABSTOP | 0x4, never visible
constexpr DWORD LIST_STYLE = 0x5000C001;    // WS_CHILD | WS_VISIBLE | LVS_REPORT | no header, no sort
constexpr DWORD LIST_EX_STYLE = 0x60;       // LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE
constexpr DWORD TEXT_BOX_STYLE =
    WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_OEMCONVERT | ES_READONLY;
constexpr int TEXT_TYPE_PASSWORD = 0x10000;
constexpr int TEXT_TYPE_DIGITS = 2;
const char16_t* const DETAIL_TITLE = u"明细信息";

CRect Measure(CDC* dc, const CString& text, int width, UINT flags) {
  CRect r(0, 0, width, 0);
  dc->DrawText(text, &r, DT_CALCRECT | flags);
  return r;
}

}  // namespace

// ---- Rules --------------------------------------------------------------------------------

namespace customform {

void MergeTextItems(CFormPage* page) {
  if (page == nullptr) return;
  int i = 1;
  while (i < page->GetItemCount()) {
    CFormItem* previous = page->GetItem(i - 1);
    CFormItem* item = page->GetItem(i);
    if (previous->itemType == 0 && item->itemType == 0) {
      previous->itemText.Append("\n");
      previous->itemText.Append(item->itemText);
      page->RemoveItem(i);
    } else {
      ++i;
    }
  }
}

int EditLimit(int itemLen) { return itemLen >= 1 && itemLen <= 127 ? itemLen : 20; }

DWORD EditStyle(int itemTextType) {
  if (itemTextType == TEXT_TYPE_PASSWORD) return WS_CHILD | WS_VISIBLE | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL;
  if (itemTextType == TEXT_TYPE_DIGITS) return WS_CHILD | WS_VISIBLE | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL;
  return WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
}

}  // namespace customform

// ---- The form -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CCustomForm, CPageForm)

BEGIN_MESSAGE_MAP(CCustomForm, CPageForm)
  ON_WM_PAINT()
  ON_NOTIFY_RANGE(NM_CLICK, ID_LINK_LIST, ID_LINK_LAST, &CCustomForm::OnLinkClick)
  ON_NOTIFY(NM_RETURN, ID_LINK_LIST, &CCustomForm::OnLinkReturn)
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_ACTIVATE()
  ON_MESSAGE(WM_KEYBOARD_TOGGLED, &CCustomForm::OnKeyboardToggled)
END_MESSAGE_MAP()

CCustomForm::CCustomForm(CWnd* parent) : CPageForm(IDD_CUSTOM_FORM, parent) {
  m_options.favouritesLabel = CUtf8String("自选股");
  m_options.favouritesQxrParam = false;
  m_options.tradingLogonParam = false;
  m_options.marketDefaultPageParam = false;
}

CCustomForm::~CCustomForm() {
  // The window, when there was one, took its controls with it; free what is left.
  DestroyControls();
  m_listImages.DeleteImageList();
}

BOOL CCustomForm::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SipShowIM(SIPF_OFF);
  HideShellBars();

  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  MoveWindow(0, 0, screenWidth, screenHeight, TRUE);
  ::SHDoneButton(m_hWnd, SHDB_HIDE);

  SHMENUBARINFO bar{};
  bar.cbSize = sizeof bar;
  bar.hwndParent = m_hWnd;
  bar.dwFlags = SHCMBF_HMENU;
  bar.nToolBarId = IDR_CUSTOM_FORM_MENU;
  m_hMenuBar = ::SHCreateMenuBar(&bar) ? bar.hwndMB : nullptr;
  HideShellBars();

  CRect client;
  GetClientRect(&client);
  formrules::ClientHeights(client.Width(), client.Height(), screenHeight, &m_clientHeightPortrait,
                           &m_clientHeightLandscape);
  m_screenWidth = screenWidth;

  if (CDC* dc = GetDC()) {
    m_digitWidth = Measure(dc, u"0", 0, DT_SINGLELINE).Width();
    const CRect middle = Measure(dc, u"中", 0, DT_SINGLELINE);
    m_charWidth = middle.Width();
    const int h = middle.Height();
    if (h + 4 > m_buttonBarHeight) m_buttonBarHeight = (h + 4) * 3 / 2;
    m_halfTextHeight = (h + 1) / 2;
    ReleaseDC(dc);
  }

  MeasureBars();
  m_iconWidth = BitmapSize(GetSkinImage(u"zxicon.png")).cx;

  if (m_pPage == nullptr) return FALSE;
  if (m_pPage->GetVarCount() > 0) ImportVars(&m_pPage->variables);

  BuildPageControls();

  if (!m_inputs.IsEmpty()) {
    static_cast<CEdit*>(m_inputs[0])->SetFocus();
    // The keyboard comes with an editable field; a page of read-only text boxes has none.
    if (!m_edits.IsEmpty() && m_keyboard.Create(IDD_KEYCHILD, this)) {
      m_keyboard.ShowWindow(SW_SHOW);
      HideShellBars();
      if (m_hMenuBar != nullptr) {
        ::ShowWindow(m_hMenuBar, SW_SHOW);
        m_menuBarShown = TRUE;
      }
    }
  }

  if (auto* panels = dynamic_cast<CPanelPage*>(m_pPage); panels != nullptr && m_pPage->pageType == 11) {
    // Enter may come before the first painting: each panel's code is known from the start.
    quotetext::PanelLines(panels->sh, &m_upperPanelCode);
    quotetext::PanelLines(panels->sz, &m_lowerPanelCode);
  }
  if (m_pPage->pageType == 1) DrawCanvasPage();

  TakeTicker();
  m_initialised = TRUE;
  // FALSE keeps the focus where it was put: on the first input or on the link list.
  return m_inputs.IsEmpty() && m_pList == nullptr ? TRUE : FALSE;
}

void CCustomForm::OnOK() {
  // The OK key never closes the form.
}

void CCustomForm::BuildPageControls() {
  DestroyControls();
  if (m_pPage != nullptr) {
    if (m_pPage->pageType == 2) BuildListControls();
    if (m_pPage->pageType == 3) BuildInputControls();
  }
  if (m_keyboard.GetSafeHwnd() != nullptr) {
    m_keyboard.m_keyboardHeight = CurrentClientHeight() / 3;
    m_keyboard.PlaceOverParent();
  }
  BuildButtonBar();
}

void CCustomForm::BuildListControls() {
  auto* page = dynamic_cast<CListPage*>(m_pPage);
  if (page == nullptr) return;
  const int width = ::GetSystemMetrics(SM_CXSCREEN);
  m_screenWidth = width;
  const int yBottom = CurrentClientHeight();
  CRect rect(0, m_titleBarHeight, width, yBottom - m_bottomBarHeight);
  if (page->GetActionCount() > 0) rect.bottom -= m_buttonBarHeight;

  m_pList = new CMyListCtrl;
  m_pList->Create(LIST_STYLE, rect, this, ID_LINK_LIST);
  m_pList->SetExtendedStyle(LIST_EX_STYLE);
  m_pList->InsertColumn(0, u"", LVCFMT_LEFT, width - m_buttonBarHeight);

  m_listImages.DeleteImageList();
  m_listImages.Create(m_buttonBarHeight, m_buttonBarHeight, ILC_COLORDDB | ILC_MASK, 1, 1);
  m_listImages.Add(CBitmap::FromHandle(GetSkinImage(u"zxicon.png")), CBitmap::FromHandle(GetSkinImage(u"iconmb.png")));
  m_pList->SetImageList(&m_listImages, LVSIL_SMALL);

  for (int i = 0; i < page->GetItemCount(); ++i) {
    const auto* row = static_cast<const CAction*>(page->rows.GetAt(i));
    m_pList->InsertItem(LVIF_TEXT | LVIF_IMAGE, i, row->label.ToWide().GetString(), 0, 0, 0, 0);
  }
  page->SetSelected(0);

  m_pList->SetFocus();
  const int row = page->focusRow > 0 ? page->focusRow : 0;
  m_pList->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CCustomForm::BuildInputControls() {
  auto* page = dynamic_cast<CFormPage*>(m_pPage);
  if (page == nullptr) return;
  customform::MergeTextItems(page);
  CDC* dc = GetDC();
  if (dc == nullptr) return;

  const int yBottom = CurrentClientHeight();
  const int limit =
      yBottom - m_bottomBarHeight - (page->GetActionCount() > 0 ? m_buttonBarHeight : 0) - 2;
  int y = m_titleBarHeight + 5;
  UINT nextId = ID_FORM_EDIT_FIRST;

  for (int index = 0; index < page->GetItemCount(); ++index) {
    const CFormItem* item = page->GetItem(index);
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const CString text = item->itemText.ToWide();
    if (item->itemType == 0) {
      const int h = Measure(dc, text, width - 10, DT_WORDBREAK).Height();
      const CRect rect(5, y, width - 5, y + h + 2);
      if (rect.bottom <= limit) {
        auto* label = new CStaticEx;
        m_labels.Add(label);
        label->Create(text.GetString(), LABEL_STYLE, rect, this, ID_FORM_TEXT_LABEL);
        label->m_strText = text;
        y = rect.bottom + 3;
      } else {
        // Too tall for the space above the bars: a scrolling read-only box.
        auto* box = new CEdit;
        m_inputs.Add(box);
        box->Create(TEXT_BOX_STYLE, CRect(5, y, width - 5, limit), this, nextId++);
        if (!text.IsEmpty()) box->SetWindowText(text.GetString());
        box->ShowWindow(SW_SHOW);
        y = limit + 3;
      }
    } else if (item->itemType == 1) {
      const CRect measured = Measure(dc, text, width - 50, DT_WORDBREAK);
      const CRect caption(5, y, 5 + measured.Width() + 4, y + measured.Height() + 2);
      auto* label = new CStaticEx;
      m_labels.Add(label);
      label->Create(text.GetString(), LABEL_STYLE, caption, this, ID_FORM_CAPTION_LABEL);
      label->m_strText = text;

      CRect rect(caption.right + 2, y - 4, width - 25, caption.bottom + 4);
      const int maxChars = customform::EditLimit(item->itemLen);
      const int charWidth = item->itemTextType == 0 || item->itemTextType == 1 ? m_charWidth : m_digitWidth;
      if (maxChars * charWidth > rect.Width()) {
        // Too wide beside its caption: on its own line below it.
        const int h1 = Measure(dc, text, 0, DT_BOTTOM).Height();
        rect.top = caption.bottom + 8;
        rect.bottom = rect.top + h1 + h1 / 2;
        rect.left = 5;
        rect.right = maxChars * charWidth + 17 < width - 25 ? maxChars * charWidth + 17 : width - 25;
      }
      auto* edit = new CEdit;
      m_inputs.Add(edit);
      m_edits.Add(edit);
      m_editItems.Add(index);
      edit->CreateEx(WS_EX_CLIENTEDGE, u"EDIT", u"", customform::EditStyle(item->itemTextType), rect, this, nextId++);
      edit->LimitText(maxChars);
      if (!item->itemValue.IsEmpty()) edit->SetWindowText(item->itemValue.ToWide().GetString());
      y = rect.bottom + 4;
    }
  }
  ReleaseDC(dc);
}

void CCustomForm::DestroyControls() {
  DestroyActionButtons();
  for (int i = 0; i < m_inputs.GetCount(); ++i) {
    auto* edit = static_cast<CEdit*>(m_inputs[i]);
    if (edit->GetSafeHwnd() != nullptr) {
      edit->ShowWindow(SW_HIDE);
      edit->DestroyWindow();
    }
    delete edit;
  }
  m_inputs.RemoveAll();
  for (int i = 0; i < m_labels.GetCount(); ++i) {
    auto* label = static_cast<CStaticEx*>(m_labels[i]);
    if (label->GetSafeHwnd() != nullptr) {
      label->ShowWindow(SW_HIDE);
      label->DestroyWindow();
    }
    delete label;
  }
  m_labels.RemoveAll();
  m_edits.RemoveAll();
  m_editItems.RemoveAll();
  if (m_pList != nullptr) {
    if (m_pList->GetSafeHwnd() != nullptr) m_pList->DestroyWindow();
    delete m_pList;
    m_pList = nullptr;
  }
  m_listImages.DeleteImageList();
  // The table's column button belongs to one layout: the next painting makes it again.
  DestroyColumnButton();
}

BOOL CCustomForm::ActivateItem(int index) {
  if (m_pPage != nullptr && m_pPage->pageType == 11) {
    if (index != ID_UPPER_PANEL && index != ID_LOWER_PANEL) return FALSE;
    delete m_pPendingAction;
    m_pPendingAction = new CAction("h_quote", "HQ");
    m_pPendingAction->AddParam("MN", GetVar("MN"));
    m_pPendingAction->AddParam("SecuCode", index == ID_UPPER_PANEL ? m_upperPanelCode : m_lowerPanelCode);
    return RunPendingAction();
  }
  if (m_pPage != nullptr && m_pPage->pageType == 13) return FALSE;
  if (m_pList == nullptr || index < 0 || index >= m_pList->GetItemCount()) return FALSE;
  delete m_pPendingAction;
  m_pPendingAction = nullptr;
  auto* page = dynamic_cast<CListPage*>(m_pPage);
  if (page == nullptr || index >= page->GetItemCount()) return TRUE;
  m_pPendingAction = static_cast<const CAction*>(page->rows.GetAt(index))->Clone();
  AddFormInput(m_pPendingAction);
  return RunPendingAction();
}

void CCustomForm::AddFormInput(CAction* action) {
  if (action == nullptr || m_pPage == nullptr) return;
  CPageForm::AddFormInput(action);
  if (m_pPage->pageType == 2) {
    CNameValue* selection = action->FindParam("S");
    if (selection != nullptr && selection->value.IsEmpty() && m_pList != nullptr) {
      selection->value = formrules::SelectionText(m_pList->GetItemCount(), m_pList->GetSelectionMark());
    }
  } else if (m_pPage->pageType == 3) {
    auto* page = dynamic_cast<CFormPage*>(m_pPage);
    if (page == nullptr) return;
    const CUtf8String key = GetVar("_RC4KEY");
    for (int i = 0; i < m_edits.GetCount(); ++i) {
      const CFormItem* item = page->GetItem(m_editItems[i]);
      if (item == nullptr || item->itemType != 1) continue;
      CString text;
      static_cast<CEdit*>(m_edits[i])->GetWindowText(text);
      if (text.IsEmpty()) continue;
      CUtf8String value = CUtf8String::FromWide(text);
      if (item->itemName.Find("PWD") >= 0 && !key.IsEmpty()) value = EncryptAndEncode(key, value);
      action->AddParam(item->itemName, value);
    }
  }
}

void CCustomForm::OnLinkClick(UINT /*id*/, NMHDR* /*header*/, LRESULT* result) {
  *result = 0;
  if (m_pList == nullptr) return;
  const int sel = m_pList->GetNextItem(-1, LVNI_SELECTED);
  if (sel < 0) return;
  int textWidth = 0;
  if (CDC* dc = GetDC()) {
    textWidth = Measure(dc, m_pList->GetItemText(sel, 0), 0, DT_SINGLELINE).Width();
    ReleaseDC(dc);
  }
  const int need = m_iconWidth * 3 / 2 + textWidth + 5;
  CRect client;
  GetClientRect(&client);
  auto* page = dynamic_cast<CListPage*>(m_pPage);
  if (need < client.Width()) {
    m_selectedRow = sel;
    if (page != nullptr) page->focusRow = sel;
    ActivateItem(sel);
  } else if (sel == m_selectedRow) {
    if (page != nullptr) page->focusRow = sel;
    ActivateItem(sel);
  } else {
    m_selectedRow = sel;
  }
}

void CCustomForm::OnLinkReturn(NMHDR* /*header*/, LRESULT* result) {
  *result = 0;
  if (m_pList == nullptr) return;
  const int sel = m_pList->GetNextItem(-1, LVNI_SELECTED);
  if (sel >= 0) ActivateItem(sel);
}

BOOL CCustomForm::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id == ID_MENU_CLOSE_KEYBOARD) {
    HideShellBars();
    m_menuBarShown = FALSE;
  } else if (id == ID_MENU_GO_HOME) {
    delete m_pPendingAction;
    m_pPendingAction = new CAction(CUtf8String("START"));
    RunPendingAction();
  }
  return CPageForm::OnCommand(wParam, lParam);
}

void CCustomForm::BeforeQuickEntry() {
  HideShellBars();
  m_menuBarShown = FALSE;
}

LRESULT CCustomForm::OnKeyboardToggled(WPARAM /*wParam*/, LPARAM /*lParam*/) {
  // The keyboard's last key switches the form's menu bar on and off.
  m_menuBarShown = !m_menuBarShown;
  if (!m_inputs.IsEmpty()) HideShellBars();
  if (m_menuBarShown && m_hMenuBar != nullptr) ::ShowWindow(m_hMenuBar, SW_SHOW);
  return 0;
}

BOOL CCustomForm::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd && m_pPage != nullptr && m_pPage->pageType == 11 &&
      OnPanelKey(static_cast<UINT>(msg->wParam))) {
    return TRUE;
  }
  return CPageForm::PreTranslateMessage(msg);
}

BOOL CCustomForm::OnEraseBkgnd(CDC* dc) {
  DrawBars(dc);
  return TRUE;
}

void CCustomForm::OnPaint() {
  CPaintDC dc(this);
  const int yBottom = CurrentClientHeight();
  HBITMAP watermark = GetSkinImage(u"watermark.png");
  const SIZE mark = BitmapSize(watermark);
  if (mark.cx > 0 && mark.cy > 0) {
    CDC source;
    if (source.CreateCompatibleDC(&dc)) {
      HGDIOBJ old = source.SelectObject(watermark);
      dc.BitBlt((::GetSystemMetrics(SM_CXSCREEN) - mark.cx) / 2, (yBottom - mark.cy) / 2, mark.cx, mark.cy, &source, 0,
                0, SRCAND);
      source.SelectObject(old);
    }
  }
  switch (m_pPage != nullptr ? m_pPage->pageType : 0) {
    case 1:
      DrawCanvasPage();
      break;
    case 2:
      if (m_pList != nullptr) m_pList->SetFocus();
      break;
    case 11:
      PaintQuotePanels();
      break;
    case 13:
      PaintTable();
      break;
    case 20:
      DrawVersionPage(&dc);
      break;
    default:
      break;
  }
  DrawLabels(&dc);
}

void CCustomForm::DrawCanvasPage() {
  auto* page = dynamic_cast<CDrawPage*>(m_pPage);
  if (page == nullptr || page->drawData == nullptr) return;
  // Each record gets a new canvas over the same area: a later one covers an earlier one.
  for (int i = 0; i < page->drawDataCount; ++i) DrawCanvasItem(&page->drawData[i]);
}

void CCustomForm::DrawCanvasItem(const CDrawData* record) {
  if (record == nullptr) return;
  CRect window;
  GetWindowRect(&window);
  const int width = window.Width();
  const int height = window.Height() - m_titleBarHeight - m_bottomBarHeight;
  CDC* dc = GetDC();
  if (dc == nullptr) return;
  canvas::PaintRecord(dc, &m_canvasDC, width, height, m_titleBarHeight, height - m_buttonBarHeight, record->data);
  ReleaseDC(dc);
}

void CCustomForm::PaintThroughCanvas(const std::function<void(int width, int yBottom, int height)>& paint) {
  const int width = ::GetSystemMetrics(SM_CXSCREEN);
  const int yBottom = CurrentClientHeight();
  const int height = yBottom - m_bottomBarHeight - m_titleBarHeight - m_buttonBarHeight - 2;
  CDC* window = GetDC();
  if (window == nullptr) return;
  {
    canvas::Scope scope(window, &m_canvasDC, width, height);
    if (scope.IsOpen()) {
      paint(width, yBottom, height);
      m_canvasDC.CopyTo(window, 0, m_titleBarHeight);
    }
  }
  ReleaseDC(window);
}

void CCustomForm::DrawLabels(CDC* dc) {
  if (m_labels.IsEmpty()) return;
  const int width = ::GetSystemMetrics(SM_CXSCREEN);
  const int yBottom = CurrentClientHeight();
  const bool detail = m_pPage != nullptr && m_pPage->title.ToWide() == CString(DETAIL_TITLE);
  dc->SetBkMode(TRANSPARENT);

  auto labelText = [](CStaticEx* label) {
    CString text;
    label->GetWindowText(text);
    text.Replace(u'\t', u' ');
    return text;
  };

  if (m_inputs.IsEmpty() && m_labels.GetCount() == 1 && !detail) {
    // A lone message: centred in a framed box when it fits there.
    const CString text = labelText(static_cast<CStaticEx*>(m_labels[0]));
    CRect box(width / 8, yBottom / 3 - 10, width / 8 + 6 * width / 8, yBottom / 3 + (yBottom / 3 - 10));
    CRect measured = box;
    dc->DrawText(text, &measured, DT_CALCRECT | DT_WORDBREAK);
    if (measured.bottom < box.bottom) {
      CRect frame = box;
      frame.InflateRect(4, 4);
      CPen pen(PS_SOLID, 2, 0xFF8000);
      CPen* oldPen = dc->SelectObject(&pen);
      HGDIOBJ oldBrush = dc->SelectObject(::GetStockObject(NULL_BRUSH));
      dc->RoundRect(frame.left, frame.top, frame.right, frame.bottom, 10, 10);
      dc->SelectObject(oldBrush);
      dc->SelectObject(oldPen);
      CRect inner = frame;
      inner.DeflateRect(4, 4);
      inner.top = inner.top + (inner.Height() - measured.Height()) / 2;
      dc->SetTextColor(RGB(255, 255, 255));
      dc->DrawText(text, &inner, DT_WORDBREAK);
      return;
    }
  }

  if (detail) {
    CRect content(0, m_titleBarHeight, width, ::GetSystemMetrics(SM_CYSCREEN) - m_bottomBarHeight);
    dc->FillSolidRect(&content, RGB(255, 255, 255));
  }
  dc->SetTextColor(detail ? RGB(0, 0, 0) : RGB(255, 255, 255));
  for (int i = 0; i < m_labels.GetCount(); ++i) {
    auto* label = static_cast<CStaticEx*>(m_labels[i]);
    CRect rect;
    label->GetWindowRect(&rect);
    ScreenToClient(&rect);
    dc->DrawText(labelText(label), &rect, DT_WORDBREAK);
  }
}

HBRUSH CCustomForm::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  HBRUSH brush = CPageForm::OnCtlColor(dc, wnd, ctlColor);
  if (wnd != nullptr && (wnd->GetStyle() & ES_READONLY) != 0) {
    const int id = wnd->GetDlgCtrlID();
    if (id >= ID_FORM_EDIT_FIRST && id <= ID_FORM_EDIT_LAST) {
      dc->SetBkColor(RGB(255, 255, 255));
      return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    }
  }
  return brush;
}

void CCustomForm::OnSize(UINT type, int cx, int cy) {
  CPageForm::OnSize(type, cx, cy);
  SIPINFO sip{};
  sip.cbSize = sizeof sip;
  ::SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0);
  CRect window;
  GetWindowRect(&window);
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  if (window.top == sip.rcVisibleDesktop.top &&
      (window.left != 0 || window.top != 0 || window.Width() != screenWidth || window.Height() != screenHeight)) {
    SetWindowPos(nullptr, 0, 0, screenWidth, screenHeight, SWP_SHOWWINDOW);
  }
  if (m_initialised && screenWidth != m_screenWidth) {
    m_screenWidth = screenWidth;
    ::SHFullScreen(m_hWnd, FULL_SCREEN_FLAGS);
    BuildPageControls();
    PlaceMenuBar();
  }
}

void CCustomForm::PlaceMenuBar() {
  if (m_hMenuBar == nullptr || !::IsWindow(m_hMenuBar)) return;
  CRect client;
  GetClientRect(&client);
  CRect bar;
  ::GetWindowRect(m_hMenuBar, &bar);
  ::MoveWindow(m_hMenuBar, 0, client.bottom - bar.Height(), client.Width(), bar.Height(), TRUE);
}

void CCustomForm::OnDestroy() {
  ReleaseTicker();
  ::SipShowIM(SIPF_OFF);
  DestroyControls();
  if (m_keyboard.GetSafeHwnd() != nullptr) m_keyboard.DestroyWindow();
  CPageForm::OnDestroy();
}

void CCustomForm::OnTimer(UINT_PTR id) { CPageForm::OnTimer(id); }

void CCustomForm::OnLButtonDown(UINT /*flags*/, CPoint point) {
  m_screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  m_penDown = point;
  if (m_pPage != nullptr && m_pPage->pageType == 11) {
    // The box is probed two pixels down and right of the pen.
    const CPoint probe(point.x + 2, point.y + 2);
    const CRect* box = m_upperPanelRect.PtInRect(probe)   ? &m_upperPanelRect
                       : m_lowerPanelRect.PtInRect(probe) ? &m_lowerPanelRect
                                                          : nullptr;
    if (box != nullptr) {
      m_upperPanelSelected = box == &m_upperPanelRect ? TRUE : FALSE;
      m_lowerPanelSelected = !m_upperPanelSelected;
      PaintQuotePanels();
      InvertPanel(*box);
      m_pInvertedPanel = box;
    }
  }
  HitTestButtonBars(this, point.x, point.y, m_showBack, TRUE);
}

void CCustomForm::OnLButtonUp(UINT flags, CPoint point) {
  m_screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const int pageType = m_pPage != nullptr ? m_pPage->pageType : 0;
  if (pageType == 11) {
    if (m_pInvertedPanel != nullptr) InvertPanel(*m_pInvertedPanel);
    m_pInvertedPanel = nullptr;
    const CPoint probe(point.x + 2, point.y + 2);
    if (m_upperPanelRect.PtInRect(probe)) {
      ActivateItem(ID_UPPER_PANEL);
    } else if (m_lowerPanelRect.PtInRect(probe)) {
      ActivateItem(ID_LOWER_PANEL);
    }
  }
  HitTestButtonBars(this, point.x, point.y, m_showBack, FALSE);
  if (pageType == 13) OnTableSwipe(point);
  CPageForm::OnLButtonUp(flags, point);
}

void CCustomForm::OnActivate(UINT /*state*/, CWnd* /*other*/, BOOL /*minimized*/) {
  Default();
  ::SHFullScreen(m_hWnd, FULL_SCREEN_FLAGS);
}
