// The class library's wrappers: attaching handles, temporary wrappers, FillSolidRect and
// Draw3dRect.
#include "tests/platform/gdi/gdi_test_util.h"

namespace quilla::gdi::testing {
namespace {

using CdcTest = MemoryDcTest;

TEST_F(CdcTest, AttachDetachAndFromHandle) {
  CDC dc;
  EXPECT_TRUE(dc.Attach(dc_));
  EXPECT_EQ(dc.GetSafeHdc(), dc_);
  EXPECT_EQ(CDC::FromHandle(dc_), &dc);
  EXPECT_EQ(dc.Detach(), dc_);
  EXPECT_EQ(dc.m_hDC, nullptr);
  // Without a permanent wrapper a temporary one stands in, the same one each time.
  CDC* temp = CDC::FromHandle(dc_);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->m_hDC, dc_);
  EXPECT_EQ(CDC::FromHandle(dc_), temp);
  EXPECT_EQ(CDC::FromHandle(nullptr), nullptr);
}

TEST_F(CdcTest, DerivedDcReleasesItsHandleItself) {
  // The window system's DC classes derive from CDC and detach in their destructors.
  struct WindowDc : CDC {
    explicit WindowDc(Surface* s) { Attach(CreateSurfaceDC(s, POINT{0, 0}, {RECT{0, 0, 4, 4}})); }
    ~WindowDc() override { ReleaseSurfaceDC(Detach()); }
  };
  Surface s;
  s.Resize(4, 4);
  {
    WindowDc dc(&s);
    dc.FillSolidRect(0, 0, 2, 2, RGB(255, 0, 0));
  }
  EXPECT_EQ(s.pixels[0], 0x00FF0000u);
  EXPECT_EQ(s.pixels[2], 0u);
}

TEST_F(CdcTest, MemoryDcWithBitmapAndSelectReturnsWrappers) {
  CDC mem;
  ASSERT_TRUE(mem.CreateCompatibleDC(CDC::FromHandle(dc_)));
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateCompatibleBitmap(CDC::FromHandle(dc_), 6, 3));
  BITMAP bm{};
  bmp.GetBitmap(&bm);
  EXPECT_EQ(bm.bmWidth, 6);
  CBitmap* previous = mem.SelectObject(&bmp);
  ASSERT_NE(previous, nullptr);
  CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
  CPen* oldPen = mem.SelectObject(&pen);
  ASSERT_NE(oldPen, nullptr);
  EXPECT_EQ(oldPen->m_hObject, GetStockObject(BLACK_PEN));
  EXPECT_EQ(mem.SelectObject(oldPen), &pen);
  CBrush brush(RGB(0, 255, 0));
  mem.FillRect(CRect(0, 0, 6, 3), &brush);
  EXPECT_EQ(mem.GetPixel(5, 2), RGB(0, 255, 0));
  CFont* font = mem.GetCurrentFont();
  ASSERT_NE(font, nullptr);
  LOGFONT lf{};
  EXPECT_GT(font->GetLogFont(&lf), 0);
  EXPECT_EQ(lf.lfHeight, -12);
  mem.SelectObject(previous);
}

TEST_F(CdcTest, FillSolidRectLeavesTheColourAsBackground) {
  CDC* dc = CDC::FromHandle(dc_);
  dc->FillSolidRect(CRect(1, 1, 3, 2), RGB(0, 0, 0));
  EXPECT_EQ(Art(0, 0, 4, 3), "....|.##.|....");
  EXPECT_EQ(dc->GetBkColor(), RGB(0, 0, 0));
  dc->FillSolidRect(CRect(3, 3, 1, 1), RGB(0, 0, 0));  // inverted: nothing
  EXPECT_EQ(Art(0, 0, 4, 3), "....|.##.|....");
}

TEST_F(CdcTest, Draw3dRectEdges) {
  CDC* dc = CDC::FromHandle(dc_);
  const COLORREF grey = RGB(128, 128, 128);
  dc->Draw3dRect(CRect(0, 0, 5, 4), grey, RGB(0, 0, 0));
  EXPECT_EQ(Art(0, 0, 6, 5), "oooo#.|o...#.|o...#.|#####.|......");
  // Nested, one pixel inside.
  dc->Draw3dRect(1, 1, 3, 2, RGB(0, 0, 0), grey);
  EXPECT_EQ(Art(0, 0, 6, 5), "oooo#.|o##o#.|oooo#.|#####.|......");
}

}  // namespace
}  // namespace quilla::gdi::testing
