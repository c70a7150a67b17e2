// A child handed to another window while its parent is being destroyed survives (the shared
// ticker leaves every screen this way); a window being destroyed on its own cannot move.
#include "win_fixture.h"

namespace {

using wintest::Probe;
using wintest::WinTest;

class HandsOverOnDestroy : public Probe {
 public:
  HWND child = nullptr;
  HWND heir = nullptr;
  HWND result = reinterpret_cast<HWND>(1);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_DESTROY && child) result = ::SetParent(child, heir);
    return Probe::WindowProc(message, wParam, lParam);
  }
};

TEST_F(WinTest, AChildHandedOverDuringItsParentsDestroySurvives) {
  Probe heir, ticker;
  HandsOverOnDestroy form;
  ASSERT_TRUE(heir.CreatePopup(0, 0, 240, 320));
  ASSERT_TRUE(form.CreatePopup(0, 0, 240, 320));
  ASSERT_TRUE(ticker.CreateChild(&form, 40, 280, 200, 18, 7));
  form.child = ticker.m_hWnd;
  form.heir = heir.m_hWnd;
  form.DestroyWindow();
  EXPECT_NE(form.result, nullptr);  // the old parent, as SetParent answers
  EXPECT_TRUE(::IsWindow(ticker.m_hWnd));
  EXPECT_EQ(::GetParent(ticker.m_hWnd), heir.m_hWnd);
  CRect r;
  ticker.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(40, 280, 240, 298));  // the client position is kept
  // Destroyed later with its new parent, as usual.
  heir.DestroyWindow();
  EXPECT_FALSE(::IsWindow(ticker.m_hWnd));
}

TEST_F(WinTest, AWindowBeingDestroyedCannotBeMoved) {
  Probe other;
  ASSERT_TRUE(other.CreatePopup(0, 0, 100, 100));
  HandsOverOnDestroy self;
  ASSERT_TRUE(self.CreatePopup(0, 0, 100, 100));
  self.child = self.m_hWnd;  // tries to move itself while it goes
  self.heir = other.m_hWnd;
  const HWND handle = self.m_hWnd;
  self.DestroyWindow();
  EXPECT_EQ(self.result, nullptr);
  EXPECT_FALSE(::IsWindow(handle));
}

}  // namespace
