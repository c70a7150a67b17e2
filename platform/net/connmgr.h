// The Connection Manager calls of the program, backed by the device profile (device.ini).
//
// The network is up when "[network] up" is "yes". The phone book is a section of the profile
// of our own:
//
//   [phonebook]
//   count = 2                      ; entries phonebook.1 .. phonebook.<count>
//   [phonebook.1]
//   description = Kestranet         ; the entry's name (its RAS book key, UTF-8)
//   type = cellular                 ; cellular (1), or a number for another connection type
//   guid = {E2FF19B3-D363-463f-BE70-5E675B3B650E}   ; the destination network
//   status = connected              ; connected / disconnected (the default) while the network is up
//   apn = tolvi                     ; the access point the entry's "DevCfg" carries
//
// The detailed status lists every entry in that order. An entry reads as connected
// (CONNMGR_STATUS_CONNECTED) while the network is up and either its status says so or this
// process holds an established connection to its destination; otherwise as disconnected.
// ConnMgrEstablishConnection succeeds for a destination of the phone book while the network is
// up; the handle's status is read from the profile on every ConnMgrConnectionStatus, so a
// network taken down later reads as disconnected.
//
// The device configuration block ("DevCfg" in the registry) of an entry is the 436-byte block
// that DevCfgBlock builds; whoever lays out a device root writes it for the profile's entries.
#pragma once

#include <string>
#include <vector>

#include "platform/wintypes.h"

constexpr HRESULT STRSAFE_E_INSUFFICIENT_BUFFER = static_cast<HRESULT>(0x8007007Au);

constexpr DWORD CM_CONNTYPE_UNKNOWN = 0;
constexpr DWORD CM_CONNTYPE_CELLULAR = 1;

// dwParams bits of a detailed-status record.
constexpr DWORD CONNMGRDETAILEDSTATUS_PARAM_TYPE = 0x00000001;
constexpr DWORD CONNMGRDETAILEDSTATUS_PARAM_DESTNET = 0x00000004;
constexpr DWORD CONNMGRDETAILEDSTATUS_PARAM_DESCRIPTION = 0x00000040;
constexpr DWORD CONNMGRDETAILEDSTATUS_PARAM_CONNSTATUS = 0x00000100;

constexpr DWORD CONNMGR_STATUS_UNKNOWN = 0x00;
constexpr DWORD CONNMGR_STATUS_CONNECTED = 0x10;
constexpr DWORD CONNMGR_STATUS_DISCONNECTED = 0x20;

constexpr DWORD CONNMGR_PARAM_GUIDDESTNET = 0x1;
constexpr DWORD CONNMGR_FLAG_PROXY_HTTP = 0x1;
constexpr DWORD CONNMGR_FLAG_PROXY_WAP = 0x2;
constexpr DWORD CONNMGR_PRIORITY_USERINTERACTIVE = 0x08000;

// The size the program writes into cbSize: the structure's size on the device.
constexpr DWORD CONNMGR_CONNECTIONINFO_DEVICE_SIZE = 64;

struct CONNMGR_CONNECTIONINFO {
  DWORD cbSize;
  DWORD dwParams;
  DWORD dwFlags;
  DWORD dwPriority;
  BOOL bExclusive;
  BOOL bDisabled;
  GUID guidDestNet;
  HWND hWnd;
  UINT uMsg;
  LPARAM lParam;
  ULONG ulMaxCost;
  ULONG ulMinRcvBw;
  ULONG ulMaxConnLatency;
};

// One record of the detailed status; the records and their texts lie in the caller's buffer.
struct CONNMGR_CONNECTION_DETAILED_STATUS {
  CONNMGR_CONNECTION_DETAILED_STATUS* pNext;
  DWORD dwVer;
  DWORD dwParams;
  DWORD dwType;
  DWORD dwSubtype;
  DWORD dwFlags;
  DWORD dwSecure;
  GUID guidDestNet;
  GUID guidSourceNet;
  LPWSTR szDescription;
  LPWSTR szAdapterName;
  DWORD dwConnectionStatus;
  SYSTEMTIME LastConnectTime;
  DWORD dwSignalQuality;
};

// With no buffer, or one too small: STRSAFE_E_INSUFFICIENT_BUFFER and the size needed.
HRESULT ConnMgrQueryDetailedStatus(CONNMGR_CONNECTION_DETAILED_STATUS* buffer, DWORD* bufferSize);
// S_OK and a new handle for a destination of the phone book while the network is up; E_FAIL
// otherwise; E_INVALIDARG for a malformed request (cbSize other than the device's 64, no
// destination).
HRESULT ConnMgrEstablishConnection(CONNMGR_CONNECTIONINFO* info, HANDLE* connection);
HRESULT ConnMgrConnectionStatus(HANDLE connection, DWORD* status);
HRESULT ConnMgrReleaseConnection(HANDLE connection, LONG cache);

namespace quilla::net {

struct PhoneBookEntry {
  std::string description;  // UTF-8
  DWORD type = CM_CONNTYPE_CELLULAR;
  GUID guid{};
  bool connected = false;  // the profile's status
  std::string apn;
};

std::vector<PhoneBookEntry> ReadPhoneBook();
// Adds the entry, or replaces the one with the same description.
bool WritePhoneBookEntry(const PhoneBookEntry& entry);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (either case) to a GUID.
bool ParseGuid(const std::string& text, GUID* out);
std::string FormatGuid(const GUID& guid);

// The 436-byte device configuration block of a cellular entry: little-endian words, the access
// point in UTF-16 at byte 88 (at most 127 characters, zero-filled after it).
std::vector<BYTE> DevCfgBlock(const std::string& apn);

}  // namespace quilla::net
