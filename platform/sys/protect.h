// Data protection for the device's user: a value sealed with a key that stays on this device
// (a key file of mode 0600 in the root, made on first use). The protected form is ASCII text
// that holds no "|" (a "QDP1:" prefix and URL-safe base64), so it can be stored as a string.
// Unprotecting fails with ERROR_INVALID_DATA for a text without the prefix (a value stored in
// the clear), with NTE_BAD_DATA for one with it that does not open (damaged, or sealed under
// another device's or a lost key) and with NTE_BAD_KEY_STATE when this device's key cannot be
// read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/errors.h"
#include "platform/wintypes.h"

using HLOCAL = HANDLE;

struct DATA_BLOB {
  DWORD cbData;
  BYTE* pbData;
};
using CRYPT_INTEGER_BLOB = DATA_BLOB;

struct CRYPTPROTECT_PROMPTSTRUCT {
  DWORD cbSize;
  DWORD dwPromptFlags;
  HWND hwndApp;
  LPCWSTR szPrompt;
};

constexpr DWORD CRYPTPROTECT_UI_FORBIDDEN = 0x1;

// The output's pbData is freed with LocalFree. The optional entropy must be given again to
// unprotect. The description is not kept.
BOOL CryptProtectData(DATA_BLOB* in, LPCWSTR description, DATA_BLOB* entropy, LPVOID reserved,
                      CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* out);
BOOL CryptUnprotectData(DATA_BLOB* in, LPWSTR* description, DATA_BLOB* entropy, LPVOID reserved,
                        CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* out);
HLOCAL LocalFree(HLOCAL memory);

namespace quilla::sys {

// The same service on byte strings: the protected text, or nothing when the key file cannot be
// made or read.
std::optional<std::string> ProtectBytes(std::string_view plain, std::string_view entropy = {});
// Nothing when the text is not in protected form or does not open with this device's key;
// error (when given) then tells which of the three errors above it was.
std::optional<std::string> UnprotectBytes(std::string_view text, std::string_view entropy = {},
                                          DWORD* error = nullptr);

std::string ProtectKeyFilePath();

}  // namespace quilla::sys
