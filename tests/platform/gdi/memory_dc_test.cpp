// The off-screen memory DC: its bitmap's size, copying out, replacing the bitmap and what its
// destructor gives back.
#include "platform/gdi/memory_dc.h"

#include "tests/platform/gdi/gdi_test_util.h"

namespace quilla::gdi::testing {
namespace {

using MemoryDcBufferTest = MemoryDcTest;

constexpr COLORREF kRed = RGB(255, 0, 0);

TEST_F(MemoryDcBufferTest, SizesThatOpenABuffer) {
  struct Case {
    int width, height;
    bool open;
  };
  const Case cases[] = {{3, 2, true}, {1, 1, true}, {0, 2, false}, {3, 0, false}, {-1, 4, false}, {5, -3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    CMemoryDC buffer(CDC::FromHandle(dc_), c.width, c.height);
    EXPECT_EQ(buffer.IsOpen(), c.open);
    EXPECT_EQ(buffer.GetSafeHdc() != nullptr, c.open);
    EXPECT_EQ(buffer.Width(), c.open ? c.width : 0);
    EXPECT_EQ(buffer.Height(), c.open ? c.height : 0);
    // A new bitmap is black; a buffer that is not open copies nothing.
    Clear(RGB(255, 255, 255));
    EXPECT_EQ(buffer.CopyTo(CDC::FromHandle(dc_), 0, 0) != FALSE, c.open);
    const RECT ink = Ink();
    EXPECT_EQ(ink.right, c.open ? c.width : 0);
    EXPECT_EQ(ink.bottom, c.open ? c.height : 0);
  }
}

TEST_F(MemoryDcBufferTest, TakesTheRectanglesSizeAndCopiesItWhole) {
  CMemoryDC buffer(CDC::FromHandle(dc_), RECT{10, 20, 13, 22});
  ASSERT_TRUE(buffer.IsOpen());
  EXPECT_EQ(buffer.Width(), 3);
  EXPECT_EQ(buffer.Height(), 2);
  buffer.FillSolidRect(0, 0, 3, 2, RGB(0, 0, 0));
  buffer.SetPixel(2, 1, kRed);
  ASSERT_TRUE(buffer.CopyTo(CDC::FromHandle(dc_), 1, 1));
  EXPECT_EQ(Art(0, 0, 5, 4), ".....|.###.|.##o.|.....");
  EXPECT_EQ(Pixel(3, 2), kRed);
}

TEST_F(MemoryDcBufferTest, CopiesAPartFromAnOffset) {
  CMemoryDC buffer(CDC::FromHandle(dc_), 4, 4);
  buffer.FillSolidRect(0, 0, 4, 4, RGB(255, 255, 255));
  buffer.FillSolidRect(2, 1, 2, 3, RGB(0, 0, 0));
  ASSERT_TRUE(buffer.CopyTo(CDC::FromHandle(dc_), 0, 0, 2, 2, 2, 2));
  EXPECT_EQ(Art(0, 0, 3, 3), "##.|##.|...");
}

TEST_F(MemoryDcBufferTest, DestructorGivesBackTheBitmapAndTheDc) {
  HDC memory = nullptr;
  HBITMAP picture = nullptr;
  {
    CMemoryDC buffer(CDC::FromHandle(dc_), 2, 2);
    memory = buffer.GetSafeHdc();
    picture = static_cast<HBITMAP>(buffer.Bitmap()->GetSafeHandle());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(::GetCurrentObject(memory, OBJ_BITMAP), picture);
  }
  BITMAP info{};
  EXPECT_EQ(::GetObject(picture, sizeof info, &info), 0);
  EXPECT_EQ(::GetPixel(memory, 0, 0), CLR_INVALID);
}

TEST_F(MemoryDcBufferTest, CreateReplacesTheBitmapAndKeepsTheDcsState) {
  CBrush brush(kRed);
  CMemoryDC buffer(CDC::FromHandle(dc_), 2, 2);
  const HDC memory = buffer.GetSafeHdc();
  buffer.SelectObject(&brush);
  buffer.SetTextColor(kRed);
  HGDIOBJ first = buffer.Bitmap()->GetSafeHandle();

  ASSERT_TRUE(buffer.Create(CDC::FromHandle(dc_), 5, 3));
  EXPECT_EQ(buffer.GetSafeHdc(), memory);
  EXPECT_EQ(buffer.Width(), 5);
  EXPECT_EQ(buffer.Height(), 3);
  EXPECT_NE(buffer.Bitmap()->GetSafeHandle(), first);
  BITMAP info{};
  EXPECT_EQ(::GetObject(first, sizeof info, &info), 0);
  EXPECT_EQ(buffer.GetTextColor(), kRed);
  EXPECT_EQ(::GetCurrentObject(memory, OBJ_BRUSH), brush.GetSafeHandle());
  EXPECT_EQ(buffer.GetPixel(4, 2), RGB(0, 0, 0));

  // A size that makes no bitmap leaves the buffer as it was.
  EXPECT_FALSE(buffer.Create(CDC::FromHandle(dc_), 0, 7));
  EXPECT_TRUE(buffer.IsOpen());
  EXPECT_EQ(buffer.Width(), 5);
  EXPECT_EQ(buffer.GetPixel(4, 2), RGB(0, 0, 0));

  buffer.Release();
  EXPECT_FALSE(buffer.IsOpen());
  EXPECT_EQ(buffer.GetSafeHdc(), nullptr);
  EXPECT_EQ(buffer.Width(), 0);
  // Open again after a release: a new DC.
  EXPECT_TRUE(buffer.Create(CDC::FromHandle(dc_), 1, 1));
  EXPECT_TRUE(buffer.IsOpen());
}

}  // namespace
}  // namespace quilla::gdi::testing
