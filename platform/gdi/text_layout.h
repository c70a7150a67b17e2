// Line breaking as DrawText does it, for the controls that wrap text exactly like DrawText
// (a multi-line edit wraps with the same rules in the same font and width).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/wintypes.h"

namespace quilla::gdi {

struct TextLine {
  int start = 0;   // first UTF-16 unit of the line in the text
  int length = 0;  // units drawn (blanks where the line was broken are left out)
  int next = 0;    // where the following line starts
  int width = 0;   // pixels
};

// Breaks text into lines in the DC's selected font: at CR LF, lone CR and lone LF unless
// singleLine; with wordBreak also at blanks, between CJK characters and inside a word that is
// wider than width. A trailing line end adds no empty line; empty text has no line, except
// that a single line is always one line. No prefix processing.
std::vector<TextLine> LayoutText(HDC dc, std::u16string_view text, int width, bool wordBreak, bool singleLine);

// The line height of the DC's selected font in pixels.
int LineHeight(HDC dc);

// Glyph advances the word wrapping has looked up on this thread so far: its work, which tests
// compare with the length of the text.
std::uint64_t WrapAdvanceCount();

}  // namespace quilla::gdi
