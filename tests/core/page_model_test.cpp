#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/page.h"

namespace {

std::string S(const CUtf8String& s) { return s.GetString(); }

TEST(PageModel, ConstructedFieldsOfEveryKind) {
  struct Case {
    std::unique_ptr<CPage> page;
    int pageType;
  };
  Case cases[] = {
      {std::make_unique<CPage>("C"), 0},        {std::make_unique<CPage>("C", "T"), 0},
      {std::make_unique<CDrawPage>("C"), 1},    {std::make_unique<CListPage>("C"), 2},
      {std::make_unique<CListPage>("C", "T"), 2}, {std::make_unique<CFormPage>("C"), 3},
      {std::make_unique<CFormPage>("C", "T"), 3}, {std::make_unique<CChartPage>("C"), 1},
      {std::make_unique<CPanelPage>("C"), 11},  {std::make_unique<CColumnPage>("C"), 13},
      {std::make_unique<CDataPage>("C"), 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S(c.page->code), "C");
    EXPECT_EQ(c.page->pageType, c.pageType);
    EXPECT_EQ(c.page->pageVer, 0);
    EXPECT_EQ(c.page->bufferType, -1);
    EXPECT_EQ(c.page->backType, 0);
    EXPECT_EQ(S(c.page->enter), "true");
    EXPECT_EQ(c.page->GetActionCount(), 0);
  }
  EXPECT_EQ(S(cases[1].page->title), "T");
  EXPECT_TRUE(cases[0].page->title.IsEmpty());
}

TEST(PageModel, ItemsAreAddedAsCopies) {
  CListPage page("L");
  CAction action("A", "label");
  action.AddParam("K", "V");
  page.AddAction(action);
  page.AddListItem(action);
  page.AddItem(action);
  action.SetParam("K", "changed");
  action.label = "changed";
  for (const CItemArray* items : {&page.actions, &page.listItems, &page.rows}) {
    const CAction* copy = static_cast<CAction*>(items->GetAt(0));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, &action);
    EXPECT_EQ(S(copy->label), "label");
    EXPECT_EQ(S(copy->GetParamValue("K")), "V");
  }
  CNameValue pair("N", "1");
  page.AddVar(pair);
  page.AddVar("M", "2");
  pair.value = "changed";
  EXPECT_EQ(page.GetVarCount(), 2);
  EXPECT_EQ(S(static_cast<CNameValue*>(page.variables.GetAt(0))->value), "1");
  page.AddAction("B", "second");
  EXPECT_EQ(S(page.GetAction(1)->code), "B");
  EXPECT_EQ(page.GetAction(2), nullptr);
  EXPECT_EQ(page.GetAction(-1), nullptr);
  page.SetSelected(1);
  EXPECT_EQ(page.GetSelected(), 1);
}

TEST(PageModel, FormItemsAndRemoval) {
  CFormPage page("F", "Title");
  page.AddItem(CFormItem("static"));
  page.AddItem(CFormItem(1, "input"));
  page.AddItem(CFormItem(1, "code", 2, 6, "SA", "600000"));
  const CFormItem* full = page.GetItem(2);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->itemTextType, 2);  // text type comes before the length
  EXPECT_EQ(full->itemLen, 6);
  EXPECT_EQ(S(full->itemName), "SA");
  EXPECT_EQ(S(full->itemValue), "600000");
  EXPECT_EQ(page.GetItem(0)->itemType, 0);
  EXPECT_EQ(page.GetItem(1)->itemType, 1);

  for (int outside : {-1, 3, 100}) {
    page.RemoveItem(outside);
    EXPECT_EQ(page.GetItemCount(), 3);
  }
  page.RemoveItem(1);
  ASSERT_EQ(page.GetItemCount(), 2);
  EXPECT_EQ(S(page.GetItem(1)->itemText), "code");
  EXPECT_EQ(page.GetItem(2), nullptr);

  CFormItem copy;
  copy = *full;
  EXPECT_EQ(S(copy.itemText), "code");
  EXPECT_EQ(copy.itemLen, 6);
}

// Deleting a page through its base deletes everything it holds (AddressSanitizer reports any
// leak or double delete).
TEST(PageModel, DeletingPagesFreesWhatTheyHold) {
  std::unique_ptr<CPage> list(new CListPage("L"));
  static_cast<CListPage*>(list.get())->AddItem(CAction("R", "row"));
  list->AddAction("A", "a");
  list->AddVar("V", "1");
  list->AddListItem(CAction("I", "item"));

  std::unique_ptr<CPage> chart(new CChartPage("K"));
  static_cast<CChartPage*>(chart.get())->AddDrawData(new CDrawData);
  static_cast<CChartPage*>(chart.get())->AddDrawData(nullptr);
  EXPECT_EQ(static_cast<CChartPage*>(chart.get())->GetDrawDataCount(), 1);

  std::unique_ptr<CPage> draw(new CDrawPage("D"));
  static_cast<CDrawPage*>(draw.get())->drawData = new CDrawData[2];
  static_cast<CDrawPage*>(draw.get())->drawDataCount = 2;

  std::unique_ptr<CPage> data(new CDataPage("T"));
  std::unique_ptr<CPage> refreshing(new CDataPage("T"));
  static_cast<CDataPage*>(refreshing.get())->refresh = new CAction("QXR", "");

  std::unique_ptr<CPage> form(new CFormPage("F"));
  static_cast<CFormPage*>(form.get())->AddItem(CFormItem("x"));
}

// A list page whose rows were read in one block and shared as its list items, with rows and
// list items added one by one besides: deleting it frees each exactly once.
TEST(PageModel, DeletingAListPageWithReadRowsFreesEachOnce) {
  for (const int reserved : {0, 1, 3}) {
    SCOPED_TRACE(reserved);
    std::unique_ptr<CListPage> list(new CListPage("L"));
    list->ReserveReadRows(reserved);
    for (int i = 0; i < 3; ++i) {  // past the reserved room when it is smaller
      CAction* row = list->AddReadRow("R?A=1&B=2&C=3&D=4&E=5");
      ASSERT_EQ(row->GetParamCount(), 5);
      row->AddParam("F", "6");
    }
    list->AddItem(CAction("X", "added"));
    list->AddListItem(CAction("I", "item"));
    list->ShareRowsAsListItems();
    ASSERT_EQ(list->GetItemCount(), 4);
    ASSERT_EQ(list->listItems.GetCount(), 5);
    EXPECT_EQ(list->listItems.GetAt(1), list->rows.GetAt(0));
    EXPECT_EQ(static_cast<CAction*>(list->rows.GetAt(2))->GetParamValue("F"), CUtf8String("6"));
  }
}

TEST(PageModel, DefaultDrawDataRecord) {
  CDrawData record;
  EXPECT_TRUE(record.id.IsEmpty());
  EXPECT_TRUE(record.data.IsEmpty());
  EXPECT_TRUE(record.url.IsEmpty());
  EXPECT_TRUE(record.a10.IsEmpty());
  EXPECT_EQ(record.refreshType + record.refreshInter + record.dataType, 0);
}

}  // namespace
