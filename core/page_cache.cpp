#include "core/page_cache.h"

#include "core/favourites_list.h"
#include "core/globals.h"
#include "core/history.h"
#include "core/variable_store.h"

namespace {

CPage* g_pinnedPage = nullptr;

bool IsLocalPage(const CPage* page) { return page->code == CUtf8String("_SELF"); }

CPage* CachedPage(int i) { return static_cast<CPage*>(g_pageCache.GetAt(i)); }

}  // namespace

void CachePage(CPage* page) {
  if (!page || IsLocalPage(page)) return;
  bool replaced = false;
  for (int i = 0; i < g_pageCache.GetCount(); ++i) {
    CPage* entry = CachedPage(i);
    if (entry && IsSameUrl(entry->url, page->url)) {
      g_pageCache.SetAt(page, i);
      replaced = true;
      break;
    }
  }
  if (!replaced) g_pageCache.Add(page);
  if (g_pageCache.GetCount() <= g_pageCacheLimit) return;
  for (int i = 0; i < g_pageCache.GetCount(); ++i) {
    CPage* oldest = CachedPage(i);
    if (oldest == g_pinnedPage) continue;
    g_pageCache.RemoveAt(i);
    delete oldest;
    return;
  }
}

CPage* FindCachedPage(const CUtf8String& url) {
  for (int i = 0; i < g_pageCache.GetCount(); ++i) {
    CPage* entry = CachedPage(i);
    if (entry && IsSameUrl(entry->url, url)) return entry;
  }
  return nullptr;
}

void PushHistoryPage(CPage* page) {
  if (!page || IsLocalPage(page)) return;
  PushHistoryUrl(page->url);
}

void ClearPageCache() {
  for (int i = 0; i < g_pageCache.GetCount(); ++i) delete CachedPage(i);
  g_pageCache.RemoveAll();
  g_pinnedPage = nullptr;
}

void ClearAllStores() {
  ClearPageCache();
  ClearHistory();
  ClearVariables();
  ClearFavourites();
}

void PinPageOnScreen(CPage* page) { g_pinnedPage = page; }

CPage* GetPinnedPage() { return g_pinnedPage; }
