// Scroll bars: taps on the arrows, the trough and the thumb give the parent the SB_* codes.
#include "tests/platform/controls/controls_fixture.h"

namespace ctltest {
namespace {

using ScrollBarTest = ControlsTest;

struct Scroll {
  UINT message;
  UINT code;
  int pos;
  HWND bar;
};

std::vector<Scroll> Scrolls(const Form& form) {
  std::vector<Scroll> out;
  for (const Seen& s : form.seen)
    if ((s.message == WM_VSCROLL || s.message == WM_HSCROLL) && LOWORD(s.wParam) != SB_ENDSCROLL)
      out.push_back({s.message, LOWORD(s.wParam), static_cast<SHORT>(HIWORD(s.wParam)), reinterpret_cast<HWND>(s.lParam)});
  return out;
}

TEST_F(ScrollBarTest, TapsOnEachPartGiveTheirCodes) {
  CScrollBar vert, horz;
  // Vertical at the right edge (x 226..239, y 0..199), horizontal along the bottom.
  ASSERT_TRUE(vert.Create(WS_CHILD | WS_VISIBLE | SBS_VERT | SBS_RIGHTALIGN, CRect(226, 0, 240, 200), &form, 7002));
  ASSERT_TRUE(horz.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ | SBS_BOTTOMALIGN, CRect(0, 306, 200, 320), &form, 7001));
  vert.SetScrollRange(0, 100);
  horz.SetScrollRange(0, 100);
  vert.SetScrollPos(50);
  EXPECT_EQ(vert.GetScrollPos(), 50);
  int lo = -1, hi = -1;
  vert.GetScrollRange(&lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 100);
  // Vertical thumb of 14 px: trough 14..185, thumb at 14 + 50 * (172 - 14) / 100 = 93..106.
  struct Case {
    int x, y;
    UINT message, code;
    HWND bar;
  } const cases[] = {
      {232, 5, WM_VSCROLL, SB_LINEUP, vert.m_hWnd},
      {232, 195, WM_VSCROLL, SB_LINEDOWN, vert.m_hWnd},
      {232, 40, WM_VSCROLL, SB_PAGEUP, vert.m_hWnd},
      {232, 150, WM_VSCROLL, SB_PAGEDOWN, vert.m_hWnd},
      {5, 312, WM_HSCROLL, SB_LINELEFT, horz.m_hWnd},
      {195, 312, WM_HSCROLL, SB_LINERIGHT, horz.m_hWnd},
      {150, 312, WM_HSCROLL, SB_PAGERIGHT, horz.m_hWnd},
  };
  for (const Case& c : cases) {
    form.seen.clear();
    Tap(c.x, c.y);
    Pump();
    const std::vector<Scroll> got = Scrolls(form);
    ASSERT_EQ(got.size(), 1u) << c.x << "," << c.y;
    EXPECT_EQ(got[0].message, c.message);
    EXPECT_EQ(got[0].code, c.code) << c.x << "," << c.y;
    EXPECT_EQ(got[0].bar, c.bar);
  }
  // A tap on the thumb tracks and ends at its position; a drag moves the position.
  form.seen.clear();
  Tap(232, 100);
  Pump();
  std::vector<Scroll> got = Scrolls(form);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].code, SB_THUMBTRACK);
  EXPECT_EQ(got[1].code, SB_THUMBPOSITION);
  EXPECT_EQ(got[1].pos, 50);
  form.seen.clear();
  quilla::win::InjectPenDown(232, 100);
  quilla::win::InjectPenMove(232, 180);
  quilla::win::InjectPenUp(232, 180);
  Pump();
  got = Scrolls(form);
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got.back().code, SB_THUMBPOSITION);
  EXPECT_EQ(got.back().pos, 100);  // dragged to the end
  EXPECT_EQ(vert.GetScrollPos(), 50);  // the program sets the position itself
  Pump();
  Shot("scrollbar");
}

TEST_F(ScrollBarTest, HiddenOrEmptyBarsGiveNothing) {
  CScrollBar bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(226, 0, 240, 200), &form, 7002));
  bar.SetScrollRange(0, 0);
  Tap(232, 5);
  Pump();
  EXPECT_TRUE(Scrolls(form).empty());
  bar.SetScrollRange(0, 10);
  bar.ShowWindow(SW_HIDE);
  Tap(232, 5);
  Pump();
  EXPECT_TRUE(Scrolls(form).empty());
  bar.ShowWindow(SW_SHOW);
  bar.SetFocus();
  Key(VK_DOWN);
  Pump();
  ASSERT_EQ(Scrolls(form).size(), 1u);
  EXPECT_EQ(Scrolls(form)[0].code, SB_LINEDOWN);
}

}  // namespace
}  // namespace ctltest
