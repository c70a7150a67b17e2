// The table of a quote-table page (type 6) or a configurable-table page (type 17): the data text
// that the server sends as the page's `data`, read into titles, column order, colour rules,
// header fields and rows, and the rules that turn a cell into its colour and shown text.
//
// The data text is a sequence of "|"-ended sections. A type-17 text starts with its header (8
// comma-separated fields: row parameter, row action and six colours) and its colour rules (one
// per column); both types continue with an unused section that must not be empty, a time stamp,
// the column order, the titles (the section may be "~"-armoured as a whole) and one section per
// row, cells separated by ",", any cell possibly "~"-armoured.
//
// Every array holds at most TABLE_MAX_CELLS cells: a section or row with more keeps its first
// ones. A table keeps at most TABLE_MAX_ROWS rows.
#pragma once

#include "core/action.h"
#include "core/utf8_string.h"
#include "platform/afx.h"

constexpr int TABLE_MAX_CELLS = 31;  // cells of a section or row; column indices 0..30
constexpr int TABLE_MAX_ROWS = 100;  // rows of a table

constexpr COLORREF TABLE_NO_COLOUR = 0xFFFFFFFF;  // ParseColor of a text without "#"
constexpr COLORREF TABLE_RED = RGB(255, 0, 0);
constexpr COLORREF TABLE_GREEN = RGB(0, 255, 0);
constexpr COLORREF TABLE_WHITE = RGB(255, 255, 255);
constexpr COLORREF TABLE_YELLOW = RGB(255, 255, 0);

// Header fields of a type-17 table.
enum TableHeaderField {
  TABLE_ROW_PARAMETER = 0,  // "name:cell index": a parameter the row action gets
  TABLE_ROW_ACTION = 1,     // request text of the row action; empty: rows do not open
  TABLE_BACKGROUND = 2,
  TABLE_TEXT_COLOUR = 3,
  TABLE_EVEN_ROWS = 4,
  TABLE_ODD_ROWS = 5,
  TABLE_GRID = 6,
  TABLE_SELECTION = 7,
  TABLE_HEADER_FIELDS = 8,
};

class CTableModel {
 public:
  CTableModel() = default;
  CTableModel(const CTableModel&) = delete;
  CTableModel& operator=(const CTableModel&) = delete;

  // Splits the text at "," into cells from index 0 on and returns the number stored: a text
  // without a comma gives none; a last cell is stored only when it is not empty; at most
  // TABLE_MAX_CELLS are kept. Every one of the TABLE_MAX_CELLS cells is cleared first.
  static int SplitString(const CString& text, CString* cells);

  // Reads a data text for a page of the type (17, or anything else for the quote table).
  // FALSE at the first broken rule, before any row is read: the rows stay as they were, while
  // the sections read before the broken one have replaced their members. On success the rows
  // of the text replace the old ones.
  BOOL Parse(const CUtf8String& data, int pageType);
  // Whether every row has exactly columnCount cells.
  BOOL RowsHaveColumnCount();
  // Removes the rows whose cell count is not columnCount; returns how many went.
  int DropRowsWithoutColumnCount();
  // The cells of row index into cells (TABLE_MAX_CELLS of them); the cell count, 0 for a row
  // that does not exist.
  int RowCells(int index, CString* cells);

  CStringList rows;                       // one text per row, cells separated by ","
  CString header[TABLE_MAX_CELLS];        // type 17: the 8 header fields
  CString rules[TABLE_MAX_CELLS];         // type 17: a colour rule per column
  CString order[TABLE_MAX_CELLS];         // column indices in the order of display
  CString titles[TABLE_MAX_CELLS];        // column titles, by column index
  int columnCount = 0;  // type 17: the number of colour rules; type 6: of titles
  int orderCount = 0;   // cells of the column-order section
};

namespace tablemodel {

// A row section with its "~" cells decoded, each cell on its own: a "~" starts a piece that runs
// to the end of its cell and is replaced by its decoded text; the scan goes on after that "~".
CUtf8String DecodeRowCells(const CUtf8String& row);

// "#RRGGBB" (either case) as a COLORREF; a pair that is not hexadecimal, or missing, counts as
// 0. TABLE_NO_COLOUR for a text that does not begin with "#".
COLORREF ParseColor(const CUtf8String& text);
COLORREF ParseColor(const CString& text);

// The number test of the colour rules: not empty, and every character a digit or ".", or a
// "+" or "-" followed directly by a digit.
BOOL IsNumber(const CUtf8String& text);
BOOL IsNumber(const CString& text);

// The value of a text read the way atof reads it.
double NumberValue(const CString& text);

// The text and colour a cell is drawn with.
struct CellPaint {
  CString text;
  COLORREF colour;
};
// A cell of a type-17 table under the colour rule of its column; cells holds the row's
// TABLE_MAX_CELLS cells, column is the cell's index.
CellPaint ConfiguredCellPaint(const CString& rule, const CString* cells, int column, COLORREF textColour);
// A cell of a quote table (type 6), by its column index.
CellPaint QuoteCellPaint(const CString* cells, int column, COLORREF textColour);

// The row parameter of a type-17 header field 0 ("name:index") for a row: TRUE with name and
// value when the field has a ":" at its second position or later, the index lies in 0..limit-1
// (limit at most TABLE_MAX_CELLS) and name and value are both non-empty.
BOOL RowParameter(const CString& field, const CString* cells, int limit, CUtf8String* name, CUtf8String* value);

// A new action read from a request text by the URL constructor of CAction; null for an empty
// text. The caller owns it.
CAction* CreateRequestFromCode(const CUtf8String& text);

// "_REFRESHQ" as a refresh code: 1..5 as given, 5 (no refresh) for anything else.
int RefreshCode(const CUtf8String& value);
// The refresh interval of a code in ms: 15,000, 30,000, 60,000 or 300,000; 0 for no refresh.
UINT RefreshInterval(int code);

// The data text of a refresh reply: what stands between "<a9>" and the next "</a9>" (empty
// without one), "~"-decoded; a reply without "<a9>" whole.
CUtf8String RefreshReplyData(const CUtf8String& reply);

}  // namespace tablemodel
