// A program out of view takes no input: hiding or minimising a window moves activation and
// focus off it, keys with no window in view go nowhere, and the desktop takes the screen (and
// its taps) while no top-level window is in view.
#include "tests/platform/win/win_fixture.h"

namespace wintest {
namespace {

using HiddenInput = WinTest;

// A full-screen window with a focused child, each recording its messages in the log.
struct FocusedChild {
  std::vector<Seen> log;
  Probe top{&log}, child{&log};
  bool Create() {
    if (!top.CreatePopup(0, 0, 240, 320) || !child.CreateChild(&top, 10, 10, 50, 20, 100)) return false;
    child.SetFocus();
    return GetFocus() == child.m_hWnd;
  }
  // A key press goes through the queue; the key-downs that came out.
  int KeyDowns(UINT vk, HWND to = nullptr) {
    log.clear();
    quilla::win::InjectKey(vk, true);
    DrainMessages();
    return Count(log, WM_KEYDOWN, to);
  }
};

TEST_F(HiddenInput, LeavingTheScreenMovesFocusAndActivation) {
  struct Case {
    const char* name;
    int show;           // how the focus window's top-level window leaves the screen
    bool otherWindow;   // a second top-level window is in view below it
  };
  const Case cases[] = {
      {"hidden, nothing else", SW_HIDE, false},
      {"minimised, nothing else", SW_MINIMIZE, false},
      {"hidden over another", SW_HIDE, true},
      {"minimised over another", SW_MINIMIZE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    quilla::win::ResetForTests();
    quilla::win::InitScreen(240, 320);
    FocusedChild w;
    Probe other(&w.log);
    if (c.otherWindow) {
      ASSERT_TRUE(other.CreatePopup(0, 0, 240, 320));
    }
    ASSERT_TRUE(w.Create());
    DrainMessages();
    w.log.clear();
    Probe& top = w.top;
    Probe& child = w.child;
    std::vector<Seen>& log = w.log;

    top.ShowWindow(c.show);
    EXPECT_EQ(Count(log, WM_KILLFOCUS, child.m_hWnd), 1);
    EXPECT_NE(GetFocus(), child.m_hWnd);
    EXPECT_NE(GetActiveWindow(), top.m_hWnd);
    if (c.otherWindow) {
      EXPECT_EQ(GetActiveWindow(), other.m_hWnd);
      EXPECT_EQ(GetFocus(), other.m_hWnd);
    } else {
      EXPECT_EQ(GetActiveWindow(), nullptr);
      EXPECT_EQ(GetFocus(), nullptr);
    }

    // A key goes to the window in view, or nowhere.
    EXPECT_EQ(w.KeyDowns(VK_RETURN, child.m_hWnd) + w.KeyDowns(VK_RETURN, top.m_hWnd), 0);
    EXPECT_EQ(w.KeyDowns(VK_RETURN, other.m_hWnd), c.otherWindow ? 1 : 0);

    // Back in view, the window has its focus again.
    top.ShowWindow(SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), top.m_hWnd);
    EXPECT_EQ(GetFocus(), child.m_hWnd);
    if (other.m_hWnd) other.DestroyWindow();
  }
}

TEST_F(HiddenInput, AMinimisedWindowMadeForegroundTakesNoKeysUntilShown) {
  FocusedChild w;
  ASSERT_TRUE(w.Create());
  w.top.ShowWindow(SW_MINIMIZE);
  DrainMessages();
  // As a second copy of a program brings the first forward: foreground first, then shown.
  SetForegroundWindow(w.top.m_hWnd);
  EXPECT_EQ(w.KeyDowns('A'), 0);
  w.top.ShowWindow(SW_MAXIMIZE);
  EXPECT_EQ(GetFocus(), w.child.m_hWnd);
  EXPECT_EQ(w.KeyDowns('A', w.child.m_hWnd), 1);
}

TEST_F(HiddenInput, AFocusedChildHiddenTakesNoKeys) {
  FocusedChild w;
  ASSERT_TRUE(w.Create());
  w.child.ShowWindow(SW_HIDE);
  DrainMessages();
  EXPECT_EQ(w.KeyDowns(VK_RETURN, w.child.m_hWnd), 0);
  EXPECT_EQ(w.KeyDowns(VK_RETURN, w.top.m_hWnd), 1);  // the window in view
}

TEST_F(HiddenInput, TheDesktopShowsWhileNoWindowIsInViewAndTakesItsTaps) {
  int paints = 0;
  std::vector<POINT> taps;
  quilla::win::Desktop desktop;
  desktop.paint = [&] {
    ++paints;
    HDC dc = GetDC(nullptr);
    RECT all{0, 0, 240, 320};
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(nullptr, dc);
  };
  desktop.tap = [&](POINT p) { taps.push_back(p); };
  quilla::win::SetDesktop(desktop);
  const auto pixel = [](int x, int y) {
    const quilla::gdi::Surface& s = quilla::win::Screen();
    return s.pixels[static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x)];
  };
  constexpr std::uint32_t kBlue = 0x0000FF;

  // Before the program has a window the screen stays black.
  EXPECT_EQ(paints, 0);
  std::vector<Seen> log;
  Probe top(&log), small(&log);
  ASSERT_TRUE(top.CreatePopup(0, 0, 240, 320));
  ASSERT_TRUE(small.CreatePopup(20, 20, 40, 40));
  small.ShowWindow(SW_HIDE);
  DrainMessages();
  EXPECT_EQ(paints, 0);

  top.ShowWindow(SW_MINIMIZE);
  EXPECT_EQ(paints, 1);
  EXPECT_TRUE(quilla::win::DesktopShown());
  EXPECT_EQ(pixel(100, 200), kBlue);
  quilla::win::InjectPenDown(30, 40);
  quilla::win::InjectPenUp(30, 40);
  DrainMessages();
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0].x, 30);
  EXPECT_EQ(taps[0].y, 40);

  // A window smaller than the screen comes into view: the rest is bare again, taps there go
  // nowhere.
  small.ShowWindow(SW_SHOW);
  DrainMessages();
  EXPECT_FALSE(quilla::win::DesktopShown());
  EXPECT_EQ(pixel(100, 200), 0u);
  quilla::win::InjectPenDown(100, 200);
  quilla::win::InjectPenUp(100, 200);
  DrainMessages();
  EXPECT_EQ(taps.size(), 1u);

  small.ShowWindow(SW_HIDE);
  EXPECT_TRUE(quilla::win::DesktopShown());
  top.ShowWindow(SW_SHOW);
  DrainMessages();
  EXPECT_FALSE(quilla::win::DesktopShown());
  EXPECT_NE(pixel(100, 200), kBlue);
}

}  // namespace
}  // namespace wintest
