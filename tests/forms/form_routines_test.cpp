// The routines every page form shares: captions and the "更多" split, which buttons fit, the
// selection text, the title cut, the bar commands, and the run step with the "USERCANCEL" rule
// (driven through a generic page form in its modal loop).
#include "forms/page_form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/command_ids.h"
#include "custom_form_fixture.h"
#include "shell/http_wait_form.h"

namespace {

using formtest::CustomFormTest;
using formtest::Steps;
using formtest::U;
using formtest::Utf8;

// The parameters as "name=value" joined by "&", as they stand (empty values unresolved).
std::string Params(const CAction& a) {
  std::string out;
  for (int i = 0; i < a.GetParamCount(); ++i) {
    if (i > 0) out += "&";
    out += std::string(a.GetParam(i)->name.GetString()) + "=" + a.GetParam(i)->value.GetString();
  }
  return out;
}

TEST(FormRulesTest, ButtonCaptionAndPopupTextSplitAtTheFirstDash) {
  struct Case {
    const char* label;
    const char* caption;
    const char* popup;
  } cases[] = {
      {"买入-买入股票", "买入", "买入股票"},
      {"卖出", "卖出", "卖出"},
      {"-只在菜单", "", "只在菜单"},
      {"尾-", "尾", ""},
      {"a-b-c", "a", "b-c"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Utf8(formrules::ButtonCaption(U(c.label))), c.caption);
    EXPECT_EQ(Utf8(formrules::MoreMenuText(U(c.label))), c.popup);
  }
}

TEST(FormRulesTest, ButtonsFitWhileTheBarLeavesRoomForMore) {
  struct Case {
    std::vector<int> widths;
    int barHeight;
    int screenWidth;
    int moreWidth;
    int fit;
  } cases[] = {
      // Each button takes barHeight / 2 + its width + 2 from x = 2 on.
      {{24, 24, 24, 24, 24, 24}, 20, 240, 34, 5},
      {{24, 24}, 20, 240, 34, 2},
      {{192}, 20, 240, 34, 1},  // ends exactly at the room left for "更多"
      {{193}, 20, 240, 34, 0},  // one pixel more: nothing fits
      {{300, 10}, 20, 240, 34, 0},  // the first does not fit: the rest is not tried
      {{24, 24, 24, 24, 24, 24}, 20, 320, 34, 6},
      {{24, 24, 24}, 31, 240, 34, 3},  // an odd bar height halves downwards
      {{}, 20, 240, 34, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formrules::FittingButtons(c.widths.data(), static_cast<int>(c.widths.size()), c.barHeight,
                                        c.screenWidth, c.moreWidth),
              c.fit)
        << c.widths.size() << " buttons on " << c.screenWidth;
  }
}

TEST(FormRulesTest, SelectionTextMarksTheRowOfTheSelectionMark) {
  struct Case {
    int rows;
    int mark;
    const char* text;
  } cases[] = {{4, 2, "0010"}, {4, -1, "0000"}, {3, 0, "100"}, {0, -1, ""}, {2, 5, "00"}};
  for (const auto& c : cases) EXPECT_STREQ(formrules::SelectionText(c.rows, c.mark).GetString(), c.text) << c.rows;
}

TEST(FormRulesTest, TitleIsCutToTheCharactersThatFit) {
  struct Case {
    const char* title;
    int max;
    const char* shown;
  } cases[] = {
      {"", 10, "Taviro"},
      {"行情中心", 4, "行情中心"},
      {"沪深A股涨幅排名", 4, "沪深A股..."},
      {"ABCDEF", 0, "..."},
      {"ABC", -3, "..."},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8(formrules::TitleText(U(c.title), c.max)), c.shown) << c.title;
}

TEST(FormRulesTest, TitleCharCountAndClientHeights) {
  // Portrait windows keep one character's room, landscape ones the width of "...".
  EXPECT_EQ(formrules::TitleCharCount(240, 40, 12, 9, TRUE), ((240 - 40) / 2 - 12) / 12);
  EXPECT_EQ(formrules::TitleCharCount(320, 40, 12, 9, FALSE), ((320 - 40) / 2 - 9) / 12);
  EXPECT_EQ(formrules::TitleCharCount(240, 40, 0, 9, TRUE), 0);

  int portrait = 0;
  int landscape = 0;
  formrules::ClientHeights(240, 294, 320, &portrait, &landscape);
  EXPECT_EQ(portrait, 294);
  EXPECT_EQ(landscape, 214);
  formrules::ClientHeights(320, 214, 240, &portrait, &landscape);
  EXPECT_EQ(portrait, 294);
  EXPECT_EQ(landscape, 214);
}

class FormNavTest : public CustomFormTest {
 protected:
  void SetUp() override {
    CustomFormTest::SetUp();
    for (auto [name, value] : {std::pair{"_SA", "SA1"}, {"_STATIONCODE", "ST"}, {"_ACOUNT1", "AC"}, {"PWD", "pw"},
                               {"KV", "kv"}})
      SetVar(U(name), U(value));
  }
  void TearDown() override {
    for (const char* name : {"_SA", "_STATIONCODE", "_ACOUNT1", "PWD", "KV"}) SetVar(U(name), U(""));
    CustomFormTest::TearDown();
  }
};

// The bar commands of the generic page form and of the reference routine.
TEST_F(FormNavTest, BarCommandsBuildTheirActions) {
  struct Case {
    UINT id;
    bool reference;
    const char* code;  // nullptr: no action
    const char* label;
    const char* params;
  } cases[] = {
      {ID_BOTTOMBAR_FAVOURITES, false, "QXR", "自选股", "T=1&_SA=SA1"},
      {ID_BOTTOMBAR_FAVOURITES, true, "QXR", "osecu", "_QXR=&T=1&_SA=SA1"},
      {ID_BOTTOMBAR_QUOTES, false, "DefaultPage", "行情", "_DefaultPage=&T=0"},
      {ID_BOTTOMBAR_TRADING, false, "logon", "在线交易", "_STATIONCODE=ST&_ACOUNT1=AC&PWD=pw&KV=kv"},
      {ID_BOTTOMBAR_TRADING, true, "logon", "在线交易", "_logon=&_STATIONCODE=ST&_ACOUNT1=AC&PWD=pw&KV=kv"},
      {ID_BOTTOMBAR_MARKET, false, "QXR", "沪深A", "T=2&TA=0&TB=910&PG=0"},
      {ID_BOTTOMBAR_MARKET, true, "QXR", "沪深A", "_DefaultPage=&T=2&TA=0&TB=910&PG=0"},
      {ID_HOME_BUTTON, false, "START", "", ""},
      {6600, false, nullptr, "", ""},
      {ID_TOPBAR_EXIT, false, nullptr, "", ""},
      {6749, true, nullptr, "", ""},
  };
  CCustomForm custom;
  CPageForm reference(IDD_CUSTOM_FORM, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << (c.reference ? " reference" : ""));
    CPageForm& form = c.reference ? reference : static_cast<CPageForm&>(custom);
    std::unique_ptr<CAction> a(form.MakeNavAction(c.id));
    if (c.code == nullptr) {
      EXPECT_EQ(a, nullptr);
      continue;
    }
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->code.GetString(), c.code);
    EXPECT_STREQ(a->label.GetString(), c.label);
    EXPECT_EQ(Params(*a), c.params);
  }
}

TEST_F(FormNavTest, BackTakesThePreviousPageFromTheHistory) {
  CCustomForm form;
  auto page = std::unique_ptr<CListPage>(ListPage("B", {}, {}));
  page->url = U("B?P=2");
  form.m_pPage = page.get();

  std::unique_ptr<CAction> empty(form.MakeNavAction(ID_TOPBAR_BACK));
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->code.IsEmpty());  // no page for it: the navigator shows the home screen

  PushHistoryUrl(U("A?X=1"));
  PushHistoryUrl(U("B?P=2"));  // the page on screen itself is skipped
  std::unique_ptr<CAction> back(form.MakeNavAction(ID_TOPBAR_BACK));
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->code.GetString(), "A");
  EXPECT_EQ(Params(*back), "X=1");
}

// ---- The run step, in the modal loop -------------------------------------------------------

class RunStepTest : public CustomFormTest {
 protected:
  // Runs the form modally over the page while the steps drive it.
  INT_PTR Run(CCustomForm& form, CPage* page, Steps& steps) {
    form.m_pPage = page;
    form.m_pPageManager = &manager_;
    steps.Start();
    const INT_PTR result = form.DoModal();
    formstest::Pump();  // steps still queued run now, while what they use is alive
    return result;
  }
  static void Post(CWnd& wnd, UINT id) { wnd.PostMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  void CancelStrip() {
    CHttpWaitForm* strip = manager_.GetWaitForm();
    if (strip->IsModalRunning()) strip->PostMessage(WM_COMMAND, MAKEWPARAM(IDC_WAIT_CANCEL, BN_CLICKED), 0);
  }

  CPageManager manager_;
};

TEST_F(RunStepTest, CommandsWithoutAPageCloseTheFormWithTheirAction) {
  struct Case {
    UINT id;
    const char* code;
  } cases[] = {{ID_HOME_BUTTON, "START"}, {ID_TOPBAR_BACK, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::unique_ptr<CListPage> page(ListPage("列表", {"一"}, {}));
    CCustomForm form;
    Steps steps;
    steps.Then([&] { Post(form, c.id); });
    EXPECT_EQ(Run(form, page.get(), steps), IDCANCEL);
    EXPECT_TRUE(steps.Finished());
    ASSERT_NE(form.m_pPendingAction, nullptr);
    EXPECT_STREQ(form.m_pPendingAction->code.GetString(), c.code);
    EXPECT_EQ(form.m_pNextPage, nullptr);
  }
}

TEST_F(RunStepTest, APageForTheActionIsHandedOverWithACopyOfTheAction) {
  std::unique_ptr<CListPage> page(ListPage("列表", {"一"}, {"下一页"}));
  page->GetAction(0)->code = U("NEXT");
  page->GetAction(0)->AddParam(U("FILL"), U(""));
  page->AddVar(U("SID"), U("77"));
  SetVar(U("FILL"), U("fromstore"));
  auto* next = new CListPage(U("NEXT"), U("下一页"));
  next->url = U("NEXT?FILL=fromstore&SID=77");
  CachePage(next);

  CCustomForm form;
  Steps steps;
  steps.Then([&] { Post(form, ID_ACTION_FIRST); }).Then([&] {
    if (!manager_.GetWaitForm()->IsModalRunning()) return;
    ADD_FAILURE() << "not taken from the cache: " << form.m_pPendingAction->BuildUrl().GetString();
    CancelStrip();
    Post(form, ID_HOME_BUTTON);
  });
  EXPECT_EQ(Run(form, page.get(), steps), IDCANCEL);
  EXPECT_EQ(form.m_pNextPage, next);
  ASSERT_NE(form.m_pPendingAction, nullptr);
  EXPECT_NE(form.m_pPendingAction, page->GetAction(0));
  // The page's variables were added (and stored), the empty parameter filled from the store.
  EXPECT_STREQ(form.m_pPendingAction->BuildUrl().GetString(), "NEXT?FILL=fromstore&SID=77");
  EXPECT_STREQ(GetVar(U("SID")).GetString(), "77");
  EXPECT_EQ(page->GetAction(0)->GetParamCount(), 1);  // the page's own action is untouched
  SetVar(U("FILL"), U(""));
  SetVar(U("SID"), U(""));
}

TEST_F(RunStepTest, CommandsOutsideThePagesActionsDoNothing) {
  std::unique_ptr<CListPage> page(ListPage("列表", {"一"}, {"甲", "乙"}));
  CCustomForm form;
  Steps steps;
  steps.Then([&] { Post(form, ID_ACTION_FIRST + 2); })
      .Then([&] { Post(form, ID_ACTION_LAST); })
      .Then([&] { Post(form, 6600); })
      .Then([&] {
        EXPECT_TRUE(form.IsModalRunning());
        EXPECT_EQ(form.m_pPendingAction, nullptr);
        Post(form, ID_HOME_BUTTON);
      });
  EXPECT_EQ(Run(form, page.get(), steps), IDCANCEL);
  EXPECT_TRUE(steps.Finished());
}

// Cancelling the wait strip after a bottom-bar command: the form stays as it was and no page is
// handed over; a form without the rule closes with the cancel page.
TEST_F(RunStepTest, CancelledWaitStripKeepsTheFormOpen) {
  for (bool keeps : {true, false}) {
    SCOPED_TRACE(keeps);
    std::unique_ptr<CListPage> page(ListPage("列表", {"一", "二"}, {}));
    CCustomForm form;
    form.m_options.userCancelKeepsForm = keeps;
    CHttpWaitForm* strip = manager_.GetWaitForm();
    bool stayed = false;
    Steps steps;
    steps.Then([&] { Post(form, ID_BOTTOMBAR_QUOTES); })
        .Then([&] {
          // Inside the wait strip's own loop now.
          ASSERT_TRUE(strip->IsModalRunning());
          EXPECT_TRUE(strip->IsWindowVisible());
          strip->PostMessage(WM_COMMAND, MAKEWPARAM(IDC_WAIT_CANCEL, BN_CLICKED), 0);
        })
        .Then([&] {
          EXPECT_FALSE(strip->IsModalRunning());
          if (!form.IsModalRunning() || form.m_hWnd == nullptr) return;
          stayed = true;
          EXPECT_EQ(form.m_pNextPage, nullptr);
          ASSERT_NE(form.m_pPendingAction, nullptr);
          EXPECT_STREQ(form.m_pPendingAction->code.GetString(), "DefaultPage");
          EXPECT_EQ(page->focusRow, -1);
          Post(form, ID_HOME_BUTTON);
        });
    EXPECT_EQ(Run(form, page.get(), steps), IDCANCEL);
    EXPECT_TRUE(steps.Finished());
    EXPECT_EQ(stayed, keeps);
    ASSERT_NE(form.m_pPendingAction, nullptr);
    if (keeps) {
      EXPECT_STREQ(form.m_pPendingAction->code.GetString(), "START");
      EXPECT_EQ(form.m_pNextPage, nullptr);
    } else {
      ASSERT_NE(form.m_pNextPage, nullptr);
      EXPECT_STREQ(form.m_pNextPage->code.GetString(), "USERCANCEL");
      delete form.m_pNextPage;
      form.m_pNextPage = nullptr;
    }
    formstest::ClearRequests();
  }
}

// The quick entry opens with the page's security code; cancelled, it leaves the form as it was.
TEST_F(RunStepTest, CancelledQuickEntryKeepsTheForm) {
  std::unique_ptr<CListPage> page(ListPage("个股", {"一"}, {}));
  page->url = U("h_quote?SecuCode=600000&T=1");
  CCustomForm form;
  CHotKDlg& quick = theApp.m_dlgHotK;
  quick.m_mode = 2;
  Steps steps;
  steps.Then([&] { Post(form, ID_TOPBAR_QUICKENTRY); })
      .Then([&] {
        ASSERT_TRUE(quick.IsModalRunning());
        EXPECT_STREQ(quick.m_curCode.GetString(), "600000");
        EXPECT_EQ(quick.m_mode, 0);
        EXPECT_EQ(quick.m_pCallingForm, &form);
        quick.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      })
      .Then([&] {
        EXPECT_TRUE(form.IsModalRunning());
        EXPECT_EQ(form.m_pPendingAction, nullptr);
        Post(form, ID_HOME_BUTTON);
      });
  EXPECT_EQ(Run(form, page.get(), steps), IDCANCEL);
  EXPECT_TRUE(steps.Finished());
  formstest::ClearRequests();
}

// ---- The action-button bar ----------------------------------------------------------------

class ButtonBarTest : public CustomFormTest {
 protected:
  void TearDown() override {
    if (form_.m_hWnd != nullptr) form_.DestroyWindow();
    CustomFormTest::TearDown();
  }
  void Open(CPage* page) {
    form_.m_pPage = page;
    form_.m_pPageManager = &manager_;
    ASSERT_TRUE(form_.Create(IDD_CUSTOM_FORM));
    formstest::Pump();
  }
  // The popup's item ids.
  std::vector<int> PopupIds() const {
    std::vector<int> ids;
    HMENU menu = form_.m_moreMenu.GetSafeHmenu();
    if (menu == nullptr) return ids;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) ids.push_back(static_cast<int>(::GetMenuItemID(menu, i)));
    return ids;
  }
  std::vector<int> Range(int first, int last) const {
    std::vector<int> ids;
    for (int i = first; i < last; ++i) ids.push_back(ID_ACTION_FIRST + i);
    return ids;
  }
  // Every button lies in the bar above the bottom bar, left to right, with its caption.
  void ExpectButtonsInTheBar(CPage* page) {
    const int bottom = form_.CurrentClientHeight() - form_.m_bottomBarHeight;
    int lastRight = 0;
    for (int i = 0; i < form_.m_actionButtonCount; ++i) {
      CButton* b = form_.m_actionButtons[i];
      CRect r;
      b->GetWindowRect(&r);
      form_.ScreenToClient(&r);
      EXPECT_EQ(b->GetDlgCtrlID(), ID_ACTION_FIRST + i);
      EXPECT_EQ(r.bottom, bottom);
      EXPECT_EQ(r.Height(), form_.m_buttonBarHeight);
      EXPECT_GT(r.left, lastRight);
      EXPECT_LE(r.right, ::GetSystemMetrics(SM_CXSCREEN));
      lastRight = r.right;
      CString caption;
      b->GetWindowText(caption);
      EXPECT_EQ(caption, formrules::ButtonCaption(page->GetAction(i)->label));
    }
  }

  CPageManager manager_;
  CCustomForm form_;
};

TEST_F(ButtonBarTest, ActionsThatDoNotFitGoToTheMorePopup) {
  std::unique_ptr<CListPage> page(ListPage("操作", {"一"},
                                           {"买入-买入股票", "卖出-卖出股票", "撤单", "查询-查询委托", "资金",
                                            "持仓-我的持仓", "转账-银证转账", "退出"}));
  Open(page.get());
  const int n = page->GetActionCount();
  const int fit = form_.m_actionButtonCount;
  ASSERT_GT(fit, 0);
  ASSERT_LT(fit, n);
  ExpectButtonsInTheBar(page.get());
  ASSERT_NE(form_.m_pMoreButton, nullptr);
  EXPECT_EQ(form_.m_pMoreButton->GetDlgCtrlID(), static_cast<int>(ID_MORE));
  EXPECT_EQ(PopupIds(), Range(fit, n));
  formstest::Shot("button_bar_more_240x320");

  // Landscape leaves room for more buttons; the popup holds exactly the rest.
  quilla::win::Rotate();
  formstest::Pump();
  EXPECT_GT(form_.m_actionButtonCount, fit);
  ExpectButtonsInTheBar(page.get());
  if (form_.m_actionButtonCount < n) {
    ASSERT_NE(form_.m_pMoreButton, nullptr);
    EXPECT_EQ(PopupIds(), Range(form_.m_actionButtonCount, n));
  } else {
    EXPECT_EQ(form_.m_pMoreButton, nullptr);
  }
  formstest::Shot("button_bar_more_320x240");
}

TEST_F(ButtonBarTest, AMoreButtonGoesWhenARotationMakesRoomForAll) {
  // Fits in 320 pixels but not in 240.
  std::unique_ptr<CListPage> page(ListPage("操作", {"一"}, {"第一个按钮", "第二个按钮", "第三个按钮"}));
  Open(page.get());
  EXPECT_LT(form_.m_actionButtonCount, 3);
  EXPECT_NE(form_.m_pMoreButton, nullptr);
  quilla::win::Rotate();
  formstest::Pump();
  EXPECT_EQ(form_.m_actionButtonCount, 3);
  EXPECT_EQ(form_.m_pMoreButton, nullptr);
  EXPECT_TRUE(PopupIds().empty());
  ExpectButtonsInTheBar(page.get());
}

TEST_F(ButtonBarTest, NothingIsBuiltWhenTheFirstActionDoesNotFit) {
  std::unique_ptr<CListPage> page(
      ListPage("操作", {"一"}, {"这是一个非常非常非常非常非常长的按钮标题文字", "短"}));
  Open(page.get());
  EXPECT_EQ(form_.m_actionButtonCount, 0);
  EXPECT_EQ(form_.m_pMoreButton, nullptr);
  EXPECT_TRUE(PopupIds().empty());
}

TEST_F(ButtonBarTest, AllActionsFitWithoutMore) {
  std::unique_ptr<CListPage> page(ListPage("操作", {"一"}, {"确定", "返回"}));
  Open(page.get());
  EXPECT_EQ(form_.m_actionButtonCount, 2);
  EXPECT_EQ(form_.m_pMoreButton, nullptr);
  ExpectButtonsInTheBar(page.get());
}

}  // namespace
