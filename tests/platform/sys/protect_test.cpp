#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/sys/sys.h"
#include "sys_fixture.h"

namespace {

using systest::TempRoot;

class ProtectTest : public TempRoot {};

TEST_F(ProtectTest, RoundTripThroughTextWithoutBars) {
  const std::string keys[] = {"", "k", "my personal key|with|bars", std::string(1000, '\xAB'), "中文密钥"};
  for (const std::string& key : keys) {
    const std::optional<std::string> text = quilla::sys::ProtectBytes(key);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find('|'), std::string::npos);
    if (key.size() >= 8) {
      EXPECT_EQ(text->find(key), std::string::npos);
    }
    for (const char c : *text) EXPECT_TRUE(c > 0x20 && c < 0x7F);
    EXPECT_EQ(quilla::sys::UnprotectBytes(*text), std::optional<std::string>(key));
  }
  // Each protection is fresh.
  EXPECT_NE(quilla::sys::ProtectBytes("same"), quilla::sys::ProtectBytes("same"));
}

TEST_F(ProtectTest, TheKeyFileIsPrivateAndMadeOnce) {
  const std::optional<std::string> text = quilla::sys::ProtectBytes("secret");
  struct stat st {};
  ASSERT_EQ(::stat(quilla::sys::ProtectKeyFilePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  EXPECT_EQ(quilla::sys::UnprotectBytes(*text), std::optional<std::string>("secret"));
}

TEST_F(ProtectTest, AnythingElseReadsAsNotProtected) {
  const std::string good = *quilla::sys::ProtectBytes("secret");
  std::string flipped = good;
  flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';
  const std::string inputs[] = {"secret", "", "QDP1:", "QDP1:!!!!", "QDP1:AAAA", good.substr(0, good.size() - 4),
                                flipped, "qdp1:" + good.substr(5), good + "|"};
  for (const std::string& in : inputs) EXPECT_FALSE(quilla::sys::UnprotectBytes(in)) << in;
  EXPECT_FALSE(quilla::sys::UnprotectBytes(good, "other entropy"));

  // Another device (root) has another key.
  char pattern[] = "/tmp/quilla-sys-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  quilla::device::SetRoot(pattern);
  EXPECT_FALSE(quilla::sys::UnprotectBytes(good));
  std::filesystem::remove_all(pattern);
}

TEST_F(ProtectTest, TheErrorTellsAClearValueFromAProtectedOneThatDoesNotOpen) {
  const std::string good = *quilla::sys::ProtectBytes("secret");
  std::string flipped = good;
  flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';
  const std::string keyFile = quilla::sys::ProtectKeyFilePath();
  struct Case {
    const char* what;
    std::string text;
    std::function<void()> before;
    DWORD error;
  } const cases[] = {
      {"a clear value", "secret", [] {}, ERROR_INVALID_DATA},
      {"an empty value", "", [] {}, ERROR_INVALID_DATA},
      {"the prefix in another case", "qdp1:" + good.substr(5), [] {}, ERROR_INVALID_DATA},
      {"the prefix alone", "QDP1:", [] {}, NTE_BAD_DATA},
      {"a broken body", "QDP1:!!!!", [] {}, NTE_BAD_DATA},
      {"a cut body", good.substr(0, good.size() - 4), [] {}, NTE_BAD_DATA},
      {"a changed body", flipped, [] {}, NTE_BAD_DATA},
      {"the device key damaged", good, [&] { std::ofstream(keyFile, std::ios::trunc) << "short"; },
       NTE_BAD_KEY_STATE},
      {"the device key lost", good, [&] { std::filesystem::remove(keyFile); }, NTE_BAD_DATA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    DWORD error = 0;
    EXPECT_FALSE(quilla::sys::UnprotectBytes(c.text, {}, &error));
    EXPECT_EQ(error, c.error);
    DATA_BLOB in{static_cast<DWORD>(c.text.size()), reinterpret_cast<BYTE*>(const_cast<char*>(c.text.data()))};
    DATA_BLOB out{};
    EXPECT_FALSE(CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out));
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(ProtectTest, BlobFunctionsAgreeWithTheTextForm) {
  BYTE secret[] = {'k', 'e', 'y', 0, 1};
  DATA_BLOB in{sizeof secret, secret};
  DATA_BLOB out{};
  ASSERT_TRUE(CryptProtectData(&in, u"rc4", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out));
  const std::string text(reinterpret_cast<char*>(out.pbData), out.cbData);
  EXPECT_EQ(text.rfind("QDP1:", 0), 0u);
  EXPECT_EQ(quilla::sys::UnprotectBytes(text), std::optional<std::string>(std::string("key\0\1", 5)));

  DATA_BLOB back{};
  LPWSTR description = reinterpret_cast<LPWSTR>(1);
  ASSERT_TRUE(CryptUnprotectData(&out, &description, nullptr, nullptr, nullptr, 0, &back));
  EXPECT_EQ(description, nullptr);
  ASSERT_EQ(back.cbData, sizeof secret);
  EXPECT_EQ(std::memcmp(back.pbData, secret, sizeof secret), 0);
  LocalFree(out.pbData);
  LocalFree(back.pbData);

  BYTE clear[] = {'k', 'e', 'y'};
  DATA_BLOB plain{sizeof clear, clear};
  EXPECT_FALSE(CryptUnprotectData(&plain, nullptr, nullptr, nullptr, nullptr, 0, &back));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
}

}  // namespace
