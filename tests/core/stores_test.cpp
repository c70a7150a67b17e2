#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/favourites_list.h"
#include "core/globals.h"
#include "core/history.h"
#include "core/variable_store.h"

namespace {

class StoresTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    ClearVariables();
    ClearHistory();
    ClearFavourites();
  }
  static std::vector<std::string> History() {
    std::vector<std::string> urls;
    for (int i = 0; i < g_history.GetCount(); ++i)
      urls.emplace_back(static_cast<CUtf8String*>(g_history.GetAt(i))->GetString());
    return urls;
  }
};

TEST(IsSameUrl, Table) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"", "", false},
      {"x", "", false},
      {"QXR?T=1", "QXR?T=1", true},
      {"x?a=1&b=2", "x?b=2&a=1", true},
      {"x?a=1", "x?a=12", false},    // lengths differ
      {"x?ab=1", "x?b=1a", false},   // same length, piece not found
      {"x?b=1", "y?b=1", false},     // different page
      {"abc", "abd", false},         // no query
      {"x?a=1&", "x?&a=1", true},    // a trailing "&" is no piece; "a=1" is found
      {"x?a=1&a=1", "x?a=1&b=2", true},  // asymmetric: every piece of a occurs in b...
      {"x?a=1&b=2", "x?a=1&a=1", false}, // ...but not the other way round
      {"x?aa", "x?ab", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSameUrl(CUtf8String(c.a), CUtf8String(c.b)), c.same) << c.a << " / " << c.b;
}

TEST_F(StoresTest, SetVarAddsReplacesInPlaceAndRemoves) {
  SetVar(CUtf8String("A"), CUtf8String("1"));
  SetVar(CUtf8String("B"), CUtf8String("2"));
  SetVar(CUtf8String("A"), CUtf8String("3"));
  ASSERT_EQ(g_variables.GetCount(), 2);
  EXPECT_EQ(static_cast<CNameValue*>(g_variables.GetAt(0))->name, CUtf8String("A"));  // position kept
  EXPECT_EQ(GetVar(CUtf8String("A")), CUtf8String("3"));
  EXPECT_TRUE(GetVar(CUtf8String("a")).IsEmpty());  // case-sensitive

  SetVar(CUtf8String("A"), CUtf8String(""));
  EXPECT_TRUE(GetVar(CUtf8String("A")).IsEmpty());
  EXPECT_EQ(g_variables.GetCount(), 1);
  SetVar(CUtf8String("C"), CUtf8String(""));
  SetVar(CUtf8String(""), CUtf8String("x"));
  EXPECT_EQ(g_variables.GetCount(), 1);
}

TEST_F(StoresTest, ImportVarsSkipsNullsAndKeepsTheCallersPairs) {
  CNameValue a(CUtf8String("X"), CUtf8String("1"));
  CNameValue b(CUtf8String("Y"), CUtf8String("2"));
  CItemArray pairs;
  pairs.Add(&a);
  pairs.Add(nullptr);
  pairs.Add(&b);
  ImportVars(&pairs);
  ImportVars(nullptr);
  EXPECT_EQ(GetVar(CUtf8String("X")), CUtf8String("1"));
  EXPECT_EQ(GetVar(CUtf8String("Y")), CUtf8String("2"));
  EXPECT_EQ(a.value, CUtf8String("1"));
}

// Server names and request-header values are refused out of their form, from wherever they
// come; the variable keeps what it held, and an empty value still removes it.
TEST_F(StoresTest, ServerNamesAndHeaderValuesOnlyInTheirForm) {
  struct Case {
    const char* name;
    const char* value;
    bool taken;
  };
  const Case cases[] = {
      {"_Svr1", "127.0.0.5:8080", true},
      {"_Svr1", "a/../b", false},
      {"_Svr1", "127.0.0.5:8080/../x", false},
      {"_Svr1", "127.0.0.5", false},
      {"_Svr1", "127.0.0.5:8080\r\nX-Online-Host: evil:80", false},
      {"_Svr2", "host-b.example:8090", true},
      {"_Svr2", "h:65536", false},
      {"_myserver", "127.0.0.8:8090", true},
      {"_myserver", "h:80 ", false},
      {"_NEWHOST", "127.0.0.9:8080", true},
      {"_NEWHOST", "请输入服务器IP和端口", false},
      {"_UrlRootForSysInfo", "127.0.0.5:8080", true},
      {"_UrlRootForSysInfo", "h:80/K9", false},
      {"_distributor", "127.1.2.3:8080", true},
      {"_distributor", "127.1.2.3:8080/DB", true},
      {"_distributor", "127.1.2.3:8080/../DB", false},
      {"_distributor", "127.1.2.3:8080/X", false},
      {"CVER", "W2.32.10500.110315.11800", true},
      {"CVER", "3.2\r\nX-Online-Host: evil:80", false},
      {"IMEI", "356938035643809", true},
      {"IMEI", "1\nX: y", false},
      {"USERAGENT", "QuillaPPC 240*320", true},
      {"USERAGENT", "a\rb", false},
      {"OTHER", "line one\r\nline two", true},  // other variables may hold line breaks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " = " + c.value);
    ClearVariables();
    SetVar(CUtf8String(c.name), CUtf8String("127.0.0.1:80"));
    SetVar(CUtf8String(c.name), CUtf8String(c.value));
    EXPECT_EQ(GetVar(CUtf8String(c.name)), CUtf8String(c.taken ? c.value : "127.0.0.1:80"));
    // Through a page's variables the same.
    ClearVariables();
    CNameValue pair{CUtf8String(c.name), CUtf8String(c.value)};
    CItemArray page;
    page.Add(&pair);
    ImportVars(&page);
    EXPECT_EQ(GetVar(CUtf8String(c.name)), CUtf8String(c.taken ? c.value : ""));
    SetVar(CUtf8String(c.name), CUtf8String(""));
    EXPECT_EQ(g_variables.GetCount(), 0);
  }
  // The current server likewise; empty is allowed (the fail-over may leave it so).
  const CUtf8String saved = GetCurrentServer();
  SetCurrentServer(CUtf8String("127.0.0.5:8080"));
  for (const char* bad : {"a/../b", "127.0.0.5:8080/x", "127.0.0.6:8080\r\nX: y", "127.0.0.6"}) {
    SetCurrentServer(CUtf8String(bad));
    EXPECT_EQ(GetCurrentServer(), CUtf8String("127.0.0.5:8080")) << bad;
  }
  SetCurrentServer(CUtf8String(""));
  EXPECT_TRUE(GetCurrentServer().IsEmpty());
  SetCurrentServer(saved);
}

// The personal key is the user's alone: a page's variables never set it, while the other
// variables of the same page are taken.
TEST_F(StoresTest, APageCannotSetThePersonalKey) {
  SetVar(CUtf8String("_RC4KEY"), CUtf8String("mine"));
  CNameValue key{CUtf8String("_RC4KEY"), CUtf8String("theirs")};
  CNameValue other{CUtf8String("_X"), CUtf8String("1")};
  CItemArray page;
  page.Add(&key);
  page.Add(&other);
  ImportVars(&page);
  EXPECT_EQ(GetVar(CUtf8String("_RC4KEY")), CUtf8String("mine"));
  EXPECT_EQ(GetVar(CUtf8String("_X")), CUtf8String("1"));
  // Nor remove it.
  key.value = CUtf8String("");
  ImportVars(&page);
  EXPECT_EQ(GetVar(CUtf8String("_RC4KEY")), CUtf8String("mine"));
}

TEST_F(StoresTest, PersistentVarsLeaveOutTheSeparatelySavedOnes) {
  EXPECT_TRUE(GetPersistentVars().IsEmpty());
  const char* names[] = {"_ACOUNT1", "_NEWHOST", "_REFRESHQ", "_RC4KEY", "_myserver", "PLAIN"};
  for (const char* n : names) SetVar(CUtf8String(n), CUtf8String("127.0.0.1:8080"));  // a value every one takes
  ASSERT_EQ(g_variables.GetCount(), 6);
  EXPECT_TRUE(GetPersistentVars().IsEmpty());
  SetVar(CUtf8String("_SA"), CUtf8String("600000"));
  SetVar(CUtf8String("_X"), CUtf8String("a,b|c"));  // written as it is
  EXPECT_EQ(GetPersistentVars(), CUtf8String("_SA,600000|_X,a,b|c|"));
}

// A page's persistent variables fill the saved record up to its limit. What would pass it is
// kept for this run only (readable, in its place, but not saved), the debugger output says so
// once, and the variables the program sets itself are saved whatever the size.
TEST_F(StoresTest, SavedVariablesStayWithinTheRecordLimit) {
  struct Case {
    const char* what;
    int pages;
    int perPage;
    int valueLength;  // each pair "_PppppVvvv,value|" is 12 bytes plus the value
    bool full;
  };
  const Case cases[] = {
      {"one small page", 1, 10, 1, false},
      {"60 pages of 250 just fit", 60, 250, 5, false},
      {"80 pages of 250", 80, 250, 5, true},
      {"400 pages of 250", 400, 250, 5, true},
      {"one value longer than the record", 1, 1, kSavedVariablesLimit, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearVariables();
    const std::string value(static_cast<size_t>(c.valueLength), 'v');
    const int pairBytes = 12 + c.valueLength;
    char name[32];
    ::testing::internal::CaptureStdout();
    for (int p = 0; p < c.pages; ++p) {
      std::vector<CNameValue> pairs;
      pairs.reserve(static_cast<size_t>(c.perPage));
      for (int v = 0; v < c.perPage; ++v) {
        std::snprintf(name, sizeof name, "_P%04dV%03d", p, v);
        pairs.emplace_back(CUtf8String(name), CUtf8String(value.c_str()));
      }
      CItemArray page;
      for (CNameValue& pair : pairs) page.Add(&pair);
      ImportVars(&page);
    }
    SetVar(CUtf8String("_UrlRootForSysInfo"), CUtf8String("127.0.0.5:8080"));
    const std::string log = ::testing::internal::GetCapturedStdout();

    const int total = c.pages * c.perPage;
    ASSERT_EQ(g_variables.GetCount(), total + 1);
    std::snprintf(name, sizeof name, "_P%04dV%03d", c.pages - 1, c.perPage - 1);
    EXPECT_EQ(GetVar(CUtf8String(name)), CUtf8String(value.c_str()));  // the run still has it
    EXPECT_EQ(static_cast<CNameValue*>(g_variables.GetAt(total - 1))->name, CUtf8String(name));  // in its place

    const CUtf8String record = GetPersistentVarsForRecord();
    const CUtf8String program("_UrlRootForSysInfo,127.0.0.5:8080|");
    EXPECT_EQ(SavedVariablesBytes(), record.GetLength());
    EXPECT_LE(record.GetLength(), kSavedVariablesLimit + program.GetLength());
    EXPECT_EQ(record.Substring(record.GetLength() - program.GetLength(), record.GetLength()), program);
    const int saved = std::min(total, kSavedVariablesLimit / pairBytes);
    EXPECT_EQ(record.GetLength(), saved * pairBytes + program.GetLength());
    EXPECT_EQ(record.Find(CUtf8String((std::string(name) + ",").c_str())) >= 0, !c.full);
    EXPECT_EQ(GetPersistentVars(), record);
    size_t lines = 0;
    for (size_t at = log.find("debug \""); at != std::string::npos; at = log.find("debug \"", at + 1)) ++lines;
    EXPECT_EQ(lines, c.full ? 1u : 0u) << log;
  }
}

// The record's length follows every change: a saved variable that grows past the limit is kept
// for the run only, one removed makes room again, and a session-only one stays so while it
// lives.
TEST_F(StoresTest, TheSavedRecordFollowsReplacementsAndRemovals) {
  const std::string big(static_cast<size_t>(kSavedVariablesLimit - 100), 'b');
  auto page = [](const char* name, const std::string& value) {
    CNameValue pair{CUtf8String(name), CUtf8String(value.c_str())};
    CItemArray pairs;
    pairs.Add(&pair);
    ImportVars(&pairs);
  };
  struct Step {
    const char* what;
    std::function<void()> run;
    int savedBytes;
  };
  const int bigPair = static_cast<int>(big.size()) + 6;  // "_BIG," + value + "|"
  const Step steps[] = {
      {"a big page variable fits", [&] { page("_BIG", big); }, bigPair},
      {"a small one fits beside it", [&] { page("_S", "12345"); }, bigPair + 9},
      {"one that would pass is not saved", [&] { page("_T", std::string(200, 't')); }, bigPair + 9},
      {"the small one growing past is no longer saved", [&] { page("_S", std::string(200, 's')); }, bigPair},
      {"shrinking does not save it again", [&] { page("_S", "1"); }, bigPair},
      {"the program's own variable is saved", [&] { SetVar(CUtf8String("_Svr1"), CUtf8String("127.0.0.5:8080")); },
       bigPair + 21},
      {"removing the big one makes room", [&] { page("_BIG", ""); }, 21},
      {"a new page variable is saved again", [&] { page("_U", "u"); }, 21 + 5},
      {"a removed session-only one comes back saved", [&] { page("_T", ""); page("_T", "t"); }, 21 + 5 + 5},
  };
  for (const Step& step : steps) {
    step.run();
    EXPECT_EQ(SavedVariablesBytes(), step.savedBytes) << step.what;
    EXPECT_EQ(GetPersistentVarsForRecord().GetLength(), step.savedBytes) << step.what;
  }
  EXPECT_EQ(GetVar(CUtf8String("_S")), CUtf8String("1"));
}

TEST_F(StoresTest, TwoThreadsNeverSeeAHalfChangedStore) {
  // One thread rewrites a set of variables while the other reads them; every value read is one
  // that was written, and the store ends consistent.
  constexpr int kRounds = 20000;
  std::thread writer([] {
    for (int i = 0; i < kRounds; ++i) {
      SetVar(CUtf8String("_Svr1"), CUtf8String(i % 2 ? "127.0.0.1:8080" : "127.0.0.9:8090"));
      SetVar(CUtf8String("TMP"), (i % 3) ? CUtf8String("x") : CUtf8String(""));
      SetCurrentServer(CUtf8String(i % 2 ? "127.0.0.2:8080" : "127.0.0.3:8080"));
    }
  });
  int bad = 0;
  for (int i = 0; i < kRounds; ++i) {
    const CUtf8String v = GetVar(CUtf8String("_Svr1"));
    if (!(v.IsEmpty() || v == CUtf8String("127.0.0.1:8080") || v == CUtf8String("127.0.0.9:8090"))) ++bad;
    const CUtf8String s = GetCurrentServer();
    if (s.GetLength() != 14) ++bad;
    SetVar(CUtf8String("READER"), CUtf8String::FromInt(i));
  }
  writer.join();
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(GetVar(CUtf8String("READER")), CUtf8String::FromInt(kRounds - 1));
  int count = 0;
  for (int i = 0; i < g_variables.GetCount(); ++i)
    if (static_cast<CNameValue*>(g_variables.GetAt(i))->name == CUtf8String("_Svr1")) ++count;
  EXPECT_EQ(count, 1);
}

TEST_F(StoresTest, HistoryRecordsOnceAndKeepsItsLimit) {
  PushHistoryUrl(CUtf8String("START"));
  PushHistoryUrl(CUtf8String("START"));
  PushHistoryUrl(CUtf8String("x?a=1&b=2"));
  PushHistoryUrl(CUtf8String("x?b=2&a=1"));  // the same page by IsSameUrl
  EXPECT_EQ(History(), (std::vector<std::string>{"START", "x?a=1&b=2"}));

  ClearHistory();
  for (int i = 0; i < 51; ++i) PushHistoryUrl(CUtf8String(("P" + std::to_string(i)).c_str()));
  const auto urls = History();
  ASSERT_EQ(urls.size(), 50u);
  EXPECT_EQ(urls.front(), "P1");
  EXPECT_EQ(urls.back(), "P50");
  EXPECT_EQ(g_historyLimit, 50);
}

TEST_F(StoresTest, PopHistorySkipsThePageOnScreen) {
  PushHistoryUrl(CUtf8String("A"));
  PushHistoryUrl(CUtf8String("B?x=1&y=2"));
  g_history.Add(new CUtf8String("B?y=2&x=1"));  // as if pushed after another page
  EXPECT_EQ(PopHistory(CUtf8String("B?x=1&y=2")), CUtf8String("A"));
  EXPECT_TRUE(g_history.IsEmpty());
  EXPECT_TRUE(PopHistory(CUtf8String("A")).IsEmpty());

  PushHistoryUrl(CUtf8String("A"));
  PushHistoryUrl(CUtf8String("B"));
  EXPECT_EQ(PopHistory(CUtf8String("C")), CUtf8String("B"));  // consumes what it returns
  EXPECT_EQ(History(), std::vector<std::string>{"A"});
}

TEST_F(StoresTest, FavouritesParsing) {
  struct Case {
    const char* list;
    const char* formatted;
  };
  const Case cases[] = {
      {",600000,", ""},
      {"600000,000001,399001,", "600000,000001,399001,"},
      {"600000,000001", "600000,"},  // the final code without a comma is ignored
      {"a,,b,", "a,"},                // an empty entry ends the list
      {"", ""},
  };
  for (const Case& c : cases) {
    ClearFavourites();
    const CItemArray copy = ParseFavourites(CUtf8String(c.list));
    EXPECT_EQ(FormatFavourites(), CUtf8String(c.formatted)) << c.list;
    EXPECT_EQ(copy.GetCount(), g_favouriteCodes.GetCount());
  }
  ClearFavourites();
  ParseFavourites(CUtf8String("a,"));
  ParseFavourites(CUtf8String("b,"));  // appends, does not clear
  EXPECT_EQ(FormatFavourites(), CUtf8String("a,b,"));
}

}  // namespace
