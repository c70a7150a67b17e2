// CCustomForm: the page form for every page type without a form of its own: list pages (a link
// list of the page's rows), input-form pages (labels, edit fields by type, read-only text boxes
// and the soft keyboard; every page the program builds itself is one), canvas pages, and any
// other type, which shows its title, bars and actions.
//
// The navigator creates it with new, sets m_pPage and m_pPageManager, runs DoModal, then copies
// m_pPendingAction, takes over m_pNextPage and deletes the form.
#pragma once

#include "forms/form_routines.h"
#include "forms/key_child_dialog.h"
#include "platform/afx.h"

class CStaticEx;
class CMyListCtrl;

constexpr UINT IDD_CUSTOM_FORM = 105;
constexpr UINT IDR_CUSTOM_FORM_MENU = 261;
constexpr UINT ID_MENU_CLOSE_KEYBOARD = 32778;  // "关闭输入法"
constexpr UINT ID_MENU_GO_HOME = 32780;         // "返回首页"

constexpr int ID_FORM_EDIT_FIRST = 6000;
constexpr int ID_FORM_EDIT_LAST = 6499;
constexpr int ID_FORM_TEXT_LABEL = 6500;
constexpr int ID_FORM_CAPTION_LABEL = 6501;

// The layout rules of the input-form and list pages, without a window.
namespace customform {
// Merges every run of consecutive text items (itemType 0) of the page into its first item, the
// texts joined by "\n".
void MergeTextItems(CFormPage* page);
// The edit length limit of an input item: itemLen when 1..127, else 20.
int EditLimit(int itemLen);
// The edit style of an input item by its itemTextType.
DWORD EditStyle(int itemTextType);
}  // namespace customform

class CCustomForm : public CPageForm {
  DECLARE_DYNAMIC(CCustomForm)

 public:
  explicit CCustomForm(CWnd* parent = nullptr);
  ~CCustomForm() override;

  // (Re)creates the page's controls, the keyboard's place and the action-button bar.
  void BuildPageControls();
  void DestroyControls();
  // Opens row index of the link list; FALSE when nothing was opened or the form stays.
  BOOL ActivateItem(int index);
  void AddFormInput(CAction* action) override;

  CMyListCtrl* m_pList = nullptr;      // the link list of a list page (id 5500)
  CImageList m_listImages;
  CKeyChildDlg m_keyboard;             // its window exists only with an editable field
  HWND m_hMenuBar = nullptr;           // the form's own menu bar (menu 261)
  BOOL m_menuBarShown = FALSE;         // the menu-bar state
  CPtrArray m_labels;                  // CStaticEx*, owned
  CPtrArray m_inputs;                  // CEdit*, owned: input fields and read-only text boxes
  CPtrArray m_edits;                   // CEdit* of the input fields (controls of m_inputs)
  CArray<int> m_editItems;             // the form item index of each of m_edits
  int m_charWidth = 0;                 // "中"
  int m_digitWidth = 0;                // "0"
  int m_iconWidth = 0;                 // "zxicon.png"
  int m_selectedRow = -1;              // row of the link list tapped last
  BOOL m_initialised = FALSE;

  // The two-click rule of the link list (NM_CLICK) and NM_RETURN.
  void OnLinkClick(UINT id, NMHDR* header, LRESULT* result);
  void OnLinkReturn(NMHDR* header, LRESULT* result);
  LRESULT OnKeyboardToggled(WPARAM wParam, LPARAM lParam);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void BeforeQuickEntry() override;

  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  void OnSize(UINT type, int cx, int cy);
  void OnDestroy();
  void OnTimer(UINT_PTR id);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnActivate(UINT state, CWnd* other, BOOL minimized);
  DECLARE_MESSAGE_MAP()

 private:
  void BuildListControls();
  void BuildInputControls();
  void DrawLabels(CDC* dc);
  void HideMenuBar();
};
