// quilla-klinegen DIR: writes the demo's K-line pages (kline_<code>.page) into the page folder DIR.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/klinegen/kline_walk.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quilla-klinegen PAGE_FOLDER\n");
    return 2;
  }
  for (const klinegen::Security& security : klinegen::DemoSecurities()) {
    const std::string path = std::string(argv[1]) + "/" + klinegen::PageFileName(security);
    std::ofstream out(path, std::ios::binary);
    out << klinegen::PageFile(security, klinegen::Walk(security, klinegen::kDemoBars, klinegen::kDemoEndDate));
    if (!out) {
      std::fprintf(stderr, "quilla-klinegen: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
