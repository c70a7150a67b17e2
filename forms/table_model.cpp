// The table data text of quote tables and configurable tables, and the colour rules of their
// cells.
#include "forms/table_model.h"

#include <cstdlib>
#include <string>

#include "core/tilde_codec.h"

namespace {

CUtf8String Utf8(std::string text) { return CUtf8String(CStringA(std::move(text))); }

// The "|"-ended sections of a data text, one after the other.
class SectionReader {
 public:
  explicit SectionReader(const CUtf8String& text) : text_(text.GetStringA().Str()) {}

  // The next section; false when no "|" is left.
  bool Next(std::string* section) {
    const size_t bar = text_.find('|', pos_);
    if (bar == std::string::npos) return false;
    section->assign(text_, pos_, bar - pos_);
    pos_ = bar + 1;
    return true;
  }
  // The next section, which must not be empty.
  bool NextNotEmpty(std::string* section) { return Next(section) && !section->empty(); }

 private:
  std::string text_;
  size_t pos_ = 0;
};

int CountCommas(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == ',';
  return n;
}

// The text of a cell with each of its "~" pieces decoded.
std::string DecodeCell(std::string cell) {
  size_t tilde = cell.find('~');
  while (tilde != std::string::npos) {
    const CUtf8String decoded = TildeDecode(Utf8(cell.substr(tilde)));
    cell.replace(tilde, std::string::npos, decoded.GetString(), static_cast<size_t>(decoded.GetLength()));
    tilde = cell.find('~', tilde + 1);
  }
  return cell;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// The leading hexadecimal digits of a pair, 0 when it starts with none.
int HexPair(const char* pair, int length) {
  int value = 0;
  for (int i = 0; i < length && i < 2 && IsHexDigit(pair[i]); ++i) value = value * 16 + HexValue(pair[i]);
  return value;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The comparison colour: red for greater, green for smaller, white for equal.
COLORREF CompareColour(double value, double reference) {
  if (value > reference) return TABLE_RED;
  if (value < reference) return TABLE_GREEN;
  return TABLE_WHITE;
}

// The cell index N of an "s^N" or "f^N" rule read the way atoi reads it; -1 outside the cells.
int RuleCell(const CString& rule) {
  const int n = CUtf8String::FromWide(rule.Mid(2)).ToInt();
  return n >= 0 && n < TABLE_MAX_CELLS ? n : -1;
}

// A number comparison of the cell with a reference text (the "f^" and "f>" rules): the
// comparison colour when both are numbers, otherwise white when the reference is a number and
// the text colour when it is not.
COLORREF NumberRuleColour(const CString& cell, const CString& reference, COLORREF textColour) {
  const BOOL referenceIsNumber = tablemodel::IsNumber(reference);
  if (tablemodel::IsNumber(cell) && referenceIsNumber)
    return CompareColour(tablemodel::NumberValue(cell), tablemodel::NumberValue(reference));
  return referenceIsNumber ? TABLE_WHITE : textColour;
}

bool StartsWith(const CString& text, const char16_t* prefix) { return text.Find(prefix) == 0; }

}  // namespace

// ---- The model ----------------------------------------------------------------------------

int CTableModel::SplitString(const CString& text, CString* cells) {
  for (int i = 0; i < TABLE_MAX_CELLS; ++i) cells[i].Empty();
  int comma = text.Find(u',');
  if (comma < 0) return 0;
  int count = 0;
  int start = 0;
  while (comma >= 0) {
    if (count == TABLE_MAX_CELLS) return count;
    cells[count++] = text.Mid(start, comma - start);
    start = comma + 1;
    comma = text.Find(u',', start);
  }
  if (start < text.GetLength() && count < TABLE_MAX_CELLS) cells[count++] = text.Mid(start);
  return count;
}

BOOL CTableModel::Parse(const CUtf8String& data, int pageType) {
  SectionReader reader(data);
  std::string section;
  const bool configured = pageType == 17;

  if (configured) {
    if (!reader.NextNotEmpty(&section)) return FALSE;
    if (SplitString(Utf8(section).ToWide(), header) != TABLE_HEADER_FIELDS) return FALSE;
    if (!reader.NextNotEmpty(&section)) return FALSE;
    columnCount = SplitString(Utf8(section).ToWide(), rules);
    if (columnCount == 0) return FALSE;
  }
  if (!reader.NextNotEmpty(&section)) return FALSE;  // not used
  if (!reader.Next(&section)) return FALSE;          // the time stamp, not used
  if (!reader.Next(&section)) return FALSE;
  orderCount = SplitString(Utf8(section).ToWide(), order);
  if (configured && orderCount > columnCount) return FALSE;
  if (!reader.Next(&section)) return FALSE;
  const int titleCount = SplitString(TildeDecode(Utf8(section)).ToWide(), titles);
  if (configured) {
    if (titleCount != columnCount) return FALSE;
  } else {
    columnCount = titleCount;
    if (orderCount > columnCount) return FALSE;
  }

  CStringList fresh;
  while (fresh.GetCount() < TABLE_MAX_ROWS && reader.NextNotEmpty(&section)) {
    if (CountCommas(section) < 2) continue;
    fresh.AddTail(tablemodel::DecodeRowCells(Utf8(section)).ToWide());
  }
  rows.RemoveAll();
  for (POSITION pos = fresh.GetHeadPosition(); pos != nullptr;) rows.AddTail(fresh.GetNext(pos));
  return TRUE;
}

BOOL CTableModel::RowsHaveColumnCount() {
  CString cells[TABLE_MAX_CELLS];
  for (POSITION pos = rows.GetHeadPosition(); pos != nullptr;) {
    if (SplitString(rows.GetNext(pos), cells) != columnCount) return FALSE;
  }
  return TRUE;
}

int CTableModel::DropRowsWithoutColumnCount() {
  CString cells[TABLE_MAX_CELLS];
  int dropped = 0;
  for (POSITION pos = rows.GetHeadPosition(); pos != nullptr;) {
    const POSITION at = pos;
    if (SplitString(rows.GetNext(pos), cells) != columnCount) {
      rows.RemoveAt(at);
      ++dropped;
    }
  }
  return dropped;
}

int CTableModel::RowCells(int index, CString* cells) {
  const POSITION pos = index >= 0 ? rows.FindIndex(index) : nullptr;
  if (pos == nullptr) {
    for (int i = 0; i < TABLE_MAX_CELLS; ++i) cells[i].Empty();
    return 0;
  }
  return SplitString(rows.GetAt(pos), cells);
}

// ---- Rules --------------------------------------------------------------------------------

namespace tablemodel {

CUtf8String DecodeRowCells(const CUtf8String& row) {
  const std::string text = row.GetStringA().Str();
  if (text.find('~') == std::string::npos) return row;
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    out += DecodeCell(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    out += ',';
    start = comma + 1;
  }
  return Utf8(std::move(out));
}

COLORREF ParseColor(const CUtf8String& text) {
  if (text.IsEmpty() || text.GetAt(0) != '#') return TABLE_NO_COLOUR;
  const char* digits = text.GetString() + 1;
  const int length = text.GetLength() - 1;
  auto pair = [&](int at) { return at < length ? HexPair(digits + at, length - at) : 0; };
  return static_cast<COLORREF>(pair(0)) | static_cast<COLORREF>(pair(2)) << 8 | static_cast<COLORREF>(pair(4)) << 16;
}

COLORREF ParseColor(const CString& text) { return ParseColor(CUtf8String::FromWide(text)); }

BOOL IsNumber(const CString& text) {
  const int n = text.GetLength();
  if (n == 0) return FALSE;
  for (int i = 0; i < n; ++i) {
    const char16_t c = text[i];
    if (IsDigit(c) || c == u'.') continue;
    if ((c == u'+' || c == u'-') && i + 1 < n && IsDigit(text[i + 1])) continue;
    return FALSE;
  }
  return TRUE;
}

BOOL IsNumber(const CUtf8String& text) { return IsNumber(text.ToWide()); }

double NumberValue(const CString& text) { return std::strtod(CUtf8String::FromWide(text).GetString(), nullptr); }

CellPaint ConfiguredCellPaint(const CString& rule, const CString* cells, int column, COLORREF textColour) {
  const CString& cell = cells[column];
  if (cell.IsEmpty()) return CellPaint{CString(u"--"), TABLE_WHITE};
  CellPaint paint{cell, textColour};
  if (rule.IsEmpty()) return paint;
  if (StartsWith(rule, u"c=")) {
    const COLORREF fixed = ParseColor(rule.Mid(2));
    if (fixed != TABLE_NO_COLOUR) paint.colour = fixed;
  } else if (StartsWith(rule, u"s^")) {
    const int other = RuleCell(rule);
    if (other >= 0) {
      const int order = wcscmp(cell.GetString(), cells[other].GetString());
      paint.colour = order > 0 ? TABLE_RED : order < 0 ? TABLE_GREEN : TABLE_WHITE;
    }
  } else if (StartsWith(rule, u"f^")) {
    const int other = RuleCell(rule);
    if (other >= 0) paint.colour = NumberRuleColour(cell, cells[other], textColour);
  } else if (StartsWith(rule, u"f>")) {
    paint.colour = NumberRuleColour(cell, rule.Mid(2), textColour);
  } else if (StartsWith(rule, u"i>")) {
    const CString reference = rule.Mid(2);
    if (IsNumber(cell) && IsNumber(reference)) {
      const double value = NumberValue(cell);
      const double limit = NumberValue(reference);
      paint.colour = CompareColour(value, limit);
      if (value > limit && cell.Find(u'+') < 0) paint.text = u'+' + cell;
      if (value < limit && cell.Find(u'-') < 0) paint.text = u'-' + cell;
    } else {
      paint.colour = NumberRuleColour(cell, reference, textColour);
    }
  }
  return paint;
}

CellPaint QuoteCellPaint(const CString* cells, int column, COLORREF textColour) {
  const CString& cell = cells[column];
  if (cell.IsEmpty()) return CellPaint{CString(u"--"), TABLE_WHITE};
  CellPaint paint{cell, textColour};
  switch (column) {
    case 0:
    case 1:
      paint.colour = TABLE_YELLOW;
      break;
    case 2: {
      const CString reference = cells[3].IsEmpty() ? CString(u"0") : cells[3];
      paint.colour = CompareColour(NumberValue(cell), NumberValue(reference));
      break;
    }
    case 3:
      paint.colour = TABLE_WHITE;
      break;
    case 4:
    case 5:
    case 8: {
      const double value = NumberValue(cell);
      if (value > 0) {
        if (cell.Find(u'-', 1) >= 1) {
          paint.colour = TABLE_GREEN;
        } else {
          paint.colour = TABLE_RED;
          paint.text = u'+' + cell;
        }
      } else {
        paint.colour = value < 0 ? TABLE_GREEN : TABLE_WHITE;
      }
      break;
    }
    case 7:
      paint.colour = CompareColour(NumberValue(cell), 1.0);
      break;
    default:
      break;
  }
  return paint;
}

BOOL RowParameter(const CString& field, const CString* cells, int limit, CUtf8String* name, CUtf8String* value) {
  const int colon = field.Find(u':');
  if (colon < 1) return FALSE;
  const int index = CUtf8String::FromWide(field.Mid(colon + 1)).ToInt();
  if (index < 0 || index >= limit || index >= TABLE_MAX_CELLS) return FALSE;
  *name = CUtf8String::FromWide(field.Left(colon));
  *value = CUtf8String::FromWide(cells[index]);
  return !name->IsEmpty() && !value->IsEmpty();
}

CAction* CreateRequestFromCode(const CUtf8String& text) { return text.IsEmpty() ? nullptr : new CAction(text); }

int RefreshCode(const CUtf8String& value) {
  const int code = value.ToInt();
  return code >= 1 && code <= 5 ? code : 5;
}

UINT RefreshInterval(int code) {
  switch (code) {
    case 1: return 15000;
    case 2: return 30000;
    case 3: return 60000;
    case 4: return 300000;
    default: return 0;
  }
}

CUtf8String RefreshReplyData(const CUtf8String& reply) {
  const int open = reply.Find("<a9>");
  if (open < 0) return reply;
  const int start = open + 4;
  const int close = reply.Find("</a9>", start);
  if (close < 0) return CUtf8String();
  return TildeDecode(reply.Substring(start, close));
}

}  // namespace tablemodel
