#include "core/globals.h"

// Construction order is the order of definition in this file.
CItemArray g_pageCache;
CUtf8String g_wapProxy("127.0.0.1:80");
CUtf8String g_distributorUrl;
CUtf8String g_defaultDistributor1("127.0.0.1:8080/DB");
CUtf8String g_defaultDistributor2("127.0.0.1:80/DB");
CUtf8String g_currentServer("127.0.0.1:8080");
CItemArray g_history;
CItemArray g_variables;
CItemArray g_favouriteCodes;
CString g_httpStatusText(u"正在连接服务器");
CUtf8String g_versionCheckReply;

int g_pageCacheLimit = 30;
int g_historyLimit = 50;
