#include "core/deployment.h"

#include <string>
#include <string_view>

#include "core/globals.h"
#include "core/variable_store.h"

CUtf8String g_builtinServer1("127.0.0.1:8080");
CUtf8String g_builtinServer2("127.0.0.1:8090");

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

constexpr size_t kMaxHostBytes = 255;
constexpr size_t kMaxPortDigits = 5;

bool IsHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

}  // namespace

BOOL IsAddressForm(const CUtf8String& text, const char* requiredPath) {
  std::string_view s(text.GetString());
  const std::string_view path(requiredPath != nullptr ? requiredPath : "");
  if (!path.empty()) {
    if (s.size() <= path.size() || s.substr(s.size() - path.size()) != path) return FALSE;
    s.remove_suffix(path.size());
  }
  const size_t colon = s.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon > kMaxHostBytes || colon + 1 >= s.size() ||
      s.size() - colon - 1 > kMaxPortDigits)
    return FALSE;
  for (char c : s.substr(0, colon))
    if (!IsHostChar(c)) return FALSE;
  long port = 0;
  for (char c : s.substr(colon + 1)) {
    if (c < '0' || c > '9') return FALSE;
    port = port * 10 + (c - '0');
  }
  return port >= 1 && port <= 65535;
}

int ApplyDeploymentText(const CUtf8String& text) {
  struct Key {
    const char* name;
    const char* path;
    CUtf8String* target;
  };
  CUtf8String pageServer;
  const Key keys[] = {
      {"wap_proxy", nullptr, &g_wapProxy},
      {"distributor1", "/DB", &g_defaultDistributor1},
      {"distributor2", "/DB", &g_defaultDistributor2},
      {"page_server", nullptr, &pageServer},
      {"server1", nullptr, &g_builtinServer1},
      {"server2", nullptr, &g_builtinServer2},
  };
  int taken = 0;
  std::string_view rest(text.GetString());
  std::string_view section;
  while (!rest.empty()) {
    const size_t nl = rest.find('\n');
    const std::string_view line = Trim(rest.substr(0, nl));
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = Trim(line.substr(1, line.size() - 2));
      continue;
    }
    if (section != "deployment") continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view name = Trim(line.substr(0, eq));
    const std::string value(Trim(line.substr(eq + 1)));
    for (const Key& k : keys) {
      if (name != k.name) continue;
      const CUtf8String v(value.c_str());
      if (!IsAddressForm(v, k.path)) break;
      if (k.target == &pageServer) {
        SetCurrentServer(v);
      } else {
        *k.target = v;
      }
      ++taken;
      break;
    }
  }
  return taken;
}
