// Processes of the device: the named mutex that keeps one copy of a program, starting a device
// program, and the shell's execute call.
#pragma once

#include "platform/sys/errors.h"
#include "platform/sys/registry.h"  // SECURITY_ATTRIBUTES
#include "platform/wintypes.h"

// A named mutex exists while a process holds a handle to it (a lock file in the root's run
// folder, released when the process ends). Opening an existing one gives a handle and
// ERROR_ALREADY_EXISTS. The handle needs no closing.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCWSTR name);
inline HANDLE CreateMutex(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCWSTR name) {
  return CreateMutexW(security, initialOwner, name);
}

struct STARTUPINFOW {
  DWORD cb;
};
using LPSTARTUPINFOW = STARTUPINFOW*;
using STARTUPINFO = STARTUPINFOW;
using LPSTARTUPINFO = STARTUPINFOW*;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// Starts the device program at imageName (a device path of an executable file in the root).
// A command line is not supported. The handles returned need no closing.
BOOL CreateProcessW(LPCWSTR imageName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processSecurity,
                    LPSECURITY_ATTRIBUTES threadSecurity, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPWSTR currentFolder, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInfo);
inline BOOL CreateProcess(LPCWSTR imageName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processSecurity,
                          LPSECURITY_ATTRIBUTES threadSecurity, BOOL inheritHandles, DWORD creationFlags,
                          LPVOID environment, LPWSTR currentFolder, LPSTARTUPINFOW startupInfo,
                          LPPROCESS_INFORMATION processInfo) {
  return CreateProcessW(imageName, commandLine, processSecurity, threadSecurity, inheritHandles, creationFlags,
                        environment, currentFolder, startupInfo, processInfo);
}

constexpr DWORD SEE_MASK_NOCLOSEPROCESS = 0x00000040;
constexpr DWORD SEE_MASK_FLAG_NO_UI = 0x00000400;

// The device's record: 60 bytes there, which is what cbSize must say.
struct SHELLEXECUTEINFOW {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCWSTR lpVerb;
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  LPCWSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  LPVOID lpIDList;
  LPCWSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  HANDLE hIcon;
  HANDLE hProcess;
};
using SHELLEXECUTEINFO = SHELLEXECUTEINFOW;
using LPSHELLEXECUTEINFOW = SHELLEXECUTEINFOW*;
using LPSHELLEXECUTEINFO = SHELLEXECUTEINFOW*;
constexpr DWORD kShellExecuteInfoDeviceSize = 60;

// Writes `shell-open "target"` to the device log, then opens only an "http://" or "https://"
// target (with the browser command of the device profile, none by default) or starts a device
// program (a path ending in ".exe") as CreateProcess does. The verb is "open" or none.
BOOL ShellExecuteExW(LPSHELLEXECUTEINFOW info);
inline BOOL ShellExecuteEx(LPSHELLEXECUTEINFOW info) { return ShellExecuteExW(info); }
