// Input routing, focus and capture; geometry, z-order, SetParent, rotation; visible regions and
// painting onto the screen.
#include <algorithm>

#include "tests/platform/win/win_fixture.h"

namespace wintest {
namespace {

using ScreenTest = WinTest;

void Pump() { quilla::win::PumpPending(); }

struct Tap {
  HWND hwnd;
  POINT client;
};

std::vector<Tap> Taps(const std::vector<Seen>& log) {
  std::vector<Tap> taps;
  for (const Seen& s : log)
    if (s.message == WM_LBUTTONDOWN) taps.push_back({s.hwnd, POINT{GET_X_LPARAM(s.lParam), GET_Y_LPARAM(s.lParam)}});
  return taps;
}

TEST_F(ScreenTest, TapsGoToTheTopmostEnabledWindowAndCaptureWins) {
  std::vector<Seen> log;
  Probe back(&log), front(&log), child(&log), disabledChild(&log);
  ASSERT_TRUE(back.CreatePopup(0, 0, 240, 320));
  ASSERT_TRUE(front.CreatePopup(50, 50, 100, 100));
  ASSERT_TRUE(child.CreateChild(&front, 10, 10, 20, 20, 1));
  ASSERT_TRUE(disabledChild.CreateChild(&front, 60, 60, 20, 20, 2, WS_DISABLED));
  struct Case {
    int x, y;
    HWND expected;
    POINT client;
  } const cases[] = {
      {55, 55, front.m_hWnd, {5, 5}},             // the popup above
      {49, 49, back.m_hWnd, {49, 49}},            // just outside it (half-open rectangles)
      {150, 150, back.m_hWnd, {150, 150}},        // right and bottom edges are outside
      {65, 65, child.m_hWnd, {5, 5}},             // its child
      {115, 115, front.m_hWnd, {65, 65}},         // a disabled child: the parent takes it
  };
  for (const Case& c : cases) {
    log.clear();
    quilla::win::InjectPenDown(c.x, c.y);
    quilla::win::InjectPenUp(c.x, c.y);
    Pump();
    auto taps = Taps(log);
    ASSERT_EQ(taps.size(), 1u) << c.x << "," << c.y;
    EXPECT_EQ(taps[0].hwnd, c.expected) << c.x << "," << c.y;
    EXPECT_EQ(taps[0].client.x, c.client.x);
    EXPECT_EQ(taps[0].client.y, c.client.y);
  }
  // Capture: everything goes to the capturing window, in its client coordinates.
  back.SetCapture();
  log.clear();
  quilla::win::InjectPenDown(60, 60);
  quilla::win::InjectPenMove(70, 75);
  quilla::win::InjectPenUp(70, 75);
  Pump();
  EXPECT_EQ(Count(log, WM_LBUTTONDOWN, back.m_hWnd), 1);
  EXPECT_EQ(Count(log, WM_MOUSEMOVE, back.m_hWnd), 1);
  EXPECT_EQ(Count(log, WM_LBUTTONUP, back.m_hWnd), 1);
  POINT cursor;
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, 70);
  EXPECT_EQ(cursor.y, 75);
  ReleaseCapture();
  // A move without the pen down reaches nobody.
  log.clear();
  quilla::win::InjectPenMove(10, 10);
  Pump();
  EXPECT_EQ(Count(log, WM_MOUSEMOVE), 0);
}

TEST_F(ScreenTest, AModalDialogsDisabledOwnerGetsNoTaps) {
  std::vector<Seen> log;
  Probe owner(&log);
  ASSERT_TRUE(owner.CreatePopup(0, 0, 240, 320));
  class Modal : public CDialog {
   public:
    explicit Modal(CWnd* parent) : CDialog(kPopupDialog, parent) {}
    int taps = 0;
    BOOL OnInitDialog() override {
      CDialog::OnInitDialog();
      quilla::win::InjectPenDown(230, 310);  // the owner's area only
      quilla::win::InjectPenUp(230, 310);
      quilla::win::InjectPenDown(5, 5);  // the dialog's
      quilla::win::PostToUiThread([this] { EndDialog(IDOK); });
      return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_LBUTTONDOWN) ++taps;
      return CDialog::WindowProc(message, wParam, lParam);
    }
  } modal(&owner);
  EXPECT_EQ(modal.DoModal(), IDOK);
  EXPECT_EQ(modal.taps, 1);
  EXPECT_EQ(Count(log, WM_LBUTTONDOWN), 0);
  EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST_F(ScreenTest, KeysGoToTheFocusAndATapDoesNotMoveIt) {
  std::vector<Seen> log;
  Probe form(&log), edit(&log), keyboard(&log);
  ASSERT_TRUE(form.CreatePopup(0, 0, 240, 320));
  ASSERT_TRUE(edit.CreateChild(&form, 0, 0, 100, 20, 6000));
  ASSERT_TRUE(keyboard.CreateChild(&form, 0, 200, 240, 120, 158));
  edit.SetFocus();
  EXPECT_EQ(::GetFocus(), edit.m_hWnd);
  quilla::win::InjectPenDown(10, 210);
  quilla::win::InjectPenUp(10, 210);
  keybd_event(static_cast<BYTE>(VK_BACK), 83, 0, 0);
  keybd_event(static_cast<BYTE>(VK_BACK), 83, KEYEVENTF_KEYUP, 0);
  log.clear();
  Pump();
  EXPECT_EQ(Count(log, WM_LBUTTONDOWN, keyboard.m_hWnd), 1);
  EXPECT_EQ(::GetFocus(), edit.m_hWnd);
  std::vector<UINT> keys;
  for (const Seen& s : log)
    if (s.hwnd == edit.m_hWnd && (s.message == WM_KEYDOWN || s.message == WM_CHAR || s.message == WM_KEYUP))
      keys.push_back(s.message);
  EXPECT_EQ(keys, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
  for (const Seen& s : log) {
    if (s.message == WM_CHAR) {
      EXPECT_EQ(s.wParam, static_cast<WPARAM>(u'\b'));
    }
  }
}

TEST_F(ScreenTest, TopmostChildStaysAboveLaterSiblings) {
  std::vector<Seen> log;
  Probe form(&log), ticker(&log), later(&log);
  ASSERT_TRUE(form.CreatePopup(0, 0, 240, 320));
  ASSERT_TRUE(ticker.CreateChild(&form, 0, 0, 240, 20, 248));
  ticker.SetWindowPos(&CWnd::wndTopMost, 0, 0, 240, 20, SWP_SHOWWINDOW);
  ASSERT_TRUE(later.CreateChild(&form, 0, 0, 240, 100, 5000));
  EXPECT_EQ(WindowFromPoint(POINT{5, 5}), ticker.m_hWnd);
  EXPECT_EQ(WindowFromPoint(POINT{5, 50}), later.m_hWnd);
}

TEST_F(ScreenTest, SetParentKeepsTheClientPosition) {
  Probe a, b, ticker;
  ASSERT_TRUE(a.CreatePopup(0, 0, 240, 320));
  ASSERT_TRUE(b.CreatePopup(10, 30, 200, 200));
  ASSERT_TRUE(ticker.CreateChild(&a, 5, 7, 50, 10, 248));
  ticker.SetParent(&b);
  EXPECT_TRUE(IsChild(b.m_hWnd, ticker.m_hWnd));
  CRect r;
  ticker.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(15, 37, 65, 47));
  b.ScreenToClient(&r);
  EXPECT_EQ(r, CRect(5, 7, 55, 17));
  ticker.SetParent(nullptr);
  ticker.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(5, 7, 55, 17));
  EXPECT_EQ(::GetParent(ticker.m_hWnd), nullptr);
  // Destroying the old parent leaves it alone.
  b.DestroyWindow();
  EXPECT_TRUE(IsWindow(ticker.m_hWnd));
}

TEST_F(ScreenTest, RotationResizesFullScreenWindowsThenTellsEveryTopLevelWindow) {
  std::vector<Seen> log;
  Probe full(&log), small(&log);
  ASSERT_TRUE(full.CreatePopup(0, 0, 240, 320));
  ASSERT_TRUE(small.CreatePopup(10, 10, 50, 50));
  Pump();
  log.clear();
  quilla::win::Rotate();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 240);
  CRect r;
  full.GetClientRect(&r);
  EXPECT_EQ(r, CRect(0, 0, 320, 240));
  small.GetClientRect(&r);
  EXPECT_EQ(r, CRect(0, 0, 50, 50));
  std::vector<std::pair<HWND, UINT>> sequence;
  for (const Seen& s : log)
    if (s.message == WM_SIZE || s.message == WM_SETTINGCHANGE) sequence.push_back({s.hwnd, s.message});
  const auto firstSetting = std::find_if(sequence.begin(), sequence.end(), [](auto& p) { return p.second == WM_SETTINGCHANGE; });
  EXPECT_EQ(std::count_if(sequence.begin(), firstSetting, [](auto& p) { return p.second == WM_SIZE; }), 2);
  EXPECT_EQ(std::count_if(firstSetting, sequence.end(), [](auto& p) { return p.second == WM_SETTINGCHANGE; }), 2);
  for (const Seen& s : log) {
    if (s.message == WM_SIZE && s.hwnd == full.m_hWnd) {
      EXPECT_EQ(s.lParam, MAKELPARAM(320, 240));
    }
  }
  EXPECT_EQ(quilla::win::Screen().width, 320);
}

TEST_F(ScreenTest, MinimiseHidesUntilShownAgain) {
  Probe main, other;
  ASSERT_TRUE(other.CreatePopup(0, 0, 240, 320));
  ASSERT_TRUE(main.CreatePopup(0, 0, 240, 320));
  EXPECT_EQ(WindowFromPoint(POINT{5, 5}), main.m_hWnd);
  main.ShowWindow(SW_MINIMIZE);
  EXPECT_TRUE(main.IsIconic());
  EXPECT_FALSE(main.IsWindowVisible());
  EXPECT_EQ(WindowFromPoint(POINT{5, 5}), other.m_hWnd);
  other.SetForegroundWindow();
  main.SetForegroundWindow();
  ShowWindow(main.m_hWnd, 12);
  EXPECT_FALSE(main.IsIconic());
  EXPECT_EQ(WindowFromPoint(POINT{5, 5}), main.m_hWnd);
  EXPECT_EQ(::GetForegroundWindow(), main.m_hWnd);
}

TEST_F(ScreenTest, ForegroundOnADisabledOwnerActivatesItsDialogAndKeepsTheFocus) {
  Probe main, form, edit, other;
  ASSERT_TRUE(main.CreatePopup(0, 0, 240, 320));
  ASSERT_TRUE(form.CreatePopup(0, 0, 240, 320, &main));
  ASSERT_TRUE(edit.CreateChild(&form, 0, 0, 100, 20, 6000));
  main.EnableWindow(FALSE);  // as under the form's modal loop
  edit.SetFocus();
  ASSERT_TRUE(other.CreatePopup(0, 0, 240, 320));  // another program's turn
  EXPECT_EQ(::GetForegroundWindow(), other.m_hWnd);
  main.SetForegroundWindow();
  EXPECT_EQ(::GetForegroundWindow(), form.m_hWnd);
  EXPECT_EQ(::GetFocus(), edit.m_hWnd);
  EXPECT_EQ(WindowFromPoint(POINT{150, 150}), form.m_hWnd);
}

bool RegionContains(const std::vector<RECT>& region, POINT p) {
  for (const RECT& r : region)
    if (PtInRect(&r, p)) return true;
  return false;
}

TEST_F(ScreenTest, VisibleRegionLeavesOutChildrenAndWindowsAbove) {
  Probe main, child, popup;
  ASSERT_TRUE(main.CreatePopup(0, 0, 240, 320));
  ASSERT_TRUE(child.CreateChild(&main, 0, 300, 240, 20, 248));
  ASSERT_TRUE(popup.CreatePopup(20, 20, 100, 100, &main));
  const auto region = quilla::win::VisibleRegion(main.m_hWnd);
  EXPECT_TRUE(RegionContains(region, POINT{200, 200}));
  EXPECT_FALSE(RegionContains(region, POINT{10, 310}));  // the child
  EXPECT_FALSE(RegionContains(region, POINT{50, 50}));   // the popup above
  EXPECT_TRUE(RegionContains(quilla::win::VisibleRegion(child.m_hWnd), POINT{10, 310}));
  popup.ShowWindow(SW_HIDE);
  EXPECT_TRUE(RegionContains(quilla::win::VisibleRegion(main.m_hWnd), POINT{50, 50}));
}

// Records the paint order and draws nothing itself.
class Painter : public CWnd {
 public:
  std::vector<std::string> events;
  bool handleErase = false;
  LRESULT OnErase(WPARAM, LPARAM) {
    events.push_back("erase");
    return handleErase ? TRUE : Default();
  }
  void OnPaint() {
    events.push_back("paint");
    PAINTSTRUCT ps;
    BeginPaint(m_hWnd, &ps);
    events.push_back(ps.fErase ? "paint-erase-left" : "paint-erased");
    EndPaint(m_hWnd, &ps);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Painter, CWnd)
  ON_MESSAGE(WM_ERASEBKGND, &Painter::OnErase)
  ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(ScreenTest, BeginPaintErasesFirstWhenAsked) {
  Painter p;
  ASSERT_TRUE(p.CreateEx(0, u"", u"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
  Pump();
  EXPECT_EQ(p.events, (std::vector<std::string>{"paint", "erase", "paint-erased"}));
  p.events.clear();
  p.Invalidate(FALSE);
  Pump();
  EXPECT_EQ(p.events, (std::vector<std::string>{"paint", "paint-erased"}));
  p.events.clear();
  p.Invalidate();
  p.UpdateWindow();
  EXPECT_EQ(p.events, (std::vector<std::string>{"paint", "erase", "paint-erased"}));
  p.events.clear();
  Pump();
  EXPECT_TRUE(p.events.empty());  // validated
}

class Lazy : public CWnd {
 public:
  int paints = 0;
  void OnPaint() { ++paints; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Lazy, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(ScreenTest, APaintHandlerThatNeverPaintsDoesNotSpin) {
  Lazy lazy;
  ASSERT_TRUE(lazy.CreateEx(0, u"", u"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 0));
  Pump();
  EXPECT_EQ(lazy.paints, 1);
}

TEST_F(ScreenTest, DefaultEraseFillsOnlyTheVisibleRegion) {
  auto& screen = quilla::win::Screen();
  std::fill(screen.pixels.begin(), screen.pixels.end(), 0x123456u);
  Probe dialogLike, child;
  ASSERT_TRUE(dialogLike.CreatePopup(10, 10, 100, 100));
  ASSERT_TRUE(child.CreateChild(&dialogLike, 0, 0, 20, 20, 1, 0));
  Pump();
  auto pixel = [&](int x, int y) { return screen.pixels[static_cast<size_t>(y * screen.width + x)]; };
  EXPECT_EQ(pixel(50, 50), 0xFFFFFFu);  // the dialog background
  EXPECT_EQ(pixel(5, 5), 0x123456u);    // outside: untouched
  // The parent's erase did not run over the child: the child erased its own area.
  Painter over;
  ASSERT_TRUE(over.CreateEx(0, u"", u"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 240, 320), nullptr, 0));
  over.handleErase = true;
  std::fill(screen.pixels.begin(), screen.pixels.end(), 0x123456u);
  dialogLike.Invalidate();
  Pump();
  EXPECT_EQ(pixel(50, 50), 0x123456u);  // covered by the window above
}

}  // namespace
}  // namespace wintest
