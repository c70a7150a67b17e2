// The demo's intraday days: the committed files are what the generator writes, the page and every
// refresh line read back into the day's minutes, and the day keeps to its limits.
#include "tools/minutegen/minute_walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "charts/intraday_chart.h"
#include "core/page.h"
#include "core/page_parser.h"
#include "core/page_reader.h"
#include "shell/http_wait_form.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(MinuteWalkTest, TheDemoFilesAreTheGeneratorsOutput) {
  const std::string folder = std::string(QUILLA_SOURCE_DIR) + "/tools/pageserver/content/demo/pages/";
  for (const minutegen::Security& s : minutegen::DemoSecurities()) {
    SCOPED_TRACE(s.code);
    const auto day = minutegen::Day(s);
    const char* hint = "run build/tools/minutegen/quilla-minutegen tools/pageserver/content/demo/pages";
    EXPECT_EQ(ReadFile(folder + minutegen::PageFileName(s)), minutegen::PageFile(s, day, minutegen::kShownOnThePage)) << hint;
    EXPECT_EQ(ReadFile(folder + minutegen::LinesFileName(s)), minutegen::MinuteLines(s, day, minutegen::kMinutesPerAnswer))
        << hint;
    EXPECT_EQ(ReadFile(folder + minutegen::DataPageFileName(s)), minutegen::DataPageFile(s)) << hint;
  }
}

TEST(MinuteWalkTest, ThePageAndTheLinesReadBackIntoTheDay) {
  for (const minutegen::Security& s : minutegen::DemoSecurities()) {
    SCOPED_TRACE(s.code);
    const auto day = minutegen::Day(s);
    std::unique_ptr<CPage> page(ReadWaitReply(CUtf8String(minutegen::PageFile(s, day, minutegen::kShownOnThePage).c_str())));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->pageType, 5);
    auto* chartPage = dynamic_cast<CChartPage*>(page.get());
    ASSERT_NE(chartPage, nullptr);
    CIntradayChart chart;
    if (!chartPage->GetDrawData(0)->a10.IsEmpty()) chart.ReadTable(chartPage->GetDrawData(0)->a10);
    chart.Allocate();
    chart.LoadInitial(chartPage->GetDrawData(0)->data);
    EXPECT_EQ(chart.totalMinutes, minutegen::kDayMinutes);
    EXPECT_EQ(chart.loaded, minutegen::kShownOnThePage);
    EXPECT_EQ(chart.prevClose, std::llround(s.prevClose * 1000.0));
    EXPECT_EQ(page->GetAction(0)->code, CUtf8String("info_mine"));

    // Each refresh takes the first package of the lines from the loaded count on.
    std::istringstream lines(minutegen::MinuteLines(s, day, minutegen::kMinutesPerAnswer));
    std::vector<std::string> byMinute;
    for (std::string line; std::getline(lines, line);) byMinute.push_back(line);
    ASSERT_EQ(byMinute.size(), static_cast<size_t>(minutegen::kDayMinutes));
    while (chart.loaded < minutegen::kDayMinutes) {
      std::unique_ptr<CPageNode> root(ParsePackageReply(CUtf8String(byMinute[static_cast<size_t>(chart.loaded)].c_str())));
      ASSERT_NE(root, nullptr);
      std::unique_ptr<CDrawData> record(ReadDrawData(root->GetChild(0)->FindChild("drawData")));
      ASSERT_TRUE(chart.LoadIncremental(record->data));
    }
    EXPECT_EQ(chart.loaded, minutegen::kDayMinutes);
    for (int m = 0; m < minutegen::kDayMinutes; ++m) {
      const minutegen::Minute& minute = day[static_cast<size_t>(m)];
      ASSERT_EQ(chart.Minute(m).price, minutegen::Thousandths(s, minute.price)) << m;
      const std::int64_t before = m > 0 ? minutegen::Whole(s, day[static_cast<size_t>(m - 1)].volume) : 0;
      ASSERT_EQ(chart.Minute(m).volume, minutegen::Whole(s, minute.volume) - before) << m;
      ASSERT_GT(chart.Minute(m).volume, 0) << m;
      ASSERT_LE(std::fabs(minute.price - s.prevClose), s.prevClose * 0.08 + 0.005) << m;  // within 8 %, to the cent
    }
  }
}

TEST(MinuteWalkTest, SinglesKeepTheVolumesWhole) {
  for (const minutegen::Security& s : minutegen::DemoSecurities()) {
    if (s.format != 0) continue;
    for (const minutegen::Minute& m : minutegen::Day(s)) ASSERT_EQ(static_cast<double>(static_cast<float>(m.volume)), m.volume);
  }
}

}  // namespace
