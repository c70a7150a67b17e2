// The application object on a device root of the test's own: the image folder rule, the choice
// of the WAP destination from the phone book, provisioning and connection, the access point
// read from the phone book's registry block, and the settings through the real registry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/deployment.h"
#include "core/variable_store.h"
#include "platform/device.h"
#include "platform/net/net.h"
#include "platform/sys/protect.h"
#include "platform/sys/registry.h"
#include "shell/provisioning.h"
#include "shell/quilla_app.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kGuidA = "{11111111-0000-0000-0000-00000000000A}";
constexpr const char* kGuidB = "{22222222-0000-0000-0000-00000000000B}";
constexpr const char* kGuidC = "{33333333-0000-0000-0000-00000000000C}";

std::string GuidText(const GUID& guid) { return quilla::net::FormatGuid(guid); }

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quilla-app-XXXXXX";
    root_ = mkdtemp(pattern);
    quilla::device::SetRoot(root_);
    quilla::device::SetProfileValue("network", "up", "yes");
    fs::create_directories(fs::path(root_) / "Program Files" / "Quilla");
    AfxWinInit();
    ClearVariables();
    savedServer_ = GetCurrentServer();
    saved1_ = g_builtinServer1;
    saved2_ = g_builtinServer2;
  }
  void TearDown() override {
    theApp.ReleaseConnection();
    ClearVariables();
    SetCurrentServer(savedServer_);
    g_builtinServer1 = saved1_;
    g_builtinServer2 = saved2_;
    quilla::device::SetRoot("");
    fs::remove_all(root_);
  }
  // A phone-book entry of device.ini with its "DevCfg" block in the registry.
  void AddEntry(const std::string& description, const char* guid, const std::string& apn,
                const std::string& status = "disconnected", const std::string& type = "cellular") {
    const int n = std::atoi(quilla::device::ProfileValue("phonebook", "count", "0").c_str()) + 1;
    const std::string section = "phonebook." + std::to_string(n);
    quilla::device::SetProfileValue(section, "description", description);
    quilla::device::SetProfileValue(section, "type", type);
    quilla::device::SetProfileValue(section, "guid", guid);
    quilla::device::SetProfileValue(section, "status", status);
    quilla::device::SetProfileValue(section, "apn", apn);
    quilla::device::SetProfileValue("phonebook", "count", std::to_string(n));
    ASSERT_TRUE(quilla::net::WritePhoneBookRegistry());
  }
  static std::u16string RegistryText(const char16_t* value) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\ZVK\\Quilla\\QuillaOTA", 0, KEY_READ, &key) != 0) return u"<none>";
    std::vector<BYTE> bytes(4096, 0);
    DWORD size = static_cast<DWORD>(bytes.size() - 2);
    DWORD type = 0;
    const LONG r = RegQueryValueExW(key, value, nullptr, &type, bytes.data(), &size);
    RegCloseKey(key);
    if (r != 0) return u"<none>";
    return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()));
  }
  static CUtf8String Var(const char* name) { return GetVar(CUtf8String(name)); }
  static void Set(const char* name, const char* value) { SetVar(CUtf8String(name), CUtf8String(value)); }

  std::string root_;
  CUtf8String savedServer_, saved1_, saved2_;
};

TEST(ImageFolder, ByProgramPathAndScreenSize) {
  struct Case {
    const char16_t* path;
    int width, height;
    const char16_t* folder;
    BYTE big;
  } const cases[] = {
      {u"\\Program Files\\Quilla\\Quilla.exe", 240, 320, u"\\Program Files\\Quilla\\ImageSmall\\", 0},
      {u"\\Program Files\\Quilla\\Quilla.exe", 320, 240, u"\\Program Files\\Quilla\\ImageSmall\\", 0},  // exactly 76,800
      {u"\\Program Files\\Quilla\\Quilla.exe", 240, 400, u"\\Program Files\\Quilla\\ImageBig\\", 1},
      {u"\\Program Files\\Quilla\\Quilla.exe", 480, 640, u"\\Program Files\\Quilla\\ImageBig\\", 1},
      {u"\\Program Files\\Quilla\\Quilla.exe", 321, 240, u"\\Program Files\\Quilla\\ImageBig\\", 1},
      {u"Quilla.exe", 240, 320, u"\\ImageSmall\\", 0},  // no backslash: an empty folder
      {u"Quilla.exe", 480, 640, u"\\ImageBig\\", 1},
      {u"\\Quilla.exe", 240, 320, u"\\ImageSmall\\", 0},
      {u"", 240, 320, u"\\ImageSmall\\", 0},
      {u"\\Storage Card\\Q\\", 240, 320, u"\\Storage Card\\Q\\ImageSmall\\", 0},
  };
  for (const Case& c : cases) {
    BYTE big = 7;
    const CString folder = ImageFolderFor(c.path, c.width, c.height, &big);
    EXPECT_EQ(std::u16string(folder.GetString()), std::u16string(c.folder)) << c.width << "x" << c.height;
    EXPECT_EQ(big, c.big) << c.width << "x" << c.height;
  }
}

TEST_F(AppTest, FindWapDestinationChoosesByStatusThenDescription) {
  struct Entry {
    const char* description;
    const char* guid;
    const char* apn;
    const char* status;
    const char* type;
  };
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    bool found;
    const char* chosen;
  } const cases[] = {
      {"the first connected one ends the search",
       {{"A WAP", kGuidA, "tolvi", "connected", "cellular"}, {"B TOLVI", kGuidB, "tolvi", "connected", "cellular"}},
       true, kGuidA},
      {"a connected one wins over an earlier TOLVI one",
       {{"B TOLVI", kGuidB, "tolvi", "disconnected", "cellular"}, {"plain", kGuidC, "tolvi", "connected", "cellular"}},
       true, kGuidC},
      {"TOLVI before WAP, WAP first in the list",
       {{"my WAP", kGuidA, "tolvi", "disconnected", "cellular"}, {"TOLVI net", kGuidB, "tolvi", "disconnected", "cellular"}},
       true, kGuidB},
      {"TOLVI before WAP, TOLVI first in the list",
       {{"TOLVI net", kGuidB, "tolvi", "disconnected", "cellular"}, {"my WAP", kGuidA, "tolvi", "disconnected", "cellular"}},
       true, kGuidB},
      {"WAP before a plain one that comes later",
       {{"my WAP", kGuidA, "tolvi", "disconnected", "cellular"}, {"plain", kGuidC, "tolvi", "disconnected", "cellular"}},
       true, kGuidA},
      {"plain ones only: the last qualifying one",
       {{"one", kGuidA, "tolvi", "disconnected", "cellular"}, {"two", kGuidB, "tolvi", "disconnected", "cellular"}},
       true, kGuidB},
      {"the access point compares without case, the description with",
       {{"tolvi lower", kGuidA, "TOLVI", "disconnected", "cellular"}, {"x WAP", kGuidB, "Tolvi", "disconnected", "cellular"}},
       true, kGuidB},
      {"a later WAP one replaces an earlier one",
       {{"WAP 1", kGuidA, "tolvi", "disconnected", "cellular"}, {"WAP 2", kGuidB, "tolvi", "disconnected", "cellular"}},
       true, kGuidB},
      {"other access points and other connection types do not qualify",
       {{"TOLVI other", kGuidA, "internet", "connected", "cellular"}, {"TOLVI lan", kGuidB, "tolvi", "connected", "5"}},
       false, nullptr},
      {"an empty phone book", {}, false, nullptr},
  };
  for (const Case& c : cases) {
    quilla::device::SetProfileValue("phonebook", "count", "0");
    for (const Entry& e : c.entries) AddEntry(e.description, e.guid, e.apn, e.status, e.type);
    GUID chosen{};
    BOOL found = TRUE;
    EXPECT_EQ(theApp.FindWapDestination(&chosen, &found), S_OK) << c.name;
    EXPECT_EQ(found, c.found ? TRUE : FALSE) << c.name;
    if (c.found) {
      GUID expected{};
      ASSERT_TRUE(quilla::net::ParseGuid(c.chosen, &expected));
      EXPECT_EQ(GuidText(chosen), GuidText(expected)) << c.name;
    }
  }
}

TEST_F(AppTest, EnsureWapConnectionProvisionsTheNetworkWhenNoEntryQualifies) {
  EXPECT_EQ(theApp.EnsureWapConnection(), S_OK);
  const std::vector<quilla::net::PhoneBookEntry> book = quilla::net::ReadPhoneBook();
  ASSERT_EQ(book.size(), 1u);
  EXPECT_EQ(book[0].apn, "tolvi");
  EXPECT_EQ(GuidText(book[0].guid), GuidText(g_provisionedDestination));
  EXPECT_NE(theApp.m_hConnection, nullptr);
  EXPECT_TRUE(theApp.IsConnected());

  // Now the provisioned entry is found; a new connection replaces (and releases) the old one.
  const HANDLE first = theApp.m_hConnection;
  EXPECT_EQ(theApp.EnsureWapConnection(), S_OK);
  EXPECT_EQ(quilla::net::ReadPhoneBook().size(), 1u);
  EXPECT_NE(theApp.m_hConnection, first);
  DWORD status = 0;
  EXPECT_LT(ConnMgrConnectionStatus(first, &status), 0);  // released

  // The network goes down: the line reads as not connected, a new connection is refused and
  // the handle stays.
  quilla::device::SetProfileValue("network", "up", "no");
  EXPECT_FALSE(theApp.IsConnected());
  const HANDLE kept = theApp.m_hConnection;
  EXPECT_EQ(theApp.EstablishConnection(g_provisionedDestination), E_FAIL);
  EXPECT_EQ(theApp.m_hConnection, kept);

  theApp.ReleaseConnection();
  EXPECT_EQ(theApp.m_hConnection, nullptr);
  EXPECT_FALSE(theApp.IsConnected());
}

TEST_F(AppTest, EnsureWapConnectionUsesAConfiguredEntry) {
  AddEntry("Operator WAP", kGuidC, "tolvi");
  EXPECT_EQ(theApp.EnsureWapConnection(), S_OK);
  EXPECT_EQ(quilla::net::ReadPhoneBook().size(), 1u);  // nothing provisioned
  EXPECT_TRUE(theApp.IsConnected());
}

TEST_F(AppTest, ReadRasEntryApnZeroesTheBufferAndKeepsItTerminated) {
  AddEntry("Long", kGuidA, "tolvi.operator.example.net");
  WCHAR buffer[200];
  for (WCHAR& c : buffer) c = u'#';
  EXPECT_EQ(theApp.ReadRasEntryApn(u"Long", buffer, 200), 0);
  EXPECT_EQ(std::u16string(buffer), u"tolvi.operator.examp");  // at most 20 characters
  for (int i = 20; i < 200; ++i) ASSERT_EQ(buffer[i], 0) << i;

  WCHAR small[4];
  for (WCHAR& c : small) c = u'#';
  EXPECT_EQ(theApp.ReadRasEntryApn(u"Long", small, 4), 0);
  EXPECT_EQ(std::u16string(small), u"tol");

  for (WCHAR& c : buffer) c = u'#';
  EXPECT_NE(theApp.ReadRasEntryApn(u"Missing", buffer, 200), 0);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(theApp.ReadRasEntryApn(nullptr, buffer, 200), E_FAIL);
  EXPECT_EQ(theApp.ReadRasEntryApn(u"Long", nullptr, 200), E_FAIL);
  EXPECT_EQ(theApp.ReadRasEntryApn(u"Long", buffer, 0), E_FAIL);
  const std::u16string tooLong(260, u'x');
  EXPECT_NE(theApp.ReadRasEntryApn(tooLong.c_str(), buffer, 200), 0);
}

TEST_F(AppTest, SettingsSurviveTheRegistryWithTheKeyProtected) {
  theApp.SetRegistryKey(u"ZVK");
  Set("_SA", "600000,000001,");
  Set("_STATIONCODE", "0101");
  Set("_ACOUNT1", "12345678");
  Set("_NEWHOST", "127.0.0.9:8080");
  Set("_myserver", "127.0.0.8:8090");
  Set("_REFRESHQ", "3");
  Set("_RC4KEY", "my key");
  Set("_Svr1", "127.0.0.5:8080");
  Set("_Svr2", "127.0.0.6:8080");
  Set("_GetServersOK", "true");
  Set("_Note", "a,b");
  SetCurrentServer(CUtf8String("127.0.0.6:8080"));
  theApp.SaveSettings();

  const std::u16string info = RegistryText(u"_SETTINGINFO");
  EXPECT_EQ(info.find(u"my key"), std::u16string::npos) << "the key is stored protected";
  EXPECT_EQ(info.rfind(u"0101|12345678|127.0.0.9:8080|127.0.0.8:8090|3|", 0), 0u);
  EXPECT_EQ(RegistryText(u"_SA"), u"600000,000001,");

  ClearVariables();
  SetCurrentServer(CUtf8String("127.0.0.1:1"));
  theApp.LoadSettings();
  EXPECT_EQ(Var("_SA"), CUtf8String("600000,000001,"));
  EXPECT_EQ(Var("_STATIONCODE"), CUtf8String("0101"));
  EXPECT_EQ(Var("_ACOUNT1"), CUtf8String("12345678"));
  EXPECT_EQ(Var("_NEWHOST"), CUtf8String("127.0.0.9:8080"));
  EXPECT_EQ(Var("_myserver"), CUtf8String("127.0.0.8:8090"));
  EXPECT_EQ(Var("_REFRESHQ"), CUtf8String("3"));
  EXPECT_EQ(Var("_RC4KEY"), CUtf8String("my key"));
  EXPECT_FALSE(Var("KV").IsEmpty());
  EXPECT_EQ(Var("_Note"), CUtf8String("a,b"));
  EXPECT_EQ(GetCurrentServer(), CUtf8String("127.0.0.6:8080"));  // the server of the last run
}

TEST_F(AppTest, AKeyWrittenInTheClearIsReadAndProtectedAtTheNextSave) {
  theApp.SetRegistryKey(u"ZVK");
  ASSERT_TRUE(theApp.WriteProfileString(u"QuillaOTA", u"_SETTINGINFO", u"01|02|||1|clear key|"));
  theApp.LoadSettings();
  EXPECT_EQ(Var("_RC4KEY"), CUtf8String("clear key"));
  EXPECT_FALSE(Var("KV").IsEmpty());
  theApp.SaveSettings();
  const std::u16string info = RegistryText(u"_SETTINGINFO");
  EXPECT_EQ(info.find(u"clear key"), std::u16string::npos);
  ClearVariables();
  theApp.LoadSettings();
  EXPECT_EQ(Var("_RC4KEY"), CUtf8String("clear key"));

  // A clear key that happens to be hexadecimal is still a key in the clear.
  ASSERT_TRUE(theApp.WriteProfileString(u"QuillaOTA", u"_SETTINGINFO", u"|||||0A1B|"));
  ClearVariables();
  theApp.LoadSettings();
  EXPECT_EQ(Var("_RC4KEY"), CUtf8String("0A1B"));
}

TEST_F(AppTest, AProtectedKeyThatNoLongerOpensReadsAsNoKeyAndStaysStored) {
  theApp.SetRegistryKey(u"ZVK");
  Set("_ACOUNT1", "12345678");
  Set("_RC4KEY", "my key");
  theApp.SaveSettings();
  const std::u16string stored = RegistryText(u"_SETTINGINFO");
  const std::string keyFile = quilla::sys::ProtectKeyFilePath();
  struct Case {
    const char* what;
    std::function<void()> damage;
  } const cases[] = {
      {"the device key lost", [&] { fs::remove(keyFile); }},
      {"the device key damaged", [&] { std::ofstream(keyFile, std::ios::trunc) << "short"; }},
      {"the device key replaced", [&] {
         fs::remove(keyFile);
         quilla::sys::ProtectBytes("another key file");  // a fresh key
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(theApp.WriteProfileString(u"QuillaOTA", u"_SETTINGINFO", stored.c_str()));
    c.damage();
    ClearVariables();
    theApp.LoadSettings();
    EXPECT_TRUE(Var("_RC4KEY").IsEmpty()) << "read as no key, not as a key in the clear";
    EXPECT_TRUE(Var("KV").IsEmpty());
    EXPECT_EQ(Var("_ACOUNT1"), CUtf8String("12345678"));
    theApp.SaveSettings();
    EXPECT_EQ(RegistryText(u"_SETTINGINFO"), stored) << "the stored key is kept for when it opens again";
  }
  // A new key set in this run is stored in its place.
  Set("_RC4KEY", "new key");
  theApp.SaveSettings();
  EXPECT_NE(RegistryText(u"_SETTINGINFO"), stored);
  ClearVariables();
  theApp.LoadSettings();
  EXPECT_EQ(Var("_RC4KEY"), CUtf8String("new key"));
}

TEST_F(AppTest, FirstStartDefaultsAndTheDeploymentFile) {
  theApp.SetRegistryKey(u"ZVK");
  std::ofstream(fs::path(root_) / "Program Files" / "Quilla" / "deployment.ini")
      << "[deployment]\nserver1 = 127.0.0.41:8080\nserver2 = 127.0.0.42:8090\nserver3 = nonsense\n";
  theApp.LoadDeploymentFile();
  theApp.LoadSettings();
  EXPECT_EQ(Var("_Svr1"), CUtf8String("127.0.0.41:8080"));
  EXPECT_EQ(Var("_Svr2"), CUtf8String("127.0.0.42:8090"));
  EXPECT_EQ(GetCurrentServer(), CUtf8String("127.0.0.41:8080"));
  EXPECT_EQ(Var("_GetServersOK"), CUtf8String("true"));
  EXPECT_TRUE(Var("_RC4KEY").IsEmpty());
  EXPECT_TRUE(Var("KV").IsEmpty());
}

TEST_F(AppTest, NoDeploymentFileKeepsTheBuiltInServers) {
  theApp.LoadDeploymentFile();
  EXPECT_EQ(g_builtinServer1, saved1_);
  EXPECT_EQ(g_builtinServer2, saved2_);
}

}  // namespace
