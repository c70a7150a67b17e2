#include "core/page.h"

#include <cstdint>
#include <memory>
#include <new>

namespace {

template <typename T>
void DeleteAll(CItemArray& items) {
  for (int i = 0; i < items.GetCount(); ++i) delete static_cast<T*>(items.GetAt(i));
  items.RemoveAll();
}

}  // namespace

CPage::CPage(const CUtf8String& code) : code(code), enter("true") {}

CPage::CPage(const CUtf8String& code, const CUtf8String& title)
    : code(code), title(title), enter("true") {}

CPage::~CPage() {
  DeleteAll<CAction>(actions);
  DeleteAll<CNameValue>(variables);
  DeleteAll<CAction>(listItems);
}

void CPage::AddAction(const CAction& action) { actions.Add(new CAction(action)); }

void CPage::AddAction(const CUtf8String& code, const CUtf8String& label) {
  actions.Add(new CAction(code, label));
}

void CPage::AddListItem(const CAction& item) { listItems.Add(new CAction(item)); }

void CPage::AddVar(const CUtf8String& name, const CUtf8String& value) {
  variables.Add(new CNameValue(name, value));
}

void CPage::AddVar(const CNameValue& pair) { variables.Add(new CNameValue(pair)); }

CDrawPage::CDrawPage(const CUtf8String& code) : CPage(code) { pageType = 1; }

CDrawPage::~CDrawPage() { delete[] drawData; }

CListPage::CListPage(const CUtf8String& code) : CPage(code) { pageType = 2; }

CListPage::CListPage(const CUtf8String& code, const CUtf8String& title) : CPage(code, title) {
  pageType = 2;
}

CListPage::~CListPage() {
  // List items that are the rows themselves belong to the rows.
  for (int i = 0; i < m_sharedCount; ++i) {
    const int item = m_sharedAt + i;
    if (item < listItems.GetCount() && listItems.GetAt(item) == rows.GetAt(i)) listItems.SetAt(nullptr, item);
  }
  for (int i = 0; i < rows.GetCount(); ++i) {
    auto* row = static_cast<CAction*>(rows.GetAt(i));
    if (!IsReadRow(row)) delete row;
  }
  rows.RemoveAll();
  for (int i = 0; i < m_readRowsUsed; ++i) m_readRows[i].~CAction();
  ::operator delete(m_readRows);
}

bool CListPage::IsReadRow(const CAction* row) const {
  const auto at = reinterpret_cast<std::uintptr_t>(row);
  const auto first = reinterpret_cast<std::uintptr_t>(m_readRows);
  return m_readRows != nullptr && at >= first && at < first + sizeof(CAction) * static_cast<size_t>(m_readRowsUsed);
}

void CListPage::ReserveReadRows(int count) {
  if (m_readRows != nullptr || count <= 0) return;
  rows.Reserve(rows.GetCount() + count);
  m_readRows = static_cast<CAction*>(::operator new(sizeof(CAction) * static_cast<size_t>(count)));
  m_readRowsRoom = count;
}

CAction* CListPage::AddReadRow(std::string_view url) {
  if (m_readRowsUsed < m_readRowsRoom) {
    CAction* row = new (&m_readRows[m_readRowsUsed]) CAction(url);
    ++m_readRowsUsed;
    rows.Add(row);  // within the room reserved with the block
    return row;
  }
  std::unique_ptr<CAction> row(new CAction(url));
  rows.Add(row.get());
  return row.release();
}

void CListPage::AddItem(const CAction& row) { rows.Add(new CAction(row)); }

void CListPage::ShareRowsAsListItems() {
  if (m_sharedCount > 0) return;  // once only
  listItems.Reserve(listItems.GetCount() + rows.GetCount());
  m_sharedAt = listItems.GetCount();
  for (int i = 0; i < rows.GetCount(); ++i) listItems.Add(rows.GetAt(i));
  m_sharedCount = rows.GetCount();
}

CFormPage::CFormPage(const CUtf8String& code) : CPage(code) { pageType = 3; }

CFormPage::CFormPage(const CUtf8String& code, const CUtf8String& title) : CPage(code, title) {
  pageType = 3;
}

CFormPage::~CFormPage() { DeleteAll<CFormItem>(items); }

void CFormPage::AddItem(const CFormItem& item) { items.Add(new CFormItem(item)); }

void CFormPage::RemoveItem(int i) {
  if (i < 0 || i >= items.GetCount()) return;
  delete static_cast<CFormItem*>(items.GetAt(i));
  items.RemoveAt(i);
}

CChartPage::CChartPage(const CUtf8String& code) : CPage(code) { pageType = 1; }

CChartPage::~CChartPage() { DeleteAll<CDrawData>(drawData); }

void CChartPage::AddDrawData(CDrawData* record) {
  if (record) drawData.Add(record);
}

CPanelPage::CPanelPage(const CUtf8String& code) : CPage(code) { pageType = 11; }

CPanelPage::~CPanelPage() = default;

CColumnPage::CColumnPage(const CUtf8String& code) : CPage(code) { pageType = 13; }

CColumnPage::~CColumnPage() = default;

CDataPage::CDataPage(const CUtf8String& code) : CPage(code) { pageType = 6; }

CDataPage::~CDataPage() { delete refresh; }
