// The program's main window: the full-screen home screen (title bar, 3 x 3 icons, bottom bar),
// host of the splash and of the shared ticker window, and the home of the navigator, which
// runs the pending action when WM_NAVIGATE arrives. CQuillaApp::InitInstance runs it modally,
// with no parent, for the whole life of the program.
#pragma once

#include "core/action.h"
#include "core/page.h"
#include "core/utf8_string.h"
#include "platform/afx.h"
#include "shell/page_manager.h"
#include "shell/startup_dialog.h"

// Posted by the main dialog to itself: run m_pPendingAction.
constexpr UINT WM_NAVIGATE = WM_USER + 100;  // 1124

constexpr UINT IDD_MAIN_DIALOG = 150;
constexpr UINT IDI_PROGRAM_ICON = 128;

// Home icon i posts WM_COMMAND ID_HOME_ICON_FIRST + i.
constexpr int ID_HOME_ICON_FIRST = 6600;
constexpr int ID_NAV_COMMAND_FIRST = 6600;
constexpr int ID_NAV_COMMAND_LAST = 6750;

constexpr UINT_PTR TIMER_LOAD_SKIN = 88;             // every second until the skin is loaded
constexpr UINT_PTR TIMER_QUEUE_VERSION_CHECK = 99;   // once, 100 ms after start
constexpr UINT_PTR TIMER_POLL_VERSION = 100;         // every 30 s until the answer is there

// The client version sent with every request ("CVER").
extern const char* const QUILLA_CLIENT_VERSION;  // "W2.32.10500.110315.11800"

// Rules of the home screen, without a window.
namespace home {
// The "AK" value for the number of text rows that fit between the bars.
CUtf8String AkValue(int textRows);
// The row count behind "AK": (clientBottom - 2 * bottomBar - (clientTop + titleBar + line)) / line.
int TextRows(const RECT& client, int titleBarHeight, int bottomBarHeight, int lineHeight);
// The icon an arrow key moves the selection to (keys other than the four arrows: unchanged).
int NextIcon(int icon, UINT key);
// Icon i's rectangle for icons of w x h under a title bar of height t in the client rectangle.
RECT IconRect(int index, int iconWidth, int iconHeight, int titleHeight, const RECT& client);
// The user agent from the browser's "CustomBase" text: an empty one gives "QuillaPPC w*h".
CString UserAgentFor(const CString& customBase, int screenWidth, int screenHeight);
// The four elements of a version-check answer (a missing element reads as empty).
struct VersionAnswer {
  CUtf8String need;
  CUtf8String url;
  CUtf8String text;
  CUtf8String post;
};
VersionAnswer ParseVersionAnswer(const CUtf8String& answer);
// The "CheckVersion?" request URL on the current server.
CUtf8String VersionCheckUrl();
// Whether the upgrade address may be handed to the browser: only http:// and https:// ones.
bool IsBrowserUrl(const CString& url);
}  // namespace home

class CQuillaMainDialog : public CDialog {
  DECLARE_DYNAMIC(CQuillaMainDialog)

 public:
  CQuillaMainDialog();
  ~CQuillaMainDialog() override;

  BOOL PreTranslateMessage(MSG* msg) override;

  RECT GetIconRect(int index);
  static CString GetIconImageName(int index);          // "01.png" ... "09.png"
  static CString GetSelectedIconImageName(int index);  // "001.png" ... "009.png"
  // Paints the whole home screen, double-buffered.
  void DrawBars();
  // Stores "USERAGENT" from the browser's user-agent base when there is one.
  void SetUserAgent();
  // Collects the version-check answer and acts on it.
  void ProcessVersionCheck();

  CPageManager m_pageManager;  // every form gets a pointer to it
  CStartUpDlg m_splash;
  HICON m_hIcon = nullptr;
  BOOL m_bInitDone = FALSE;
  int m_nScreenWidth = 0;
  int m_nTitleBarHeight = 0;
  int m_nTitleBarWidth = 0;
  int m_nBottomBarHeight = 0;
  int m_nBottomBarWidth = 0;
  CAction* m_pPendingAction = nullptr;  // owned; run by the navigator on WM_NAVIGATE
  CPage* m_pNextPage = nullptr;         // the page handed over with it
  int m_nSelectedIcon = 0;
  BYTE m_bVersionCheckQueued = 0;
  BYTE m_bShowBack = 0;
  BYTE m_bImagesLoaded = 0;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnActivate(UINT state, CWnd* other, BOOL minimized);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnTimer(UINT_PTR id);
  void OnNavCommand(UINT id);
  DECLARE_MESSAGE_MAP()

 private:
  void ApplyFullScreen();
  void SetPendingAction(CAction* action);
};
