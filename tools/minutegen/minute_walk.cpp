// The demo's intraday walk and its page files.
#include "tools/minutegen/minute_walk.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>

#include "core/tilde_codec.h"
#include "tools/klinegen/kline_walk.h"

namespace minutegen {

namespace {

// A uniform number in [0, 1) from one word of the generator.
double Uniform(std::mt19937* random) { return static_cast<double>((*random)() >> 8) / 16777216.0; }

void PutBig(std::vector<unsigned char>* out, std::uint64_t v, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out->push_back(static_cast<unsigned char>(v >> shift));
}

std::string ArmouredText(const std::string& text) { return TildeEncode(CUtf8String(text.c_str())).GetString(); }

std::string Action(const std::string& code, const std::string& label) {
  return "<zvkAction><actionCode>" + code + "</actionCode><shortLabel>" + ArmouredText(label) +
         "</shortLabel></zvkAction>";
}

}  // namespace

const std::vector<Security>& DemoSecurities() {
  static const std::vector<Security> securities = {
      {"608035", "岚川科技", "0", 1, "0930,121,1300,120,1500", 600001u, 10.48, 1},
      {"79888", "屿港电讯", "1", 0, "", 888u, 23.45, -1},
      {"008127", "沐川银行", "0", 0, "0930,121,1300,120,1500", 1u, 12.19, 0},
  };
  return securities;
}

std::vector<Minute> Day(const Security& security) {
  std::mt19937 random(security.seed);
  std::vector<Minute> day;
  double price = security.prevClose * (1.0 + (Uniform(&random) - 0.5) * 0.01);
  double drift = 0;
  double volume = 0;
  // Singles keep whole volumes exact up to 2^24: the late market trades less.
  const double lot = security.format == 0 ? 100.0 : 1000.0;
  for (int m = 0; m < kDayMinutes; ++m) {
    drift = drift * 0.9 + (Uniform(&random) - 0.5) * 0.0016;
    price = std::round(price * (1.0 + drift + (Uniform(&random) - 0.5) * 0.002) * 100.0) / 100.0;
    price = std::clamp(price, security.prevClose * 0.92, security.prevClose * 1.08);
    const double busy = m < 30 || m > kDayMinutes - 20 ? 3.0 : 1.0;
    volume += std::round((5.0 + Uniform(&random) * 45.0) * busy) * lot;
    day.push_back({std::round(price * 100.0) / 100.0, volume});
  }
  return day;
}

std::vector<unsigned char> Records(const std::vector<Minute>& day, int format, int from, int to) {
  std::vector<unsigned char> out;
  for (int m = from; m < to && m < static_cast<int>(day.size()); ++m) {
    const Minute& minute = day[static_cast<size_t>(m)];
    if (format == 0) {
      PutBig(&out, std::bit_cast<std::uint32_t>(static_cast<float>(minute.price)), 4);
      PutBig(&out, std::bit_cast<std::uint32_t>(static_cast<float>(minute.volume)), 4);
    } else {
      PutBig(&out, std::bit_cast<std::uint64_t>(minute.price), 8);
      PutBig(&out, std::bit_cast<std::uint64_t>(minute.volume), 8);
    }
  }
  return out;
}

std::string DataText(const Security& security, const std::vector<Minute>& day, int from, int to) {
  const auto prevClose = static_cast<long long>(std::llround(security.prevClose * 1000.0));
  return std::to_string(security.format) + "," + security.market + "," + security.code + "," +
         ArmouredText(security.name) + "," + std::to_string(prevClose) + "," +
         klinegen::Armoured(Records(day, security.format, from, to));
}

std::string PageFile(const Security& security, const std::vector<Minute>& day, int shown, const char* refreshSetting) {
  const std::string code = security.code;
  std::string page = "<package><type>1</type><page><c>minute</c><e>5</e><pageTitle>" +
                     ArmouredText(std::string(security.name) + " 分时走势") + "</pageTitle>";
  if (refreshSetting != nullptr)
    page += std::string("<setVar><varName>_REFRESHQ</varName><varValue>") + refreshSetting + "</varValue></setVar>";
  page += "<drawData><a6>M" + code + "</a6><data>" + DataText(security, day, 0, shown) + "</data>";
  if (*security.sessionTable != '\0') page += std::string("<a10>") + security.sessionTable + "</a10>";
  page += "</drawData>";
  page += Action("info_mine?T=1&TA=2&SecuCode=" + code, "加自选");
  if (security.klineFormat >= 0) page += Action("kline?KN=&SecuCode=" + code, "日K线");
  page += Action("DefaultPage", "行情");
  page += "<listItem><actionCode>StockInfo?SC=" + code + "</actionCode><shortLabel>" +
          ArmouredText(code + " " + security.name + " 个股资料") + "</shortLabel></listItem>";
  page += "</page></package>\n";
  return page;
}

std::string MinuteLines(const Security& security, const std::vector<Minute>& day, int perAnswer) {
  std::string lines;
  const int n = static_cast<int>(day.size());
  for (int m = 0; m < n; ++m) {
    lines += "<package><type>2</type><drawData><data>" + DataText(security, day, m, std::min(m + perAnswer, n)) +
             "</data></drawData></package>\n";
  }
  return lines;
}

std::string DataPageFile(const Security& security) { return "${lines:MN:" + LinesFileName(security) + "}\n"; }

std::string PageFileName(const Security& security) { return std::string("minute_") + security.code + ".page"; }
std::string LinesFileName(const Security& security) { return std::string("minutes_") + security.code + ".txt"; }
std::string DataPageFileName(const Security& security) { return std::string("data_") + security.code + ".page"; }

std::int64_t Thousandths(const Security& security, double price) {
  if (security.format == 0) {
    volatile float product = static_cast<float>(price) * 1000.0f;
    return static_cast<std::int64_t>(static_cast<double>(product) + 0.1);
  }
  return static_cast<std::int64_t>(price * 1000.0 + 0.1);
}

std::int64_t Whole(const Security& security, double volume) {
  return static_cast<std::int64_t>((security.format == 0 ? static_cast<double>(static_cast<float>(volume)) : volume) + 0.1);
}

}  // namespace minutegen
