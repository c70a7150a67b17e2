#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/favourites_list.h"
#include "core/globals.h"
#include "core/history.h"
#include "core/page_cache.h"
#include "core/variable_store.h"

namespace {

class PageCacheTest : public testing::Test {
 protected:
  void SetUp() override { ClearAllStores(); }
  void TearDown() override { ClearAllStores(); }

  static CPage* NewPage(const std::string& url, const char* code = "QXR") {
    CPage* page = new CPage(code);
    page->url = url.c_str();
    return page;
  }
  static CPage* Cached(int i) { return static_cast<CPage*>(g_pageCache.GetAt(i)); }
};

TEST_F(PageCacheTest, LimitDeletesTheFirstCachedEvenAfterUse) {
  ASSERT_EQ(g_pageCacheLimit, 30);
  for (int i = 0; i < 30; ++i) CachePage(NewPage("P?N=" + std::to_string(100 + i)));
  ASSERT_EQ(g_pageCache.GetCount(), 30);
  CPage* first = Cached(0);
  EXPECT_EQ(FindCachedPage("P?N=100"), first);  // served: keeps its place
  CachePage(NewPage("P?N=200"));
  EXPECT_EQ(g_pageCache.GetCount(), 30);
  EXPECT_EQ(FindCachedPage("P?N=100"), nullptr);
  EXPECT_EQ(std::string(Cached(0)->url.GetString()), "P?N=101");
  EXPECT_EQ(std::string(Cached(29)->url.GetString()), "P?N=200");
}

TEST_F(PageCacheTest, SameUrlIsReplacedInPlace) {
  CachePage(NewPage("A?x=1&y=2"));
  CPage* b = NewPage("B");
  CachePage(b);
  CachePage(NewPage("C"));
  // The callers re-cache only a page the entry holds, or one whose URL no entry has.
  CachePage(b);
  EXPECT_EQ(g_pageCache.GetCount(), 3);
  EXPECT_EQ(Cached(1), b);
  CPage* reordered = FindCachedPage("A?y=2&x=1");
  ASSERT_TRUE(reordered);
  EXPECT_EQ(reordered, Cached(0));
  EXPECT_EQ(FindCachedPage("A?x=1&y=3"), nullptr);
  EXPECT_EQ(FindCachedPage(""), nullptr);
}

TEST_F(PageCacheTest, LocalAndNullPagesAreNeitherCachedNorRecorded) {
  std::unique_ptr<CPage> local(NewPage("CFG_CFG", "_SELF"));
  CachePage(local.get());
  CachePage(nullptr);
  PushHistoryPage(local.get());
  PushHistoryPage(nullptr);
  EXPECT_EQ(g_pageCache.GetCount(), 0);
  EXPECT_EQ(g_history.GetCount(), 0);

  std::unique_ptr<CPage> server(NewPage("QXR?T=1"));
  PushHistoryPage(server.get());
  PushHistoryPage(server.get());
  ASSERT_EQ(g_history.GetCount(), 1);
  EXPECT_EQ(std::string(static_cast<CUtf8String*>(g_history.GetAt(0))->GetString()), "QXR?T=1");
}

TEST_F(PageCacheTest, PinnedPageOnScreenSurvivesEviction) {
  for (int i = 0; i < 30; ++i) CachePage(NewPage("P?N=" + std::to_string(100 + i)));
  CPage* onScreen = FindCachedPage("P?N=100");
  ASSERT_EQ(onScreen, Cached(0));
  PinPageOnScreen(onScreen);
  CachePage(NewPage("NEXT"));  // an action of the screen caches its answer
  EXPECT_EQ(g_pageCache.GetCount(), 30);
  EXPECT_EQ(FindCachedPage("P?N=100"), onScreen);
  EXPECT_EQ(FindCachedPage("P?N=101"), nullptr);
  // The page is still valid (AddressSanitizer would report a use after free) and the cache's.
  EXPECT_EQ(onScreen->bufferType, -1);
  EXPECT_EQ(std::string(onScreen->url.GetString()), "P?N=100");

  PinPageOnScreen(nullptr);
  CachePage(NewPage("AFTER"));
  EXPECT_EQ(FindCachedPage("P?N=100"), nullptr);
  EXPECT_EQ(g_pageCache.GetCount(), 30);
}

TEST_F(PageCacheTest, ClearAllStoresEmptiesAllFour) {
  CachePage(NewPage("A"));
  PinPageOnScreen(Cached(0));
  PushHistoryUrl("A");
  SetVar("_SA", "600000");
  ParseFavourites("600000,000001,");
  ClearAllStores();
  EXPECT_EQ(g_pageCache.GetCount(), 0);
  EXPECT_EQ(g_history.GetCount(), 0);
  EXPECT_TRUE(GetVar("_SA").IsEmpty());
  EXPECT_EQ(g_favouriteCodes.GetCount(), 0);
  EXPECT_EQ(GetPinnedPage(), nullptr);
  EXPECT_EQ(g_pageCacheLimit, 30);
  EXPECT_EQ(g_historyLimit, 50);
}

}  // namespace
