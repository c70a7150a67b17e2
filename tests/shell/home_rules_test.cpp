// The home screen's rules that need no window: the "AK" request value, the arrow-key walk over
// the icons, the icon grid, the user agent, the version answer and the browser rule.
#include <gtest/gtest.h>

#include <string>

#include "shell/main_dialog.h"

namespace {

std::string Narrow(const CString& text) { return CUtf8String::FromWide(text).GetString(); }

TEST(HomeRules, AkRowDigit) {
  struct Case {
    int rows;
    const char* ak;
  } const cases[] = {
      {-3, "0935ABV"}, {0, "0935ABV"},  {4, "0935ABV"},  {5, "0935ABV"},  {6, "0936ABV"},
      {9, "0939ABV"},  {10, "093AABV"}, {35, "093ZABV"}, {36, "093aABV"}, {61, "093zABV"},
      {62, "093zABV"},  // past the alphabet: the largest digit
      {500, "093zABV"},
  };
  for (const Case& c : cases) EXPECT_STREQ(home::AkValue(c.rows).GetString(), c.ak) << c.rows;
}

TEST(HomeRules, TextRowsBetweenTheBars) {
  struct Case {
    RECT client;
    int title, bottom, line, rows;
  } const cases[] = {
      {{0, 0, 240, 320}, 24, 30, 16, (320 - 60 - (24 + 16)) / 16},  // 13
      {{0, 0, 480, 640}, 48, 60, 30, (640 - 120 - (48 + 30)) / 30},  // 14
      {{0, 0, 240, 320}, 0, 0, 18, (320 - 18) / 18},                 // images missing
      {{0, 0, 240, 40}, 24, 30, 16, (40 - 60 - 40) / 16},            // negative, truncated toward zero
  };
  for (const Case& c : cases) EXPECT_EQ(home::TextRows(c.client, c.title, c.bottom, c.line), c.rows);
}

TEST(HomeRules, ArrowKeysWalkTheGridInACycle) {
  struct Case {
    UINT key;
    int next[9];
  } const cases[] = {
      {VK_LEFT, {8, 0, 1, 2, 3, 4, 5, 6, 7}},
      {VK_RIGHT, {1, 2, 3, 4, 5, 6, 7, 8, 0}},
      {VK_DOWN, {3, 4, 5, 6, 7, 8, 1, 2, 0}},
      {VK_UP, {8, 6, 7, 0, 1, 2, 3, 4, 5}},
      {VK_RETURN, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case& c : cases)
    for (int i = 0; i < 9; ++i) EXPECT_EQ(home::NextIcon(i, c.key), c.next[i]) << "key " << c.key << " from " << i;

  // Down walks column by column through all nine and back; up walks the same cycle backwards.
  const int columns[] = {0, 3, 6, 1, 4, 7, 2, 5, 8, 0};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(home::NextIcon(columns[i], VK_DOWN), columns[i + 1]);
    EXPECT_EQ(home::NextIcon(columns[i + 1], VK_UP), columns[i]);
  }
}

TEST(HomeRules, IconGrid) {
  const RECT qvga{0, 0, 240, 320};
  // 48 x 48 icons under a 24-pixel title bar: gx = (240 - 144) / 4 = 24, gy = (320 - 72 - 144) / 4 = 26.
  struct Case {
    int index;
    RECT r;
  } const cases[] = {
      {0, {24, 50, 72, 98}},    {1, {96, 50, 144, 98}},   {2, {168, 50, 216, 98}},
      {4, {96, 124, 144, 172}}, {8, {168, 198, 216, 246}},
      {-1, {72, 72, 72, 72}},   {9, {72, 72, 72, 72}},  // outside the grid
  };
  for (const Case& c : cases) {
    const RECT r = home::IconRect(c.index, 48, 48, 24, qvga);
    EXPECT_EQ(r.left, c.r.left) << c.index;
    EXPECT_EQ(r.top, c.r.top) << c.index;
    EXPECT_EQ(r.right, c.r.right) << c.index;
    EXPECT_EQ(r.bottom, c.r.bottom) << c.index;
  }

  // Before the skin is loaded every size is 0: nine empty rectangles spread over the screen.
  for (int i = 0; i < 9; ++i) {
    const RECT r = home::IconRect(i, 0, 0, 0, qvga);
    EXPECT_TRUE(::IsRectEmpty(&r)) << i;
    EXPECT_EQ(r.left, 60 * (i % 3) + 60) << i;
    EXPECT_EQ(r.top, 80 * (i / 3) + 80) << i;
    const POINT p{r.left, r.top};
    EXPECT_FALSE(::PtInRect(&r, p)) << i;  // nothing can be tapped
  }
  // A client rectangle that does not start at 0 uses its size, not its edges, for the gaps.
  const RECT moved{10, 10, 250, 330};
  EXPECT_EQ(home::IconRect(0, 48, 48, 24, moved).left, 24);
}

TEST(HomeRules, UserAgent) {
  EXPECT_EQ(Narrow(home::UserAgentFor(CString(u""), 240, 320)), "QuillaPPC 240*320");
  EXPECT_EQ(Narrow(home::UserAgentFor(CString(u""), 640, 480)), "QuillaPPC 640*480");
  EXPECT_EQ(Narrow(home::UserAgentFor(CString(u"Mozilla/4.0 (PPC; 240x320)"), 240, 320)), "Mozilla/4.0 (PPC; 240x320)");
}

TEST(HomeRules, VersionAnswer) {
  struct Case {
    const char* answer;
    const char *need, *url, *text, *post;
  } const cases[] = {
      {"<need>true</need><url>http://h/q.cab</url><text>~abc</text><post>~xyz</post>", "true", "http://h/q.cab",
       "~abc", "~xyz"},
      {"<result><url>u</url> <need>false</need></result>", "false", "u", "", ""},  // any order, missing ones empty
      {"<need>true</need><need>false</need>", "true", "", "", ""},                  // the first one counts
      {"<need>true", "", "", "", ""},                                               // not closed
      {"</need>true<need>", "", "", "", ""},                                        // closing tag before the opening
      {"<need></need><url>a\r\nb</url>", "", "a\r\nb", "", ""},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    const home::VersionAnswer a = home::ParseVersionAnswer(c.answer);
    EXPECT_STREQ(a.need.GetString(), c.need) << c.answer;
    EXPECT_STREQ(a.url.GetString(), c.url) << c.answer;
    EXPECT_STREQ(a.text.GetString(), c.text) << c.answer;
    EXPECT_STREQ(a.post.GetString(), c.post) << c.answer;
  }
}

TEST(HomeRules, OnlyWebAddressesGoToTheBrowser) {
  struct Case {
    const char16_t* url;
    bool open;
  } const cases[] = {
      {u"http://127.0.0.9/Quilla.cab", true},
      {u"https://example.test/new", true},
      {u"HTTP://127.0.0.9/x", true},
      {u"\\Windows\\calc.exe", false},
      {u"file:///etc/passwd", false},
      {u"ftp://h/x", false},
      {u" http://h/x", false},
      {u"http:/h", false},
      {u"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(home::IsBrowserUrl(CString(c.url)), c.open) << Narrow(CString(c.url));
}

TEST(HomeRules, IconImageNames) {
  EXPECT_EQ(Narrow(CQuillaMainDialog::GetIconImageName(0)), "01.png");
  EXPECT_EQ(Narrow(CQuillaMainDialog::GetIconImageName(8)), "09.png");
  EXPECT_EQ(Narrow(CQuillaMainDialog::GetSelectedIconImageName(0)), "001.png");
  EXPECT_EQ(Narrow(CQuillaMainDialog::GetSelectedIconImageName(8)), "009.png");
}

}  // namespace
