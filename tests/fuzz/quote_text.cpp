// Fuzz target: the text of a quote panel, a table column or a table header of arbitrary bytes,
// read into fields, colour-tagged cells and panel lines, as the painters read them.
//
// Invariants: the fields, each with its "|", run along the text from its start and hold no "|";
// a cell's prefix, value and suffix are pieces of its field in that order, in one of the four
// colours; the footer is the text's start without a "|"; a header value keeps no ",".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/quote_text.h"
#include "tests/fuzz/driver/surface_canvas.h"

using fuzzing::Check;

namespace {

std::string Bytes(const CUtf8String& text) { return std::string(text.GetString(), static_cast<size_t>(text.GetLength())); }

void CheckFields(const std::string& text, const std::vector<CUtf8String>& fields, bool lastUnended) {
  size_t at = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string field = Bytes(fields[i]);
    Check(field.find('|') == std::string::npos, "a field holds no |");
    Check(text.compare(at, field.size(), field) == 0, "the fields run along the text");
    at += field.size();
    const bool last = i + 1 == fields.size();
    if (at < text.size()) Check(text[at] == '|', "a field ends at a |");
    else Check(lastUnended && last, "only the last column field may end with the text");
    ++at;
  }
}

void CheckCell(const std::string& field, const quotetext::Cell& cell) {
  const std::string prefix = Bytes(cell.prefix), value = Bytes(cell.value), suffix = Bytes(cell.suffix);
  Check(prefix.size() + value.size() + suffix.size() <= field.size(), "a cell holds no more than its field");
  Check(field.compare(0, prefix.size(), prefix) == 0, "the prefix starts the field");
  const size_t v = field.find(value, prefix.size());
  Check(v != std::string::npos, "the value follows the prefix");
  Check(field.find(suffix, v + value.size()) != std::string::npos, "the suffix follows the value");
  Check(cell.colour == quotetext::YELLOW || cell.colour == quotetext::RED || cell.colour == quotetext::GREEN ||
            cell.colour == quotetext::WHITE,
        "a cell is in one of the four colours");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CUtf8String text{CStringA(std::string(reinterpret_cast<const char*>(data), size))};

  CUtf8String code;
  quotetext::PanelLines(text, &code);
  const std::string footer = Bytes(quotetext::FooterText(text));
  Check(footer.find('|') == std::string::npos && Bytes(text).compare(0, footer.size(), footer) == 0,
        "the footer is the text's start before its first |");
  for (const bool column : {false, true}) {
    const CUtf8String source = column ? quotetext::ShortHeaderWords(text) : text;
    const std::vector<CUtf8String> fields = quotetext::Fields(source, column);
    CheckFields(Bytes(source), fields, column);
    for (const CUtf8String& field : fields) {
      const quotetext::Cell cell = quotetext::ParseCell(field, column);
      CheckCell(Bytes(field), cell);
      const std::string shown = Bytes(quotetext::HeaderValue(cell.value));
      if (!cell.value.IsEmpty() && cell.value.GetString()[0] != ',')
        Check(shown.find(',') == std::string::npos, "a header value is shown without its commas");
    }
  }
  return 0;
}
