// The K-line chart form in the real program against the demo's K-line pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/fixture.h"
#include "tools/klinegen/kline_walk.h"

namespace {

using namespace e2e;

class KLine : public DeviceTest {
 protected:
  // Home, 行情, 沪深A股, then the row of the security (0: 600000, 2: 000001): its chart.
  static std::string ToTheChart(const Screen& s, int row) {
    return UpToTheHomeScreen() + Tap(HomeIcon(1, s)) + WaitForPage() + Tap(ListRow(0, s)) + WaitForPage() +
           Tap(ListRow(row, s)) + "wait-window CHCustomForm 20000\nidle 10000\n";
  }
};

TEST_F(KLine, Explore) {
  for (const Screen& s : kBothSizes) {
    const fs::path shot = ScreenFile("chart-" + s.Name());
    const HostRun run = Run(ToTheChart(s, 0) + "shot " + shot.string() + "\nwindows\nquit\n", s);
    EXPECT_EQ(run.status, 0) << run.Log();
  }
}

}  // namespace
