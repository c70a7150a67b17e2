// The upgrade prompt.
#include "shell/upgrade_dialog.h"

#include "core/skin.h"
#include "forms/full_screen.h"
#include "platform/gdi/memory_dc.h"

namespace {
}  // namespace

BEGIN_MESSAGE_MAP(CArbiterRefreshDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CArbiterRefreshDlg::CArbiterRefreshDlg() : CDialog(IDD_UPGRADE, nullptr) {}

CArbiterRefreshDlg::~CArbiterRefreshDlg() { DestroyButtons(); }

CString CArbiterRefreshDlg::PromptText(const CString& detail) {
  CString text(u"Taviro软件有升级版本，是否升级?");
  if (!detail.IsEmpty()) text += u"\n" + detail;
  return text;
}

BOOL CArbiterRefreshDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  HideShellBars(m_hWnd);
  MoveWindow(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), TRUE);
  CSize text(0, 0);
  if (CDC* dc = GetDC()) {
    text = dc->GetTextExtent(CString(u"确 定"));
    ReleaseDC(dc);
  }
  m_buttonWidth = text.cx + 6;
  m_buttonHeight = text.cy + 6;
  CreateButtons();
  m_layoutDone = TRUE;
  return TRUE;
}

void CArbiterRefreshDlg::DestroyButtons() {
  if (m_pButtons == nullptr) return;
  for (int i = 0; i < 2; ++i) {
    if (m_pButtons[i].m_hWnd != nullptr) m_pButtons[i].DestroyWindow();
  }
  delete[] m_pButtons;
  m_pButtons = nullptr;
}

void CArbiterRefreshDlg::CreateButtons() {
  DestroyButtons();
  CRect client;
  GetClientRect(&client);
  const int bw = m_buttonWidth;
  const int bh = m_buttonHeight;
  const int x0 = (client.Width() - 3 * bw) / 2;
  const int y = client.Height() * 4 / 5;
  m_pButtons = new CButton[2];
  const DWORD style = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;
  m_pButtons[0].Create(u"确定", style, CRect(x0, y, x0 + bw, y + bh), this, IDOK);
  m_pButtons[1].Create(u"取消", style, CRect(x0 + 2 * bw, y, x0 + 3 * bw, y + bh), this, IDCANCEL);
}

void CArbiterRefreshDlg::DrawPrompt() {
  CRect client;
  GetClientRect(&client);
  const int width = client.Width();
  const int height = client.Height();
  CDC* dc = GetDC();
  if (dc == nullptr) return;
  CMemoryDC memory(dc, width, height);
  if (!memory.IsOpen()) {
    ReleaseDC(dc);
    return;
  }
  memory.FillSolidRect(0, 0, width, height, RGB(0, 0, 0));

  // The title bar across the client width at its own height.
  HBITMAP top = GetSkinImage(u"top0.png");
  BITMAP info{};
  if (top != nullptr && ::GetObject(top, sizeof info, &info) != 0 && info.bmWidth > 0) {
    HDC source = ::CreateCompatibleDC(memory.GetSafeHdc());
    HGDIOBJ old = ::SelectObject(source, top);
    ::StretchBlt(memory.GetSafeHdc(), 0, 0, width, info.bmHeight, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    ::SelectObject(source, old);
    ::DeleteDC(source);
  }

  memory.SetTextColor(RGB(255, 255, 255));
  memory.SetBkMode(TRANSPARENT);
  CRect textRect(20, 60, client.right - 20, client.bottom);
  memory.DrawText(PromptText(m_strDetail), &textRect, DT_WORDBREAK);

  memory.CopyTo(dc, 0, 0);
  ReleaseDC(dc);
}

void CArbiterRefreshDlg::OnPaint() {
  CPaintDC dc(this);
  DrawPrompt();
}

void CArbiterRefreshDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  if (!m_layoutDone) return;
  m_layoutDone = FALSE;  // only the first size change after the initialisation
  HideShellBars(m_hWnd);
  CreateButtons();
  DrawPrompt();
}

void CArbiterRefreshDlg::OnDestroy() {
  CDialog::OnDestroy();
  DestroyButtons();
}
