// The debugger output of the device: one line of the program's own diagnostics. Here it goes
// to the device log as `debug "text"` (quotes and control characters escaped).
#pragma once

#include "platform/wintypes.h"

void OutputDebugStringW(LPCWSTR text);
inline void OutputDebugString(LPCWSTR text) { OutputDebugStringW(text); }
