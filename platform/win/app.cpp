#include "platform/win/app.h"

#include <atomic>

#include "platform/sys/paths.h"
#include "platform/sys/profile.h"
#include "platform/win/host.h"

namespace {

std::atomic<CWinApp*> g_app{nullptr};

const AFX_MSGMAP_ENTRY g_appEntries[] = {{0, 0, 0, 0, nullptr}};
const AFX_MSGMAP g_appMap = {nullptr, g_appEntries};

CWnd* MainWindowOfApp() {
  CWinApp* app = g_app.load();
  return app ? app->m_pMainWnd : nullptr;
}

std::u16string Text(LPCTSTR text) { return text ? std::u16string(text) : std::u16string(); }

}  // namespace

CWinApp::CWinApp(LPCTSTR appName) {
  if (appName && *appName) {
    m_strAppName = appName;
    m_pszAppName = m_strAppName;
    m_bAppNameGiven = true;
  }
  g_app.store(this);
}

CWinApp::~CWinApp() {
  CWinApp* self = this;
  g_app.compare_exchange_strong(self, nullptr);
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

void CWinApp::InitNames() {
  m_strExeName = quilla::sys::ApplicationName();
  m_pszExeName = m_strExeName;
  if (!m_bAppNameGiven) {
    m_strAppName = m_strExeName;
    m_pszAppName = m_strAppName;
  }
}

void CWinApp::SetRegistryKey(LPCTSTR registryKey) {
  if (!registryKey || !*registryKey) return;
  m_strRegistryKey = registryKey;
  m_pszRegistryKey = m_strRegistryKey;
}

CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue) {
  return CString(quilla::sys::GetProfileString(m_pszRegistryKey ? Text(m_pszRegistryKey) : std::u16string(),
                                               Text(m_pszAppName), section, entry, defaultValue));
}

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value) {
  if (!m_pszRegistryKey) return FALSE;
  return quilla::sys::WriteProfileString(Text(m_pszRegistryKey), Text(m_pszAppName), section, entry, value) ? TRUE
                                                                                                           : FALSE;
}

const AFX_MSGMAP* CWinApp::GetThisMessageMap() { return &g_appMap; }
const AFX_MSGMAP* CWinApp::GetMessageMap() const { return GetThisMessageMap(); }

CWinApp* AfxGetApp() { return g_app.load(); }

CWnd* AfxGetMainWnd() { return MainWindowOfApp(); }

void AfxWinInit() {
  if (CWinApp* app = g_app.load()) app->InitNames();
}

int AfxWinMain() {
  CWinApp* app = g_app.load();
  if (!app) return -1;
  AfxWinInit();
  quilla::win::SetMainWindowQuery(&MainWindowOfApp);
  // The program's InitInstance runs the whole program and answers FALSE; there is no message
  // loop of the application object to run after TRUE either.
  app->InitInstance();
  const int code = app->ExitInstance();
  quilla::win::SetMainWindowQuery(nullptr);
  return code;
}
