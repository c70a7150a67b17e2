// The local pages of the real program, headless on the virtual clock against the page server:
// the home screen's "系统" icon opens the system menu and its settings menus (each
// photographed at both sizes); choosing the second page server sends the next request there;
// the refresh interval chosen is still there after a new start; the personal key is kept out of
// every log and the registry file; favourites added from a quote page, deleted and moved are
// each followed by the favourites request carrying the new "_SA".
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/fixture.h"

namespace {

using namespace e2e;

class LocalPages : public DeviceTest {
 protected:
  // A tap that leads to a page built or fetched by then.
  static std::string TapAndSettle(Point p) { return Tap(p) + "idle 10000\n"; }
  static std::string Shot(const fs::path& file) { return "shot " + file.string() + "\n"; }
  // The home button at the left end of the bottom bar.
  static Point HomeButton(const Screen& s) {
    const Bars b = SkinBars(s);
    return Point{b.homeWidth / 2, s.height - b.bottomHeight / 2};
  }
  // "系统" (home icon 8), then "系统设置" (row 1 of the system menu).
  static std::string ToTheSettingsMenu(const Screen& s) {
    return UpToTheHomeScreen() + TapAndSettle(HomeIcon(8, s)) + TapAndSettle(ListRow(1, s));
  }
  // The requests of the page code, as their targets without the "AK" that every request
  // carries.
  static std::vector<std::string> Targets(const HostRun& run, const std::string& code) {
    std::vector<std::string> out;
    for (const LoggedRequest& r : run.PageRequests(code)) {
      const size_t question = r.target.find('?');
      std::string target = r.target.substr(0, question), query;
      if (question != std::string::npos) {
        std::string rest = r.target.substr(question + 1) + "&";
        for (size_t at; (at = rest.find('&')) != std::string::npos; rest.erase(0, at + 1)) {
          const std::string piece = rest.substr(0, at);
          if (piece.rfind("AK=", 0) != 0) query += (query.empty() ? "" : "&") + piece;
        }
      }
      out.push_back(query.empty() ? target : target + "?" + query);
    }
    return out;
  }
  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A list page served as DefaultPage (the "行情" icon) whose rows are the actions (with more
  // elements of the action when given).
  struct Row {
    std::string action, label, more;
  };
  void ServeRows(const std::vector<Row>& rows) {
    std::string page = "<package><type>1</type><list><c>DefaultPage</c><e>2</e><pageTitle>Rows</pageTitle>";
    for (const Row& r : rows)
      page += "<listItem><actionCode>" + r.action + "</actionCode><shortLabel>" + r.label + "</shortLabel>" + r.more +
              "</listItem>";
    for (const char* server : {kServer1, kServer2}) Server().SetPage(server, "DefaultPage", page + "</list></package>");
  }
};

TEST_F(LocalPages, TheSystemIconOpensTheSystemMenuAndItsSettingsMenus) {
  for (const Screen& s : kBothSizes) {
    SCOPED_TRACE(s.Name());
    const char* const names[] = {"system-menu", "settings-menu", "server-choice", "refresh-choice", "version-page",
                                 "reset-question", "system-menu-again", "help-menu", "network-help"};
    std::vector<fs::path> shots;
    for (const char* name : names) shots.push_back(ScreenFile(std::string(name) + "-" + s.Name()));
    const std::string back = TapAndSettle(Back(s));
    const HostRun run = Run(UpToTheHomeScreen() + TapAndSettle(HomeIcon(8, s)) + Shot(shots[0]) +
                                TapAndSettle(ListRow(1, s)) + Shot(shots[1]) +       // 系统设置
                                TapAndSettle(ListRow(2, s)) + Shot(shots[2]) + back +  // 选择服务器
                                TapAndSettle(ListRow(3, s)) + Shot(shots[3]) + back +  // 自动刷新设置
                                TapAndSettle(ListRow(5, s)) + Shot(shots[4]) + back +  // 软件信息
                                TapAndSettle(ListRow(4, s)) + Shot(shots[5]) + back +  // 系统复位
                                back + Shot(shots[6]) +                                // the system menu again
                                TapAndSettle(ListRow(3, s)) + Shot(shots[7]) +         // 使用帮助
                                TapAndSettle(ListRow(1, s)) + Shot(shots[8]) +         // 网络连接指导
                                "windows\nquit\n",
                            s);
    EXPECT_EQ(run.status, 0) << run.Log();
    // Every page was built here: no page request but the start-up's.
    for (const LoggedRequest& r : run.requests)
      EXPECT_TRUE(r.target.rfind("/K9/CheckVersion", 0) == 0 || r.target.rfind("/K9/RollInfo", 0) == 0) << r.target;
    EXPECT_EQ(Count(run.lines, "modal-begin CCustomForm"), 13);
    // The network help in its box, with the menu path on a line of its own.
    bool helpShown = false;
    for (const std::string& text : WindowTexts(run.lines, "CEdit"))
      helpShown = helpShown || text.find("解决办法:\\r\\n依次点击 \"开始\"-\"设置\"") != std::string::npos;
    EXPECT_TRUE(helpShown) << run.Log();

    const int k = s.Scale();
    const int title = SkinBars(s).titleHeight;
    for (size_t i = 0; i < shots.size(); ++i) {
      SCOPED_TRACE(names[i]);
      Picture p;
      ASSERT_TRUE(ReadPng(shots[i], &p));
      EXPECT_EQ(p.width, s.width);
      // Rows, text or the version picture between the bars.
      EXPECT_GT(p.Lit(0, title, s.width, s.height / 2), s.width * 5 * k);
    }
  }
}

TEST_F(LocalPages, ChoosingTheSecondPageServerSendsTheNextRequestThere) {
  for (const Screen& s : kBothSizes) {
    SCOPED_TRACE(s.Name());
    const fs::path chosen = ScreenFile("server-chosen-" + s.Name());
    const HostRun run = Run(ToTheSettingsMenu(s) + TapAndSettle(ListRow(2, s)) + TapAndSettle(ListRow(1, s)) +
                                Shot(chosen) + TapAndSettle(HomeButton(s)) + Tap(HomeIcon(1, s)) + WaitForPage() +
                                "quit\n",
                            s);
    EXPECT_EQ(run.status, 0) << run.Log();
    const std::vector<LoggedRequest> checks = run.PageRequests("CheckVersion");
    ASSERT_FALSE(checks.empty());
    EXPECT_EQ(checks[0].server, kServer1);
    const std::vector<LoggedRequest> asked = run.PageRequests("DefaultPage");
    ASSERT_EQ(asked.size(), 1u) << run.Log();
    EXPECT_EQ(asked[0].server, kServer2);
    EXPECT_EQ(asked[0].status, 200);
  }
}

TEST_F(LocalPages, TheRefreshIntervalChosenIsKeptForTheNextStart) {
  // A row whose request carries "_REFRESHQ" (an empty value is filled from the variable).
  ServeRows({{"Probe?_REFRESHQ=", "probe", ""}});
  Server().SetPage(kServer1, "Probe", "<package><type>1</type><list><c>Probe</c><e>2</e><pageTitle>P</pageTitle></list></package>");
  KeepRoot(true);
  const std::string probe = Tap(HomeIcon(1, kQvga)) + WaitForPage() + TapAndSettle(ListRow(0, kQvga));
  const fs::path set = ScreenFile("refresh-set");
  const HostRun first = Run(UpToTheHomeScreen() + probe + TapAndSettle(HomeButton(kQvga)) +
                                TapAndSettle(HomeIcon(8, kQvga)) + TapAndSettle(ListRow(1, kQvga)) +
                                TapAndSettle(ListRow(3, kQvga)) + TapAndSettle(ListRow(1, kQvga)) +  // 30秒刷新一次
                                Shot(set) + "quit\n",
                            kQvga);
  EXPECT_EQ(first.status, 0) << first.Log();
  EXPECT_EQ(Targets(first, "Probe"), std::vector<std::string>{"/K9/Probe"});  // none chosen yet

  const HostRun second = Run(UpToTheHomeScreen() + probe + "quit\n", kQvga);
  EXPECT_EQ(second.status, 0) << second.Log();
  EXPECT_EQ(Targets(second, "Probe"), std::vector<std::string>{"/K9/Probe?_REFRESHQ=2"});
}

TEST_F(LocalPages, ThePersonalKeyStaysOutOfTheLogsAndTheRegistryFile) {
  const std::string key = "Zq7Key42";
  // The key is asked for by a row (as a server page offers it); then the logon row sends "KV".
  ServeRows({{"CFG_SetRCKey", "key",
              "<preType>1</preType><preText>key</preText><preTextName>_RC4KEY</preTextName>"
              "<preTextType>0</preTextType><preTextLen>16</preTextLen>"},
             {"logon?KV=&_RC4KEY=", "logon", ""}});
  KeepRoot(true);
  const fs::path keyPage = ScreenFile("key-set");
  const HostRun first = Run(UpToTheHomeScreen() + Tap(HomeIcon(1, kQvga)) + WaitForPage() +
                                TapAndSettle(ListRow(0, kQvga)) + "type " + key + "\nidle 10000\n" +
                                TapAndSettle(BarButton(0, kQvga)) + Shot(keyPage) + "windows\nquit\n",
                            kQvga);
  EXPECT_EQ(first.status, 0) << first.Log();
  EXPECT_TRUE(InOrder(first.lines, {"modal-begin CCustomForm", "modal-begin CCustomForm", "modal-begin CCustomForm"}));

  // The next start reads the key back: the logon request carries its check value, never the key.
  const HostRun second = Run(UpToTheHomeScreen() + Tap(HomeIcon(1, kQvga)) + WaitForPage() +
                                 TapAndSettle(ListRow(1, kQvga)) + "quit\n",
                             kQvga);
  EXPECT_EQ(second.status, 0) << second.Log();
  const std::vector<std::string> logon = Targets(second, "logon");
  ASSERT_EQ(logon.size(), 1u) << second.Log();
  EXPECT_EQ(logon[0].rfind("/K9/logon?KV=~", 0), 0u) << logon[0];

  std::string utf16;
  for (char c : key) utf16 += std::string{c, '\0'};
  const std::string registry = ReadFile(Root() / "registry.dat");
  ASSERT_FALSE(registry.empty());
  EXPECT_EQ(registry.find(key), std::string::npos);
  EXPECT_EQ(registry.find(utf16), std::string::npos);
  EXPECT_EQ(ReadFile(RequestLog()).find(key), std::string::npos);
  // The device log has it only where the script typed it and in the listing of the edit box
  // that it was typed into; no page shows it.
  for (const HostRun* run : {&first, &second}) {
    for (const std::string& line : run->lines) {
      if (line.find(key) == std::string::npos) continue;
      EXPECT_TRUE(line.rfind("window ", 0) == 0 && line.find(" id=6000") != std::string::npos) << line;
    }
  }
}

TEST_F(LocalPages, FavouritesAddedDeletedAndMovedAreEachFollowedByTheirRequest) {
  // Quote pages that add their code; a favourites list whose rows delete 000001 and ask where
  // 600519 goes; the server's answer to the position, which hands the move over at once.
  ServeRows({{"Quote?SC=600000", "600000", ""}, {"Quote?SC=000001", "000001", ""}, {"Quote?SC=600519", "600519", ""}});
  const std::string quote =
      "<package><type>1</type><form><c>Quote</c><e>3</e><pageTitle>${q:SC}</pageTitle><formItem><itemType>0</itemType>"
      "<itemText>quote ${q:SC}</itemText></formItem><zvkAction><actionCode>CFG_MySecu?SecuCode=${q:SC}&SecuName=~{股票}"
      "</actionCode><shortLabel>~{加自选}</shortLabel></zvkAction></form></package>";
  const std::string favourites =
      "<package><type>1</type><list><c>QXR</c><e>2</e><pageTitle>${q:_SA}</pageTitle>"
      "<listItem><actionCode>DelMySecu?S=000001</actionCode><shortLabel>del</shortLabel></listItem>"
      "<listItem><actionCode>QXO?S=600519</actionCode><shortLabel>move</shortLabel></listItem></list></package>";
  const std::string moved =
      "<package><type>1</type><page><c>StkManage</c><e>0</e><zvkAction><actionCode>"
      "CFG_QXO_CONFIRM?StockCodeSelect=${q:ssc}&QXONUM=${q:inp}</actionCode><shortLabel>ok</shortLabel>"
      "</zvkAction></page></package>";
  Server().SetPage(kServer1, "Quote", quote);
  Server().SetPage(kServer1, "QXR", favourites);
  Server().SetPage(kServer1, "StkManage", moved);
  for (const Screen& s : kBothSizes) {
    SCOPED_TRACE(s.Name());
    const fs::path added = ScreenFile("favourite-added-" + s.Name());
    const fs::path sort = ScreenFile("favourite-sort-" + s.Name());
    const fs::path list = ScreenFile("favourites-after-move-" + s.Name());
    std::string script = UpToTheHomeScreen();
    for (int row = 0; row < 3; ++row) {
      script += Tap(HomeIcon(1, s)) + WaitForPage() + TapAndSettle(ListRow(row, s)) + TapAndSettle(BarButton(0, s));
      if (row == 0) script += Shot(added);
      script += TapAndSettle(HomeButton(s)) + Tap(HomeIcon(0, s)) + WaitForPage();
      if (row < 2) script += TapAndSettle(HomeButton(s));
    }
    script += TapAndSettle(ListRow(0, s)) +                    // delete 000001
              TapAndSettle(ListRow(1, s)) + Shot(sort) +       // where 600519 goes
              "type 0\nidle 10000\n" + TapAndSettle(BarButton(0, s)) + Shot(list) + "quit\n";
    const HostRun run = Run(script, s);
    EXPECT_EQ(run.status, 0) << run.Log();
    EXPECT_EQ(Targets(run, "QXR"), (std::vector<std::string>{"/K9/QXR?T=1&_SA=600000,",
                                                             "/K9/QXR?T=1&_SA=600000,000001,",
                                                             "/K9/QXR?T=1&_SA=600000,000001,600519,",
                                                             "/K9/QXR?T=1&_SA=600000,600519,",
                                                             "/K9/QXR?T=1&_SA=600519,600000,"}))
        << run.Log();
    EXPECT_EQ(Targets(run, "StkManage"), std::vector<std::string>{"/K9/StkManage?ssc=600519&inp=0"});
    EXPECT_TRUE(run.PageRequests("CFG_MySecu").empty());
    EXPECT_TRUE(run.PageRequests("DelMySecu").empty());
    EXPECT_TRUE(run.PageRequests("QXO").empty());
  }
}

}  // namespace
