// CCustomForm: the page form for every page type without a form of its own: list pages (a link
// list of the page's rows), input-form pages (labels, edit fields by type, read-only text boxes
// and the soft keyboard; every page the program builds itself is one), canvas pages (type 1,
// the server's drawing commands), the two quote panels (type 11), the two-column quote table
// (type 13), the version page (type 20), and any other type, which shows its title, bars and
// actions.
//
// The navigator creates it with new, sets m_pPage and m_pPageManager, runs DoModal, then copies
// m_pPendingAction, takes over m_pNextPage and deletes the form.
#pragma once

#include <functional>

#include "forms/key_child_dialog.h"
#include "forms/page_form.h"
#include "platform/afx.h"
#include "platform/gdi/memory_dc.h"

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

// ActivateItem's indexes of the two quote panels.
constexpr int ID_UPPER_PANEL = 1983;
constexpr int ID_LOWER_PANEL = 1984;
// The two-column table's buttons: its right column alone, and both columns again.
constexpr UINT ID_COLUMN_RIGHT_ONLY = 5095;  // "→"
constexpr UINT ID_COLUMN_BOTH = 5096;        // "←"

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
  // Opens row index of the link list, or on a quote-panel page the quote of panel 1983 (upper)
  // or 1984 (lower); FALSE when nothing was opened or the form stays.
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

  // Canvas pages: one drawing record painted below the title bar through the canvas, a memory
  // DC and bitmap made for each painting (also by the panels and the table) and released after
  // it.
  void DrawCanvasItem(const CDrawData* record);
  void DrawCanvasPage();  // every record of the page, in order
  CMemoryDC m_canvasDC;

  // Quote panels (type 11): the upper panel from sh, the lower from sz, the footer from sf.
  void PaintQuotePanels();
  // One panel in the rectangle (canvas coordinates); code receives the panel's security code.
  // Returns the panel's box in client coordinates.
  CRect DrawQuotePanel(CDC* dc, const CUtf8String& text, int left, int top, int right, int bottom, CUtf8String* code);
  CUtf8String m_upperPanelCode;
  CUtf8String m_lowerPanelCode;
  CRect m_upperPanelRect;
  CRect m_lowerPanelRect;
  BOOL m_upperPanelSelected = TRUE;
  BOOL m_lowerPanelSelected = FALSE;
  int m_currentPanel = ID_UPPER_PANEL;  // the panel Enter opens
  int m_panelKeyCount = 0;              // arrow keys pressed since the form opened
  CPoint m_penDown;                     // the pen position at the last pen-down

  // The two-column table (type 13): header hd, left column ld, right column rd.
  void PaintTable();
  void DrawTableHeader(CDC* dc, const CUtf8String& text, int left, int top, int right, int bottom);
  void DrawTableColumn(CDC* dc, const CUtf8String& text, int left, int top, int right, int bottom);
  int m_firstRow = 0;                   // leading cells of each column scrolled away
  BOOL m_rightColumnOnly = FALSE;
  CButton* m_pColumnButton = nullptr;   // "→" or "←", owned; null when none
  CRect m_tableRect;                    // the table below its header, canvas coordinates
  CRect m_lastCellRect;                 // the cell drawn last

  // The version page (type 20).
  void DrawVersionPage(CDC* dc);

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
  BOOL OnOtherButtonCommand(UINT id) override;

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
  // The panels' and the table's painting: a black canvas of the screen's width and the content
  // height above the action-button bar, less 2, for paint to draw on (m_canvasDC), then copied
  // below the title bar. A canvas without area paints nothing.
  void PaintThroughCanvas(const std::function<void(int width, int yBottom, int height)>& paint);
  // Puts the form's own menu bar along the bottom of the client area.
  void PlaceMenuBar();
  void DestroyColumnButton();
  // Inverts a panel's box on the window (a second inversion restores it).
  void InvertPanel(const CRect& box);
  // The table's vertical swipe from m_penDown to the point: one row up or down.
  void OnTableSwipe(CPoint point);
  // Arrow keys and Enter on a quote-panel page; TRUE when the key was taken.
  BOOL OnPanelKey(UINT key);
  const CRect* m_pInvertedPanel = nullptr;  // the box inverted by the pen, if any
};
