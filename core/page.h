// The page object model: CPage and the derived pages that the forms show, CFormItem (one item
// of an input form) and CDrawData (one drawing or chart data record).
//
// A page owns everything it holds: its actions, variables and list items, and its kind's rows,
// items, records or refresh action. Items are added as copies, except for
// CChartPage::AddDrawData, which takes the record, and CListPage::ShareRowsAsListItems, whose
// list items are the rows themselves.
#pragma once

#include "core/action.h"
#include "core/item_array.h"
#include "core/name_value.h"
#include "core/utf8_string.h"

class CPage {
 public:
  explicit CPage(const CUtf8String& code);
  CPage(const CUtf8String& code, const CUtf8String& title);
  CPage(const CPage&) = delete;
  CPage& operator=(const CPage&) = delete;
  virtual ~CPage();

  void AddAction(const CAction& action);
  void AddAction(const CUtf8String& code, const CUtf8String& label);
  CAction* GetAction(int i) const { return static_cast<CAction*>(actions.GetAt(i)); }
  int GetActionCount() const { return actions.GetCount(); }
  void AddListItem(const CAction& item);
  void AddVar(const CUtf8String& name, const CUtf8String& value);
  void AddVar(const CNameValue& pair);
  int GetVarCount() const { return variables.GetCount(); }

  CUtf8String code;   // "_SELF" for pages built by the program itself
  CUtf8String title;
  CUtf8String url;    // the request URL that fetched the page: the history and cache key
  int pageType = 0;   // selects the form
  int pageVer = 0;
  int bufferType = -1;  // 0 and 2: the fetched page belongs to the page cache
  int backType = 0;
  CItemArray actions;    // CAction pointers, owned
  CItemArray variables;  // CNameValue pointers, owned
  CUtf8String tl;
  CUtf8String tm;
  CUtf8String ct;
  CUtf8String nt;
  CUtf8String enter;
  CItemArray listItems;  // CAction pointers, owned
};

class CDrawData {
 public:
  CUtf8String id;
  int refreshType = 0;
  int refreshInter = 0;
  CUtf8String data;
  int dataType = 0;
  CUtf8String url;
  CUtf8String a10;
};

// A canvas page: its records in one block.
class CDrawPage : public CPage {
 public:
  explicit CDrawPage(const CUtf8String& code);
  ~CDrawPage() override;

  CDrawData* drawData = nullptr;  // new[] block of drawDataCount records, owned
  int drawDataCount = 0;
};

class CListPage : public CPage {
 public:
  explicit CListPage(const CUtf8String& code);
  CListPage(const CUtf8String& code, const CUtf8String& title);
  ~CListPage() override;

  void AddItem(const CAction& row);
  // Makes room for count rows that AddReadRow constructs in one block.
  void ReserveReadRows(int count);
  // Appends a row made from the request URL, in the reserved room while it lasts (on the heap
  // after), and returns it for the caller to fill.
  CAction* AddReadRow(std::string_view url);
  int GetItemCount() const { return rows.GetCount(); }
  // Makes the rows the page's list items too, after any list items it holds: the same
  // objects, which the rows keep owning. Once only: a second call does nothing.
  void ShareRowsAsListItems();
  void SetSelected(int value) { selected = value; }
  int GetSelected() const { return selected; }

  CItemArray rows;  // CAction pointers, owned
  int selected = 0;
  int focusRow = -1;

 private:
  // A row constructed in the block of read rows.
  bool IsReadRow(const CAction* row) const;

  CAction* m_readRows = nullptr;  // room for m_readRowsRoom rows, m_readRowsUsed constructed
  int m_readRowsRoom = 0;
  int m_readRowsUsed = 0;
  int m_sharedAt = 0;  // listItems[m_sharedAt + i] is rows[i] for i < m_sharedCount
  int m_sharedCount = 0;
};

class CFormItem {
 public:
  CFormItem() = default;
  explicit CFormItem(const CUtf8String& text) : itemText(text) {}
  CFormItem(int type, const CUtf8String& text) : itemType(type), itemText(text) {}
  CFormItem(int type, const CUtf8String& text, int textType, int len, const CUtf8String& name,
            const CUtf8String& value)
      : itemType(type), itemText(text), itemTextType(textType), itemName(name), itemValue(value),
        itemLen(len) {}
  CFormItem(const CFormItem&) = default;
  CFormItem& operator=(const CFormItem&) = default;

  int itemType = 0;  // 0 static text, 1 text input
  CUtf8String itemText;
  int itemTextType = 0;
  CUtf8String itemName;
  CUtf8String itemValue;
  int itemLen = 0;
};

class CFormPage : public CPage {
 public:
  explicit CFormPage(const CUtf8String& code);
  CFormPage(const CUtf8String& code, const CUtf8String& title);
  ~CFormPage() override;

  void AddItem(const CFormItem& item);
  CFormItem* GetItem(int i) const { return static_cast<CFormItem*>(items.GetAt(i)); }
  // Deletes and removes item i; an index outside the items does nothing.
  void RemoveItem(int i);
  int GetItemCount() const { return items.GetCount(); }

  CItemArray items;  // CFormItem pointers, owned
};

// A chart page (K-line, intraday, fund): its records grow while the chart is shown.
class CChartPage : public CPage {
 public:
  explicit CChartPage(const CUtf8String& code);
  ~CChartPage() override;

  // Appends the record; the page takes it over. A null record is ignored.
  void AddDrawData(CDrawData* record);
  CDrawData* GetDrawData(int i) const { return static_cast<CDrawData*>(drawData.GetAt(i)); }
  int GetDrawDataCount() const { return drawData.GetCount(); }

  CItemArray drawData;  // CDrawData pointers, owned
};

// A quote-panel page: upper panel, lower panel and footer texts.
class CPanelPage : public CPage {
 public:
  explicit CPanelPage(const CUtf8String& code);
  ~CPanelPage() override;

  CUtf8String sh;
  CUtf8String sz;
  CUtf8String sf;
};

// A two-column page: left column, right column and header texts.
class CColumnPage : public CPage {
 public:
  explicit CColumnPage(const CUtf8String& code);
  ~CColumnPage() override;

  CUtf8String ld;
  CUtf8String rd;
  CUtf8String hd;
};

// A table or picture page: its data text and the request that refreshes it.
class CDataPage : public CPage {
 public:
  explicit CDataPage(const CUtf8String& code);
  ~CDataPage() override;

  CAction* refresh = nullptr;  // may be null; owned
  CUtf8String data;
};
