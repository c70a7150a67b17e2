// CKeyChildDlg: the soft keyboard that page forms with input fields show above their bottom bar.
// It types digits, upper-case letters and "." into the form's edit control that has the focus,
// sends a backspace to the system, collapses to a two-key column at the right edge and expands
// again, and tells its form with WM_KEYBOARD_TOGGLED when its right-column key "A" is pressed.
//
// The form owns the object and creates the window as its own child: Create(IDD_KEYCHILD, form).
#pragma once

#include "platform/afx.h"

// Sent (not posted) to the parent form, both parameters 0; the form answers 0.
constexpr UINT WM_KEYBOARD_TOGGLED = WM_USER + 505;  // 1529

constexpr UINT IDD_KEYCHILD = 158;

// Keys: 0-37 type their label, 38 collapses ("▼") or expands ("▲"), 40 is the toggle "A".
constexpr int KEYCHILD_KEY_COUNT = 41;
constexpr int KEYCHILD_BACKSPACE = 10;
constexpr int KEYCHILD_LAST_TYPING_KEY = 37;
constexpr int KEYCHILD_FOLD = 38;
constexpr int KEYCHILD_TOGGLE = 40;

// The label of a key index (index 39 is the fold key's label while collapsed); empty outside
// 0-40.
CString KeyChildLabel(int key);

// The rectangle of a key in the keyboard's client coordinates for a screen width, a key unit
// and a keyboard height; typing keys have an empty rectangle while collapsed.
RECT KeyChildKeyRect(int key, int screenWidth, int keyUnit, int keyboardHeight, BOOL collapsed);

class CKeyChildDlg : public CDialog {
 public:
  explicit CKeyChildDlg(CWnd* parent = nullptr);

  // Places the window for its state over the form's bottom bar, for the current orientation.
  void PlaceOverParent();
  // The key's rectangle in client coordinates.
  RECT GetKeyRect(int key) const;
  // Presses the key as a tap does.
  void PressKey(int key);

  // State, in the order the object keeps it.
  int m_pressedKey = -1;          // key shown pressed, -1 for none
  int m_collapsed = 0;            // 1 collapsed
  int m_keyUnit = 20;             // side of the right-column keys
  int m_keyboardHeight = 0;       // height when expanded
  int m_parentHeightPortrait = 0;
  int m_parentHeightLandscape = 0;
  int m_titleBarHeight = 0;       // "top0.png"
  int m_titleImageWidth = 0;
  int m_bottomBarHeight = 0;      // "btbg.png"
  int m_bottomImageWidth = 0;
  BOOL m_toggled = TRUE;          // flipped by the toggle key

 protected:
  BOOL OnInitDialog() override;
  void OnPaint();
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  // The parent's client height for the current orientation.
  int ParentHeight() const;
  void TypeIntoFocus(const CString& label);
  void InvertKey(int key);
};
