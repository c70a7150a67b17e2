// The demo's K-line walk and its page files.
#include "tools/klinegen/kline_walk.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <random>

#include "core/tilde_codec.h"

namespace klinegen {

namespace {

// A uniform number in [0, 1) from one word of the generator.
double Uniform(std::mt19937* random) { return static_cast<double>((*random)() >> 8) / 16777216.0; }

double Cents(double v) { return std::round(v * 100.0) / 100.0; }

void PutBig32(std::vector<unsigned char>* out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<unsigned char>(v >> shift));
}

std::string ArmouredText(const char* text) { return TildeEncode(CUtf8String(text)).GetString(); }

// The weekdays ending on the date, oldest first.
std::vector<int> TradingDays(int count, int endDate) {
  using namespace std::chrono;
  sys_days day = year_month_day{year{endDate / 10000}, month{static_cast<unsigned>(endDate / 100 % 100)},
                                std::chrono::day{static_cast<unsigned>(endDate % 100)}};
  std::vector<int> dates;
  while (static_cast<int>(dates.size()) < count) {
    const weekday w{day};
    if (w != Saturday && w != Sunday) {
      const year_month_day ymd{day};
      dates.push_back(static_cast<int>(ymd.year()) * 10000 + static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
                      static_cast<int>(static_cast<unsigned>(ymd.day())));
    }
    day -= days{1};
  }
  std::reverse(dates.begin(), dates.end());
  return dates;
}

}  // namespace

std::vector<WalkBar> Walk(const Security& security, int count, const WalkBar& today) {
  std::mt19937 random(security.seed);
  const int before = std::max(0, count - 1);
  std::vector<int> dates = TradingDays(before + 1, today.date);
  dates.pop_back();  // today's
  struct Day {
    double open, high, low, close, volume;
  };
  std::vector<Day> days;
  double previous = 10.0;
  for (int i = 0; i < before; ++i) {
    const double change = (Uniform(&random) - 0.5) * 0.06 + 0.0004;
    const double open = previous * (1.0 + (Uniform(&random) - 0.5) * 0.012);
    const double close = previous * (1.0 + change);
    const double high = std::max(open, close) * (1.0 + Uniform(&random) * 0.015);
    const double low = std::min(open, close) * (1.0 - Uniform(&random) * 0.015);
    const double volume = std::round((2e6 + Uniform(&random) * 1.2e7) * (1.0 + std::fabs(change) * 20.0) / 100.0) * 100.0;
    days.push_back({open, high, low, close, volume});
    previous = close;
  }
  // Scaled so that the day before today closes on the security's previous close.
  const double factor = before > 0 ? security.prevClose / days.back().close : 1.0;
  std::vector<WalkBar> bars;
  for (int i = 0; i < before; ++i) {
    const Day& d = days[static_cast<size_t>(i)];
    const double open = Cents(d.open * factor);
    const double close = i == before - 1 ? security.prevClose : Cents(d.close * factor);
    const double high = std::max({Cents(d.high * factor), open, close});
    const double low = std::min({Cents(d.low * factor), open, close});
    const double amount = std::round(d.volume * (open + close) / 2.0);
    bars.push_back({dates[static_cast<size_t>(i)], static_cast<float>(open), static_cast<float>(high),
                    static_cast<float>(low), static_cast<float>(close), amount, d.volume});
  }
  if (count > 0) bars.push_back(today);
  return bars;
}

std::vector<unsigned char> Records(const std::vector<WalkBar>& bars, int format) {
  std::vector<unsigned char> out;
  for (const WalkBar& b : bars) {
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

std::string Armoured(const std::vector<unsigned char>& bytes) {
  std::string out(((bytes.size() + 2) / 3 + 1) * 4 + 1, '\0');
  const int n = TildeEncodeBytes(out.data(), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string DataText(const Security& security, const std::vector<WalkBar>& bars) {
  return std::to_string(security.format) + ",D," + security.code + "," + ArmouredText(security.name) + "," +
         Armoured(Records(bars, security.format));
}

std::string PageFile(const Security& security, const std::vector<WalkBar>& bars) {
  const std::string code = security.code;
  const std::string title = std::string(security.name) + " 日K线";
  std::string page = "<package><type>1</type><page><c>kline</c><e>4</e><pageTitle>" + ArmouredText(title.c_str()) +
                     "</pageTitle><drawData><a6>K" + code + "</a6><data>" + DataText(security, bars) +
                     "</data></drawData>";
  page += "<zvkAction><actionCode>info_mine?T=1&TA=2&SecuCode=" + code + "</actionCode><shortLabel>" +
          ArmouredText("加自选") + "</shortLabel></zvkAction>";
  page += "<zvkAction><actionCode>StockInfo?SC=" + code + "</actionCode><shortLabel>" + ArmouredText("个股信息") +
          "</shortLabel></zvkAction>";
  page += "<zvkAction><actionCode>DefaultPage</actionCode><shortLabel>" + ArmouredText("行情") +
          "</shortLabel></zvkAction>";
  page += "<listItem><actionCode>StockInfo?SC=" + code + "</actionCode><shortLabel>" +
          ArmouredText((code + " " + security.name + " 个股资料").c_str()) + "</shortLabel></listItem>";
  page += "</page></package>\n";
  return page;
}

std::string PageFileName(const Security& security) { return std::string("kline_") + security.code + ".page"; }

}  // namespace klinegen
