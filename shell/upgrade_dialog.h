// The upgrade prompt: asks whether to get the newer version the server offers, with the
// server's detail text, and ends with IDOK ("确定") or IDCANCEL ("取消").
#pragma once

#include "platform/afx.h"

constexpr UINT IDD_UPGRADE = 106;

class CArbiterRefreshDlg : public CDialog {
 public:
  CArbiterRefreshDlg();
  ~CArbiterRefreshDlg() override;

  // The question, and the detail below it when there is one.
  static CString PromptText(const CString& detail);

  BOOL m_layoutDone = FALSE;
  CButton* m_pButtons = nullptr;  // two, created at run time
  int m_buttonHeight = -1;
  int m_buttonWidth = -1;
  CString m_strDetail;  // set by the opener before DoModal

  void DrawPrompt();

 protected:
  BOOL OnInitDialog() override;
  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void CreateButtons();
  void DestroyButtons();
};
