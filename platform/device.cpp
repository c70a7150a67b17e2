#include "platform/device.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/text_file.h"
#include "platform/unicode.h"

namespace quilla::device {
namespace {

std::mutex g_lock;
std::string g_root;

std::string Trim(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

std::string ProfilePath() { return g_root + "/device.ini"; }

}  // namespace

void SetRoot(const std::string& hostPath) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_root = hostPath;
  while (g_root.size() > 1 && g_root.back() == '/') g_root.pop_back();
}

const std::string& Root() { return g_root; }

std::string ProfileValue(std::string_view section, std::string_view key, std::string_view fallback) {
  std::lock_guard<std::mutex> lock(g_lock);
  std::string current;
  for (const std::string& raw : quilla::text_file::ReadLines(ProfilePath())) {
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      current = Trim(std::string_view(line).substr(1, line.size() - 2));
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos || current != section) continue;
    if (Trim(std::string_view(line).substr(0, eq)) == key) return Trim(std::string_view(line).substr(eq + 1));
  }
  return std::string(fallback);
}

bool SetProfileValue(std::string_view section, std::string_view key, std::string_view value) {
  std::lock_guard<std::mutex> lock(g_lock);
  std::vector<std::string> lines = quilla::text_file::ReadLines(ProfilePath());
  std::string current;
  int sectionEnd = -1;  // index after the last line of the section
  bool done = false;
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    const std::string line = Trim(lines[i]);
    if (!line.empty() && line.front() == '[' && line.back() == ']') {
      current = Trim(std::string_view(line).substr(1, line.size() - 2));
      if (current == section) sectionEnd = static_cast<int>(i) + 1;
      continue;
    }
    if (current != section) continue;
    if (!line.empty()) sectionEnd = static_cast<int>(i) + 1;
    const size_t eq = line.find('=');
    if (eq != std::string::npos && Trim(std::string_view(line).substr(0, eq)) == key) {
      lines[i] = std::string(key) + " = " + std::string(value);
      done = true;
    }
  }
  if (!done) {
    const std::string entry = std::string(key) + " = " + std::string(value);
    if (sectionEnd < 0) {
      // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) on "[" + std::string(...).
      std::string header = "[";
      header += section;
      header += ']';
      lines.push_back(header);
      lines.push_back(entry);
    } else {
      lines.insert(lines.begin() + sectionEnd, entry);
    }
  }
  const std::string tmp = ProfilePath() + ".tmp";
  std::string text;
  for (const std::string& l : lines) {
    text += l;
    text += '\n';
  }
  if (!quilla::text_file::Write(tmp, text)) return false;
  return std::rename(tmp.c_str(), ProfilePath().c_str()) == 0;
}

void Log(const std::string& line) {
  static std::mutex logLock;
  std::lock_guard<std::mutex> lock(logLock);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string LogQuoted(std::u16string_view text) {
  std::string out = "\"";
  for (const char ch : quilla::unicode::Utf16ToUtf8(text)) {
    const auto b = static_cast<unsigned char>(ch);
    if (ch == '"') {
      out += "\\\"";
    } else if (b < 0x20 || b == 0x7F) {
      static constexpr char kDigits[] = "0123456789abcdef";
      out += "\\x";
      out += kDigits[b >> 4];
      out += kDigits[b & 15];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

}  // namespace quilla::device
