#include "platform/net/provisioning.h"

#include <pugixml.hpp>

#include <cstring>
#include <string>
#include <vector>

#include "platform/net/connmgr.h"
#include "platform/sys/registry.h"
#include "platform/unicode.h"

namespace quilla::net {
namespace {

struct GprsEntry {
  std::string name;
  GUID guid{};
  std::vector<BYTE> devCfg;
};

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool DecodeHex(const std::string& text, std::vector<BYTE>* out) {
  if (text.size() % 2) return false;
  out->clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = Hex(text[i]);
    const int lo = Hex(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<BYTE>(hi * 16 + lo));
  }
  return true;
}

// The access point of a device configuration block: UTF-16 at byte 88, up to its terminator.
std::string BlockApn(const std::vector<BYTE>& block) {
  std::u16string apn;
  for (size_t i = 88; i + 1 < block.size() && i < 344; i += 2) {
    const char16_t c = static_cast<char16_t>(block[i] | (block[i + 1] << 8));
    if (c == 0) break;
    apn += c;
  }
  return quilla::unicode::Utf16ToUtf8(apn);
}

bool WriteDevCfg(const std::string& entry, const std::vector<BYTE>& block) {
  const std::u16string path = u"Comm\\RasBook\\" + quilla::unicode::Utf8ToUtf16(entry);
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                     &key, &disposition) != ERROR_SUCCESS)
    return false;
  const LONG result =
      RegSetValueEx(key, u"DevCfg", 0, REG_BINARY, block.data(), static_cast<DWORD>(block.size()));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

bool ValidEntryName(const std::string& name) {
  if (name.empty() || name.size() > 200) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == '\\' || c == '/') return false;
  return true;
}

}  // namespace

bool WritePhoneBookRegistry() {
  bool ok = true;
  for (const PhoneBookEntry& e : ReadPhoneBook())
    if (ValidEntryName(e.description)) ok = WriteDevCfg(e.description, DevCfgBlock(e.apn)) && ok;
  return ok;
}

}  // namespace quilla::net

using namespace quilla::net;

HRESULT DMProcessConfigXML(LPCWSTR document, DWORD flags, LPWSTR* output) {
  if (output) *output = nullptr;
  if (!document) return E_INVALIDARG;
  const std::string text = quilla::unicode::Utf16ToUtf8(document);
  pugi::xml_document doc;
  if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8)) return E_INVALIDARG;
  const pugi::xml_node root = doc.child("wap-provisioningdoc");
  if (!root) return E_INVALIDARG;

  std::vector<GprsEntry> entries;
  for (pugi::xml_node group : root.children("characteristic")) {
    if (std::strcmp(group.attribute("type").value(), "CM_GPRSEntries") != 0) continue;
    for (pugi::xml_node entryNode : group.children("characteristic")) {
      GprsEntry entry;
      entry.name = entryNode.attribute("type").value();
      bool haveGuid = false;
      bool haveRaw = false;
      for (pugi::xml_node parm : entryNode.children("parm")) {
        const std::string name = parm.attribute("name").value();
        const std::string value = parm.attribute("value").value();
        if (name == "DestId") haveGuid = ParseGuid(value, &entry.guid);
        if (name == "DeviceSpecificRAW") haveRaw = DecodeHex(value, &entry.devCfg) && entry.devCfg.size() == 436;
      }
      if (!ValidEntryName(entry.name) || !haveGuid || !haveRaw) return E_INVALIDARG;
      entries.push_back(entry);
    }
  }

  if (flags & CFGFLAG_PROCESS) {
    const std::vector<PhoneBookEntry> existing = ReadPhoneBook();
    for (const GprsEntry& g : entries) {
      PhoneBookEntry e;
      e.description = g.name;
      e.type = CM_CONNTYPE_CELLULAR;
      e.guid = g.guid;
      e.apn = BlockApn(g.devCfg);
      for (const PhoneBookEntry& old : existing)
        if (old.description == g.name) e.connected = old.connected;
      if (!WriteDevCfg(g.name, g.devCfg) || !WritePhoneBookEntry(e)) return E_FAIL;
    }
  }
  if (output) {
    const size_t n = std::char_traits<char16_t>::length(document);
    *output = new WCHAR[n + 1];
    std::memcpy(*output, document, (n + 1) * sizeof(WCHAR));
  }
  return S_OK;
}
