// The intraday chart's data: the session table, the minute data text's fields and records, the
// first and the incremental load, the clock of a minute, and the refresh rules.
#include "charts/intraday_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "charts/intraday_chart.h"
#include "core/tilde_codec.h"
#include "tools/klinegen/kline_walk.h"
#include "tools/minutegen/minute_walk.h"

namespace {

using minutegen::Minute;

std::vector<std::string> Strings(const CUtf8StringArray& a) {
  std::vector<std::string> out;
  for (int i = 0; i < a.GetSize(); ++i) out.push_back(a[i].GetString());
  return out;
}

// A minute data text with the records of the minutes in the format.
std::string Text(const std::vector<Minute>& minutes, int format = 1, std::int64_t prevClose = 12340,
                 const std::string& market = "0") {
  return std::to_string(format) + "," + market + ",600000," + TildeEncode("浦发银行").GetString() + "," +
         std::to_string(prevClose) + "," +
         klinegen::Armoured(minutegen::Records(minutes, format, 0, static_cast<int>(minutes.size())));
}

std::string TextOfBytes(int format, const std::vector<unsigned char>& bytes) {
  return std::to_string(format) + ",0,600000,name,12340," + klinegen::Armoured(bytes);
}

// A chart with its records for the table (none: the default day).
struct Chart {
  CIntradayChart c;
  explicit Chart(const char* table = nullptr) {
    if (table != nullptr) c.ReadTable(table);
    c.Allocate();
  }
  std::vector<std::int64_t> Volumes() const {
    std::vector<std::int64_t> v;
    for (int i = 0; i < c.loaded; ++i) v.push_back(c.Minute(i).volume);
    return v;
  }
};

SYSTEMTIME At(int y, int mo, int d, int h, int mi, int s = 0) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(y);
  t.wMonth = static_cast<WORD>(mo);
  t.wDay = static_cast<WORD>(d);
  t.wHour = static_cast<WORD>(h);
  t.wMinute = static_cast<WORD>(mi);
  t.wSecond = static_cast<WORD>(s);
  return t;
}

TEST(IntradayDataTest, SessionTables) {
  const std::string armouredTwo = std::string(TildeEncode("2").GetString()) + "|0930,121,1500";
  struct Case {
    std::string text;
    std::string decimals;
    std::vector<std::string> starts, lengths;
    int total;
  } cases[] = {
      {"0930,121,1300,120,1500", "", {"0930", "1300", "1500"}, {"120", "120"}, 241},
      {"2|0930,121,1300,120,1500", "2", {"0930", "1300", "1500"}, {"120", "120"}, 241},
      {armouredTwo, "2", {"0930", "1500"}, {"120"}, 121},
      {"0930,60,1030", "", {"0930", "1030"}, {"59"}, 60},
      // "|" in front is no decimals field; the start is the four characters before the comma.
      {"|0930,121,1500", "", {"0930", "1500"}, {"120"}, 121},
      // Commas at the edges: a start before index 0 is what there is, a missing close is left out.
      {",0930,121,1500", "", {"", "121", "1500"}, {"929"}, 930},
      {"0930,121,1300,120,", "", {"0930", "1300"}, {"120", "120"}, 241},
      {"930,121,1500", "", {"930", "1500"}, {"120"}, 121},
      {"0930,121", "", {"0930", "121"}, {}, 1},
      // Totals: at least one minute point, at most a day's.
      {"abc", "", {"abc"}, {}, 1},
      {"2|", "2", {}, {}, 1},
      {"0930,-5,1000", "", {"0930", "1000"}, {"-6"}, 1},
      {"0930,0,1000", "", {"0930", "1000"}, {"-1"}, 1},
      {"0930,1440,1000", "", {"0930", "1000"}, {"1439"}, 1440},
      {"0930,99999999999,1500", "", {"0930", "1500"}, {"2147483646"}, 1440},
      {"0930,2000000001,1300,2000000000,1500", "", {"0930", "1300", "1500"}, {"2000000000", "2000000000"}, 1440},
      {"0930,-2147483648,1500", "", {"0930", "1500"}, {"-2147483648"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SessionTable t = ReadSessionTable(c.text.c_str());
    EXPECT_STREQ(t.decimals.GetString(), c.decimals.c_str());
    EXPECT_EQ(Strings(t.starts), c.starts);
    EXPECT_EQ(Strings(t.lengths), c.lengths);
    EXPECT_EQ(t.totalMinutes, c.total);
  }
}

// A table of more sessions than a day has minutes is cut after a day's worth of sessions: the
// start of the first session left out closes the day. Read in one pass, a megabyte of commas is
// no slower to read than a real table.
TEST(IntradayDataTest, ATableLongerThanADayIsCut) {
  struct Case {
    const char* what;
    std::string text;
    std::string closing;
    int total;
  } cases[] = {
      {"a session a minute, and more", [] {
         std::string t;
         for (int i = 0; i < INTRADAY_MAX_SESSIONS + 5; ++i) t += std::to_string(1000 + i) + ",1,";
         return t + "2359";
       }(), std::to_string(1000 + INTRADAY_MAX_SESSIONS), INTRADAY_MAX_SESSIONS},
      {"a megabyte of commas", std::string(1 << 20, ','), "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SessionTable t = ReadSessionTable(c.text.c_str());
    ASSERT_EQ(t.lengths.GetSize(), INTRADAY_MAX_SESSIONS);
    ASSERT_EQ(t.starts.GetSize(), INTRADAY_MAX_SESSIONS + 1);
    EXPECT_STREQ(t.starts[INTRADAY_MAX_SESSIONS].GetString(), c.closing.c_str());
    EXPECT_EQ(t.totalMinutes, c.total);
  }
}

TEST(IntradayDataTest, TheRecordsHoldADayAndNeverFewerThan242) {
  struct Case {
    const char* table;
    int total, capacity, period;
  } cases[] = {
      {nullptr, 241, 242, 241},
      {"0930,121,1300,120,1500", 241, 242, 241},
      {"0930,60,1030", 60, 242, 241},
      {"0930,331,1500", 331, 332, 331},
      {"0000,99999,2400", 1440, 1441, 1440},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    Chart chart(c.table);
    EXPECT_EQ(chart.c.totalMinutes, c.total);
    EXPECT_EQ(chart.c.capacity, c.capacity);
    EXPECT_EQ(chart.c.average.period, c.period);
  }
}

TEST(IntradayDataTest, MinuteDataFields) {
  struct Case {
    const char* text;
    const char *fmt, *market, *code, *name, *prevClose, *payload;
    bool readable;
    int size;
  } cases[] = {
      {"1,0,600000,N,12340,~Axyz", "1", "0", "600000", "N", "12340", "~Axyz", true, 16},
      {"0,1,00888,N,23450,", "0", "1", "00888", "N", "23450", "", true, 8},
      // An empty market leaves code, name and prevclose untaken: no records.
      {"1,,600000,N,12340,~A", "1", "", "", "", "", ",600000,N,12340,~A", false, 16},
      {",0,600000,N,1,~A", "", "", "", "", "", ",0,600000,N,1,~A", false, 8},
      {"1,0,600000", "1", "0", "", "", "", "600000", false, 16},
      // The format in 16 bits.
      {"65536,0,1,N,1,~A", "65536", "0", "1", "N", "1", "~A", true, 8},
      {"65537,0,1,N,1,~A", "65537", "0", "1", "N", "1", "~A", true, 16},
      {"abc,0,1,N,1,~A", "abc", "0", "1", "N", "1", "~A", true, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const MinuteDataFields f = ReadMinuteDataFields(c.text);
    EXPECT_STREQ(f.fmt.GetString(), c.fmt);
    EXPECT_STREQ(f.market.GetString(), c.market);
    EXPECT_STREQ(f.code.GetString(), c.code);
    EXPECT_STREQ(f.name.GetString(), c.name);
    EXPECT_STREQ(f.prevClose.GetString(), c.prevClose);
    EXPECT_STREQ(f.payload.GetString(), c.payload);
    EXPECT_EQ(f.Readable(), c.readable);
    EXPECT_EQ(f.RecordSize(), c.size);
  }
}

TEST(IntradayDataTest, WireRecordsAsTheyWereMeantToBeRead) {
  const double inf = std::numeric_limits<double>::infinity();
  constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
  struct Case {
    int format;
    double price, volume;
    std::int64_t thousandths, whole;
  } cases[] = {
      // The single product 8069.9995 is lifted past 8070 by the 0.1.
      {0, 8.07, 100, 8070, 100},
      {0, 12.345, 250, 12345, 250},
      {1, 10.05, 250.95, 10050, 251},
      {1, 0.001, 0, 1, 0},
      // Volumes beyond 32 bits are kept.
      {1, 10, 3e9, 10000, 3000000000},
      {1, 10, 1e300, 10000, kMax64},
      {1, 1e300, -1e300, std::numeric_limits<int>::max(), std::numeric_limits<std::int64_t>::min()},
      {1, NAN, NAN, 0, 0},
      {1, -inf, inf, std::numeric_limits<int>::min(), kMax64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    const std::vector<unsigned char> bytes = minutegen::Records({{c.price, c.volume}}, c.format, 0, 1);
    const MinuteRecord r = ReadMinuteWireRecord(bytes.data(), c.format == 0 ? 8 : 16);
    EXPECT_EQ(r.price, c.thousandths);
    EXPECT_EQ(r.volume, c.whole);
  }
}

TEST(IntradayDataTest, FirstLoads) {
  const std::vector<unsigned char> twelve = minutegen::Records({{10.5, 100}, {10.6, 200}}, 0, 0, 2);
  struct Case {
    const char* what;
    const char* table;
    std::string text;
    int loaded;
    std::vector<std::int64_t> volumes;
    std::int64_t lastCumulative;
  } cases[] = {
      {"three records", nullptr, Text({{12.0, 100}, {12.1, 250}, {12.2, 250}}), 3, {100, 150, 0}, 250},
      {"fmt 0, 12 bytes: one record", nullptr, TextOfBytes(0, std::vector<unsigned char>(twelve.begin(), twelve.begin() + 12)),
       1, {100}, 100},
      {"fmt 1, 8 bytes: no whole record", nullptr, TextOfBytes(1, std::vector<unsigned char>(8, 0x40)), 1, {0}, 0},
      {"3 bytes", nullptr, TextOfBytes(1, {1, 2, 3}), 1, {0}, 0},
      {"not armoured", nullptr, "1,0,600000,name,12340,abc", 0, {}, 0},
      {"empty market", nullptr, "1,,600000,name,12340," + klinegen::Armoured(twelve), 0, {}, 0},
      {"a cumulative volume that drops", nullptr, Text({{12.0, 500}, {12.1, 400}, {12.2, 650}}), 3, {500, 0, 250}, 650},
      {"past 32 bits", nullptr, Text({{12.0, 3e9}, {12.1, 5e9}}), 2, {3000000000, 2000000000}, 5000000000},
      {"negative cumulative", nullptr, Text({{12.0, -50}, {12.1, 20}}), 2, {0, 20}, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chart chart(c.table);
    chart.c.LoadInitial(c.text.c_str());
    EXPECT_EQ(chart.c.loaded, c.loaded);
    EXPECT_EQ(chart.Volumes(), c.volumes);
    EXPECT_EQ(chart.c.lastCumulativeVolume, c.lastCumulative);
    EXPECT_EQ(chart.c.cursor, c.loaded - 1);
    // Without a market field the later fields are not taken either.
    const bool taken = std::string(c.what) != "empty market";
    EXPECT_EQ(chart.c.prevClose, taken ? 12340 : 0);
    EXPECT_STREQ(chart.c.code.GetString(), taken ? "600000" : "");
    if (c.loaded == 1 && c.volumes[0] == 0) {
      EXPECT_EQ(chart.c.Minute(0).price, 12340) << "the previous close stands in";
    }
  }
}

TEST(IntradayDataTest, AFirstLoadReadsNoMoreThanTheDayHolds) {
  Chart chart("0930,60,1030");
  std::vector<Minute> minutes(100, Minute{10.0, 1000});
  chart.c.LoadInitial(Text(minutes).c_str());
  EXPECT_EQ(chart.c.loaded, 61);
  EXPECT_EQ(chart.c.cursor, 60);
}

TEST(IntradayDataTest, TheFieldsOfTheFirstLoad) {
  Chart chart;
  chart.c.LoadInitial(Text({{23.5, 100}}, 0, 23450, "1").c_str());
  EXPECT_STREQ(chart.c.name.GetString(), "浦发银行");
  EXPECT_STREQ(chart.c.market.GetString(), "1");
  EXPECT_TRUE(chart.c.IsDelayed());
  EXPECT_EQ(chart.c.Minute(0).price, 23500);
  EXPECT_EQ(chart.c.latestPrice, 23500);
}

// Ten minutes loaded with a last cumulative volume of 5000.
struct TenMinutes : Chart {
  TenMinutes() {
    std::vector<Minute> minutes;
    for (int i = 0; i < 10; ++i) minutes.push_back({12.0, 500.0 * (i + 1)});
    c.LoadInitial(Text(minutes).c_str());
  }
};

TEST(IntradayDataTest, IncrementalLoads) {
  const std::vector<unsigned char> two = minutegen::Records({{12.1, 5200}, {12.2, 5300}}, 1, 0, 2);
  struct Case {
    const char* what;
    std::string text;
    bool decoded;
    int loaded;
    std::vector<std::int64_t> added;
    std::int64_t lastCumulative;
  } cases[] = {
      {"two records", Text({{12.1, 5200}, {12.2, 5300}}, 1, 12500), TRUE, 12, {200, 100}, 5300},
      {"a record and a half", TextOfBytes(1, std::vector<unsigned char>(two.begin(), two.begin() + 24)), TRUE, 11, {200}, 5200},
      {"a cumulative volume that drops", Text({{12.1, 4000}, {12.2, 4500}}), TRUE, 12, {0, 500}, 4500},
      {"nothing decoded", "1,0,600000,name,12500,xyz", FALSE, 10, {}, 5000},
      {"a missing name", "1,0,600000,," + klinegen::Armoured(two), FALSE, 10, {}, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TenMinutes chart;
    chart.c.cursor = 3;  // moved by the user: back on the last minute after the load
    EXPECT_EQ(chart.c.LoadIncremental(c.text.c_str()), c.decoded);
    EXPECT_EQ(chart.c.loaded, c.loaded);
    const std::vector<std::int64_t> volumes = chart.Volumes();
    EXPECT_EQ(std::vector<std::int64_t>(volumes.begin() + 10, volumes.end()), c.added);
    EXPECT_EQ(chart.c.lastCumulativeVolume, c.lastCumulative);
    EXPECT_EQ(chart.c.cursor, c.decoded ? c.loaded - 1 : 3);
    EXPECT_EQ(chart.c.prevClose, c.decoded && c.text.find(",12500,") != std::string::npos ? 12500 : 12340);
  }
}

TEST(IntradayDataTest, AnIncrementalLoadStopsAtTheEndOfTheDay) {
  Chart chart;
  std::vector<Minute> minutes(240, Minute{10.0, 1000});
  chart.c.LoadInitial(Text(minutes).c_str());
  ASSERT_EQ(chart.c.loaded, 240);
  EXPECT_TRUE(chart.c.LoadIncremental(Text(std::vector<Minute>(5, Minute{10.0, 1000})).c_str()));
  EXPECT_EQ(chart.c.loaded, 242);
  EXPECT_TRUE(chart.c.LoadIncremental(Text({{10.0, 1000}}).c_str()));
  EXPECT_EQ(chart.c.loaded, 242);
}

TEST(IntradayDataTest, TheNewDayStartsItsVolumesFromNothing) {
  Chart chart;
  std::vector<Minute> day;
  for (int i = 0; i < 241; ++i) day.push_back({10.0, 1000.0 * (i + 1)});
  chart.c.LoadInitial(Text(day).c_str());
  ASSERT_EQ(chart.c.lastCumulativeVolume, 241000);
  EXPECT_TRUE(chart.c.RefreshTick(At(2024, 3, 5, 9, 0), false));
  EXPECT_EQ(chart.c.loaded, 0);
  EXPECT_EQ(chart.c.cursor, -1);
  EXPECT_STREQ(chart.c.RefreshPath().GetString(), "Data?TP=1&MN=0&SC=600000");
  EXPECT_TRUE(chart.c.LoadIncremental(Text({{10.1, 300}, {10.2, 700}}).c_str()));
  EXPECT_EQ(chart.Volumes(), (std::vector<std::int64_t>{300, 400}));
}

TEST(IntradayDataTest, RefreshModes) {
  struct Case {
    const char* value;
    int mode;
    UINT interval;
  } cases[] = {
      {"", 5, 0},      {"0", 5, 0},     {"6", 5, 0},          {"abc", 5, 0},       {"-1", 5, 0}, {"5", 5, 0},
      {"1", 1, 15000}, {"2", 2, 30000}, {"3", 3, 60000},      {"4", 4, 300000},    {" 2", 2, 30000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CIntradayChart::RefreshMode(c.value), c.mode);
    EXPECT_EQ(CIntradayChart::RefreshInterval(c.mode), c.interval);
  }
}

TEST(IntradayDataTest, RefreshTicks) {
  struct Case {
    const char* what;
    int loaded;
    SYSTEMTIME now;
    bool pending;
    bool due;
    int loadedAfter;
  } cases[] = {
      {"a whole day at 09:00:00", 241, At(2024, 3, 5, 9, 0), false, true, 0},
      {"a whole day at 10:30", 241, At(2024, 3, 5, 10, 30, 59), false, true, 0},
      {"a whole day at 10:31", 241, At(2024, 3, 5, 10, 31), false, false, 241},
      {"a whole day at 08:59", 241, At(2024, 3, 5, 8, 59, 59), false, false, 241},
      {"a whole day at 14:00", 241, At(2024, 3, 5, 14, 0), false, false, 241},
      {"a day under way", 100, At(2024, 3, 5, 11, 10), false, true, 100},
      {"an unfinished day at 09:00", 120, At(2024, 3, 5, 9, 0), false, true, 120},
      {"an unfinished day at 10:30", 120, At(2024, 3, 5, 10, 30), false, true, 120},
      {"a request out", 241, At(2024, 3, 5, 9, 0), true, false, 241},
      {"a request out, unfinished", 100, At(2024, 3, 5, 11, 0), true, false, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chart chart;
    chart.c.loaded = c.loaded;
    chart.c.cursor = c.loaded - 1;
    chart.c.lastCumulativeVolume = 99;
    EXPECT_EQ(chart.c.RefreshTick(c.now, c.pending), c.due);
    EXPECT_EQ(chart.c.loaded, c.loadedAfter);
    EXPECT_EQ(chart.c.lastCumulativeVolume, c.loadedAfter == 0 ? 0 : 99);
  }
}

TEST(IntradayDataTest, TheRequestPathCarriesTheLoadedCountAndTheCode) {
  Chart chart;
  chart.c.code = "600000";
  chart.c.loaded = 37;
  EXPECT_STREQ(chart.c.RefreshPath().GetString(), "Data?TP=1&MN=37&SC=600000");
}

TEST(IntradayDataTest, MinutesToClockTimes) {
  CUtf8StringArray starts, lengths, none;
  for (const char* s : {"0930", "1300", "1500"}) starts.Add(s);
  for (const char* s : {"120", "120"}) lengths.Add(s);
  CUtf8StringArray oddStarts;
  oddStarts.Add("0945");
  CUtf8StringArray oneLength;
  oneLength.Add("100");
  struct Case {
    int m;
    const CUtf8StringArray *starts, *lengths;
    bool delayed;
    const char16_t* text;
  } cases[] = {
      {0, &starts, &lengths, false, u"09:30"},   {1, &starts, &lengths, false, u"09:31"},
      {45, &starts, &lengths, false, u"10:15"},  {120, &starts, &lengths, false, u"11:30"},
      {121, &starts, &lengths, false, u"13:01"}, {240, &starts, &lengths, false, u"15:00"},
      {-1, &starts, &lengths, false, u"09:30"},  {300, &starts, &lengths, false, u"16:00"},
      {15, &oddStarts, &oneLength, false, u"10:00"},
      {0, &none, &none, false, u"09:30"},        {120, &none, &none, false, u"11:30"},
      {121, &none, &none, false, u"13:01"},      {240, &none, &none, false, u"15:00"},
      {0, &none, &none, true, u"10:00"},         {150, &none, &none, true, u"12:30"},
      {151, &none, &none, true, u"14:31"},       {240, &none, &none, true, u"16:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m);
    EXPECT_EQ(ClockText(MinuteClock(c.m, *c.starts, *c.lengths, c.delayed)), CString(c.text));
  }
  EXPECT_EQ(ClockText(0), CString(u"00:00"));
  EXPECT_EQ(ClockText(1439), CString(u"23:59"));
  EXPECT_EQ(ClockText(1440 + 61), CString(u"01:01"));
  EXPECT_EQ(ClockText(-1), CString(u"23:59"));
  EXPECT_EQ(HhmmMinutes(975), 10 * 60 + 15);
}

}  // namespace
