// The demo's market: the committed pages are what the generators write, and one security shows
// the same price on every page it has: the lists, the two-column quote, the trades, the K-line
// chart's last bar and the intraday chart's minute of the snapshot; the indexes the same on the
// panels and the ticker. The pages are read as the program reads them where it has a reader.
#include "tools/minutegen/market.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "charts/intraday_chart.h"
#include "charts/kline_data.h"
#include "core/page.h"
#include "shell/http_wait_form.h"

namespace {

const std::string kPages = std::string(QUILLA_SOURCE_DIR) + "/tools/pageserver/content/demo/pages/";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(MarketTest, TheDemoPagesAreTheGeneratorsOutput) {
  const char* hint = "run build/tools/minutegen/quilla-minutegen and build/tools/klinegen/quilla-klinegen on tools/pageserver/content/demo/pages";
  for (const auto& pages : {market::QuotePages(), market::KLinePages()})
    for (const market::File& f : pages) EXPECT_EQ(ReadFile(kPages + f.name), f.text) << f.name << ": " << hint;
}

TEST(MarketTest, EachSecurityHasOnePriceOnEveryPage) {
  const std::string list = ReadFile(kPages + "QXR_A.page");
  for (const minutegen::Security& s : minutegen::DemoSecurities()) {
    SCOPED_TRACE(s.code);
    const market::Quote q = market::Snapshot(s);
    const std::string price = market::Price(q.price);
    const std::string percent = market::Percent(q.ChangePercent());

    // The intraday chart's minute of the snapshot.
    std::unique_ptr<CPage> minute(ReadWaitReply(CUtf8String(ReadFile(kPages + minutegen::PageFileName(s)).c_str())));
    ASSERT_NE(minute, nullptr);
    auto* chartPage = dynamic_cast<CChartPage*>(minute.get());
    ASSERT_NE(chartPage, nullptr);
    CIntradayChart chart;
    if (!chartPage->GetDrawData(0)->a10.IsEmpty()) chart.ReadTable(chartPage->GetDrawData(0)->a10);
    chart.Allocate();
    chart.LoadInitial(chartPage->GetDrawData(0)->data);
    ASSERT_EQ(chart.loaded, market::kSnapshotMinute + 1);
    EXPECT_EQ(chart.Minute(market::kSnapshotMinute).price, minutegen::Thousandths(s, q.price));
    EXPECT_EQ(chart.prevClose, std::llround(q.prevClose * 1000.0));

    // The two-column quote (报价) and the trades (明细): the price in the header, the latest trade.
    const std::string quote = ReadFile(kPages + "h_bj_" + s.code + ".page");
    EXPECT_NE(quote.find(std::string(s.name) + "|" + s.code + "|<c"), std::string::npos);
    EXPECT_NE(quote.find(">" + price + "</c"), std::string::npos) << quote.substr(0, 300);
    EXPECT_NE(quote.find(">" + percent + "</c"), std::string::npos);
    const std::string trades = ReadFile(kPages + "Detail_" + s.code + ".page");
    EXPECT_NE(trades.find(market::MinuteTime(s, market::kSnapshotMinute) + "    " + price), std::string::npos);

    // The K-line chart's last bar is the snapshot's day.
    if (s.klineFormat >= 0) {
      EXPECT_NE(list.find(std::string(s.code) + " " + s.name), std::string::npos);
      const size_t row = list.find(std::string(s.code) + " " + s.name);
      EXPECT_NE(list.find(price + " " + percent, row), std::string::npos);
      std::unique_ptr<CPage> kline(ReadWaitReply(CUtf8String(ReadFile(kPages + "kline_" + s.code + ".page").c_str())));
      ASSERT_NE(kline, nullptr);
      auto* klinePage = dynamic_cast<CChartPage*>(kline.get());
      ASSERT_NE(klinePage, nullptr);
      KLineBarArray bars;
      CUtf8String code, name;
      ASSERT_GT(ParseKLineDataText(klinePage->GetDrawData(0)->data, &bars, &code, &name), 0);
      const KLineBar* last = bars[bars.GetSize() - 1];
      EXPECT_EQ(last->date, market::kTradingDate);
      EXPECT_EQ(last->close, static_cast<int>(static_cast<float>(q.price) * 1000.0f));
      EXPECT_EQ(bars[bars.GetSize() - 2]->close, static_cast<int>(static_cast<float>(q.prevClose) * 1000.0f));
      DeleteKLineBars(&bars);
    }
  }
  // The first security's 个股报价 is its 报价.
  const minutegen::Security& first = minutegen::DemoSecurities()[0];
  const std::string columns = ReadFile(kPages + "DemoColumns.page");
  const std::string own = ReadFile(kPages + "h_bj_" + first.code + ".page");
  EXPECT_EQ(columns.substr(columns.find("<pt>"), columns.find("</pt>") - columns.find("<pt>")),
            own.substr(own.find("<pt>"), own.find("</pt>") - own.find("<pt>")));
}

TEST(MarketTest, TheIndexesAreTheSameOnThePanelsAndTheTicker) {
  const std::string panels = ReadFile(kPages + "DemoPanels.page");
  const std::string ticker = ReadFile(kPages + "RollInfo.page");
  for (const minutegen::Security& s : market::Indexes()) {
    SCOPED_TRACE(s.code);
    const market::Quote q = market::Snapshot(s);
    EXPECT_NE(panels.find(std::string(s.name) + "|" + s.code + "|"), std::string::npos);
    EXPECT_NE(panels.find(">" + market::Price(q.price) + "</c"), std::string::npos);
    EXPECT_NE(ticker.find(std::string(s.name) + " " + market::Price(q.price) + " " + market::Percent(q.ChangePercent())),
              std::string::npos)
        << ticker;
  }
}

TEST(MarketTest, TheSnapshotIsTheMorningsLastMinute) {
  const minutegen::Security& s = minutegen::DemoSecurities()[0];
  EXPECT_EQ(market::MinuteTime(s, 0), "09:30");
  EXPECT_EQ(market::MinuteTime(s, market::kSnapshotMinute), "11:29");
  EXPECT_EQ(market::MinuteTime(s, 121), "13:00");
  const auto day = minutegen::Day(s);
  const market::Quote q = market::Snapshot(s);
  EXPECT_EQ(q.open, day[0].price);
  EXPECT_EQ(q.volume, day[market::kSnapshotMinute].volume);
  EXPECT_GE(q.high, q.price);
  EXPECT_LE(q.low, q.price);
  EXPECT_GT(q.amount, 0);
}

}  // namespace
