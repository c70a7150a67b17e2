// CTableForm: the page form of quote tables (type 6) and configurable tables (type 17). The
// page's data text is the table (forms/table_model.h); the form lays it out with a frozen first
// column, a horizontal scroll bar over the other columns and a vertical one over the rows,
// paints it with its colour rules into a back buffer copied to the window in one block (the bars
// round it come from the copy painted last while what they show is the same), moves
// the selection with the keys, the pen and the scroll bars, opens the selected row's action,
// and refreshes the table in place on the interval the user chose ("_REFRESHQ").
//
// The navigator creates it and sets m_pPage and m_pPageManager; before the form is shown
// AcceptPage reads the page's data text (ParseTableData) and checks the rows
// (RowsHaveColumnCount); a table that fails is not shown.
#pragma once

#include "core/skin.h"
#include "forms/page_form.h"
#include "forms/table_layout.h"
#include "forms/table_model.h"
#include "platform/afx.h"
#include "platform/gdi/memory_dc.h"

constexpr UINT IDD_TABLE_FORM = 105;
constexpr UINT_PTR TIMER_REFRESH = 1;
constexpr UINT ID_TABLE_HSCROLL = 7001;
constexpr UINT ID_TABLE_VSCROLL = 7002;

class CTableForm : public CPageForm {
  DECLARE_DYNAMIC(CTableForm)

 public:
  explicit CTableForm(CWnd* parent = nullptr);
  ~CTableForm() override;

  // ---- The table model ----
  // Reads a data text into the table for the type of m_pPage; FALSE when it breaks a rule (the
  // rows then stay as they were).
  BOOL ParseTableData(CUtf8String data);
  static int SplitString(CString text, CString* cells) { return CTableModel::SplitString(text, cells); }
  // Whether every row has the column count.
  BOOL RowsHaveColumnCount() { return m_model.RowsHaveColumnCount(); }
  // The page's data text read as the table, every row with the column count.
  BOOL AcceptPage() override;
  int GetColumnCount() const { return m_model.columnCount; }

  // ---- Layout and painting ----
  void LayoutTable();
  void CalcHorzRange();
  void UpdateShownColumns();
  // Paints the table into the back buffer and copies it to the window.
  void RedrawTable();
  void Relayout();

  // ---- Interaction ----
  // Opens a row: its action, the page for it, then the form closes unless the page manager
  // answered "USERCANCEL". TRUE when the form closes.
  BOOL OpenRow(int row);
  void FillSelectionParameters(CAction* action);
  void AddRowParameter(CAction* action);
  void AddFormInput(CAction* action) override;
  // The URL the refresh timer asks for.
  CString RefreshUrl() const;
  void OnDownloadDone();
  void OnTimer(UINT_PTR id);
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  BOOL PreTranslateMessage(MSG* msg) override;

  CTableModel m_model;
  CTableLayout m_layout;

  int m_barUnit = 20;          // "中" height + 4, times 3/2 when above 20
  int m_headerHeight = 0;      // "测试数据W" height + 2: the header band and a one-line row
  int m_cellMargin = 0;        // width of "0"
  int m_thirdWidth = 0;        // (screen width - scroll-bar room) / 3: where cells wrap
  CRect m_clientRect;
  CRect m_tableRect;           // origin (0, 0); shown at (2, title bar height + 2)
  CMemoryDC m_back;            // the table's rectangle
  // The bars as last painted, with what they show: a paint copies them again round the table
  // unless one of these changed or a button is pressed.
  struct BarsKey {
    int width = 0;
    int height = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    bool showBack = false;
    const CPage* page = nullptr;
    CUtf8String title;
    HBITMAP titleImage = nullptr;
    HBITMAP bottomImage = nullptr;
    bool operator==(const BarsKey& other) const;
  };
  CMemoryDC m_bars;            // the window's size
  BarsKey m_barsKey;
  SkinBarState m_barsLayout;   // the bar state painting them left
  bool m_barsCurrent = false;  // they show no pressed button
  CScrollBar* m_pHScroll = nullptr;  // 7001, created on first need
  CScrollBar* m_pVScroll = nullptr;  // 7002, created on first need
  COLORREF m_backgroundColour = RGB(0, 0, 0);
  COLORREF m_evenRowColour = RGB(4, 4, 4);
  COLORREF m_oddRowColour = RGB(36, 36, 36);
  COLORREF m_gridColour = RGB(120, 120, 120);
  COLORREF m_selectionColour = RGB(51, 173, 212);
  int m_refreshCode = 1;       // 1..4: 15 s, 30 s, 60 s, 300 s; 5: no refresh
  BOOL m_refreshed = FALSE;    // a refresh reply came: the layout keeps the horizontal position
  BOOL m_initialised = FALSE;

 protected:
  BOOL OnInitDialog() override;
  void BeforeQuickEntry() override;
  void AfterQuickEntry(BOOL formEnds) override;

  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnSize(UINT type, int cx, int cy);
  void OnDestroy();
  void OnActivate(UINT state, CWnd* other, BOOL minimized);
  DECLARE_MESSAGE_MAP()

 private:
  CDataPage* DataPage() const;
  int PageType() const;
  int ScrollRoom() const { return 2 * m_barUnit / 3; }  // kept free at the right for the vertical bar
  // The thickness of the scroll bars: the scroll room on big screens, 14 pixels on the others.
  int BarThickness() const;
  // The height of the painted table: from below the title bar to above the button bar, less
  // the horizontal bar's thickness when it is shown.
  int TableHeight(bool withHorizontalBar) const;
  void StartRefreshTimer();
  // A new back buffer of the size, the table rectangle with it.
  void MakeBackBuffer(int width, int height);
  void PlaceScrollBar(CScrollBar** bar, UINT id, DWORD style, const CRect& rect, int minPos, int maxPos, int pos);
  void HideScrollBar(CScrollBar* bar);
  void SyncVerticalBar();
  void SyncHorizontalBar();
  // Moves the columns by a scroll-bar code (the bar's messages and the Left and Right keys).
  void ScrollColumns(UINT code, int pos);
  // The colours of a type-17 table from its header fields.
  void ReadHeaderColours();
  void DrawCells(CDC* dc, const CRect& table);
  BarsKey CurrentBarsKey() const;
  // The bars onto the window round the table's rectangle, painted again when needed.
  void CopyBars(CDC* window);
};
