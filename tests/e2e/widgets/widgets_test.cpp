// The shared widgets of the real program, headless on the virtual clock against the page server:
// the ticker in the bottom bar moves by its step on every 100 ms tick and shows the text of its
// "RollInfo" request; the quick-entry dialog, opened with the title bar's keyboard button, is
// typed by taps on its digit keypad ("600", "000", "←", a seventh digit refused) and "K线" turns
// the code into the "kline" request. Every step is photographed at both screen sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/hotk_dialog.h"
#include "tests/e2e/fixture.h"

namespace {

using namespace e2e;

// The ticker's step: pixels per 100 ms tick.
int Step(const Screen& s) { return s.Big() ? 5 : 2; }

class Widgets : public DeviceTest {
 protected:
  // The keyboard button, in the middle of the title bar, and the dialog it opens.
  static std::string OpenQuickEntry(const Screen& s) {
    return Tap(KeyboardButton(s)) + "wait-window CHotKDlg 10000\nidle 10000\n";
  }
};

// ---- The ticker ------------------------------------------------------------------------------

// The ticker's place: right of the home button, the upper half of the bottom bar.
Rect TickerStrip(const Screen& s, const Bars& b) {
  return Rect{b.homeWidth, s.height - b.bottomHeight, s.width, s.height - b.bottomHeight + b.bottomHeight / 2};
}

// The smallest shift d (0..limit) for which the later picture's strip is the earlier one moved
// left by d pixels; -1 when none is.
int LeftShift(const Picture& before, const Picture& after, const Rect& strip, int limit) {
  for (int d = 0; d <= limit; ++d) {
    bool same = true;
    for (int y = strip.top; y < strip.bottom && same; ++y)
      for (int x = strip.left; x + d < strip.right && same; ++x) same = after.Pixel(x, y) == before.Pixel(x + d, y);
    if (same) return d;
  }
  return -1;
}

struct Colours {
  int red = 0, green = 0, blue = 0, white = 0;
};

Colours CountColours(const Picture& p, const Rect& strip) {
  Colours c;
  for (int y = strip.top; y < strip.bottom; ++y)
    for (int x = strip.left; x < strip.right; ++x) {
      const unsigned v = p.Pixel(x, y);
      const int r = static_cast<int>(v >> 16), g = static_cast<int>((v >> 8) & 0xFF), bl = static_cast<int>(v & 0xFF);
      c.red += r > 200 && g < 80 && bl < 80;
      c.green += g > 200 && r < 80 && bl < 80;
      c.blue += bl > 200 && r < 80 && g < 80;
      c.white += r > 200 && g > 200 && bl > 200;
    }
  return c;
}

// A text long enough not to leave the strip during the run, its short runs of the three colours
// and white close enough together for every part of it in the strip to show all four.
std::string LongTickerText() {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "<cr>沪涨</cr><cg>深跌</cg><cy>创业</cy>要闻";
  return text;
}

TEST_F(Widgets, TickerScrollsByItsStepPerTickAndShowsTheServersText) {
  struct Case {
    const char* name;
    bool served;  // a "RollInfo" page is there; else the welcome text stays
  } const cases[] = {{"served", true}, {"welcome", false}};
  for (const Case& c : cases) {
    if (c.served)
      AddPage("RollInfo.page", "<content>~{" + LongTickerText() + "}</content>");
    else
      RemovePage("RollInfo.page");
    for (const Screen& s : kBothSizes) {
      SCOPED_TRACE(std::string(c.name) + " " + s.Name());
      const Bars bars = SkinBars(s);
      const std::string name = "ticker-" + std::string(c.name) + "-" + s.Name();
      const fs::path shots[3] = {ScreenFile(name + "-0"), ScreenFile(name + "-1"), ScreenFile(name + "-4")};
      const HostRun run = Run(UpToTheHomeScreen() + "windows\nshot " + shots[0].string() +
                                  "\n"
                                  "advance 100\nidle 10000\nshot " + shots[1].string() +
                                  "\n"
                                  "advance 300\nidle 10000\nshot " + shots[2].string() + "\nquit\n",
                              s);
      EXPECT_EQ(run.status, 0) << run.Log();
      EXPECT_EQ(Count(run.lines, "modal-begin CQuillaMainDialog"), 1);

      // The window sits where the strip is computed from the skin.
      const Rect strip = TickerStrip(s, bars);
      const std::vector<ListedWindow> ticker = Listed(run.lines, " CCtrlTextScroll ");
      ASSERT_EQ(ticker.size(), 1u);
      EXPECT_EQ(ticker[0].rect.left, strip.left);
      EXPECT_EQ(ticker[0].rect.top, strip.top);
      EXPECT_EQ(ticker[0].rect.right, strip.right);
      EXPECT_EQ(ticker[0].rect.bottom, strip.bottom);

      const std::vector<LoggedRequest> asked = run.PageRequests("RollInfo");
      ASSERT_FALSE(asked.empty());
      EXPECT_TRUE(asked[0].target == "/K9/RollInfo" || asked[0].target.rfind("/K9/RollInfo?", 0) == 0) << asked[0].target;
      EXPECT_EQ(asked[0].status, c.served ? 200 : 404);

      Picture p[3];
      for (int i = 0; i < 3; ++i) ASSERT_TRUE(ReadPng(shots[i], &p[i])) << i;
      // One tick moves the text by one step, three ticks by three; a still strip would match at 0.
      // Only with the server's text: the welcome text is short enough to start again between two
      // pictures, and every failed fetch (each 30 s) sets it anew.
      if (c.served) {
        EXPECT_EQ(LeftShift(p[0], p[1], strip, 40), Step(s));
        EXPECT_EQ(LeftShift(p[1], p[2], strip, 40), 3 * Step(s));
      }

      // The server's text is drawn in its colours; the welcome text is white only.
      const Colours colours = CountColours(p[0], strip);
      EXPECT_GT(colours.white, 0);
      if (c.served) {
        EXPECT_GT(colours.red, 0);
        EXPECT_GT(colours.green, 0);
        EXPECT_GT(colours.blue, 0);
      } else {
        EXPECT_EQ(colours.red + colours.green + colours.blue, 0);
      }
    }
  }
}

// ---- The quick-entry dialog ------------------------------------------------------------------

// Where the dialog lies on the screen, from a "windows" listing of the open dialog.
struct QuickEntryGeometry {
  RECT client = {0, 0, 0, 0};  // client rectangle, in client coordinates
  POINT origin = {0, 0};       // the client area's top left on the screen
  int editHeight = 0;
};

bool ReadGeometry(const std::vector<std::string>& lines, const Bars& bars, QuickEntryGeometry* g) {
  const std::vector<ListedWindow> dialog = Listed(lines, " CHotKDlg ");
  const std::vector<ListedWindow> edit = Listed(lines, " id=1011");
  if (dialog.empty() || edit.empty()) return false;
  g->editHeight = edit[0].rect.Height();
  // The edit control is placed 2 pixels in, an eighth of its height below the title bar.
  g->origin = POINT{edit[0].rect.left - 2, edit[0].rect.top - bars.titleHeight - g->editHeight / 8};
  g->client = RECT{0, 0, dialog[0].rect.right - g->origin.x, dialog[0].rect.bottom - g->origin.y};
  return true;
}

// A tap in the middle of the digit keypad's key with this label.
std::string TapKey(const char16_t* label, const QuickEntryGeometry& g, const Bars& bars) {
  for (int key = 0; key < HotKeyCount(HOTK_DIGIT_KEYPAD); ++key) {
    if (HotKeyLabel(HOTK_DIGIT_KEYPAD, key) != CString(label)) continue;
    const RECT r = HotKeyRect(HOTK_DIGIT_KEYPAD, key, g.client, bars.titleHeight, bars.bottomHeight, g.editHeight);
    return "tap " + std::to_string(g.origin.x + (r.left + r.right) / 2) + " " +
           std::to_string(g.origin.y + (r.top + r.bottom) / 2) + "\nidle 10000\n";
  }
  ADD_FAILURE() << "no such key";
  return "";
}

TEST_F(Widgets, QuickEntryTypedByTapsLeadsToTheKLineRequest) {
  for (const Screen& s : kBothSizes) {
    SCOPED_TRACE(s.Name());
    const Bars bars = SkinBars(s);

    // First the open dialog alone: its geometry for the taps, and its "HotK" request.
    const fs::path opened = ScreenFile("quick-entry-open-" + s.Name());
    HostRun run = Run(UpToTheHomeScreen() + OpenQuickEntry(s) + "windows\nshot " + opened.string() + "\nquit\n", s);
    EXPECT_EQ(run.status, 0) << run.Log();
    EXPECT_TRUE(InOrder(run.lines, {"modal-begin CQuillaMainDialog", "modal-begin CHotKDlg"}));
    QuickEntryGeometry g;
    ASSERT_TRUE(ReadGeometry(run.lines, bars, &g));
    EXPECT_GT(g.editHeight, 0);
    EXPECT_EQ(g.client.right, s.width);
    EXPECT_FALSE(run.PageRequests("HotK").empty());
    // The ticker is borrowed by the dialog: it stays in the bottom strip.
    const std::vector<ListedWindow> ticker = Listed(run.lines, " CCtrlTextScroll ");
    ASSERT_EQ(ticker.size(), 1u);
    EXPECT_EQ(ticker[0].rect.top, s.height - bars.bottomHeight);

    // Then the typing, the edit listed and photographed after every step. The listing shows the
    // text the dialog set; what the edit control changed itself ("←") only its picture shows.
    struct Step {
      const char16_t* key;
      const char* shot;
      const char* listed;  // the edit's listed text afterwards
    } const steps[] = {
        {u"600", "600", "600"},       {u"000", "600000", "600000"},         {u"←", "deleted", nullptr},
        {u"0", "retyped", "600000"},  {u"1", "seventh-refused", "600000"},
    };
    std::string script = UpToTheHomeScreen() + OpenQuickEntry(s);
    std::vector<fs::path> pictures;
    for (const Step& step : steps) {
      pictures.push_back(ScreenFile("quick-entry-" + std::string(step.shot) + "-" + s.Name()));
      script += TapKey(step.key, g, bars) + "windows\nshot " + pictures.back().string() + "\n";
    }
    const fs::path after = ScreenFile("quick-entry-kline-" + s.Name());
    script += TapKey(u"K线", g, bars) + "idle 10000\nshot " + after.string() + "\nquit\n";
    run = Run(script, s);
    EXPECT_EQ(run.status, 0) << run.Log();

    const std::vector<ListedWindow> edits = Listed(run.lines, " id=1011");
    ASSERT_EQ(edits.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
      if (steps[i].listed) {
        EXPECT_EQ(edits[i].text, steps[i].listed) << i;
      }
    }
    EXPECT_TRUE(InOrder(run.lines, {"modal-begin CHotKDlg", "modal-end CHotKDlg IDOK"}));

    const std::vector<LoggedRequest> kline = run.PageRequests("kline");
    std::string seen;
    for (const LoggedRequest& r : run.requests) seen += r.server + " " + r.target + "\n";
    ASSERT_FALSE(kline.empty()) << seen;
    EXPECT_NE(kline[0].target.find("SecuCode=600000"), std::string::npos) << kline[0].target;

    // The pictures are the dialog's: a key of the keypad in the middle of the screen. The code's
    // dark pixels in the edit grow with its length and are the same for the same text.
    const Rect box = edits[0].rect;
    std::vector<Picture> p(pictures.size());
    std::vector<int> dark(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
      ASSERT_TRUE(ReadPng(pictures[i], &p[i])) << pictures[i];
      EXPECT_EQ(p[i].width, s.width);
      const RECT r = HotKeyRect(HOTK_DIGIT_KEYPAD, 9, g.client, bars.titleHeight, bars.bottomHeight, g.editHeight);
      EXPECT_NE(p[i].Pixel(g.origin.x + (r.left + r.right) / 2, g.origin.y + r.top + 2), 0u) << pictures[i];
      for (int y = box.top + 2; y < box.bottom - 2; ++y)
        for (int x = box.left + 2; x < box.right - 2; ++x) dark[i] += (p[i].Pixel(x, y) & 0x808080) == 0;
    }
    EXPECT_GT(dark[0], 0);              // "600"
    EXPECT_GT(dark[1], dark[0]);        // "600000"
    EXPECT_LT(dark[2], dark[1]);        // "60000": one digit deleted
    EXPECT_GT(dark[2], dark[0]);
    EXPECT_EQ(dark[3], dark[1]);        // "600000" again
    EXPECT_EQ(LeftShift(p[1], p[4], box, 0), 0);  // the seventh digit changed nothing
  }
}

}  // namespace
