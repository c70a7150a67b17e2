#include "core/globals.h"

#include "core/download_queue.h"
#include "core/http_client.h"
#include "core/skin.h"
#include "core/variable_store.h"

// The objects in their construction order (see QUILLA_GLOBAL); theApp (3) and g_ticker (4) are
// defined with their classes.
CItemArray g_downloadRequests QUILLA_GLOBAL(1);
CHttpClient g_httpClient QUILLA_GLOBAL(2);
CPtrArray g_skinImages QUILLA_GLOBAL(5);
CItemArray g_pageCache QUILLA_GLOBAL(6);
ServerAddresses g_serverAddresses QUILLA_GLOBAL(7);
CUtf8String& g_wapProxy = g_serverAddresses.wapProxy;
CUtf8String& g_distributorUrl = g_serverAddresses.distributorUrl;
CUtf8String& g_defaultDistributor1 = g_serverAddresses.defaultDistributor1;
CUtf8String& g_defaultDistributor2 = g_serverAddresses.defaultDistributor2;
CUtf8String& g_currentServer = g_serverAddresses.currentServer;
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
SkinBarState g_skinBarState;
int& g_topButtonDown = g_skinBarState.topButtonDown;
int& g_bottomButtonDown = g_skinBarState.bottomButtonDown;
int& g_homeButtonDown = g_skinBarState.homeButtonDown;
int& g_topBarHeight = g_skinBarState.topBarHeight;
int& g_topButtonCount = g_skinBarState.topButtonCount;
int& g_bottomBarHeight = g_skinBarState.bottomBarHeight;
RECT& g_homeButtonRect = g_skinBarState.homeButtonRect;

void ServerAddresses::Reset() {
  std::lock_guard<std::mutex> lock(VariableStoreMutex());
  *this = ServerAddresses();
}
