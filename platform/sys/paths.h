// Device paths and the host folders behind them. A device path ("\Program Files\Quilla\x.png")
// names a file under the device root; "\" and "/" both separate, empty and "." parts are
// skipped, ".." goes up one part, and a path that would leave the root is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

constexpr DWORD MAX_PATH = 260;

// The module file name of the program (only the null module is known).
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
inline DWORD GetModuleFileName(HMODULE module, LPWSTR buffer, DWORD size) {
  return GetModuleFileNameW(module, buffer, size);
}

namespace quilla::sys {

// The host path of a device path; empty when no root is set, the path holds a NUL or it
// would leave the root.
std::optional<std::string> HostPath(std::u16string_view devicePath);

// The device path ("\" separated, starting with "\") of a host path inside the root.
std::optional<std::u16string> DevicePath(const std::string& hostPath);

// The program's device path: set by the device host, else the running executable's own path
// when it lies inside the root, else the installed program "\Program Files\Quilla\Quilla.exe".
std::u16string ModuleDevicePath();
void SetModuleDevicePath(std::u16string devicePath);  // empty: back to the rule above

// The class library's application name: the program file's base name without its extension.
std::u16string ApplicationName();

}  // namespace quilla::sys
