// The information pages of the demo, on the real program: from the home screen's "资讯" list the
// market picture (larger than either screen) is shown and dragged, and the article is shown,
// dragged, scrolled by its bar and turned to landscape. Every step is photographed at both
// screen sizes and the photographs are checked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/fixture.h"

namespace {

using namespace e2e;

constexpr unsigned kWhite = 0xFFFFFF;
constexpr unsigned kSheetGrey = 0x969696;     // the article's window background
constexpr unsigned kTitleColour = 0x962828;   // COLORREF 0x282896 as a pixel
constexpr unsigned kCornerMarker = 0xD61E24;  // the picture's top-left square

class InfoPages : public DeviceTest {
 protected:
  // Home, "资讯", then row `row` of its list, and the form of that row's page.
  static std::string ToRow(int row, const Screen& s, const std::string& form) {
    return UpToTheHomeScreen() + Tap(HomeIcon(2, s)) + WaitForPage() + Tap(ListRow(row, s)) + "wait-window " + form +
           " 20000\nidle 10000\n";
  }
  static std::string Drag(Point from, Point to) {
    std::string s = "down " + std::to_string(from.x) + " " + std::to_string(from.y) + "\n";
    for (int i = 1; i <= 4; ++i)
      s += "move " + std::to_string(from.x + (to.x - from.x) * i / 4) + " " +
           std::to_string(from.y + (to.y - from.y) * i / 4) + "\n";
    return s + "up " + std::to_string(to.x) + " " + std::to_string(to.y) + "\nidle 5000\n";
  }
  static std::string Shot(const fs::path& file) { return "shot " + file.string() + "\n"; }
  // How many pixels of the rectangle differ between two photographs.
  static int Changed(const Picture& a, const Picture& b, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += a.Pixel(x, y) != b.Pixel(x, y);
    return n;
  }
  static int CountColour(const Picture& p, int left, int top, int right, int bottom, unsigned colour) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += p.Pixel(x, y) == colour;
    return n;
  }
};

TEST_F(InfoPages, ThePictureIsShownAndFollowsTheFinger) {
  for (const Screen& s : kBothSizes) {
    SCOPED_TRACE(s.Name());
    const fs::path first = ScreenFile("picture-" + s.Name());
    const fs::path dragged = ScreenFile("picture-dragged-" + s.Name());
    const Point middle{s.width / 2, s.height / 2};
    const HostRun run = Run(ToRow(1, s, "CImageForm") + Shot(first) + "windows\n" +
                                Drag(middle, Point{middle.x - 40 * s.Scale(), middle.y + 10 * s.Scale()}) +
                                Drag(middle, Point{middle.x, middle.y - 50 * s.Scale()}) + Shot(dragged) + "windows\n" +
                                "quit\n",
                            s);
    EXPECT_EQ(run.status, 0) << run.Log();
    EXPECT_TRUE(InOrder(run.lines, {"modal-begin CCustomForm", "modal-end CCustomForm IDCANCEL",
                                    "modal-begin CImageForm", "modal-end CImageForm IDCANCEL"}));
    EXPECT_EQ(run.PageRequests("MarketPicture").size(), 1u);
    EXPECT_FALSE(run.HasPrefix("message-box"));
    // Both bars: the picture is larger than the screen.
    EXPECT_TRUE(ControlRect(run.lines, 7001).has_value());
    EXPECT_TRUE(ControlRect(run.lines, 7002).has_value());
    EXPECT_EQ(Count(run.lines, "window-destroyed CImageForm"), 1);

    const Bars bars = SkinBars(s);
    Picture shown, moved;
    ASSERT_TRUE(ReadPng(first, &shown));
    ASSERT_TRUE(ReadPng(dragged, &moved));
    // At first the picture's top-left corner, with its red square, is under the title bar.
    const int t = bars.titleHeight;
    EXPECT_GT(CountColour(shown, 6, t + 6, 24, t + 24, kCornerMarker), 200);
    // Dragged 40 left (10 down does not count) and 50 up: the square has left the view, and
    // the view shows the picture 40 and 50 pixels further on.
    EXPECT_EQ(CountColour(moved, 0, t, 30, t + 30, kCornerMarker), 0);
    const int k = s.Scale();
    EXPECT_EQ(moved.Pixel(100 * k - 40 * k, t + 100 * k - 50 * k), shown.Pixel(100 * k, t + 100 * k));
  }
}

TEST_F(InfoPages, TheArticleScrollsByDragAndBarAndTurns) {
  for (const Screen& s : kBothSizes) {
    SCOPED_TRACE(s.Name());
    const fs::path first = ScreenFile("article-" + s.Name());
    const fs::path dragged = ScreenFile("article-dragged-" + s.Name());
    const fs::path stepped = ScreenFile("article-bar-" + s.Name());
    const fs::path turned = ScreenFile("article-landscape-" + s.Name());
    const Bars bars = SkinBars(s);
    const int barHeight = ButtonBarHeight(s);
    // The scroll bar's down arrow: the bar is 3/4 of the button bar wide at the right edge and
    // ends 4 pixels above the button bar.
    const Point arrow{s.width - 2 - 3 * barHeight / 8, s.height - bars.bottomHeight - barHeight - 4 - 4 * s.Scale()};
    const Point middle{s.width / 2, s.height / 2};
    const HostRun run = Run(ToRow(0, s, "CDlgInfoDetail") + Shot(first) + "windows\n" +
                                Drag(middle, Point{middle.x, middle.y - 60 * s.Scale()}) + Shot(dragged) +
                                Tap(arrow) + "idle 5000\n" + Tap(arrow) + "idle 5000\n" + Shot(stepped) +
                                "rotate\nidle 10000\n" + Shot(turned) + "windows\nquit\n",
                            s);
    EXPECT_EQ(run.status, 0) << run.Log();
    EXPECT_TRUE(InOrder(run.lines, {"modal-begin CCustomForm", "modal-end CCustomForm IDCANCEL",
                                    "modal-begin CDlgInfoDetail", "modal-end CDlgInfoDetail IDCANCEL"}));
    EXPECT_EQ(run.PageRequests("NewsDetail").size(), 1u);
    // The article is several screens long: it has its bar, before and after the turn.
    const std::vector<ListedWindow> bar = Listed(run.lines, " id=7002");
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_TRUE(bar[0].visible);
    EXPECT_EQ(bar[0].rect.right, s.width - 2);
    EXPECT_TRUE(bar[1].visible);
    EXPECT_EQ(bar[1].rect.right, s.height - 2);  // the landscape width
    const std::optional<Rect> form = WindowRect(run.lines, "CDlgInfoDetail");
    ASSERT_TRUE(form.has_value());
    EXPECT_EQ(form->Width(), s.width);

    Picture shown, afterDrag, afterBar, landscape;
    ASSERT_TRUE(ReadPng(first, &shown));
    ASSERT_TRUE(ReadPng(dragged, &afterDrag));
    ASSERT_TRUE(ReadPng(stepped, &afterBar));
    ASSERT_TRUE(ReadPng(turned, &landscape));
    const int t = bars.titleHeight;
    const int sheetBottom = s.height - bars.bottomHeight - barHeight - 4;
    // The white sheet on grey, the title in its colour at the top of the sheet.
    EXPECT_EQ(shown.Pixel(1, t + 10), kSheetGrey);
    EXPECT_EQ(shown.Pixel(6, t + 10), kWhite);
    EXPECT_GT(CountColour(shown, 4, t + 4, s.width - 30, t + 4 + 3 * 18 * s.Scale(), kTitleColour), 50);
    // A drag moves the text; so do two taps on the bar's arrow.
    const int sheetRight = s.width - 3 * barHeight / 4 - 4;
    EXPECT_GT(Changed(shown, afterDrag, 6, t + 6, sheetRight - 2, sheetBottom - 2), 500);
    EXPECT_GT(Changed(afterDrag, afterBar, 6, t + 6, sheetRight - 2, sheetBottom - 2), 500);
    // Turned: the sheet is as wide as the landscape screen less the bar, and the article is at
    // its top again with the title showing.
    ASSERT_EQ(landscape.width, s.height);
    EXPECT_EQ(landscape.Pixel(landscape.width - 3 * barHeight / 4 - 6, t + 10), kWhite);
    EXPECT_GT(CountColour(landscape, 4, t + 4, landscape.width - 30, t + 4 + 2 * 18 * s.Scale(), kTitleColour), 50);
  }
}

}  // namespace
