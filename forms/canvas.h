// Canvas drawing: the command strings of canvas pages, their colours, and the one-pixel frame
// the chart forms draw with.
//
// A command string is read left to right. Each command starts with one upper-case letter;
// every command but "A" goes on with a colour field ended by ","; fields are separated by ","
// and the last field of a command ends with ";". Numbers read like atoi (leading blanks, one
// sign, digits; an empty field is 0) and saturate at the int range.
//
//   A n;                          nothing (no colour)
//   C colour,text,l,r,b,t;        the rectangle (l, t, r, b) filled; the text is not drawn
//   E colour,text,x,y,n;          the text, bottom-aligned in (x, y - 10, x + 150, y + 15)
//   L colour,x,y; x,y; ...        a dot at the first point, then a polyline through the rest
//   H colour,base,dir; x,y; ...   a bar from the base line to every point (dir 0: vertical)
//   O / P colour,x,y,w,h,cw,ch;   a rounded rectangle, filled / outlined only
//   B colour,x,y,w,h;             a filled rectangle
//   G colour,x1,y1,x2,y2;         a line
//   M / N colour,x,y,w,h;         an ellipse, filled / outlined only
//   any other byte                colour and four fields, nothing drawn
//
// The point lists of L and H go on while the next byte is a decimal digit. A command whose
// delimiter is missing from the rest of the text ends the string before it is drawn.
#pragma once

#include "core/utf8_string.h"
#include "platform/afx.h"
#include "platform/gdi/memory_dc.h"

// A colour field: "#RRGGBB" (pairs past the end of the text count as 0), a decimal COLORREF,
// or, when empty, 0xF7E300.
COLORREF ParseColor(const CUtf8String& text);

// A one-pixel outline of the rectangle in four FillRect strips (top, right, bottom, left).
// FALSE at the first strip that fails; otherwise the result of the last one.
BOOL DrawFrameRect(CDC* dc, LPCRECT rect, CBrush* brush);

namespace canvas {

// Runs the command string on the DC. Pens and brushes are created per command and deselected
// and deleted after it; the DC's text colour and background mode keep what the last command
// set.
void RunCommands(CDC* dc, const char* text, int length);
inline void RunCommands(CDC* dc, const CUtf8String& text) { RunCommands(dc, text.GetString(), text.GetLength()); }

// The canvas of one painting: the memory DC opened compatible with the target at width x
// height and cleared to black; released when the scope ends. A canvas without area is never
// opened, nor one still open (a painting inside a painting).
class Scope {
 public:
  Scope(CDC* target, CMemoryDC* canvas, int width, int height);
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
  bool IsOpen() const { return open_; }

 private:
  CMemoryDC* canvas_;
  bool open_ = false;
};

// Paints one drawing record: a canvas of width x height in the memory DC given, cleared to
// black, the commands run on it, then its top copyHeight rows copied to the target at (0, top).
// A canvas without area draws nothing. The memory DC is released again.
void PaintRecord(CDC* target, CMemoryDC* canvas, int width, int height, int top, int copyHeight,
                 const CUtf8String& commands);

// Text measures in the DC's current font: one line's size, and the height of a text wrapped
// at the width (0 for an empty text; flags are added to DT_CALCRECT | DT_WORDBREAK).
CSize SingleLineSize(CDC* dc, const CString& text);
int WrappedHeight(CDC* dc, const CString& text, int width, UINT flags);

}  // namespace canvas
