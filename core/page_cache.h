// The page cache g_pageCache (CPage pointers, newest last, at most g_pageCacheLimit, owned by
// the cache) and the store operations that need pages.
//
// The page on screen: a page that a form shows may have come from the cache and may be its
// oldest entry. The navigator pins the page it shows with PinPageOnScreen and releases the pin
// (PinPageOnScreen(nullptr)) once it is done with it; an eviction passes over the pinned page and
// deletes the oldest other one instead, so the page stays valid (and stays the cache's) while it
// is in use.
#pragma once

#include "core/page.h"

// Takes the page into the cache: in place of the first entry whose URL is the same as the
// page's (the entry's page is not deleted), else at the end; beyond the limit the oldest page
// that is not pinned is deleted. A null page and a "_SELF" page are ignored.
void CachePage(CPage* page);
// The first cached page, from the oldest, whose URL is the same as url; null when none. The
// cache keeps the page.
CPage* FindCachedPage(const CUtf8String& url);
// Records the page's URL in the history; a null page and a "_SELF" page are ignored.
void PushHistoryPage(CPage* page);
// Deletes every cached page, history URL, variable and favourite code; releases the pin.
void ClearAllStores();
// Deletes every cached page and releases the pin.
void ClearPageCache();

// Marks the page on screen (null: none). Only one page is pinned at a time.
void PinPageOnScreen(CPage* page);
CPage* GetPinnedPage();
