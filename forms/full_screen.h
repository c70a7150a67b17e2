// The program's windows take the whole screen: the shell's menu bar of the window hidden, and
// the taskbar, the input-panel button and the start icon hidden.
#pragma once

#include "platform/afx.h"

constexpr DWORD FULL_SCREEN_FLAGS = SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON;  // 42

void HideShellBars(HWND window);
