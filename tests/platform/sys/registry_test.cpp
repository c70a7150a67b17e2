#include <signal.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/sys/sys.h"
#include "platform/sys/sys_util.h"
#include "sys_fixture.h"

namespace {

using systest::TempRoot;

class RegistryTest : public TempRoot {
 protected:
  HKEY Create(HKEY hive, const char16_t* path) {
    HKEY key = nullptr;
    DWORD how = 0;
    EXPECT_EQ(RegCreateKeyEx(hive, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, &how),
              ERROR_SUCCESS);
    return key;
  }
  std::vector<BYTE> Read(HKEY hive, const char16_t* path, const char16_t* name, DWORD* type, LONG* rc) {
    HKEY key = nullptr;
    *rc = RegOpenKeyEx(hive, path, 0, KEY_READ, &key);
    if (*rc != ERROR_SUCCESS) return {};
    std::vector<BYTE> data(1024);
    DWORD size = static_cast<DWORD>(data.size());
    *rc = RegQueryValueEx(key, name, nullptr, type, data.data(), &size);
    RegCloseKey(key);
    data.resize(*rc == ERROR_SUCCESS ? size : 0);
    return data;
  }
};

TEST_F(RegistryTest, EachTypeSurvivesARoundTrip) {
  const char16_t text[] = u"Taviro连接";
  const BYTE blob[] = {0, 1, 2, 0xFF, 0x7C, 0x0A, 0};
  const DWORD number = 0x80000001u;
  struct Case {
    HKEY hive;
    const char16_t* name;
    DWORD type;
    const BYTE* data;
    DWORD size;
  };
  const Case cases[] = {
      {HKEY_CURRENT_USER, u"_SA", REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text},
      {HKEY_CURRENT_USER, u"DevCfg", REG_BINARY, blob, sizeof blob},
      {HKEY_CURRENT_USER, u"Count", REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4},
      {HKEY_CURRENT_USER, u"", REG_SZ, reinterpret_cast<const BYTE*>(u""), 2},
      {HKEY_CURRENT_USER, u"Empty", REG_BINARY, blob, 0},
      {HKEY_LOCAL_MACHINE, u"CustomBase", REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text},
  };
  for (const Case& c : cases) {
    HKEY key = Create(c.hive, u"Comm\\RasBook\\Kestranet");
    EXPECT_EQ(RegSetValueEx(key, c.name, 0, c.type, c.data, c.size), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  }
  for (const Case& c : cases) {
    DWORD type = REG_NONE;
    LONG rc = 0;
    const std::vector<BYTE> got = Read(c.hive, u"Comm\\RasBook\\Kestranet", c.name, &type, &rc);
    EXPECT_EQ(rc, ERROR_SUCCESS) << quilla::unicode::Utf16ToUtf8(c.name);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(got, std::vector<BYTE>(c.data, c.data + c.size));
  }
  // Values of a hive itself stay there.
  const DWORD top = 7;
  ASSERT_EQ(RegSetValueEx(HKEY_CURRENT_USER, u"Top", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&top), 4),
            ERROR_SUCCESS);
  DWORD topType = 0;
  LONG topRc = 0;
  EXPECT_EQ(Read(HKEY_CURRENT_USER, nullptr, u"Top", &topType, &topRc),
            std::vector<BYTE>(reinterpret_cast<const BYTE*>(&top), reinterpret_cast<const BYTE*>(&top) + 4));
  EXPECT_EQ(topRc, ERROR_SUCCESS);
  Read(HKEY_CURRENT_USER, u"Comm\\RasBook\\Kestranet", u"Top", &topType, &topRc);
  EXPECT_EQ(topRc, static_cast<LONG>(ERROR_FILE_NOT_FOUND));

  // The hives are apart: HKLM holds only its own value.
  DWORD type = 0;
  LONG rc = 0;
  Read(HKEY_LOCAL_MACHINE, u"Comm\\RasBook\\Kestranet", u"DevCfg", &type, &rc);
  EXPECT_EQ(rc, static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(std::filesystem::exists(quilla::sys::RegistryFilePath()));
}

TEST_F(RegistryTest, ErrorCodesFollowTheDevice) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"Security\\Internet Explorer\\User Agent");
  const char16_t agent[] = u"Mozilla/4.0";
  ASSERT_EQ(RegSetValueEx(key, u"CustomBase", 0, REG_SZ, reinterpret_cast<const BYTE*>(agent), sizeof agent),
            ERROR_SUCCESS);

  DWORD size = 4;
  BYTE small[4];
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueEx(key, u"CustomBase", nullptr, &type, small, &size), static_cast<LONG>(ERROR_MORE_DATA));
  EXPECT_EQ(size, sizeof agent);
  size = 0;
  EXPECT_EQ(RegQueryValueEx(key, u"CustomBase", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, sizeof agent);
  EXPECT_EQ(RegQueryValueEx(key, u"Missing", nullptr, nullptr, nullptr, &size),
            static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RegSetValueEx(key, u"Bad", 0, REG_DWORD, small, 3), static_cast<LONG>(quilla::sys::kErrorInvalidParameter));
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // A closed handle is no longer valid.
  EXPECT_EQ(RegQueryValueEx(key, u"CustomBase", nullptr, nullptr, nullptr, &size),
            static_cast<LONG>(quilla::sys::kErrorInvalidHandle));
  EXPECT_EQ(RegCloseKey(key), static_cast<LONG>(quilla::sys::kErrorInvalidHandle));

  HKEY missing = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Comm\\RasBook\\Nothing", 0, KEY_READ, &missing),
            static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(missing, nullptr);

  // Names compare without regard to case; the key keeps its own.
  HKEY again = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"security\\INTERNET EXPLORER\\user agent", 0, KEY_READ, &again),
            ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueEx(again, u"custombase", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  RegCloseKey(again);

  DWORD how = 0;
  HKEY existing = nullptr;
  EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Security\\Internet Explorer", 0, nullptr, 0, 0, nullptr, &existing,
                           &how),
            ERROR_SUCCESS);
  EXPECT_EQ(how, REG_OPENED_EXISTING_KEY);
  RegCloseKey(existing);
}

TEST_F(RegistryTest, AWriterKilledMidWriteLeavesThePreviousRegistry) {
  systest::Child child({systest::HelperPath(), "registry-killed", root_});
  EXPECT_EQ(child.ReadLine(), std::optional<std::string>("first written"));
  const int status = child.Wait();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);

  DWORD type = 0;
  LONG rc = 0;
  const std::vector<BYTE> got = Read(HKEY_CURRENT_USER, u"Software\\Test", u"Value", &type, &rc);
  ASSERT_EQ(rc, ERROR_SUCCESS);
  DWORD value = 0;
  ASSERT_EQ(got.size(), 4u);
  std::memcpy(&value, got.data(), 4);
  EXPECT_EQ(value, 1u);

  // The next writer is not disturbed by what the dead one left behind.
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Test");
  const DWORD three = 3;
  EXPECT_EQ(RegSetValueEx(key, u"Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&three), 4), ERROR_SUCCESS);
  RegCloseKey(key);
  Read(HKEY_CURRENT_USER, u"Software\\Test", u"Value", &type, &rc);
  EXPECT_EQ(rc, ERROR_SUCCESS);
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
  systest::Child a({systest::HelperPath(), "registry-many", root_, "a", "40"});
  systest::Child b({systest::HelperPath(), "registry-many", root_, "b", "40"});
  EXPECT_EQ(a.ReadLine(20000), std::optional<std::string>("done"));
  EXPECT_EQ(b.ReadLine(20000), std::optional<std::string>("done"));
  for (const char* prefix : {"a", "b"}) {
    for (int i = 0; i < 40; ++i) {
      const std::u16string name = quilla::unicode::Utf8ToUtf16(prefix + std::to_string(i));
      DWORD type = 0;
      LONG rc = 0;
      Read(HKEY_CURRENT_USER, u"Software\\Many", name.c_str(), &type, &rc);
      EXPECT_EQ(rc, ERROR_SUCCESS) << prefix << i;
    }
  }
}

// A batch writes the file once, at its end; reads meanwhile see its changes, the file does not.
TEST_F(RegistryTest, ABatchWritesTheFileOnceAtItsEnd) {
  int writes = 0;
  quilla::sys::SetRegistryWriteHookForTesting([&] { ++writes; });
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\ZVK\\Quilla\\QuillaOTA");
  const DWORD zero = 0;
  ASSERT_EQ(RegSetValueEx(key, u"V0", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), 4), ERROR_SUCCESS);
  const int before = writes;
  auto fileText = [] {
    std::ifstream in(quilla::sys::RegistryFilePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string fileBefore = fileText();
  {
    quilla::sys::RegistryBatch batch;
    {
      quilla::sys::RegistryBatch inner;  // joins the outer one
      for (const DWORD v : {1u, 2u, 3u}) {
        const std::u16string name = u"V" + quilla::unicode::Utf8ToUtf16(std::to_string(v));
        ASSERT_EQ(RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_SUCCESS);
      }
      HKEY sub = Create(HKEY_CURRENT_USER, u"Software\\ZVK\\Quilla\\Other");
      RegCloseKey(sub);
    }
    DWORD type = 0;
    LONG rc = 0;
    EXPECT_EQ(Read(HKEY_CURRENT_USER, u"Software\\ZVK\\Quilla\\QuillaOTA", u"V3", &type, &rc).size(), 4u);
    EXPECT_EQ(rc, ERROR_SUCCESS);
    EXPECT_EQ(writes, before);
    EXPECT_EQ(fileText(), fileBefore);
  }
  EXPECT_EQ(writes, before + 1);
  quilla::sys::SetRegistryWriteHookForTesting(nullptr);
  RegCloseKey(key);
  EXPECT_NE(fileText(), fileBefore);
  HKEY other = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\ZVK\\Quilla\\Other", 0, KEY_READ, &other), ERROR_SUCCESS);
  RegCloseKey(other);
}

// Reads use what the process read last only while the file is the same: a registry that
// another writer put in place is read again.
TEST_F(RegistryTest, AFileReplacedByAnotherWriterIsReadAgain) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Test");
  auto set = [&](DWORD v) {
    ASSERT_EQ(RegSetValueEx(key, u"Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_SUCCESS);
  };
  auto get = [&] {
    DWORD type = 0;
    LONG rc = 0;
    const std::vector<BYTE> got = Read(HKEY_CURRENT_USER, u"Software\\Test", u"Value", &type, &rc);
    DWORD v = 0;
    if (got.size() == 4) std::memcpy(&v, got.data(), 4);
    return v;
  };
  const std::string path = quilla::sys::RegistryFilePath();
  set(1);
  std::filesystem::copy_file(path, path + ".one");
  set(2);
  EXPECT_EQ(get(), 2u);
  std::filesystem::rename(path + ".one", path);  // as another process's write puts its file in place
  EXPECT_EQ(get(), 1u);
  std::filesystem::remove(path);
  EXPECT_EQ(get(), 0u);
  RegCloseKey(key);
}

// The file's hex words: either case, every byte value; an odd length or any other character
// makes the word unreadable.
TEST(RegistryHex, WordsDecodeOrAreRefused) {
  struct Case {
    std::string_view hex;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"", std::string()},
      {"00", std::string(1, '\0')},
      {"4a4B", std::string("JK")},
      {"ff80", std::string("\xFF\x80")},
      {"e4b8ad", std::string("\xE4\xB8\xAD")},
      {"abc", std::nullopt},
      {"0g", std::nullopt},
      {"g0", std::nullopt},
      {"4a 4b", std::nullopt},
      {"4a-", std::nullopt},
      {"\xC3\xA9", std::nullopt},
      {std::string_view("4\0", 2), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(quilla::sys::FromHex(c.hex), c.want) << c.hex;
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(quilla::sys::FromHex(quilla::sys::ToHex(all)), all);
}

class ProfileTest : public TempRoot {};

TEST_F(ProfileTest, WithoutARegistryKeyNothingIsWritten) {
  quilla::sys::ProfileStore profile(u"Quilla");
  EXPECT_FALSE(profile.WriteProfileString(u"QuillaOTA", u"_SA", u"600000,"));
  EXPECT_EQ(profile.GetProfileString(u"QuillaOTA", u"_SA", u"default"), u"default");
  EXPECT_FALSE(std::filesystem::exists(quilla::sys::RegistryFilePath()));
}

TEST_F(ProfileTest, StringsRoundTripUnderTheApplicationsKey) {
  quilla::sys::ProfileStore profile(u"Quilla");
  profile.SetRegistryKey(u"ZVK");
  const std::u16string values[] = {u"600000,000001,", u"", u"中文|,;=\r\n", std::u16string(3000, u'x')};
  for (const std::u16string& v : values) {
    ASSERT_TRUE(profile.WriteProfileString(u"QuillaOTA", u"_SETTINGINFO", v.c_str()));
    EXPECT_EQ(profile.GetProfileString(u"QuillaOTA", u"_SETTINGINFO", u"none"), v);
  }
  EXPECT_EQ(profile.GetProfileString(u"QuillaOTA", u"_SETTINGINFO1", u""), u"");

  // Stored where the device keeps it: REG_SZ, UTF-16 with its terminator.
  ASSERT_TRUE(profile.WriteProfileString(u"QuillaOTA", u"_SA", u"AB"));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"software\\ZVK\\Quilla\\QuillaOTA", 0, KEY_READ, &key), ERROR_SUCCESS);
  BYTE data[16];
  DWORD size = sizeof data;
  DWORD type = 0;
  ASSERT_EQ(RegQueryValueEx(key, u"_SA", nullptr, &type, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(std::vector<BYTE>(data, data + size), (std::vector<BYTE>{'A', 0, 'B', 0, 0, 0}));
  RegCloseKey(key);

  // A value of another type reads as the default.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\ZVK\\Quilla\\QuillaOTA", 0, nullptr, 0, 0, nullptr, &key,
                           nullptr),
            ERROR_SUCCESS);
  const DWORD n = 5;
  RegSetValueEx(key, u"_SA", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), 4);
  RegCloseKey(key);
  EXPECT_EQ(profile.GetProfileString(u"QuillaOTA", u"_SA", u"d"), u"d");
}

}  // namespace
