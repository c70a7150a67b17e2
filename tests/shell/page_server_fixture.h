// A page manager on the UI thread with the download worker running against an in-process page
// server: three page servers (the two of the server list and the user's own), each serving
// "QXR" (cached, titled with the server's name) and "NEWS" (not cached), and the distribution
// server that lists the first two.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/download_queue.h"
#include "core/globals.h"
#include "core/http_client.h"
#include "core/page_cache.h"
#include "core/variable_store.h"
#include "platform/win/host.h"
#include "platform/win/win.h"
#include "shell/page_manager.h"
#include "tools/pageserver/page_server.h"

// Failure messages show the text.
static inline void PrintTo(const CUtf8String& s, std::ostream* os) { *os << '"' << s.GetString() << '"'; }

namespace shelltest {

using quilla::pageserver::Fault;
using quilla::pageserver::PageServer;

inline constexpr char kSvr1[] = "127.0.4.1:8080";
inline constexpr char kSvr2[] = "127.0.4.2:8090";
inline constexpr char kOwn[] = "127.0.4.3:8080";
inline constexpr char kDistributor[] = "127.0.4.9:8080";

inline std::string ListPage(const std::string& code, const std::string& title, int bufferType) {
  return "<package><type>1</type><list><pageCode>" + code + "</pageCode><pageType>2</pageType><pageTitle>" + title +
         "</pageTitle><bufferType>" + std::to_string(bufferType) + "</bufferType></list></package>";
}

inline CUtf8String U(const std::string& s) { return CUtf8String(s.c_str()); }

inline Fault ParsedFault(const std::string& text) {
  Fault fault;
  EXPECT_TRUE(Fault::Parse(text, &fault)) << text;
  return fault;
}

// An action and its parameters as one line: "code?name=value&name=value label", and the prompt
// it asks first as " ask(kind,prompt,name,textType,length,preset)".
inline std::string DescribeAction(const CAction& a) {
  std::string s = a.code.GetString();
  for (int i = 0; i < a.GetParamCount(); ++i)
    s += std::string(i ? "&" : "?") + a.GetParam(i)->name.GetString() + "=" + a.GetParam(i)->value.GetString();
  s += std::string(" ") + a.label.GetString();
  if (a.preType != 0) {
    s += " ask(" + std::to_string(a.preType) + "," + a.preText.GetString() + "," + a.preTextName.GetString() + "," +
         std::to_string(a.preTextType) + "," + std::to_string(a.preTextLen) + "," + a.preValue.GetString() + ")";
  }
  return s;
}

// A page as lines: "code type title backType url", then every text ("text ..."), input
// ("input text,type,length,name,value"), list row ("row ...") and page action ("action ...").
// "none" for no page.
inline std::string Describe(const CPage* page) {
  if (page == nullptr) return "none";
  std::string s = std::string(page->code.GetString()) + " " + std::to_string(page->pageType) + " " +
                  page->title.GetString() + " " + std::to_string(page->backType) + " " + page->url.GetString() + "\n";
  if (const auto* form = dynamic_cast<const CFormPage*>(page)) {
    for (int i = 0; i < form->GetItemCount(); ++i) {
      const CFormItem* item = form->GetItem(i);
      if (item->itemType == 0) {
        s += std::string("text ") + item->itemText.GetString() + "\n";
      } else {
        s += std::string("input ") + item->itemText.GetString() + "," + std::to_string(item->itemTextType) + "," +
             std::to_string(item->itemLen) + "," + item->itemName.GetString() + "," + item->itemValue.GetString() + "\n";
      }
    }
  }
  if (const auto* list = dynamic_cast<const CListPage*>(page)) {
    for (int i = 0; i < list->GetItemCount(); ++i)
      s += "row " + DescribeAction(*static_cast<const CAction*>(list->rows.GetAt(i))) + "\n";
  }
  for (int i = 0; i < page->GetActionCount(); ++i) s += "action " + DescribeAction(*page->GetAction(i)) + "\n";
  return s;
}

// The page, unless the page cache holds it.
inline void DeleteUnlessCached(CPage* page) {
  for (int i = 0; i < g_pageCache.GetCount(); ++i)
    if (g_pageCache.GetAt(i) == page) return;
  delete page;
}

class PageServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quilla::win::ResetForTests();
    quilla::win::InitScreen(240, 320);
    quilla::win::BindUiThread();
    for (const char* s : {kSvr1, kSvr2, kOwn}) {
      server_.AddServer(s, "pages");
      server_.SetPage(s, "QXR", ListPage("QXR", s, 0));
      server_.SetPage(s, "NEWS", ListPage("NEWS", "news", 1));
    }
    server_.AddServer(kDistributor, "distributor", {{"result", "0"}, {"server1", kSvr1}, {"server2", kSvr2}});
    std::string error;
    ASSERT_TRUE(server_.StartOnFreeAddress(8080, &error)) << error;
    g_wapProxy = U(server_.Address());
    g_defaultDistributor1 = U(std::string(kDistributor) + "/DB");
    g_defaultDistributor2 = U(std::string(kDistributor) + "/DB");
    ClearAllStores();
    SetVar(U("_GetServersOK"), U("true"));
    SetVar(U("_Svr1"), U(kSvr1));
    SetVar(U("_Svr2"), U(kSvr2));
    SetCurrentServer(U(kSvr1));
    SetHttpConnectionHooks({});
    g_httpClient.Reset();
    ASSERT_TRUE(StartDownloadThread());
  }
  void TearDown() override {
    StopDownloadThread();
    ClearAllStores();
    g_serverAddresses.Reset();
    quilla::win::ResetForTests();
  }
  // The servers asked for pages, in order.
  std::vector<std::string> PageServersAsked() const {
    std::vector<std::string> servers;
    for (const auto& r : server_.Requests())
      if (r.target.rfind("/K9/", 0) == 0) servers.push_back(r.server);
    return servers;
  }

  PageServer server_{""};
  CPageManager manager_;
};

}  // namespace shelltest
