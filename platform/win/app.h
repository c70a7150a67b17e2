// CWinApp: the application object of the class library. The program derives its one
// application class from it and defines one global object; AfxWinMain runs it.
#pragma once

#include "platform/cstring.h"
#include "platform/win/message_map.h"
#include "platform/win/wnd.h"

class CWinApp : public CCmdTarget {
 public:
  // The one application object registers itself; appName is normally left out (the program
  // file's base name is used then).
  explicit CWinApp(LPCTSTR appName = nullptr);
  ~CWinApp() override;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // Start-up. TRUE would hand over to a message loop of the application itself, which the
  // program does not have: the framework then ends as it does after FALSE.
  virtual BOOL InitInstance();
  // The process exit code.
  virtual int ExitInstance();

  // The main window: the target of AfxGetMainWnd and of the device's close request.
  CWnd* m_pMainWnd = nullptr;
  // The program file's name ("Quilla") and its application name (the same unless given).
  LPCTSTR m_pszAppName = nullptr;
  LPCTSTR m_pszExeName = nullptr;
  // Set by SetRegistryKey; NULL until then.
  LPCTSTR m_pszRegistryKey = nullptr;

  // From now on the profile functions use HKEY_CURRENT_USER\Software\<key>\<application>\<section>.
  void SetRegistryKey(LPCTSTR registryKey);
  // Without a registry key: the default (reads) and FALSE with nothing written (writes).
  CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue = nullptr);
  BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);

  // Empty message map of the application object.
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;

 private:
  friend void AfxWinInit();
  void InitNames();

  CString m_strAppName;
  CString m_strExeName;
  CString m_strRegistryKey;
  bool m_bAppNameGiven = false;
};

// The application object (NULL when the program defines none).
CWinApp* AfxGetApp();
// The application's main window.
CWnd* AfxGetMainWnd();

// Gives the application object its names from the program file (the device must be set up);
// AfxWinMain does it first. Tests that use the object without running it call it themselves.
void AfxWinInit();

// The framework's run of the application object, on the UI thread: AfxWinInit, InitInstance,
// then ExitInstance, whose result is the exit code. -1 without an object.
int AfxWinMain();
