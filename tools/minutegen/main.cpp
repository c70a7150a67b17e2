// quilla-minutegen DIR: writes the demo's intraday pages (minute_<code>.page), their minute
// lines (minutes_<code>.txt), the refresh answers' pages (data_<code>.page) and the pages of the
// market's snapshot (market.h: the lists, the quotes, the panels, the ticker, routes.txt) into
// the page folder DIR.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/minutegen/market.h"
#include "tools/minutegen/minute_walk.h"

namespace {

bool Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) {
    std::fprintf(stderr, "quilla-minutegen: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quilla-minutegen PAGE_FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  for (const minutegen::Security& security : minutegen::DemoSecurities()) {
    const auto day = minutegen::Day(security);
    if (!Write(folder + "/" + minutegen::PageFileName(security),
               minutegen::PageFile(security, day, minutegen::kShownOnThePage)) ||
        !Write(folder + "/" + minutegen::LinesFileName(security),
               minutegen::MinuteLines(security, day, minutegen::kMinutesPerAnswer)) ||
        !Write(folder + "/" + minutegen::DataPageFileName(security), minutegen::DataPageFile(security))) {
      return 1;
    }
  }
  for (const market::File& file : market::QuotePages())
    if (!Write(folder + "/" + file.name, file.text)) return 1;
  return 0;
}
