#include "shell/quilla_app.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "core/deployment.h"
#include "core/download_queue.h"
#include "core/globals.h"
#include "core/http_client.h"
#include "core/page_cache.h"
#include "core/variable_store.h"
#include "shell/main_dialog.h"
#include "shell/provisioning.h"
#include "shell/settings_record.h"
#include "shell/tapi_device_info.h"

CQuillaApp theApp QUILLA_GLOBAL(3);

namespace {

constexpr const char16_t* kSettingsSection = u"QuillaOTA";
constexpr const char16_t* kAccessPoint = u"tolvi";
constexpr int kApnBufferLength = 200;
constexpr DWORD kPathLimit = 260;
constexpr UINT kDeploymentFileLimit = 64 * 1024;

CString Utf8ToWide(const CUtf8String& text) {
  if (text.IsEmpty()) return CString();
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.GetString(), text.GetLength(), nullptr, 0);
  if (n <= 0) return CString();
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.GetString(), text.GetLength(), out.data(), n);
  return CString(std::move(out));
}

CUtf8String WideToUtf8(const CString& text) {
  if (text.IsEmpty()) return CUtf8String();
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return CUtf8String();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), out.data(), n, nullptr, nullptr);
  return CUtf8String(CStringA(std::move(out)));
}

// The personal key's stored form: the protected bytes in upper-case hexadecimal (never a "|").
CUtf8String ProtectKey(const CUtf8String& clear) {
  DATA_BLOB in{static_cast<DWORD>(clear.GetLength()),
               reinterpret_cast<BYTE*>(const_cast<char*>(clear.GetString()))};
  DATA_BLOB out{0, nullptr};
  if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
    return CUtf8String();  // an empty field rather than the key in the clear
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(static_cast<size_t>(out.cbData) * 2);
  for (DWORD i = 0; i < out.cbData; ++i) {
    text.push_back(kHex[out.pbData[i] >> 4]);
    text.push_back(kHex[out.pbData[i] & 0x0F]);
  }
  LocalFree(out.pbData);
  return CUtf8String(CStringA(std::move(text)));
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A field that is not the hexadecimal of a protected blob is a key written in the clear; one
// that is but does not open (the device's protection key lost or damaged) is kUnopened.
StoredKey UnprotectKey(const CUtf8String& stored, CUtf8String* clear) {
  const std::string_view text(stored.GetString(), static_cast<size_t>(stored.GetLength()));
  if (text.empty() || text.size() % 2 != 0) return StoredKey::kClear;
  std::vector<BYTE> bytes(text.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int hi = HexDigit(text[2 * i]);
    const int lo = HexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return StoredKey::kClear;
    bytes[i] = static_cast<BYTE>(hi * 16 + lo);
  }
  DATA_BLOB in{static_cast<DWORD>(bytes.size()), bytes.data()};
  DATA_BLOB out{0, nullptr};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
    return GetLastError() == ERROR_INVALID_DATA ? StoredKey::kClear : StoredKey::kUnopened;
  *clear = CUtf8String(CStringA(std::string(reinterpret_cast<const char*>(out.pbData), out.cbData)));
  LocalFree(out.pbData);
  return StoredKey::kOpened;
}

char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

bool Contains(LPCWSTR text, std::u16string_view word) {
  return std::u16string_view(text).find(word) != std::u16string_view::npos;
}

BOOL HookIsConnected() { return theApp.IsConnected(); }
HRESULT HookProvisionNetwork() { return theApp.ProvisionNetwork(); }
HRESULT HookEstablishConnection() { return theApp.EstablishConnection(g_provisionedDestination); }

}  // namespace

CString ImageFolderFor(const CString& modulePath, int screenWidth, int screenHeight, BYTE* bigScreen) {
  const int slash = modulePath.ReverseFind(u'\\');
  const CString folder = slash >= 0 ? modulePath.Left(slash) : CString();
  const bool big = static_cast<long long>(screenWidth) * screenHeight > BIG_SCREEN_PIXELS;
  if (bigScreen) *bigScreen = big ? 1 : 0;
  return folder + (big ? u"\\ImageBig\\" : u"\\ImageSmall\\");
}

HRESULT ProcessProvisioningDoc() {
  const CString document = BuildProvisioningDocument();
  std::vector<char16_t> copy(document.GetString(), document.GetString() + document.GetLength() + 1);
  LPWSTR output = nullptr;
  const HRESULT result = DMProcessConfigXML(copy.data(), CFGFLAG_PROCESS, &output);
  delete[] output;
  return result;
}

// An empty map: its entry type goes unused.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-local-typedefs"
BEGIN_MESSAGE_MAP(CQuillaApp, CWinApp)
END_MESSAGE_MAP()
#pragma GCC diagnostic pop

CQuillaApp::CQuillaApp() { SetFormHost(this); }

CQuillaApp::~CQuillaApp() { SetFormHost(nullptr); }

CAction* CQuillaApp::RunQuickEntry(CWnd* opener, int mode, const CUtf8String* securityCode) {
  if (securityCode != nullptr) m_dlgHotK.m_curCode = *securityCode;
  m_dlgHotK.m_mode = mode;
  m_dlgHotK.m_pCallingForm = opener;
  m_dlgHotK.DoModal();
  CAction* result = m_dlgHotK.m_pResult;  // taken over
  m_dlgHotK.m_pResult = nullptr;
  return result;
}

BOOL CQuillaApp::InitInstance() {
  // The HTTP client asks this object for the connection before every exchange.
  HttpConnectionHooks hooks;
  hooks.isConnected = &HookIsConnected;
  hooks.provisionNetwork = &HookProvisionNetwork;
  hooks.establishConnection = &HookEstablishConnection;
  SetHttpConnectionHooks(hooks);

  // 1. The result does not matter: the client tries again before each request.
  EnsureWapConnection();

  // 2. One copy only; a second one brings the first forward and ends.
  CreateMutexW(nullptr, TRUE, u"ZVK");
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    if (HWND other = FindWindowW(nullptr, u"Taviro")) {
      SetForegroundWindow(other);
      ShowWindow(other, SW_MAXIMIZE);
    }
    return FALSE;
  }

  // 3.
  SetRegistryKey(u"ZVK");

  // 4. The serial number becomes "IMEI" (an empty one sets nothing).
  {
    CTapiDeviceInfo identity;
    BYTE block[CTapiDeviceInfo::kBlockSize] = {};
    identity.Open();
    identity.GetGeneralInfo(block);
    const char* serial = reinterpret_cast<const char*>(block + 128);
    SetVar(CUtf8String("IMEI"), CUtf8String(CStringA(std::string(serial, strnlen(serial, 128)))));
  }

  // 5. The deployment's addresses first: the server defaults come from them.
  LoadDeploymentFile();
  LoadSettings();

  // 6.
  StartDownloadThread();

  // 7.
  WCHAR modulePath[kPathLimit] = {};
  GetModuleFileNameW(nullptr, modulePath, kPathLimit);
  m_strImageFolder =
      ImageFolderFor(modulePath, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), &m_bBigScreen);

  // 8.
  {
    CQuillaMainDialog dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;  // never left pointing at a destroyed dialog
  }

  // 9.
  StopDownloadThread();
  return FALSE;
}

int CQuillaApp::ExitInstance() {
  SaveSettings();
  ReleaseConnection();
  ClearAllStores();
  return 0;
}

void CQuillaApp::LoadDeploymentFile() {
  WCHAR modulePath[kPathLimit] = {};
  GetModuleFileNameW(nullptr, modulePath, kPathLimit);
  CString path(modulePath);
  const int slash = path.ReverseFind(u'\\');
  path = (slash >= 0 ? path.Left(slash) : CString()) + u"\\deployment.ini";
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return;
  std::string text;
  try {
    char chunk[4096];
    for (UINT n; text.size() < kDeploymentFileLimit && (n = file.Read(chunk, sizeof chunk)) > 0;)
      text.append(chunk, n);
  } catch (const CFileException&) {
    return;
  }
  file.Close();
  if (text.size() > kDeploymentFileLimit) text.resize(kDeploymentFileLimit);
  ApplyDeploymentText(CUtf8String(CStringA(std::move(text))));
}

void CQuillaApp::LoadSettings() {
  SettingsRecords records;
  records.sa = WideToUtf8(GetProfileString(kSettingsSection, u"_SA", u""));
  records.info = WideToUtf8(GetProfileString(kSettingsSection, u"_SETTINGINFO", u""));
  records.info1 = WideToUtf8(GetProfileString(kSettingsSection, u"_SETTINGINFO1", u""));
  ApplySettingsRecords(records, &UnprotectKey, &m_strUnopenedKey);
  ApplyServerDefaults();
}

void CQuillaApp::SaveSettings() {
  SetVar(CUtf8String("_UrlRootForSysInfo"), GetCurrentServer());
  const SettingsRecords records = BuildSettingsRecords(&ProtectKey, m_strUnopenedKey);
  // The three values go to the registry in one write.
  quilla::sys::RegistryBatch batch;
  WriteProfileString(kSettingsSection, u"_SA", Utf8ToWide(records.sa));
  WriteProfileString(kSettingsSection, u"_SETTINGINFO", Utf8ToWide(records.info));
  WriteProfileString(kSettingsSection, u"_SETTINGINFO1", Utf8ToWide(records.info1));
}

HRESULT CQuillaApp::EnsureWapConnection() {
  GUID destination{};
  BOOL found = FALSE;
  if (FindWapDestination(&destination, &found) >= 0 && found) return EstablishConnection(destination);
  const HRESULT provisioned = ProcessProvisioningDoc();
  if (provisioned < 0) return provisioned;
  return EstablishConnection(g_provisionedDestination);
}

HRESULT CQuillaApp::FindWapDestination(GUID* destination, BOOL* found) {
  *found = FALSE;
  DWORD size = 0;
  HRESULT result = ConnMgrQueryDetailedStatus(nullptr, &size);
  if (result != STRSAFE_E_INSUFFICIENT_BUFFER) return result;
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[size ? size : 1]);
  if (!buffer) return E_OUTOFMEMORY;
  auto* list = reinterpret_cast<CONNMGR_CONNECTION_DETAILED_STATUS*>(buffer.get());
  result = ConnMgrQueryDetailedStatus(list, &size);
  if (result < 0) return result;

  GUID firstChoice{};
  GUID secondChoice{};
  bool haveFirst = false;
  bool haveSecond = false;
  // An empty list fills none of the buffer: there is no first record to read then.
  const CONNMGR_CONNECTION_DETAILED_STATUS* first = size >= sizeof(CONNMGR_CONNECTION_DETAILED_STATUS) ? list : nullptr;
  for (const CONNMGR_CONNECTION_DETAILED_STATUS* entry = first; entry; entry = entry->pNext) {
    if ((entry->dwParams & (CONNMGRDETAILEDSTATUS_PARAM_TYPE | CONNMGRDETAILEDSTATUS_PARAM_DESCRIPTION)) == 0)
      continue;
    if (entry->dwType != CM_CONNTYPE_CELLULAR || !entry->szDescription) continue;
    WCHAR apn[kApnBufferLength] = {};
    if (ReadRasEntryApn(entry->szDescription, apn, kApnBufferLength) != 0) continue;
    if (!EqualsNoCase(apn, kAccessPoint)) continue;
    *found = TRUE;
    *destination = entry->guidDestNet;
    if (entry->dwConnectionStatus == CONNMGR_STATUS_CONNECTED) return result;
    if (Contains(entry->szDescription, u"TOLVI")) {
      firstChoice = entry->guidDestNet;
      haveFirst = true;
    } else if (Contains(entry->szDescription, u"WAP")) {
      secondChoice = entry->guidDestNet;
      haveSecond = true;
    }
  }
  if (haveFirst) {
    *destination = firstChoice;
  } else if (haveSecond) {
    *destination = secondChoice;
  }
  return result;
}

HRESULT CQuillaApp::EstablishConnection(GUID destination) {
  CONNMGR_CONNECTIONINFO info;
  std::memset(&info, 0, sizeof info);
  info.cbSize = CONNMGR_CONNECTIONINFO_DEVICE_SIZE;
  info.dwParams = CONNMGR_PARAM_GUIDDESTNET;
  info.dwFlags = CONNMGR_FLAG_PROXY_HTTP | CONNMGR_FLAG_PROXY_WAP;
  info.dwPriority = CONNMGR_PRIORITY_USERINTERACTIVE;
  info.bExclusive = TRUE;
  info.bDisabled = FALSE;
  info.guidDestNet = destination;
  HANDLE connection = nullptr;
  if (ConnMgrEstablishConnection(&info, &connection) < 0 || !connection) return E_FAIL;
  std::lock_guard<std::mutex> lock(m_connectionLock);
  if (m_hConnection) ConnMgrReleaseConnection(m_hConnection, 0);
  m_hConnection = connection;
  return S_OK;
}

BOOL CQuillaApp::IsConnected() {
  std::lock_guard<std::mutex> lock(m_connectionLock);
  DWORD status = CONNMGR_STATUS_UNKNOWN;
  if (ConnMgrConnectionStatus(m_hConnection, &status) < 0) return FALSE;
  return status == CONNMGR_STATUS_CONNECTED;
}

HRESULT CQuillaApp::ProvisionNetwork() { return ProcessProvisioningDoc(); }

LONG CQuillaApp::ReadRasEntryApn(LPCWSTR entry, LPWSTR buffer, int length) {
  if (!entry || !buffer || length < 1) return E_FAIL;
  std::memset(buffer, 0, static_cast<size_t>(length) * sizeof(WCHAR));
  const std::u16string path = std::u16string(u"Comm\\RasBook\\") + entry;
  if (path.size() > kPathLimit) return static_cast<LONG>(ERROR_FILENAME_EXCED_RANGE);
  HKEY key = nullptr;
  LONG result = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
  if (result != 0) return result;
  BYTE block[kDeviceConfigSize];
  std::memset(block, 0, sizeof block);
  DWORD type = 0;
  DWORD size = sizeof block;
  result = RegQueryValueExW(key, u"DevCfg", nullptr, &type, block, &size);
  if (result == 0) {
    // At most 20 characters, and the buffer keeps its terminating zero.
    const size_t bytes = std::min<size_t>(static_cast<size_t>(length - 1) * sizeof(WCHAR), 40);
    std::memcpy(buffer, block + kDeviceConfigApnOffset, bytes);
  }
  RegCloseKey(key);
  return result;
}

void CQuillaApp::ReleaseConnection() {
  std::lock_guard<std::mutex> lock(m_connectionLock);
  if (m_hConnection) ConnMgrReleaseConnection(m_hConnection, 0);
  m_hConnection = nullptr;
}
