#include "core/page_reader.h"

#include <memory>

namespace {

// Reads a text element into the field unless it is absent or empty.
void ReadText(const CPageNode* element, const char* name, CUtf8String* field) {
  CUtf8String value = element->GetChildText(name);
  if (!value.IsEmpty()) *field = std::move(value);
}

// Reads an integer element (decimal, leading blanks and one sign) unless it is absent or empty.
void ReadInt(const CPageNode* element, const char* name, int* field) {
  const CUtf8String value = element->GetChildText(name);
  if (!value.IsEmpty()) *field = value.ToInt();
}

// Calls read(child) for every child of the name, in the order of FindChildren.
template <typename F>
void ForEachChild(const CPageNode* element, const char* name, F read) {
  std::unique_ptr<CItemArray> children(element->FindChildren(name));
  if (!children) return;
  for (int i = 0; i < children->GetCount(); ++i) read(static_cast<CPageNode*>(children->GetAt(i)));
}

// Appends what the reader gives for every child of the name; nulls are skipped.
template <typename T, typename R>
void AppendChildren(const CPageNode* element, const char* name, CItemArray* out, R reader) {
  ForEachChild(element, name, [&](CPageNode* child) {
    std::unique_ptr<T> item(reader(child));
    if (!item) return;
    out->Add(item.get());
    item.release();
  });
}

void ReadCommonFields(const CPageNode* element, CPage* page) {
  ReadText(element, "pageTitle", &page->title);
  ReadInt(element, "pageType", &page->pageType);
  ReadInt(element, "pageVer", &page->pageVer);
  page->bufferType = 0;
  ReadInt(element, "bufferType", &page->bufferType);
  ReadInt(element, "backType", &page->backType);
  ReadText(element, "url", &page->url);
  ReadText(element, "enter", &page->enter);
  if (const CPageNode* at = element->FindChild("at")) {
    ReadText(at, "tl", &page->tl);
    ReadText(at, "tm", &page->tm);
    ReadText(at, "ct", &page->ct);
    ReadText(at, "nt", &page->nt);
  }
  AppendChildren<CAction>(element, "zvkAction", &page->actions, ReadAction);
  AppendChildren<CNameValue>(element, "setVar", &page->variables, ReadVariable);
  AppendChildren<CAction>(element, "listItem", &page->listItems, ReadAction);
}

CDrawPage* ReadDrawPage(const CPageNode* element, const CUtf8String& code) {
  std::unique_ptr<CDrawPage> page(new CDrawPage(code));
  std::unique_ptr<CItemArray> records(element->FindChildren("drawData"));
  const int count = records ? records->GetCount() : 0;
  if (count > 0) {
    page->drawData = new CDrawData[static_cast<size_t>(count)];
    page->drawDataCount = count;
    for (int i = 0; i < count; ++i) {
      std::unique_ptr<CDrawData> record(ReadDrawData(static_cast<CPageNode*>(records->GetAt(i))));
      page->drawData[i] = *record;
    }
  }
  return page.release();
}

CListPage* ReadListPage(const CPageNode* element, const CUtf8String& code) {
  std::unique_ptr<CListPage> page(new CListPage(code));
  AppendChildren<CAction>(element, "listItem", &page->rows, ReadAction);
  return page.release();
}

CFormPage* ReadFormPage(const CPageNode* element, const CUtf8String& code) {
  std::unique_ptr<CFormPage> page(new CFormPage(code));
  AppendChildren<CFormItem>(element, "formItem", &page->items, ReadFormItem);
  return page.release();
}

CChartPage* ReadChartPage(const CPageNode* element, const CUtf8String& code) {
  std::unique_ptr<CChartPage> page(new CChartPage(code));
  AppendChildren<CDrawData>(element, "drawData", &page->drawData, ReadDrawData);
  return page.release();
}

CDataPage* ReadDataPage(const CPageNode* element, const CUtf8String& code, int pageType) {
  std::unique_ptr<CDataPage> page(new CDataPage(code));
  ReadText(element, "data", &page->data);
  if (pageType == 17) {
    const CUtf8String refreshUrl = element->GetChildText("RFUrl");
    if (!refreshUrl.IsEmpty()) page->refresh = new CAction(refreshUrl);
  } else if (CPageNode* refresh = element->FindChild("RFAction")) {
    page->refresh = ReadAction(refresh);
  }
  return page.release();
}

CPanelPage* ReadPanelPage(const CPageNode* element, const CUtf8String& code) {
  std::unique_ptr<CPanelPage> page(new CPanelPage(code));
  if (const CPageNode* panel = element->FindChild("mi")) {
    ReadText(panel, "sh", &page->sh);
    ReadText(panel, "sz", &page->sz);
    ReadText(panel, "sf", &page->sf);
  }
  return page.release();
}

CColumnPage* ReadColumnPage(const CPageNode* element, const CUtf8String& code) {
  std::unique_ptr<CColumnPage> page(new CColumnPage(code));
  if (const CPageNode* columns = element->FindChild("pt")) {
    ReadText(columns, "hd", &page->hd);
    ReadText(columns, "ld", &page->ld);
    ReadText(columns, "rd", &page->rd);
  }
  return page.release();
}

}  // namespace

CAction* ReadAction(CPageNode* element) {
  if (!element) return nullptr;
  const CUtf8String url = element->GetChildText("actionCode");
  if (url.IsEmpty()) return nullptr;
  std::unique_ptr<CAction> action(new CAction(url));
  ReadText(element, "shortLabel", &action->label);
  ReadInt(element, "commandType", &action->commandType);
  ReadInt(element, "priority", &action->priority);
  ReadInt(element, "GetType", &action->getType);
  ReadText(element, "preText", &action->preText);
  ReadText(element, "preTextName", &action->preTextName);
  ReadInt(element, "preTextType", &action->preTextType);
  ReadInt(element, "preTextLen", &action->preTextLen);
  ReadInt(element, "preType", &action->preType);
  AppendChildren<CNameValue>(element, "getVar", &action->params, ReadVariable);
  return action.release();
}

CNameValue* ReadVariable(CPageNode* element) {
  if (!element) return nullptr;
  const CUtf8String name = element->GetChildText("varName");
  if (name.IsEmpty()) return nullptr;
  return new CNameValue(name, element->GetChildText("varValue"));
}

CFormItem* ReadFormItem(CPageNode* element) {
  if (!element || element->GetChildText("itemText").IsEmpty()) return nullptr;
  std::unique_ptr<CFormItem> item(new CFormItem);
  ReadInt(element, "itemType", &item->itemType);
  ReadText(element, "itemText", &item->itemText);
  ReadInt(element, "itemTextType", &item->itemTextType);
  ReadText(element, "itemName", &item->itemName);
  ReadText(element, "itemValue", &item->itemValue);
  ReadInt(element, "itemLen", &item->itemLen);
  return item.release();
}

CDrawData* ReadDrawData(CPageNode* element) {
  std::unique_ptr<CDrawData> record(new CDrawData);
  if (!element) return record.release();
  ReadText(element, "dataID", &record->id);
  ReadText(element, "dataCode", &record->id);
  ReadInt(element, "refreshType", &record->refreshType);
  ReadInt(element, "refreshInter", &record->refreshInter);
  ReadText(element, "data", &record->data);
  ReadInt(element, "dataType", &record->dataType);
  ReadText(element, "a10", &record->a10);
  ReadText(element, "url", &record->url);
  return record.release();
}

CPage* CreatePageFromNode(CPageNode* pageElement) {
  if (!pageElement) return nullptr;
  const CUtf8String typeText = pageElement->GetChildText("pageType");
  const CUtf8String code = pageElement->GetChildText("pageCode");
  if (typeText.IsEmpty() || code.IsEmpty()) return nullptr;
  const int pageType = typeText.ToInt();
  std::unique_ptr<CPage> page;
  switch (pageType) {
    case 1:
      page.reset(ReadDrawPage(pageElement, code));
      break;
    case 2:
      page.reset(ReadListPage(pageElement, code));
      break;
    case 3:
      page.reset(ReadFormPage(pageElement, code));
      break;
    case 4:
    case 5:
    case 14:
    case 15:
      page.reset(ReadChartPage(pageElement, code));
      break;
    case 6:
    case 17:
    case 18:
      page.reset(ReadDataPage(pageElement, code, pageType));
      break;
    case 11:
      page.reset(ReadPanelPage(pageElement, code));
      break;
    case 13:
      page.reset(ReadColumnPage(pageElement, code));
      break;
    default:
      page.reset(new CPage(code));
      break;
  }
  ReadCommonFields(pageElement, page.get());
  return page.release();
}
