// Fuzz target: a canvas record's command text of arbitrary bytes drawn on a small canvas, and
// its first field read as a colour, the way a canvas page is painted.
#include <cstddef>
#include <cstdint>
#include <string>

#include "forms/canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const CUtf8String commands{CStringA(bytes)};

  // The colour syntax on its own, on a text that may end anywhere.
  const size_t comma = bytes.find(',');
  ParseColor(CUtf8String(CStringA(bytes.substr(0, comma == std::string::npos ? bytes.size() : comma))));

  // The interpreter, on the raw bytes and through a whole record painting.
  CDC target;
  target.CreateCompatibleDC(nullptr);
  CBitmap picture;
  picture.CreateCompatibleBitmap(&target, 64, 48);
  CBitmap* old = target.SelectObject(&picture);
  canvas::RunCommands(&target, bytes.data(), static_cast<int>(bytes.size()));
  CMemoryDC canvas;
  canvas::PaintRecord(&target, &canvas, 48, 40, 4, 36, commands);
  target.SelectObject(old);
  return 0;
}
