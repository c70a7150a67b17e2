// The rules of the page forms' shared routines, without a window: button captions and the
// "更多" popup's texts, how many buttons fit, the list-selection text, the client heights and
// the title as the bars paint it.
#pragma once

#include "core/utf8_string.h"
#include "platform/afx.h"

namespace formrules {
// The caption of an action's button: the label before its first "-" (the whole label without
// one).
CString ButtonCaption(const CUtf8String& label);
// The text of an action's "更多" popup item: the label after its first "-" (the whole label
// without one).
CString MoreMenuText(const CUtf8String& label);
// How many buttons of the given caption widths fit in a bar of screenWidth pixels when the
// "更多" button needs moreWidth (its text width + 10); each button is barHeight / 2 + its text
// width wide, the first at x = 2, 2 pixels apart.
int FittingButtons(const int* captionWidths, int count, int barHeight, int screenWidth, int moreWidth);
// The list-selection text "S": one "1" or "0" per row, "1" on the row of the selection mark.
CUtf8String SelectionText(int rowCount, int selectionMark);
// The portrait and landscape client heights from a client rectangle of W x H.
void ClientHeights(int clientWidth, int clientHeight, int screenHeight, int* portrait, int* landscape);
// The title as painted: "Taviro" when empty, cut to maxChars characters plus "..." when longer.
CString TitleText(const CUtf8String& title, int maxChars);
// How many title characters fit: ((screenWidth - imageWidth) / 2 - reserve) / charWidth, the
// reserve being the width of one character in a window taller than wide, of "..." otherwise.
int TitleCharCount(int screenWidth, int imageWidth, int charWidth, int dotsWidth, BOOL portraitWindow);
}  // namespace formrules
