#include "platform/sys/profile.h"

#include <vector>

#include "platform/sys/registry.h"

namespace quilla::sys {
namespace {

std::u16string SectionPath(const std::u16string& registryKey, const std::u16string& appName,
                           const char16_t* section) {
  return u"Software\\" + registryKey + u"\\" + appName + u"\\" + section;
}

}  // namespace

std::u16string GetProfileString(const std::u16string& registryKey, const std::u16string& appName,
                                const char16_t* section, const char16_t* entry, const char16_t* defaultValue) {
  const std::u16string fallback = defaultValue ? defaultValue : u"";
  if (registryKey.empty() || appName.empty() || section == nullptr || entry == nullptr) return fallback;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, SectionPath(registryKey, appName, section).c_str(), 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return fallback;
  std::u16string result = fallback;
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (RegQueryValueExW(key, entry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
    std::vector<BYTE> bytes(size + 2, 0);
    if (RegQueryValueExW(key, entry, nullptr, &type, bytes.data(), &size) == ERROR_SUCCESS) {
      std::u16string text(size / 2, u'\0');
      for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
      const size_t nul = text.find(u'\0');
      if (nul != std::u16string::npos) text.resize(nul);
      result = std::move(text);
    }
  }
  RegCloseKey(key);
  return result;
}

bool WriteProfileString(const std::u16string& registryKey, const std::u16string& appName, const char16_t* section,
                        const char16_t* entry, const char16_t* value) {
  if (registryKey.empty() || appName.empty() || section == nullptr || entry == nullptr || value == nullptr)
    return false;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, SectionPath(registryKey, appName, section).c_str(), 0, nullptr,
                      REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  // UTF-16 little-endian with its terminating NUL, as the device stores REG_SZ.
  const std::u16string_view text(value);
  std::vector<BYTE> bytes;
  bytes.reserve((text.size() + 1) * 2);
  for (const char16_t c : text) {
    bytes.push_back(static_cast<BYTE>(c & 0xFF));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  const bool ok =
      RegSetValueExW(key, entry, 0, REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

}  // namespace quilla::sys
