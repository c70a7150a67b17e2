#include <gtest/gtest.h>

#include <cstring>

#include "shell/provisioning.h"

namespace {

TEST(Provisioning, DocumentHasItsGoldenLengthAndContent) {
  const CString doc = BuildProvisioningDocument();
  EXPECT_EQ(doc.GetLength(), 4332);
  EXPECT_EQ(doc.Find(u"<wap-provisioningdoc><characteristic type=\"CM_Networks\">"), 0);
  EXPECT_GT(doc.Find(u"<parm name=\"DestId\" value=\"{E2FF19B3-D363-463f-BE70-5E675B3B650E}\"/>"), 0);
  EXPECT_GT(doc.Find(u"<parm name=\"GPRSInfoAccessPointName\" value=\"tolvi\"/>"), 0);
  EXPECT_GT(doc.Find(u"<parm name=\"Phone\" value=\"~GPRS!tolvi\"/>"), 0);
  const int raw = doc.Find(u"DeviceSpecificRAW\" value=\"");
  ASSERT_GT(raw, 0);
  const CString hex = doc.Mid(raw + 26, 872);
  EXPECT_EQ(hex.Left(8), CString(u"B4010000"));  // 436, little-endian
  EXPECT_EQ(doc.Mid(raw + 26 + 872, 3), CString(u"\"/>"));
}

TEST(Provisioning, DeviceConfigBlockWords) {
  BYTE block[kDeviceConfigSize];
  BuildDeviceConfigBlock(block);
  auto word = [&](int at) { return block[at] | (block[at + 1] << 8) | (block[at + 2] << 16) | (block[at + 3] << 24); };
  const int expected[][2] = {{0, 436}, {4, 436}, {8, 436}, {12, 1}, {16, 15}, {20, 1}, {24, 2}, {28, 0},
                             {76, 1},  {80, 2},  {84, 2},  {344, 1}, {348, 1}, {352, 0}, {432, 0}};
  for (const auto& e : expected) EXPECT_EQ(word(e[0]), e[1]) << "offset " << e[0];
  char16_t apn[6];
  std::memcpy(apn, block + kDeviceConfigApnOffset, sizeof apn);
  EXPECT_EQ(CString(apn, 5), CString(u"tolvi"));
  EXPECT_EQ(apn[5], 0);
}

}  // namespace
