// The distribution server's answer read as plain text: taken only when its result is "0".
#include <gtest/gtest.h>

#include "core/http_client.h"

namespace {

TEST(ServerListAnswer, TakenOnlyWithResultZero) {
  struct Case {
    const char* answer;
    bool accepted;
    const char* server1;
    const char* server2;
  } const cases[] = {
      {"<result>0</result><server1>127.0.0.1:8080</server1><server2>127.0.0.1:8090</server2>", true,
       "127.0.0.1:8080", "127.0.0.1:8090"},
      {"<server2>b:80</server2>text<result>0</result>\r\n<server1>a:80</server1>", true, "a:80", "b:80"},
      {"<result>0</result><server1>a:80</server1>", true, "a:80", ""},           // a missing pair reads as empty
      {"<result>0</result><server1>a:80</server2>", true, "", ""},               // a pair without its close
      {"<result>0</result><result>1</result><server1>a:80</server1>", true, "a:80", ""},  // the first result
      {"<result>1</result><server1>a:80</server1>", false, "", ""},
      {"<result> 0</result><server1>a:80</server1>", false, "", ""},
      {"<result>0<server1>a:80</server1>", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    const ServerListAnswer list = ReadServerListAnswer(CUtf8String(c.answer));
    EXPECT_EQ(list.accepted != FALSE, c.accepted) << c.answer;
    EXPECT_EQ(list.server1, CUtf8String(c.server1)) << c.answer;
    EXPECT_EQ(list.server2, CUtf8String(c.server2)) << c.answer;
  }
}

}  // namespace
