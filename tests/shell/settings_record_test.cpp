#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/deployment.h"
#include "core/globals.h"
#include "core/tilde_codec.h"
#include "core/variable_store.h"
#include "shell/settings_record.h"

namespace {

// A stand-in protection: "P:" + the encoded key (no "|"), recognisable on the way back; a
// field that begins with "X:" stands for a protected key that no longer opens.
CUtf8String FakeProtect(const CUtf8String& clear) { return CUtf8String("P:") + TildeEncode(clear); }
StoredKey FakeUnprotect(const CUtf8String& stored, CUtf8String* clear) {
  if (stored.Find(CUtf8String("X:")) == 0) return StoredKey::kUnopened;
  if (stored.Find(CUtf8String("P:")) != 0) return StoredKey::kClear;
  *clear = TildeDecode(stored.Substring(2, stored.GetLength()));
  return StoredKey::kOpened;
}

class SettingsRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearVariables();
    saved_ = GetCurrentServer();
  }
  void TearDown() override {
    ClearVariables();
    SetCurrentServer(saved_);
  }
  static CUtf8String Var(const char* name) { return GetVar(CUtf8String(name)); }
  static void Set(const char* name, const char* value) { SetVar(CUtf8String(name), CUtf8String(value)); }
  // Save, empty the store as a new run would be, load.
  static void SaveAndLoad() {
    const SettingsRecords r = BuildSettingsRecords(FakeProtect);
    ClearVariables();
    ApplySettingsRecords(r, FakeUnprotect);
    ApplyServerDefaults();
  }
  CUtf8String saved_;
};

TEST_F(SettingsRecordTest, FirstStartUsesTheBuiltInServers) {
  ApplySettingsRecords(SettingsRecords{}, FakeUnprotect);
  ApplyServerDefaults();
  EXPECT_EQ(Var("_Svr1"), g_builtinServer1);
  EXPECT_EQ(Var("_Svr2"), g_builtinServer2);
  EXPECT_EQ(GetCurrentServer(), g_builtinServer1);
  EXPECT_EQ(Var("_GetServersOK"), CUtf8String("true"));
}

TEST_F(SettingsRecordTest, SaveThenLoadKeepsEverySettingAndRecomputesKV) {
  Set("_SA", "600000,000001,");
  Set("_STATIONCODE", "0101");
  Set("_ACOUNT1", "12345678");
  Set("_NEWHOST", "127.0.0.9:8080");
  Set("_myserver", "127.0.0.8:8090");
  Set("_REFRESHQ", "3");
  Set("_RC4KEY", "my key");
  Set("_SETTINGINFO1", "extra");
  Set("_Svr1", "127.0.0.5:8080");
  Set("_Svr2", "127.0.0.6:8080");
  Set("_GetServersOK", "true");
  Set("_X", "a,b");  // a "," in a free-list value survives
  Set("_UrlRootForSysInfo", "127.0.0.6:8080");
  Set("TEMP", "gone");  // not persistent

  const SettingsRecords r = BuildSettingsRecords(FakeProtect);
  EXPECT_EQ(r.info.Find(CUtf8String("my key")), -1) << "the key must not be stored in the clear";
  SaveAndLoad();

  const char* kept[][2] = {{"_SA", "600000,000001,"}, {"_STATIONCODE", "0101"}, {"_ACOUNT1", "12345678"},
                           {"_NEWHOST", "127.0.0.9:8080"}, {"_myserver", "127.0.0.8:8090"}, {"_REFRESHQ", "3"},
                           {"_RC4KEY", "my key"}, {"_SETTINGINFO1", "extra"}, {"_X", "a,b"}};
  for (const auto& kv : kept) EXPECT_EQ(Var(kv[0]), CUtf8String(kv[1])) << kv[0];
  EXPECT_EQ(Var("KV"), EncryptAndEncode(CUtf8String("my key"), CUtf8String(g_keyCheckText)));
  EXPECT_TRUE(Var("TEMP").IsEmpty());
  EXPECT_EQ(GetCurrentServer(), CUtf8String("127.0.0.6:8080"));  // resumes with the last server
}

TEST_F(SettingsRecordTest, AKeyWrittenInTheClearIsReadAndSavedProtected) {
  SettingsRecords r;
  r.info = CUtf8String("1|2|3|4|5|clearkey|");
  ApplySettingsRecords(r, FakeUnprotect);
  EXPECT_EQ(Var("_RC4KEY"), CUtf8String("clearkey"));
  EXPECT_FALSE(Var("KV").IsEmpty());
  const SettingsRecords again = BuildSettingsRecords(FakeProtect);
  EXPECT_EQ(again.info.Find(CUtf8String("clearkey")), -1);
  EXPECT_GT(again.info.Find(CUtf8String("P:")), 0);
}

TEST_F(SettingsRecordTest, AKeyThatNoLongerOpensReadsAsNoKeyAndIsKeptUntilANewOneIsSet) {
  SettingsRecords r;
  r.info = CUtf8String("0101|acct|||2|X:sealed|");
  CUtf8String unopened;
  ApplySettingsRecords(r, FakeUnprotect, &unopened);
  EXPECT_TRUE(Var("_RC4KEY").IsEmpty()) << "not taken as a key in the clear";
  EXPECT_TRUE(Var("KV").IsEmpty());
  EXPECT_EQ(Var("_ACOUNT1"), CUtf8String("acct"));
  EXPECT_EQ(unopened, CUtf8String("X:sealed"));
  // Saved again without a key: the stored field as it was.
  EXPECT_EQ(BuildSettingsRecords(FakeProtect, unopened).info, r.info);
  // A key set meanwhile replaces it.
  Set("_RC4KEY", "new key");
  EXPECT_EQ(BuildSettingsRecords(FakeProtect, unopened).info,
            CUtf8String("0101|acct|||2|") + FakeProtect(CUtf8String("new key")) + CUtf8String("|"));
  // A load whose key opens, or that has none, hands nothing back.
  r.info = CUtf8String("|||||P:") + TildeEncode(CUtf8String("k")) + CUtf8String("|");
  ApplySettingsRecords(r, FakeUnprotect, &unopened);
  EXPECT_TRUE(unopened.IsEmpty());
  EXPECT_EQ(Var("_RC4KEY"), CUtf8String("k"));
}

TEST_F(SettingsRecordTest, ADamagedRecordKeepsTheFieldsBeforeTheBreak) {
  SettingsRecords r;
  r.info = CUtf8String("0101|acct|host:1");  // third field has no "|"
  ApplySettingsRecords(r, FakeUnprotect);
  EXPECT_EQ(Var("_STATIONCODE"), CUtf8String("0101"));
  EXPECT_EQ(Var("_ACOUNT1"), CUtf8String("acct"));
  EXPECT_TRUE(Var("_NEWHOST").IsEmpty());
  EXPECT_TRUE(Var("KV").IsEmpty());
}

TEST_F(SettingsRecordTest, AValueHoldingABarIsDroppedWithoutShiftingTheOthers) {
  Set("_STATIONCODE", "01|02");
  Set("_ACOUNT1", "acct");
  Set("_REFRESHQ", "2");
  Set("_A", "x|y");
  Set("_B", "b");
  Set("_C|D", "c");
  SaveAndLoad();
  EXPECT_TRUE(Var("_STATIONCODE").IsEmpty());
  EXPECT_EQ(Var("_ACOUNT1"), CUtf8String("acct"));
  EXPECT_EQ(Var("_REFRESHQ"), CUtf8String("2"));
  EXPECT_TRUE(Var("_A").IsEmpty());
  EXPECT_TRUE(Var("y").IsEmpty());
  EXPECT_EQ(Var("_B"), CUtf8String("b"));
}

TEST_F(SettingsRecordTest, FreeListPiecesWithoutACommaSetNothing) {
  SettingsRecords r;
  r.info1 = CUtf8String("first|noComma|_K,v|,empty|");
  ApplySettingsRecords(r, FakeUnprotect);
  EXPECT_EQ(Var("_SETTINGINFO1"), CUtf8String("first"));
  EXPECT_EQ(Var("_K"), CUtf8String("v"));
  EXPECT_TRUE(Var("noComma").IsEmpty());
}

// The saved-variables record of any size is read back whole and in order, and written again
// unchanged: a record written before its limit existed keeps what it holds.
TEST_F(SettingsRecordTest, ARecordOfAnySizeIsReadWholeAndWrittenBackUnchanged) {
  for (const int count : {0, 1, 250, 20000, 100000}) {
    SCOPED_TRACE(count);
    ClearVariables();
    std::string pairs;
    char piece[48];
    for (int i = 0; i < count; ++i) {
      std::snprintf(piece, sizeof piece, "_V%06d,value %d|", i, i);
      pairs += piece;
    }
    SettingsRecords r;
    r.info1 = CUtf8String(("first|" + pairs).c_str());
    ApplySettingsRecords(r, FakeUnprotect);
    ASSERT_EQ(g_variables.GetCount(), count + 1);
    EXPECT_EQ(static_cast<CNameValue*>(g_variables.GetAt(0))->name, CUtf8String("_SETTINGINFO1"));
    if (count > 0) {
      std::snprintf(piece, sizeof piece, "_V%06d", count - 1);
      EXPECT_EQ(static_cast<CNameValue*>(g_variables.GetAt(count))->name, CUtf8String(piece));
      EXPECT_EQ(Var(piece), CUtf8String(("value " + std::to_string(count - 1)).c_str()));
    }
    EXPECT_EQ(BuildSettingsRecords(FakeProtect).info1, CUtf8String(("first|_SETTINGINFO1,first|" + pairs).c_str()));
  }
}

}  // namespace
