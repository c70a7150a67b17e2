#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/action.h"
#include "core/tilde_codec.h"
#include "core/variable_store.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs ParamsOf(const CAction& a) {
  Pairs p;
  for (int i = 0; i < a.GetParamCount(); ++i) p.emplace_back(a.GetParam(i)->name.GetString(), a.GetParam(i)->value.GetString());
  return p;
}

class ActionTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearVariables(); }
  void TearDown() override { ClearVariables(); }
};

TEST_F(ActionTest, BuildUrl) {
  SetVar(CUtf8String("_SA"), CUtf8String("600000"));
  SetVar(CUtf8String("NAME"), CUtf8String("中"));
  struct Case {
    const char* code;
    Pairs params;
    std::string want;
  };
  const std::string zhong = TildeEncode(CUtf8String("中")).GetString();
  const std::string pwdAbc = TildeEncode(CUtf8String("abc")).GetString();
  const Case cases[] = {
      {"QXR", {}, "QXR"},
      {"", {{"T", "1"}}, ""},
      {"QXR", {{"T", "1"}, {"_SA", ""}}, "QXR?T=1&_SA=600000"},
      {"QXR", {{"EMPTY", ""}}, "QXR"},                       // left out, and with it the "?"
      {"QXR", {{"EMPTY", ""}, {"T", "1"}}, "QXR?T=1"},       // a left-out first pair
      {"L", {{"PWD", "abc"}}, "L?PWD=" + pwdAbc},
      {"L", {{"NEWPWD", "abc"}}, "L?NEWPWD=" + pwdAbc},
      {"L", {{"pwd", "abc"}, {"Pwd", "abc"}}, "L?pwd=abc&Pwd=abc"},
      {"L", {{"N", "中"}}, "L?N=" + zhong},
      {"L", {{"NAME", ""}}, "L?NAME=" + zhong},               // from the store, then encoded
      {"L", {{"Q", "a&b=c d?"}}, "L?Q=a&b=c d?"},             // no percent-encoding
  };
  for (const Case& c : cases) {
    CAction a(CUtf8String(c.code), CUtf8String("label"));
    for (const auto& [n, v] : c.params) a.AddParam(CUtf8String(n.c_str()), CUtf8String(v.c_str()));
    EXPECT_EQ(std::string(a.BuildUrl().GetString()), c.want) << c.want;
    // Building does not change the pairs.
    EXPECT_EQ(ParamsOf(a), c.params);
  }
}

TEST_F(ActionTest, ParseRules) {
  SetVar(CUtf8String("IMEI"), CUtf8String("356938035643809"));
  struct Case {
    const char* url;
    const char* code;
    Pairs params;
  };
  const Case cases[] = {
      {"QXR", "QXR", {}},
      {"QXR?", "QXR", {{"", ""}}},
      {"QXR?T=1&&S=2", "QXR", {{"T", "1"}, {"", ""}, {"S", "2"}}},
      {"QXR?IMEI", "QXR", {{"IMEI", "356938035643809"}}},  // a bare name takes the variable
      {"QXR?A=b=c", "QXR", {{"A", "b=c"}}},
      {"QXR?A=~1", "QXR", {{"A", ""}}},                     // "~" but not encoded: empty
      {"QXR?A=~", "QXR", {{"A", "~"}}},
      {"a/b?x=1", "a/b", {{"x", "1"}}},
  };
  for (const Case& c : cases) {
    const CAction a{CUtf8String(c.url)};
    EXPECT_EQ(std::string(a.code.GetString()), c.code) << c.url;
    EXPECT_EQ(ParamsOf(a), c.params) << c.url;
  }
}

// The parse as first written, on whole strings: the code before the first "?", then every
// piece of the rest with "&" appended, split at "&".
std::pair<std::string, Pairs> ReferenceParse(const CUtf8String& url) {
  const int question = url.Find(CUtf8String("?"));
  const CUtf8String code = question < 0 ? url : url.Substring(0, question);
  CUtf8String work = url;
  work.Append("&");
  int pos = question < 0 ? work.GetLength() : question + 1;
  Pairs pairs;
  while (pos < work.GetLength()) {
    const int end = work.Find(CUtf8String("&"), pos);
    const CUtf8String piece = work.Substring(pos, end);
    pos = end + 1;
    const int eq = piece.Find(CUtf8String("="));
    CUtf8String name;
    CUtf8String value;
    if (eq >= 0) {
      name = piece.Substring(0, eq);
      value = piece.Substring(eq + 1, piece.GetLength());
    } else {
      name = piece;
      if (name != CUtf8String("_RC4KEY")) value = GetVar(name);
    }
    pairs.emplace_back(name.GetString(), TildeDecode(value).GetString());
  }
  return {code.GetString(), pairs};
}

TEST_F(ActionTest, ParseAgreesWithTheWholeStringParseOnRandomUrls) {
  SetVar(CUtf8String("IMEI"), CUtf8String("356938035643809"));
  SetVar(CUtf8String("_RC4KEY"), CUtf8String("secret-key"));
  SetVar(CUtf8String("ENC"), TildeEncode(CUtf8String("\xE4\xB8\xAD")));
  SetVar(CUtf8String(""), CUtf8String("nameless"));
  const std::string encoded = TildeEncode(CUtf8String("\xE6\xB7\xB1 A=b&c")).GetString();
  const std::vector<std::string> tokens = {"?", "&", "=", "~", "~1", "~A", "T", "SA", "1", "IMEI", "_RC4KEY",
                                           "ENC", "\xE4\xB8\xAD", "a/b", " ", encoded, "&&", "=="};
  std::mt19937 random(20270104);
  for (int n = 0; n < 3000; ++n) {
    std::string url;
    const int count = static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) url += tokens[random() % tokens.size()];
    const CUtf8String text(url.c_str());
    const CAction a(text);
    const auto [code, pairs] = ReferenceParse(text);
    EXPECT_EQ(std::string(a.code.GetString()), code) << url;
    EXPECT_EQ(ParamsOf(a), pairs) << url;
  }
}

TEST_F(ActionTest, ParseOfBuildGivesBackCodeAndPairs) {
  CAction a(CUtf8String("QXR"), CUtf8String(""));
  a.AddParam(CUtf8String("T"), CUtf8String("1"));
  a.AddParam(CUtf8String("PWD"), CUtf8String("s3cret"));
  a.AddParam(CUtf8String("N"), CUtf8String("深发展A"));
  a.AddParam(CUtf8String("E"), CUtf8String("x=y"));
  const CAction back{a.BuildUrl()};
  EXPECT_EQ(back.code, a.code);
  EXPECT_EQ(ParamsOf(back), ParamsOf(a));
}

TEST_F(ActionTest, ParamOperationsActOnTheFirstPair) {
  CAction a(CUtf8String("X"), CUtf8String(""));
  a.AddParam(CUtf8String("K"), CUtf8String("1"));
  a.AddParam(CUtf8String("K"), CUtf8String("2"));
  a.AddParamName(CUtf8String("E"));
  a.SetParam(CUtf8String("K"), CUtf8String("9"));
  a.SetParam(CUtf8String("absent"), CUtf8String("9"));
  EXPECT_EQ(ParamsOf(a), (Pairs{{"K", "9"}, {"K", "2"}, {"E", ""}}));
  EXPECT_EQ(a.GetParamValue(CUtf8String("K")), CUtf8String("9"));
  EXPECT_EQ(a.FindParam(CUtf8String("none")), nullptr);
  EXPECT_EQ(a.GetParam(3), nullptr);
  SetVar(CUtf8String("E"), CUtf8String("from store"));
  a.ResolveEmptyParams();
  EXPECT_EQ(a.GetParamValue(CUtf8String("E")), CUtf8String("from store"));
}

// The personal key never leaves the device: however a parameter without a value is written
// (a bare name in the URL, an empty value, an empty "getVar"), it is not filled from "_RC4KEY",
// and the request leaves it out. Other variables still fill their parameters.
TEST_F(ActionTest, ThePersonalKeyNeverFillsAParameter) {
  SetVar(CUtf8String("_RC4KEY"), CUtf8String("secret-key"));
  SetVar(CUtf8String("_SA"), CUtf8String("600000"));
  struct Case {
    const char* url;
    const char* param;  // added without a value after parsing, or nullptr
    const char* built;
  };
  const Case cases[] = {
      {"leak?_RC4KEY", nullptr, "leak"},
      {"leak?a=1&_RC4KEY", nullptr, "leak?a=1"},
      {"leak?_RC4KEY=", nullptr, "leak"},
      {"leak?_RC4KEY&_SA", nullptr, "leak?_SA=600000"},
      {"leak", "_RC4KEY", "leak"},
      {"leak?_SA", "_RC4KEY", "leak?_SA=600000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    CAction a{CUtf8String(c.url)};
    if (c.param) a.AddParamName(CUtf8String(c.param));
    EXPECT_EQ(std::string(a.BuildUrl().GetString()), c.built);
    a.ResolveEmptyParams();
    EXPECT_EQ(std::string(a.BuildUrl().GetString()), c.built);
    EXPECT_TRUE(a.GetParamValue(CUtf8String("_RC4KEY")).IsEmpty());
  }
  // A value the page wrote itself is its own and goes out as written.
  EXPECT_EQ(std::string(CAction{CUtf8String("x?_RC4KEY=given")}.BuildUrl().GetString()), "x?_RC4KEY=given");
}

TEST_F(ActionTest, CloneIsDeepAndIndependent) {
  auto* a = new CAction(CUtf8String("X"), CUtf8String("L"));
  a->preType = 1;
  a->preText = CUtf8String("请输入");
  a->AddParam(CUtf8String("K"), CUtf8String("1"));
  CAction* b = a->Clone();
  delete a;
  ASSERT_EQ(b->GetParamCount(), 1);
  EXPECT_EQ(b->GetParam(0)->value, CUtf8String("1"));
  EXPECT_EQ(b->preType, 1);
  EXPECT_EQ(b->preText, CUtf8String("请输入"));
  EXPECT_EQ(b->label, CUtf8String("L"));
  delete b;
}

}  // namespace
