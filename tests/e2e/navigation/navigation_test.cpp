// The navigation loop of the real program, headless on the virtual clock against the page server
// with the demo pages: a home icon becomes its request, the wait strip shows while it runs, the
// list page appears, "back" returns to the home screen; with the page servers down, five
// attempts alternate between them, the error page appears and "重试" fetches the page again; a
// list row tapped becomes its request and its page; an input form is filled with the soft
// keyboard and submitted with the typed value; "取消" in the wait strip while a request hangs
// keeps the form open. Every step is photographed at both screen sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/fixture.h"

namespace {

using namespace e2e;

class Navigation : public DeviceTest {
 protected:
  // Test pages on the first page server: a list whose rows lead to "RowOne" and "RowTwo", an
  // input form whose action is "FormDo", and the page they lead to.
  void ServeList() {
    Server().SetPage(kServer1, "DefaultPage",
                     "<package><type>1</type><list><c>DefaultPage</c><e>2</e><pageTitle>List</pageTitle>"
                     "<listItem><actionCode>RowOne?R=1</actionCode><shortLabel>Row one</shortLabel></listItem>"
                     "<listItem><actionCode>RowTwo?R=2</actionCode><shortLabel>Row two</shortLabel></listItem>"
                     "</list></package>");
    Server().SetPage(kServer1, "RowOne", kLeafPage);
    Server().SetPage(kServer1, "RowTwo", kLeafPage);
  }
  void ServeForm() {
    Server().SetPage(kServer1, "DefaultPage",
                     "<package><type>1</type><form><c>DefaultPage</c><e>3</e><g>1</g><pageTitle>Form</pageTitle>"
                     "<formItem><itemType>1</itemType><itemText>Code</itemText><itemTextType>2</itemTextType>"
                     "<itemName>CODE</itemName><itemLen>6</itemLen></formItem>"
                     "<zvkAction><actionCode>FormDo?F=1</actionCode><shortLabel>OK</shortLabel></zvkAction>"
                     "</form></package>");
    Server().SetPage(kServer1, "FormDo", kLeafPage);
  }
  static constexpr const char* kLeafPage =
      "<package><type>1</type><list><c>Leaf</c><e>2</e><pageTitle>Leaf</pageTitle>"
      "<listItem><actionCode>A</actionCode><shortLabel>A</shortLabel></listItem>"
      "<listItem><actionCode>B</actionCode><shortLabel>B</shortLabel></listItem>"
      "<listItem><actionCode>C</actionCode><shortLabel>C</shortLabel></listItem></list></package>";

  // Home, icon 1 ("行情", the "DefaultPage" request), its page shown.
  static std::string ToThePage(const Screen& s) { return UpToTheHomeScreen() + Tap(HomeIcon(1, s)) + WaitForPage(); }
};

TEST_F(Navigation, AHomeIconFetchesItsListPageThroughTheWaitStripAndBackReturnsHome) {
  for (const Screen& s : kBothSizes) {
    SCOPED_TRACE(s.Name());
    // Slow enough for the strip to be photographed.
    SetFault(kServer1, "DefaultPage", "slow 150 64");
    const fs::path wait = ScreenFile("wait-strip-" + s.Name());
    const fs::path list = ScreenFile("list-" + s.Name());
    const fs::path home = ScreenFile("back-home-" + s.Name());
    const HostRun run = Run(UpToTheHomeScreen() + Tap(HomeIcon(1, s)) +
                                "wait-window CHttpWaitForm 10000\n"
                                "shot " + wait.string() + "\n" +
                                WaitForPage() +
                                "shot " + list.string() + "\n" +
                                Tap(Back(s)) +
                                "idle 10000\n"
                                "shot " + home.string() + "\n"
                                "quit\n",
                            s);
    EXPECT_EQ(run.status, 0) << run.Log();
    EXPECT_TRUE(InOrder(run.lines, {"modal-begin CQuillaMainDialog", "window-shown CHttpWaitForm \"\"",
                                    "modal-begin CHttpWaitForm", "modal-end CHttpWaitForm IDCANCEL",
                                    "modal-begin CCustomForm", "modal-end CCustomForm IDCANCEL",
                                    "modal-end CQuillaMainDialog IDCANCEL"}));
    EXPECT_EQ(Count(run.lines, "modal-begin CCustomForm"), 1);  // "back" led home, to no other page
    EXPECT_EQ(Count(run.lines, "modal-begin CHttpWaitForm"), 1);
    const std::vector<LoggedRequest> asked = run.PageRequests("DefaultPage");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].target.rfind("/K9/DefaultPage?T=0", 0), 0u) << asked[0].target;
    EXPECT_EQ(asked[0].server, kServer1);
    EXPECT_EQ(asked[0].status, 200);

    const int k = s.Scale();
    Picture p;
    // The strip: lit across the screen just above the bottom bar, the home screen behind it.
    ASSERT_TRUE(ReadPng(wait, &p));
    EXPECT_EQ(p.width, s.width);
    EXPECT_GT(p.Lit(0, s.height - 60 * k, s.width, s.height - 40 * k), s.width * 10 * k);
    // The list page: its rows cover the middle of the screen, which is black on the home screen.
    ASSERT_TRUE(ReadPng(list, &p));
    EXPECT_NE(p.Pixel(3 * k, s.height / 2), 0u);
    EXPECT_GT(p.Lit(0, 30 * k, s.width, 120 * k), s.width * 80 * k);
    // Home again: black between the icons.
    ASSERT_TRUE(ReadPng(home, &p));
    EXPECT_EQ(p.Pixel(3 * k, s.height / 2), 0u);
    EXPECT_NE(p.Pixel(s.width * 3 / 4, 2), 0u);
  }
}

TEST_F(Navigation, ServersDownGiveFiveAlternatingAttemptsTheErrorPageAndRetry) {
  for (const Screen& s : kBothSizes) {
    SCOPED_TRACE(s.Name());
    SetFault(kServer1, "DefaultPage", "down");
    SetFault(kServer2, "DefaultPage", "down");
    const fs::path error = ScreenFile("error-page-" + s.Name());
    const fs::path retried = ScreenFile("after-retry-" + s.Name());
    const size_t before = Server().Requests().size();
    bool healed = false;
    const HostRun run = Run(UpToTheHomeScreen() + Tap(HomeIcon(1, s)) + WaitForPage(30000) +
                                "shot " + error.string() + "\n" +
                                Await([&] { return healed; }) +  // the servers come back meanwhile
                                Tap(BarButton(0, s)) +
                                "idle 10000\n"
                                "shot " + retried.string() + "\n"
                                "quit\n",
                            s, [&] {
                              std::vector<LoggedRequest> all = Server().Requests();
                              int asked = 0;
                              for (size_t i = before; i < all.size(); ++i)
                                asked += all[i].target.rfind("/K9/DefaultPage", 0) == 0;
                              if (!healed && asked >= 5) {
                                SetFault(kServer1, "DefaultPage", "");
                                SetFault(kServer2, "DefaultPage", "");
                                healed = true;
                              }
                            });
    EXPECT_EQ(run.status, 0) << run.Log();
    const std::vector<LoggedRequest> asked = run.PageRequests("DefaultPage");
    std::string seen;
    for (const LoggedRequest& r : asked) seen += r.server + " " + r.target + " " + std::to_string(r.status) + "\n";
    ASSERT_GE(asked.size(), 6u) << seen;
    const char* const servers[] = {kServer1, kServer2, kServer1, kServer2, kServer1};
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(asked[i].server, servers[i]) << i;
      EXPECT_EQ(asked[i].status, 502) << i;
    }
    // "重试" asks for the same page again, now answered.
    for (size_t i = 5; i < asked.size(); ++i) EXPECT_EQ(asked[i].target, asked[0].target) << i;
    EXPECT_EQ(asked.back().status, 200) << seen;
    EXPECT_EQ(Count(run.lines, "modal-begin CHttpWaitForm"), static_cast<int>(asked.size()));
    EXPECT_EQ(Count(run.lines, "modal-begin CCustomForm"), 2);  // the error page, then the list
    EXPECT_TRUE(InOrder(run.lines, {"modal-begin CCustomForm", "modal-begin CHttpWaitForm",
                                    "modal-end CCustomForm IDCANCEL", "modal-begin CCustomForm"}));

    const int k = s.Scale();
    Picture p;
    ASSERT_TRUE(ReadPng(error, &p));
    EXPECT_EQ(p.width, s.width);
    // White text on black under the title bar, and the action buttons above the bottom bar.
    EXPECT_GT(p.Lit(0, 30 * k, s.width, 120 * k), 100 * k * k);
    EXPECT_LT(p.Lit(0, 30 * k, s.width, 120 * k), s.width * 60 * k);
    EXPECT_GT(p.Lit(0, s.height - 57 * k, 60 * k, s.height - 41 * k), 200 * k * k);
    ASSERT_TRUE(ReadPng(retried, &p));
    EXPECT_GT(p.Lit(0, 30 * k, s.width, 120 * k), s.width * 80 * k);  // the list's rows
  }
}

TEST_F(Navigation, AListRowTappedBecomesItsRequestAndItsPage) {
  ServeList();
  struct Case {
    int row;
    const char* asked;
    const char* query;
    const char* other;
  } const cases[] = {{0, "RowOne", "/K9/RowOne?R=1", "RowTwo"}, {1, "RowTwo", "/K9/RowTwo?R=2", "RowOne"}};
  for (const Screen& s : kBothSizes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(s.Name() + " row " + std::to_string(c.row));
      const int k = s.Scale();
      const std::string name = std::to_string(c.row) + "-" + s.Name();
      const fs::path before = ScreenFile("list-of-rows-" + name);
      const fs::path after = ScreenFile("row-page-" + name);
      const HostRun run = Run(ToThePage(s) + "windows\nshot " + before.string() + "\n" + Tap(ListRow(c.row, s)) +
                                  "idle 10000\nshot " + after.string() + "\nquit\n",
                              s);
      EXPECT_EQ(run.status, 0) << run.Log();
      // The row's place lies inside the list as the form laid it out.
      const std::optional<Rect> list = ControlRect(run.lines, 5500);
      ASSERT_TRUE(list.has_value()) << run.Log();
      EXPECT_EQ(list->top, SkinBars(s).titleHeight);
      const std::vector<LoggedRequest> asked = run.PageRequests(c.asked);
      ASSERT_EQ(asked.size(), 1u) << run.Log();
      EXPECT_EQ(asked[0].target.rfind(c.query, 0), 0u) << asked[0].target;
      EXPECT_EQ(asked[0].status, 200);
      EXPECT_TRUE(run.PageRequests(c.other).empty());
      EXPECT_EQ(Count(run.lines, "modal-begin CCustomForm"), 2);
      EXPECT_TRUE(InOrder(run.lines, {"modal-begin CCustomForm", "modal-begin CHttpWaitForm",
                                      "modal-end CCustomForm IDCANCEL", "modal-begin CCustomForm"}));
      Picture p;
      ASSERT_TRUE(ReadPng(after, &p));
      EXPECT_EQ(p.width, s.width);
      EXPECT_GT(p.Lit(0, 30 * k, s.width, 120 * k), s.width * 30 * k);  // the leaf page's rows
    }
  }
}

// The centre of a digit key of the expanded soft keyboard in its own coordinates, by the
// keyboard's layout: eleven columns over the width less one key unit, four rows over its height.
Point DigitKeyCentre(int digitKey, int screenWidth, int keyUnit, int keyboardHeight) {
  const int c = (screenWidth - keyUnit) / 11;
  const int rowHeight = keyboardHeight / 4;
  return Point{c * digitKey + c / 2, rowHeight / 2};
}

TEST_F(Navigation, AnInputFormFilledWithTheSoftKeyboardSendsTheTypedValue) {
  ServeForm();
  for (const Screen& s : kBothSizes) {
    SCOPED_TRACE(s.Name());
    const HostRun probe = Run(ToThePage(s) + "windows\nquit\n", s);
    const std::optional<Rect> keyboard = WindowRect(probe.lines, "CKeyChildDlg");
    const std::optional<Rect> form = WindowRect(probe.lines, "CCustomForm");
    const std::optional<Rect> edit = ControlRect(probe.lines, 6000);
    ASSERT_TRUE(keyboard && form && edit) << probe.Log();
    // The keyboard's key unit from its place: it sits a unit and two pixels above the bottom bar.
    const int unit = form->bottom - keyboard->bottom - SkinBars(s).bottomHeight - 2;
    ASSERT_GE(unit, 20);
    std::string keys;
    for (int key : {0, 1, 2, 6}) {  // "1", "2", "3", "7"
      const Point c = DigitKeyCentre(key, s.width, unit, keyboard->Height());
      keys += Tap(keyboard->left + c.x, keyboard->top + c.y) + "idle 10000\n";
    }
    const fs::path shown = ScreenFile("form-" + s.Name());
    const fs::path typed = ScreenFile("form-typed-" + s.Name());
    const fs::path sent = ScreenFile("form-sent-" + s.Name());
    const HostRun run = Run(ToThePage(s) + "shot " + shown.string() + "\n" + Tap(edit->Centre()) + "idle 10000\n" +
                                keys + "shot " + typed.string() + "\n" + Tap(BarButton(0, s)) +
                                "idle 10000\nshot " + sent.string() + "\nquit\n",
                            s);
    EXPECT_EQ(run.status, 0) << run.Log();
    const std::vector<LoggedRequest> asked = run.PageRequests("FormDo");
    ASSERT_EQ(asked.size(), 1u) << run.Log();
    EXPECT_EQ(asked[0].target.rfind("/K9/FormDo?F=1", 0), 0u) << asked[0].target;
    EXPECT_NE(asked[0].target.find("CODE=1237"), std::string::npos) << asked[0].target;
    EXPECT_EQ(Count(run.lines, "modal-begin CCustomForm"), 2);
  }
}

// The soft keys press the buttons of an input form's menu bar: F1 "关闭输入法" hides the bar (F2
// then goes to the field), F2 "返回首页" leads home.
TEST_F(Navigation, TheSoftKeysPressTheMenuBarOfAnInputForm) {
  ServeForm();
  const Screen s = kQvga;
  HostRun run = Run(ToThePage(s) + "windows\nkey F1\nidle 10000\nwindows\nkey F2\nidle 10000\nquit\n", s);
  EXPECT_EQ(run.status, 0) << run.Log();
  const std::vector<ListedWindow> bars = Listed(run.lines, " MenuBar ");
  ASSERT_EQ(bars.size(), 2u) << run.Log();
  EXPECT_TRUE(bars[0].visible);
  EXPECT_FALSE(bars[1].visible);
  EXPECT_EQ(Count(run.lines, "modal-begin CCustomForm"), 1);

  run = Run(ToThePage(s) + "key F2\nidle 10000\nwindows\nquit\n", s);
  EXPECT_EQ(run.status, 0) << run.Log();
  EXPECT_TRUE(InOrder(run.lines, {"modal-begin CCustomForm", "modal-end CCustomForm IDCANCEL"}));
  EXPECT_FALSE(Visible(run.lines, "CCustomForm")) << run.Log();
  EXPECT_TRUE(run.PageRequests("FormDo").empty());
}

TEST_F(Navigation, CancelInTheWaitStripKeepsTheForm) {
  ServeList();
  for (const Screen& s : kBothSizes) {
    SCOPED_TRACE(s.Name());
    const int k = s.Scale();
    // The strip's place, found while the row's page comes slowly.
    SetFault(kServer1, "RowOne", "slow 150 64");
    const std::string row = Tap(ListRow(0, s));
    const HostRun stripProbe =
        Run(ToThePage(s) + row + "wait-window CHttpWaitForm 10000\nwindows\nidle 10000\nquit\n", s);
    const std::optional<Rect> cancel = ControlRect(stripProbe.lines, 265);
    ASSERT_TRUE(cancel.has_value()) << stripProbe.Log();

    SetFault(kServer1, "RowOne", "hang");
    const fs::path waiting = ScreenFile("cancel-wait-" + s.Name());
    const fs::path kept = ScreenFile("cancel-kept-" + s.Name());
    const HostRun run = Run(ToThePage(s) + row + "wait-window CHttpWaitForm 10000\n" + AwaitRequests("RowOne", 1) +
                                IdleUi() + "shot " + waiting.string() + "\n" + Tap(cancel->Centre()) + IdleUi() +
                                "wait-window CCustomForm 10000\nshot " + kept.string() + "\nwindows\nquit\n",
                            s);
    // (No "idle" after the cancel: the hanging request stays open until the server lets go.)
    SetFault(kServer1, "RowOne", "");
    EXPECT_EQ(run.status, 0) << run.Log();
    EXPECT_GE(run.PageRequests("RowOne").size(), 1u);
    EXPECT_TRUE(InOrder(run.lines, {"modal-begin CCustomForm", "modal-begin CHttpWaitForm", "modal-end CHttpWaitForm IDCANCEL"}));
    EXPECT_EQ(Count(run.lines, "modal-begin CCustomForm"), 1);  // no other page opened
    EXPECT_FALSE(Visible(run.lines, "CHttpWaitForm"));
    EXPECT_TRUE(Visible(run.lines, "CCustomForm"));
    Picture p;
    ASSERT_TRUE(ReadPng(kept, &p));
    EXPECT_GT(p.Lit(0, 30 * k, s.width, 120 * k), s.width * 30 * k);  // the list is still there
  }
}

}  // namespace
