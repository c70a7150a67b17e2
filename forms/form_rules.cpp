// The rules of the page forms' shared routines.
#include "forms/form_rules.h"

namespace {

// The index of the first "-" of a UTF-16 label, -1 without one.
int DashIndex(const CString& text) { return text.Find(u'-'); }

}  // namespace

namespace formrules {

CString ButtonCaption(const CUtf8String& label) {
  const CString text = label.ToWide();
  const int dash = DashIndex(text);
  return dash < 0 ? text : text.Left(dash);
}

CString MoreMenuText(const CUtf8String& label) {
  const CString text = label.ToWide();
  const int dash = DashIndex(text);
  return dash < 0 ? text : text.Mid(dash + 1);
}

int FittingButtons(const int* captionWidths, int count, int barHeight, int screenWidth, int moreWidth) {
  int x = 2;
  int fit = 0;
  for (int i = 0; i < count; ++i) {
    x = x + barHeight / 2 + captionWidths[i] + 2;
    if (x > screenWidth - moreWidth) break;
    ++fit;
  }
  return fit;
}

CUtf8String SelectionText(int rowCount, int selectionMark) {
  CStringA text;
  for (int i = 0; i < rowCount; ++i) text += i == selectionMark ? "1" : "0";
  return CUtf8String(text);
}

void ClientHeights(int clientWidth, int clientHeight, int screenHeight, int* portrait, int* landscape) {
  const int other = clientWidth + clientHeight - screenHeight;
  *portrait = clientHeight > other ? clientHeight : other;
  *landscape = clientHeight > other ? other : clientHeight;
}

CString TitleText(const CUtf8String& title, int maxChars) {
  CString text = title.IsEmpty() ? CString(u"Taviro") : title.ToWide();
  if (maxChars < 0) maxChars = 0;
  if (text.GetLength() > maxChars) text = text.Left(maxChars) + u"...";
  return text;
}

int TitleCharCount(int screenWidth, int imageWidth, int charWidth, int dotsWidth, BOOL portraitWindow) {
  if (charWidth <= 0) return 0;
  const int reserve = portraitWindow ? charWidth : dotsWidth;
  return ((screenWidth - imageWidth) / 2 - reserve) / charWidth;
}

}  // namespace formrules
