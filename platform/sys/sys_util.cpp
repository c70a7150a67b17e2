#include "platform/sys/sys_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/device.h"

namespace quilla::sys {

std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::optional<std::string> FromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  // Every byte's value as a hex digit, or -1.
  static constexpr auto kDigits = [] {
    std::array<signed char, 256> d{};
    for (int c = 0; c < 256; ++c) {
      d[c] = static_cast<signed char>(c >= '0' && c <= '9'   ? c - '0'
                                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                             : -1);
    }
    return d;
  }();
  std::string out(hex.size() / 2, '\0');
  for (size_t i = 0; i < out.size(); ++i) {
    const int hi = kDigits[static_cast<unsigned char>(hex[2 * i])];
    const int lo = kDigits[static_cast<unsigned char>(hex[2 * i + 1])];
    if ((hi | lo) < 0) return std::nullopt;
    out[i] = static_cast<char>(hi * 16 + lo);
  }
  return out;
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string RunFolder() {
  const std::string& root = quilla::device::Root();
  if (root.empty()) return {};
  const std::string run = root + "/run";
  ::mkdir(run.c_str(), 0700);
  return run;
}

}  // namespace quilla::sys
