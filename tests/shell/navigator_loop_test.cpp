// The navigator's passes on a main dialog of its own: the codes it carries out, the form chosen
// for each page type, what goes into the history, who deletes which page, the redirect bound,
// the browser rule and the quick-entry results. The forms, the quick entry and the about box
// are stand-ins that record their runs; pages come from the page cache or are handed over as a
// closing form hands them, so no network is involved.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/download_queue.h"
#include "core/globals.h"
#include "core/history.h"
#include "core/page_cache.h"
#include "core/variable_store.h"
#include "platform/afx.h"
#include "platform/device.h"
#include "platform/win/host.h"
#include "shell/main_dialog.h"
#include "hotk_fixture.h"

namespace {

namespace fs = std::filesystem;

CUtf8String U(const std::string& s) { return CUtf8String(s.c_str()); }

// Copies the recorded URLs out, oldest first. The list holds untyped pointers, hence the cast;
// because the result is a copy, a later change to g_history does not alter what a form run has
// noted.
std::vector<std::string> History() {
  std::vector<std::string> out;
  for (int i = 0; i < g_history.GetCount(); ++i) out.push_back(static_cast<CUtf8String*>(g_history.GetAt(i))->GetString());
  return out;
}

// A page that tells when it is deleted.
class TrackedPage : public CFormPage {
 public:
  // The flag belongs to the test and must outlive the page, since the destructor writes to it. It
  // is reset here so that one flag can serve several pages in turn; a null pointer means that
  // nobody is watching.
  TrackedPage(const char* code, int type, int bufferType, bool* deleted) : CFormPage(U(code)), deleted_(deleted) {
    pageType = type;
    this->bufferType = bufferType;
    if (deleted_) *deleted_ = false;
  }
  // The destructor is virtual, so the flag is also set when the page is deleted through a base
  // class pointer, which is how the navigator holds it.
  ~TrackedPage() override {
    if (deleted_) *deleted_ = true;
  }

 private:
  bool* deleted_;
};

// A page put into the cache under its URL.
CPage* CachedPage(const char* url, const char* code, int type) {
  auto* page = new CFormPage(U(code));
  page->pageType = type;
  // Buffer type 0 marks a page the cache may take, and the URL is what it is found by, so both are
  // set before CachePage. The returned pointer is borrowed: the cache owns the page, and tests use
  // it to compare identities.
  page->bufferType = 0;
  page->url = U(url);
  CachePage(page);
  return page;
}

// One run of a stand-in form: what it was given and what the cache and history looked like.
struct FormRun {
  nav::PageForm form;
  // Meant for comparison of addresses. The page may be deleted by the time a test looks at the
  // run, which is why its code, title and URL are kept as copies.
  CPage* page;
  std::string code;
  std::string title;
  std::string url;
  // Whether the page was the pinned one while its form was open. The pin is what keeps the cache
  // from evicting a page that is on screen.
  bool pinned;
  std::vector<std::string> history;
};

// Replaces the three places where the main dialog would open a window of its own, so the real
// passes run to their end without anyone at the screen. Tests steer them through onForm and
// quickEntryResults and read the outcome from runs and the counters.
class RecordingNavigator : public CQuillaMainDialog {
 public:
  std::vector<FormRun> runs;
  // What the form leaves when it closes (nothing by default, like a form closed by the system).
  std::function<void(CPage* page, CAction** next, CPage** fetched)> onForm;
  std::deque<CAction*> quickEntryResults;  // handed out in order, then null
  int quickEntryRuns = 0;
  int aboutRuns = 0;

  // Frees the results that were not handed out. Those already returned by RunQuickEntry belong to
  // the navigator and are no longer in the queue.
  ~RecordingNavigator() override {
    for (CAction* a : quickEntryResults) delete a;
  }

 protected:
  void RunPageForm(nav::PageForm form, CPage* page, CAction** next, CPage** fetched) override {
    // The run is noted before onForm is called, as that callback may change the cache or the
    // history, and the record has to show the state in which the form was opened.
    runs.push_back({form, page, page->code.GetString(), page->title.GetString(), page->url.GetString(),
                    GetPinnedPage() == page, History()});
    *next = nullptr;
    *fetched = nullptr;
    // Both outputs are already null here, so a callback that writes nothing behaves like a form
    // closed without a choice.
    if (onForm) onForm(page, next, fetched);
  }
  CAction* RunQuickEntry() override {
    ++quickEntryRuns;
    // An empty queue stands for a user who chose nothing. Reading the front of an empty deque
    // would be undefined, so this has to come first.
    if (quickEntryResults.empty()) return nullptr;
    CAction* a = quickEntryResults.front();
    quickEntryResults.pop_front();
    return a;
  }
  void RunAboutBox() override { ++aboutRuns; }
};

// Each test gets a reset window host, empty stores, a temporary device root of its own and a
// created main dialog. Passes are run by hand through Run and Passes, so a test can count them.
class NavigatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quilla::win::ResetForTests();
    // mkdtemp writes the directory's final name over the six X characters, so this has to be a
    // writable array and not a pointer to a literal.
    char tmpl[] = "/tmp/quilla-nav-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    quilla::device::SetRoot(root_.string());
    quilla::win::InitScreen(240, 320);
    ClearAllStores();
    SetCurrentServer(U("127.0.0.5:8080"));
    ASSERT_TRUE(dialog_.Create(IDD_MAIN_DIALOG, nullptr));
    // Handles the messages that creating the dialog has posted, so that a test starts without them
    // in the queue.
    quilla::win::PumpPending();
  }
  void TearDown() override {
    // The window may be missing, for instance when SetUp stopped at a failed assertion before
    // creating it.
    if (dialog_.m_hWnd) dialog_.DestroyWindow();
    {
      // The splash's and the ticker's requests: no worker runs here.
      std::lock_guard<std::mutex> lock(g_downloadBusy);
      // The queue stores untyped pointers; the cast is needed for the requests to be destroyed as
      // what they are.
      for (int i = 0; i < g_downloadRequests.GetCount(); ++i)
        delete static_cast<CDownloadRequest*>(g_downloadRequests.GetAt(i));
      g_downloadRequests.RemoveAll();
    }
    ClearAllStores();
    quilla::win::ResetForTests();
    std::error_code ec;
    // The overload with an error code does not throw, so a directory that cannot be removed does
    // not turn into a test failure.
    fs::remove_all(root_, ec);
  }

  // Sets the pending action as a home command does, then handles WM_NAVIGATE until none is
  // posted any more (at most limit passes); the number of passes.
  int Run(CAction* action, int limit = 50) {
    // The dialog holds the pending action by a plain pointer and owns it, so an older one is
    // deleted before it is overwritten. The new action passes to the dialog, and callers must not
    // delete it.
    delete dialog_.m_pPendingAction;
    dialog_.m_pPendingAction = action;
    dialog_.PostMessage(WM_NAVIGATE, 0, 0);
    return Passes(limit);
  }
  int Passes(int limit = 50) {
    int passes = 0;
    MSG m;
    // The filter takes out navigation messages of this dialog and leaves everything else queued.
    // The limit is tested first, so that a chain that keeps posting ends the loop without another
    // message being lost.
    while (passes < limit && ::PeekMessage(&m, dialog_.m_hWnd, WM_NAVIGATE, WM_NAVIGATE, PM_REMOVE)) {
      // The passes hang on PreTranslateMessage, which has to report the message as handled. The
      // count includes a last pass that finds nothing to do: two forms in a row make three passes.
      EXPECT_TRUE(dialog_.PreTranslateMessage(&m));
      ++passes;
    }
    return passes;
  }
  std::vector<std::string> FormCodes() const {
    std::vector<std::string> out;
    for (const FormRun& r : dialog_.runs) out.push_back(r.code);
    return out;
  }

  fs::path root_;
  RecordingNavigator dialog_;
};

TEST_F(NavigatorTest, AnEmptyCodeEmptiesTheHistoryAndLeavesTheHomeScreen) {
  for (const char* url : {"START", "QXR?T=1", "START"}) PushHistoryUrl(U(url));
  // One pass is enough: going back to the home screen posts no further navigation.
  EXPECT_EQ(Run(new CAction(U(""), U(""))), 1);
  EXPECT_TRUE(History().empty());
  EXPECT_TRUE(dialog_.runs.empty());
}

TEST_F(NavigatorTest, StartShowsTheHomeScreenAndKeepsTheHistory) {
  PushHistoryUrl(U("QXR?T=1"));
  // The window is hidden first, so that finding it visible afterwards is the work of the "START"
  // pass.
  dialog_.ShowWindow(SW_HIDE);
  EXPECT_EQ(Run(new CAction(U("START"), U(""))), 1);
  EXPECT_TRUE(dialog_.IsWindowVisible());
  EXPECT_EQ(History(), (std::vector<std::string>{"QXR?T=1"}));
  EXPECT_TRUE(dialog_.runs.empty());
}

TEST_F(NavigatorTest, ExitAsksFirstAndRemembersTheServerOnlyOnYes) {
  struct Case {
    int answer;
    bool ends;
  } const cases[] = {{IDNO, false}, {IDYES, true}};
  for (const Case& c : cases) {
    // Both signs of an exit are undone before each answer: the remembered server is emptied and
    // the window is shown. After "no" they must still be in this state.
    SetVar(U("_UrlRootForSysInfo"), U(""));
    dialog_.ShowWindow(SW_SHOW);
    // The answer is left ready beforehand, because the question is asked and answered inside Run.
    quilla::win::SetPendingMessageBoxAnswer(c.answer);
    Run(new CAction(U("000000"), U("退出系统")));
    EXPECT_EQ(GetVar(U("_UrlRootForSysInfo")), c.ends ? U("127.0.0.5:8080") : U("")) << c.answer;
    EXPECT_EQ(dialog_.IsWindowVisible() == FALSE, c.ends) << c.answer;  // ended: hidden
  }
  // "reset" ends without a question.
  dialog_.ShowWindow(SW_SHOW);
  Run(new CAction(U("reset"), U("")));
  EXPECT_FALSE(dialog_.IsWindowVisible());
  EXPECT_EQ(GetVar(U("_UrlRootForSysInfo")), U("127.0.0.5:8080"));
  EXPECT_TRUE(dialog_.runs.empty());
}

// Fund charts (types 14 and 15) are left out of the history by their type, while the last row is
// left out by its code: "_SELF" has type 3, which is recorded for the page "FORM".
TEST_F(NavigatorTest, TheFormFollowsThePageTypeAndTheHistoryLeavesOutFundChartsAndLocalPages) {
  struct Case {
    int type;
    const char* code;
    nav::PageForm form;
    bool recorded;
  } const cases[] = {
      {1, "CANVAS", nav::PageForm::Custom, true},      {2, "LIST", nav::PageForm::Custom, true},
      {3, "FORM", nav::PageForm::Custom, true},        {4, "KLINE", nav::PageForm::KLine, true},
      {5, "MIN", nav::PageForm::Intraday, true},       {6, "TABLE", nav::PageForm::Table, true},
      {11, "PANEL", nav::PageForm::Custom, true},      {12, "NEWS", nav::PageForm::Article, true},
      {13, "COLS", nav::PageForm::Custom, true},       {14, "FUND", nav::PageForm::FundChart, false},
      {15, "FUND2", nav::PageForm::FundChart, false},  {17, "TABLE2", nav::PageForm::Table, true},
      {18, "IMAGE", nav::PageForm::Image, true},       {20, "VER", nav::PageForm::Custom, true},
      {3, "_SELF", nav::PageForm::Custom, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The history is emptied for each row, so the expected list is either this page's URL alone or
    // nothing.
    ClearHistory();
    dialog_.runs.clear();
    const std::string url = std::string(c.code) + "?T=" + std::to_string(c.type);
    bool deleted = false;
    auto* page = new TrackedPage(c.code, c.type, 1, &deleted);
    page->url = U(url);
    dialog_.m_pNextPage = page;  // as a closing form hands it over
    Run(new CAction(U(url)));
    ASSERT_EQ(dialog_.runs.size(), 1u);
    EXPECT_EQ(dialog_.runs[0].form, c.form);
    EXPECT_EQ(dialog_.runs[0].page, page);
    EXPECT_TRUE(dialog_.runs[0].pinned);
    // Recorded before the form runs.
    EXPECT_EQ(dialog_.runs[0].history, c.recorded ? std::vector<std::string>{url} : std::vector<std::string>{});
    EXPECT_TRUE(deleted);  // buffer type 1: the navigator's, deleted after its form
    // The pin is released when the form has closed. A pin left behind would point at a page that
    // has just been deleted.
    EXPECT_EQ(GetPinnedPage(), nullptr);
    EXPECT_EQ(dialog_.m_pNextPage, nullptr);
  }
}

TEST_F(NavigatorTest, ACachedPageStaysTheCachesAndAPageNotInTheCacheIsDeletedWhateverItsBufferType) {
  CPage* cached = CachedPage("QXR?T=1", "QXR", 2);
  Run(new CAction(U("QXR?T=1")));
  ASSERT_EQ(dialog_.runs.size(), 1u);
  EXPECT_EQ(dialog_.runs[0].page, cached);
  // Being in the cache decides who owns a page. If the navigator had deleted this one, the cache
  // would be left with a dangling pointer.
  EXPECT_EQ(FindCachedPage(U("QXR?T=1")), cached);  // still there, still valid

  // Buffer type 0 but coded "_SELF": the cache never took it, so it is the navigator's.
  bool deleted = false;
  auto* local = new TrackedPage("_SELF", 3, 0, &deleted);
  dialog_.m_pNextPage = local;
  Run(new CAction(U("X")));
  EXPECT_TRUE(deleted);
}

TEST_F(NavigatorTest, ThePageOnScreenSurvivesTheEvictionOfItsFormsFetches) {
  CPage* oldest = CachedPage("OLD", "OLD", 2);
  // Together with "OLD" this makes exactly g_pageCacheLimit pages: the cache is full but not over
  // its limit, and the next page forces one out.
  for (int i = 1; i < g_pageCacheLimit; ++i) CachedPage(("P" + std::to_string(i)).c_str(), "P", 2);
  int fetches = 0;
  dialog_.onForm = [&](CPage* page, CAction** next, CPage** fetched) {
    // Acts once and for "OLD" alone; otherwise the form of "NEW" would ask for "NEW" again and the
    // passes would go on.
    if (page != oldest || fetches++ > 0) return;
    // The form caches one more page: the cache is over its limit while OLD is on screen.
    CPage* fresh = CachedPage("NEW", "NEW", 2);
    *next = new CAction(U("NEW"));
    *fetched = fresh;
  };
  Run(new CAction(U("OLD")));
  EXPECT_EQ(FormCodes(), (std::vector<std::string>{"OLD", "NEW"}));
  // "OLD" is first in line for eviction by age, so it survives because it is pinned. The page
  // "NEW" is handed over as fetched although the cache owns it, and the navigator must not delete
  // it either.
  EXPECT_EQ(FindCachedPage(U("OLD")), oldest);           // passed over by the eviction
  EXPECT_EQ(FindCachedPage(U("P1")), nullptr);           // the next oldest went instead
  EXPECT_EQ(g_pageCache.GetCount(), g_pageCacheLimit);
}

TEST_F(NavigatorTest, TheFormsNextActionAndPageAreTheNextPass) {
  CachedPage("QXR?T=1", "QXR", 2);
  bool deleted = false;
  int step = 0;
  dialog_.onForm = [&](CPage*, CAction** next, CPage** fetched) {
    if (step++ == 0) {
      *next = new CAction(U("NEWS?ID=7"));
      // Buffer type 1 keeps this page out of the cache, so it passes to the navigator with the
      // form's result and is deleted after its own form.
      auto* news = new TrackedPage("NEWS", 12, 1, &deleted);
      news->url = U("NEWS?ID=7");
      *fetched = news;
    }
  };
  EXPECT_EQ(Run(new CAction(U("QXR?T=1"))), 3);  // QXR, NEWS, then nothing left to do
  ASSERT_EQ(FormCodes(), (std::vector<std::string>{"QXR", "NEWS"}));
  EXPECT_EQ(dialog_.runs[1].form, nav::PageForm::Article);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(History(), (std::vector<std::string>{"QXR?T=1", "NEWS?ID=7"}));
}

TEST_F(NavigatorTest, ACancelledFetchEndsOnTheHomeScreen) {
  bool deleted = false;
  // The navigator recognises a cancelled fetch by the page's code, "USERCANCEL". The page is
  // dropped without a form or a history entry, and the action is used up, so the fetch is not
  // tried again.
  dialog_.m_pNextPage = new TrackedPage("USERCANCEL", 3, -1, &deleted);
  EXPECT_EQ(Run(new CAction(U("QXR"))), 1);
  EXPECT_TRUE(deleted);
  EXPECT_TRUE(dialog_.runs.empty());
  EXPECT_TRUE(History().empty());
  EXPECT_EQ(dialog_.m_pPendingAction, nullptr);
}

TEST_F(NavigatorTest, RedirectPagesRunTheirFirstActionAndStayInTheCache) {
  // Type 0 marks a redirect. No form is opened for it: its first action becomes the next pass, and
  // the second one here is there to show that it is ignored.
  CPage* redirect = CachedPage("GO", "GO", 0);
  redirect->AddAction(U("QXR?T=1"), U("first"));
  redirect->AddAction(U("NEWS"), U("second"));
  CachedPage("QXR?T=1", "QXR", 2);
  CachedPage("EMPTY", "EMPTY", 0);  // a redirect without an action

  EXPECT_EQ(Run(new CAction(U("GO"))), 3);  // GO, QXR, nothing
  EXPECT_EQ(FormCodes(), (std::vector<std::string>{"QXR"}));
  EXPECT_EQ(History(), (std::vector<std::string>{"QXR?T=1"}));  // the redirect is not recorded
  EXPECT_EQ(FindCachedPage(U("GO")), redirect);

  dialog_.runs.clear();
  // The first pass meets the redirect without an action and the second finds nothing to do. The
  // page stays with the cache, just as the redirect that led somewhere.
  EXPECT_EQ(Run(new CAction(U("EMPTY"))), 2);
  EXPECT_TRUE(dialog_.runs.empty());
  EXPECT_NE(FindCachedPage(U("EMPTY")), nullptr);
}

TEST_F(NavigatorTest, ALoopOfRedirectPagesStopsAfterTheHopLimit) {
  // Two cached redirects point at each other, so without a bound the passes would follow "A", "B",
  // "A" and so on without end.
  CachedPage("A", "A", 0)->AddAction(U("B"), U(""));
  CachedPage("B", "B", 0)->AddAction(U("A"), U(""));
  // The limit given here is far above the usual 50, so that it is the navigator's own bound that
  // ends the chain and not the loop of the test.
  const int passes = Run(new CAction(U("A")), 1000);
  // The first page, then kRedirectHopLimit hops, then the pass that finds nothing to do.
  EXPECT_EQ(passes, nav::kRedirectHopLimit + 2);
  EXPECT_EQ(dialog_.m_pPendingAction, nullptr);
  EXPECT_TRUE(dialog_.runs.empty());
  EXPECT_NE(FindCachedPage(U("A")), nullptr);

  // The count starts again with the next chain: a chain of exactly the limit reaches its page.
  for (int i = 0; i < nav::kRedirectHopLimit; ++i)
    CachedPage(("R" + std::to_string(i)).c_str(), "R", 0)->AddAction(U("R" + std::to_string(i + 1)), U(""));
  // With a limit of 3 the chain would be R0, R1, R2 as redirects and R3 as the page: three hops,
  // the last one allowed. One hop fewer in the navigator's bound and no form would open.
  CachedPage(("R" + std::to_string(nav::kRedirectHopLimit)).c_str(), "END", 2);
  Run(new CAction(U("R0")), 1000);
  EXPECT_EQ(FormCodes(), (std::vector<std::string>{"END"}));
}

TEST_F(NavigatorTest, TheBrowserOpensOnlyWebAddresses) {
  struct Case {
    const char* url;  // null: no "browserurl" parameter
    bool opens;
  } const cases[] = {
      {"http://127.0.0.1:8080/news.html", true},
      {"https://127.0.0.1/a", true},
      {"HTTP://127.0.0.1/b", true},
      {"file:///Windows/calc.exe?x=http://a", false},
      {"\\Windows\\calc.exe", false},
      {"javascript:http://a", false},
      {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url ? c.url : "(none)");
    dialog_.runs.clear();
    auto* a = new CAction(U("openBrowser"), U("浏览"));
    // Null leaves the parameter out altogether, while the empty text adds it without a value. Both
    // are refused, but they reach the check in different ways.
    if (c.url) a->AddParam(U("browserurl"), U(c.url));
    ::testing::internal::CaptureStdout();
    Run(a);
    const std::string log = ::testing::internal::GetCapturedStdout();
    if (c.opens) {
      // Nothing is really opened: the window host writes the call to standard output, so the
      // captured log shows whether it took place and with which address.
      EXPECT_NE(log.find(std::string("shell-open \"") + c.url + "\""), std::string::npos) << log;
      EXPECT_TRUE(dialog_.runs.empty());
    } else {
      EXPECT_EQ(log.find("shell-open"), std::string::npos) << log;
      // The local browser-failure page instead.
      ASSERT_EQ(dialog_.runs.size(), 1u);
      EXPECT_EQ(dialog_.runs[0].url, "CFG_OPENBROWSER");
    }
  }
}

TEST_F(NavigatorTest, AboutShowsTheAboutBoxThenTheSettingsMenuAndDropsTheFetchedPage) {
  bool deleted = false;
  dialog_.m_pNextPage = new TrackedPage("about", 3, 1, &deleted);
  // The about box is followed by the settings menu within the same navigation, so the page handed
  // over for "about" has no use and must be deleted without being shown.
  Run(new CAction(U("about"), U("关于")));
  EXPECT_EQ(dialog_.aboutRuns, 1);
  EXPECT_TRUE(deleted);
  ASSERT_EQ(dialog_.runs.size(), 1u);
  EXPECT_EQ(dialog_.runs[0].url, "CFG_CFG");
  EXPECT_EQ(dialog_.runs[0].title, "系统设置");
  EXPECT_EQ(dialog_.runs[0].form, nav::PageForm::Custom);
}

TEST_F(NavigatorTest, ConfigCodesAskThePageManagerForALocalPage) {
  struct Case {
    const char* code;
    const char* pageCode;  // null: no page
    const char* history;   // what the pass records (null: nothing)
  } const cases[] = {
      {"CFG_CFG", "CFG_CFG", "CFG_CFG"},
      {"CFG_TELSERVICE", "_SELF", nullptr},
      {"CFGX", nullptr, nullptr},  // no local page of that code: nothing new is shown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    dialog_.runs.clear();
    ClearHistory();
    bool deleted = false;
    dialog_.m_pNextPage = new TrackedPage("STALE", 3, 1, &deleted);  // never shown for a CFG code
    Run(new CAction(U(c.code), U("")));
    EXPECT_TRUE(deleted);  // dropped, not kept for a later action
    EXPECT_EQ(dialog_.m_pNextPage, nullptr);
    if (c.pageCode == nullptr) {
      EXPECT_TRUE(dialog_.runs.empty());
      // No form ran for this row, so the checks below, which read the first run, must be skipped.
      continue;
    }
    ASSERT_EQ(dialog_.runs.size(), 1u);
    EXPECT_EQ(dialog_.runs[0].url, c.code);  // the page gets the action's URL
    EXPECT_EQ(dialog_.runs[0].code, c.pageCode);
    EXPECT_EQ(History(), c.history ? std::vector<std::string>{c.history} : std::vector<std::string>{});
  }
}

// An action's parameters normally become part of its page's URL, which outlives the action. The
// key is left out of it while "X" stays, and the variable still receives the key, so the removal
// concerns the URL and not the setting itself.
TEST_F(NavigatorTest, TheSettingsPageOfThePersonalKeyKeepsNoKeyInItsUrl) {
  auto* set = new CAction(U("CFG_SetRCKey"), U("确定"));
  set->AddParam(U("_RC4KEY"), U("k3y-Secret"));
  set->AddParam(U("X"), U("1"));
  Run(set);
  ASSERT_EQ(dialog_.runs.size(), 1u);
  EXPECT_EQ(dialog_.runs[0].title, "加密密钥：");
  EXPECT_EQ(dialog_.runs[0].url, "CFG_SetRCKey?X=1");
  EXPECT_EQ(GetVar(U("_RC4KEY")), U("k3y-Secret"));
}

TEST_F(NavigatorTest, DeletingAFavouriteThatTheNavigatorMeetsIsDoneLocally) {
  // The favourites are one text in which each code ends with a comma. Taking out the single entry
  // "600000," leaves it empty, and the page for an empty list follows.
  SetVar(U("_SA"), U("600000,"));
  auto* del = new CAction(U("DelMySecu"), U("删除"));
  del->AddParam(U("S"), U("600000"));
  Run(del);
  EXPECT_TRUE(GetVar(U("_SA")).IsEmpty());
  ASSERT_EQ(dialog_.runs.size(), 1u);
  EXPECT_EQ(dialog_.runs[0].code, "DelMySecu");  // "没有自选股!", no request
}

TEST_F(NavigatorTest, AnActionThatAsksFirstShowsThePromptPage) {
  auto* ask = new CAction(U("QXR"), U("查询"));
  // preType 1 makes the action ask for a value before it is carried out, and preTextName is the
  // parameter that is to receive the answer.
  ask->preType = 1;
  ask->preText = U("请输入代码");
  ask->preTextName = U("SC");
  CachedPage("QXR?SC=600000", "QXR", 2);
  // Plays the user who fills in the prompt: it leaves the action with the answer in place. The
  // check of the code keeps the form of the following page from asking for itself again.
  dialog_.onForm = [&](CPage* page, CAction** next, CPage**) {
    if (page->code == U("_SELF")) *next = new CAction(U("QXR?SC=600000"));
  };
  EXPECT_EQ(Run(ask), 3);  // the prompt, the page, nothing
  ASSERT_EQ(FormCodes(), (std::vector<std::string>{"_SELF", "QXR"}));
  EXPECT_EQ(dialog_.runs[0].form, nav::PageForm::Custom);
  EXPECT_EQ(dialog_.runs[0].title, "提示");
  EXPECT_EQ(History(), (std::vector<std::string>{"QXR?SC=600000"}));  // the prompt is not recorded
}

// The result of the quick entry is carried out like any other action. When it is "QUOTE" again,
// the quick entry opens a second time, finds the queue empty and ends there, hence two runs.
TEST_F(NavigatorTest, QuickEntryResults) {
  CachedPage("HQ?SC=600000", "HQ", 2);
  PushHistoryUrl(U("QXR?T=1"));
  struct Case {
    const char* what;
    const char* result;  // null: nothing chosen
    std::vector<std::string> forms;
    int quickEntryRuns;
  } const cases[] = {
      {"nothing chosen", nullptr, {}, 1},
      {"a page", "HQ?SC=600000", {"HQ"}, 1},
      {"home", "START", {}, 1},
      {"back to the home screen", "", {}, 1},
      {"settings", "CFG_CFG", {"CFG_CFG"}, 1},
      {"quick entry again", "QUOTE", {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialog_.runs.clear();
    dialog_.quickEntryRuns = 0;
    if (c.result) dialog_.quickEntryResults.push_back(new CAction(U(c.result), U("")));
    ::testing::internal::CaptureStdout();
    Run(new CAction(U("QUOTE"), U("")));
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(FormCodes(), c.forms);
    EXPECT_EQ(dialog_.quickEntryRuns, c.quickEntryRuns);
    // The wait form would open if a page had to be fetched. The one page asked for is cached and
    // the settings page is local, so its absence from the log shows that no row needed the
    // network.
    EXPECT_EQ(log.find("modal-begin CHttpWaitForm"), std::string::npos) << "fetched: " << log;
  }
}

// An exit code that comes out of the quick entry goes through the same question as one from the
// home screen, and a "yes" remembers the server and hides the window.
TEST_F(NavigatorTest, QuickEntryExitAsksTheQuestion) {
  dialog_.quickEntryResults.push_back(new CAction(U("000000"), U("")));
  quilla::win::SetPendingMessageBoxAnswer(IDYES);
  Run(new CAction(U("QUOTE"), U("")));
  EXPECT_EQ(GetVar(U("_UrlRootForSysInfo")), U("127.0.0.5:8080"));
  EXPECT_FALSE(dialog_.IsWindowVisible());
}

TEST_F(NavigatorTest, EmptyParametersAreFilledBeforeThePassAndThePendingActionIsConsumed) {
  SetVar(U("_SA"), U("600000,"));
  // The cached page is stored under the URL with the value filled in. If "_SA" were still empty
  // when the page is looked up, the lookup would miss it and a fetch would begin.
  CachedPage("QXR?T=1&_SA=600000,", "QXR", 2);
  auto* a = new CAction(U("QXR"), U("自选股"));
  a->AddParam(U("T"), U("1"));
  a->AddParam(U("_SA"), U(""));
  Run(a);
  ASSERT_EQ(dialog_.runs.size(), 1u);
  EXPECT_EQ(dialog_.runs[0].url, "QXR?T=1&_SA=600000,");
  EXPECT_EQ(dialog_.m_pPendingAction, nullptr);
}

// Home commands as one tap on two overlapping icons posts them: the second one's action is the
// one that runs.
void PostTwoHomeCommands(CQuillaMainDialog& dialog) {
  // Both commands are posted and not sent, so they are in the queue together before either of them
  // is handled.
  dialog.PostMessage(WM_COMMAND, 6600, 0);
  dialog.PostMessage(WM_COMMAND, 6601, 0);
}

// A list page of type 2 with the code "DefaultPage", served to the waiting form, so that the
// fetched case ends in the same form as the cached one.
const char kQuotesPage[] =
    "<package><type>1</type><list><pageCode>DefaultPage</pageCode><pageType>2</pageType>"
    "<pageTitle>行情</pageTitle></list></package>";

TEST_F(NavigatorTest, ANavigationThatArrivesWhileOneRunsWaitsUntilItHasFinished) {
  struct Case {
    const char* what;
    bool cached;  // the page is in the cache: no wait strip, the second arrives in the form
  } const cases[] = {{"in its wait strip", false}, {"in its form", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearAllStores();
    // Two servers are listed, so a failed attempt would have somewhere to move to. The first one
    // still being current at the end shows that none of the attempts failed.
    SetVar(U("_Svr1"), U("127.0.0.5:8080"));
    SetVar(U("_Svr2"), U("127.0.0.6:8090"));
    SetCurrentServer(U("127.0.0.5:8080"));
    dialog_.runs.clear();
    if (c.cached) CachedPage("DefaultPage?T=0", "DefaultPage", 2);
    int strips = 0;
    HWND seen = nullptr;
    quilla::win::SetIdleHook([&] {
      const HWND strip = dialog_.m_pageManager.GetWaitForm()->GetSafeHwnd();
      // The hook runs again and again while the strip is up. Remembering its window handle makes
      // each strip count once and be answered once.
      if (strip == nullptr || strip == seen || !::IsWindowVisible(strip)) return;
      seen = strip;
      ++strips;
      for (CDownloadRequest* r : hotktest::RequestsFor(strip)) hotktest::Serve(strip, r->url, kQuotesPage);
    }, 5);
    // Handles messages while the form is open, as a modal loop does. This is how the second
    // navigation gets to arrive in the middle of the first one's pass.
    dialog_.onForm = [](CPage*, CAction**, CPage**) { quilla::win::PumpPending(); };  // its modal loop
    PostTwoHomeCommands(dialog_);
    quilla::win::PumpPending();
    // The hook refers to local variables of this turn, so it has to be taken away before they go
    // out of scope.
    quilla::win::SetIdleHook(nullptr, 5);
    dialog_.onForm = nullptr;

    EXPECT_EQ(FormCodes(), (std::vector<std::string>{"DefaultPage"}));
    EXPECT_EQ(strips, c.cached ? 0 : 1);
    EXPECT_EQ(GetCurrentServer(), U("127.0.0.5:8080")) << "no failed attempt moved the server";
    EXPECT_EQ(dialog_.m_pPendingAction, nullptr);
    EXPECT_EQ(Passes(), 0) << "a navigation left over";
    EXPECT_TRUE(dialog_.IsWindowVisible());
  }
}

TEST_F(NavigatorTest, AnActionRunsOnceHoweverManyNavigationsArePosted) {
  // The answer "no" keeps the program running, so the two navigations left over are handled as
  // well. The first pass has used up the action, and they must not ask again.
  quilla::win::SetPendingMessageBoxAnswer(IDNO);
  ::testing::internal::CaptureStdout();
  delete dialog_.m_pPendingAction;
  dialog_.m_pPendingAction = new CAction(U("000000"), U("退出系统"));
  for (int i = 0; i < 3; ++i) dialog_.PostMessage(WM_NAVIGATE, 0, 0);
  quilla::win::PumpPending();
  const std::string log = ::testing::internal::GetCapturedStdout();
  size_t questions = 0;
  // Each search starts one position after the last hit, so this counts the message boxes in the
  // log.
  for (size_t at = log.find("message-box"); at != std::string::npos; at = log.find("message-box", at + 1)) ++questions;
  EXPECT_EQ(questions, 1u) << log;
  EXPECT_TRUE(dialog_.IsWindowVisible());
}

TEST_F(NavigatorTest, ACloseRequestDuringTheWaitStripEndsTheProgramAfterOneAttempt) {
  struct Case {
    const char* what;
    std::function<void(CQuillaMainDialog& main)> close;
  } const cases[] = {
      {"to every window, as the device asks", [](CQuillaMainDialog&) { quilla::win::RequestClose(); }},
      {"to the main window alone", [](CQuillaMainDialog& main) { main.PostMessage(WM_CLOSE, 0, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A dialog of its own for each case, because the close request ends it and it cannot be used
    // for the next one.
    RecordingNavigator dialog;  // the request hangs: no worker serves it
    ASSERT_TRUE(dialog.Create(IDD_MAIN_DIALOG, nullptr));
    theApp.m_pMainWnd = &dialog;  // as the program runs it
    quilla::win::SetMainWindowQuery(&AfxGetMainWnd);
    quilla::win::PumpPending();
    bool closed = false;
    int waits = 0;
    bool forced = false;
    // The close request must arrive while the strip is visible, and the strip is modal, so the
    // request is made from the idle hook; code placed after the command would run too late.
    quilla::win::SetIdleHook([&] {
      CHttpWaitForm* strip = dialog.m_pageManager.GetWaitForm();
      if (strip->GetSafeHwnd() == nullptr || !strip->IsWindowVisible()) return;
      if (!closed) {
        closed = true;
        c.close(dialog);
      } else if (++waits == 200 && !forced) {  // still up a second later: end it, and fail
        // The hook is called about every 5 milliseconds, so 200 calls are one second. Cancelling
        // the strip then lets a failing test end with a message where it would otherwise hang.
        forced = true;
        strip->Cancel();
        // WM_NULL does nothing by itself; it gives the waiting message loop something to handle,
        // so that it notices the cancel.
        strip->PostMessage(WM_NULL, 0, 0);
      }
    }, 5);
    ::testing::internal::CaptureStdout();
    dialog.PostMessage(WM_COMMAND, 6601, 0);
    quilla::win::PumpPending();
    const std::string log = ::testing::internal::GetCapturedStdout();
    quilla::win::SetIdleHook(nullptr, 5);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(forced) << "the strip stayed up";
    size_t strips = 0;
    for (size_t at = log.find("modal-begin CHttpWaitForm"); at != std::string::npos;
         at = log.find("modal-begin CHttpWaitForm", at + 1))
      ++strips;
    // A second strip would mean that the fetch was tried again after the program had been asked to
    // close.
    EXPECT_EQ(strips, 1u) << log;
    EXPECT_EQ(log.find("message-box"), std::string::npos) << "no question on a close request";
    EXPECT_TRUE(dialog.runs.empty());
    EXPECT_FALSE(dialog.IsWindowVisible()) << "ended";
    // The global pointer and the query are taken back before the dialog is destroyed, so that
    // nothing refers to a window that no longer exists.
    quilla::win::SetMainWindowQuery(nullptr);
    theApp.m_pMainWnd = nullptr;
    dialog.DestroyWindow();
  }
}

// The rules are asked directly, without a dialog. Types without a form of their own, such as 7, 16
// and even -1, fall back to the custom form and are recorded; the redirect (0) and the fund charts
// (14 and 15) are the ones left out of the history.
TEST(NavigatorRules, FormByPageType) {
  struct Case {
    int type;
    nav::PageForm form;
    bool recorded;
  } const cases[] = {
      {0, nav::PageForm::Redirect, false}, {1, nav::PageForm::Custom, true},    {2, nav::PageForm::Custom, true},
      {3, nav::PageForm::Custom, true},    {4, nav::PageForm::KLine, true},     {5, nav::PageForm::Intraday, true},
      {6, nav::PageForm::Table, true},     {7, nav::PageForm::Custom, true},    {11, nav::PageForm::Custom, true},
      {12, nav::PageForm::Article, true},  {13, nav::PageForm::Custom, true},   {14, nav::PageForm::FundChart, false},
      {15, nav::PageForm::FundChart, false}, {16, nav::PageForm::Custom, true}, {17, nav::PageForm::Table, true},
      {18, nav::PageForm::Image, true},    {20, nav::PageForm::Custom, true},   {-1, nav::PageForm::Custom, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nav::FormForPageType(c.type), c.form) << c.type;
    // The function returns the integer type BOOL, where any value but zero means yes. Comparing it
    // with FALSE turns it into a real truth value before it meets the expected one.
    EXPECT_EQ(nav::IsRecordedPageType(c.type) != FALSE, c.recorded) << c.type;
  }
}

// Settings codes are matched by the prefix "CFG", so "CFG" and "CFGX" count while "CF" and "xCFG"
// do not. The other codes must match in full and with their case: "start", "ABOUT" and "00000",
// one zero short of the exit code, are ordinary pages.
TEST(NavigatorRules, CodesOnlyTheNavigatorPerforms) {
  struct Case {
    const char* code;
    bool navigator;
  } const cases[] = {
      {"", true},          {"START", true},      {"000000", true},      {"reset", true},     {"QUOTE", true},
      {"about", true},     {"openBrowser", true}, {"CFG_CFG", true},    {"CFG", true},       {"CFGX", true},
      {"start", false},    {"QXR", false},       {"CF", false},         {"DefaultPage", false}, {"00000", false},
      {"ABOUT", false},    {"xCFG", false},
  };
  for (const Case& c : cases) EXPECT_EQ(nav::IsNavigatorCode(U(c.code)) != FALSE, c.navigator) << c.code;
}

}  // namespace
