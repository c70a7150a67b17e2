// The device registry: the hives HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, kept together in one
// file of the device root. Keys and value names compare without regard to ASCII case and keep
// the case they were created with. Values are REG_SZ (UTF-16 bytes as written), REG_BINARY or
// REG_DWORD. Every change rewrites the file atomically (temporary file, flush, rename), so a
// process that dies at any moment leaves either the old or the new registry; a RegistryBatch
// makes several changes one such write. Reads parse the file only when it has changed. The functions
// return the registry error codes (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_MORE_DATA...).
#pragma once

#include <functional>
#include <string>

#include "platform/sys/errors.h"
#include "platform/wintypes.h"

using REGSAM = DWORD;
using PHKEY = HKEY*;

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

// Access rights are accepted and ignored, as on the device.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR className, DWORD options, REGSAM access,
                     LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
// data null: the size only. A buffer smaller than the value: ERROR_MORE_DATA with the size needed.
LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegCloseKey(HKEY key);

inline LONG RegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result) {
  return RegOpenKeyExW(key, subKey, options, access, result);
}
inline LONG RegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR className, DWORD options,
                           REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition) {
  return RegCreateKeyExW(key, subKey, reserved, className, options, access, security, result, disposition);
}
inline LONG RegQueryValueEx(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                            LPDWORD size) {
  return RegQueryValueExW(key, valueName, reserved, type, data, size);
}
inline LONG RegSetValueEx(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  return RegSetValueExW(key, valueName, reserved, type, data, size);
}

namespace quilla::sys {

// The registry file's host path in the current device root.
std::string RegistryFilePath();

// Tests: called while a new registry file is half written, before it replaces the old one.
void SetRegistryWriteHookForTesting(std::function<void()> hook);

// While one lives, this process's registry changes are collected and the file is written once,
// when the outermost batch ends; reads meanwhile see the changes, and other processes' changes
// wait for the end. A process that dies inside a batch leaves the registry as it was before.
class RegistryBatch {
 public:
  RegistryBatch();
  ~RegistryBatch();
  RegistryBatch(const RegistryBatch&) = delete;
  RegistryBatch& operator=(const RegistryBatch&) = delete;
};

}  // namespace quilla::sys
