#include <gtest/gtest.h>

#include "core/download_queue.h"
#include "core/globals.h"
#include "core/page_cache.h"
#include "core/skin.h"
#include "core/variable_store.h"

namespace {

TEST(Globals, InitialValues) {
  EXPECT_EQ(g_httpStatusText, CString(u"正在连接服务器"));
  EXPECT_TRUE(g_versionCheckReply.IsEmpty());
  EXPECT_TRUE(g_distributorUrl.IsEmpty());
  EXPECT_EQ(g_topButtonDown, -1);
  EXPECT_EQ(g_bottomButtonDown, -1);
  EXPECT_EQ(g_homeButtonDown, -1);
  EXPECT_TRUE(g_downloadRequests.IsEmpty());
  EXPECT_EQ(g_downloadPending.load(), 0);
  EXPECT_EQ(g_downloadStop.load(), 0);
  // Before any settings are loaded, every page URL goes to the default server on port 8080.
  const CUtf8String url = CUtf8String("http://") + GetCurrentServer() + CUtf8String("/K9/QXR?T=1");
  EXPECT_EQ(url, CUtf8String("http://127.0.0.1:8080/K9/QXR?T=1"));
}

TEST(Globals, LimitsStayAfterClearAllStores) {
  SetVar(CUtf8String("X"), CUtf8String("1"));
  ClearAllStores();
  EXPECT_EQ(g_pageCacheLimit, 30);
  EXPECT_EQ(g_historyLimit, 50);
  EXPECT_TRUE(g_variables.IsEmpty());
}

}  // namespace
