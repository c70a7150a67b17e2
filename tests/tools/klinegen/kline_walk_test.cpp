// The demo's K-line walk: the committed pages are what the generator writes, the page reader and
// the chart's data text read them back into the walk's bars, and the walk keeps to its trading
// days, closes on the security's previous close the day before and ends on its day in the market.
#include "tools/klinegen/kline_walk.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "charts/kline_data.h"
#include "core/page.h"
#include "shell/http_wait_form.h"
#include "tools/minutegen/market.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(KLineWalkTest, TheDemoPagesAreTheGeneratorsOutput) {
  for (const market::File& f : market::KLinePages()) {
    SCOPED_TRACE(f.name);
    const std::string path = std::string(QUILLA_SOURCE_DIR) + "/tools/pageserver/content/demo/pages/" + f.name;
    EXPECT_EQ(ReadFile(path), f.text) << "run build/tools/klinegen/quilla-klinegen tools/pageserver/content/demo/pages";
  }
}

TEST(KLineWalkTest, ThePagesReadBackIntoTheWalksBars) {
  for (const klinegen::Security& s : market::KLineSecurities()) {
    SCOPED_TRACE(s.code);
    const std::vector<klinegen::WalkBar> walk = market::KLineBars(s);
    std::unique_ptr<CPage> page(ReadWaitReply(CUtf8String(klinegen::PageFile(s, walk).c_str())));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->pageType, 4);
    auto* chart = dynamic_cast<CChartPage*>(page.get());
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->GetDrawDataCount(), 1);
    KLineBarArray bars;
    CUtf8String code, name;
    EXPECT_GT(ParseKLineDataText(chart->GetDrawData(0)->data, &bars, &code, &name), 0);
    EXPECT_STREQ(code.GetString(), s.code);
    EXPECT_STREQ(name.GetString(), s.name);
    ASSERT_EQ(bars.GetSize(), klinegen::kDemoBars);
    for (int i = 0; i < bars.GetSize(); ++i) {
      const klinegen::WalkBar& w = walk[static_cast<size_t>(i)];
      ASSERT_EQ(bars[i]->date, w.date);
      ASSERT_EQ(bars[i]->close, static_cast<int>(w.close * 1000.0f));
      ASSERT_EQ(bars[i]->volume, static_cast<std::int64_t>(s.format == 0 ? static_cast<float>(w.volume) : w.volume));
    }
    EXPECT_EQ(page->GetAction(0)->code, CUtf8String("info_mine"));
    DeleteKLineBars(&bars);
  }
}

TEST(KLineWalkTest, TradingDaysThePreviousCloseAndTheDay) {
  const klinegen::Security& s = market::KLineSecurities()[0];
  const std::vector<klinegen::WalkBar> walk = market::KLineBars(s);
  ASSERT_EQ(walk.size(), static_cast<size_t>(klinegen::kDemoBars));
  EXPECT_EQ(walk.back().date, market::kTradingDate);
  EXPECT_FLOAT_EQ(walk[walk.size() - 2].close, static_cast<float>(s.prevClose));
  for (size_t i = 1; i < walk.size(); ++i) {
    ASSERT_LT(walk[i - 1].date, walk[i].date);
    ASSERT_LE(walk[i].low, std::min(walk[i].open, walk[i].close));
    ASSERT_GE(walk[i].high, std::max(walk[i].open, walk[i].close));
  }
  // 2008-05-26 was a Monday: the Friday before comes before it.
  const klinegen::WalkBar monday{20080526, 10, 10, 10, 10, 1000, 100};
  const std::vector<klinegen::WalkBar> week = klinegen::Walk(s, 2, monday);
  ASSERT_EQ(week.size(), 2u);
  EXPECT_EQ(week[0].date, 20080523);
  EXPECT_EQ(week[1].date, 20080526);
}

}  // namespace
