// CHotKDlg: the quick-entry screen, the one instance of which belongs to the application object.
// Every opener sets the mode, its own window as the calling window and (page forms) the
// security code before DoModal, and takes over the action it leaves in m_pResult.
//
// The user types a security code, a short hot key or a command code on an on-screen keypad (a
// digit layout and a letter layout); the dialog turns the entry into one CAction and never
// fetches a page itself. The hot-key list comes from the server ("HotK") once and, like the
// keypad layout, survives from one opening to the next.
#pragma once

#include "core/action.h"
#include "core/page.h"
#include "core/utf8_string.h"
#include "platform/afx.h"

constexpr UINT IDD_HOTK_DIALOG = 156;
constexpr UINT IDC_HOTK_CODE = 1011;    // the edit control of the code
constexpr UINT IDC_HOTK_PROMPT = 1012;  // the text beside it

constexpr int HOTK_CODE_LIMIT = 6;  // characters of the code

// The keypad layouts.
constexpr int HOTK_DIGIT_KEYPAD = 0;   // 24 keys, 6 rows of 4
constexpr int HOTK_LETTER_KEYPAD = 1;  // 48 keys
constexpr int HOTK_DIGIT_KEY_COUNT = 24;
constexpr int HOTK_LETTER_KEY_COUNT = 48;

// The prompt texts of the dialog.
extern const char16_t* const HOTK_PROMPT_ENTER;  // "请输入股票信息!"
extern const char16_t* const HOTK_PROMPT_EMPTY;  // "输入不能为空!"

// Keys of the current layout: their count (0 for an unknown layout), their label (empty outside
// the layout) and whether they type their label into the edit control.
int HotKeyCount(int layout);
CString HotKeyLabel(int layout, int key);
BOOL IsHotTypingKey(int layout, int key);

// The rectangle of a key in client coordinates: client is the client rectangle, titleBar and
// bottomBar the bar heights, editHeight the height of the code's edit control.
RECT HotKeyRect(int layout, int key, const RECT& client, int titleBar, int bottomBar, int editHeight);

// The action of a command key with the edit text (not empty for the keys that need one);
// NULL for "拼", "数", "确定", "取消", typing keys and unknown labels.
CAction* BuildHotCommandKeyAction(const CString& label, const CString& text);
// Whether the command key needs a non-empty edit text.
BOOL HotCommandKeyNeedsText(const CString& label);

// The action of a bar command (6600-6750) and how the dialog ends: IDOK, IDCANCEL or 0 (it
// stays open). NULL for commands without an action.
CAction* BuildHotNavAction(UINT id, int* endResult);

class CHotKDlg : public CDialog {
 public:
  explicit CHotKDlg(CWnd* parent = nullptr);
  ~CHotKDlg() override;

  // The prompt for an edit text (the lookup behind OnEnChangeCode).
  CString LookUpPrompt(const CString& text) const;
  // The action OnOK builds for a non-empty edit text (NULL: the dialog ends with none).
  CAction* BuildEntryAction(const CString& text) const;
  // Takes a "HotK" reply body: the first page of a type "1" package becomes the hot-key page
  // and fills the two lists. Nothing happens once a page is there.
  void ReadHotKeyReply(const CUtf8String& body);
  // "http://" + the current server + "/K9/HotK".
  static CString HotKeyRequestUrl();

  // The key rectangle of the current layout, from the last layout's client rectangle.
  RECT GetKeyRect(int key) const;
  // Handles a key of the current layout as a tap on it does.
  void OnKeyPressed(int key);
  // The bar commands 6600-6750.
  void OnNavCommand(UINT id);
  // Paints the bars into a back buffer of the whole window and copies it to the window.
  void DrawBars();

  BOOL PreTranslateMessage(MSG* msg) override;

  // State, in the order the object keeps it.
  CString m_strPrompt;           // text of control 1012
  CEdit m_editCode;              // control 1011, limited to 6 characters
  int m_pressedKey = -1;         // keypad key shown pressed, -1 for none
  BOOL m_hotKeysLoaded = FALSE;  // a "HotK" reply has produced the hot-key page
  CPage* m_pHotKeyPage = nullptr;  // owned
  CStringList m_hotKeyNames;     // labels of hot keys carrying their own security code
  CStringList m_commandList;     // the two built-in commands, then hot keys without a code
  CAction* m_pResult = nullptr;     // the action built by this opening, NULL when none
  int m_mode = 0;                   // 0 no chart, 1 intraday chart, 2 daily K-line chart
  CUtf8String m_curCode;            // the security code the opener shows
  BOOL m_layoutDone = FALSE;     // from the end of the first initialisation on
  int m_screenWidth = 0;         // SM_CXSCREEN at the last layout
  RECT m_clientRect = {0, 0, 0, 0};
  int m_keypadLayout = HOTK_DIGIT_KEYPAD;  // changed only by "拼" and "数"
  CWnd* m_pCallingForm = nullptr;   // the window that opened the dialog
  int m_titleBarHeight = 0;      // "top0.png"
  int m_bottomBarHeight = 0;     // "btbg.png"
  int m_bottomImageWidth = 0;
  int m_titleImageWidth = 0;
  BYTE m_showBack = 0;           // the history was not empty at the last bar painting

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnEnChangeCode();
  void OnDownloadDone();
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnSize(UINT type, int cx, int cy);
  void OnActivate(UINT state, CWnd* other, BOOL minimized);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void ReadBarSizes();
  int EditHeight() const;
  int TitleCharCount(CDC* dc) const;
  void InvertKey(int key);
  void SetResult(CAction* action);
  // Ends the dialog with IDOK or IDCANCEL, the ticker given back first.
  void End(int result);
  void GiveTickerBack();

  CString m_strHotKeyUrl;  // the URL of this window's "HotK" request
};
