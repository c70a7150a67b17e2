// Fuzz target: a "RollInfo" reply of arbitrary bytes read for the ticker's text, which is then
// measured without its tags, split into its coloured runs and drawn run by run into a back
// buffer, as the ticker does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "forms/text_scroll.h"
#include "platform/gdi/gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CUtf8String body(CStringA(std::string(reinterpret_cast<const char*>(data), size)));
  CString text;
  if (!ParseTickerReply(body, text)) return 0;

  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP back = CreateCompatibleBitmap(dc, 200, 16);
  HGDIOBJ old = SelectObject(dc, back);
  SetBkMode(dc, TRANSPARENT);
  const CString plain = StripTickerTags(text);
  RECT whole = {0, 0, 0, 0};
  DrawText(dc, plain.GetString(), plain.GetLength(), &whole, DT_CALCRECT | DT_SINGLELINE);
  int x = -3;
  for (const TickerSegment& segment : SplitTickerSegments(text)) {
    RECT measure = {0, 0, 0, 0};
    DrawText(dc, segment.text.GetString(), segment.text.GetLength(), &measure, DT_CALCRECT | DT_SINGLELINE);
    RECT place = {x, 0, 200, 16};
    SetTextColor(dc, segment.color);
    DrawText(dc, segment.text.GetString(), segment.text.GetLength(), &place, DT_SINGLELINE);
    x += measure.right - measure.left;
  }
  SelectObject(dc, old);
  DeleteObject(back);
  DeleteDC(dc);
  return 0;
}
