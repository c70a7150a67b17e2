// The skin cache and the button bars: lookup (with "BIG_" on big screens), the button layout,
// painting with the pressed state, and the pen handling of HitTestButtonBars.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/command_ids.h"
#include "core/skin.h"
#include "platform/device.h"
#include "platform/win/host.h"

namespace {

namespace fs = std::filesystem;

// Solid test images: one colour for every normal image, another for every pressed one.
constexpr std::uint32_t kNormal = 0x3060C0;  // 0x00RRGGBB
constexpr std::uint32_t kPressed = 0xF0A020;

struct TestImage {
  std::string name;
  int w, h;
  std::uint32_t color;
};

// The QVGA set; the big set is the same names with "BIG_" at twice the size.
const std::vector<TestImage>& SmallSet() {
  static const std::vector<TestImage> set = {
      {"back.png", 24, 20, kNormal},       {"backdown.png", 24, 20, kPressed},  {"keyboard_a.png", 32, 20, kNormal},
      {"keyboard_b.png", 32, 20, kPressed}, {"close_a.png", 24, 20, kNormal},    {"close_b.png", 24, 20, kPressed},
      {"btzxh.png", 24, 20, kNormal},      {"btzxhdown.png", 24, 20, kPressed}, {"bt01.png", 40, 18, kNormal},
      {"bt01down.png", 40, 18, kPressed},  {"bt02.png", 40, 18, kNormal},      {"bt02down.png", 40, 18, kPressed},
      {"bt03.png", 40, 18, kNormal},       {"bt03down.png", 40, 18, kPressed},  {"bt04.png", 40, 18, kNormal},
      {"bt04down.png", 40, 18, kPressed},  {"bt.png", 46, 36, kNormal},        {"btdown.png", 46, 36, kPressed},
  };
  return set;
}

bool WriteImage(const fs::path& path, int w, int h, std::uint32_t color) {
  quilla::gdi::Surface s;
  s.Resize(w, h, color);
  return quilla::gdi::WritePng(s, path.string());
}

fs::path SkinDir() { return fs::path(QUILLA_SKIN_DIR); }

fs::path ScreensDir() { return fs::path(QUILLA_SCREENS_DIR); }

class SkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quilla::win::ResetForTests();
    char tmpl[] = "/tmp/quilla-skin-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    quilla::device::SetRoot(root_.string());
    g_skinBarState.Reset();
  }
  void TearDown() override {
    ClearSkinImages();
    g_skinBarState.Reset();
    window_.reset();
    quilla::win::ResetForTests();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // Writes the test set into \skin\ (minus the names left out) and loads it.
  void LoadTestSet(const std::vector<std::string>& leaveOut = {}) {
    const fs::path folder = root_ / "skin";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    auto skip = [&](const std::string& name) {
      for (const auto& l : leaveOut)
        if (l == name || "BIG_" + l == name) return true;
      return false;
    };
    for (const TestImage& image : SmallSet()) {
      if (!skip(image.name)) {
        ASSERT_TRUE(WriteImage(folder / image.name, image.w, image.h, image.color));
      }
      if (!skip("BIG_" + image.name)) {
        ASSERT_TRUE(WriteImage(folder / ("BIG_" + image.name), image.w * 2, image.h * 2, image.color));
      }
    }
    ASSERT_TRUE(LoadSkinImages(u"\\skin\\"));
  }

  // A full-screen window on a screen of the given size.
  CWnd& Screen(int w, int h) {
    quilla::win::InitScreen(w, h);
    window_ = std::make_unique<CWnd>();
    EXPECT_TRUE(window_->CreateEx(0, u"", u"screen", WS_POPUP | WS_VISIBLE, CRect(0, 0, w, h), nullptr, 0));
    quilla::win::PumpPending();
    return *window_;
  }

  // Paints the bars into a back buffer the way every screen does; the buffer is kept so that
  // tests can look at its pixels.
  void PaintBars(CWnd& wnd, BOOL showBack, BOOL fourButtons, int topBar, int bottomBar) {
    CRect client;
    wnd.GetClientRect(&client);
    buffer_.Resize(client.Width(), client.Height(), 0);
    HDC raw = quilla::gdi::CreateSurfaceDC(&buffer_, POINT{0, 0}, {RECT{0, 0, client.Width(), client.Height()}});
    CDC dc;
    dc.Attach(raw);
    DrawTopButtons(&wnd, &dc, 240, topBar, showBack, fourButtons);
    DrawHomeButton(&wnd, &dc);
    DrawBottomButtons(&wnd, &dc, bottomBar);
    dc.Detach();
    quilla::gdi::ReleaseSurfaceDC(raw);
  }
  std::uint32_t BufferPixel(int x, int y) const { return buffer_.pixels[static_cast<size_t>(y * buffer_.width + x)]; }
  static std::uint32_t ScreenPixel(int x, int y) {
    const auto& s = quilla::win::Screen();
    return s.pixels[static_cast<size_t>(y * s.width + x)];
  }

  // The commands posted to the window since the last call.
  std::vector<int> TakeCommands() {
    std::vector<int> ids;
    MSG m;
    while (PeekMessage(&m, window_->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
      EXPECT_EQ(m.lParam, 0);
      ids.push_back(static_cast<int>(m.wParam));
    }
    return ids;
  }

  fs::path root_;
  std::unique_ptr<CWnd> window_;
  quilla::gdi::Surface buffer_;
};

TEST_F(SkinTest, LookupIsExactAndUsesTheBigNamesOnBigScreens) {
  const fs::path folder = root_ / "skin";
  fs::create_directories(folder);
  ASSERT_TRUE(WriteImage(folder / "bt.png", 46, 36, kNormal));
  ASSERT_TRUE(WriteImage(folder / "BIG_bt.png", 92, 72, kNormal));
  ASSERT_TRUE(WriteImage(folder / "Upper.PNG", 4, 4, kNormal));
  { std::ofstream(folder / "broken.png") << "not a png"; }
  { std::ofstream(folder / "notes.txt") << "x"; }
  ASSERT_TRUE(LoadSkinImages(u"\\skin\\"));
  ASSERT_EQ(g_skinImages.GetSize(), 4);  // the text file is not listed; the broken image is kept

  auto width = [](const char16_t* name) {
    BITMAP bm{};
    HBITMAP b = GetSkinImage(name);
    return b != nullptr && ::GetObject(b, sizeof(bm), &bm) != 0 ? bm.bmWidth : -1;
  };
  struct Case {
    int w, h;
    const char16_t* name;
    int expectedWidth;  // -1: no bitmap
  } cases[] = {
      {240, 320, u"bt.png", 46},     {320, 240, u"bt.png", 46},  // 76,800 pixels is not big
      {480, 640, u"bt.png", 92},     {640, 480, u"bt.png", 92},  {240, 400, u"bt.png", 92},
      {240, 320, u"Upper.PNG", 4},   {240, 320, u"upper.png", -1},  // names compare exactly
      {240, 320, u"broken.png", -1}, {240, 320, u"", -1},        {480, 640, u"BIG_bt.png", -1},
  };
  for (const Case& c : cases) {
    quilla::win::InitScreen(c.w, c.h);
    EXPECT_EQ(width(c.name), c.expectedWidth) << c.w << "x" << c.h;
  }

  ClearSkinImages();
  EXPECT_EQ(g_skinImages.GetSize(), 0);
  quilla::win::InitScreen(240, 320);
  EXPECT_EQ(GetSkinImage(u"bt.png"), nullptr);
  // A missing folder or one without PNG files still counts as loaded.
  EXPECT_TRUE(LoadSkinImages(u"\\nothing\\"));
  EXPECT_EQ(g_skinImages.GetSize(), 0);
}

TEST_F(SkinTest, ButtonNames) {
  EXPECT_EQ(GetTopButtonImage(2), CString(u"close_a.png"));
  EXPECT_EQ(GetTopButtonDownImage(3), CString(u"btzxhdown.png"));
  EXPECT_EQ(GetBottomButtonDownImage(0), CString(u"bt01down.png"));
  EXPECT_EQ(GetHomeButtonDownImage(), CString(u"btdown.png"));
  for (int bad : {-1, 4}) {
    EXPECT_TRUE(GetTopButtonImage(bad).IsEmpty());
    EXPECT_TRUE(GetTopButtonDownImage(bad).IsEmpty());
    EXPECT_TRUE(GetBottomButtonImage(bad).IsEmpty());
    EXPECT_TRUE(GetBottomButtonDownImage(bad).IsEmpty());
  }
}

TEST_F(SkinTest, LayoutOfTheBars) {
  LoadTestSet();
  CWnd& wnd = Screen(240, 320);
  PaintBars(wnd, TRUE, TRUE, 24, 36);
  EXPECT_EQ(g_topBarHeight, 24);
  EXPECT_EQ(g_topButtonCount, 4);
  EXPECT_EQ(g_bottomBarHeight, 36);
  auto eq = [](RECT r, int l, int t, int rr, int b) { return r.left == l && r.top == t && r.right == rr && r.bottom == b; };
  EXPECT_TRUE(eq(GetTopButtonRect(&wnd, 0), 216, 2, 240, 22));
  EXPECT_TRUE(eq(GetTopButtonRect(&wnd, 1), 104, 2, 136, 22));
  EXPECT_TRUE(eq(GetTopButtonRect(&wnd, 2), 192, 2, 216, 22));
  EXPECT_TRUE(eq(GetTopButtonRect(&wnd, 3), 168, 2, 192, 22));
  EXPECT_TRUE(eq(GetTopButtonRect(&wnd, 4), 0, 0, 0, 0));
  // 40-pixel buttons: gap (240 - 160 - 60) / 5 = 4, the first one from 64 to 104.
  EXPECT_TRUE(eq(GetBottomButtonRect(&wnd, 0), 64, 302, 104, 320));
  EXPECT_TRUE(eq(GetBottomButtonRect(&wnd, 3), 196, 302, 236, 320));
  EXPECT_TRUE(eq(g_homeButtonRect, 0, 284, 46, 320));
  PaintBars(wnd, FALSE, FALSE, 24, 36);
  EXPECT_EQ(g_topButtonCount, 2);
  EXPECT_NE(BufferPixel(230, 10), kNormal);  // no back button without history
  EXPECT_EQ(BufferPixel(120, 10), kNormal);
}

// Pen-up hits: which command (if any) a tap posts.
TEST_F(SkinTest, PenUpPostsTheCommandOfTheButtonHit) {
  struct Case {
    const char* what;
    int w, h;
    BOOL back, four;
    int x, y;
    int command;  // 0: nothing
    std::vector<std::string> missing;
  };
  const Case cases[] = {
      {"back", 240, 320, TRUE, TRUE, 230, 10, ID_TOPBAR_BACK, {}},
      {"back hidden without history", 240, 320, FALSE, TRUE, 230, 10, 0, {}},
      {"quick entry, centred", 240, 320, FALSE, FALSE, 120, 10, ID_TOPBAR_QUICKENTRY, {}},
      {"exit with four buttons", 240, 320, TRUE, TRUE, 200, 10, ID_TOPBAR_EXIT, {}},
      {"exit not shown with two", 240, 320, TRUE, FALSE, 200, 10, 0, {}},
      {"minimize with four buttons", 240, 320, TRUE, TRUE, 180, 10, ID_TOPBAR_MINIMIZE, {}},
      {"minimize not shown with two", 240, 320, TRUE, FALSE, 180, 10, 0, {}},
      {"above the top button", 240, 320, TRUE, TRUE, 230, 1, 0, {}},
      {"top button bottom edge is out", 240, 320, TRUE, TRUE, 230, 22, 0, {}},
      {"first bottom button, left edge", 240, 320, TRUE, TRUE, 64, 310, ID_BOTTOMBAR_FAVOURITES, {}},
      {"gap between bottom buttons", 240, 320, TRUE, TRUE, 105, 310, 0, {}},
      {"second bottom button", 240, 320, TRUE, TRUE, 108, 310, ID_BOTTOMBAR_QUOTES, {}},
      {"third bottom button", 240, 320, TRUE, TRUE, 160, 319, ID_BOTTOMBAR_TRADING, {}},
      {"last bottom button", 240, 320, TRUE, TRUE, 235, 302, ID_BOTTOMBAR_MARKET, {}},
      {"right of the last bottom button", 240, 320, TRUE, TRUE, 236, 310, 0, {}},
      {"ticker half of the bottom bar", 240, 320, TRUE, TRUE, 80, 300, 0, {}},
      {"home button", 240, 320, TRUE, TRUE, 10, 300, ID_HOME_BUTTON, {}},
      {"landscape QVGA is small", 320, 240, TRUE, TRUE, 80, 230, ID_BOTTOMBAR_FAVOURITES, {}},
      {"landscape gap", 320, 240, TRUE, TRUE, 79, 230, 0, {}},
      {"missing bottom image", 240, 320, TRUE, TRUE, 120, 310, 0, {"bt02.png"}},
      {"missing first bottom image empties all", 240, 320, TRUE, TRUE, 200, 310, 0, {"bt01.png"}},
      {"missing exit image", 240, 320, TRUE, TRUE, 200, 10, 0, {"close_a.png"}},
      {"missing home image", 240, 320, TRUE, TRUE, 10, 300, 0, {"btdown.png"}},
      // Big screens lay out the "BIG_" images: hits only their larger rectangles give.
      {"big back", 480, 640, TRUE, TRUE, 440, 30, ID_TOPBAR_BACK, {}},
      {"big first bottom button after the 92 margin", 480, 640, TRUE, TRUE, 110, 620, ID_BOTTOMBAR_FAVOURITES, {}},
      {"big margin gap", 480, 640, TRUE, TRUE, 100, 620, 0, {}},
      {"big home button", 480, 640, TRUE, TRUE, 80, 580, ID_HOME_BUTTON, {}},
      {"big landscape exit", 640, 480, TRUE, TRUE, 550, 20, ID_TOPBAR_EXIT, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearSkinImages();
    g_skinBarState.Reset();
    LoadTestSet(c.missing);
    CWnd& wnd = Screen(c.w, c.h);
    const bool big = c.w * c.h > BIG_SCREEN_PIXELS;
    PaintBars(wnd, c.back, c.four, big ? 48 : 24, big ? 72 : 36);
    HitTestButtonBars(&wnd, c.x, c.y, c.back, TRUE);
    EXPECT_TRUE(TakeCommands().empty());  // nothing is posted on pen-down
    HitTestButtonBars(&wnd, c.x, c.y, c.back, FALSE);
    const std::vector<int> posted = TakeCommands();
    if (c.command == 0) {
      EXPECT_TRUE(posted.empty());
    } else {
      EXPECT_EQ(posted, std::vector<int>{c.command});
    }
  }
}

TEST_F(SkinTest, PressedButtonShowsAtOnceAndOnTheNextPaintOnly) {
  LoadTestSet();
  CWnd& wnd = Screen(240, 320);
  PaintBars(wnd, TRUE, FALSE, 24, 36);
  EXPECT_EQ(BufferPixel(120, 10), kNormal);

  // Pen down on quick entry: drawn pressed straight onto the window.
  HitTestButtonBars(&wnd, 120, 10, TRUE, TRUE);
  EXPECT_EQ(g_topButtonDown, 1);
  EXPECT_EQ(ScreenPixel(120, 10), kPressed);
  // Pen up elsewhere: nothing posted, the pressed state stays.
  HitTestButtonBars(&wnd, 60, 160, TRUE, FALSE);
  EXPECT_TRUE(TakeCommands().empty());
  EXPECT_EQ(g_topButtonDown, 1);
  // The next paint draws it pressed once more and clears the state; the paint after is normal.
  PaintBars(wnd, TRUE, FALSE, 24, 36);
  EXPECT_EQ(BufferPixel(120, 10), kPressed);
  EXPECT_EQ(g_topButtonDown, -1);
  PaintBars(wnd, TRUE, FALSE, 24, 36);
  EXPECT_EQ(BufferPixel(120, 10), kNormal);

  // The same for a bottom button and the home button; the release redraws them normal at once.
  HitTestButtonBars(&wnd, 70, 310, TRUE, TRUE);
  EXPECT_EQ(g_bottomButtonDown, 0);
  EXPECT_EQ(ScreenPixel(70, 310), kPressed);
  HitTestButtonBars(&wnd, 70, 310, TRUE, FALSE);
  EXPECT_EQ(ScreenPixel(70, 310), kNormal);
  EXPECT_EQ(TakeCommands(), std::vector<int>{ID_BOTTOMBAR_FAVOURITES});
  HitTestButtonBars(&wnd, 10, 300, TRUE, TRUE);
  EXPECT_EQ(g_homeButtonDown, 1);
  EXPECT_EQ(ScreenPixel(10, 300), kPressed);
  PaintBars(wnd, TRUE, FALSE, 24, 36);
  EXPECT_EQ(BufferPixel(10, 300), kPressed);
  EXPECT_EQ(BufferPixel(70, 310), kPressed);
  EXPECT_EQ(g_homeButtonDown, -1);
  EXPECT_EQ(g_bottomButtonDown, -1);
  PaintBars(wnd, TRUE, FALSE, 24, 36);
  EXPECT_EQ(BufferPixel(10, 300), kNormal);
  EXPECT_EQ(BufferPixel(70, 310), kNormal);
}

TEST_F(SkinTest, TopButtonsAreDrawnWithBlackTransparent) {
  const fs::path folder = root_ / "skin";
  fs::create_directories(folder);
  quilla::gdi::Surface s;
  s.Resize(32, 20, 0x000000);
  s.pixels[0] = kNormal;  // one opaque pixel in a black image
  ASSERT_TRUE(quilla::gdi::WritePng(s, (folder / "keyboard_a.png").string()));
  ASSERT_TRUE(LoadSkinImages(u"\\skin\\"));
  CWnd& wnd = Screen(240, 320);
  buffer_.Resize(240, 320, 0x123456);
  HDC raw = quilla::gdi::CreateSurfaceDC(&buffer_, POINT{0, 0}, {RECT{0, 0, 240, 320}});
  CDC dc;
  dc.Attach(raw);
  DrawTopButtons(&wnd, &dc, 240, 24, FALSE, FALSE);
  dc.Detach();
  quilla::gdi::ReleaseSurfaceDC(raw);
  EXPECT_EQ(BufferPixel(104, 2), kNormal);
  EXPECT_EQ(BufferPixel(110, 10), 0x123456u);  // black left the bar as it was
}

// ---- The real artwork ------------------------------------------------------------------------

// Copies the generated skin into the device root as the device host lays it out.
bool InstallArtwork(const fs::path& root) {
  const fs::path program = root / "Program Files" / "Quilla";
  std::error_code ec;
  for (const char* folder : {"ImageSmall", "ImageBig"}) {
    if (!fs::is_directory(SkinDir() / folder)) return false;
    fs::create_directories(program / folder, ec);
    fs::copy(SkinDir() / folder, program / folder, fs::copy_options::overwrite_existing | fs::copy_options::recursive, ec);
    if (ec) return false;
  }
  return true;
}

std::string Ascii(const CString& text) {
  std::string out;
  for (const char16_t* p = text.GetString(); *p != 0; ++p) out += static_cast<char>(*p);
  return out;
}

SIZE ImageSizeOf(const char16_t* name) {
  BITMAP bm{};
  HBITMAP b = GetSkinImage(name);
  if (b == nullptr || ::GetObject(b, sizeof(bm), &bm) == 0) return SIZE{0, 0};
  return SIZE{bm.bmWidth, bm.bmHeight};
}

class ArtworkTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    if (!InstallArtwork(root_)) GTEST_SKIP() << "no generated skin in " << SkinDir();
  }
  void LoadFor(int w, int h) {
    ClearSkinImages();
    g_skinBarState.Reset();
    quilla::win::InitScreen(w, h);
    const bool big = w * h > BIG_SCREEN_PIXELS;
    ASSERT_TRUE(LoadSkinImages(big ? u"\\Program Files\\Quilla\\ImageBig\\" : u"\\Program Files\\Quilla\\ImageSmall\\"));
  }

  void Blit(CDC& dc, const char16_t* name, int x, int y, DWORD rop) {
    HBITMAP b = GetSkinImage(name);
    if (b == nullptr) return;
    const SIZE sz = ImageSizeOf(name);
    CDC src;
    src.CreateCompatibleDC(&dc);
    HGDIOBJ old = src.SelectObject(static_cast<HGDIOBJ>(b));
    dc.BitBlt(x, y, sz.cx, sz.cy, &src, 0, 0, rop);
    src.SelectObject(old);
  }
  void Stretch(CDC& dc, const char16_t* name, int x, int y, int w, int h) {
    HBITMAP b = GetSkinImage(name);
    if (b == nullptr) return;
    const SIZE sz = ImageSizeOf(name);
    CDC src;
    src.CreateCompatibleDC(&dc);
    HGDIOBJ old = src.SelectObject(static_cast<HGDIOBJ>(b));
    dc.StretchBlt(x, y, w, h, &src, 0, 0, sz.cx, sz.cy, SRCCOPY);
    src.SelectObject(old);
  }

  // The title and bottom bars with their strips, as the screens paint them.
  void Bars(CDC& dc, int w, int h, SIZE& top, SIZE& bottom) {
    top = ImageSizeOf(u"top0.png");
    bottom = ImageSizeOf(u"btbg.png");
    Blit(dc, u"top0.png", 0, 0, SRCCOPY);
    Stretch(dc, u"bt1px.png", top.cx, 0, w, top.cy);
    Blit(dc, u"btbg.png", 0, h - bottom.cy, SRCCOPY);
    Stretch(dc, u"btbg1px.png", bottom.cx, h - bottom.cy, w, bottom.cy);
  }
  // The ticker strip in the upper half of the bottom bar, right of the home button.
  void Ticker(CDC& dc, int w, int h, SIZE bottom) {
    const SIZE home = ImageSizeOf(u"bt.png");
    CRect strip(home.cx, h - bottom.cy, w, h - bottom.cy + bottom.cy / 2);
    dc.FillSolidRect(&strip, 0x070F6C);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(0xFFFFFF);
    CRect text = strip;
    dc.DrawText(CString(u"欢迎使用Taviro金融业务平台"), &text, DT_SINGLELINE | DT_VCENTER);
  }

  // The home screen: bars, emblem, title, the 3 × 3 icons (icon 4 selected) and the buttons.
  void Home(CWnd& wnd, CDC& dc, int w, int h) {
    SIZE top, bottom;
    Bars(dc, w, h, top, bottom);
    const SIZE mark = ImageSizeOf(u"zorvWaterMark.png");
    ::TransparentImage(dc, (w - mark.cx) / 2, (h - mark.cy) / 2, mark.cx, mark.cy, GetSkinImage(u"zorvWaterMark.png"), 0,
                       0, mark.cx, mark.cy, RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(0xFFFFFF);
    CRect title(0, 0, 100, top.cy);
    dc.DrawText(CString(u"Taviro"), &title, DT_SINGLELINE | DT_VCENTER);
    for (int i = 0; i < 9; ++i) {
      const RECT r = IconRect(w, h, i);
      CString name;
      name.Format(i == 4 ? u"%.3d.png" : u"%.2d.png", i + 1);
      const SIZE sz = ImageSizeOf(name.GetString());
      ::TransparentImage(dc, r.left, r.top, sz.cx, sz.cy, GetSkinImage(name), 0, 0, sz.cx, sz.cy, RGB(0, 0, 0));
    }
    DrawTopButtons(&wnd, &dc, top.cx, top.cy, TRUE, TRUE);
    DrawHomeButton(&wnd, &dc);
    DrawBottomButtons(&wnd, &dc, bottom.cy);
    Ticker(dc, w, h, bottom);
  }
  static RECT IconRect(int w, int h, int i) {
    const SIZE icon = ImageSizeOf(u"01.png");
    const int t = ImageSizeOf(u"top0.png").cy;
    const int gx = (w - 3 * icon.cx) / 4, gy = (h - 3 * t - 3 * icon.cy) / 4;
    const int row = i / 3, col = i - 3 * row;
    const int left = gx + col * (icon.cx + gx), topY = t + gy + row * (icon.cy + gy);
    return RECT{left, topY, left + icon.cx, topY + icon.cy};
  }

  // A page form: black page, bars with the title, back and quick entry, a white link list
  // with bullets and the watermark, the zoom bar and the favourites button of a chart.
  void Form(CWnd& wnd, CDC& dc, int w, int h) {
    SIZE top, bottom;
    Bars(dc, w, h, top, bottom);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(0xFFFFFF);
    CRect title(0, 0, 300, top.cy);
    dc.DrawText(CString(u"沪深A股 涨幅排名"), &title, DT_SINGLELINE | DT_VCENTER);
    const int unit = h * w > BIG_SCREEN_PIXELS ? 40 : 20;
    const SIZE icon = ImageSizeOf(u"zxicon.png");
    CRect list(0, top.cy + 60 * unit / 20, w, h - bottom.cy - unit);
    dc.FillSolidRect(&list, 0xFFFFFF);
    const char16_t* rows[] = {u"浦发银行 600000", u"白云机场 600004", u"东风汽车 600006", u"中国国贸 600007"};
    for (int k = 0; k < 4; ++k) {
      CRect band(0, list.top + k * unit, w, list.top + (k + 1) * unit);
      dc.FillSolidRect(&band, k == 1 ? 0x5050A6 : (k % 2 ? 0xF4EEE8 : 0xFFFFFF));
      Blit(dc, u"zxicon.png", 5, band.top + (unit - icon.cy) / 2, SRCAND);
      CRect text(icon.cx * 3 / 2 + 5, band.top, w, band.bottom);
      dc.SetTextColor(k == 1 ? 0xFFFFFF : 0x000000);
      dc.DrawText(CString(rows[k]), &text, DT_SINGLELINE | DT_VCENTER);
    }
    const SIZE wm = ImageSizeOf(u"watermark.png");
    Blit(dc, u"watermark.png", (w - wm.cx) / 2, list.top + (list.Height() - wm.cy) / 2, SRCAND);
    const SIZE zoom = ImageSizeOf(u"bmp_zoombar.png");
    Blit(dc, u"bmp_zoombar.png", w - zoom.cx - 3, top.cy + 6, SRCCOPY);
    const SIZE fav = ImageSizeOf(u"btdldown.png");
    ::TransparentImage(dc, w - zoom.cx - 3 - fav.cx - 4, top.cy + 6, fav.cx, fav.cy, GetSkinImage(u"btdldown.png"), 0, 0,
                       fav.cx, fav.cy, RGB(0, 0, 0));
    const SIZE zx = ImageSizeOf(u"zx.png");
    Blit(dc, u"zx.png", w - zx.cx - 4, list.bottom - zx.cy - 4, SRCCOPY);
    DrawTopButtons(&wnd, &dc, top.cx, top.cy, TRUE, FALSE);
    DrawHomeButton(&wnd, &dc);
    DrawBottomButtons(&wnd, &dc, bottom.cy);
    Ticker(dc, w, h, bottom);
  }

  // The splash and the About screen's pictures.
  void Splash(CDC& dc, int w, int h) {
    CRect all(0, 0, w, h);
    dc.FillSolidRect(&all, 0x2019BF);
    const SIZE pic = ImageSizeOf(u"StartUp.png");
    Blit(dc, u"StartUp.png", (w - pic.cx) / 2, h / 2 - pic.cy, SRCCOPY);
    const bool big = w * h > BIG_SCREEN_PIXELS;
    CRect bar(0, 0, big ? 150 : 116, big ? 7 : 4);
    bar.OffsetRect((w - bar.Width()) / 2, h / 2 - (big ? 65 : 29));
    dc.FillSolidRect(&bar, 0xFFFFFF);
    CRect half = bar;
    half.right = half.left + bar.Width() / 3;
    dc.FillSolidRect(&half, 0x00A000);
    CRect about(0, h * 5 / 8, w, h);
    dc.FillSolidRect(&about, 0xFFFFFF);
    const SIZE wm = ImageSizeOf(u"watermark.png"), ed = ImageSizeOf(u"bmp_edition_new.png");
    Blit(dc, u"watermark.png", (w - wm.cx) / 2, about.top + 4, SRCAND);
    Blit(dc, u"bmp_edition_new.png", (w - ed.cx) / 2, about.top + 4, SRCAND);
  }

  // Draws the screen on a background of the colour; writes it to the file unless that is empty.
  void Render(const std::string& file, int w, int h, int which, std::uint32_t background = 0) {
    CWnd& wnd = Screen(w, h);
    buffer_.Resize(w, h, background);
    HDC raw = quilla::gdi::CreateSurfaceDC(&buffer_, POINT{0, 0}, {RECT{0, 0, w, h}});
    CDC dc;
    dc.Attach(raw);
    if (which == 0) Home(wnd, dc, w, h);
    if (which == 1) Form(wnd, dc, w, h);
    if (which == 2) Splash(dc, w, h);
    dc.Detach();
    quilla::gdi::ReleaseSurfaceDC(raw);
    if (file.empty()) return;
    std::error_code ec;
    fs::create_directories(ScreensDir(), ec);
    EXPECT_TRUE(quilla::gdi::WritePng(buffer_, (ScreensDir() / file).string()));
  }
  // The pixels no drawing reached: those that follow the background (the screen drawn on black
  // and again on another colour).
  std::vector<bool> Unpainted(int w, int h, int which) {
    Render("", w, h, which, 0x000000);
    const std::vector<std::uint32_t> onBlack = buffer_.pixels;
    Render("", w, h, which, 0x123456);
    std::vector<bool> bare(onBlack.size());
    for (size_t i = 0; i < bare.size(); ++i) bare[i] = onBlack[i] != buffer_.pixels[i];
    return bare;
  }
};

// Unpainted pixels in the rectangle.
int CountUnpainted(const std::vector<bool>& bare, int w, RECT r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += bare[static_cast<size_t>(y * w + x)];
  return n;
}

constexpr struct {
  int w, h;
} kScreens[] = {{240, 320}, {320, 240}, {480, 640}, {640, 480}};

TEST_F(ArtworkTest, EveryImageExistsInBothSizes) {
  const char16_t* names[] = {u"top0.png",      u"bt1px.png",      u"btbg.png",     u"btbg1px.png",  u"bt.png",
                             u"btdown.png",    u"back.png",       u"backdown.png", u"keyboard_a.png", u"keyboard_b.png",
                             u"close_a.png",   u"close_b.png",    u"btzxh.png",    u"btzxhdown.png", u"zorvWaterMark.png",
                             u"watermark.png", u"zxicon.png",     u"iconmb.png",   u"zx.png",       u"StartUp.png",
                             u"bmp_edition_new.png", u"bmp_zoombar.png", u"btdldown.png"};
  for (int big = 0; big < 2; ++big) {
    LoadFor(big ? 480 : 240, big ? 640 : 320);
    std::vector<CString> all(std::begin(names), std::end(names));
    for (int i = 1; i <= 4; ++i) {
      CString n;
      n.Format(u"bt%.2d.png", i);
      all.push_back(n);
      n.Format(u"bt%.2ddown.png", i);
      all.push_back(n);
    }
    for (int i = 1; i <= 9; ++i) {
      CString n;
      n.Format(u"%.2d.png", i);
      all.push_back(n);
      n.Format(u"%.3d.png", i);
      all.push_back(n);
    }
    for (const CString& n : all) EXPECT_NE(GetSkinImage(n), nullptr) << (big ? "BIG_" : "") << Ascii(n);
    // Bar strips are one pixel wide; the big set is twice the small one.
    EXPECT_EQ(ImageSizeOf(u"bt1px.png").cx, 1);
    EXPECT_EQ(ImageSizeOf(u"btbg1px.png").cx, 1);
    EXPECT_EQ(ImageSizeOf(u"bt1px.png").cy, ImageSizeOf(u"top0.png").cy);
    EXPECT_EQ(ImageSizeOf(u"btbg1px.png").cy, ImageSizeOf(u"btbg.png").cy);
    EXPECT_EQ(ImageSizeOf(u"top0.png").cy, big ? 48 : 24);
  }
}

// The chosen sizes keep every layout apart on all four screens.
TEST_F(ArtworkTest, LayoutsFitInBothOrientations) {
  for (const auto& screen : kScreens) {
    SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h));
    LoadFor(screen.w, screen.h);
    CWnd& wnd = Screen(screen.w, screen.h);
    const int w = screen.w, h = screen.h;
    const SIZE top = ImageSizeOf(u"top0.png"), bottom = ImageSizeOf(u"btbg.png"), home = ImageSizeOf(u"bt.png");
    PaintBars(wnd, TRUE, TRUE, top.cy, bottom.cy);
    // Home grid between the bars.
    const RECT first = IconRect(w, h, 0), last = IconRect(w, h, 8);
    EXPECT_GE(first.top, top.cy + 2);
    EXPECT_GE(first.left, 0);
    EXPECT_LE(last.bottom, h - bottom.cy);
    EXPECT_LE(last.right, w);
    // Title-bar buttons: all inside the bar, quick entry clear of the right-hand three, the
    // "Taviro" title (0 to 100) clear of quick entry on the home screen.
    const RECT quick = GetTopButtonRect(&wnd, 1), minimize = GetTopButtonRect(&wnd, 3);
    EXPECT_LE(quick.right, minimize.left);
    EXPECT_GE(quick.left, 60);
    for (int i = 0; i < 4; ++i) {
      const RECT r = GetTopButtonRect(&wnd, i);
      EXPECT_GE(r.top, 0);
      EXPECT_LE(r.bottom, top.cy);
    }
    // Bottom buttons: right of the home button, in the lower half of the bar, inside the screen.
    for (int i = 0; i < 4; ++i) {
      const RECT r = GetBottomButtonRect(&wnd, i);
      EXPECT_GE(r.left, home.cx);
      EXPECT_LE(r.right, w);
      EXPECT_GE(r.top, h - bottom.cy + bottom.cy / 2);
      EXPECT_EQ(r.bottom, h);
    }
    EXPECT_LE(ImageSizeOf(u"btdown.png").cy, bottom.cy);
    // The splash picture stands above the middle line and holds the progress bar.
    const SIZE pic = ImageSizeOf(u"StartUp.png");
    EXPECT_LE(pic.cy, h / 2);
    EXPECT_LE(pic.cx, w);
    EXPECT_GE(pic.cy, w * h > BIG_SCREEN_PIXELS ? 65 + 7 : 29 + 4);
    // The zoom bar is four square cells.
    const SIZE zoom = ImageSizeOf(u"bmp_zoombar.png");
    EXPECT_EQ(zoom.cx, 4 * zoom.cy);
  }
}

// The screens drawn from the artwork on all four screens: the bars span the width, every home
// icon is drawn, the splash covers the screen.
TEST_F(ArtworkTest, RenderScreens) {
  const char* kinds[] = {"home", "form", "splash"};
  for (const auto& screen : kScreens)
    for (int which = 0; which < 3; ++which) {
      const int w = screen.w, h = screen.h;
      SCOPED_TRACE(std::string(kinds[which]) + " " + std::to_string(w) + "x" + std::to_string(h));
      LoadFor(w, h);
      const std::vector<bool> bare = Unpainted(w, h, which);
      Render(std::string("skin_") + kinds[which] + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png", w, h,
             which);
      if (which == 2) {
        EXPECT_EQ(CountUnpainted(bare, w, {0, 0, w, h}), 0);
        continue;
      }
      const SIZE top = ImageSizeOf(u"top0.png"), bottom = ImageSizeOf(u"btbg.png");
      EXPECT_EQ(CountUnpainted(bare, w, {0, 0, w, top.cy}), 0) << "title bar";
      EXPECT_EQ(CountUnpainted(bare, w, {0, h - bottom.cy, w, h}), 0) << "bottom bar";
      if (which != 0) continue;
      for (int i = 0; i < 9; ++i) {
        const RECT r = IconRect(w, h, i);
        const int area = (r.right - r.left) * (r.bottom - r.top);
        EXPECT_LT(CountUnpainted(bare, w, r), area * 3 / 4) << "icon " << i;
      }
    }
}

}  // namespace

namespace {

TEST_F(SkinTest, ReleaseRunsACommandOnlyOverTheButtonPressed) {
  LoadTestSet();
  CWnd& wnd = Screen(240, 320);
  PaintBars(wnd, TRUE, TRUE, 24, 36);
  struct Case {
    const char* what;
    POINT down;
    POINT up;
    bool paintBetween;
    std::vector<int> posted;
    bool downPassed = true;  // the K-line chart passes only its releases
  };
  const Case cases[] = {
      {"slide from quick entry to a bottom button", {120, 10}, {70, 310}, false, {}},
      {"slide from a bottom button to the home button", {70, 310}, {10, 300}, false, {}},
      {"release over the button pressed", {70, 310}, {72, 311}, false, {ID_BOTTOMBAR_FAVOURITES}},
      {"a repaint while the pen is down", {120, 10}, {120, 10}, true, {ID_TOPBAR_QUICKENTRY}},
      {"down outside, up on a button", {60, 160}, {70, 310}, false, {}},
      {"a screen that passes no pen-down, up on a button", {0, 0}, {70, 310}, false, {ID_BOTTOMBAR_FAVOURITES}, false},
      {"and up outside", {0, 0}, {60, 160}, false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.downPassed) HitTestButtonBars(&wnd, c.down.x, c.down.y, TRUE, TRUE);
    if (c.paintBetween) PaintBars(wnd, TRUE, TRUE, 24, 36);
    HitTestButtonBars(&wnd, c.up.x, c.up.y, TRUE, FALSE);
    EXPECT_EQ(TakeCommands(), c.posted);
  }
}

}  // namespace
