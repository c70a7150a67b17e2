// The K-line data text: its leading fields, the record formats and sizes, the conversions of the
// server's numbers and the date text.
#include "charts/kline_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kline_test_data.h"

namespace {

using klinetest::Armour;
using klinetest::DataText;
using klinetest::Records;
using klinetest::WireBar;

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();

struct Parsed {
  KLineBarArray bars;
  CUtf8String code;
  CUtf8String name;
  int bytes = 0;
  explicit Parsed(const CUtf8String& text) { bytes = ParseKLineDataText(text, &bars, &code, &name); }
  ~Parsed() { DeleteKLineBars(&bars); }
  const KLineBar& operator[](int i) const { return *bars[i]; }
};

WireBar Plain(int date, float close) { return {date, close, close, close, close, 1000.0, 100.0}; }

TEST(KLineDataTest, PricesAreTheSingleTimesAThousandInSinglePrecision) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    int price;
  } cases[] = {
      {0.251f, 250},  {1.004f, 1003}, {1.23f, 1230}, {0.7f, 700},     {2.01f, 2010},     {-1.5f, -1500},
      {NAN, 0},       {inf, kMax},    {-inf, kMin},  {1e30f, kMax},   {-1e30f, kMin},    {2147484.0f, kMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(KLinePrice(c.value), c.price);
  }
}

TEST(KLineDataTest, AmountAndVolumeTruncateAndSaturate) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    int format;
    double value;
    std::int64_t kept;
  } cases[] = {
      {0, 12345.75, 12345}, {0, -2.5, -2},        {0, NAN, 0},         {0, inf, kMax64},
      {0, 1e30, kMax64},    {1, 123456789012.9, 123456789012},         {1, -inf, kMin64},
      {1, 1e300, kMax64},   {1, NAN, 0},          {1, 9.3e18, kMax64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    WireBar bar{20080115, 1.0f, 1.0f, 1.0f, 1.0f, c.value, c.value};
    const Parsed p(DataText(std::to_string(c.format), "600000", "A", Records({bar}, c.format)));
    ASSERT_EQ(p.bars.GetSize(), 1);
    EXPECT_EQ(p[0].amount, c.kept);
    EXPECT_EQ(p[0].volume, c.kept);
  }
}

TEST(KLineDataTest, RecordsAreReadBigEndianInBothFormats) {
  const WireBar bar{20080115, 10.5f, 11.25f, 9.75f, 10.999f, 5.5e9, 123456.0};
  for (int format : {0, 1}) {
    SCOPED_TRACE(format);
    const Parsed p(DataText(std::to_string(format), "600000", "A", Records({bar, Plain(20080116, 3.0f)}, format)));
    ASSERT_EQ(p.bars.GetSize(), 2);
    EXPECT_EQ(p[0].date, 20080115);
    EXPECT_EQ(p[0].open, 10500);
    EXPECT_EQ(p[0].high, 11250);
    EXPECT_EQ(p[0].low, 9750);
    EXPECT_EQ(p[0].close, 10999);
    EXPECT_EQ(p[0].amount, format == 0 ? static_cast<std::int64_t>(5.5e9f) : 5500000000);
    EXPECT_EQ(p[0].volume, 123456);
    EXPECT_EQ(p[1].close, 3000);
  }
}

TEST(KLineDataTest, OnlyWholeRecordsAreRead) {
  struct Case {
    int format;
    int payloadBytes;
    int bars;
  } cases[] = {
      {0, 56, 2}, {0, 60, 2}, {0, 27, 0}, {1, 30, 0}, {1, 33, 0}, {1, 36, 1}, {1, 69, 1}, {1, 72, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << ", " << c.payloadBytes << " bytes");
    // The armour decodes a short final group as a whole one (56 bytes come back as 57).
    std::vector<unsigned char> payload = Records(std::vector<WireBar>(3, Plain(20080115, 1.0f)), c.format);
    payload.resize(static_cast<size_t>(c.payloadBytes), 0x41);
    const Parsed p(DataText(std::to_string(c.format), "600000", "A", payload));
    EXPECT_EQ(p.bytes, (c.payloadBytes + 2) / 3 * 3);
    EXPECT_EQ(p.bars.GetSize(), c.bars);
  }
}

TEST(KLineDataTest, TheNewestRecordsAreKeptUpToTheChartsLimit) {
  std::vector<WireBar> records;
  for (int i = 0; i < 300; ++i) records.push_back(Plain(i, static_cast<float>(i + 1)));
  const Parsed p(DataText("0", "600000", "A", Records(records, 0)));
  ASSERT_EQ(p.bars.GetSize(), KLINE_MAX_BARS);
  EXPECT_EQ(p[0].date, 300 - KLINE_MAX_BARS);
  EXPECT_EQ(p[KLINE_MAX_BARS - 1].date, 299);
  EXPECT_EQ(p[KLINE_MAX_BARS - 1].close, 300000);
}

TEST(KLineDataTest, FormatFieldIsKeptInSixteenBits) {
  struct Case {
    const char* fmt;
    int recordSize;
  } cases[] = {
      {"0", 28}, {"1", 36}, {"65536", 28}, {"65537", 36}, {"-65536", 28}, {"99999999999999", 36}, {" 0", 28},
      {"x", 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fmt);
    const Parsed p(DataText(c.fmt, "600000", "A", Records(std::vector<WireBar>(2, Plain(1, 1.0f)), 1)));
    // 72 bytes are two 36-byte records or two 28-byte ones with 16 bytes left over.
    EXPECT_EQ(p.bars.GetSize(), 2);
    if (c.recordSize == 28) {
      EXPECT_NE(p[1].date, 1);
    } else {
      EXPECT_EQ(p[1].date, 1);
    }
  }
}

TEST(KLineDataTest, LeadingFieldsMustBePresent) {
  const std::string payload = Armour(Records({Plain(1, 1.0f)}, 0));
  const std::string name = TildeEncode("浦发银行").GetString();
  struct Case {
    std::string text;
    int bars;
    const char* code;
    const char* name;
  } cases[] = {
      {"0,T,600000," + name + "," + payload, 1, "600000", "浦发银行"},
      {"0,T,600000,Plain," + payload, 1, "600000", "Plain"},
      {"," + std::string("0,T,600000,A,") + payload, 0, "", ""},
      {"0,,600000,A," + payload, 0, "", ""},
      {"0,T,,A," + payload, 0, "", ""},
      {"0,T,600000,," + payload, 0, "600000", ""},
      {"0,T,600000,A", 0, "600000", ""},
      {"0,T,600000,A,notarmoured", 0, "600000", "A"},
      {"0,T,600000,A,", 0, "600000", "A"},
      {"", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Parsed p{CUtf8String(c.text.c_str())};
    EXPECT_EQ(p.bars.GetSize(), c.bars);
    EXPECT_STREQ(p.code.GetString(), c.code);
    EXPECT_STREQ(p.name.GetString(), c.name);
  }
}

TEST(KLineDataTest, DateTextGetsALeadingZeroUpToSevenDigits) {
  struct Case {
    int date;
    const char16_t* text;
  } cases[] = {
      {80115, u"080115"}, {1080115, u"01080115"}, {20080115, u"20080115"}, {0, u"00"}, {-5, u"0-5"},
      {2147483647, u"2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(KLineDateText(c.date), CString(c.text));
  }
}

}  // namespace
