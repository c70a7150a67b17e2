// quilla-klinegen DIR: writes the demo's K-line pages (kline_<code>.page) into the page folder DIR,
// each walk ending on its security's day in the demo's market (tools/minutegen/market.h).
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/minutegen/market.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quilla-klinegen PAGE_FOLDER\n");
    return 2;
  }
  for (const market::File& file : market::KLinePages()) {
    const std::string path = std::string(argv[1]) + "/" + file.name;
    std::ofstream out(path, std::ios::binary);
    out << file.text;
    if (!out) {
      std::fprintf(stderr, "quilla-klinegen: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
