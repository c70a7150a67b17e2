// The local pages of CPageManager::GetConfigPage: the code table, every builder with the
// variables it reads and changes, the list selection rules, the variable list's masking, the
// network guides, the refusal of server names out of host:port form, and the user's own
// distribution server asked on this thread with the download worker stopped and started again.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/tilde_codec.h"
#include "shell/local_pages.h"
#include "shell/quilla_app.h"
#include "shell/settings_record.h"
#include "tests/shell/page_server_fixture.h"

namespace {

using namespace shelltest;

using Vars = std::vector<std::pair<std::string, std::string>>;

// The tests call GetConfigPage on the inherited manager_ directly, so what they see is the
// builder's own work, without the navigator. Server state, the download worker and the page
// servers come from PageServerTest.
class LocalPagesTest : public PageServerTest {
 protected:
  // The page for code with the parameters (a name without "=" is added with its name only).
  CPage* Build(const std::string& code, const Vars& params = {}) {
    // The action is a local of this helper and is gone before a caller looks at the page. A
    // builder that kept a pointer to it would leave the page with a dangling one.
    CAction action(U(code), U("label"));
    for (const auto& [name, value] : params) action.AddParam(U(name), U(value));
    return manager_.GetConfigPage(&action);
  }
  // The description is taken first, because the page may not exist after the next step.
  // DeleteUnlessCached leaves alone a page the cache has taken, since the cache owns it. Both
  // helpers also meet a null page here: a code without a page is described as "none".
  std::string Built(const std::string& code, const Vars& params = {}) {
    CPage* page = Build(code, params);
    const std::string text = Describe(page);
    DeleteUnlessCached(page);
    return text;
  }
  // An absent variable and one holding an empty text both read as "" here, so the expected "" in
  // the tables covers either.
  static std::string Var(const std::string& name) { return GetVar(U(name)).GetString(); }
};

// The whole table is compared as one list of 28 codes. Adding, removing or moving an entry in
// kLocalPages fails here until the list below is changed in the same way.
TEST_F(LocalPagesTest, TheCodesAreComparedInTheirOrder) {
  const std::vector<std::string> expected = {
      "CFG_About",        "CFG_SYSINFO",         "CFG_CFG",         "CFG_SetStation",      "CFG_SetStationOK",
      "CFG_DoSelServer",  "CFG_SelectUrlRoot",   "CFG_SetRefreshQ", "CFG_DoSetRefreshQ",   "CFG_Acount1",
      "CFG_SetRCKey",     "CFG_NETSTATE",        "CFG_SYSVAR",      "CFG_urlRoot",         "CFG_urlDBRoot",
      "CFG_DeleteMySecu_do", "CFG_MySecu",       "CFG_QXO_CONFIRM", "CFG_ClearSysVarNote", "CFG_ClearSysVar",
      "CFG_NETFAQ",       "CFG_SystemInfo",      "CFG_NEWCFG",      "CFG_HELP",            "ZID_URIDUZODUVA",
      "CFG_NETRESOLVE",   "CFG_TELSERVICE",      "CFG_OPENBROWSER"};
  std::vector<std::string> codes;
  for (int i = 0; i < localpages::kLocalPageCount; ++i) codes.push_back(localpages::kLocalPages[i].code);
  EXPECT_EQ(codes, expected);
  // Codes compare exactly: no other spelling has a page.
  for (const char* other : {"CFGX", "CFG", "cfg_CFG", "CFG_CFG ", "CFG_cfg", ""}) EXPECT_EQ(Built(other), "none") << other;
  // A null action is accepted and gives no page; the call must not read the code through it.
  EXPECT_EQ(manager_.GetConfigPage(nullptr), nullptr);
}

// Each case builds one page from a known state, then checks its full description and the three
// side effects a builder can have: changed variables, another current server and an emptied page
// cache.
TEST_F(LocalPagesTest, PageBuilders) {
  // The expected "KV" is computed, not written out: it is the constant check text encrypted under
  // the new key "k3y". The case therefore holds only if the builder uses the key from the
  // parameter and stores the pair "_RC4KEY" and "KV" together.
  const std::string kv = EncryptAndEncode(U("k3y"), U(g_keyCheckText)).GetString();
  // The members from after onwards have initialisers, so a page without side effects can leave
  // them out of its row and is still checked for an unchanged server and an untouched cache.
  struct Case {
    std::string code;
    Vars params;
    Vars before;        // variables set first
    std::string page;   // Describe() of the page
    Vars after = {};        // variables afterwards ("" for absent)
    std::string server = {};  // the current server afterwards; empty: unchanged
    bool cacheEmptied = false;
  };
  // "S" holds one digit per list row: "010" picks the second server, and "00010" the fourth
  // interval, which is five minutes and is stored as "4". "0001" is too short for five choices, so
  // there is no page and "_REFRESHQ" keeps "2". Setting the station or the account also drops
  // "PWD" and empties the cache, as both belong to the former identity. A missing "_STATIONCODE"
  // parameter clears the stored code, while an empty "_RC4KEY" keeps the old key and its "KV".
  const std::vector<Case> cases = {
      {"CFG_About", {}, {}, "CFG_About 20 软件信息 0 \n", {}},
      {"CFG_SYSINFO", {}, {}, "_SELF 3 系统信息 1 \n"
                              "action CFG_SYSVAR 变量查询\naction netTest 网络测试\naction CFG_NETSTATE 网络请求状况\n", {}},
      {"CFG_CFG", {}, {{"_ACOUNT1", "8800123"}},
       "CFG_CFG 2 系统设置 1 CFG_CFG\n"
       "row CFG_SetStation 营业部设置\n"
       "row CFG_Acount1 资金帐号绑定 ask(1,请输入资金帐号:,_ACOUNT1,2,26,8800123)\n"
       "row CFG_SelectUrlRoot 选择服务器\nrow CFG_SetRefreshQ 自动刷新设置\nrow CFG_ClearSysVarNote 系统复位\n"
       "row CFG_About 软件信息\nrow CFG_SystemInfo 系统信息\n",
       {}},
      {"CFG_NEWCFG", {}, {}, "CFC_NEWCFG 2 系统 1 CFG_NEWCFG\n"
                             "row helpExtFunc?cmd=updateVer 在线升级\nrow CFG_CFG 系统设置\nrow Disclaimer 免责声明\n"
                             "row CFG_HELP 使用帮助\nrow 000000 退出系统\n", {}},
      {"CFG_SetStation", {}, {{"_STATIONCODE", "1010"}},
       "CFG_SetStation 2 设置营业部代码 1 \nrow SetStation 列表选择营业部\n"
       "row CFG_SetStationOK 手工输入营业部 ask(1,请输入营业部代码:,_STATIONCODE,2,6,1010)\n",
       {}},
      {"CFG_SetStationOK", {{"_STATIONCODE", "2020"}}, {{"PWD", "~Asecret"}},
       "CFG_SetStationOK 3 营业部代码 1 \ntext 提示:\n您的营业部代码已设置为: 2020\n"
       "action CFG_CFG 继续\naction START 首页\n",
       {{"_STATIONCODE", "2020"}, {"PWD", ""}}, "", true},
      {"CFG_SetStationOK", {}, {{"_STATIONCODE", "2020"}},
       "CFG_SetStationOK 3 营业部代码 1 \ntext 提示:\n您的营业部代码已设置为: \naction CFG_CFG 继续\naction START 首页\n",
       {{"_STATIONCODE", ""}}, "", true},
      {"CFG_Acount1", {{"_ACOUNT1", "77001"}}, {{"PWD", "~Asecret"}},
       "CFG_Acount1 3 资金帐号： 1 \ntext 提示:\n您的资金帐号已经绑定为:77001\naction CFG_CFG 继续\naction START 首页\n",
       {{"_ACOUNT1", "77001"}, {"PWD", ""}}, "", true},
      {"CFG_SetRCKey", {{"_RC4KEY", "k3y"}}, {},
       "_SELF 3 加密密钥： 0 \ntext 提示:\n您的在线交易个人专用加密密钥已经设置成功！\naction CFG_CFG 继续\naction START 首页\n",
       {{"_RC4KEY", "k3y"}, {"KV", kv}}},
      {"CFG_SetRCKey", {{"_RC4KEY", ""}}, {{"_RC4KEY", "old"}, {"KV", "oldkv"}},
       "_SELF 3 加密密钥： 0 \ntext 提示:\n您的在线交易个人专用加密密钥已经设置成功！\naction CFG_CFG 继续\naction START 首页\n",
       {{"_RC4KEY", "old"}, {"KV", "oldkv"}}},
      {"CFG_DoSelServer", {{"S", "100"}}, {{"_GetServersOK", "false"}},
       "CFG_DoSelServer 3 提示 1 \ntext 服务器已经设置为:\n\n北京服务器\naction CFG_CFG 继续\naction START 首页\n",
       {{"_GetServersOK", "true"}}, kSvr1},
      {"CFG_DoSelServer", {{"S", "010"}}, {{"_GetServersOK", "false"}},
       "CFG_DoSelServer 3 提示 1 \ntext 服务器已经设置为:\n\n上海服务器\naction CFG_CFG 继续\naction START 首页\n",
       {{"_GetServersOK", "true"}}, kSvr2},
      {"CFG_DoSelServer", {{"S", ""}}, {{"_GetServersOK", "false"}}, "none", {{"_GetServersOK", "false"}}},
      {"CFG_SelectUrlRoot", {}, {{"_myserver", kOwn}},
       "CFG_SelectUrlRoot 2 选择服务器 1 \nrow CFG_DoSelServer?S= 北京服务器\nrow CFG_DoSelServer?S= 上海服务器\n"
       "row CFG_urlRoot 自定义服务器 ask(1,请输入服务器地址:,_NEWHOST,0,20,请输入服务器IP和端口)\n",
       {{"_myserver", ""}}},
      {"CFG_SelectUrlRoot", {}, {{"_NEWHOST", kOwn}},
       "CFG_SelectUrlRoot 2 选择服务器 1 \nrow CFG_DoSelServer?S= 北京服务器\nrow CFG_DoSelServer?S= 上海服务器\n"
       "row CFG_urlRoot 自定义服务器 ask(1,请输入服务器地址:,_NEWHOST,0,20," + std::string(kOwn) + ")\n",
       {{"_myserver", kOwn}}},
      {"CFG_urlRoot", {{"_NEWHOST", "quotes-2.example:8444"}}, {{"_GetServersOK", "false"}},
       "CFG_urlRoot 3 提示 1 \ntext     新的服务器地址为:quotes-2.example:8444\naction CFG_CFG 继续\n",
       {{"_GetServersOK", "true"}, {"_NEWHOST", "quotes-2.example:8444"}, {"_myserver", "quotes-2.example:8444"}},
       "quotes-2.example:8444"},
      {"CFG_SetRefreshQ", {}, {},
       "CFG_SetRefreshQ 2 设置行情刷新频率 1 \nrow CFG_DoSetRefreshQ?S= 15秒刷新一次\nrow CFG_DoSetRefreshQ?S= 30秒刷新一次\n"
       "row CFG_DoSetRefreshQ?S= 1分钟刷新一次\nrow CFG_DoSetRefreshQ?S= 5分钟刷新一次\nrow CFG_DoSetRefreshQ?S= 不自动刷新\n"
       "action CFG_DoSetRefreshQ?S= 确定\naction CFG_CFG?S= 取消\n",
       {}},
      {"CFG_DoSetRefreshQ", {{"S", "00010"}}, {{"_REFRESHQ", "2"}},
       "CFG_DoSetRefreshQ 3 提示 1 \ntext 行情刷新频率已经设置为:\n5分钟刷新一次\naction CFG_CFG 继续\naction START 首页\n",
       {{"_REFRESHQ", "4"}}},
      {"CFG_DoSetRefreshQ", {{"S", "0001"}}, {{"_REFRESHQ", "2"}}, "none", {{"_REFRESHQ", "2"}}},
      {"CFG_NETSTATE", {}, {}, "_SELF 3 网络请求状况 1 \ntext 网络请求:\n\n", {}},
      {"CFG_SystemInfo", {}, {{"USERAGENT", "UA/1"}, {"AK", "12"}},
       "CFG_SystemInfo 3 提示 1 \ntext 当前服务器: 1:8080\r\nUA: UA/1\r\nAK: 12\naction CFG_CFG 继续\naction START 首页\n",
       {}},
      {"CFG_SystemInfo", {}, {{"AK", "9"}},
       "CFG_SystemInfo 3 提示 1 \ntext 当前服务器: 1:8080\r\nUA: QuillaPPC 240*320\r\nAK: 9\naction CFG_CFG 继续\n"
       "action START 首页\n",
       {{"USERAGENT", "QuillaPPC 240*320"}}},
      {"CFG_ClearSysVarNote", {}, {},
       "_SELF 3 提示 1 \ntext 系统复位将会造成您的Taviro设置和已经增加的本地收藏信息(如自选股等)丢失，是否继续？\n"
       "action CFG_ClearSysVar 继续\naction CFG_CFG 取消\n",
       {}},
      {"CFG_ClearSysVar", {}, {{"_SA", "600000,"}},
       "_SELF 3 提示 0 \ntext 系统已复位，您需要退出系统重新启动。\naction reset 确定\n",
       {{"_SA", ""}, {"_Svr1", ""}, {"_GetServersOK", ""}}, "", true},
      {"CFG_HELP", {}, {},
       "CFG_HELP 2 系统管理 1 CFG_HELP\nrow ZID_URIDUZODUVA Taviro介绍\nrow CFG_NETRESOLVE 网络连接指导\n"
       "row Help?_Help= 在线帮助\nrow CFG_TELSERVICE 客服电话\n",
       {}},
      {"CFG_TELSERVICE", {}, {}, "_SELF 3 提示 1 \ntext 客服电话:56708\n", {}},
      {"CFG_OPENBROWSER", {}, {}, "_SELF 3 提示 1 \ntext 打开手机浏览器失败！\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code + (c.params.empty() ? "" : " " + c.params[0].first + "=" + c.params[0].second));
    // Cases must not see each other's variables, so the stores are emptied and the usual two
    // servers are set again, with the first one current.
    ClearAllStores();
    SetVar(U("_GetServersOK"), U("true"));
    SetVar(U("_Svr1"), U(kSvr1));
    SetVar(U("_Svr2"), U(kSvr2));
    SetCurrentServer(U(kSvr1));
    // The case's own variables come after the defaults, so that a row can replace one of them, as
    // the rows with "_GetServersOK" set to "false" do.
    for (const auto& [name, value] : c.before) SetVar(U(name), U(value));
    // A probe for the cache: if the page can still be found by its URL afterwards, the builder
    // left the cache alone. The cache owns it once CachePage has taken it, so the test does not
    // delete it.
    auto* cached = new CFormPage(U("NEWS"));
    cached->bufferType = 0;
    cached->url = U("NEWS?X=1");
    CachePage(cached);

    EXPECT_EQ(Built(c.code, c.params), c.page);
    for (const auto& [name, value] : c.after) EXPECT_EQ(Var(name), value) << name;
    EXPECT_EQ(GetCurrentServer(), U(c.server.empty() ? std::string(kSvr1) : c.server));
    // Two truth values are compared, so the row fails both when a cache that should stay was
    // emptied and when one that should go was kept.
    EXPECT_EQ(FindCachedPage(U("NEWS?X=1")) == nullptr, c.cacheEmptied);
  }
}

// A stored key that could not be opened is kept in theApp apart from the variables, so clearing
// the variable stores alone would not remove it. The reset has to empty this member too.
TEST_F(LocalPagesTest, TheResetForgetsAStoredKeyThatCouldNotBeOpened) {
  theApp.m_strUnopenedKey = U("QDP1:unopened");
  CPage* page = Build("CFG_ClearSysVar");
  DeleteUnlessCached(page);
  EXPECT_TRUE(theApp.m_strUnopenedKey.IsEmpty());
  // The settings record is built from the member as the reset left it. The lambda hands the key
  // back unchanged, and Find gives a negative number when the text is absent, so no trace of the
  // "QDP1" form may remain in the record.
  EXPECT_TRUE(BuildSettingsRecords([](const CUtf8String& key) { return key; }, theApp.m_strUnopenedKey).info.Find(U("QDP1")) < 0);
}

// The first "1" decides: "11000" gives interval 1. With no "1" the last choice stands, so "00000"
// gives 5. Any other character counts as not chosen ("x0100" gives 3), and digits past the fifth
// do not matter. A refresh selection shorter than five is refused, whereas the server choice needs
// just one character: "1" at the front means the first server, anything else the second, and an
// empty text gives no page.
TEST_F(LocalPagesTest, TheListSelectionChoosesTheRefreshIntervalAndThePageServer) {
  struct Case {
    const char* selection;
    const char* refresh;  // "_REFRESHQ" afterwards; null: no page
    const char* server;   // the page server chosen
  } const cases[] = {
      {"10000", "1", kSvr1},   {"01000", "2", kSvr2}, {"00100", "3", kSvr2}, {"00010", "4", kSvr2},
      {"00001", "5", kSvr2},   {"00000", "5", kSvr2}, {"11000", "1", kSvr1}, {"0000100", "5", kSvr2},
      {"x0100", "3", kSvr2},   {"0001", nullptr, kSvr2}, {"1", nullptr, kSvr1}, {"", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    SetVar(U("_REFRESHQ"), U("2"));
    CUtf8String code, label;
    // The rule is asked directly and then through the page, and the two must agree on which
    // selections are accepted.
    EXPECT_EQ(localpages::RefreshChoiceFor(U(c.selection), &code, &label), c.refresh != nullptr);
    CPage* page = Build("CFG_DoSetRefreshQ", {{"S", c.selection}});
    EXPECT_EQ(page != nullptr, c.refresh != nullptr);
    EXPECT_EQ(Var("_REFRESHQ"), c.refresh ? c.refresh : "2");
    // Deleting a null pointer does nothing, so the refused selections need no branch of their own.
    delete page;

    // The current server is set to a third address that neither choice leads to. A refused
    // selection is then seen as kOwn still being current.
    SetCurrentServer(U(kOwn));
    page = Build("CFG_DoSelServer", {{"S", c.selection}});
    EXPECT_EQ(page != nullptr, c.server != nullptr);
    EXPECT_EQ(GetCurrentServer(), U(c.server ? c.server : kOwn));
    delete page;
  }
}

// Names are matched with their case, and "PWD" may stand anywhere in them: "NEWPWD" and "PWD2" are
// masked, while "pwd" is shown. "KV" and "_RC4KEY" are masked as well, without containing "PWD".
TEST_F(LocalPagesTest, TheVariableListMasksThePasswordsAndThePersonalKey) {
  // The page lists what is in the store, so variables set up by the fixture would add lines to the
  // expected text.
  ClearAllStores();
  const Vars vars = {{"_ACOUNT1", "8800123"}, {"PWD", "~Atrade"}, {"KV", "~Acheck"}, {"_RC4KEY", "k3y"},
                     {"NEWPWD", "~Anew"},     {"PWD2", "x"},      {"pwd", "shown"},  {"_SA", "600000,000001,"}};
  for (const auto& [name, value] : vars) SetVar(U(name), U(value));
  // The mask is six asterisks whatever the value: "x" and "~Atrade" look the same, so not even the
  // length of a password can be read from the page.
  EXPECT_EQ(Built("CFG_SYSVAR"),
            "_SELF 3 变量显示 1 \ntext _ACOUNT1:8800123\nPWD:******\nKV:******\n_RC4KEY:******\nNEWPWD:******\n"
            "PWD2:******\npwd:shown\n_SA:600000,000001,\n\n");
}

// The two network guides: the set-up guide line by line with the proxy's host, and the help's
// second form, which follows from the first by its rules.
TEST_F(LocalPagesTest, TheNetworkHelpIsTheGuideInItsSecondForm) {
  // The proxy has to be set before the pages are built, since its host goes into their text. The
  // same host is expected in three lines below, with the ports 80, 9201 and 9203.
  g_wapProxy = U("127.0.0.172:80");
  CPage* guidePage = Build("CFG_NETFAQ");
  CPage* helpPage = Build("CFG_NETRESOLVE");
  ASSERT_NE(guidePage, nullptr);
  ASSERT_NE(helpPage, nullptr);
  EXPECT_EQ(Describe(guidePage).substr(0, Describe(guidePage).find('\n')), "CFG_NETFAQ 3 网络设置指导 1 ");
  ASSERT_EQ(guidePage->GetActionCount(), 1);
  EXPECT_EQ(DescribeAction(*guidePage->GetAction(0)), "START 首页");
  EXPECT_EQ(helpPage->code, U("_SELF"));
  EXPECT_EQ(helpPage->title, U("提示"));
  EXPECT_EQ(helpPage->GetActionCount(), 0);
  // Both texts are copied into strings here because the pages that hold them are deleted before
  // the comparison starts.
  const std::string guide = static_cast<CFormPage*>(guidePage)->GetItem(0)->itemText.GetString();
  const std::string help = static_cast<CFormPage*>(helpPage)->GetItem(0)->itemText.GetString();
  delete guidePage;
  delete helpPage;

  std::vector<std::string> lines;
  // The split yields a line for each newline and would drop any text after the last one, which is
  // why the guide is then required to end with a newline.
  for (size_t start = 0, end; (end = guide.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(guide.substr(start, end - start));
  ASSERT_EQ(guide.back(), '\n');
  // The exact number of lines guards the checks that follow, which address lines by position: 25
  // before the proxy block, 26 to 31 for the block itself and 32 after it.
  ASSERT_EQ(lines.size(), 37u);
  EXPECT_EQ(lines[0], "TaviroPPC版本网络设置指导");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines.back(), "2)咨询Taviro客服电话:56708。");
  const std::vector<std::string> proxy = {"点击列表中\"HTTP\"",    "添加代理为:127.0.0.172 端口:80",
                                          "点击列表中\"WAP\"",     "添加代理为:127.0.0.172 端口:9201",
                                          "点击列表中\"安全WAP\"", "添加代理为:127.0.0.172 端口:9203"};
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 26, lines.begin() + 32), proxy);
  EXPECT_EQ(lines[25], "点击\"高级\"按钮,");
  EXPECT_EQ(lines[32], "点\"OK\"结束全部设置,部分手机要重新启动一次才能使设置生效。");

  // The rules: without the first two lines and the other empty lines; "解决办法:" on a line of
  // its own and the path after it on the next, its steps joined by "-"; the two lines after
  // "进入[选择网络]界面," without the "]" after "使用：".
  std::string derived;
  // Counts how many of the coming lines still lose their "]". It is set to 2 by the entry line and
  // falls by one for each line treated; empty lines and solution lines do not use it up.
  int afterEntry = 0;
  for (size_t i = 2; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (line.empty()) continue;
    const std::string solution = "解决办法:";
    // rfind with position 0 can match at the start of the line and nowhere else, so this is a test
    // for the prefix.
    if (line.rfind(solution, 0) == 0) {
      std::string path = line.substr(solution.size());
      // Each turn replaces one arrow and searches again, so "A->B->C" becomes "A-B->C" and then
      // "A-B-C". The loop ends because the replacement contains no arrow.
      for (size_t at; (at = path.find("->")) != std::string::npos;) path.replace(at, 2, "-");
      derived += solution + "\n" + path + "\n";
      continue;
    }
    if (afterEntry > 0) {
      const size_t at = line.find("使用：]");
      ASSERT_NE(at, std::string::npos) << line;
      // The offset is counted in bytes: the three characters before the bracket take nine bytes in
      // UTF-8, so the byte at position at + 9 is the "]" and it alone is removed.
      line.erase(at + std::string("使用：").size(), 1);
      --afterEntry;
    }
    // Tested after the bracket step, so the entry line itself is not treated and the count starts
    // with the line after it.
    if (line == "进入[选择网络]界面,") afterEntry = 2;
    derived += line + "\n";
  }
  EXPECT_EQ(help, derived);
}

// This code lacks the "CFG" prefix of most local codes, so GetPage has to recognise it on its own.
// If it did not, the request would go to a page server, which the last check rules out.
TEST_F(LocalPagesTest, TheIntroductionIsALocalPageAlsoFromAForm) {
  CAction intro(U("ZID_URIDUZODUVA"), U("Taviro介绍"));
  CPage* page = manager_.GetPage(&intro);  // as a form asks for it: no request
  ASSERT_NE(page, nullptr);
  const std::string text = Describe(page);
  delete page;
  EXPECT_EQ(text.rfind("_SELF 3 提示 1 \ntext Taviro是Halvex基于自身优势推出的全新业务", 0), 0u) << text;
  EXPECT_NE(text.find("“大户室”"), std::string::npos);
  const std::string end = "客服电话：56708\n";
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
  EXPECT_TRUE(PageServersAsked().empty());
}

// Server names are taken only as host:port: anything else gets a message page and changes
// nothing, for the page server and the distribution server alike (the worker is not stopped
// and no distribution server is asked).
TEST_F(LocalPagesTest, AServerNameOutOfHostPortFormChangesNothing) {
  // The ports 0 and 65536 lie just outside the valid range 1 to 65535, and "h:8a" has a digit
  // followed by a letter. The value with a line break would otherwise carry an extra header line
  // into an HTTP request. The Chinese text is the input field's own hint, which arrives when the
  // user confirms without typing. A doubled "/DB" is refused even for the distribution server.
  const char* const refused[] = {"/",          "a@b:80",       "a b:80",     ":80",  "host",
                                 "h:0",        "h:65536",      "h:80/x",     "h:8a", "请输入服务器IP和端口",
                                 "h:80/DB/DB", "http://h:80", "h:80\r\nX:1"};
  // The three stored addresses are valid ones that differ from every refused value, so any write
  // by a refused request shows up in the checks below.
  SetVar(U("_NEWHOST"), U(kOwn));
  SetVar(U("_myserver"), U(kOwn));
  SetVar(U("_distributor"), U("127.0.4.9:8080/DB"));
  for (const char* value : refused) {
    SCOPED_TRACE(value);
    for (const char* code : {"CFG_urlRoot", "CFG_urlDBRoot"}) {
      // The two pages read different parameters: "_NEWHOST" for the page server and "_distributor"
      // for the distribution server. The code is wrapped in a std::string so that the text is
      // compared and not the pointer.
      const std::string text = Built(code, {{code == std::string("CFG_urlRoot") ? "_NEWHOST" : "_distributor", value}});
      EXPECT_EQ(text.rfind("_SELF 3 提示 1 \ntext ", 0), 0u) << text;
      EXPECT_NE(text.find("有误"), std::string::npos) << text;
      EXPECT_NE(text.find("\naction CFG_CFG 继续\n"), std::string::npos) << text;
      EXPECT_EQ(GetCurrentServer(), U(kSvr1));
      EXPECT_EQ(Var("_NEWHOST"), kOwn);
      EXPECT_EQ(Var("_myserver"), kOwn);
      EXPECT_EQ(Var("_Svr1"), kSvr1);
      EXPECT_EQ(Var("_GetServersOK"), "true");
      EXPECT_EQ(Var("_distributor"), "127.0.4.9:8080/DB");
    }
  }
  // An absent value is refused too.
  EXPECT_NE(Built("CFG_urlRoot").find("有误"), std::string::npos);
  EXPECT_NE(Built("CFG_urlDBRoot").find("有误"), std::string::npos);
  EXPECT_TRUE(g_downloadThread.joinable());
  EXPECT_TRUE(server_.Requests().empty());
}

// The user's own distribution server: the worker stops, the client asks the server on this
// thread, the list it gives becomes the page servers, and the worker runs again, whatever the
// server answered.
TEST_F(LocalPagesTest, TheUsersOwnDistributionServerIsAskedWithTheWorkerStopped) {
  const char kOwnDistributor[] = "127.0.4.8:8080";
  server_.AddServer(kOwnDistributor, "distributor", {{"result", "0"}, {"server1", kOwn}, {"server2", kSvr2}});
  // The answer is slowed down so that the exchange lasts long enough for the watcher thread, which
  // looks every 2 milliseconds, to see the client busy.
  server_.SetFault(kOwnDistributor, "", ParsedFault("slow 100 8"));
  struct Case {
    const char* typed;
    bool answers;
  } const cases[] = {{"127.0.4.8:8080", true}, {"127.0.4.8:8080/DB", true}, {"127.0.4.8:8080", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.answers ? "" : " (down)"));
    // The fault stays set on the server for the rest of the test, so the case with the server down
    // has to remain the last one.
    if (!c.answers) server_.SetFault(kOwnDistributor, "", ParsedFault("down"));
    // The log is emptied so that the first logged request below is this case's question to the
    // distribution server.
    server_.ClearRequests();
    ClearAllStores();
    // Every value that the page should change starts out different from what is expected later:
    // the list is marked as good, and "_NEWHOST" and "_myserver" are filled so that their clearing
    // can be seen.
    SetVar(U("_GetServersOK"), U("true"));
    SetVar(U("_Svr1"), U(kSvr1));
    SetVar(U("_Svr2"), U(kSvr2));
    SetVar(U("_NEWHOST"), U(kSvr1));
    SetVar(U("_myserver"), U(kSvr1));
    SetCurrentServer(U(kSvr1));

    // While the client is busy with the exchange, the worker has been told to stop (and has
    // ended: StopDownloadThread waits for it).
    std::atomic<bool> done{false}, sawExchange{false}, workerRanMeanwhile{false};
    // The build below blocks this thread, so a second one has to observe the exchange. It captures
    // the flags by reference, which is why it is joined before they go out of scope, and they are
    // atomic because both threads use them.
    std::thread watcher([&] {
      while (!done) {
        if (g_httpClient.IsBusy()) {
          sawExchange = true;
          if (g_downloadStop.load() == 0) workerRanMeanwhile = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    const std::string page = Built("CFG_urlDBRoot", {{"_distributor", c.typed}});
    done = true;
    watcher.join();

    // The page text is the same whether or not the server answered: it confirms the address that
    // was stored, not the success of the exchange.
    EXPECT_EQ(page, "CFG_urlDBRoot 3 提示 1 \ntext     新的分发服务器地址为:127.0.4.8:8080/DB\naction CFG_CFG 继续\n");
    EXPECT_EQ(g_distributorUrl, U("127.0.4.8:8080/DB"));  // never ".../DB/DB"
    EXPECT_EQ(Var("_distributor"), "127.0.4.8:8080/DB");
    // With the server down the attempt may end between two looks of the watcher, so seeing it is
    // required just for the answering cases.
    if (c.answers) {
      EXPECT_TRUE(sawExchange);
    }
    EXPECT_FALSE(workerRanMeanwhile);
    EXPECT_TRUE(g_downloadThread.joinable());  // running again
    EXPECT_EQ(g_downloadStop.load(), 0);
    EXPECT_EQ(Var("_NEWHOST"), "");
    EXPECT_EQ(Var("_myserver"), "");
    const std::vector<quilla::pageserver::LoggedRequest> asked = server_.Requests();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].server, kOwnDistributor);
    // The path comes from the stored address, so the first request shows that "/DB" was sent once,
    // also when the user typed it.
    EXPECT_EQ(asked[0].target, "/DB");
    if (c.answers) {
      EXPECT_EQ(Var("_Svr1"), kOwn);
      EXPECT_EQ(Var("_Svr2"), kSvr2);
      // The first entry of the list becomes the current server, replacing kSvr1 from the start of
      // the case.
      EXPECT_EQ(GetCurrentServer(), U(kOwn));
      EXPECT_EQ(Var("_GetServersOK"), "true");
      // The worker serves the next page from the listed server.
      CAction next(U("QXR"), U(""));
      CPage* fetched = manager_.GetPage(&next);
      ASSERT_NE(fetched, nullptr);
      EXPECT_EQ(fetched->title, U(kOwn));
    } else {
      // After a failed exchange nothing of the old list remains: both entries and the current
      // server are empty, and "_GetServersOK" says that a list is still needed.
      EXPECT_EQ(Var("_Svr1"), "");
      EXPECT_EQ(Var("_Svr2"), "");
      EXPECT_EQ(GetCurrentServer(), U(""));
      EXPECT_EQ(Var("_GetServersOK"), "false");
    }
  }
}

// An accepted address ends with exactly one "/DB", which is added when missing. Refusal is an
// empty text: the path is compared with its case, so "h:80/db" is refused, and so is a host name
// containing "@".
TEST(DistributorAddress, TheStoredFormGainsOneDB) {
  const std::pair<const char*, const char*> cases[] = {
      {"127.0.4.8:8080", "127.0.4.8:8080/DB"}, {"127.0.4.8:8080/DB", "127.0.4.8:8080/DB"},
      {"dist.example:80", "dist.example:80/DB"}, {"127.0.4.8:8080/DB/DB", ""}, {"", ""}, {"/DB", ""},
      {"h:80/db", ""},  {"h@x:80", ""}};
  for (const auto& [value, url] : cases) EXPECT_EQ(DistributorUrlFor(U(value)), U(url)) << value;
}

// A new start asks the user's own distribution server again: the stored "_distributor" (with
// or without its "/DB") gives the address the server list is fetched from.
TEST(DistributorAddress, ANewStartKeepsTheUsersDistributionServer) {
  const std::pair<const char*, const char*> cases[] = {
      {"127.0.4.8:8080/DB", "127.0.4.8:8080/DB"}, {"127.0.4.8:8080", "127.0.4.8:8080/DB"}, {"", ""}};
  for (const auto& [stored, url] : cases) {
    ClearAllStores();
    // A leftover address from an earlier run. The row with an empty "_distributor" passes only if
    // ApplyServerDefaults overwrites the global with an empty text, not if it merely skips the
    // assignment.
    g_distributorUrl = CUtf8String("stale");
    SetVar(CUtf8String("_GetServersOK"), CUtf8String("false"));
    SetVar(CUtf8String("_distributor"), CUtf8String(stored));
    ApplyServerDefaults();
    EXPECT_EQ(g_distributorUrl, CUtf8String(url)) << stored;
  }
  // These tests use no fixture, so the stores and the global address are put back by hand for
  // whatever runs next in the same process.
  ClearAllStores();
  g_distributorUrl = CUtf8String();
}

}  // namespace
