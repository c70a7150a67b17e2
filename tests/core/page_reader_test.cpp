#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/page_reader.h"
#include "core/tilde_codec.h"
#include "core/variable_store.h"

namespace {

std::string S(const CUtf8String& s) { return s.GetString(); }

std::unique_ptr<CPageNode> ParseNode(const std::string& document) {
  CPageParser parser(CUtf8String(document.c_str()));
  return std::unique_ptr<CPageNode>(parser.Parse());
}

std::unique_ptr<CPage> ReadPage(const std::string& document) {
  std::unique_ptr<CPageNode> root = ParseNode(document);
  if (!root) return nullptr;
  return std::unique_ptr<CPage>(CreatePageFromNode(root.get()));
}

template <typename T>
T* As(const std::unique_ptr<CPage>& page) {
  T* p = dynamic_cast<T*>(page.get());
  EXPECT_TRUE(p != nullptr);
  return p;
}

TEST(CreatePageFromNode, RequiresTypeAndCode) {
  EXPECT_FALSE(ReadPage("<page><pageType>7</pageType></page>"));
  EXPECT_FALSE(ReadPage("<page><pageCode>X</pageCode></page>"));
  EXPECT_FALSE(ReadPage("<page><pageCode>X</pageCode><pageType></pageType></page>"));
  EXPECT_FALSE(ReadPage("<page><c>X</c><e><x>7</x></e></page>"));
  EXPECT_EQ(CreatePageFromNode(nullptr), nullptr);
  std::unique_ptr<CPage> page = ReadPage("<page><pageCode>X</pageCode><pageType>7</pageType></page>");
  ASSERT_TRUE(page);
  EXPECT_EQ(typeid(*page), typeid(CPage));
  EXPECT_EQ(page->pageType, 7);
  EXPECT_EQ(S(page->code), "X");
}

struct KindCase {
  const char* type;
  const std::type_info& kind;
  int pageType;
};

TEST(CreatePageFromNode, ChoosesTheKindByPageType) {
  const KindCase cases[] = {
      {"0", typeid(CPage), 0},         {"1", typeid(CDrawPage), 1},    {"2", typeid(CListPage), 2},
      {"3", typeid(CFormPage), 3},     {"4", typeid(CChartPage), 4},   {"5", typeid(CChartPage), 5},
      {"14", typeid(CChartPage), 14},  {"15", typeid(CChartPage), 15}, {"6", typeid(CDataPage), 6},
      {"17", typeid(CDataPage), 17},   {"18", typeid(CDataPage), 18},  {"11", typeid(CPanelPage), 11},
      {"13", typeid(CColumnPage), 13}, {"12", typeid(CPage), 12},      {" +3x", typeid(CFormPage), 3},
      {"abc", typeid(CPage), 0},       {"-1", typeid(CPage), -1},
  };
  for (const KindCase& c : cases) {
    std::unique_ptr<CPage> page = ReadPage(std::string("<list><c>P</c><e>") + c.type + "</e></list>");
    ASSERT_TRUE(page) << c.type;
    EXPECT_EQ(typeid(*page), c.kind) << c.type;
    EXPECT_EQ(page->pageType, c.pageType) << c.type;
  }
}

TEST(CreatePageFromNode, CommonFieldsByLongNames) {
  const CUtf8String title = TildeEncode(CUtf8String("\xE8\xA1\x8C\xE6\x83\x85"));
  std::unique_ptr<CPage> page = ReadPage(
      std::string("<page><pageCode>QXR</pageCode><pageType>9</pageType><pageTitle>") +
      title.GetString() +
      "</pageTitle><pageVer>3</pageVer><backType>2</backType><url>QXR?T=1</url>"
      "<enter>false</enter><at><tl>L</tl><tm>M</tm><ct>C</ct><nt>N</nt></at><at><tl>second</tl></at>"
      "<zvkAction><actionCode>A1</actionCode><shortLabel>one</shortLabel></zvkAction>"
      "<zvkAction><shortLabel>no code</shortLabel></zvkAction>"
      "<zvkAction><actionCode>A2</actionCode></zvkAction>"
      "<setVar><varName>V</varName><varValue>1</varValue></setVar><setVar><varValue>x</varValue></setVar>"
      "<listItem><actionCode>L1</actionCode></listItem></page>");
  ASSERT_TRUE(page);
  EXPECT_EQ(S(page->title), "\xE8\xA1\x8C\xE6\x83\x85");
  EXPECT_EQ(page->pageVer, 3);
  EXPECT_EQ(page->bufferType, 0);  // absent
  EXPECT_EQ(page->backType, 2);
  EXPECT_EQ(S(page->url), "QXR?T=1");
  EXPECT_EQ(S(page->enter), "false");
  EXPECT_EQ(S(page->tl) + S(page->tm) + S(page->ct) + S(page->nt), "LMCN");
  ASSERT_EQ(page->GetActionCount(), 2);
  EXPECT_EQ(S(page->GetAction(0)->code), "A1");
  EXPECT_EQ(S(page->GetAction(0)->label), "one");
  EXPECT_EQ(S(page->GetAction(1)->code), "A2");
  ASSERT_EQ(page->GetVarCount(), 1);
  EXPECT_EQ(S(static_cast<CNameValue*>(page->variables.GetAt(0))->value), "1");
  ASSERT_EQ(page->listItems.GetCount(), 1);
  EXPECT_EQ(S(static_cast<CAction*>(page->listItems.GetAt(0))->code), "L1");
}

TEST(CreatePageFromNode, CommonFieldsByShortNamesAndDefaults) {
  std::unique_ptr<CPage> page = ReadPage(
      "<page><c>K</c><e>8</e><d>T</d><f>4</f><g>2</g><h>1</h><enter></enter><pageTitle/>"
      "<i><n>B1</n></i><j><a>N</a><b>V</b></j><a3><n>R1</n></a3></page>");
  ASSERT_TRUE(page);
  EXPECT_EQ(S(page->code), "K");
  EXPECT_EQ(S(page->title), "T");
  EXPECT_EQ(page->pageVer, 4);
  EXPECT_EQ(page->bufferType, 2);
  EXPECT_EQ(page->backType, 1);
  EXPECT_EQ(S(page->enter), "true");  // empty element: the preset stays
  EXPECT_EQ(page->GetActionCount(), 1);
  EXPECT_EQ(page->GetVarCount(), 1);
  EXPECT_EQ(page->listItems.GetCount(), 1);

  // A self-closing title leaves the title unchanged.
  std::unique_ptr<CPage> untitled = ReadPage("<page><c>K</c><e>8</e><pageTitle/></page>");
  ASSERT_TRUE(untitled);
  EXPECT_TRUE(untitled->title.IsEmpty());
}

TEST(CreatePageFromNode, DrawPageRecordsInOneBlock) {
  std::unique_ptr<CPage> page = ReadPage(
      "<canvas><c>D</c><e>1</e><drawData><dataID>1</dataID></drawData><a4><a6>3</a6></a4>"
      "<drawData><dataID>2</dataID></drawData></canvas>");
  CDrawPage* draw = As<CDrawPage>(page);
  ASSERT_TRUE(draw);
  ASSERT_EQ(draw->drawDataCount, 3);
  EXPECT_EQ(S(draw->drawData[0].id) + S(draw->drawData[1].id) + S(draw->drawData[2].id), "123");

  std::unique_ptr<CPage> empty = ReadPage("<canvas><c>D</c><e>1</e></canvas>");
  CDrawPage* none = As<CDrawPage>(empty);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->drawDataCount, 0);
  EXPECT_EQ(none->drawData, nullptr);
}

// Every field of an action, for comparing two.
std::string ActionFields(const CAction* a) {
  std::string out = S(a->code) + "|" + S(a->label) + "|" + std::to_string(a->commandType) + "|" +
                    std::to_string(a->priority) + "|" + std::to_string(a->getType) + "|" + S(a->preText) + "|" +
                    S(a->preTextName) + "|" + std::to_string(a->preTextType) + "|" + std::to_string(a->preTextLen) +
                    "|" + std::to_string(a->preType) + "|" + S(a->preValue);
  for (int i = 0; i < a->GetParamCount(); ++i) out += "|" + S(a->GetParam(i)->name) + "=" + S(a->GetParam(i)->value);
  return out;
}

TEST(CreatePageFromNode, ListItemsAreRowsAndListItems) {
  std::unique_ptr<CPage> page = ReadPage(
      "<list><c>L</c><e>2</e><listItem><n>R1?A=1&B</n><k>first</k><l>3</l><m>4</m><o>5</o><q>pt</q>"
      "<r>pn</r><s>6</s><t>7</t><p>1</p><u><a>V</a><b>~1" + std::string(TildeEncode("\xE4\xB8\xAD").GetString() + 2) +
      "</b></u></listItem><a3><n>R2</n></a3><listItem><k>no code</k></listItem></list>");
  CListPage* list = As<CListPage>(page);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->GetItemCount(), 2);
  ASSERT_EQ(list->listItems.GetCount(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(list->listItems.GetAt(i), list->rows.GetAt(i));  // the rows themselves
    EXPECT_EQ(ActionFields(static_cast<CAction*>(list->listItems.GetAt(i))),
              ActionFields(static_cast<CAction*>(list->rows.GetAt(i))));
  }
  EXPECT_EQ(ActionFields(static_cast<CAction*>(list->rows.GetAt(0))),
            "R1|first|3|4|5|pt|pn|6|7|1||A=1|B=|V=\xE4\xB8\xAD");
  EXPECT_EQ(S(static_cast<CAction*>(list->rows.GetAt(0))->label), "first");
  EXPECT_EQ(S(static_cast<CAction*>(list->rows.GetAt(1))->code), "R2");
  EXPECT_EQ(list->GetSelected(), 0);
  EXPECT_EQ(list->focusRow, -1);
}

// A hostile page can neither read nor write the personal key: a row "leak?_RC4KEY" and a
// "getVar" of it send nothing of the key, and its "setVar" of the key is not taken.
TEST(CreatePageFromNode, AHostilePageNeitherReadsNorWritesThePersonalKey) {
  ClearVariables();
  SetVar(CUtf8String("_RC4KEY"), CUtf8String("secret-key"));
  std::unique_ptr<CPage> page = ReadPage(
      "<list><c>L</c><e>2</e>"
      "<listItem><actionCode>leak?_RC4KEY</actionCode></listItem>"
      "<listItem><actionCode>leak2?a=1</actionCode><getVar><varName>_RC4KEY</varName></getVar></listItem>"
      "<setVar><varName>_RC4KEY</varName><varValue>theirs</varValue></setVar>"
      "<setVar><varName>_PAGE</varName><varValue>1</varValue></setVar></list>");
  ASSERT_TRUE(page);
  ASSERT_EQ(page->listItems.GetCount(), 2);
  const char* built[] = {"leak", "leak2?a=1"};
  for (int i = 0; i < 2; ++i) {
    auto* row = static_cast<CAction*>(page->listItems.GetAt(i));
    row->ResolveEmptyParams();
    EXPECT_EQ(S(row->BuildUrl()), built[i]);
  }
  ImportVars(&page->variables);
  EXPECT_EQ(S(GetVar(CUtf8String("_RC4KEY"))), "secret-key");
  EXPECT_EQ(S(GetVar(CUtf8String("_PAGE"))), "1");
  ClearVariables();
}

TEST(CreatePageFromNode, FormItems) {
  std::unique_ptr<CPage> page = ReadPage(
      "<form><c>F</c><e>3</e>"
      "<formItem><itemType>1</itemType><itemText>Code</itemText><itemTextType>2</itemTextType>"
      "<itemName>SA</itemName><itemValue>600000</itemValue><itemLen>6</itemLen></formItem>"
      "<a2><v>0</v><y>skip</y></a2>"
      "<a2><w>Note</w><a1> -12abc</a1></a2></form>");
  CFormPage* form = As<CFormPage>(page);
  ASSERT_TRUE(form);
  ASSERT_EQ(form->GetItemCount(), 2);
  const CFormItem* item = form->GetItem(0);
  EXPECT_EQ(item->itemType, 1);
  EXPECT_EQ(S(item->itemText), "Code");
  EXPECT_EQ(item->itemTextType, 2);
  EXPECT_EQ(S(item->itemName), "SA");
  EXPECT_EQ(S(item->itemValue), "600000");
  EXPECT_EQ(item->itemLen, 6);
  EXPECT_EQ(S(form->GetItem(1)->itemText), "Note");
  EXPECT_EQ(form->GetItem(1)->itemLen, -12);
  EXPECT_EQ(form->GetItem(1)->itemType, 0);
}

TEST(CreatePageFromNode, ChartPageKeepsItsTypeAndRecords) {
  std::unique_ptr<CPage> page = ReadPage(
      "<page><c>K</c><e>14</e><a4><a6>d1</a6><a9>1,2,3</a9></a4><drawData><dataID>d2</dataID></drawData></page>");
  CChartPage* chart = As<CChartPage>(page);
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->pageType, 14);
  ASSERT_EQ(chart->GetDrawDataCount(), 2);
  EXPECT_EQ(S(chart->GetDrawData(0)->id), "d2");  // long-named records first
  EXPECT_EQ(S(chart->GetDrawData(1)->data), "1,2,3");
}

TEST(CreatePageFromNode, DataPagesAndTheirRefreshAction) {
  {
    std::unique_ptr<CPage> page = ReadPage(
        "<page><c>T</c><e>6</e><a9>rows</a9><RFAction><n>QXR?T=1</n><k>r</k></RFAction>"
        "<RFAction><n>SECOND</n></RFAction><RFUrl>IGNORED</RFUrl></page>");
    CDataPage* data = As<CDataPage>(page);
    ASSERT_TRUE(data);
    EXPECT_EQ(S(data->data), "rows");
    ASSERT_TRUE(data->refresh);
    EXPECT_EQ(S(data->refresh->code), "QXR");
    EXPECT_EQ(S(data->refresh->GetParamValue("T")), "1");
  }
  {
    std::unique_ptr<CPage> page = ReadPage(
        "<page><c>T</c><e>17</e><data>pic</data><RFUrl>IMG?N=2&X</RFUrl><RFAction><n>NO</n></RFAction></page>");
    CDataPage* data = As<CDataPage>(page);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->pageType, 17);
    EXPECT_EQ(S(data->data), "pic");
    ASSERT_TRUE(data->refresh);
    EXPECT_EQ(S(data->refresh->code), "IMG");
    EXPECT_EQ(data->refresh->GetParamCount(), 2);
  }
  for (const char* type : {"6", "17", "18"}) {
    std::unique_ptr<CPage> page = ReadPage(std::string("<page><c>T</c><e>") + type + "</e><RFUrl></RFUrl></page>");
    CDataPage* data = As<CDataPage>(page);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->refresh, nullptr) << type;
  }
}

TEST(CreatePageFromNode, PanelAndColumnTexts) {
  std::unique_ptr<CPage> panelPage = ReadPage(
      "<info><c>P</c><e>11</e><mi><sh>up</sh><sz>down</sz><sf>foot</sf></mi><mi><sh>2nd</sh></mi></info>");
  CPanelPage* panel = As<CPanelPage>(panelPage);
  ASSERT_TRUE(panel);
  EXPECT_EQ(S(panel->sh) + "|" + S(panel->sz) + "|" + S(panel->sf), "up|down|foot");

  std::unique_ptr<CPage> columnPage =
      ReadPage("<info><c>P</c><e>13</e><pt><hd>head</hd><ld>left</ld><rd>right</rd></pt></info>");
  CColumnPage* columns = As<CColumnPage>(columnPage);
  ASSERT_TRUE(columns);
  EXPECT_EQ(S(columns->hd) + "|" + S(columns->ld) + "|" + S(columns->rd), "head|left|right");
}

TEST(ReadAction, CodeQueryFieldsAndGetVars) {
  SetVar("BARE", "fromstore");
  const CUtf8String name = TildeEncode(CUtf8String("\xE4\xB8\xAD"));
  std::unique_ptr<CPageNode> node = ParseNode(
      std::string("<i><n>QXR?T=1&N=") + name.GetString() + "&BARE</n><k>Go</k><l>3</l><m>4</m><o>5</o>"
      "<q>Enter</q><r>PWD</r><s>2</s><t>6</t><p>1</p>"
      "<u><a>X</a><b>9</b></u><u><b>orphan</b></u><getVar><varName>Y</varName></getVar></i>");
  ASSERT_TRUE(node);
  std::unique_ptr<CAction> action(ReadAction(node.get()));
  SetVar("BARE", "");
  ASSERT_TRUE(action);
  EXPECT_EQ(S(action->code), "QXR");
  EXPECT_EQ(S(action->label), "Go");
  EXPECT_EQ(action->commandType, 3);
  EXPECT_EQ(action->priority, 4);
  EXPECT_EQ(action->getType, 5);
  EXPECT_EQ(S(action->preText), "Enter");
  EXPECT_EQ(S(action->preTextName), "PWD");
  EXPECT_EQ(action->preTextType, 2);
  EXPECT_EQ(action->preTextLen, 6);
  EXPECT_EQ(action->preType, 1);
  // Query pairs, then long-named getVar children, then short-named ones.
  ASSERT_EQ(action->GetParamCount(), 5);
  const char* expected[][2] = {{"T", "1"}, {"N", "\xE4\xB8\xAD"}, {"BARE", "fromstore"}, {"Y", ""}, {"X", "9"}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(S(action->GetParam(i)->name), expected[i][0]);
    EXPECT_EQ(S(action->GetParam(i)->value), expected[i][1]);
  }
}

TEST(ReadAction, RequiredElements) {
  std::unique_ptr<CPageNode> node = ParseNode("<r><i><k>label only</k></i><j><b>v</b></j><a2><v>1</v></a2></r>");
  ASSERT_TRUE(node);
  EXPECT_EQ(ReadAction(node->GetChild(0)), nullptr);
  EXPECT_EQ(ReadVariable(node->GetChild(1)), nullptr);
  EXPECT_EQ(ReadFormItem(node->GetChild(2)), nullptr);
  std::unique_ptr<CPageNode> var = ParseNode("<j><a>N</a></j>");
  std::unique_ptr<CNameValue> pair(ReadVariable(var.get()));
  ASSERT_TRUE(pair);
  EXPECT_EQ(S(pair->name), "N");
  EXPECT_TRUE(pair->value.IsEmpty());
}

// The readers as they were written with one lookup per field, the reference for the readers'
// single scan of an element's children.
namespace lookup {

std::string Text(const CPageNode* e, PageTag tag) { return S(e->GetChildText(tag)); }

std::string Int(const CPageNode* e, PageTag tag, int initial) {
  const CUtf8String value = e->GetChildText(tag);
  return std::to_string(value.IsEmpty() ? initial : value.ToInt());
}

std::string TextOr(const CPageNode* e, PageTag tag, const std::string& initial) {
  const std::string value = Text(e, tag);
  return value.empty() ? initial : value;
}

std::string Variable(const CPageNode* e) {
  const std::string name = Text(e, PageTag::kVarName);
  return name.empty() ? "-" : name + "=" + Text(e, PageTag::kVarValue);
}

std::string Action(const CPageNode* e) {
  const CUtf8String url = e->GetChildText(PageTag::kActionCode);
  if (url.IsEmpty()) return "-";
  const CAction parsed(url);
  std::string out = S(parsed.code) + "|" + Text(e, PageTag::kShortLabel) + "|" +
                    Int(e, PageTag::kCommandType, 0) + "|" + Int(e, PageTag::kPriority, 0) + "|" +
                    Int(e, PageTag::kGetType, 0) + "|" + Text(e, PageTag::kPreText) + "|" +
                    Text(e, PageTag::kPreTextName) + "|" + Int(e, PageTag::kPreTextType, 0) + "|" +
                    Int(e, PageTag::kPreTextLen, 0) + "|" + Int(e, PageTag::kPreType, 0);
  for (int i = 0; i < parsed.GetParamCount(); ++i) out += "|" + S(parsed.GetParam(i)->name) + "=" + S(parsed.GetParam(i)->value);
  std::unique_ptr<CItemArray> vars(e->FindChildren(CUtf8String("getVar")));
  for (int i = 0; vars && i < vars->GetCount(); ++i) {
    const std::string pair = Variable(static_cast<const CPageNode*>(vars->GetAt(i)));
    if (pair != "-") out += "|" + pair;
  }
  return out;
}

std::string FormItem(const CPageNode* e) {
  if (Text(e, PageTag::kItemText).empty()) return "-";
  return Int(e, PageTag::kItemType, 0) + "|" + Text(e, PageTag::kItemText) + "|" + Int(e, PageTag::kItemTextType, 0) +
         "|" + Text(e, PageTag::kItemName) + "|" + Text(e, PageTag::kItemValue) + "|" + Int(e, PageTag::kItemLen, 0);
}

std::string DrawData(const CPageNode* e) {
  return TextOr(e, PageTag::kDataCode, Text(e, PageTag::kDataID)) + "|" + Int(e, PageTag::kRefreshType, 0) + "|" +
         Int(e, PageTag::kRefreshInter, 0) + "|" + Text(e, PageTag::kData) + "|" + Int(e, PageTag::kDataType, 0) + "|" +
         Text(e, PageTag::kA10) + "|" + Text(e, PageTag::kUrl);
}

}  // namespace lookup

// The same fields, as the readers give them.
namespace read {

std::string Variable(CPageNode* e) {
  std::unique_ptr<CNameValue> pair(ReadVariable(e));
  return pair ? S(pair->name) + "=" + S(pair->value) : "-";
}

std::string Action(CPageNode* e) {
  std::unique_ptr<CAction> a(ReadAction(e));
  if (!a) return "-";
  std::string out = S(a->code) + "|" + S(a->label) + "|" + std::to_string(a->commandType) + "|" +
                    std::to_string(a->priority) + "|" + std::to_string(a->getType) + "|" + S(a->preText) + "|" +
                    S(a->preTextName) + "|" + std::to_string(a->preTextType) + "|" + std::to_string(a->preTextLen) +
                    "|" + std::to_string(a->preType);
  for (int i = 0; i < a->GetParamCount(); ++i) out += "|" + S(a->GetParam(i)->name) + "=" + S(a->GetParam(i)->value);
  return out;
}

std::string FormItem(CPageNode* e) {
  std::unique_ptr<CFormItem> f(ReadFormItem(e));
  if (!f) return "-";
  return std::to_string(f->itemType) + "|" + S(f->itemText) + "|" + std::to_string(f->itemTextType) + "|" +
         S(f->itemName) + "|" + S(f->itemValue) + "|" + std::to_string(f->itemLen);
}

std::string DrawData(CPageNode* e) {
  std::unique_ptr<CDrawData> d(ReadDrawData(e));
  return S(d->id) + "|" + std::to_string(d->refreshType) + "|" + std::to_string(d->refreshInter) + "|" + S(d->data) +
         "|" + std::to_string(d->dataType) + "|" + S(d->a10) + "|" + S(d->url);
}

}  // namespace read

// Random elements of every field in both spellings, repeated, empty, armoured, signed, and
// nested (an element with children reads as absent and does not give way to a later one).
TEST(ElementReaders, RandomElementsReadAsByOneLookupPerField) {
  const char* names[] = {"actionCode", "n", "shortLabel", "k", "commandType", "l", "priority", "m", "GetType", "o",
                         "preText", "q", "preTextName", "r", "preTextType", "s", "preTextLen", "t", "preType", "p",
                         "getVar", "u", "varName", "a", "varValue", "b", "itemType", "v", "itemText", "w",
                         "itemTextType", "x", "itemName", "y", "itemValue", "z", "itemLen", "a1", "dataCode", "a5",
                         "dataID", "a6", "refreshType", "a7", "refreshInter", "a8", "data", "a9", "dataType", "a0",
                         "url", "a10", "other"};
  const char* texts[] = {"", "7", " -12", "+3", "x", "QXR?T=1&N=2&BARE", "P?A=~1b2c&&B=", "~", "~1a", "~4Dx", "9z"};
  std::mt19937 rng(104);
  const auto pick = [&](const auto& table) { return std::string(table[rng() % std::size(table)]); };
  for (int round = 0; round < 2000; ++round) {
    std::string document = "<e>";
    const int children = static_cast<int>(rng() % 12);
    for (int i = 0; i < children; ++i) {
      const std::string name = pick(names);
      std::string body;
      if (rng() % 5 == 0) {
        for (int k = static_cast<int>(rng() % 3); k > 0; --k) {
          const std::string inner = pick(names);
          body += "<" + inner + ">" + pick(texts) + "</" + inner + ">";
        }
      } else {
        body = pick(texts);
      }
      document += "<" + name + ">" + body + "</" + name + ">";
    }
    document += "</e>";
    std::unique_ptr<CPageNode> e = ParseNode(document);
    ASSERT_TRUE(e) << document;
    ASSERT_EQ(read::Action(e.get()), lookup::Action(e.get())) << document;
    ASSERT_EQ(read::Variable(e.get()), lookup::Variable(e.get())) << document;
    ASSERT_EQ(read::FormItem(e.get()), lookup::FormItem(e.get())) << document;
    ASSERT_EQ(read::DrawData(e.get()), lookup::DrawData(e.get())) << document;
  }
}

struct DrawDataCase {
  const char* what;
  const char* element;
  const char* id;
  int refreshType;
  int refreshInter;
  const char* data;
  int dataType;
  const char* url;
  const char* a10;
};

TEST(ReadDrawData, Fields) {
  const DrawDataCase cases[] = {
      {"empty element", "<a4></a4>", "", 0, 0, "", 0, "", ""},
      {"long names", "<drawData><dataID>ID</dataID><refreshType>1</refreshType><refreshInter>30</refreshInter>"
                     "<data>L1,2</data><dataType>4</dataType><url>U</url><a10>X</a10></drawData>",
       "ID", 1, 30, "L1,2", 4, "U", "X"},
      {"short names", "<a4><a6>ID</a6><a7>2</a7><a8>60</a8><a9>D</a9><a0>5</a0></a4>", "ID", 2, 60, "D", 5, "", ""},
      {"dataCode replaces dataID", "<a4><a6>ID</a6><a5>CODE</a5></a4>", "CODE", 0, 0, "", 0, "", ""},
      {"empty dataCode keeps dataID", "<a4><dataID>ID</dataID><dataCode></dataCode></a4>", "ID", 0, 0, "", 0, "", ""},
  };
  for (const DrawDataCase& c : cases) {
    std::unique_ptr<CPageNode> node = ParseNode(c.element);
    ASSERT_TRUE(node) << c.what;
    std::unique_ptr<CDrawData> record(ReadDrawData(node.get()));
    ASSERT_TRUE(record) << c.what;
    EXPECT_EQ(S(record->id), c.id) << c.what;
    EXPECT_EQ(record->refreshType, c.refreshType) << c.what;
    EXPECT_EQ(record->refreshInter, c.refreshInter) << c.what;
    EXPECT_EQ(S(record->data), c.data) << c.what;
    EXPECT_EQ(record->dataType, c.dataType) << c.what;
    EXPECT_EQ(S(record->url), c.url) << c.what;
    EXPECT_EQ(S(record->a10), c.a10) << c.what;
  }
  std::unique_ptr<CDrawData> fromNull(ReadDrawData(nullptr));
  EXPECT_TRUE(fromNull);
}

TEST(PageReply, PagesAndChartDataFromOneAnswer) {
  const char* body =
      "<package><type>1</type><page><c>KL</c><e>4</e><a4><a6>day</a6><a9>bars</a9></a4></page></package>"
      "<package><type>2</type><drawData><dataCode>min</dataCode><data>points</data></drawData></package>"
      "<package><page><c>X</c><e>1</e></page></package>";
  std::unique_ptr<CPageNode> root(ParsePackageReply(body));
  ASSERT_TRUE(root);
  std::unique_ptr<CItemArray> packages(root->FindChildren("package"));
  ASSERT_TRUE(packages);
  ASSERT_EQ(packages->GetCount(), 3);
  CPageNode* first = static_cast<CPageNode*>(packages->GetAt(0));
  EXPECT_EQ(S(first->GetChildText("type")), "1");
  std::unique_ptr<CPage> page(CreatePageFromNode(first->FindChild("page")));
  CChartPage* chart = dynamic_cast<CChartPage*>(page.get());
  ASSERT_TRUE(chart);
  CPageNode* second = static_cast<CPageNode*>(packages->GetAt(1));
  chart->AddDrawData(ReadDrawData(second->FindChild("drawData")));
  ASSERT_EQ(chart->GetDrawDataCount(), 2);
  EXPECT_EQ(S(chart->GetDrawData(1)->id), "min");
  EXPECT_EQ(static_cast<CPageNode*>(packages->GetAt(2))->FindChild("type"), nullptr);
}

}  // namespace
