#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/device.h"
#include "shell/tapi_device_info.h"

namespace {

class TapiDeviceInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("quilla-tapi-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    quilla::device::SetRoot(root_.string());
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  void Profile(const std::string& serial, const std::string& subscriber) {
    std::ofstream(root_ / "device.ini") << "[phone]\nserial = " << serial << "\nsubscriber = " << subscriber << "\n";
  }
  std::filesystem::path root_;
};

TEST_F(TapiDeviceInfoTest, SerialNumberKeepsItsLast15Characters) {
  struct Case {
    const char* serial;
    const char* want;
  };
  const Case cases[] = {
      {"356938035643809", "356938035643809"},
      {"12356938035643809", "356938035643809"},  // 17 characters
      {"1234", "1234"},
      {"", ""},
  };
  for (const Case& c : cases) {
    Profile(c.serial, "13800000000");
    CTapiDeviceInfo info;
    BYTE block[CTapiDeviceInfo::kBlockSize];
    ASSERT_TRUE(info.Open()) << c.serial;
    info.GetGeneralInfo(block);
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 128), c.want);
    EXPECT_STREQ(reinterpret_cast<const char*>(block), "13800000000");
  }
}

TEST_F(TapiDeviceInfoTest, FindsTheCellularLineByExactName) {
  Profile("1", "2");
  CTapiDeviceInfo info;
  ASSERT_TRUE(info.Open());
  EXPECT_GE(info.FindLineDevice(u"Cellular Line"), 0);
  EXPECT_EQ(info.FindLineDevice(u"cellular line"), -1);
  EXPECT_EQ(info.FindLineDevice(u"Nothing"), -1);
}

}  // namespace
