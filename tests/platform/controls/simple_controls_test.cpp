// Buttons, statics and progress bars.
#include "tests/platform/controls/controls_fixture.h"

namespace ctltest {
namespace {

using SimpleControlsTest = ControlsTest;

TEST_F(SimpleControlsTest, TapOnAButtonGivesBnClickedOnlyWhenReleasedOnIt) {
  CButton more;
  ASSERT_TRUE(more.Create(u"更多", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(100, 290, 160, 315), &form, 32776));
  struct Case {
    POINT down, up;
    int clicks;
  } const cases[] = {
      {{120, 300}, {120, 300}, 1},  // a tap
      {{120, 300}, {200, 300}, 0},  // slid off before lifting
      {{100, 290}, {159, 314}, 1},  // the corners are inside (half-open)
      {{160, 300}, {160, 300}, 0},  // the right edge is outside
  };
  for (const Case& c : cases) {
    form.seen.clear();
    quilla::win::InjectPenDown(c.down.x, c.down.y);
    quilla::win::InjectPenMove(c.up.x, c.up.y);
    quilla::win::InjectPenUp(c.up.x, c.up.y);
    Pump();
    EXPECT_EQ(form.Count(WM_COMMAND, BN_CLICKED), c.clicks) << c.down.x << "," << c.down.y;
    if (c.clicks) {
      EXPECT_EQ(LOWORD(form.seen.back().wParam), 32776);
      EXPECT_EQ(reinterpret_cast<HWND>(form.seen.back().lParam), more.m_hWnd);
    }
  }
  EXPECT_EQ(::GetCapture(), nullptr);
  Shot("button");
}

// A form that builds its buttons while painting and rebuilds them when one is clicked, as the
// page forms do.
class PaintingForm : public Form {
 public:
  ~PaintingForm() override { Clear(); }
  void Clear() {
    for (CButton* b : buttons) {
      b->DestroyWindow();
      delete b;
    }
    buttons.clear();
  }
  int clicks = 0;
  std::vector<CButton*> buttons;

 protected:
  void OnPaint() {
    CPaintDC dc(this);
    if (!buttons.empty()) return;
    for (int i = 0; i < 2; ++i) {
      auto* b = new CButton();
      b->Create(i ? u"←" : u"→", WS_CHILD | WS_VISIBLE, CRect(10 + 60 * i, 10, 60 + 60 * i, 40), this, 5095 + i);
      buttons.push_back(b);
    }
  }
  void OnButton(UINT) {
    ++clicks;
    Clear();  // the clicked button goes while its click is handled
    Invalidate();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaintingForm, Form)
ON_WM_PAINT()
ON_COMMAND_RANGE(5095, 5096, &PaintingForm::OnButton)
END_MESSAGE_MAP()

TEST_F(SimpleControlsTest, ButtonsMadeInsideAPaintWorkAndMayBeDestroyedByTheirClick) {
  PaintingForm painting;
  ASSERT_TRUE(painting.Open());
  Pump();
  ASSERT_EQ(painting.buttons.size(), 2u);
  Tap(90, 20);
  Pump();
  EXPECT_EQ(painting.clicks, 1);
  ASSERT_EQ(painting.buttons.size(), 2u);  // built again by the next paint
  Tap(30, 20);
  Pump();
  EXPECT_EQ(painting.clicks, 2);
}

TEST_F(SimpleControlsTest, TemplateControlsAreCreatedByClassName) {
  quilla::win::DialogTemplate t;
  t.id = 9144;
  t.style = WS_POPUP | WS_BORDER | DS_SETFONT;
  t.cx = 150;
  t.cy = 60;
  t.fontFace = u"System";
  t.fontPoints = 10;
  t.controls.push_back({u"msctls_progress32", u"", 1016, WS_VISIBLE | PBS_SMOOTH, 0, 4, 4, 140, 10});
  t.controls.push_back({u"BUTTON", u"取消", 265, WS_VISIBLE | WS_TABSTOP, 0, 50, 30, 50, 14});
  t.controls.push_back({u"STATIC", u"label", 1012, WS_VISIBLE, 0, 4, 46, 80, 10});
  quilla::win::RegisterDialogTemplate(t);
  CDialog dialog(9144, &form);
  ASSERT_TRUE(dialog.Create(9144, &form));
  CProgressCtrl progress;
  CDataExchange dx(&dialog, FALSE);
  DDX_Control(&dx, 1016, progress);
  ASSERT_NE(progress.m_hWnd, nullptr);
  progress.SetRange(0, 30);
  progress.SetPos(15);
  EXPECT_EQ(progress.GetPos(), 15);
  EXPECT_EQ(progress.SendMessage(WM_GETDLGCODE), 0);
  EXPECT_EQ(dialog.GetDlgItem(265)->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON, DLGC_BUTTON);
  EXPECT_EQ(dialog.GetDlgItem(1012)->SendMessage(WM_GETDLGCODE), DLGC_STATIC);
  dialog.DestroyWindow();
}

TEST_F(SimpleControlsTest, ProgressBarTakesA32BitRangeAndFillsItsShare) {
  CProgressCtrl bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | PBS_SMOOTH, CRect(20, 100, 220, 116), &form, 7050));
  bar.SetRange32(0, 200000);
  struct Case {
    int pos, expected;
  } const cases[] = {{70000, 70000}, {250000, 200000}, {-5, 0}, {100000, 100000}};
  for (const Case& c : cases) {
    bar.SetPos(c.pos);
    EXPECT_EQ(bar.GetPos(), c.expected);
  }
  int lo = -1, hi = -1;
  bar.GetRange(lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 200000);
  Pump();
  Shot("progress");
  // Half of the inside (1 .. 199) is filled.
  EXPECT_EQ(Pixel(21 + 90, 108), Rgb(RGB(0, 0, 128)));
  EXPECT_EQ(Pixel(21 + 110, 108), 0xFFFFFFu);
  // The form's own painting does not cover it.
  form.Invalidate();
  Pump();
  EXPECT_EQ(Pixel(21 + 90, 108), Rgb(RGB(0, 0, 128)));
}

// A label that answers its own colour message (reflected): transparent, no brush.
class Label : public CStatic {
 public:
  HBRUSH CtlColor(CDC* dc, UINT) {
    dc->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Label, CStatic)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

TEST_F(SimpleControlsTest, ReflectedCtlColorMakesAStaticTransparent) {
  Label label;
  CStatic plain;
  ASSERT_TRUE(label.Create(u"  ", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 30), &form, 6500));
  ASSERT_TRUE(plain.Create(u"  ", WS_CHILD | WS_VISIBLE, CRect(10, 40, 110, 60), &form, 6501));
  Pump();
  // Red on the screen under both, then both repaint: the transparent label leaves it.
  HDC screen = ::GetDC(nullptr);
  RECT under{0, 0, 240, 100};
  HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
  ::FillRect(screen, &under, red);
  ::DeleteObject(red);
  ::ReleaseDC(nullptr, screen);
  label.Invalidate();
  plain.Invalidate();
  Pump();
  EXPECT_EQ(Pixel(60, 20), 0xFF0000u);
  EXPECT_EQ(Pixel(60, 50), 0xFFFFFFu);  // the default static paints its background
  CString text;
  label.GetWindowText(text);
  EXPECT_EQ(text, CString(u"  "));
}

}  // namespace
}  // namespace ctltest
