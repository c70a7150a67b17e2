// CHotKDlg: the quick-entry screen, the one instance of which belongs to the application object.
// Every opener sets the mode, its own window as the calling window and (page forms) the
// security code before DoModal, and takes over the action it leaves in m_pResult.
#pragma once

#include "core/action.h"
#include "core/utf8_string.h"
#include "platform/afx.h"

constexpr UINT IDD_HOTK_DIALOG = 156;

class CHotKDlg : public CDialog {
 public:
  explicit CHotKDlg(CWnd* parent = nullptr);

  CAction* m_pResult = nullptr;     // the action built by this opening, NULL when none
  int m_mode = 0;                   // 0 no chart, 1 intraday chart, 2 daily K-line chart
  CUtf8String m_curCode;            // the security code the opener shows
  CWnd* m_pCallingForm = nullptr;   // the window that opened the dialog
};
