// The field and colour-tag syntax of the quote panels and the two-column table.
#include "forms/quote_text.h"

namespace quotetext {

namespace {

struct Tag {
  const char* open;
  const char* close;
  COLORREF colour;
};

constexpr Tag TAGS[] = {
    {"<cy>", "</cy>", YELLOW},
    {"<cr>", "</cr>", RED},
    {"<cg>", "</cg>", GREEN},
    {"<cw>", "</cw>", WHITE},
};

// Every occurrence of from replaced by to.
CUtf8String ReplaceAll(const CUtf8String& text, const CUtf8String& from, const CUtf8String& to) {
  if (from.IsEmpty()) return text;
  CUtf8String out;
  int start = 0;
  for (int hit = text.Find(from, start); hit >= 0; hit = text.Find(from, start)) {
    out.Append(text.Substring(start, hit));
    out.Append(to);
    start = hit + from.GetLength();
  }
  out.Append(text.Substring(start, text.GetLength()));
  return out;
}

}  // namespace

std::vector<CUtf8String> Fields(const CUtf8String& text, bool lastUnended) {
  std::vector<CUtf8String> fields;
  const int length = text.GetLength();
  int start = 0;
  while (start < length) {
    const int bar = text.Find("|", start);
    if (bar == start) break;  // an empty field ends the text
    if (bar < 0) {
      if (lastUnended) fields.push_back(text.Substring(start, length));
      break;
    }
    fields.push_back(text.Substring(start, bar));
    start = bar + 1;
  }
  return fields;
}

Cell ParseCell(const CUtf8String& field, bool whiteTag) {
  Cell cell;
  for (const Tag& tag : TAGS) {
    if (!whiteTag && tag.colour == WHITE) break;
    const int close = field.Find(tag.close);
    if (close < 0) continue;
    const int open = field.Find(tag.open);
    if (open >= 0 && open < close) {
      cell.prefix = field.Substring(0, open);
      cell.value = field.Substring(open + 4, close);
    } else {
      // A closing tag without its opening one: the text before it is the value.
      cell.value = field.Substring(0, close);
    }
    cell.suffix = field.Substring(close + 5, field.GetLength());
    cell.colour = tag.colour;
    return cell;
  }
  cell.value = field;
  return cell;
}

std::vector<PanelLine> PanelLines(const CUtf8String& text, CUtf8String* code) {
  const std::vector<CUtf8String> fields = Fields(text, false);
  std::vector<PanelLine> lines;
  if (code != nullptr) *code = CUtf8String();
  const size_t n = fields.size();
  size_t i = 0;
  while (i < n) {
    const size_t number = i + 1;  // fields are numbered from 1
    const Cell first = ParseCell(fields[i], false);
    PanelLine line;
    if ((number == 1 || number == 4) && i + 1 < n) {
      // Fields 1 and 2, and 4 and 5, share a line.
      const Cell second = ParseCell(fields[i + 1], false);
      line.value = CUtf8String(" ") + first.value + CUtf8String(" ") + second.value;
      line.prefix = second.prefix;
      line.colour = second.colour;
      if (number == 1 && code != nullptr) *code = second.value;
      i += 2;
    } else {
      line.prefix = first.prefix;
      line.value = number == 1 || number == 4 ? CUtf8String(" ") + first.value : first.value;
      line.colour = first.colour;
      line.bold = number == 3;
      i += 1;
    }
    lines.push_back(line);
  }
  return lines;
}

CUtf8String FooterText(const CUtf8String& text) {
  const int bar = text.Find("|");
  return bar < 0 ? CUtf8String() : text.Substring(0, bar);
}

CUtf8String ShortHeaderWords(const CUtf8String& text) {
  return ReplaceAll(ReplaceAll(text, "开盘", "开"), "昨收", "昨");
}

CUtf8String HeaderValue(const CUtf8String& value) {
  const int comma = value.Find(",");
  if (comma <= 0) return value;
  return ReplaceAll(value, ",", "");
}

}  // namespace quotetext
