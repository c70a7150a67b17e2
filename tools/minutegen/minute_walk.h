// The demo's intraday days: a seeded random walk of the minutes of one trading day for a
// security, written as the page server sends them: the intraday page (page type 5) with the
// session table and the first minutes of the day, and one line per minute for the refresh
// answers, each a package of type "2" whose drawing record carries that minute and the next few.
// The page server answers "Data?TP=1&MN=m&SC=code" with the lines from m on; the program takes
// the first package, so each refresh brings the next few minutes. The walk is the same on every
// machine, so tests can read the minutes the demo serves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace minutegen {

struct Security {
  const char* code;
  const char* name;
  const char* market;        // "1": quoted 15 minutes late
  int format;                // 0: 8-byte records (singles), 1: 16-byte records (doubles)
  const char* sessionTable;  // the a10 text; empty for the default day
  std::uint32_t seed;
  double prevClose;          // currency units
  int klineFormat;           // the K-line page's record format (klinegen::Security); -1: no K-line page
};

// One minute as sent: the price in currency units (cents, as a single in format 0) and the
// cumulative volume since the open (whole).
struct Minute {
  double price;
  double volume;
};

// The demo's charted securities (invented): the first and the third with two sessions in a table
// and K-line pages, the second on a market quoted late, without a table and without a K-line page.
const std::vector<Security>& DemoSecurities();

// The minute points of a trading day, the minutes the page holds, and the minutes a refresh
// answer brings.
constexpr int kDayMinutes = 241;
constexpr int kShownOnThePage = 120;
constexpr int kMinutesPerAnswer = 3;

// The day's kDayMinutes minutes.
std::vector<Minute> Day(const Security& security);

// The record bytes of minutes from .. to - 1 in the security's format.
std::vector<unsigned char> Records(const std::vector<Minute>& day, int format, int from, int to);

// The minute data text "fmt,market,code,name,prevclose,payload" of minutes from .. to - 1.
std::string DataText(const Security& security, const std::vector<Minute>& day, int from, int to);

// The intraday page with minutes 0 .. shown - 1. With a refresh setting the page sets
// "_REFRESHQ" to it (the demo's pages leave it to the phone's refresh-interval menu).
std::string PageFile(const Security& security, const std::vector<Minute>& day, int shown,
                     const char* refreshSetting = nullptr);

// The refresh answers: line m is a type-"2" package with minutes m .. m + perAnswer - 1.
std::string MinuteLines(const Security& security, const std::vector<Minute>& day, int perAnswer);

// The page that answers the refresh requests, from the lines file.
std::string DataPageFile(const Security& security);

// The files' names in the demo's page folder: "minute_<code>.page", "minutes_<code>.txt",
// "data_<code>.page".
std::string PageFileName(const Security& security);
std::string LinesFileName(const Security& security);
std::string DataPageFileName(const Security& security);

// What a price and a volume read as in the program: thousandths as the chart converts them,
// the volume whole.
std::int64_t Thousandths(const Security& security, double price);
std::int64_t Whole(const Security& security, double volume);

}  // namespace minutegen
