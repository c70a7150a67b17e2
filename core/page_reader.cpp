#include "core/page_reader.h"

#include <memory>
#include <string_view>
#include <utility>

#include "core/tilde_codec.h"

namespace {

using Tag = PageTag;

// Reads a text element into the field unless it is absent or empty. The text is decoded
// straight from the tree's bytes.
void ReadText(const CPageChildFields& fields, Tag tag, CUtf8String* field) {
  const std::string_view raw = fields.RawText(tag);
  if (raw.empty()) return;
  if (!IsTildeEncoded(raw)) {
    field->Assign(raw);
    return;
  }
  CUtf8String value = TildeDecodeText(raw.data(), static_cast<int>(raw.size()));
  if (!value.IsEmpty()) *field = std::move(value);
}

// The decoded text of an element as a view: its own bytes in the tree, or for an armoured
// text the decoding, kept in *decoded. Empty when the element is absent or decodes to nothing.
std::string_view DecodedView(const CPageChildFields& fields, Tag tag, CUtf8String* decoded) {
  const std::string_view raw = fields.RawText(tag);
  if (!IsTildeEncoded(raw)) return raw;
  *decoded = TildeDecodeText(raw.data(), static_cast<int>(raw.size()));
  return std::string_view(decoded->GetString(), static_cast<size_t>(decoded->GetLength()));
}

// Reads an integer element (decimal, leading blanks and one sign) unless it is absent or empty.
void ReadInt(const CPageChildFields& fields, Tag tag, int* field) {
  const std::string_view raw = fields.RawText(tag);
  if (raw.empty()) return;
  if (IsTildeEncoded(raw)) {
    const CUtf8String value = TildeDecodeText(raw.data(), static_cast<int>(raw.size()));
    if (!value.IsEmpty()) *field = value.ToInt();
    return;
  }
  *field = CUtf8String::ParseInt(raw);  // a plain text decodes to itself
}

// Appends what the reader gives for every child of the tag, in the order of FindChildren;
// nulls are skipped.
template <typename T, typename R>
void AppendChildren(const CPageNode* element, Tag tag, CItemArray* out, R reader) {
  element->ForEachChild(tag, [&](CPageNode* child) {
    std::unique_ptr<T> item(reader(child));
    if (!item) return;
    out->Add(item.get());
    item.release();
  });
}

// The fields of a record, read into one as constructed.
void ReadDrawDataInto(const CPageNode* element, CDrawData* record) {
  const CPageChildFields fields(element);
  ReadText(fields, Tag::kDataID, &record->id);
  ReadText(fields, Tag::kDataCode, &record->id);
  ReadInt(fields, Tag::kRefreshType, &record->refreshType);
  ReadInt(fields, Tag::kRefreshInter, &record->refreshInter);
  ReadText(fields, Tag::kData, &record->data);
  ReadInt(fields, Tag::kDataType, &record->dataType);
  ReadText(fields, Tag::kA10, &record->a10);
  ReadText(fields, Tag::kUrl, &record->url);
}

// list: the page when it is a list page: its list items are the same elements as its rows,
// read the same way, so the rows serve as the list items.
void ReadCommonFields(const CPageNode* element, CPage* page, CListPage* list) {
  const CPageChildFields fields(element);
  ReadText(fields, Tag::kPageTitle, &page->title);
  ReadInt(fields, Tag::kPageType, &page->pageType);
  ReadInt(fields, Tag::kPageVer, &page->pageVer);
  page->bufferType = 0;
  ReadInt(fields, Tag::kBufferType, &page->bufferType);
  ReadInt(fields, Tag::kBackType, &page->backType);
  ReadText(fields, Tag::kUrl, &page->url);
  ReadText(fields, Tag::kEnter, &page->enter);
  if (const CPageNode* atElement = fields.Find(Tag::kAt)) {
    const CPageChildFields at(atElement);
    ReadText(at, Tag::kTl, &page->tl);
    ReadText(at, Tag::kTm, &page->tm);
    ReadText(at, Tag::kCt, &page->ct);
    ReadText(at, Tag::kNt, &page->nt);
  }
  AppendChildren<CAction>(element, Tag::kZvkAction, &page->actions, ReadAction);
  AppendChildren<CNameValue>(element, Tag::kSetVar, &page->variables, ReadVariable);
  if (list) {
    list->ShareRowsAsListItems();
  } else {
    AppendChildren<CAction>(element, Tag::kListItem, &page->listItems, ReadAction);
  }
}

CDrawPage* ReadDrawPage(const CPageNode* element, const CUtf8String& code) {
  std::unique_ptr<CDrawPage> page(new CDrawPage(code));
  int count = 0;
  element->ForEachChild(Tag::kDrawData, [&](CPageNode*) { ++count; });
  if (count > 0) {
    page->drawData = new CDrawData[static_cast<size_t>(count)];
    page->drawDataCount = count;
    int i = 0;
    element->ForEachChild(Tag::kDrawData, [&](CPageNode* record) { ReadDrawDataInto(record, &page->drawData[i++]); });
  }
  return page.release();
}

// The fields of an action after its request URL, read into one as constructed.
void ReadActionFields(const CPageNode* element, const CPageChildFields& fields, CAction* action) {
  ReadText(fields, Tag::kShortLabel, &action->label);
  ReadInt(fields, Tag::kCommandType, &action->commandType);
  // Most actions have none of the others.
  if (fields.HasAny(Tag::kPriority, Tag::kGetType, Tag::kPreText, Tag::kPreTextName, Tag::kPreTextType,
                    Tag::kPreTextLen, Tag::kPreType)) {
    ReadInt(fields, Tag::kPriority, &action->priority);
    ReadInt(fields, Tag::kGetType, &action->getType);
    ReadText(fields, Tag::kPreText, &action->preText);
    ReadText(fields, Tag::kPreTextName, &action->preTextName);
    ReadInt(fields, Tag::kPreTextType, &action->preTextType);
    ReadInt(fields, Tag::kPreTextLen, &action->preTextLen);
    ReadInt(fields, Tag::kPreType, &action->preType);
  }
  element->ForEachChild(Tag::kGetVar, [&](CPageNode* variable) {
    const CPageChildFields fields(variable);
    CUtf8String decoded;
    const std::string_view name = DecodedView(fields, Tag::kVarName, &decoded);
    if (name.empty()) return;
    CUtf8String decodedValue;
    action->NewParam(CNameValue::FromBytes{}, name, DecodedView(fields, Tag::kVarValue, &decodedValue));
  });
}

// The rows are read as ReadAction reads an action, into one block.
CListPage* ReadListPage(const CPageNode* element, const CUtf8String& code) {
  std::unique_ptr<CListPage> page(new CListPage(code));
  int count = 0;
  element->ForEachChild(Tag::kListItem, [&](CPageNode*) { ++count; });
  page->ReserveReadRows(count);
  element->ForEachChild(Tag::kListItem, [&](CPageNode* item) {
    const CPageChildFields fields(item);
    CUtf8String decoded;
    const std::string_view url = DecodedView(fields, Tag::kActionCode, &decoded);
    if (!url.empty()) ReadActionFields(item, fields, page->AddReadRow(url));
  });
  return page.release();
}

CFormPage* ReadFormPage(const CPageNode* element, const CUtf8String& code) {
  std::unique_ptr<CFormPage> page(new CFormPage(code));
  AppendChildren<CFormItem>(element, Tag::kFormItem, &page->items, ReadFormItem);
  return page.release();
}

CChartPage* ReadChartPage(const CPageNode* element, const CUtf8String& code) {
  std::unique_ptr<CChartPage> page(new CChartPage(code));
  AppendChildren<CDrawData>(element, Tag::kDrawData, &page->drawData, ReadDrawData);
  return page.release();
}

CDataPage* ReadDataPage(const CPageNode* element, const CUtf8String& code, int pageType) {
  std::unique_ptr<CDataPage> page(new CDataPage(code));
  const CPageChildFields fields(element);
  ReadText(fields, Tag::kData, &page->data);
  if (pageType == 17) {
    const CUtf8String refreshUrl = fields.Text(Tag::kRFUrl);
    if (!refreshUrl.IsEmpty()) page->refresh = new CAction(refreshUrl);
  } else if (const CPageNode* refresh = fields.Find(Tag::kRFAction)) {
    page->refresh = ReadAction(const_cast<CPageNode*>(refresh));
  }
  return page.release();
}

CPanelPage* ReadPanelPage(const CPageNode* element, const CUtf8String& code) {
  std::unique_ptr<CPanelPage> page(new CPanelPage(code));
  if (const CPageNode* panelElement = element->FindChild(Tag::kMi)) {
    const CPageChildFields panel(panelElement);
    ReadText(panel, Tag::kSh, &page->sh);
    ReadText(panel, Tag::kSz, &page->sz);
    ReadText(panel, Tag::kSf, &page->sf);
  }
  return page.release();
}

CColumnPage* ReadColumnPage(const CPageNode* element, const CUtf8String& code) {
  std::unique_ptr<CColumnPage> page(new CColumnPage(code));
  if (const CPageNode* columnsElement = element->FindChild(Tag::kPt)) {
    const CPageChildFields columns(columnsElement);
    ReadText(columns, Tag::kHd, &page->hd);
    ReadText(columns, Tag::kLd, &page->ld);
    ReadText(columns, Tag::kRd, &page->rd);
  }
  return page.release();
}

}  // namespace

CAction* ReadAction(CPageNode* element) {
  if (!element) return nullptr;
  const CPageChildFields fields(element);
  CUtf8String decoded;
  const std::string_view url = DecodedView(fields, Tag::kActionCode, &decoded);
  if (url.empty()) return nullptr;
  std::unique_ptr<CAction> action(new CAction(url));
  ReadActionFields(element, fields, action.get());
  return action.release();
}

CNameValue* ReadVariable(CPageNode* element) {
  if (!element) return nullptr;
  const CPageChildFields fields(element);
  CUtf8String name = fields.Text(Tag::kVarName);
  if (name.IsEmpty()) return nullptr;
  return new CNameValue(std::move(name), fields.Text(Tag::kVarValue));
}

CFormItem* ReadFormItem(CPageNode* element) {
  if (!element) return nullptr;
  const CPageChildFields fields(element);
  if (fields.Text(Tag::kItemText).IsEmpty()) return nullptr;
  std::unique_ptr<CFormItem> item(new CFormItem);
  ReadInt(fields, Tag::kItemType, &item->itemType);
  ReadText(fields, Tag::kItemText, &item->itemText);
  ReadInt(fields, Tag::kItemTextType, &item->itemTextType);
  ReadText(fields, Tag::kItemName, &item->itemName);
  ReadText(fields, Tag::kItemValue, &item->itemValue);
  ReadInt(fields, Tag::kItemLen, &item->itemLen);
  return item.release();
}

CDrawData* ReadDrawData(CPageNode* element) {
  std::unique_ptr<CDrawData> record(new CDrawData);
  if (element) ReadDrawDataInto(element, record.get());
  return record.release();
}

CPage* CreatePageFromNode(CPageNode* pageElement) {
  if (!pageElement) return nullptr;
  const CUtf8String typeText = pageElement->GetChildText(Tag::kPageType);
  const CUtf8String code = pageElement->GetChildText(Tag::kPageCode);
  if (typeText.IsEmpty() || code.IsEmpty()) return nullptr;
  const int pageType = typeText.ToInt();
  std::unique_ptr<CPage> page;
  CListPage* list = nullptr;
  switch (pageType) {
    case 1:
      page.reset(ReadDrawPage(pageElement, code));
      break;
    case 2: {
      list = ReadListPage(pageElement, code);
      page.reset(list);
      break;
    }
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
  ReadCommonFields(pageElement, page.get(), list);
  return page.release();
}
