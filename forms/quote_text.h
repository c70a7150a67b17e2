// The cell syntax of the quote panels and the two-column table: a text is a sequence of
// fields, each ended by "|"; an empty field (a "|" at the start of what remains) is the last
// one read. A field may hold one colour-tagged value: a prefix, an opening tag ("<cy>",
// "<cr>", "<cg>", and "<cw>" where white tags are read), the value, the matching closing tag
// and a suffix. The colour comes from the first closing tag found in the order "</cy>"
// yellow, "</cr>" red, "</cg>" green, "</cw>" white; a field without one is white.
#pragma once

#include <vector>

#include "core/utf8_string.h"
#include "platform/afx.h"

namespace quotetext {

constexpr COLORREF YELLOW = 0x00FFFF;
constexpr COLORREF RED = 0x0000FF;
constexpr COLORREF GREEN = 0x00FF00;
constexpr COLORREF WHITE = 0xFFFFFF;

struct Cell {
  CUtf8String prefix;
  CUtf8String value;
  CUtf8String suffix;
  COLORREF colour = WHITE;
};

// The fields of a text in order. With lastUnended (table columns and header) text after the
// last "|" is one more field; without (panels) it is not read.
std::vector<CUtf8String> Fields(const CUtf8String& text, bool lastUnended);

// One field split at its colour tags; whiteTag says whether "<cw>" … "</cw>" is read.
Cell ParseCell(const CUtf8String& field, bool whiteTag);

// One line of a quote panel: its prefix (white) and its value in its colour; the bold line is
// the panel's price.
struct PanelLine {
  CUtf8String prefix;
  CUtf8String value;
  COLORREF colour = WHITE;
  bool bold = false;
};

// The lines of a panel text: fields 1 and 2 joined (" " + value 1 + " " + value 2), field 3
// bold, fields 4 and 5 joined, then one line per field. A joined line carries the prefix and
// colour of its last field. code receives the value of field 2 (empty without one).
std::vector<PanelLine> PanelLines(const CUtf8String& text, CUtf8String* code);

// The panel footer: the text up to its first "|", nothing without one.
CUtf8String FooterText(const CUtf8String& text);

// The header text with "开盘" shortened to "开" and "昨收" to "昨".
CUtf8String ShortHeaderWords(const CUtf8String& text);

// A header value as drawn: every "," removed, unless the value starts with one.
CUtf8String HeaderValue(const CUtf8String& value);

}  // namespace quotetext
