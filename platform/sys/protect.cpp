#include "platform/sys/protect.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/device.h"
#include "platform/sys/sys_util.h"

namespace quilla::sys {
namespace {

constexpr char kPrefix[] = "QDP1:";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;
constexpr int kBase64 = sodium_base64_VARIANT_URLSAFE_NO_PADDING;

std::mutex g_lock;

bool ReadKey(const std::string& path, unsigned char* key) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char buf[crypto_secretbox_KEYBYTES + 1];
  size_t got = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buf + got, sizeof buf - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
    if (got == sizeof buf) break;
  }
  ::close(fd);
  if (got != crypto_secretbox_KEYBYTES) return false;
  std::memcpy(key, buf, crypto_secretbox_KEYBYTES);
  sodium_memzero(buf, sizeof buf);
  return true;
}

// The device key, made on first use. A new key is written in full under a temporary name and
// then linked into place, so that two processes starting together agree on one key and nobody
// ever reads half a key.
bool DeviceKey(unsigned char* key) {
  if (quilla::device::Root().empty() || sodium_init() < 0) return false;
  const std::string path = ProtectKeyFilePath();
  if (ReadKey(path, key)) return true;
  const std::string tmp = path + ".tmp." + std::to_string(::getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  unsigned char fresh[crypto_secretbox_KEYBYTES];
  crypto_secretbox_keygen(fresh);
  const bool written = WriteAll(fd, fresh, sizeof fresh) && ::fsync(fd) == 0;
  ::close(fd);
  sodium_memzero(fresh, sizeof fresh);
  if (written && ::link(tmp.c_str(), path.c_str()) != 0 && errno != EEXIST) {
    ::unlink(tmp.c_str());
    return false;
  }
  ::unlink(tmp.c_str());
  return ReadKey(path, key);
}

// The key for one call: the device key, or a keyed hash of the entropy under it.
bool CallKey(std::string_view entropy, unsigned char* key) {
  if (!DeviceKey(key)) return false;
  if (!entropy.empty()) {
    unsigned char mixed[crypto_secretbox_KEYBYTES];
    crypto_generichash(mixed, sizeof mixed, reinterpret_cast<const unsigned char*>(entropy.data()), entropy.size(),
                       key, crypto_secretbox_KEYBYTES);
    std::memcpy(key, mixed, sizeof mixed);
    sodium_memzero(mixed, sizeof mixed);
  }
  return true;
}

std::string_view BlobView(const DATA_BLOB* blob) {
  if (blob == nullptr || blob->pbData == nullptr) return {};
  return std::string_view(reinterpret_cast<const char*>(blob->pbData), blob->cbData);
}

bool ToBlob(const std::string& bytes, DATA_BLOB* out) {
  auto* p = static_cast<BYTE*>(std::malloc(bytes.size() ? bytes.size() : 1));
  if (p == nullptr) return false;
  std::memcpy(p, bytes.data(), bytes.size());
  out->pbData = p;
  out->cbData = static_cast<DWORD>(bytes.size());
  return true;
}

}  // namespace

std::string ProtectKeyFilePath() { return quilla::device::Root() + "/protect.key"; }

std::optional<std::string> ProtectBytes(std::string_view plain, std::string_view entropy) {
  std::lock_guard<std::mutex> lock(g_lock);
  unsigned char key[crypto_secretbox_KEYBYTES];
  if (!CallKey(entropy, key)) return std::nullopt;
  std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
  randombytes_buf(sealed.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), sealed.data(), key);
  sodium_memzero(key, sizeof key);
  std::string text(sodium_base64_ENCODED_LEN(sealed.size(), kBase64), '\0');
  sodium_bin2base64(text.data(), text.size(), sealed.data(), sealed.size(), kBase64);
  text.resize(std::strlen(text.c_str()));
  return kPrefix + text;
}

std::optional<std::string> UnprotectBytes(std::string_view text, std::string_view entropy, DWORD* error) {
  DWORD ignored = 0;
  DWORD& why = error != nullptr ? *error : ignored;
  why = ERROR_INVALID_DATA;
  if (text.substr(0, kPrefixLength) != kPrefix) return std::nullopt;
  why = NTE_BAD_DATA;  // in protected form from here on
  const std::string_view body = text.substr(kPrefixLength);
  std::vector<unsigned char> sealed(body.size());
  size_t length = 0;
  if (body.empty() || sodium_init() < 0 ||
      sodium_base642bin(sealed.data(), sealed.size(), body.data(), body.size(), nullptr, &length, nullptr, kBase64) != 0 ||
      length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    return std::nullopt;
  std::lock_guard<std::mutex> lock(g_lock);
  unsigned char key[crypto_secretbox_KEYBYTES];
  if (!CallKey(entropy, key)) {
    why = NTE_BAD_KEY_STATE;
    return std::nullopt;
  }
  std::string plain(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                            sealed.data() + crypto_secretbox_NONCEBYTES,
                                            length - crypto_secretbox_NONCEBYTES, sealed.data(), key);
  sodium_memzero(key, sizeof key);
  if (rc != 0) return std::nullopt;
  why = ERROR_SUCCESS;
  return plain;
}

}  // namespace quilla::sys

BOOL CryptProtectData(DATA_BLOB* in, LPCWSTR, DATA_BLOB* entropy, LPVOID, CRYPTPROTECT_PROMPTSTRUCT*, DWORD,
                      DATA_BLOB* out) {
  if (in == nullptr || out == nullptr || (in->cbData != 0 && in->pbData == nullptr)) {
    SetLastError(quilla::sys::kErrorInvalidParameter);
    return FALSE;
  }
  const std::optional<std::string> text = quilla::sys::ProtectBytes(
      quilla::sys::BlobView(in), quilla::sys::BlobView(entropy));
  if (!text || !quilla::sys::ToBlob(*text, out)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

BOOL CryptUnprotectData(DATA_BLOB* in, LPWSTR* description, DATA_BLOB* entropy, LPVOID, CRYPTPROTECT_PROMPTSTRUCT*,
                        DWORD, DATA_BLOB* out) {
  if (description != nullptr) *description = nullptr;
  if (in == nullptr || out == nullptr) {
    SetLastError(quilla::sys::kErrorInvalidParameter);
    return FALSE;
  }
  DWORD error = ERROR_INVALID_DATA;
  const std::optional<std::string> plain =
      quilla::sys::UnprotectBytes(quilla::sys::BlobView(in), quilla::sys::BlobView(entropy), &error);
  if (!plain) {
    SetLastError(error);
    return FALSE;
  }
  if (!quilla::sys::ToBlob(*plain, out)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}

HLOCAL LocalFree(HLOCAL memory) {
  std::free(memory);
  return nullptr;
}
