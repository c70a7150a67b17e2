// Fuzz target: a canvas record's command text of arbitrary bytes drawn on a small canvas, and
// its first field read as a colour, the way a canvas page is painted.
//
// Invariants: a "#RRGGBB" colour is a colour of 24 bits; the commands draw on their canvas only;
// a record painted onto the page changes the page only in the rows it copies, and all of them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/canvas.h"
#include "tests/fuzz/driver/surface_canvas.h"

using fuzzing::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The canvas the commands run on, and the page a record is painted onto (kept for every input).
  static auto* canvas = new fuzzing::SurfaceCanvas(64, 48);
  static auto* page = new fuzzing::SurfaceCanvas(64, 48);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const CUtf8String commands{CStringA(bytes)};

  // The colour syntax on its own, on a text that may end anywhere.
  const size_t comma = bytes.find(',');
  const std::string field = bytes.substr(0, comma == std::string::npos ? bytes.size() : comma);
  const COLORREF colour = ParseColor(CUtf8String(CStringA(field)));
  if (!field.empty() && field[0] == '#') Check(colour <= 0xFFFFFF, "a #RRGGBB colour has 24 bits");

  // The interpreter on the raw bytes.
  canvas->Clear();
  canvas::RunCommands(&canvas->dc, bytes.data(), static_cast<int>(bytes.size()));
  Check(canvas->GuardIntact(), "the commands draw on their canvas only");

  // A whole record: a 48 x 40 canvas, its top 36 rows copied to the page at y = 4. Painted on
  // pages of two colours, the copied pixels are the same and every other is the page's.
  std::vector<std::uint32_t> first;
  for (const std::uint32_t background : {0x123456u, 0xA9CB87u}) {
    page->Clear(background);
    CMemoryDC record;
    canvas::PaintRecord(&page->dc, &record, 48, 40, 4, 36, commands);
    Check(page->GuardIntact(), "the record paints on its page only");
    std::vector<std::uint32_t> copied;
    for (int y = 0; y < page->height; ++y)
      for (int x = 0; x < page->width; ++x) {
        if (x < 48 && y >= 4 && y < 40) copied.push_back(page->At(x, y));
        else Check(page->At(x, y) == background, "the record changes only the rows it copies");
      }
    if (first.empty()) first = copied;
    else Check(copied == first, "the record covers every row it copies");
  }
  return 0;
}
