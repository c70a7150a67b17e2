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
  double lastClose;          // the walk is scaled to end on this close
  double lastChangePercent;  // and its last day changes by this much
};

// One trading day as sent: prices in currency units (cents, as singles), amount and volume whole.
struct WalkBar {
  int date;  // YYYYMMDD
  float open, high, low, close;
  double amount, volume;
};

// The two securities of the demo.
const std::vector<Security>& DemoSecurities();

// count trading days (weekdays) ending on endDate (YYYYMMDD, itself a weekday).
std::vector<WalkBar> Walk(const Security& security, int count, int endDate);

// The record bytes of the bars in the security's format.
std::vector<unsigned char> Records(const std::vector<WalkBar>& bars, int format);

// The bytes "~"-armoured as the server armours them, with their leading "~".
std::string Armoured(const std::vector<unsigned char>& bytes);

// The data text of a drawing record of the K-line page.
std::string DataText(const Security& security, const std::vector<WalkBar>& bars);

// The whole page file: a type "1" package holding the K-line page with its actions.
std::string PageFile(const Security& security, const std::vector<WalkBar>& bars);

// The number of bars and the last day of the demo's walks.
constexpr int kDemoBars = 242;
constexpr int kDemoEndDate = 20080530;

// The page file's name in the demo's page folder: "kline_<code>.page".
std::string PageFileName(const Security& security);

}  // namespace klinegen
