// The start-up screen.
#include "shell/startup_dialog.h"

#include "core/download_queue.h"
#include "core/variable_store.h"
#include "shell/main_dialog.h"
#include "shell/quilla_app.h"

const char16_t* const SPLASH_INTRODUCTION =
    u"Taviro提供丰富资讯、实时行情,让您轻松掌握股市；\r\n"
    u"在线交易服务为您提供安全可靠的投资平台；\r\n"
    u"模拟炒股、趣味游戏，赢取更多奖励和积分；\r\n"
    u"投资咨询，为用户提供优质个性服务，是证券公司进行展业和服务的平台；\r\n"
    u"我的空间，全方位实现您个性化服务的窗口；\r\n"
    u"股票快速查询功能，快捷界面输入股票代码、简拼直接查询；\r\n"
    u"基金栏目提供开放式基金行情、资讯及基金工具、投资策略、基金推荐等信息。";

namespace {
constexpr DWORD FULL_SCREEN_FLAGS = SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON;  // 42
constexpr int PROGRESS_STEPS = 30;
constexpr DWORD CLOSE_AFTER_MS = 29999;  // the close is asked once more time than this has passed
}  // namespace

RECT SplashProgressRect(int screenWidth, int screenHeight, bool bigScreen) {
  RECT r;
  if (bigScreen) {
    const int x = (screenWidth - 150) / 2;
    const int y = screenHeight / 2 - 65;
    ::SetRect(&r, x, y, x + 150, y + 7);
  } else {
    const int x = (screenWidth - 116) / 2;
    const int y = screenHeight / 2 - 29;
    ::SetRect(&r, x, y, x + 116, y + 4);
  }
  return r;
}

BEGIN_MESSAGE_MAP(CStartUpDlg, CDialog)
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_ACTIVATE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CStartUpDlg::CStartUpDlg() : CDialog(IDD_STARTUP, nullptr) {}

CStartUpDlg::~CStartUpDlg() { ReleasePicture(); }

void CStartUpDlg::ReleasePicture() {
  if (m_picture != nullptr) ::DeleteObject(m_picture);
  m_picture = nullptr;
  m_pictureLoaded = false;
}

void CStartUpDlg::OnDestroy() {
  // The picture goes with the window.
  ReleasePicture();
  CDialog::OnDestroy();
}

HBITMAP CStartUpDlg::Picture() {
  // Decoded at the first drawing; a missing picture is not looked for again.
  if (!m_pictureLoaded) {
    m_pictureLoaded = true;
    const CString path = theApp.m_strImageFolder + (theApp.m_bBigScreen ? u"BIG_StartUp.png" : u"StartUp.png");
    m_picture = SHLoadImageFile(path.GetString());
  }
  return m_picture;
}

void CStartUpDlg::ApplyFullScreen() {
  if (HWND bar = ::SHFindMenuBar(m_hWnd)) ::ShowWindow(bar, SW_HIDE);
  ::SHFullScreen(m_hWnd, FULL_SCREEN_FLAGS);
}

BOOL CStartUpDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_layoutDone = TRUE;

  // The splash asks for the version check so that it can close as soon as the server answers;
  // the answer itself is the main dialog's to collect.
  QueueDownload(m_hWnd, home::VersionCheckUrl().ToWide(), DOWNLOAD_FOREGROUND);

  ApplyFullScreen();
  MoveWindow(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), TRUE);
  m_screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  m_screenHeight = ::GetSystemMetrics(SM_CYSCREEN);

  m_progress.Create(WS_CHILD | WS_VISIBLE | PBS_SMOOTH,
                    SplashProgressRect(m_screenWidth, m_screenHeight, theApp.m_bBigScreen), this,
                    IDC_SPLASH_PROGRESS);
  m_progress.SetRange(0, PROGRESS_STEPS);
  m_progress.SetPos(0);

  SetTimer(TIMER_SPLASH_PROGRESS, 1000);
  SetTimer(TIMER_SPLASH_SCROLL, 100);
  m_startTick = ::GetTickCount();
  return TRUE;
}

void CStartUpDlg::OnTimer(UINT_PTR id) {
  if (id == TIMER_SPLASH_PROGRESS) {
    // 1 ... 30 (the full bar), then 0.
    int position = m_progress.GetPos() + 1;
    if (position > PROGRESS_STEPS) position = 0;
    m_progress.SetPos(position);
    if (::GetTickCount() - m_startTick > CLOSE_AFTER_MS && m_ownerReady) {
      KillTimer(TIMER_SPLASH_PROGRESS);
      KillTimer(TIMER_SPLASH_SCROLL);
      if (m_pOwner != nullptr) m_pOwner->PostMessage(WM_SPLASH_DONE, 0, 0);
    }
  } else if (id == TIMER_SPLASH_SCROLL) {
    m_scrollOffset -= 3;
    DrawTextBox();
  }
  CDialog::OnTimer(id);
}

BOOL CStartUpDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_DOWNLOAD_DONE && msg->hwnd == m_hWnd) {
    if (m_pOwner != nullptr) m_pOwner->PostMessage(WM_SPLASH_DONE, 0, 0);
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

void CStartUpDlg::OnPaint() {
  CPaintDC dc(this);
  DrawSplash();
}

void CStartUpDlg::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CDialog::OnActivate(state, other, minimized);
  ApplyFullScreen();
}

void CStartUpDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  if (!m_layoutDone || ::GetSystemMetrics(SM_CXSCREEN) == m_screenWidth) return;
  ApplyFullScreen();
  m_screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  m_screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  if (m_progress.m_hWnd != nullptr) {
    const RECT place = SplashProgressRect(m_screenWidth, m_screenHeight, theApp.m_bBigScreen);
    m_progress.MoveWindow(&place);
  }
}

void CStartUpDlg::DrawSplash() {
  CRect client;
  GetClientRect(&client);
  const int width = client.Width();
  const int height = client.Height();
  CDC* dc = GetDC();
  if (dc == nullptr) return;
  CDC screen;
  CBitmap screenBitmap;
  if (!screen.CreateCompatibleDC(dc) || !screenBitmap.CreateCompatibleBitmap(dc, width, height)) {
    ReleaseDC(dc);
    return;
  }
  CBitmap* oldScreen = screen.SelectObject(&screenBitmap);
  screen.FillSolidRect(0, 0, width, height, SPLASH_BACKGROUND);

  // The picture, its bottom edge on the middle line.
  if (HBITMAP picture = Picture()) {
    BITMAP info{};
    ::GetObject(picture, sizeof info, &info);
    HDC source = ::CreateCompatibleDC(screen.GetSafeHdc());
    HGDIOBJ old = ::SelectObject(source, picture);
    ::BitBlt(screen.GetSafeHdc(), (width - info.bmWidth) / 2, height / 2 - info.bmHeight, info.bmWidth, info.bmHeight,
             source, 0, 0, SRCCOPY);
    ::SelectObject(source, old);
    ::DeleteDC(source);
  }

  DrawTextBox(&screen, dc, width, height);

  dc->BitBlt(0, 0, width, height, &screen, 0, 0, SRCCOPY);
  screen.SelectObject(oldScreen);
  ReleaseDC(dc);
}

void CStartUpDlg::DrawTextBox() {
  CRect client;
  GetClientRect(&client);
  CDC* dc = GetDC();
  if (dc == nullptr) return;
  DrawTextBox(dc, dc, client.Width(), client.Height());
  ReleaseDC(dc);
}

void CStartUpDlg::DrawTextBox(CDC* target, CDC* dc, int width, int height) {
  const CUtf8String stored = GetVar("_STARTUP");
  m_strText = stored.IsEmpty() ? CString(SPLASH_INTRODUCTION) : stored.ToWide();

  const CRect box(width / 6, height * 5 / 8, width * 5 / 6, height * 7 / 8);
  CDC boxDc;
  CBitmap boxBitmap;
  if (box.Width() > 0 && box.Height() > 0 && boxDc.CreateCompatibleDC(dc) &&
      boxBitmap.CreateCompatibleBitmap(dc, box.Width(), box.Height())) {
    CRect measure(0, 0, width, 0);
    boxDc.DrawText(m_strText, &measure, DT_CALCRECT | DT_WORDBREAK);
    const int textHeight = measure.Height();
    CBitmap* oldBox = boxDc.SelectObject(&boxBitmap);
    boxDc.FillSolidRect(0, 0, box.Width(), box.Height(), SPLASH_BACKGROUND);
    CPen pen(PS_SOLID, 1, SPLASH_BOX);
    CBrush brush(SPLASH_BOX);
    CPen* oldPen = boxDc.SelectObject(&pen);
    CBrush* oldBrush = boxDc.SelectObject(&brush);
    boxDc.RoundRect(0, 0, box.Width(), box.Height(), 5, 5);
    boxDc.SetBkMode(TRANSPARENT);
    boxDc.SetTextColor(RGB(255, 255, 255));

    const CRect inner(3, 3, box.Width() - 3, box.Height() - 3);
    if (m_scrollOffset < -(inner.Height() + textHeight)) m_scrollOffset = 0;
    CRect textRect(inner.left + 3, inner.bottom + m_scrollOffset, inner.right, inner.bottom);
    boxDc.DrawText(m_strText, &textRect, DT_WORDBREAK);

    boxDc.SelectObject(oldPen);
    boxDc.SelectObject(oldBrush);
    target->BitBlt(box.left, box.top, box.Width(), box.Height(), &boxDc, 0, 0, SRCCOPY);
    boxDc.SelectObject(oldBox);
  }
}
