// The class library's profile functions over the registry. With a registry key set they use
// HKEY_CURRENT_USER\Software\<registry key>\<application name>\<section>; without one they fail
// and write nothing (reads give the default). CWinApp's SetRegistryKey, GetProfileString and
// WriteProfileString forward to a ProfileStore.
#pragma once

#include <string>

#include "platform/wintypes.h"

namespace quilla::sys {

// Free functions: an empty registry key means SetRegistryKey was never called.
std::u16string GetProfileString(const std::u16string& registryKey, const std::u16string& appName,
                                const char16_t* section, const char16_t* entry, const char16_t* defaultValue);
bool WriteProfileString(const std::u16string& registryKey, const std::u16string& appName, const char16_t* section,
                        const char16_t* entry, const char16_t* value);

class ProfileStore {
 public:
  explicit ProfileStore(std::u16string appName) : appName_(std::move(appName)) {}

  void SetRegistryKey(const char16_t* registryKey) { registryKey_ = registryKey ? registryKey : u""; }
  bool HasRegistryKey() const { return !registryKey_.empty(); }
  const std::u16string& RegistryKey() const { return registryKey_; }
  const std::u16string& AppName() const { return appName_; }

  std::u16string GetProfileString(const char16_t* section, const char16_t* entry,
                                  const char16_t* defaultValue = nullptr) const {
    return quilla::sys::GetProfileString(registryKey_, appName_, section, entry, defaultValue);
  }
  bool WriteProfileString(const char16_t* section, const char16_t* entry, const char16_t* value) const {
    return quilla::sys::WriteProfileString(registryKey_, appName_, section, entry, value);
  }

 private:
  std::u16string appName_;
  std::u16string registryKey_;
};

}  // namespace quilla::sys
