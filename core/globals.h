// The page engine's program-wide objects and plain values. They are defined in globals.cpp,
// in one translation unit, so that they are constructed in the order listed there and
// destroyed in reverse.
#pragma once

#include "core/item_array.h"
#include "core/utf8_string.h"

extern CItemArray g_pageCache;        // CPage pointers, newest last, owned by the cache
extern CUtf8String g_wapProxy;        // host:port of the operator's WAP proxy
extern CUtf8String g_distributorUrl;  // set by the distribution-server settings page
extern CUtf8String g_defaultDistributor1;
extern CUtf8String g_defaultDistributor2;
extern CUtf8String g_currentServer;   // guarded by the variable store's lock
extern CItemArray g_history;          // CUtf8String pointers, newest last, owned by the store
extern CItemArray g_variables;        // CNameValue pointers, owned by the store
extern CItemArray g_favouriteCodes;   // CUtf8String pointers, owned by the list
extern CString g_httpStatusText;
extern CUtf8String g_versionCheckReply;

extern int g_pageCacheLimit;  // 30
extern int g_historyLimit;    // 50
