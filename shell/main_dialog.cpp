// The main dialog: the home screen, its start-up work (request variables, splash, ticker, skin,
// version check) and the home commands that hand the navigator its next action.
#include "shell/main_dialog.h"

#include <algorithm>

#include "core/command_ids.h"
#include "core/download_queue.h"
#include "core/globals.h"
#include "core/history.h"
#include "core/skin.h"
#include "core/tilde_codec.h"
#include "core/variable_store.h"
#include "forms/full_screen.h"
#include "forms/text_scroll.h"
#include "platform/gdi/memory_dc.h"
#include "shell/quilla_app.h"
#include "shell/upgrade_dialog.h"

const char* const QUILLA_CLIENT_VERSION = "W2.32.10500.110315.11800";

namespace {


// The size of an image file loaded on its own (not through the skin cache).
SIZE ImageFileSize(const CString& path) {
  HBITMAP bitmap = SHLoadImageFile(path.GetString());
  const SIZE size = BitmapSize(bitmap);
  if (bitmap != nullptr) ::DeleteObject(bitmap);
  return size;
}

// The text between the first opening tag and the first closing tag after it; empty when either
// is missing.
CUtf8String Element(const CUtf8String& text, const char* open, const char* close) {
  const int start = text.Find(open);
  if (start < 0) return CUtf8String();
  const int from = start + CUtf8String(open).GetLength();
  const int end = text.Find(close, from);
  if (end < 0) return CUtf8String();
  return text.Substring(from, end);
}

// A value as it comes back from the screen's wide form: CRs dropped, each LF as CR LF.
CUtf8String ThroughWide(const CUtf8String& value) { return CUtf8String::FromWide(value.ToWide()); }

bool StartsWithNoCase(const CString& text, const char16_t* prefix) {
  const int n = static_cast<int>(wcslen(prefix));
  if (text.GetLength() < n) return false;
  for (int i = 0; i < n; ++i) {
    char16_t a = text[i];
    char16_t b = prefix[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
    if (a != b) return false;
  }
  return true;
}

}  // namespace

namespace home {

namespace {

constexpr Command kCommands[] = {
    {{ID_HOME_ICON_FIRST + 0, ID_BOTTOMBAR_FAVOURITES}, "QXR", "自选股", {{"_QXR", ""}, {"T", "1"}, {"_SA", nullptr}}},
    {{ID_HOME_ICON_FIRST + 1, ID_BOTTOMBAR_QUOTES}, "DefaultPage", "行情", {{"_DefaultPage", ""}, {"T", "0"}}},
    {{ID_HOME_ICON_FIRST + 2, -1}, "info_main", "资讯", {{"_info_main", ""}}},
    {{ID_HOME_ICON_FIRST + 3, ID_BOTTOMBAR_TRADING},
     "logon",
     "在线交易",
     {{"_STATIONCODE", nullptr}, {"_ACOUNT1", nullptr}, {"PWD", nullptr}, {"KV", nullptr}}},
    {{ID_HOME_ICON_FIRST + 4, -1}, "MySpace", "我的空间", {{"_MySpace", ""}}},
    {{ID_HOME_ICON_FIRST + 5, -1}, "FundColumns", "基金", {{"_FundColumns", ""}}},
    {{ID_HOME_ICON_FIRST + 6, -1}, "racelist", "模拟炒股", {{"_racelist", ""}}},
    {{ID_HOME_ICON_FIRST + 7, -1}, "Broker", "经纪人", {{"_Broker", ""}}},
    {{ID_HOME_ICON_FIRST + 8, -1}, "CFG_NEWCFG", "系统", {}},
    {{ID_BOTTOMBAR_MARKET, -1}, "QXR", "沪深A", {{"T", "2"}, {"TA", "0"}, {"TB", "910"}, {"PG", "0"}}},
};

}  // namespace

const Command* CommandFor(int id) {
  for (const Command& command : kCommands)
    if (command.ids[0] == id || command.ids[1] == id) return &command;
  return nullptr;
}

CAction* MakeCommandAction(const Command& command) {
  auto* action = new CAction(command.code, command.label);
  for (const CommandParam& param : command.params) {
    if (param.name == nullptr) break;
    action->AddParam(param.name, param.value != nullptr ? CUtf8String(param.value) : GetVar(param.name));
  }
  return action;
}

CUtf8String AkValue(int textRows) {
  char digit;
  if (textRows <= 4) {
    digit = '5';
  } else if (textRows <= 9) {
    digit = static_cast<char>('0' + textRows);
  } else if (textRows <= 35) {
    digit = static_cast<char>('A' + (textRows - 10));
  } else {
    // The digits end at 'z' (61 rows); a taller screen sends the largest one.
    digit = static_cast<char>('a' + (std::min(textRows, 61) - 36));
  }
  return CUtf8String("093") + CUtf8String(digit) + CUtf8String("ABV");
}

int TextRows(const RECT& client, int titleBarHeight, int bottomBarHeight, int lineHeight) {
  if (lineHeight <= 0) return 0;
  return (client.bottom - 2 * bottomBarHeight - (client.top + titleBarHeight + lineHeight)) / lineHeight;
}

int NextIcon(int icon, UINT key) {
  switch (key) {
    case VK_LEFT:
      return icon - 1 < 0 ? 8 : icon - 1;
    case VK_RIGHT:
      return icon + 1 > 8 ? 0 : icon + 1;
    case VK_DOWN:
      if (icon == 6) return 1;
      if (icon == 7) return 2;
      if (icon == 8) return 0;
      return icon + 3;
    case VK_UP:
      if (icon == 0) return 8;
      if (icon == 1) return 6;
      if (icon == 2) return 7;
      return icon - 3;
    default:
      return icon;
  }
}

RECT IconRect(int index, int iconWidth, int iconHeight, int titleHeight, const RECT& client) {
  RECT r;
  if (index < 0 || index > 8) {
    const int v = titleHeight + iconHeight;
    ::SetRect(&r, v, v, v, v);
    return r;
  }
  const int gx = (client.right - client.left - 3 * iconWidth) / 4;
  const int gy = (client.bottom - client.top - 3 * titleHeight - 3 * iconHeight) / 4;
  const int row = index / 3;
  const int column = index - 3 * row;
  r.left = gx + column * (iconWidth + gx);
  r.top = titleHeight + gy + row * (iconHeight + gy);
  r.right = r.left + iconWidth;
  r.bottom = r.top + iconHeight;
  return r;
}

CString UserAgentFor(const CString& customBase, int screenWidth, int screenHeight) {
  if (!customBase.IsEmpty()) return customBase;
  CString text;
  text.Format(u"QuillaPPC %d*%d", screenWidth, screenHeight);
  return text;
}

VersionAnswer ParseVersionAnswer(const CUtf8String& answer) {
  VersionAnswer a;
  a.need = Element(answer, "<need>", "</need>");
  a.url = Element(answer, "<url>", "</url>");
  a.text = Element(answer, "<text>", "</text>");
  a.post = Element(answer, "<post>", "</post>");
  return a;
}

CUtf8String VersionCheckUrl() { return CUtf8String("http://") + GetCurrentServer() + CUtf8String("/K9/CheckVersion?"); }

bool IsBrowserUrl(const CString& url) { return StartsWithNoCase(url, u"http://") || StartsWithNoCase(url, u"https://"); }

bool OpenInBrowser(const CString& url) {
  if (!IsBrowserUrl(url)) return false;
  SHELLEXECUTEINFO info{};
  info.cbSize = kShellExecuteInfoDeviceSize;
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOCLOSEPROCESS;
  info.hwnd = nullptr;
  info.lpVerb = u"Open";
  info.lpFile = url.GetString();
  info.lpParameters = nullptr;
  info.lpDirectory = nullptr;
  info.nShow = SW_SHOW;
  ::ShellExecuteEx(&info);
  return true;
}

}  // namespace home

IMPLEMENT_DYNAMIC(CQuillaMainDialog, CDialog)

BEGIN_MESSAGE_MAP(CQuillaMainDialog, CDialog)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_COMMAND_RANGE(ID_NAV_COMMAND_FIRST, ID_NAV_COMMAND_LAST, &CQuillaMainDialog::OnNavCommand)
  ON_WM_ERASEBKGND()
  ON_WM_ACTIVATE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CQuillaMainDialog::CQuillaMainDialog() : CDialog(IDD_MAIN_DIALOG, nullptr) {
  m_hIcon = ::LoadIcon(nullptr, MAKEINTRESOURCE(IDI_PROGRAM_ICON));
}

CQuillaMainDialog::~CQuillaMainDialog() {
  if (g_ticker.m_hWnd != nullptr) g_ticker.DestroyWindow();
  if (m_splash.m_hWnd != nullptr) m_splash.DestroyWindow();
  ClearSkinImages();
  delete m_pPendingAction;
  m_pPendingAction = nullptr;
  // m_pNextPage is the navigator's to take over or free: it may already belong to the cache.
}

BOOL CQuillaMainDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(u"Taviro");
  SetTimer(TIMER_LOAD_SKIN, 1000);

  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

  HideShellBars(m_hWnd);
  MoveWindow(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), TRUE);
  m_nScreenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

  SetUserAgent();

  CRect client;
  GetClientRect(&client);
  SetVar("DISW", CUtf8String::FromInt(client.right));
  SetVar("DISH", CUtf8String::FromInt(client.bottom));
  SetVar("CVER", QUILLA_CLIENT_VERSION);
  SetVar("OSTYPE", "PPC5");

  int lineHeight = 2;
  if (CDC* dc = GetDC()) {
    CRect measure(0, 0, 0, 0);
    dc->DrawText(CString(u"测试数据W"), &measure, DT_CALCRECT | DT_SINGLELINE);
    lineHeight = measure.Height() + 2;
    ReleaseDC(dc);
  }

  m_splash.m_pOwner = this;
  if (m_splash.Create(IDD_STARTUP, this)) m_splash.ShowWindow(SW_SHOW);

  const BOOL big = theApp.m_bBigScreen;
  const SIZE title = ImageFileSize(theApp.m_strImageFolder + (big ? u"BIG_top0.png" : u"top0.png"));
  m_nTitleBarHeight = title.cy;
  m_nTitleBarWidth = title.cx;
  const SIZE bottom = ImageFileSize(theApp.m_strImageFolder + (big ? u"BIG_btbg.png" : u"btbg.png"));
  m_nBottomBarHeight = bottom.cy;
  m_nBottomBarWidth = bottom.cx;

  SetVar("AK", home::AkValue(home::TextRows(client, m_nTitleBarHeight, m_nBottomBarHeight, lineHeight)));
  SetVar("KN", CUtf8String::FromInt(std::max(client.right, client.bottom) / 4 + 20));

  if (g_ticker.m_hWnd == nullptr && g_ticker.Create(IDD_TEXTSCROLL, this)) g_ticker.SetPosition();

  m_bInitDone = TRUE;
  SetTimer(TIMER_QUEUE_VERSION_CHECK, 100);
  if (g_versionCheckReply.IsEmpty()) SetTimer(TIMER_POLL_VERSION, 30000);
  return TRUE;
}

void CQuillaMainDialog::SetUserAgent() {
  HKEY key = nullptr;
  if (::RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Security\\Internet Explorer\\User Agent", 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return;
  }
  char16_t buffer[256 + 1] = {};  // 512 bytes for the value, and room for a terminator
  DWORD size = 512;
  DWORD type = 0;
  const LONG result =
      ::RegQueryValueEx(key, u"CustomBase", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
  ::RegCloseKey(key);
  if (result != ERROR_SUCCESS) return;
  const CString agent = home::UserAgentFor(CString(buffer), ::GetSystemMetrics(SM_CXSCREEN),
                                           ::GetSystemMetrics(SM_CYSCREEN));
  SetVar("USERAGENT", CUtf8String::FromWide(agent));
}

void CQuillaMainDialog::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  if (!m_bInitDone || ::GetSystemMetrics(SM_CXSCREEN) == m_nScreenWidth) return;
  HideShellBars(m_hWnd);
  m_nScreenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  if (g_ticker.m_hWnd != nullptr) g_ticker.SetPosition();
}

void CQuillaMainDialog::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CDialog::OnActivate(state, other, minimized);
  // A pen that went down here while another window took over comes up there.
  if (state == WA_INACTIVE) m_penDownIcons = 0;
  HideShellBars(m_hWnd);
}

void CQuillaMainDialog::OnTimer(UINT_PTR id) {
  switch (id) {
    case TIMER_LOAD_SKIN:
      m_bImagesLoaded = LoadSkinImages(theApp.m_strImageFolder) ? 1 : 0;
      if (m_bImagesLoaded) {
        m_splash.m_ownerReady = TRUE;
        KillTimer(TIMER_LOAD_SKIN);
      }
      break;
    case TIMER_QUEUE_VERSION_CHECK:
      if (m_bVersionCheckQueued == 0) {
        QueueDownload(m_hWnd, home::VersionCheckUrl().ToWide(), DOWNLOAD_FOREGROUND);
        m_bVersionCheckQueued = 1;
        KillTimer(TIMER_QUEUE_VERSION_CHECK);
      }
      break;
    case TIMER_POLL_VERSION:
      if (g_versionCheckReply.IsEmpty()) {
        ProcessVersionCheck();
      } else {
        KillTimer(TIMER_POLL_VERSION);
      }
      break;
    default:
      break;
  }
  CDialog::OnTimer(id);
}

void CQuillaMainDialog::ProcessVersionCheck() {
  g_versionCheckReply = GetDownloadResult(m_hWnd, home::VersionCheckUrl().ToWide());
  if (g_versionCheckReply.IsEmpty()) return;

  const home::VersionAnswer answer = home::ParseVersionAnswer(g_versionCheckReply);
  SetVar("bVerRefresh", ThroughWide(answer.need));
  SetVar("UrlVerRefresh", ThroughWide(answer.url));
  if (!answer.post.IsEmpty()) SetVar("_STARTUP", TildeDecode(answer.post));

  if (GetVar("bVerRefresh") != CUtf8String("true")) return;
  CArbiterRefreshDlg prompt;
  prompt.m_strDetail = TildeDecode(answer.text).ToWide();
  KillTimer(TIMER_POLL_VERSION);
  if (prompt.DoModal() != IDOK) return;
  // Only a web address goes to the browser: the answer must not start programs or open files.
  home::OpenInBrowser(GetVar("UrlVerRefresh").ToWide());
}

CString CQuillaMainDialog::GetIconImageName(int index) {
  CString name;
  name.Format(u"%.2d.png", index + 1);
  return name;
}

CString CQuillaMainDialog::GetSelectedIconImageName(int index) {
  CString name;
  name.Format(u"%.3d.png", index + 1);
  return name;
}

RECT CQuillaMainDialog::GetIconRect(int index) {
  const SIZE icon = BitmapSize(GetSkinImage(u"01.png"));
  const SIZE title = BitmapSize(GetSkinImage(u"top0.png"));
  CRect client;
  GetClientRect(&client);
  return home::IconRect(index, icon.cx, icon.cy, title.cy, client);
}

void CQuillaMainDialog::DrawBars() {
  CRect window;
  GetWindowRect(&window);
  const int width = window.Width();
  const int height = window.Height();
  CClientDC dc(this);
  CMemoryDC memory(&dc, width, height);
  if (!memory.IsOpen()) return;
  memory.FillSolidRect(0, 0, width, height, RGB(0, 0, 0));

  HBITMAP top = GetSkinImage(u"top0.png");
  const SIZE topSize = BitmapSize(top);
  CopyImage(&memory, top, 0, 0);
  m_nTitleBarHeight = topSize.cy;
  m_nTitleBarWidth = topSize.cx;
  StretchImage(&memory, GetSkinImage(u"bt1px.png"), m_nTitleBarWidth, 0, width, m_nTitleBarHeight);

  HBITMAP bottom = GetSkinImage(u"btbg.png");
  const SIZE bottomSize = BitmapSize(bottom);
  CopyImage(&memory, bottom, 0, height - bottomSize.cy);
  m_nBottomBarHeight = bottomSize.cy;
  m_nBottomBarWidth = bottomSize.cx;
  StretchImage(&memory, GetSkinImage(u"btbg1px.png"), m_nBottomBarWidth, height - m_nBottomBarHeight, width,
               m_nBottomBarHeight);

  HBITMAP watermark = GetSkinImage(u"zorvWaterMark.png");
  const SIZE markSize = BitmapSize(watermark);
  KeyedImage(&memory, watermark, (width - markSize.cx) / 2, (height - markSize.cy) / 2, RGB(255, 255, 255));

  memory.SetTextColor(RGB(255, 255, 255));
  memory.SetBkMode(TRANSPARENT);
  CRect titleRect(0, 0, 100, m_nTitleBarHeight);
  memory.DrawText(CString(u"Taviro"), &titleRect, DT_SINGLELINE | DT_VCENTER);

  for (int i = 0; i < 9; ++i) {
    const CString name = i == m_nSelectedIcon ? GetSelectedIconImageName(i) : GetIconImageName(i);
    const RECT r = GetIconRect(i);
    KeyedImage(&memory, GetSkinImage(name), r.left, r.top, RGB(0, 0, 0));
  }

  m_bShowBack = g_history.GetCount() >= 1 ? 1 : 0;
  DrawTopButtons(this, &memory, m_nTitleBarWidth, m_nTitleBarHeight, m_bShowBack, TRUE);
  DrawHomeButton(this, &memory);
  DrawBottomButtons(this, &memory, m_nBottomBarHeight);

  memory.CopyTo(&dc, 0, 0);
}

BOOL CQuillaMainDialog::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, RGB(0, 0, 0));
  return TRUE;
}

void CQuillaMainDialog::OnPaint() {
  CPaintDC dc(this);
  DrawBars();
}

void CQuillaMainDialog::OnLButtonDown(UINT flags, CPoint point) {
  m_penDownIcons = 0;
  for (int i = 0; i < 9; ++i) {
    const RECT r = GetIconRect(i);
    if (::PtInRect(&r, point)) {
      m_nSelectedIcon = i;
      m_penDownIcons |= 1u << i;
      DrawBars();
    }
  }
  HitTestButtonBars(this, point.x, point.y, m_bShowBack, TRUE);
  CDialog::OnLButtonDown(flags, point);
}

void CQuillaMainDialog::OnLButtonUp(UINT flags, CPoint point) {
  // An icon acts only when the pen went down on it here: a pen-up whose pen-down ended another
  // window (a key of the quick-entry dialog) is not a tap on the home screen.
  const unsigned downIcons = m_penDownIcons;
  m_penDownIcons = 0;
  for (int i = 0; i < 9; ++i) {
    const RECT r = GetIconRect(i);
    if ((downIcons & (1u << i)) != 0 && ::PtInRect(&r, point))
      PostMessage(WM_COMMAND, static_cast<WPARAM>(ID_HOME_ICON_FIRST + i), 0);
  }
  HitTestButtonBars(this, point.x, point.y, m_bShowBack, FALSE);
  CDialog::OnLButtonUp(flags, point);
}

void CQuillaMainDialog::OnOK() { PostMessage(WM_COMMAND, static_cast<WPARAM>(ID_HOME_ICON_FIRST + m_nSelectedIcon), 0); }

void CQuillaMainDialog::OnCancel() { OnNavCommand(ID_TOPBAR_EXIT); }

void CQuillaMainDialog::OnClose() {
  m_pageManager.EndFetching();
  CDialog::OnCancel();
}

BOOL CQuillaMainDialog::PreTranslateMessage(MSG* msg) {
  if (msg->hwnd == m_hWnd) {
    if (msg->message == WM_NAVIGATE) {
      OnNavigate();  // never dispatched
      return TRUE;
    }
    if (msg->message == WM_SPLASH_DONE) {
      if (m_splash.m_hWnd != nullptr && m_bImagesLoaded) m_splash.DestroyWindow();
      return TRUE;  // otherwise dropped: the splash asks again
    }
  }
  if (msg->message == WM_KEYDOWN && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
    const UINT key = static_cast<UINT>(msg->wParam);
    if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
      m_nSelectedIcon = home::NextIcon(m_nSelectedIcon, key);
      DrawBars();
      return TRUE;
    }
  }
  return CDialog::PreTranslateMessage(msg);
}

void CQuillaMainDialog::SetPendingAction(CAction* action) {
  if (m_pPendingAction != action) delete m_pPendingAction;
  m_pPendingAction = action;
  PostMessage(WM_NAVIGATE, 0, 0);
}

void CQuillaMainDialog::OnNavCommand(UINT id) {
  delete m_pPendingAction;
  m_pPendingAction = nullptr;

  // The home commands: "START" goes into the history first, then the action waits for the
  // navigator. An empty parameter is filled from the variable of its name when it runs.
  if (const home::Command* command = home::CommandFor(static_cast<int>(id))) {
    PushHistoryUrl("START");
    SetPendingAction(home::MakeCommandAction(*command));
    return;
  }

  switch (static_cast<int>(id)) {
    case ID_TOPBAR_BACK:
    case ID_HOME_BUTTON: {
      if (g_history.GetCount() == 0) break;
      const CUtf8String url = PopHistory("START");
      // A history of nothing but "START" entries leaves nothing to go back to.
      if (url.IsEmpty()) break;
      auto* a = new CAction(url);
      a->ResolveEmptyParams();
      SetPendingAction(a);
      break;
    }
    case ID_TOPBAR_QUICKENTRY: {
      // Navigations posted before it wait until it has ended (its result replaces them).
      const BOOL outer = m_bNavigating;
      m_bNavigating = TRUE;
      CAction* result = theApp.RunQuickEntry(this, 0, nullptr);  // taken over as it is
      m_bNavigating = outer;
      SetPendingAction(result);
      break;
    }
    case ID_TOPBAR_EXIT:
      SetPendingAction(new CAction("000000", "退出系统"));
      break;
    case ID_TOPBAR_MINIMIZE:
      // The tap on the button ends here: the screen comes back with the button drawn normally.
      g_topButtonDown = -1;
      ShowWindow(SW_MINIMIZE);
      break;
    default:
      break;
  }
}
