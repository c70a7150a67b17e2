// The real program's first screens end to end, headless on the virtual clock against the page
// server: the splash, then the home screen at both screen sizes, and the upgrade prompt that a
// version answer offering a new version brings up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/fixture.h"

namespace {

using namespace e2e;

class HomeScreen : public DeviceTest {
 protected:
  void SetVersionAnswer(const std::string& body) { AddPage("CheckVersion.page", body); }
};

constexpr unsigned kSplashRed = 0xBF1920;  // RGB 191, 25, 32

TEST_F(HomeScreen, SplashThenHomeScreenAtBothSizes) {
  for (const Screen& s : kBothSizes) {
    SCOPED_TRACE(s.Name());
    const fs::path splash = ScreenFile("splash-" + s.Name());
    const fs::path home = ScreenFile("home-" + s.Name());
    const HostRun run = Run(UpToTheHomeScreen(splash) + "shot " + home.string() + "\nquit\n", s);
    EXPECT_EQ(run.status, 0) << run.Log();
    EXPECT_TRUE(InOrder(run.lines, {"window-shown CStartUpDlg \"\"", "window-shown CQuillaMainDialog \"Taviro\"",
                                    "modal-begin CQuillaMainDialog", "window-destroyed CStartUpDlg",
                                    "modal-end CQuillaMainDialog IDCANCEL", "exit 0"}));
    EXPECT_EQ(run.CountPrefix("window-shown CArbiterRefreshDlg"), 0);

    Picture p;
    ASSERT_TRUE(ReadPng(splash, &p));
    EXPECT_EQ(p.width, s.width);
    EXPECT_EQ(p.height, s.height);
    EXPECT_EQ(p.Pixel(2, 2), kSplashRed);
    EXPECT_EQ(p.Pixel(s.width - 3, s.height - 3), kSplashRed);
    // The text box between 5/8 and 7/8 of the height is not the background.
    EXPECT_NE(p.Pixel(s.width / 2, s.height * 6 / 8), kSplashRed);

    ASSERT_TRUE(ReadPng(home, &p));
    EXPECT_EQ(p.width, s.width);
    // Black between the icons, the title bar at the top, the bottom bar at the bottom; no
    // splash red left anywhere in the middle.
    EXPECT_EQ(p.Pixel(3, s.height / 2), 0u);
    EXPECT_NE(p.Pixel(s.width * 3 / 4, 2), 0u);
    EXPECT_NE(p.Pixel(s.width * 3 / 4, s.height - 3), 0u);
    int red = 0;
    for (int y = s.height / 8; y < s.height * 3 / 4; ++y)
      for (int x = 0; x < s.width; ++x) red += p.Pixel(x, y) == kSplashRed;
    EXPECT_EQ(red, 0);
  }
}

// The prompt's buttons lie at 4/5 of the height, "确定" left of the centre and "取消" right of
// it, one button width apart: a tap one typical button width beside the centre hits each.
const Point kOk{84, 262};
const Point kCancel{156, 262};

std::string UpToThePrompt() { return DeviceTest::UpToTheHomeScreen() + "wait-window CArbiterRefreshDlg 5000\nidle 5000\n"; }

TEST_F(HomeScreen, AnOfferedVersionIsOpenedInTheBrowserOnOk) {
  SetVersionAnswer(
      "<need>true</need><url>http://127.0.0.1:8080/Quilla.cab</url><text>~{新版本：行情更快}</text><post></post>");
  const fs::path prompt = ScreenFile("upgrade-prompt");
  const HostRun run = Run(UpToThePrompt() + "shot " + prompt.string() + "\n" + Tap(kOk) + "idle 5000\nquit\n", kQvga);
  EXPECT_EQ(run.status, 0) << run.Log();
  EXPECT_TRUE(InOrder(run.lines, {"modal-begin CArbiterRefreshDlg", "modal-end CArbiterRefreshDlg IDOK",
                                  "shell-open \"http://127.0.0.1:8080/Quilla.cab\"", "modal-end CQuillaMainDialog IDCANCEL"}));
  EXPECT_EQ(run.CountPrefix("shell-open"), 1);
  EXPECT_EQ(run.CountPrefix("modal-begin CArbiterRefreshDlg"), 1);  // acted on once
  Picture p;
  ASSERT_TRUE(ReadPng(prompt, &p));
  EXPECT_EQ(p.Pixel(3, 200), 0u);  // black under the question
  EXPECT_NE(p.Pixel(120, 3), 0u);  // the title bar across the top
}

TEST_F(HomeScreen, CancelOrAnAddressThatIsNotAWebAddressOpensNothing) {
  struct Case {
    const char* url;
    Point tap;
    const char* result;
  } const cases[] = {
      {"http://127.0.0.1:8080/Quilla.cab", kCancel, "IDCANCEL"},
      {"\\Windows\\calc.exe", kOk, "IDOK"},
      {"file:///Program Files/Quilla/Quilla.exe", kOk, "IDOK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    SetVersionAnswer(std::string("<need>true</need><url>") + c.url + "</url><text></text>");
    const HostRun run = Run(UpToThePrompt() + Tap(c.tap) + "idle 5000\nquit\n", kQvga);
    EXPECT_EQ(run.status, 0) << run.Log();
    EXPECT_TRUE(InOrder(run.lines, {"modal-begin CArbiterRefreshDlg", std::string("modal-end CArbiterRefreshDlg ") + c.result,
                                    "modal-end CQuillaMainDialog IDCANCEL"}));
    EXPECT_EQ(run.CountPrefix("shell-open"), 0);
  }
}

}  // namespace
