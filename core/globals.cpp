#include "core/globals.h"

#include "core/download_queue.h"
#include "core/http_client.h"
#include "core/skin.h"

// The objects in their construction order (see QUILLA_GLOBAL); theApp (3) and g_ticker (4) are
// defined with their classes.
CItemArray g_downloadRequests QUILLA_GLOBAL(1);
CHttpClient g_httpClient QUILLA_GLOBAL(2);
CPtrArray g_skinImages QUILLA_GLOBAL(5);
CItemArray g_pageCache QUILLA_GLOBAL(6);
CUtf8String g_wapProxy QUILLA_GLOBAL(7)("127.0.0.1:80");
CUtf8String g_distributorUrl QUILLA_GLOBAL(8);
CUtf8String g_defaultDistributor1 QUILLA_GLOBAL(9)("127.0.0.1:8080/DB");
CUtf8String g_defaultDistributor2 QUILLA_GLOBAL(10)("127.0.0.1:80/DB");
CUtf8String g_currentServer QUILLA_GLOBAL(11)("127.0.0.1:8080");
CItemArray g_history QUILLA_GLOBAL(12);
CItemArray g_variables QUILLA_GLOBAL(13);
CItemArray g_favouriteCodes QUILLA_GLOBAL(14);
CString g_httpStatusText QUILLA_GLOBAL(15)(u"正在连接服务器");
CUtf8String g_versionCheckReply QUILLA_GLOBAL(16);

// Plain values.
std::mutex g_downloadBusy;
std::atomic<int> g_downloadPending{0};
std::atomic<int> g_downloadStop{0};
std::thread g_downloadThread;
int g_pageCacheLimit = 30;
int g_historyLimit = 50;
int g_topButtonDown = -1;
int g_bottomButtonDown = -1;
int g_homeButtonDown = -1;
int g_topBarHeight = 0;
int g_topButtonCount = 0;
int g_bottomBarHeight = 0;
RECT g_homeButtonRect = {0, 0, 0, 0};
