// Editing the favourites "_SA" through the page manager, as the forms and the navigator reach
// it: adding, deleting and moving codes, the pages that answer, and the refreshed favourites
// list asked of the page server with the new "_SA" (or found in the cache, or the error page).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/shell/page_server_fixture.h"

namespace {

using namespace shelltest;

class FavouritesEditTest : public PageServerTest {
 protected:
  void SetUp() override {
    PageServerTest::SetUp();
    // The favourites list is titled with the "_SA" it was asked for.
    server_.SetPage(kSvr1, "QXR", ListPage("QXR", "${q:_SA}", 0));
  }
  // The page of the code as its road asks for it: "DelMySecu" and "QXO" through GetPage (a
  // form), the "CFG" codes through GetConfigPage (the navigator).
  CPage* Run(const std::string& code, const std::vector<std::pair<std::string, std::string>>& params) {
    CAction action(U(code), U("label"));
    for (const auto& [name, value] : params) action.AddParam(U(name), U(value));
    return code.rfind("CFG", 0) == 0 ? manager_.GetConfigPage(&action) : manager_.GetPage(&action);
  }
};

TEST_F(FavouritesEditTest, AddDeleteAndMove) {
  const std::string none = "none";
  const std::string noFavourites = " 3 提示 0 \ntext 没有自选股!\naction START 首页\n";
  const std::string badCode = "_SELF 3 提示 1 \ntext 股票代码有误\n";
  struct Case {
    const char* what;
    std::string code;
    std::vector<std::pair<std::string, std::string>> params;
    std::string before;
    std::string after;
    std::string page;  // Describe() of the page; "list" for the refreshed favourites list
  };
  const std::vector<Case> cases = {
      {"add", "CFG_MySecu", {{"SecuCode", "C"}, {"SecuName", "贵州茅台"}}, "A,", "A,C,",
       "_SELF 3 提示 1 \ntext 操作成功！\n已经将贵州茅台(C)加入您的自选股.\n"},
      {"add to none", "CFG_MySecu", {{"SecuCode", "C"}}, "", "C,", "_SELF 3 提示 1 \ntext 操作成功！\n已经将(C)加入您的自选股.\n"},
      {"add a listed code", "CFG_MySecu", {{"SecuCode", "C"}, {"SecuName", "贵州茅台"}}, "A,C,", "A,C,",
       "_SELF 3 提示 1 \ntext 股票贵州茅台(C)已经在您的自选股中.\n"},
      {"add the last code of a list without its last comma", "CFG_MySecu", {{"SecuCode", "C"}}, "A,C", "A,C",
       "_SELF 3 提示 1 \ntext 股票(C)已经在您的自选股中.\n"},
      {"add to a list without its last comma", "CFG_MySecu", {{"SecuCode", "C"}}, "A", "A,C,",
       "_SELF 3 提示 1 \ntext 操作成功！\n已经将(C)加入您的自选股.\n"},
      {"add a code that only begins like a listed one", "CFG_MySecu", {{"SecuCode", "C"}}, "CC,", "CC,C,",
       "_SELF 3 提示 1 \ntext 操作成功！\n已经将(C)加入您的自选股.\n"},
      {"add without a code", "CFG_MySecu", {{"SecuName", "贵州茅台"}}, "A,", "A,", badCode},
      {"add a code holding a comma", "CFG_MySecu", {{"SecuCode", "A,B"}}, "C,", "C,", badCode},
      {"add a code holding a bar", "CFG_MySecu", {{"SecuCode", "A|B"}}, "C,", "C,", badCode},

      {"delete", "CFG_DeleteMySecu_do", {{"S", "B"}}, "A,B,C,", "A,C,", "list"},
      {"delete from a form", "DelMySecu", {{"S", "B"}}, "A,B,C,", "A,C,", "list"},
      {"delete the last code", "DelMySecu", {{"S", "A"}}, "A,", "", "DelMySecu" + noFavourites},
      {"delete from none", "DelMySecu", {{"S", "A"}}, "", "", "DelMySecu" + noFavourites},
      {"delete without a code", "DelMySecu", {}, "A,", "A,", none},
      {"delete an unlisted code", "DelMySecu", {{"S", "C"}}, "A,B,", "A,B,", "list"},
      {"delete from a list without its last comma", "DelMySecu", {{"S", "B"}}, "A,B", "A,", "list"},
      {"delete a code listed twice", "DelMySecu", {{"S", "B"}}, "A,B,B,C,", "A,C,", "list"},
      {"delete a code holding a comma", "DelMySecu", {{"S", "A,B"}}, "A,B,C,", "A,B,C,", badCode},

      {"move to the front", "CFG_QXO_CONFIRM", {{"StockCodeSelect", "C"}, {"QXONUM", "0"}}, "A,B,C,", "C,A,B,", "list"},
      {"move past the end", "CFG_QXO_CONFIRM", {{"StockCodeSelect", "C"}, {"QXONUM", "9"}}, "A,B,C,", "A,B,C,", "list"},
      {"move one on", "CFG_QXO_CONFIRM", {{"StockCodeSelect", "A"}, {"QXONUM", "1"}}, "A,B,C,", "B,A,C,", "list"},
      {"move to -1", "CFG_QXO_CONFIRM", {{"StockCodeSelect", "C"}, {"QXONUM", "-1"}}, "A,B,C,", "A,B,C,",
       "QXO 3 自选股排序 0 \ntext 输入不能为空\naction QXO?S=C 设定自选股位置\naction QXR?_QXR=&T=1&_SA=A,B,C, 取消\n"},
      {"move without a position", "CFG_QXO_CONFIRM", {{"StockCodeSelect", "C"}}, "A,B,C,", "A,B,C,",
       "QXO 3 自选股排序 0 \ntext 输入不能为空\naction QXO?S=C 设定自选股位置\naction QXR?_QXR=&T=1&_SA=A,B,C, 取消\n"},
      {"move without a code", "CFG_QXO_CONFIRM", {{"QXONUM", "1"}}, "A,B,C,", "A,B,C,", "_SELF 3 自选股排序 0 \n"},
      {"move in none", "CFG_QXO_CONFIRM", {{"StockCodeSelect", "C"}, {"QXONUM", "0"}}, "", "", "QXO" + noFavourites},
      {"move an unlisted code", "CFG_QXO_CONFIRM", {{"StockCodeSelect", "D"}, {"QXONUM", "0"}}, "A,B,C,", "D,A,B,C,",
       "list"},
      {"move an unlisted code inside", "CFG_QXO_CONFIRM", {{"StockCodeSelect", "D"}, {"QXONUM", "2"}}, "A,B,C,",
       "A,B,D,C,", "list"},
      {"move an unlisted code past the end", "CFG_QXO_CONFIRM", {{"StockCodeSelect", "D"}, {"QXONUM", "9"}}, "A,B",
       "A,B,D,", "list"},
      {"move an unlisted code into a list with an empty entry", "CFG_QXO_CONFIRM",
       {{"StockCodeSelect", "D"}, {"QXONUM", "1"}}, "A,,B,", "A,D,B,", "list"},
      {"move in a list with an empty entry", "CFG_QXO_CONFIRM", {{"StockCodeSelect", "C"}, {"QXONUM", "0"}}, "A,,B,C,",
       "C,A,B,", "list"},
      {"move in a list without its last comma", "CFG_QXO_CONFIRM", {{"StockCodeSelect", "B"}, {"QXONUM", "0"}}, "A,B",
       "B,A,", "list"},
      {"move a code holding a bar", "CFG_QXO_CONFIRM", {{"StockCodeSelect", "X|Y"}, {"QXONUM", "0"}}, "A,", "A,",
       badCode},
      {"ask for the position", "QXO", {{"S", "B"}}, "A,B,", "A,B,",
       "_SELF 3 自选股排序 0 \ninput 指定位置:,2,3,inp,\naction StkManage?ssc=B 确定\naction QXR?_QXR=&T=1&_SA=A,B, 取消\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearAllStores();
    SetVar(U("_GetServersOK"), U("true"));
    SetVar(U("_Svr1"), U(kSvr1));
    SetVar(U("_Svr2"), U(kSvr2));
    SetCurrentServer(U(kSvr1));
    SetVar(U("_SA"), U(c.before));
    server_.ClearRequests();

    CPage* page = Run(c.code, c.params);
    EXPECT_EQ(GetVar(U("_SA")), U(c.after));
    EXPECT_TRUE(g_favouriteCodes.GetCount() == 0);  // the work list is emptied again
    const std::vector<quilla::pageserver::LoggedRequest> asked = server_.Requests();
    if (c.page == "list") {
      // The refreshed list, asked for with the new "_SA" and cached.
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->title, U(c.after));
      EXPECT_EQ(page->url, U("QXR?T=1&_SA=" + c.after));
      EXPECT_EQ(FindCachedPage(page->url), page);
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].target, "/K9/QXR?T=1&_SA=" + c.after);
    } else {
      EXPECT_EQ(Describe(page), c.page);
      EXPECT_TRUE(asked.empty());
      DeleteUnlessCached(page);
    }
  }
}

TEST_F(FavouritesEditTest, TheRefreshedListComesFromTheCacheOrTheServerOrIsTheErrorPage) {
  SetVar(U("_SA"), U("A,B,"));
  // Cached already: the very page, no request.
  auto* cached = new CListPage(U("QXR"), U("cached"));
  cached->bufferType = 0;
  cached->url = U("QXR?T=1&_SA=A,");
  CachePage(cached);
  EXPECT_EQ(Run("DelMySecu", {{"S", "B"}}), cached);
  EXPECT_TRUE(server_.Requests().empty());

  // Both page servers down: five attempts, then the error page, whose "重试" asks again.
  server_.SetFault(kSvr1, "", ParsedFault("down"));
  server_.SetFault(kSvr2, "", ParsedFault("down"));
  SetVar(U("_SA"), U("A,B,C,"));
  CPage* page = Run("CFG_QXO_CONFIRM", {{"StockCodeSelect", "C"}, {"QXONUM", "0"}});
  EXPECT_EQ(GetVar(U("_SA")), U("C,A,B,"));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->title, U("错误"));
  ASSERT_GE(page->GetActionCount(), 1);
  EXPECT_EQ(DescribeAction(*page->GetAction(0)), "QXR?_QXR=&T=1&_SA=C,A,B, 重试");
  EXPECT_EQ(PageServersAsked().size(), 5u);
  delete page;
}

// A favourite is added only while the favourites request still fits in the longest URL the
// client sends (4,095 characters, "AK" included): at the limit the list still opens; one over
// it, the adding is refused and nothing changes.
TEST_F(FavouritesEditTest, AddingStopsWhereTheFavouritesRequestWouldPassTheUrlLimit) {
  struct Case {
    const char* what;
    int over;  // the URL's length with the new code, less 4,095
    bool added;
  };
  const Case cases[] = {{"one below the limit", -1, true}, {"at the limit", 0, true}, {"one above", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearAllStores();
    SetVar(U("_GetServersOK"), U("true"));
    SetVar(U("_Svr1"), U(kSvr1));
    SetVar(U("_Svr2"), U(kSvr2));
    SetCurrentServer(U(kSvr1));
    SetVar(U("AK"), U("12"));
    const size_t host = std::max(std::string(kSvr1).size(), std::string(g_wapProxy.GetString()).size());
    const size_t fixed = std::string("http://").size() + host + std::string("/K9/QXR?T=1&_SA=&AK=12").size();
    const std::string code = "C";
    const size_t listLength = static_cast<size_t>(4095 + c.over) - fixed - (code.size() + 1);
    std::string before;
    for (int i = 0; before.size() + 14 < listLength; ++i) before += std::to_string(100000 + i) + ",";
    before += std::string(listLength - before.size() - 1, '9') + ",";
    ASSERT_EQ(before.size(), listLength);
    SetVar(U("_SA"), U(before));
    server_.ClearRequests();

    CPage* page = Run("CFG_MySecu", {{"SecuCode", code}});
    const std::string after = c.added ? before + code + "," : before;
    EXPECT_EQ(GetVar(U("_SA")), U(after));
    EXPECT_EQ(Describe(page), c.added ? "_SELF 3 提示 1 \ntext 操作成功！\n已经将(C)加入您的自选股.\n"
                                      : "_SELF 3 提示 1 \ntext 自选股已满，请先删除部分自选股\n");
    delete page;
    // The list as it now stands still opens.
    page = Run("CFG_QXO_CONFIRM", {{"StockCodeSelect", "100000"}, {"QXONUM", "0"}});
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title, U(after));
    EXPECT_EQ(server_.Requests().size(), 1u);
  }
}

}  // namespace
