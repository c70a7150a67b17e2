// Bars and data texts for the chart tests: payloads built record by record and armoured as the
// server sends them (with the demo generator's encoder).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "charts/kline_data.h"
#include "core/tilde_codec.h"
#include "tools/klinegen/kline_walk.h"

namespace klinetest {

// Records as the server writes them: the demo generator's encoder.
using WireBar = klinegen::WalkBar;
using klinegen::Records;
inline std::string Armour(const std::vector<unsigned char>& bytes) { return klinegen::Armoured(bytes); }

// "fmt,t1,code,name,payload" with the payload armoured.
inline CUtf8String DataText(const std::string& fmt, const std::string& code, const std::string& name,
                            const std::vector<unsigned char>& payload) {
  return CUtf8String((fmt + ",T," + code + "," + name + "," + Armour(payload)).c_str());
}

// A bar array the test owns.
struct Bars {
  KLineBarArray array;
  Bars() = default;
  Bars(const Bars&) = delete;
  Bars& operator=(const Bars&) = delete;
  ~Bars() { DeleteKLineBars(&array); }
  void Add(int open, int high, int low, int close, std::int64_t volume = 1000, int date = 20080101) {
    array.Add(new KLineBar{date, open, high, low, close, volume * 10, volume});
  }
  // Bars whose four prices are the close.
  void AddCloses(const std::vector<int>& closes) {
    for (int c : closes) Add(c, c, c, c);
  }
  int Count() const { return array.GetSize(); }
};

}  // namespace klinetest
