// Fuzz target: the text of a quote panel, a table column or a table header of arbitrary bytes,
// read into fields, colour-tagged cells and panel lines, as the painters read them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/quote_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CUtf8String text{CStringA(std::string(reinterpret_cast<const char*>(data), size))};

  CUtf8String code;
  quotetext::PanelLines(text, &code);
  quotetext::FooterText(text);
  for (const bool column : {false, true}) {
    const std::vector<CUtf8String> fields =
        quotetext::Fields(column ? quotetext::ShortHeaderWords(text) : text, column);
    for (const CUtf8String& field : fields) {
      const quotetext::Cell cell = quotetext::ParseCell(field, column);
      quotetext::HeaderValue(cell.value);
    }
  }
  return 0;
}
