#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/device.h"

namespace {

class DeviceProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("quilla-profile-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    quilla::device::SetRoot(root_.string());
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::filesystem::path root_;
};

TEST_F(DeviceProfileTest, ReadsFixedKeysAndFallsBack) {
  std::ofstream(root_ / "device.ini") << "[screen]\nwidth = 240\n height=320 \n[phone]\nserial = 356938035643809\n"
                                         "[network]\nup = yes\n[browser]\ncommand =\n";
  EXPECT_EQ(quilla::device::ProfileValue("screen", "width"), "240");
  EXPECT_EQ(quilla::device::ProfileValue("screen", "height"), "320");
  EXPECT_EQ(quilla::device::ProfileValue("phone", "serial"), "356938035643809");
  EXPECT_EQ(quilla::device::ProfileValue("browser", "command", "x"), "");
  EXPECT_EQ(quilla::device::ProfileValue("phone", "width", "none"), "none");
  EXPECT_EQ(quilla::device::ProfileValue("missing", "key", "fb"), "fb");
}

TEST_F(DeviceProfileTest, SetReplacesInPlaceAndAddsSections) {
  std::ofstream(root_ / "device.ini") << "[network]\nup = yes\n\n[phone]\nserial = 1\n";
  ASSERT_TRUE(quilla::device::SetProfileValue("network", "up", "no"));
  ASSERT_TRUE(quilla::device::SetProfileValue("network", "apn", "cmwap"));
  ASSERT_TRUE(quilla::device::SetProfileValue("screen", "width", "480"));
  EXPECT_EQ(quilla::device::ProfileValue("network", "up"), "no");
  EXPECT_EQ(quilla::device::ProfileValue("network", "apn"), "cmwap");
  EXPECT_EQ(quilla::device::ProfileValue("phone", "serial"), "1");
  EXPECT_EQ(quilla::device::ProfileValue("screen", "width"), "480");
}

}  // namespace
