// CDialog: modal (a nested pump until EndDialog, re-runnable on one object, disabling its
// owner) and modeless dialogs from the program's templates; dialog data exchange.
#pragma once

#include "platform/cstring.h"
#include "platform/win/wnd.h"

class CDialog;

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
};

// Binds a control of the dialog to a C++ object (once per window).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// Moves a control's text to or from a string.
void DDX_Text(CDataExchange* dx, int id, CString& value);

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  ~CDialog() override;

  // Runs the dialog modally and returns EndDialog's result; -1 when it cannot be created.
  virtual INT_PTR DoModal();
  // Creates the dialog modeless; TRUE when created.
  using CWnd::Create;
  virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
  void EndDialog(int result);

  virtual BOOL OnInitDialog();
  BOOL PreTranslateMessage(MSG* msg) override;

  // Whether a modal run of this object is in progress.
  BOOL IsModalRunning() const { return m_bModalRunning; }

 protected:
  CDialog();
  virtual void OnOK();
  virtual void OnCancel();

  UINT m_nIDTemplate = 0;
  CWnd* m_pParentWnd = nullptr;
  DECLARE_MESSAGE_MAP()

 private:
  BOOL CreateFromTemplate(UINT templateId, HWND owner, bool modal);
  LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

  int m_nModalResult = -1;
  bool m_bEndModal = false;
  bool m_bModalRunning = false;
};
