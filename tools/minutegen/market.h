// The demo's made-up market on one trading day: every security the demo shows, each with its
// day of minutes (minute_walk), and one snapshot of that day, the morning's last minute, from
// which every page of the security is written: the list rows, the quote tables, the panels,
// the two-column quote, the ticker, the K-line chart's last bar and the intraday page. So the
// same security has the same price on every page. The names and codes are invented.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/klinegen/kline_walk.h"
#include "tools/minutegen/minute_walk.h"

namespace market {

// The trading day (a Tuesday) and the snapshot: the minute the pages show (11:29, the last
// minute the intraday page holds).
constexpr int kTradingDate = 20240611;
constexpr int kSnapshotMinute = minutegen::kShownOnThePage - 1;

// A security's state at a minute of the day.
struct Quote {
  double prevClose = 0, open = 0, high = 0, low = 0, price = 0;
  double volume = 0;  // whole shares since the open
  double amount = 0;  // currency units since the open
  double Change() const { return price - prevClose; }
  double ChangePercent() const { return prevClose > 0 ? (price - prevClose) / prevClose * 100.0 : 0.0; }
};

// The security's quote at minute m (0 .. kDayMinutes - 1) of its day.
Quote QuoteAt(const minutegen::Security& security, int minute);
// The snapshot's quote.
inline Quote Snapshot(const minutegen::Security& security) { return QuoteAt(security, kSnapshotMinute); }
// The clock time of minute m on the security's session table ("0930,121,1300,120,1500" or the
// default day): "HH:MM".
std::string MinuteTime(const minutegen::Security& security, int minute);

// Every security of the quote tables: the demo's charted ones first, then the others.
const std::vector<minutegen::Security>& TableSecurities();
// The two indexes of the panels and the ticker.
const std::vector<minutegen::Security>& Indexes();

// The K-line chart's last bar: the snapshot's day so far.
klinegen::WalkBar TodayBar(const minutegen::Security& security);
// The K-line securities of the demo, as the K-line walk takes them.
const std::vector<klinegen::Security>& KLineSecurities();

// "12.34", "+0.12", "+1.55%": the text forms of the pages.
std::string Price(double v);
std::string Signed(double v);
std::string Percent(double v);

// The generated pages: file name and text, in the order written.
struct File {
  std::string name;
  std::string text;
};
std::vector<File> QuotePages();
// The K-line pages: each K-line security's walk ending on its snapshot's day.
std::vector<klinegen::WalkBar> KLineBars(const klinegen::Security& security);
std::vector<File> KLinePages();

}  // namespace market
