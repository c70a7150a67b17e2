// The page engine's program-wide objects and plain values. They are defined in globals.cpp,
// in one translation unit, so that they are constructed in the order listed there and
// destroyed in reverse.
#pragma once

// Program-wide objects are constructed in one fixed order, whatever library or translation
// unit defines them, and destroyed in reverse: QUILLA_GLOBAL(n) gives the object its place n.
//   1 g_downloadRequests  2 g_httpClient  3 theApp  4 g_ticker  5 g_skinImages  6 g_pageCache
//   7 g_serverAddresses (g_wapProxy, g_distributorUrl, g_defaultDistributor1,
//     g_defaultDistributor2, g_currentServer, in this order)  12 g_history  13 g_variables
//   14 g_favouriteCodes  15 g_httpStatusText  16 g_versionCheckReply
// Plain values (ints, atomics, locks) need no construction and have no place.
#define QUILLA_GLOBAL(n) __attribute__((init_priority(1000 + (n))))

#include "core/item_array.h"
#include "core/utf8_string.h"

extern CItemArray g_pageCache;  // CPage pointers, newest last, owned by the cache

// The servers' addresses: the build's defaults, replaced at run time by the deployment file,
// the server list and the user's settings. Reset() puts the defaults back.
struct ServerAddresses {
  CUtf8String wapProxy{"127.0.0.1:80"};               // host:port of the operator's WAP proxy
  CUtf8String distributorUrl;                         // set by the distribution-server settings page
  CUtf8String defaultDistributor1{"127.0.0.1:8080/DB"};
  CUtf8String defaultDistributor2{"127.0.0.1:80/DB"};
  CUtf8String currentServer{"127.0.0.1:8080"};        // guarded by the variable store's lock
  void Reset();
};
extern ServerAddresses g_serverAddresses;
// The program's names for its members.
extern CUtf8String& g_wapProxy;
extern CUtf8String& g_distributorUrl;
extern CUtf8String& g_defaultDistributor1;
extern CUtf8String& g_defaultDistributor2;
extern CUtf8String& g_currentServer;
extern CItemArray g_history;          // CUtf8String pointers, newest last, owned by the store
extern CItemArray g_variables;        // CNameValue pointers, owned by the store
extern CItemArray g_favouriteCodes;   // CUtf8String pointers, owned by the list
extern CString g_httpStatusText;
extern CUtf8String g_versionCheckReply;

extern int g_pageCacheLimit;  // 30
extern int g_historyLimit;    // 50
