// Every request the demo's screens can send is answered by the demo's page server with a page of
// the kind its action names. The actions are read from where they are made: the demo's page files,
// the quick-entry dialog's keys and bar, the system menus the phone builds, and the home icons of
// the real program. Each goes through the program's page manager (or the program itself) to the
// page server with the demo content; an action the server does not answer ends on the phone's
// network-error page, and the test names it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/command_ids.h"
#include "core/download_queue.h"
#include "core/globals.h"
#include "core/http_client.h"
#include "core/page_cache.h"
#include "core/tilde_codec.h"
#include "core/variable_store.h"
#include "platform/win/host.h"
#include "platform/win/win.h"
#include "shell/hotk_dialog.h"
#include "shell/local_pages.h"
#include "shell/page_manager.h"
#include "tests/e2e/fixture.h"
#include "tools/minutegen/market.h"
#include "tools/pageserver/page_server.h"

namespace {

namespace fs = std::filesystem;
using quilla::pageserver::PageServer;

const fs::path kDemo = fs::path(QUILLA_SOURCE_DIR) / "tools/pageserver/content/demo";

CUtf8String U(const std::string& s) { return CUtf8String(s.c_str()); }

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The security the pages' templates are filled in with: the first one with charts.
std::string SampleCode() { return market::KLineSecurities()[0].code; }

// A page file's action text as the server sends it: "~{…}" armoured, the query's values it
// fills in ("${q:…}", "${codes:…}") the sample security's code.
std::string AsSent(std::string text) {
  static const std::regex armour("~\\{([^}]*)\\}");
  static const std::regex value("\\$\\{q:[^}]*\\}");
  static const std::regex codes("\\$\\{codes:[^}]*\\}");
  std::smatch m;
  while (std::regex_search(text, m, armour)) text.replace(m.position(), m.length(), TildeEncode(U(m[1].str())).GetString());
  return std::regex_replace(std::regex_replace(text, value, SampleCode()), codes, SampleCode() + ",");
}

// One action and where it comes from.
struct Origin {
  std::string where;
  std::unique_ptr<CAction> action;
  int pageType = -1;     // the kind of page it must bring (-1: any page)
  bool refresh = false;  // a table's refresh request: answered with rows, not a page
};

// The one row the demo leaves unanswered on purpose, to show the network-error page.
const char kUnserved[] = "Unserved";

// Every action code of the demo's page files: list rows and buttons ("actionCode", "n") and the
// tables' refresh requests.
std::vector<Origin> ContentActions() {
  std::vector<Origin> out;
  std::set<std::string> seen;
  static const std::regex code("<(actionCode|n|RFUrl)>([^<]*)</\\1>");
  for (const auto& entry : fs::directory_iterator(kDemo / "pages")) {
    if (entry.path().extension() != ".page") continue;
    const std::string text = ReadText(entry.path());
    for (std::sregex_iterator it(text.begin(), text.end(), code), end; it != end; ++it) {
      const std::string url = AsSent((*it)[2].str());
      if (!seen.insert(url).second) continue;
      const std::string before = text.substr(0, static_cast<size_t>(it->position()));
      const bool refresh = (*it)[1] == "RFUrl" || (before.size() >= 10 && before.substr(before.size() - 10) == "<RFAction>");
      out.push_back({entry.path().filename().string() + ": " + url, std::make_unique<CAction>(U(url)), -1, refresh});
    }
  }
  return out;
}

// The quick-entry dialog's command keys with a code typed, its "确定" with the code, and its bar.
std::vector<Origin> QuickEntryActions(const std::string& code) {
  // The kinds the keys' names ask for: K线 the K-line chart, 走势 the intraday chart, F10 the
  // company's article, 报价 the two-column quote, 明细 the trades, 自选+ the favourites list, 资讯
  // the news list, 交易 the trading log-on form.
  const std::vector<std::pair<std::u16string, int>> kinds = {
      {u"K线", 4}, {u"走势", 5}, {u"F10", 12}, {u"报价", 13}, {u"明细", 3}, {u"自选+", 2}, {u"资讯", 2}, {u"交易", 3}};
  std::vector<Origin> out;
  std::set<std::u16string> seen;
  for (int layout : {HOTK_DIGIT_KEYPAD, HOTK_LETTER_KEYPAD}) {
    for (int key = 0; key < HotKeyCount(layout); ++key) {
      const CString label = HotKeyLabel(layout, key);
      const std::u16string name(label.GetString());
      if (IsHotTypingKey(layout, key) || !seen.insert(name).second) continue;
      CAction* action = BuildHotCommandKeyAction(label, CString(std::u16string(code.begin(), code.end()).c_str()));
      if (action == nullptr) continue;
      int type = -1;
      for (const auto& [k, t] : kinds)
        if (k == name) type = t;
      out.push_back({std::string("quick-entry key ") + CUtf8String::FromWide(label).GetString() + " " + code,
                     std::unique_ptr<CAction>(action), type});
    }
  }
  CHotKDlg dialog;
  out.push_back({"quick-entry 确定 " + code, std::unique_ptr<CAction>(dialog.BuildEntryAction(CString(std::u16string(code.begin(), code.end()).c_str()))), 5});
  // The bottom bar: the favourites, the quotes and the market's lists, the trading log-on form.
  const std::pair<int, int> bar[] = {
      {ID_BOTTOMBAR_FAVOURITES, 2}, {ID_BOTTOMBAR_QUOTES, 2}, {ID_BOTTOMBAR_TRADING, 3}, {ID_BOTTOMBAR_MARKET, 2}};
  for (const auto& [id, type] : bar) {
    int end = 0;
    CAction* action = BuildHotNavAction(static_cast<UINT>(id), &end);
    if (action != nullptr) out.push_back({"bottom bar " + std::to_string(id), std::unique_ptr<CAction>(action), type});
  }
  return out;
}

// The rows of the menus the phone builds itself (系统 and what it opens) that ask a server.
std::vector<Origin> SystemMenuActions(CPageManager& manager) {
  // 在线升级 answers on a form, 免责声明 and 在线帮助 are texts, 列表选择营业部 a list of branches.
  const std::vector<std::pair<std::string, int>> kinds = {{"helpExtFunc", 3}, {"Disclaimer", 12}, {"Help", 12}, {"SetStation", 2}};
  std::vector<Origin> out;
  std::set<std::string> visited;
  std::vector<std::string> menus = {"CFG_NEWCFG"};
  while (!menus.empty()) {
    const std::string menu = menus.back();
    menus.pop_back();
    if (!visited.insert(menu).second) continue;
    const localpages::LocalPage* local = nullptr;
    for (int i = 0; i < localpages::kLocalPageCount; ++i)
      if (menu == localpages::kLocalPages[i].code) local = &localpages::kLocalPages[i];
    if (local == nullptr) continue;
    CAction opener{U(menu)};
    std::unique_ptr<CPage> page(local->build(manager, opener));
    auto* list = dynamic_cast<CListPage*>(page.get());
    if (list == nullptr) continue;  // only menus lead further
    for (int i = 0; i < list->GetItemCount(); ++i) {
      const auto* row = static_cast<const CAction*>(list->rows.GetAt(i));
      const std::string code = row->code.GetString();
      if (code.rfind("CFG", 0) == 0) {
        menus.push_back(code);
        continue;
      }
      int type = -1;
      for (const auto& [k, t] : kinds)
        if (k == code) type = t;
      out.push_back({menu + " row " + row->label.GetString(), std::make_unique<CAction>(*row), type});
    }
  }
  return out;
}

class DemoActions : public ::testing::Test {
 protected:
  void SetUp() override {
    quilla::win::ResetForTests();
    quilla::win::InitScreen(240, 320);
    quilla::win::BindUiThread();
    std::string error;
    ASSERT_TRUE(server_.StartOnFreeAddress(8080, &error)) << error;
    g_wapProxy = U(server_.Address());
    g_defaultDistributor1 = U(std::string(e2e::kDistributor) + "/DB");
    g_defaultDistributor2 = U(std::string(e2e::kDistributor) + "/DB");
    ClearAllStores();
    SetVar(U("_GetServersOK"), U("true"));
    SetVar(U("_Svr1"), U(e2e::kServer1));
    SetVar(U("_Svr2"), U(e2e::kServer2));
    SetCurrentServer(U(e2e::kServer1));
    SetHttpConnectionHooks({});
    g_httpClient.Reset();
    ASSERT_TRUE(StartDownloadThread());
  }
  void TearDown() override {
    StopDownloadThread();
    ClearAllStores();
    quilla::win::ResetForTests();
  }

  // Asks for each action as the navigator does; fails for any that the server did not answer
  // with a page (of its kind, where the origin names one).
  void ExpectAnswered(std::vector<Origin> origins) {
    ASSERT_FALSE(origins.empty());
    int asked = 0;
    for (Origin& o : origins) {
      SCOPED_TRACE(o.where);
      ASSERT_NE(o.action, nullptr);
      server_.ClearRequests();
      ClearPageCache();  // every action asks the server, as on a fresh start
      CPage* const answer = manager_.GetPage(o.action.get());
      // The page is the cache's when the manager cached it.
      std::unique_ptr<CPage> page(answer);
      for (int i = 0; i < g_pageCache.GetCount(); ++i)
        if (g_pageCache.GetAt(i) == answer) page.release();
      std::vector<std::string> unanswered;
      bool sent = false;
      for (const auto& r : server_.Requests()) {
        if (r.target.rfind("/K9/", 0) != 0) continue;
        sent = true;
        if (r.status != 200) unanswered.push_back(r.target + " " + std::to_string(r.status));
      }
      if (!sent) {
        // The phone's own pages (the favourites' editing, the settings) ask no server.
        EXPECT_EQ(o.pageType, -1) << "no request sent";
        continue;
      }
      ++asked;
      if (o.action->code == U(kUnserved)) {
        EXPECT_FALSE(unanswered.empty()) << "answered";
        ASSERT_NE(answer, nullptr);
        EXPECT_TRUE(answer->title == U("错误"));
        continue;
      }
      EXPECT_TRUE(unanswered.empty()) << "not answered: " << unanswered.front();
      if (o.refresh) continue;
      ASSERT_NE(answer, nullptr);
      EXPECT_FALSE(answer->title == U("错误")) << "the network-error page";
      if (o.pageType >= 0) {
        EXPECT_EQ(answer->pageType, o.pageType);
      }
    }
    EXPECT_GT(asked, 0);
  }

  PageServer server_{kDemo.string()};
  CPageManager manager_;
};

TEST_F(DemoActions, EveryActionOfTheDemosPagesIsAnswered) { ExpectAnswered(ContentActions()); }

TEST_F(DemoActions, EveryQuickEntryKeyAndBarButtonIsAnswered) { ExpectAnswered(QuickEntryActions(SampleCode())); }

TEST_F(DemoActions, EverySystemMenuRowThatAsksTheServerIsAnswered) { ExpectAnswered(SystemMenuActions(manager_)); }

// The home icons tapped in the real program, each in a run of its own from the home screen (one
// run through all nine depends on every tap back home landing, which a loaded machine can upset).
class HomeIcons : public e2e::DeviceTest {};

TEST_F(HomeIcons, EveryIconsRequestIsAnswered) {
  const e2e::Screen s = e2e::kQvga;
  std::set<std::string> codes;
  for (int icon = 0; icon < 9; ++icon) {
    SCOPED_TRACE(icon);
    const e2e::HostRun run = Run(UpToTheHomeScreen() + Tap(HomeIcon(icon, s)) + "idle 10000\nquit\n", s);
    ASSERT_EQ(run.status, 0) << run.Log();
    for (const auto& r : run.requests) {
      if (r.target.rfind("/K9/", 0) != 0) continue;
      EXPECT_EQ(r.status, 200) << r.target;
      codes.insert(r.target.substr(4, r.target.find('?') - 4));
    }
  }
  // The eight icons that ask a server, besides the start's requests.
  for (const char* start : {"CheckVersion", "RollInfo"}) codes.erase(start);
  EXPECT_GE(codes.size(), 7u);  // 自选股 and 行情's lists, news, trading, space, funds, race, broker
}

}  // namespace
