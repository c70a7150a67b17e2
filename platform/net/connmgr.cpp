#include "platform/net/connmgr.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/device.h"
#include "platform/unicode.h"

namespace quilla::net {
namespace {

// The established connections of this process.
struct ConnectionTable {
  std::mutex lock;
  std::map<std::uintptr_t, GUID> connections;
  std::uintptr_t next = 0x2000;
};

ConnectionTable& State() {
  static auto& state = *new ConnectionTable();
  return state;
}

bool NetworkUp() { return quilla::device::ProfileValue("network", "up", "no") == "yes"; }

bool Established(const GUID& guid) {
  std::lock_guard<std::mutex> lock(State().lock);
  for (const auto& [id, g] : State().connections)
    if (g == guid) return true;
  return false;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseGuid(const std::string& text, GUID* out) {
  // {8-4-4-4-12}
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  const std::string s = text.substr(1, 36);
  std::string hex;
  for (size_t i = 0; i < s.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (s[i] != '-') return false;
      continue;
    }
    if (HexValue(s[i]) < 0) return false;
    hex += s[i];
  }
  auto byteAt = [&](size_t i) { return static_cast<BYTE>(HexValue(hex[2 * i]) * 16 + HexValue(hex[2 * i + 1])); };
  GUID g{};
  for (size_t i = 0; i < 4; ++i) g.Data1 = (g.Data1 << 8) | byteAt(i);
  g.Data2 = static_cast<WORD>((byteAt(4) << 8) | byteAt(5));
  g.Data3 = static_cast<WORD>((byteAt(6) << 8) | byteAt(7));
  for (size_t i = 0; i < 8; ++i) g.Data4[i] = byteAt(8 + i);
  *out = g;
  return true;
}

std::string FormatGuid(const GUID& g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

std::vector<PhoneBookEntry> ReadPhoneBook() {
  std::vector<PhoneBookEntry> entries;
  const int count = std::atoi(quilla::device::ProfileValue("phonebook", "count", "0").c_str());
  for (int i = 1; i <= count && i <= 1000; ++i) {
    const std::string section = "phonebook." + std::to_string(i);
    PhoneBookEntry e;
    e.description = quilla::device::ProfileValue(section, "description");
    const std::string type = quilla::device::ProfileValue(section, "type", "cellular");
    e.type = type == "cellular" ? CM_CONNTYPE_CELLULAR : static_cast<DWORD>(std::strtoul(type.c_str(), nullptr, 10));
    if (!ParseGuid(quilla::device::ProfileValue(section, "guid"), &e.guid)) e.guid = GUID{};
    e.connected = quilla::device::ProfileValue(section, "status") == "connected";
    e.apn = quilla::device::ProfileValue(section, "apn");
    entries.push_back(e);
  }
  return entries;
}

bool WritePhoneBookEntry(const PhoneBookEntry& entry) {
  static std::mutex writeLock;
  std::lock_guard<std::mutex> lock(writeLock);
  const std::vector<PhoneBookEntry> entries = ReadPhoneBook();
  int index = 0;
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].description == entry.description) index = static_cast<int>(i) + 1;
  if (index == 0) index = static_cast<int>(entries.size()) + 1;
  const std::string section = "phonebook." + std::to_string(index);
  bool ok = quilla::device::SetProfileValue(section, "description", entry.description);
  ok = ok && quilla::device::SetProfileValue(section, "type",
                                             entry.type == CM_CONNTYPE_CELLULAR ? "cellular" : std::to_string(entry.type));
  ok = ok && quilla::device::SetProfileValue(section, "guid", FormatGuid(entry.guid));
  ok = ok && quilla::device::SetProfileValue(section, "status", entry.connected ? "connected" : "disconnected");
  ok = ok && quilla::device::SetProfileValue(section, "apn", entry.apn);
  if (ok && index > static_cast<int>(entries.size()))
    ok = quilla::device::SetProfileValue("phonebook", "count", std::to_string(index));
  return ok;
}

std::vector<BYTE> DevCfgBlock(const std::string& apn) {
  std::vector<BYTE> block(436, 0);
  auto put = [&](size_t offset, DWORD v) {
    for (int i = 0; i < 4; ++i) block[offset + i] = static_cast<BYTE>(v >> (8 * i));
  };
  put(0, 436);
  put(4, 436);
  put(8, 436);
  put(12, 1);
  put(16, 15);
  put(20, 1);
  put(24, 2);
  put(76, 1);
  put(80, 2);
  put(84, 2);
  const std::u16string wide = quilla::unicode::Utf8ToUtf16(apn);
  for (size_t i = 0; i < wide.size() && i < 127; ++i) {
    block[88 + 2 * i] = static_cast<BYTE>(wide[i] & 0xFF);
    block[88 + 2 * i + 1] = static_cast<BYTE>(wide[i] >> 8);
  }
  put(344, 1);
  put(348, 1);
  return block;
}

}  // namespace quilla::net

using namespace quilla::net;

HRESULT ConnMgrQueryDetailedStatus(CONNMGR_CONNECTION_DETAILED_STATUS* buffer, DWORD* bufferSize) {
  if (!bufferSize) return E_INVALIDARG;
  const std::vector<PhoneBookEntry> entries = ReadPhoneBook();
  const bool up = NetworkUp();
  std::vector<std::u16string> names;
  size_t needed = entries.size() * sizeof(CONNMGR_CONNECTION_DETAILED_STATUS);
  for (const PhoneBookEntry& e : entries) {
    names.push_back(quilla::unicode::Utf8ToUtf16(e.description));
    needed += (names.back().size() + 1) * sizeof(char16_t);
  }
  if (!buffer || *bufferSize < needed) {
    *bufferSize = static_cast<DWORD>(needed);
    return STRSAFE_E_INSUFFICIENT_BUFFER;
  }
  std::memset(static_cast<void*>(buffer), 0, needed);
  auto* records = buffer;
  auto* text = reinterpret_cast<char16_t*>(records + entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    CONNMGR_CONNECTION_DETAILED_STATUS& r = records[i];
    const PhoneBookEntry& e = entries[i];
    r.pNext = i + 1 < entries.size() ? &records[i + 1] : nullptr;
    r.dwVer = 1;
    r.dwParams = CONNMGRDETAILEDSTATUS_PARAM_TYPE | CONNMGRDETAILEDSTATUS_PARAM_DESTNET |
                 CONNMGRDETAILEDSTATUS_PARAM_CONNSTATUS;
    r.dwType = e.type;
    r.guidDestNet = e.guid;
    if (!names[i].empty()) {
      r.dwParams |= CONNMGRDETAILEDSTATUS_PARAM_DESCRIPTION;
      r.szDescription = text;
    }
    std::memcpy(text, names[i].c_str(), (names[i].size() + 1) * sizeof(char16_t));
    text += names[i].size() + 1;
    r.dwConnectionStatus = up && (e.connected || Established(e.guid)) ? CONNMGR_STATUS_CONNECTED
                                                                      : CONNMGR_STATUS_DISCONNECTED;
  }
  *bufferSize = static_cast<DWORD>(needed);
  return S_OK;
}

HRESULT ConnMgrEstablishConnection(CONNMGR_CONNECTIONINFO* info, HANDLE* connection) {
  if (!info || !connection || info->cbSize != CONNMGR_CONNECTIONINFO_DEVICE_SIZE ||
      !(info->dwParams & CONNMGR_PARAM_GUIDDESTNET))
    return E_INVALIDARG;
  if (!NetworkUp()) return E_FAIL;
  bool known = false;
  for (const PhoneBookEntry& e : ReadPhoneBook())
    if (e.guid == info->guidDestNet) known = true;
  if (!known) return E_FAIL;
  std::lock_guard<std::mutex> lock(State().lock);
  const std::uintptr_t id = State().next++;
  State().connections[id] = info->guidDestNet;
  *connection = reinterpret_cast<HANDLE>(id);
  return S_OK;
}

HRESULT ConnMgrConnectionStatus(HANDLE connection, DWORD* status) {
  if (!status) return E_INVALIDARG;
  {
    std::lock_guard<std::mutex> lock(State().lock);
    if (!State().connections.count(reinterpret_cast<std::uintptr_t>(connection))) return E_INVALIDARG;
  }
  *status = NetworkUp() ? CONNMGR_STATUS_CONNECTED : CONNMGR_STATUS_DISCONNECTED;
  return S_OK;
}

HRESULT ConnMgrReleaseConnection(HANDLE connection, LONG /*cache*/) {
  std::lock_guard<std::mutex> lock(State().lock);
  return State().connections.erase(reinterpret_cast<std::uintptr_t>(connection)) ? S_OK : E_INVALIDARG;
}
