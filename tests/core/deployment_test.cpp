#include <gtest/gtest.h>

#include <string>

#include "core/deployment.h"
#include "core/globals.h"
#include "core/variable_store.h"

namespace {

TEST(Deployment, BuiltInDefaultsAreLoopbackInTheirFixedForms) {
  EXPECT_EQ(g_wapProxy, CUtf8String("127.0.0.1:80"));
  EXPECT_EQ(g_defaultDistributor1, CUtf8String("127.0.0.1:8080/DB"));
  EXPECT_EQ(g_defaultDistributor2, CUtf8String("127.0.0.1:80/DB"));
  EXPECT_EQ(GetCurrentServer(), CUtf8String("127.0.0.1:8080"));
  EXPECT_EQ(g_builtinServer1, CUtf8String("127.0.0.1:8080"));
  EXPECT_EQ(g_builtinServer2, CUtf8String("127.0.0.1:8090"));
}

TEST(Deployment, IniOverridesOnlyWellFormedValues) {
  const CUtf8String saved[] = {g_wapProxy, g_defaultDistributor1, g_defaultDistributor2, GetCurrentServer(),
                               g_builtinServer1, g_builtinServer2};
  const char* ini =
      "# written by the test\n"
      "[other]\nwap_proxy = 9.9.9.9:1\n"
      "[deployment]\r\n"
      "wap_proxy = 127.0.0.7:8080\r\n"
      "distributor1 = 127.0.0.7:8080/DB\n"
      "distributor2 = 127.0.0.7:8080\n"       // missing /DB: ignored
      "page_server=127.0.0.7:8090\n"
      "server1 = 127.0.0.7:8080 ; x\n"        // not an address: ignored
      "server2 = 127.0.0.8:99999\n";          // port out of range: ignored
  EXPECT_EQ(ApplyDeploymentText(CUtf8String(ini)), 3);
  EXPECT_EQ(g_wapProxy, CUtf8String("127.0.0.7:8080"));
  EXPECT_EQ(g_defaultDistributor1, CUtf8String("127.0.0.7:8080/DB"));
  EXPECT_EQ(g_defaultDistributor2, saved[2]);
  EXPECT_EQ(GetCurrentServer(), CUtf8String("127.0.0.7:8090"));
  EXPECT_EQ(g_builtinServer1, saved[4]);
  EXPECT_EQ(g_builtinServer2, saved[5]);

  // Reset puts the build's defaults back.
  g_serverAddresses.Reset();
  EXPECT_EQ(g_wapProxy, CUtf8String("127.0.0.1:80"));
  EXPECT_EQ(g_defaultDistributor1, CUtf8String("127.0.0.1:8080/DB"));
  EXPECT_EQ(GetCurrentServer(), CUtf8String("127.0.0.1:8080"));
}

TEST(Deployment, AddressForms) {
  struct Case {
    const char* text;
    const char* path;
    bool ok;
  };
  const Case cases[] = {
      {"127.0.0.1:80", nullptr, true},  {"localhost:8080", nullptr, true}, {"127.0.0.1", nullptr, false},
      {":80", nullptr, false},          {"host:", nullptr, false},         {"a b:80", nullptr, false},
      {"h:0", nullptr, false},          {"h:80/DB", "/DB", true},          {"h:80/DBX", "/DB", false},
      {"/DB", "/DB", false},            {"h:80\n", nullptr, false},
      {"a/../b", nullptr, false},       {"a:80/../b", nullptr, false},     {"h:80/../DB", "/DB", false},
      {"h:65535", nullptr, true},       {"h:65536", nullptr, false},       {"h:000080", nullptr, false},
      {"h:00080", nullptr, true},       {"h:80\r\nX: y", nullptr, false}, {"h\r\nX: y:80", nullptr, false},
      {"h_1:80", nullptr, false},       {"h:80?x", nullptr, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAddressForm(CUtf8String(c.text), c.path), c.ok ? TRUE : FALSE) << c.text;
  const std::string longest(255, 'h');
  EXPECT_TRUE(IsAddressForm(CUtf8String((longest + ":80").c_str()), nullptr));
  EXPECT_FALSE(IsAddressForm(CUtf8String((longest + "h:80").c_str()), nullptr));
}

}  // namespace
