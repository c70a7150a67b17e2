// CQuillaApp: the program's application object. InitInstance runs the whole program (connection,
// single instance, identity, settings, worker, image folder, the main dialog); ExitInstance
// saves the settings, releases the connection and empties the stores. It also owns what several
// screens share: the quick-entry dialog, the Connection Manager handle, the image folder and the
// big-screen flag, and is the forms' host (forms/form_host.h) from its construction.
#pragma once

#include <mutex>

#include "core/skin.h"  // BIG_SCREEN_PIXELS
#include "core/utf8_string.h"
#include "forms/form_host.h"
#include "platform/afx.h"
#include "shell/hotk_dialog.h"

// The skin folder beside the program file: the module path's text before its last backslash
// (empty without one) + "\ImageBig\" for a screen of more than BIG_SCREEN_PIXELS, else
// "\ImageSmall\"; bigScreen tells which.
CString ImageFolderFor(const CString& modulePath, int screenWidth, int screenHeight, BYTE* bigScreen);

// Applies the built-in provisioning document (the operator network and its "tolvi" entry).
HRESULT ProcessProvisioningDoc();

class CQuillaApp : public CWinApp, public CFormHost {
 public:
  CQuillaApp();
  ~CQuillaApp() override;

  // The forms' host: the quick-entry dialog below, the big-screen flag and the image folder.
  CAction* RunQuickEntry(CWnd* opener, int mode, const CUtf8String* securityCode) override;
  BOOL IsBigScreen() const override { return m_bBigScreen != 0; }
  CString ImageFolder() const override { return m_strImageFolder; }

  BOOL InitInstance() override;
  int ExitInstance() override;

  // Settings: the registry values under the section "QuillaOTA" to the variable store and back.
  void LoadSettings();
  void SaveSettings();

  // Connection to the operator network: a configured "tolvi" destination, else the provisioned
  // one. These run on the download worker as well; m_hConnection is under its own lock.
  HRESULT EnsureWapConnection();
  HRESULT FindWapDestination(GUID* destination, BOOL* found);
  HRESULT EstablishConnection(GUID destination);
  BOOL IsConnected();
  HRESULT ProvisionNetwork();
  // The access point name of a phone-book entry (its "DevCfg" block) into buffer; a registry
  // error code, 0 on success.
  LONG ReadRasEntryApn(LPCWSTR entry, LPWSTR buffer, int length);
  // Releases the connection (ExitInstance).
  void ReleaseConnection();
  // Applies "deployment.ini" beside the program, when there is one (before the settings load).
  void LoadDeploymentFile();

  CHotKDlg m_dlgHotK;
  HANDLE m_hConnection = nullptr;
  CString m_strImageFolder;
  BYTE m_bBigScreen = 0;
  // The stored personal key field when it could not be opened at load: kept as it is by the
  // saves of this run while no new key is set.
  CUtf8String m_strUnopenedKey;

 private:
  std::mutex m_connectionLock;
  DECLARE_MESSAGE_MAP()
};

extern CQuillaApp theApp;
