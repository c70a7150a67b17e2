// CPageForm: the frame and routines every page form shares. A page form is a full-screen modal
// dialog that shows one page: title bar, bottom bar with the home button, an action-button bar
// with a "更多" popup for the actions that do not fit, and every action the user starts ends in
// one run step: the page manager is asked for the page, a "USERCANCEL" answer keeps the form
// open, anything else closes it with IDCANCEL and the navigator takes over m_pPendingAction
// (copied) and m_pNextPage.
//
// The forms differ in small ways; those are the fields of FormOptions, set by each form class
// in its constructor, and a few virtual hooks.
#pragma once

#include "core/action.h"
#include "core/page.h"
#include "core/utf8_string.h"
#include "forms/form_host.h"
#include "forms/form_rules.h"
#include "forms/full_screen.h"
#include "platform/afx.h"

class CMyListCtrl;

constexpr UINT ID_MORE = 32776;
constexpr int ID_ACTION_FIRST = 5000;
constexpr int ID_ACTION_LAST = 5500;
constexpr int ID_LINK_LIST = 5500;
constexpr int ID_LINK_LAST = 6000;

// What one form class does differently in the shared routines.
struct FormOptions {
  // Bottom bar, favourites (6650): the label and whether "_QXR" leads the parameters.
  CUtf8String favouritesLabel = CUtf8String("osecu");
  bool favouritesQxrParam = true;
  bool tradingLogonParam = true;       // 6652: "_logon" leads the parameters
  bool marketDefaultPageParam = true;  // 6653: "_DefaultPage" leads the parameters
  // Quick entry (6701): the dialog's mode; whether its m_curCode takes the page URL's
  // "SecuCode"; whether an empty "SecuCode" of the result takes the form's security code.
  int quickEntryMode = 0;
  bool quickEntrySetsCode = true;
  bool quickEntryFillsCode = false;
  // The "USERCANCEL" rule of the run step (a cancelled wait strip keeps the form open).
  bool userCancelKeepsForm = true;
  // DrawBars: the whole title in a rectangle as wide as its text, instead of the title cut to
  // GetTitleCharCount() characters in 300 pixels.
  bool barTitleWhole = false;
  // DrawBars: the title's rectangle is half the window's width instead of 300 pixels; the title
  // is cut as usual, or with barTitleUncut shown whole.
  bool barTitleHalfWidth = false;
  bool barTitleUncut = false;
};

class CPageForm : public CDialog {
  DECLARE_DYNAMIC(CPageForm)

 public:
  CPageForm(UINT templateId, CWnd* parent);
  ~CPageForm() override;

  // The form frame. m_pPage and m_pPageManager are set by the navigator before DoModal; after
  // it the navigator copies m_pPendingAction and takes over m_pNextPage.
  CPage* m_pPage = nullptr;
  CPageSource* m_pPageManager = nullptr;
  CAction* m_pPendingAction = nullptr;  // owned
  CPage* m_pNextPage = nullptr;         // handed to the navigator

  CButton** m_actionButtons = nullptr;  // m_actionButtonCount buttons, owned
  int m_actionButtonCount = 0;
  CButton* m_pMoreButton = nullptr;     // "更多", id ID_MORE; null when every action has a button
  CMenu m_moreMenu;                     // the actions without a button
  int m_buttonBarHeight = 20;
  int m_titleBarHeight = 0;
  int m_titleImageWidth = 0;
  int m_bottomBarHeight = 0;
  int m_bottomImageWidth = 0;
  int m_clientHeightPortrait = 0;
  int m_clientHeightLandscape = 0;
  int m_screenWidth = 0;
  int m_halfTextHeight = 7;
  BOOL m_showBack = FALSE;

  FormOptions m_options;

  // Reads m_pPage before the form is shown; FALSE when the form cannot show it.
  virtual BOOL AcceptPage() { return TRUE; }
  // The run step for m_pPendingAction: empty parameters from the variable store, the page
  // manager's page into m_pNextPage, then the form ends with IDCANCEL, except after a
  // "USERCANCEL" page, which is deleted while the form stays. TRUE when the form ends.
  BOOL RunPendingAction();
  // The client height for the current orientation.
  int CurrentClientHeight() const;

  // The routines (also driven directly by tests).
  void OnNavCommand(UINT id);
  void OnButtonCommand(UINT id);
  void OnMoreButton();
  void BuildButtonBar();
  // Paints the bars through a memory DC of the window's size onto the DC.
  void DrawBars(CDC* dc);
  // The bars of a window of width x height into a DC of that size; the rest of it black.
  void PaintBars(CDC* memory, int width, int height);
  int GetTitleCharCount();
  // Completes an action with what the page and its controls hold; the base adds the page's
  // variables.
  virtual void AddFormInput(CAction* action);
  // The action built for a bar command, or null for an id that builds none (6701 excluded).
  CAction* MakeNavAction(UINT id) const;

 protected:
  // Hooks of the form classes.
  virtual void BeforeQuickEntry() {}
  // After the quick-entry dialog and the run step of its action, if any: formEnds tells whether
  // the form is closing.
  virtual void AfterQuickEntry(BOOL /*formEnds*/) {}
  // What a form draws over its bars before they reach the window (the memory DC of DrawBars).
  virtual void DrawOverBars(CDC* /*memory*/) {}
  // The form's security code for the quick entry's "SecuCode" filling.
  virtual CUtf8String SecurityCode() const { return CUtf8String(); }
  // The y at which the action-button bar ends above the bottom bar: the client height in use.
  virtual int ButtonBarBottom() const { return CurrentClientHeight(); }
  // A page action index the button routine does not take (e.g. ids of the form's own
  // controls): TRUE when handled.
  virtual BOOL OnOtherButtonCommand(UINT /*id*/) { return FALSE; }

  // Gives the ticker back to the application's main window (or none).
  void ReleaseTicker();
  // Takes the ticker window as the form's child.
  void TakeTicker();
  // Destroys the action buttons and the "更多" button.
  void DestroyActionButtons();
  // Reads the bar metrics from the skin images.
  void MeasureBars();

  // The shell's menu bar hidden and the form full screen (forms/full_screen.h).
  void HideShellBars() { ::HideShellBars(m_hWnd); }
  // The form over the whole screen, the shell's bars hidden, with the "cancel" done button.
  void CoverScreen();
  void OnActivateShared(UINT state, CWnd* other, BOOL minimized);

  DECLARE_MESSAGE_MAP()
};
