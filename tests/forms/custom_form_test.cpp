// The generic page form: text-item merging and edit rules, the input-form layout (labels, edits
// by type, the read-only text box, the keyboard and the menu bar), the list page and its "S"
// value, password inputs under "_RC4KEY", the two-tap rule, the message-box frame, rotation, and
// screens of a list page and an input form at both sizes.
#include "forms/custom_form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/tilde_codec.h"
#include "custom_form_fixture.h"
#include "forms/link_list.h"
#include "forms/static_ex.h"

namespace {

using formtest::CustomFormTest;
using formtest::Steps;
using formtest::U;
using formtest::Utf8;

TEST(CustomFormRulesTest, RunsOfTextItemsMergeIntoTheirFirst) {
  CFormPage page(U("F"));
  page.AddItem(CFormItem(0, U("一")));
  page.AddItem(CFormItem(0, U("二")));
  page.AddItem(CFormItem(0, U("三")));
  page.AddItem(CFormItem(1, U("代码"), 2, 6, U("SC"), U("")));
  page.AddItem(CFormItem(0, U("四")));
  page.AddItem(CFormItem(0, U("五")));
  page.AddItem(CFormItem(1, U("名称"), 0, 6, U("NM"), U("")));
  customform::MergeTextItems(&page);
  ASSERT_EQ(page.GetItemCount(), 4);
  EXPECT_STREQ(page.GetItem(0)->itemText.GetString(), "一\n二\n三");
  EXPECT_EQ(page.GetItem(1)->itemType, 1);
  EXPECT_STREQ(page.GetItem(2)->itemText.GetString(), "四\n五");
  EXPECT_EQ(page.GetItem(3)->itemType, 1);
}

TEST(CustomFormRulesTest, EditLimitAndStyleByType) {
  struct Limit {
    int len;
    int limit;
  } limits[] = {{0, 20}, {-5, 20}, {1, 1}, {6, 6}, {127, 127}, {128, 20}, {100000, 20}};
  for (const auto& c : limits) EXPECT_EQ(customform::EditLimit(c.len), c.limit) << c.len;
  struct Style {
    int type;
    DWORD style;
  } styles[] = {{0x10000, 0x508000A0}, {2, 0x50802080}, {0, 0x50800080}, {1, 0x50800080}, {3, 0x50800080}};
  for (const auto& c : styles) EXPECT_EQ(customform::EditStyle(c.type), c.style) << c.type;
}

class CustomFormWindowTest : public formtest::FormWindowTest {
 protected:
  void TearDown() override {
    SetVar(U("_RC4KEY"), U(""));
    FormWindowTest::TearDown();
  }
  CEdit* Edit(int i) const { return static_cast<CEdit*>(form_->m_edits[i]); }
  CStaticEx* Label(int i) const { return static_cast<CStaticEx*>(form_->m_labels[i]); }

  // An order form: a text, a code (digits), a name and a long remark, a password.
  static CFormPage* OrderPage() {
    CFormPage* page = FormPage("委托下单");
    page->AddItem(CFormItem(0, U("请输入委托信息")));
    page->AddItem(CFormItem(0, U("价格以元为单位")));
    page->AddItem(CFormItem(1, U("代码"), 2, 6, U("SC"), U("600000")));
    page->AddItem(CFormItem(1, U("名称"), 0, 4, U("NM"), U("")));
    page->AddItem(CFormItem(1, U("备注"), 0, 30, U("RM"), U("")));
    page->AddItem(CFormItem(1, U("交易密码"), 0x10000, 0, U("TRADEPWD"), U("")));
    page->AddAction(U("ORDER"), U("确定"));
    page->AddAction(U("START"), U("返回"));
    return page;
  }
};

TEST_F(CustomFormWindowTest, InputFormLaysOutLabelsAndEditsByType) {
  Open(OrderPage());
  auto* page = static_cast<CFormPage*>(page_.get());
  ASSERT_EQ(page->GetItemCount(), 5);  // the two texts became one
  ASSERT_EQ(form_->m_labels.GetCount(), 5);
  ASSERT_EQ(form_->m_edits.GetCount(), 4);
  ASSERT_EQ(form_->m_inputs.GetCount(), 4);
  EXPECT_EQ(form_->m_editItems[0], 1);
  EXPECT_EQ(form_->m_editItems[3], 4);
  EXPECT_EQ(Label(0)->GetDlgCtrlID(), ID_FORM_TEXT_LABEL);
  EXPECT_EQ(Label(1)->GetDlgCtrlID(), ID_FORM_CAPTION_LABEL);
  for (int i = 0; i < form_->m_labels.GetCount(); ++i) EXPECT_FALSE(Label(i)->IsWindowVisible()) << i;

  struct Expect {
    int id;
    DWORD style;
    UINT limit;
    const char* text;
  } expects[] = {
      {6000, 0x50802080, 6, "600000"},
      {6001, 0x50800080, 4, ""},
      {6002, 0x50800080, 30, ""},
      {6003, 0x508000A0, 20, ""},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Edit(i)->GetDlgCtrlID(), expects[i].id);
    EXPECT_EQ(Edit(i)->GetStyle() & 0xFFFF00FF, expects[i].style & 0xFFFF00FF);
    EXPECT_EQ(Edit(i)->GetStyle() & (ES_PASSWORD | ES_NUMBER), expects[i].style & (ES_PASSWORD | ES_NUMBER));
    EXPECT_NE(Edit(i)->GetExStyle() & WS_EX_CLIENTEDGE, 0u);
    EXPECT_EQ(Edit(i)->GetLimitText(), expects[i].limit);
    CString text;
    Edit(i)->GetWindowText(text);
    EXPECT_EQ(Utf8(text), expects[i].text);
  }
  const int width = ::GetSystemMetrics(SM_CXSCREEN);
  // A short field sits right of its caption; the 30-character remark does not fit there and
  // moves under its caption, from the left margin.
  const CRect codeCaption = ClientRectOf(Label(1));
  const CRect code = ClientRectOf(Edit(0));
  EXPECT_EQ(code.left, codeCaption.right + 2);
  EXPECT_EQ(code.top, codeCaption.top - 4);
  const CRect remarkCaption = ClientRectOf(Label(3));
  const CRect remark = ClientRectOf(Edit(2));
  EXPECT_EQ(remark.left, 5);
  EXPECT_EQ(remark.top, remarkCaption.bottom + 8);
  EXPECT_EQ(remark.right, width - 25);
  // A digits field measures its limit with the width of "0": six digits fit beside the caption.
  EXPECT_LT(6 * form_->m_digitWidth, code.Width());

  // An editable field brings the soft keyboard and the form's menu bar.
  ASSERT_NE(form_->m_keyboard.GetSafeHwnd(), nullptr);
  EXPECT_TRUE(form_->m_keyboard.IsWindowVisible());
  ASSERT_NE(form_->m_hMenuBar, nullptr);
  EXPECT_TRUE(::IsWindowVisible(form_->m_hMenuBar));
  EXPECT_EQ(::GetFocus(), Edit(0)->m_hWnd);
}

TEST_F(CustomFormWindowTest, TooTallTextBecomesAReadOnlyBoxWithoutKeyboard) {
  CFormPage* page = FormPage("公告");
  CUtf8String text;
  for (int i = 0; i < 60; ++i) text.Append("这是一段很长的公告内容，");
  page->AddItem(CFormItem(0, text));
  page->AddAction(U("START"), U("返回"));
  Open(page);
  ASSERT_EQ(form_->m_inputs.GetCount(), 1);
  EXPECT_EQ(form_->m_edits.GetCount(), 0);
  EXPECT_EQ(form_->m_labels.GetCount(), 0);
  auto* box = static_cast<CEdit*>(form_->m_inputs[0]);
  EXPECT_EQ(box->GetDlgCtrlID(), ID_FORM_EDIT_FIRST);
  EXPECT_NE(box->GetStyle() & ES_READONLY, 0u);
  EXPECT_NE(box->GetStyle() & ES_MULTILINE, 0u);
  const CRect r = ClientRectOf(box);
  EXPECT_EQ(r.bottom, form_->CurrentClientHeight() - form_->m_bottomBarHeight - form_->m_buttonBarHeight - 2);
  EXPECT_EQ(form_->m_keyboard.GetSafeHwnd(), nullptr);
  EXPECT_FALSE(form_->m_hMenuBar != nullptr && ::IsWindowVisible(form_->m_hMenuBar));
  // The read-only box is painted on white.
  EXPECT_GT(formstest::CountPixels(CRect(r.left + 4, r.top + 4, r.left + 40, r.top + 40), RGB(255, 255, 255)), 0);
  formstest::Shot("custom_form_text_box_240x320");
}

TEST_F(CustomFormWindowTest, PasswordInputsAreEncryptedUnderThePersonalKey) {
  struct Case {
    const char* key;
    const char* password;
    const char* name;
    bool encrypted;
  } cases[] = {
      {"k3y", "123456", "", true},
      {"", "123456", "", false},
      {"k3y", "", "张三", false},  // an empty field adds nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "key '" << c.key << "' password '" << c.password << "'");
    CFormPage* page = FormPage("登录");
    page->AddItem(CFormItem(1, U("密码"), 0x10000, 6, U("TRADEPWD"), U("")));
    page->AddItem(CFormItem(1, U("姓名"), 0, 6, U("NAME"), U("")));
    page->AddVar(U("SID"), U("9"));
    page->AddAction(U("LOGIN"), U("登录"));
    if (form_ && form_->m_hWnd != nullptr) form_->DestroyWindow();
    Open(page);
    SetVar(U("_RC4KEY"), U(c.key));
    Edit(0)->SetWindowText(U(c.password).ToWide().GetString());
    Edit(1)->SetWindowText(U(c.name).ToWide().GetString());
    CAction action(U("LOGIN"), U(""));
    form_->AddFormInput(&action);
    EXPECT_STREQ(action.GetParamValue(U("SID")).GetString(), "9");
    CNameValue* pwd = action.FindParam(U("TRADEPWD"));
    if (*c.password == 0) {
      EXPECT_EQ(pwd, nullptr);
    } else {
      ASSERT_NE(pwd, nullptr);
      const CUtf8String expected = c.encrypted ? EncryptAndEncode(U(c.key), U(c.password)) : U(c.password);
      EXPECT_EQ(pwd->value, expected);
      if (c.encrypted) {
        EXPECT_NE(pwd->value, U(c.password));
      }
    }
    CNameValue* name = action.FindParam(U("NAME"));
    if (*c.name == 0) {
      EXPECT_EQ(name, nullptr);
    } else {
      ASSERT_NE(name, nullptr);
      EXPECT_STREQ(name->value.GetString(), c.name);  // only names with "PWD" are encrypted
    }
  }
}

TEST_F(CustomFormWindowTest, ListSelectionFillsAnEmptyS) {
  Open(ListPage("选择", {"甲", "乙", "丙", "丁"}, {"确定"}));
  ASSERT_NE(form_->m_pList, nullptr);
  ASSERT_EQ(form_->m_pList->GetItemCount(), 4);
  form_->m_pList->SetSelectionMark(2);
  struct Case {
    const char* s;  // nullptr: no "S" parameter
    const char* result;
  } cases[] = {{"", "0010"}, {"0101", "0101"}, {nullptr, nullptr}};
  for (const auto& c : cases) {
    CAction action(U("PICK"), U(""));
    if (c.s != nullptr) action.AddParam(U("S"), U(c.s));
    form_->AddFormInput(&action);
    CNameValue* s = action.FindParam(U("S"));
    if (c.result == nullptr) {
      EXPECT_EQ(s, nullptr);
    } else {
      ASSERT_NE(s, nullptr);
      EXPECT_STREQ(s->value.GetString(), c.result);
    }
  }
  form_->m_pList->SetSelectionMark(-1);
  CAction none(U("PICK"), U(""));
  none.AddParam(U("S"), U(""));
  form_->AddFormInput(&none);
  EXPECT_STREQ(none.GetParamValue(U("S")).GetString(), "0000");
}

TEST_F(CustomFormWindowTest, ListPageSelectsItsFocusRowAgain) {
  CListPage* page = ListPage("列表", {"甲", "乙", "丙"}, {});
  page->focusRow = 2;
  Open(page);
  ASSERT_NE(form_->m_pList, nullptr);
  EXPECT_EQ(form_->m_pList->GetNextItem(-1, LVNI_SELECTED), 2);
  const CRect list = ClientRectOf(form_->m_pList);
  EXPECT_EQ(list.top, form_->m_titleBarHeight);
  EXPECT_EQ(list.bottom, form_->CurrentClientHeight() - form_->m_bottomBarHeight);  // no actions: no bar
}

TEST_F(CustomFormWindowTest, LoneMessageIsFramedInTheMiddle) {
  for (const char* title : {"提示", "明细信息"}) {
    SCOPED_TRACE(title);
    CFormPage* page = FormPage(title);
    page->AddItem(CFormItem(0, U("操作已成功完成。")));
    page->AddAction(U("START"), U("首页"));
    if (form_ && form_->m_hWnd != nullptr) form_->DestroyWindow();
    Open(page);
    form_->Invalidate();
    formstest::Pump();
    const int w = ::GetSystemMetrics(SM_CXSCREEN);
    const int h = form_->CurrentClientHeight();
    const CRect middle(w / 8 - 6, h / 3 - 16, w - w / 8 + 6, 2 * h / 3);
    const int frame = formstest::CountPixels(middle, 0xFF8000);
    // A band under the title bar, above the text (which starts 5 pixels lower).
    const int white = formstest::CountPixels(CRect(0, form_->m_titleBarHeight + 1, w, form_->m_titleBarHeight + 5),
                                             RGB(255, 255, 255));
    if (std::string(title) == "明细信息") {
      EXPECT_EQ(frame, 0);
      EXPECT_EQ(white, w * 4);  // the content area is white
      formstest::Shot("custom_form_detail_240x320");
    } else {
      EXPECT_GT(frame, 0);
      EXPECT_EQ(white, 0);
      formstest::Shot("custom_form_message_240x320");
    }
  }
}

TEST_F(CustomFormWindowTest, RotationRebuildsTheControls) {
  Open(OrderPage());
  Edit(1)->SetWindowText(u"typed");
  const int portraitButtons = form_->m_actionButtonCount;
  quilla::win::Rotate();
  formstest::Pump();
  ASSERT_EQ(form_->m_edits.GetCount(), 4);
  CString code;
  CString name;
  Edit(0)->GetWindowText(code);
  Edit(1)->GetWindowText(name);
  EXPECT_EQ(Utf8(code), "600000");  // the item's initial value again
  EXPECT_EQ(Utf8(name), "");
  EXPECT_EQ(form_->m_screenWidth, 320);
  EXPECT_GE(form_->m_actionButtonCount, portraitButtons);
  EXPECT_EQ(ClientRectOf(Edit(2)).right, 320 - 25);
  formstest::Shot("custom_form_input_320x240");
}

TEST_F(CustomFormWindowTest, KeyboardToggleAndCloseKeyboardDriveTheMenuBar) {
  Open(OrderPage());
  ASSERT_NE(form_->m_hMenuBar, nullptr);
  ASSERT_TRUE(::IsWindowVisible(form_->m_hMenuBar));
  form_->SendMessage(WM_KEYBOARD_TOGGLED, 0, 0);
  EXPECT_FALSE(::IsWindowVisible(form_->m_hMenuBar));
  form_->SendMessage(WM_KEYBOARD_TOGGLED, 0, 0);
  EXPECT_TRUE(::IsWindowVisible(form_->m_hMenuBar));
  form_->SendMessage(WM_COMMAND, ID_MENU_CLOSE_KEYBOARD, 0);
  EXPECT_FALSE(::IsWindowVisible(form_->m_hMenuBar));
  EXPECT_FALSE(form_->m_menuBarShown);
}

// The form's own menu bar (shown with the soft keyboard) keeps to the bottom of the turned
// screen, full width, and goes back when the screen turns back.
TEST_F(CustomFormWindowTest, OwnMenuBarFollowsATurn) {
  Open(OrderPage());
  ASSERT_NE(form_->m_hMenuBar, nullptr);
  ASSERT_TRUE(::IsWindowVisible(form_->m_hMenuBar));
  for (const auto& size : {std::pair{320, 240}, std::pair{240, 320}}) {
    quilla::win::Rotate();
    formstest::Pump();
    CRect bar;
    ::GetWindowRect(form_->m_hMenuBar, &bar);
    EXPECT_EQ(bar.bottom, size.second) << size.first;
    EXPECT_EQ(bar.left, 0);
    EXPECT_EQ(bar.Width(), size.first);
    EXPECT_TRUE(::IsWindowVisible(form_->m_hMenuBar));
  }
}

// ---- In the modal loop --------------------------------------------------------------------

class CustomFormModalTest : public CustomFormTest {
 protected:
  INT_PTR Run(CCustomForm& form, CPage* page, Steps& steps) {
    form.m_pPage = page;
    form.m_pPageManager = &manager_;
    steps.Start();
    const INT_PTR result = form.DoModal();
    formstest::Pump();
    return result;
  }
  CPageManager manager_;
};

// A row whose text fits opens on the first tap; a longer one needs a second tap on the same row.
TEST_F(CustomFormModalTest, LongRowsOpenOnTheSecondTap) {
  std::unique_ptr<CListPage> page(ListPage("列表", {"短", "这一行的文字非常非常非常非常长，一行显示不下"}, {}));
  for (int n = 0; n < 2; ++n) {
    auto* cached = new CListPage(U("ROW"), U("行"));
    cached->url = CUtf8String("ROW?N=") + CUtf8String::FromInt(n);
    CachePage(cached);
  }
  struct Case {
    std::vector<int> taps;  // rows tapped, in order
    int opened;
  } cases[] = {{{0}, 0}, {{1, 1}, 1}, {{1, 0}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opened);
    CCustomForm form;
    page->focusRow = -1;
    size_t tapped = 0;
    Steps steps;
    std::function<void()> tap = [&] {
      if (!form.IsModalRunning() || tapped == c.taps.size()) return;
      const int row = c.taps[tapped++];
      if (tapped > 1) {
        EXPECT_EQ(form.m_pPendingAction, nullptr);  // the first tap only selected the long row
        EXPECT_EQ(form.m_selectedRow, c.taps[0]);
      }
      for (int i = 0; i < form.m_pList->GetItemCount(); ++i) form.m_pList->SetItemState(i, 0, LVIS_SELECTED);
      form.m_pList->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      NMHDR header{form.m_pList->m_hWnd, ID_LINK_LIST, NM_CLICK};
      form.SendMessage(WM_NOTIFY, ID_LINK_LIST, reinterpret_cast<LPARAM>(&header));
    };
    steps.Then(tap).Then(tap);
    EXPECT_EQ(Run(form, page.get(), steps), IDCANCEL);
    ASSERT_NE(form.m_pPendingAction, nullptr);
    EXPECT_EQ(form.m_pPendingAction->GetParamValue(U("N")).ToInt(), c.opened);
    EXPECT_EQ(page->focusRow, c.opened);
    EXPECT_EQ(form.m_pNextPage, FindCachedPage(CUtf8String("ROW?N=") + CUtf8String::FromInt(c.opened)));
  }
}

TEST_F(CustomFormModalTest, GoHomeFromTheMenuBarClosesTheForm) {
  CFormPage* page = FormPage("输入");
  page->AddItem(CFormItem(1, U("代码"), 2, 6, U("SC"), U("")));
  std::unique_ptr<CPage> owned(page);
  CCustomForm form;
  Steps steps;
  steps.Then([&] { form.PostMessage(WM_COMMAND, ID_MENU_GO_HOME, 0); });
  EXPECT_EQ(Run(form, page, steps), IDCANCEL);
  ASSERT_NE(form.m_pPendingAction, nullptr);
  EXPECT_STREQ(form.m_pPendingAction->code.GetString(), "START");
  EXPECT_EQ(form.m_pNextPage, nullptr);
}

// ---- Screens --------------------------------------------------------------------------------

class CustomFormScreenTest : public CustomFormWindowTest, public testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(CustomFormScreenTest, ListPageAndInputForm) {
  const auto [w, h] = GetParam();
  Screen(w, h);
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  PushHistoryUrl(U("START"));
  Open(ListPage("沪深A股涨幅排名（按涨幅从高到低排列）",
                {"浦发银行 600000  10.52  +2.15%", "白云机场 600004  12.30  +1.02%",
                 "东风汽车 600006  5.11  -0.39%", "中国国贸 600007  15.80  +0.12%",
                 "首创股份 600008  4.06  +3.05%，一行很长的说明文字会在选中时滚动"},
                {"刷新", "下页-下一页", "上页-上一页", "排序-按成交量排序", "自选-加入自选"}));
  formstest::Pump();
  ASSERT_NE(form_->m_pList, nullptr);
  EXPECT_TRUE(form_->m_showBack);
  formstest::Shot("custom_form_list_" + size);

  form_->DestroyWindow();
  Open(OrderPage());
  formstest::Pump();
  formstest::Shot("custom_form_input_" + size);
  // The labels are painted in white between the title bar and the first edit.
  const CRect label = ClientRectOf(Label(0));
  EXPECT_GT(formstest::CountPixels(label, RGB(255, 255, 255)), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CustomFormScreenTest,
                         testing::Values(std::pair{240, 320}, std::pair{480, 640}));

}  // namespace
