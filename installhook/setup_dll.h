// The setup-library interface of the device's CAB installer: the four calls a setup library
// exports by name, with C linkage, and their results.
#pragma once

#include "platform/wintypes.h"

enum codINSTALL_INIT : int { codINSTALL_INIT_CONTINUE = 0, codINSTALL_INIT_CANCEL = 1 };
enum codINSTALL_EXIT : int { codINSTALL_EXIT_DONE = 0, codINSTALL_EXIT_UNINSTALL = 1 };
enum codUNINSTALL_INIT : int { codUNINSTALL_INIT_CONTINUE = 0, codUNINSTALL_INIT_CANCEL = 1 };
enum codUNINSTALL_EXIT : int { codUNINSTALL_EXIT_DONE = 0 };

constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_PROCESS_DETACH = 0;

extern "C" {
using DllMainFn = BOOL (*)(HANDLE module, DWORD reason, LPVOID reserved);
// Before the files are copied.
using InstallInitFn = codINSTALL_INIT (*)(HWND parent, BOOL firstCall, BOOL previouslyInstalled,
                                          LPCWSTR installFolder);
// After the files are copied; codINSTALL_EXIT_UNINSTALL makes the installer undo the installation.
using InstallExitFn = codINSTALL_EXIT (*)(HWND parent, LPCWSTR installFolder, WORD failedFolders,
                                          WORD failedFiles, WORD failedRegKeys, WORD failedRegValues,
                                          WORD failedShortcuts);
// Before the files are removed.
using UninstallInitFn = codUNINSTALL_INIT (*)(HWND parent, LPCWSTR installFolder);
// After the files are removed.
using UninstallExitFn = codUNINSTALL_EXIT (*)(HWND parent);
}
