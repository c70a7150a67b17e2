// The Connection Manager, provisioning and telephony on a device root of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/net/net.h"
#include "platform/sys/registry.h"
#include "platform/unicode.h"

namespace {

constexpr GUID kTaviro = {0xE2FF19B3, 0xD363, 0x463f, {0xBE, 0x70, 0x5E, 0x67, 0x5B, 0x3B, 0x65, 0x0E}};

class DeviceNet : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quilla-net-XXXXXX";
    root_ = mkdtemp(pattern);
    quilla::device::SetRoot(root_);
    quilla::device::SetProfileValue("network", "up", "yes");
    quilla::device::SetProfileValue("phone", "serial", "35693803564380912");
    quilla::device::SetProfileValue("phone", "subscriber", "13800000000");
  }
  void TearDown() override {
    quilla::device::SetRoot("");
    std::filesystem::remove_all(root_);
  }
  void AddEntry(const std::string& description, const std::string& guid, const std::string& status,
                const std::string& type = "cellular") {
    const int n = std::atoi(quilla::device::ProfileValue("phonebook", "count", "0").c_str()) + 1;
    const std::string section = "phonebook." + std::to_string(n);
    quilla::device::SetProfileValue(section, "description", description);
    quilla::device::SetProfileValue(section, "type", type);
    quilla::device::SetProfileValue(section, "guid", guid);
    quilla::device::SetProfileValue(section, "status", status);
    quilla::device::SetProfileValue(section, "apn", "tolvi");
    quilla::device::SetProfileValue("phonebook", "count", std::to_string(n));
  }
  static CONNMGR_CONNECTIONINFO Info(const GUID& guid) {
    CONNMGR_CONNECTIONINFO info{};
    info.cbSize = 64;
    info.dwParams = CONNMGR_PARAM_GUIDDESTNET;
    info.dwFlags = CONNMGR_FLAG_PROXY_HTTP | CONNMGR_FLAG_PROXY_WAP;
    info.dwPriority = CONNMGR_PRIORITY_USERINTERACTIVE;
    info.bExclusive = TRUE;
    info.guidDestNet = guid;
    return info;
  }
  std::string root_;
};

TEST_F(DeviceNet, DetailedStatusNeedsSizeThenLinksTheRecords) {
  AddEntry("Kestranet WAP", "{E2FF19B3-D363-463f-BE70-5E675B3B650E}", "connected");
  AddEntry("Other", "{00000000-0000-0000-0000-000000000001}", "disconnected", "5");
  DWORD size = 0;
  ASSERT_EQ(ConnMgrQueryDetailedStatus(nullptr, &size), STRSAFE_E_INSUFFICIENT_BUFFER);
  ASSERT_GT(size, 0u);
  DWORD tooSmall = size - 1;
  std::vector<unsigned char> buf(size);
  auto* status = reinterpret_cast<CONNMGR_CONNECTION_DETAILED_STATUS*>(buf.data());
  EXPECT_EQ(ConnMgrQueryDetailedStatus(status, &tooSmall), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(tooSmall, size);
  ASSERT_EQ(ConnMgrQueryDetailedStatus(status, &size), S_OK);

  const CONNMGR_CONNECTION_DETAILED_STATUS* first = status;
  EXPECT_NE(first->dwParams & 0x41, 0u);
  EXPECT_EQ(first->dwType, CM_CONNTYPE_CELLULAR);
  EXPECT_EQ(std::u16string(first->szDescription), u"Kestranet WAP");
  EXPECT_TRUE(first->guidDestNet == kTaviro);
  EXPECT_EQ(first->dwConnectionStatus, CONNMGR_STATUS_CONNECTED);
  const CONNMGR_CONNECTION_DETAILED_STATUS* second = first->pNext;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->dwType, 5u);
  EXPECT_EQ(std::u16string(second->szDescription), u"Other");
  EXPECT_EQ(second->dwConnectionStatus, CONNMGR_STATUS_DISCONNECTED);
  EXPECT_EQ(second->pNext, nullptr);
  // Everything lies inside the caller's buffer.
  const auto* end = reinterpret_cast<const unsigned char*>(buf.data()) + size;
  EXPECT_LT(reinterpret_cast<const unsigned char*>(second->szDescription), end);

  // The network down: nothing reads as connected.
  quilla::device::SetProfileValue("network", "up", "no");
  ASSERT_EQ(ConnMgrQueryDetailedStatus(status, &size), S_OK);
  EXPECT_EQ(status->dwConnectionStatus, CONNMGR_STATUS_DISCONNECTED);
}

TEST_F(DeviceNet, EstablishSucceedsForAKnownDestinationWhileTheNetworkIsUp) {
  AddEntry("Kestranet", "{E2FF19B3-D363-463f-BE70-5E675B3B650E}", "disconnected");
  struct Case {
    const char* name;
    bool up;
    GUID guid;
    DWORD cbSize;
    HRESULT result;
  };
  const Case cases[] = {
      {"known, up", true, kTaviro, 64, S_OK},
      {"known, down", false, kTaviro, 64, E_FAIL},
      {"unknown", true, GUID{1, 2, 3, {4}}, 64, E_FAIL},
      {"host-sized structure", true, kTaviro, static_cast<DWORD>(sizeof(CONNMGR_CONNECTIONINFO)), E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    quilla::device::SetProfileValue("network", "up", c.up ? "yes" : "no");
    CONNMGR_CONNECTIONINFO info = Info(c.guid);
    info.cbSize = c.cbSize;
    HANDLE h = nullptr;
    EXPECT_EQ(ConnMgrEstablishConnection(&info, &h), c.result);
    if (c.result == S_OK) {
      EXPECT_NE(h, nullptr);
      EXPECT_EQ(ConnMgrReleaseConnection(h, 0), S_OK);
    }
  }
}

TEST_F(DeviceNet, ConnectionStatusFollowsTheNetwork) {
  AddEntry("Kestranet", "{E2FF19B3-D363-463f-BE70-5E675B3B650E}", "disconnected");
  CONNMGR_CONNECTIONINFO info = Info(kTaviro);
  HANDLE h = nullptr;
  ASSERT_EQ(ConnMgrEstablishConnection(&info, &h), S_OK);
  DWORD status = 0;
  ASSERT_EQ(ConnMgrConnectionStatus(h, &status), S_OK);
  EXPECT_EQ(status, CONNMGR_STATUS_CONNECTED);
  // An established connection makes its entry read as connected in the detailed status.
  DWORD size = 0;
  ConnMgrQueryDetailedStatus(nullptr, &size);
  std::vector<unsigned char> buf(size);
  auto* records = reinterpret_cast<CONNMGR_CONNECTION_DETAILED_STATUS*>(buf.data());
  ASSERT_EQ(ConnMgrQueryDetailedStatus(records, &size), S_OK);
  EXPECT_EQ(records->dwConnectionStatus, CONNMGR_STATUS_CONNECTED);

  quilla::device::SetProfileValue("network", "up", "no");
  ASSERT_EQ(ConnMgrConnectionStatus(h, &status), S_OK);
  EXPECT_NE(status, CONNMGR_STATUS_CONNECTED);
  EXPECT_EQ(ConnMgrReleaseConnection(h, 0), S_OK);
  EXPECT_NE(ConnMgrConnectionStatus(h, &status), S_OK);
  EXPECT_NE(ConnMgrConnectionStatus(nullptr, &status), S_OK);
}

std::u16string ProvisioningDoc(const std::string& entry, const std::string& apn) {
  const std::vector<BYTE> block = quilla::net::DevCfgBlock(apn);
  std::string hex;
  for (BYTE b : block) {
    static const char digits[] = "0123456789ABCDEF";
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  const std::string doc =
      "<wap-provisioningdoc><characteristic type=\"CM_Networks\"><characteristic type=\"Taviro连接\">"
      "<parm name=\"DestId\" value=\"{E2FF19B3-D363-463f-BE70-5E675B3B650E}\"/></characteristic></characteristic>"
      "<characteristic type=\"CM_GPRSEntries\"><characteristic type=\"" +
      entry +
      "\"><parm name=\"DestId\" value=\"{E2FF19B3-D363-463f-BE70-5E675B3B650E}\"/>"
      "<parm name=\"DeviceSpecificRAW\" value=\"" +
      hex +
      "\"/><characteristic type=\"DevSpecificCellular\"><parm name=\"GPRSInfoAccessPointName\" value=\"" + apn +
      "\"/></characteristic></characteristic></characteristic></wap-provisioningdoc>";
  return quilla::unicode::Utf8ToUtf16(doc);
}

std::vector<BYTE> ReadDevCfg(const std::u16string& entry) {
  HKEY key = nullptr;
  std::vector<BYTE> block(436);
  if (RegOpenKeyEx(HKEY_CURRENT_USER, (u"Comm\\RasBook\\" + entry).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return {};
  DWORD type = 0;
  DWORD size = static_cast<DWORD>(block.size());
  const LONG result = RegQueryValueEx(key, u"DevCfg", nullptr, &type, block.data(), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_BINARY) return {};
  block.resize(size);
  return block;
}

TEST_F(DeviceNet, ProvisioningAddsThenUpdatesOneEntry) {
  quilla::device::SetProfileValue("network", "up", "yes");
  CONNMGR_CONNECTIONINFO info = Info(kTaviro);
  HANDLE h = nullptr;
  EXPECT_EQ(ConnMgrEstablishConnection(&info, &h), E_FAIL);  // not in the phone book yet

  const std::u16string doc = ProvisioningDoc("Kestranet", "tolvi");
  LPWSTR out = nullptr;
  ASSERT_EQ(DMProcessConfigXML(doc.c_str(), CFGFLAG_PROCESS, &out), S_OK);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::u16string(out), doc);
  delete[] out;

  std::vector<quilla::net::PhoneBookEntry> book = quilla::net::ReadPhoneBook();
  ASSERT_EQ(book.size(), 1u);
  EXPECT_EQ(book[0].description, "Kestranet");
  EXPECT_TRUE(book[0].guid == kTaviro);
  EXPECT_EQ(book[0].apn, "tolvi");
  const std::vector<BYTE> block = ReadDevCfg(u"Kestranet");
  ASSERT_EQ(block.size(), 436u);
  EXPECT_EQ(block, quilla::net::DevCfgBlock("tolvi"));
  EXPECT_EQ(block[88], 't');
  EXPECT_EQ(ConnMgrEstablishConnection(&info, &h), S_OK);
  ConnMgrReleaseConnection(h, 0);

  // Applied again (with another access point): the same entry, updated.
  const std::u16string again = ProvisioningDoc("Kestranet", "other");
  ASSERT_EQ(DMProcessConfigXML(again.c_str(), CFGFLAG_PROCESS, &out), S_OK);
  delete[] out;
  book = quilla::net::ReadPhoneBook();
  ASSERT_EQ(book.size(), 1u);
  EXPECT_EQ(book[0].apn, "other");
  EXPECT_EQ(ReadDevCfg(u"Kestranet")[88], 'o');
}

TEST_F(DeviceNet, ProvisioningRefusesBadDocuments) {
  std::u16string shortRaw = ProvisioningDoc("Kestranet", "tolvi");
  shortRaw.replace(shortRaw.find(u"B4010000"), 2, u"");  // an odd number of digits
  const std::u16string docs[] = {
      u"<wap-provisioningdoc><characteristic", u"<other/>", shortRaw,
      u"<wap-provisioningdoc><characteristic type=\"CM_GPRSEntries\"><characteristic type=\"X\">"
      u"<parm name=\"DestId\" value=\"not a guid\"/></characteristic></characteristic></wap-provisioningdoc>",
  };
  for (const std::u16string& doc : docs) {
    LPWSTR out = nullptr;
    EXPECT_EQ(DMProcessConfigXML(doc.c_str(), CFGFLAG_PROCESS, &out), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_TRUE(quilla::net::ReadPhoneBook().empty());
}

TEST_F(DeviceNet, PhoneBookEntriesOfTheProfileGetTheirDevCfg) {
  AddEntry("Kestranet WAP", "{E2FF19B3-D363-463f-BE70-5E675B3B650E}", "connected");
  ASSERT_TRUE(quilla::net::WritePhoneBookRegistry());
  EXPECT_EQ(ReadDevCfg(u"Kestranet WAP"), quilla::net::DevCfgBlock("tolvi"));
}

// The identity reader's path: devices, caps with the needed-size protocol, the cellular line's
// general information.
TEST_F(DeviceNet, TelephonyGivesTheCellularLinesSerialNumber) {
  HLINEAPP app = 0;
  DWORD devices = 0;
  DWORD api = 0x00020000;
  LINEINITIALIZEEXPARAMS params{};
  params.dwTotalSize = 24;
  params.dwOptions = LINEINITIALIZEEXOPTION_USEEVENT;
  ASSERT_EQ(lineInitializeEx(&app, nullptr, nullptr, u"Quilla", &devices, &api, &params), 0);
  ASSERT_GE(devices, 1u);
  int cellular = -1;
  for (DWORD i = 0; i < devices; ++i) {
    DWORD version = 0;
    LINEEXTENSIONID ext{};
    ASSERT_EQ(lineNegotiateAPIVersion(app, i, 0x00010003, 0x00020000, &version, &ext), 0);
    LINEDEVCAPS caps{};
    caps.dwTotalSize = 292;
    ASSERT_EQ(lineGetDevCaps(app, i, version, 0, &caps), 0);
    ASSERT_GT(caps.dwNeededSize, 292u);
    std::vector<unsigned char> buf(caps.dwNeededSize);
    auto* full = reinterpret_cast<LINEDEVCAPS*>(buf.data());
    full->dwTotalSize = caps.dwNeededSize;
    ASSERT_EQ(lineGetDevCaps(app, i, version, 0, full), 0);
    const std::u16string name(reinterpret_cast<const char16_t*>(buf.data() + full->dwLineNameOffset),
                              full->dwLineNameSize / 2 - 1);
    if (name == u"Cellular Line") cellular = static_cast<int>(i);
  }
  ASSERT_GE(cellular, 0);
  HLINE line = 0;
  ASSERT_EQ(lineOpen(app, cellular, &line, api, 0, 0, LINECALLPRIVILEGE_OWNER, LINEMEDIAMODE_DATAMODEM, nullptr), 0);
  DWORD extVersion = 0;
  ASSERT_EQ(lineNegotiateExtVersion(app, cellular, api, 0x00010000, 0x00010000, &extVersion), 0);

  LINEGENERALINFO small{};
  small.dwTotalSize = 52;
  ASSERT_EQ(lineGetGeneralInfo(line, &small), LINEERR_STRUCTURETOOSMALL);
  ASSERT_GT(small.dwNeededSize, 52u);
  std::vector<unsigned char> buf(small.dwNeededSize);
  auto* info = reinterpret_cast<LINEGENERALINFO*>(buf.data());
  info->dwTotalSize = small.dwNeededSize;
  ASSERT_EQ(lineGetGeneralInfo(line, info), 0);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buf.data() + info->dwSerialNumberOffset)),
            u"35693803564380912");
  EXPECT_EQ(info->dwSerialNumberSize, 18u * 2);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buf.data() + info->dwSubscriberNumberOffset)),
            u"13800000000");
  EXPECT_EQ(lineClose(line), 0);
  EXPECT_EQ(lineShutdown(app), 0);
  EXPECT_NE(lineGetGeneralInfo(line, info), 0);
}

}  // namespace
