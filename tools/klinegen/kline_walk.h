// The demo's daily K-lines: a seeded random walk of trading days for a security, written as the
// page server sends a K-line page (page type 4): the data text "fmt,D,code,name,payload" with the
// name and the big-endian bar records "~"-armoured. The walk is the same on every machine (its
// own mapping of the Mersenne Twister's words), so tests can read the bars the demo serves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace klinegen {

struct Security {
  const char* code;
  const char* name;
  int format;  // 0: 28-byte records (singles), 1: 36-byte records (doubles for amount and volume)
  std::uint32_t seed;
  double prevClose;  // the walk is scaled to end on this close the day before the last
};

// One trading day as sent: prices in currency units (cents, as singles), amount and volume whole.
struct WalkBar {
  int date;  // YYYYMMDD
  float open, high, low, close;
  double amount, volume;
};

// count trading days (weekdays) ending on today's bar (its date a weekday): the days before it a
// walk that closes on the security's prevClose the day before.
std::vector<WalkBar> Walk(const Security& security, int count, const WalkBar& today);

// The record bytes of the bars in the security's format.
std::vector<unsigned char> Records(const std::vector<WalkBar>& bars, int format);

// The bytes "~"-armoured as the server armours them, with their leading "~".
std::string Armoured(const std::vector<unsigned char>& bytes);

// The data text of a drawing record of the K-line page.
std::string DataText(const Security& security, const std::vector<WalkBar>& bars);

// The whole page file: a type "1" package holding the K-line page with its actions.
std::string PageFile(const Security& security, const std::vector<WalkBar>& bars);

// The number of bars of the demo's walks.
constexpr int kDemoBars = 242;

// The page file's name in the demo's page folder: "kline_<code>.page".
std::string PageFileName(const Security& security);

}  // namespace klinegen
