// Fuzz target: a "RollInfo" reply of arbitrary bytes read for the ticker's text, which is then
// measured without its tags, split into its coloured runs and drawn run by run into a back
// buffer, as the ticker does.
//
// Invariants: a text is read only from a reply with "<content>" and "</content>" after it;
// the runs are in the ticker's colours and hold no more than the text, all of it when the text
// has no tag; the runs draw on the strip only.
#include <cstddef>
#include <cstdint>
#include <string>

#include "forms/text_scroll.h"
#include "platform/gdi/gdi.h"
#include "tests/fuzz/driver/surface_canvas.h"

using fuzzing::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto* strip = new fuzzing::SurfaceCanvas(200, 16);  // kept for every input
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const CUtf8String body{CStringA(bytes)};
  CString text;
  if (!ParseTickerReply(body, text)) return 0;
  const size_t open = bytes.find("<content>");
  Check(open != std::string::npos && bytes.find("</content>", open) != std::string::npos,
        "a text is read only between <content> and </content>");

  const HDC dc = strip->hdc;
  strip->Clear();
  SetBkMode(dc, TRANSPARENT);
  const CString plain = StripTickerTags(text);
  Check(plain.GetLength() <= text.GetLength(), "the tags removed leave no more than the text");
  RECT whole = {0, 0, 0, 0};
  DrawText(dc, plain.GetString(), plain.GetLength(), &whole, DT_CALCRECT | DT_SINGLELINE);
  int x = -3;
  int total = 0;
  CString joined;
  for (const TickerSegment& segment : SplitTickerSegments(text)) {
    Check(segment.color == TICKER_RED || segment.color == TICKER_GREEN || segment.color == TICKER_BLUE ||
              segment.color == TICKER_WHITE,
          "a run is in one of the ticker's colours");
    total += segment.text.GetLength();
    joined += segment.text;
    RECT measure = {0, 0, 0, 0};
    DrawText(dc, segment.text.GetString(), segment.text.GetLength(), &measure, DT_CALCRECT | DT_SINGLELINE);
    RECT place = {x, 0, 200, 16};
    SetTextColor(dc, segment.color);
    DrawText(dc, segment.text.GetString(), segment.text.GetLength(), &place, DT_SINGLELINE);
    x += measure.right - measure.left;
  }
  Check(total <= text.GetLength(), "the runs hold no more than the text");
  if (text.Find(u'<') < 0) Check(joined == text, "a text without tags is all in its runs");
  Check(strip->GuardIntact(), "the runs draw on the strip only");
  return 0;
}
