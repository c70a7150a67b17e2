// The program's main window: the full-screen home screen (title bar, 3 x 3 icons, bottom bar),
// host of the splash and of the shared ticker window, and the home of the navigator, which
// runs the pending action when WM_NAVIGATE arrives. CQuillaApp::InitInstance runs it modally,
// with no parent, for the whole life of the program.
#pragma once

#include "core/action.h"
#include "core/command_ids.h"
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
// Hands a web address (IsBrowserUrl) to the device's browser; false, opening nothing, for any
// other text.
bool OpenInBrowser(const CString& url);
// A home command: a home icon or a bottom-bar button (or both) and the action it starts.
struct CommandParam {
  const char* name;   // null: no more parameters
  const char* value;  // null: the variable of the name, read when the action is made
};
struct Command {
  int ids[2];  // the commands that start it; -1: none
  const char* code;
  const char* label;
  CommandParam params[4];
};
// The home command of a command id; null for an id that starts none.
const Command* CommandFor(int id);
// The action of a home command (the caller owns it).
CAction* MakeCommandAction(const Command& command);
}  // namespace home

// Rules of the navigator, without a window.
namespace nav {
// The form that shows a page, by the page's type.
enum class PageForm {
  Redirect,   // type 0: no form, the page's first action runs at once
  Custom,     // CCustomForm: every type without a form of its own, and local pages
  KLine,      // 4: CHCustomForm
  Intraday,   // 5: CHCustomForm2
  Table,      // 6, 17: CTableForm
  Article,    // 12: CDlgInfoDetail
  FundChart,  // 14, 15: CJJCustomForm
  Image,      // 18: CImageForm
};
PageForm FormForPageType(int pageType);
// Whether a shown page of this type goes into the history (fund charts and redirect pages do
// not; PushHistoryPage itself leaves out "_SELF" pages).
BOOL IsRecordedPageType(int pageType);
// The codes that only the navigator carries out: the empty code (home), "START", "000000",
// "reset", "QUOTE", "about", "openBrowser" and every code beginning with "CFG".
BOOL IsNavigatorCode(const CUtf8String& code);
// Redirect pages that follow one another are followed this many times; the next one ends the
// chain on the home screen.
constexpr int kRedirectHopLimit = 10;
}  // namespace nav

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

  // The navigator. OnNavigate handles WM_NAVIGATE: it runs a copy of m_pPendingAction (its
  // empty parameters filled from the variable store first) with Navigate, which carries out one
  // action: a code of its own, or a page shown in the form for its type. The caller of Navigate
  // keeps the action.
  void OnNavigate();
  void Navigate(CAction* action);
  // The page for an action that no form fetched: the cache, else the network, else the
  // network-error page. A page whose buffer type is 0 or 2 belongs to the page cache.
  CPage* GetResponse(CAction* action);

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
  int m_nRedirectHops = 0;  // redirect pages followed in a row
  unsigned m_penDownIcons = 0;    // bit i: the pen went down on icon i
  BOOL m_bNavigating = FALSE;     // a navigation (or the quick entry of the top bar) runs
  BOOL m_bNavigateWaiting = FALSE;  // a WM_NAVIGATE came while it ran

 protected:
  // The modal steps of the navigator (tests put their own in place).
  // Shows the page in a form of the kind on the heap for one modal run with the page manager;
  // hands back a copy of the form's next action (null for none) and the page it fetched for it.
  virtual void RunPageForm(nav::PageForm form, CPage* page, CAction** nextAction, CPage** nextPage);
  // Runs the quick-entry dialog for "QUOTE"; its result action, taken over, or null.
  virtual CAction* RunQuickEntry();
  // Runs the about box with no parent.
  virtual void RunAboutBox();

  BOOL OnInitDialog() override;
  void OnOK() override;
  // Escape (the dialog manager's IDCANCEL) asks whether to leave, as the exit button does.
  void OnCancel() override;
  // A close request from the system ends the program at once: a fetch under way gives up.
  void OnClose();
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
  void SetPendingAction(CAction* action);
  // Navigate's display of the page it has in hand (the navigator's or the cache's), after
  // redirectHops redirect pages in a row.
  void ShowPage(CPage* page, int redirectHops);
  // Takes over what a closed form hands back: its next action (a copy) and the page fetched for
  // it; a page without an action, or one left over from before, is released.
  void TakeHandBack(CAction* next, CPage* fetched);
  // Deletes a page unless the page cache holds it.
  static void ReleasePage(CPage* page);
};
