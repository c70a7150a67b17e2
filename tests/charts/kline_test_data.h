// Bars and data texts for the chart tests: payloads built record by record and armoured as the
// server sends them.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "charts/kline_data.h"
#include "core/tilde_codec.h"

namespace klinetest {

inline void PutBig32(std::vector<unsigned char>* out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<unsigned char>(v >> shift));
}

struct WireBar {
  int date;
  float open, high, low, close;
  double amount, volume;
};

// The payload bytes of the records in format 0 (28 bytes) or another format (36 bytes).
inline std::vector<unsigned char> Records(const std::vector<WireBar>& bars, int format) {
  std::vector<unsigned char> out;
  for (const WireBar& b : bars) {
    PutBig32(&out, static_cast<std::uint32_t>(b.date));
    for (float f : {b.open, b.high, b.low, b.close}) PutBig32(&out, std::bit_cast<std::uint32_t>(f));
    if (format == 0) {
      PutBig32(&out, std::bit_cast<std::uint32_t>(static_cast<float>(b.amount)));
      PutBig32(&out, std::bit_cast<std::uint32_t>(static_cast<float>(b.volume)));
    } else {
      for (double d : {b.amount, b.volume}) {
        const auto bits = std::bit_cast<std::uint64_t>(d);
        PutBig32(&out, static_cast<std::uint32_t>(bits >> 32));
        PutBig32(&out, static_cast<std::uint32_t>(bits));
      }
    }
  }
  return out;
}

inline std::string Armour(const std::vector<unsigned char>& bytes) {
  std::string out(static_cast<size_t>(((bytes.size() + 2) / 3 + 1) * 4 + 1), '\0');
  const int n = TildeEncodeBytes(out.data(), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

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
