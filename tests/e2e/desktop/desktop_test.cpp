// Minimising the program end to end: the main dialog's minimise button hands the screen to the
// device's desktop, a hidden program takes no keys, and the desktop's icon brings the running
// program back (a second copy started from it finds the first and ends) with its home screen
// drawn as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/desktop.h"
#include "tests/e2e/fixture.h"

namespace {

using namespace e2e;

class Desktop : public DeviceTest {};

constexpr unsigned kDesktopBackground = 0x204070;  // RGB 32, 64, 112

// The main dialog's line in the n-th "windows" listing (each lists it once).
std::string MainDialogLine(const std::vector<std::string>& lines, int n) {
  for (const std::string& line : lines)
    if (line.rfind("window 0x", 0) == 0 && line.find(" CQuillaMainDialog ") != std::string::npos && n-- == 0) return line;
  return "";
}

TEST_F(Desktop, MinimiseShowsTheDesktopAndItsIconBringsTheHomeScreenBack) {
  for (const Screen& s : kBothSizes) {
    SCOPED_TRACE(s.Name());
    const Point minimise{s.width * 3 / 4, s.height / 32};  // the third button of the title bar
    RECT iconRect = quilla::host::DesktopIconRect(s.width, s.height);
    const Point icon{(iconRect.left + iconRect.right) / 2, (iconRect.top + iconRect.bottom) / 2};
    const fs::path home = ScreenFile("home-" + s.Name());
    const fs::path desktop = ScreenFile("desktop-" + s.Name());
    const fs::path back = ScreenFile("back-" + s.Name());
    const HostRun run = Run(UpToTheHomeScreen() + "shot " + home.string() + "\n" + Tap(minimise) + "idle 5000\nshot " +
                                desktop.string() + "\nwindows\n" +
                                // Enter would open the first home icon's page were the dialog taking keys.
                                "key RETURN\nidle 5000\n" + Tap(s.width / 2, s.height * 3 / 4) + "idle 5000\nwindows\n" +
                                Tap(icon) + "wait-window CQuillaMainDialog 20000\nidle 5000\nshot " + back.string() +
                                "\nwindows\nquit\n",
                            s);
    EXPECT_EQ(run.status, 0) << run.Log();
    EXPECT_EQ(run.CountPrefix("window-shown CCustomForm"), 0) << run.Log();
    EXPECT_EQ(run.CountPrefix("window-shown CHttpWaitForm"), 0) << run.Log();
    EXPECT_NE(MainDialogLine(run.lines, 0).find(" hidden"), std::string::npos) << run.Log();
    EXPECT_EQ(MainDialogLine(run.lines, 0).find(" focus"), std::string::npos) << run.Log();
    EXPECT_NE(MainDialogLine(run.lines, 1).find(" hidden"), std::string::npos) << run.Log();  // a tap beside the icon
    EXPECT_NE(MainDialogLine(run.lines, 2).find(" visible focus active"), std::string::npos) << run.Log();

    Picture before, shown, after;
    ASSERT_TRUE(ReadPng(home, &before));
    ASSERT_TRUE(ReadPng(desktop, &shown));
    ASSERT_TRUE(ReadPng(back, &after));
    // The desktop: its plain background around the icon.
    EXPECT_EQ(shown.Pixel(s.width / 2, s.height / 2), kDesktopBackground);
    EXPECT_EQ(shown.Pixel(s.width - 3, s.height - 3), kDesktopBackground);
    EXPECT_NE(shown.Pixel(icon.x, iconRect.top + 3), kDesktopBackground);
    // Back: the title bar with the minimise button as on the untouched home screen.
    const int title = SkinBars(s).titleHeight;
    ASSERT_GT(title, 0);
    int differing = 0;
    for (int y = 0; y < title; ++y)
      for (int x = 0; x < s.width; ++x) differing += before.Pixel(x, y) != after.Pixel(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(after.Pixel(3, s.height / 2), 0u);  // black between the home icons again
  }
}

}  // namespace
