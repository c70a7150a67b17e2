#include "platform/sys/paths.h"

#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/device.h"
#include "platform/sys/errors.h"
#include "platform/unicode.h"

namespace quilla::sys {
namespace {

std::mutex g_moduleLock;
std::u16string g_modulePath;

constexpr char16_t kInstalledProgram[] = u"\\Program Files\\Quilla\\Quilla.exe";

std::string CanonicalRoot() {
  const std::string& root = quilla::device::Root();
  if (root.empty()) return {};
  std::error_code ec;
  std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(root, ec), ec);
  if (ec) return root;
  return p.string();
}

}  // namespace

std::optional<std::string> HostPath(std::u16string_view devicePath) {
  const std::string& root = quilla::device::Root();
  if (root.empty()) return std::nullopt;
  std::vector<std::u16string_view> parts;
  size_t start = 0;
  while (start <= devicePath.size()) {
    size_t end = start;
    while (end < devicePath.size() && devicePath[end] != u'\\' && devicePath[end] != u'/') {
      if (devicePath[end] == 0) return std::nullopt;
      ++end;
    }
    const std::u16string_view part = devicePath.substr(start, end - start);
    if (part == u"..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string host = root;
  for (const std::u16string_view part : parts) {
    host += '/';
    host += quilla::unicode::Utf16ToUtf8(part);
  }
  return host;
}

std::optional<std::u16string> DevicePath(const std::string& hostPath) {
  const std::string root = CanonicalRoot();
  if (root.empty()) return std::nullopt;
  std::error_code ec;
  const std::filesystem::path full =
      std::filesystem::weakly_canonical(std::filesystem::absolute(hostPath, ec), ec);
  if (ec) return std::nullopt;
  const std::filesystem::path rel = full.lexically_relative(root);
  if (rel.empty()) return std::nullopt;
  std::u16string device;
  for (const auto& part : rel) {
    const std::string s = part.string();
    if (s == "..") return std::nullopt;
    if (s.empty() || s == ".") continue;
    device += u'\\';
    device += quilla::unicode::Utf8ToUtf16(s);
  }
  if (device.empty()) device.push_back(u'\\');
  return device;
}

std::u16string ModuleDevicePath() {
  {
    std::lock_guard<std::mutex> lock(g_moduleLock);
    if (!g_modulePath.empty()) return g_modulePath;
  }
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    if (std::optional<std::u16string> device = DevicePath(self.string()); device && *device != u"\\")
      return *device;
  }
  return kInstalledProgram;
}

void SetModuleDevicePath(std::u16string devicePath) {
  std::lock_guard<std::mutex> lock(g_moduleLock);
  g_modulePath = std::move(devicePath);
}

std::u16string ApplicationName() {
  std::u16string path = ModuleDevicePath();
  const size_t slash = path.find_last_of(u"\\/");
  if (slash != std::u16string::npos) path.erase(0, slash + 1);
  const size_t dot = path.rfind(u'.');
  if (dot != std::u16string::npos && dot > 0) path.erase(dot);
  return path;
}

}  // namespace quilla::sys

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  if (module != nullptr) {
    SetLastError(quilla::sys::kErrorInvalidHandle);
    return 0;
  }
  if (buffer == nullptr || size == 0) {
    SetLastError(quilla::sys::kErrorInvalidParameter);
    return 0;
  }
  const std::u16string path = quilla::sys::ModuleDevicePath();
  // Too long for the buffer: cut and terminated, as the device does.
  const DWORD n = path.size() < size ? static_cast<DWORD>(path.size()) : size - 1;
  path.copy(buffer, n);
  buffer[n] = 0;
  SetLastError(n < path.size() ? ERROR_FILENAME_EXCED_RANGE : ERROR_SUCCESS);
  return n;
}
