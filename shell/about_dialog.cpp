// The About screen.
#include "shell/about_dialog.h"

#include <algorithm>

#include "core/skin.h"
#include "forms/full_screen.h"
#include "forms/version_page.h"

namespace {

// Combines a skin image into the DC with SRCAND, centred across width, its top at y; gives the
// image's height (0 without one).
int AndImage(CDC* dc, HBITMAP bitmap, int width, int y) {
  BITMAP info{};
  if (bitmap == nullptr || ::GetObject(bitmap, sizeof info, &info) == 0) return 0;
  HDC source = ::CreateCompatibleDC(dc->GetSafeHdc());
  HGDIOBJ old = ::SelectObject(source, bitmap);
  ::BitBlt(dc->GetSafeHdc(), (width - info.bmWidth) / 2, y, info.bmWidth, info.bmHeight, source, 0, 0, SRCAND);
  ::SelectObject(source, old);
  ::DeleteDC(source);
  return info.bmHeight;
}
}  // namespace

BEGIN_MESSAGE_MAP(CAbout, CDialog)
  ON_WM_SIZE()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CAbout::CAbout() : CDialog(IDD_ABOUT, nullptr) {}

RECT CAbout::ButtonRect(int textWidth, int textHeight, int width, int height) {
  const int w = textWidth * 3 / 2;
  const int h = textHeight * 3 / 2;
  RECT r;
  r.left = (width - w) / 2;
  r.right = r.left + w;
  r.bottom = height - 5;
  r.top = r.bottom - h;
  return r;
}

void CAbout::PlaceButton(int width, int height) {
  CWnd* button = GetDlgItem(IDOK);
  if (button == nullptr) return;
  CSize text(0, 0);
  if (CDC* dc = GetDC()) {
    text = dc->GetTextExtent(CString(u"确定"));
    ReleaseDC(dc);
  }
  const RECT r = ButtonRect(text.cx, text.cy, width, height);
  button->MoveWindow(&r);
}

BOOL CAbout::OnInitDialog() {
  CDialog::OnInitDialog();
  HideShellBars(m_hWnd);
  MoveWindow(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), TRUE);

  m_layoutDone = TRUE;
  m_screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  CRect client;
  GetClientRect(&client);
  // The client height in the other orientation: the width plus whatever the screen height
  // does not give the client.
  const int here = client.bottom;
  const int turned = client.right + client.bottom - ::GetSystemMetrics(SM_CYSCREEN);
  m_clientHeightPortrait = std::max(here, turned);
  m_clientHeightLandscape = std::min(here, turned);

  PlaceButton(client.Width(), client.bottom);
  return TRUE;
}

void CAbout::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  if (!m_layoutDone || ::GetSystemMetrics(SM_CXSCREEN) == m_screenWidth) return;
  m_screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  PlaceButton(m_screenWidth, screenHeight > m_screenWidth ? m_clientHeightPortrait : m_clientHeightLandscape);
  HideShellBars(m_hWnd);
  MoveWindow(0, 0, m_screenWidth, screenHeight, TRUE);
}

void CAbout::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  AndImage(&dc, GetSkinImage(u"watermark.png"), client.Width(), 10);
  const int pictureHeight = AndImage(&dc, GetSkinImage(u"bmp_edition_new.png"), client.Width(), 10);
  CRect text = client;
  text.top = pictureHeight + 20;
  dc.SetBkMode(TRANSPARENT);
  dc.DrawText(VersionText(), &text, DT_CENTER);
}
