// The image form: the data text decoded to PNG bytes, the temporary file and the picture it
// gives (good, corrupt, cut short, over the loader's caps, a folder that cannot take the file),
// the scroll layout at both screen sizes, the scroll codes, keys and drags, the turn of the
// screen, and the picture on screen.
#include "forms/image_form.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/tilde_codec.h"
#include "custom_form_fixture.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/paths.h"

namespace {

namespace fs = std::filesystem;
using formtest::U;

constexpr COLORREF kInk = RGB(200, 30, 40);
constexpr COLORREF kCorner = RGB(20, 150, 60);

// The PNG bytes of a picture of w x h in kInk with a kCorner square of 10 at its top-left.
std::vector<unsigned char> PngBytes(int w, int h, const fs::path& scratch) {
  quilla::gdi::Surface surface;
  surface.Resize(w, h, formstest::Rgb(kInk));
  for (int y = 0; y < std::min(h, 10); ++y)
    for (int x = 0; x < std::min(w, 10); ++x)
      surface.pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = formstest::Rgb(kCorner);
  const fs::path file = scratch / "picture.png";
  EXPECT_TRUE(quilla::gdi::WritePng(surface, file.string()));
  std::ifstream in(file, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The data text of a picture page: the "~" text of the bytes without its "~".
CUtf8String DataText(const std::vector<unsigned char>& bytes) {
  std::vector<char> out(((bytes.size() + 2) / 3 + 1) * 4 + 1);
  TildeEncodeBytes(out.data(), bytes.data(), static_cast<int>(bytes.size()));
  return CUtf8String(out.data() + 1);
}

TEST(ImageRulesTest, DataTextDecodesToTheBytesExactly) {
  for (int n = 0; n < 8; ++n) {
    std::vector<unsigned char> bytes;
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<unsigned char>(0x89 + 37 * i));
    EXPECT_EQ(imageform::DecodeImageData(DataText(bytes)), bytes) << n;
  }
  EXPECT_TRUE(imageform::DecodeImageData(CUtf8String()).empty());
  EXPECT_TRUE(imageform::DecodeImageData(CUtf8String("Z")).empty());  // no alphabet of that marker
}

TEST(ImageRulesTest, TheTemporaryFileTakesOneSeparator) {
  struct Case {
    const char16_t* folder;
    const char16_t* path;
  } cases[] = {
      {u"\\Program Files\\Quilla\\ImageSmall\\", u"\\Program Files\\Quilla\\ImageSmall\\TempImage.png"},
      {u"\\Program Files\\Quilla\\ImageSmall", u"\\Program Files\\Quilla\\ImageSmall\\TempImage.png"},
      {u"\\Program Files\\Quilla\\ImageBig//", u"\\Program Files\\Quilla\\ImageBig\\TempImage.png"},
      {u"", u"\\TempImage.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(formtest::Utf8(imageform::TempImagePath(c.folder)), formtest::Utf8(c.path));
}

class ImageLoadTest : public formstest::FormsTest {
 protected:
  fs::path Folder() const { return root_ / "Program Files" / "Quilla" / "ImageSmall"; }
  bool TempFileExists() const { return fs::exists(Folder() / "TempImage.png"); }
};

TEST_F(ImageLoadTest, DecodeWriteLoadAndRemove) {
  const std::vector<unsigned char> good = PngBytes(30, 20, root_);
  std::vector<unsigned char> corrupt = good;
  for (size_t i = 40; i < corrupt.size(); i += 7) corrupt[i] = static_cast<unsigned char>(corrupt[i] ^ 0x5A);
  const std::vector<unsigned char> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  const std::vector<unsigned char> wide = PngBytes(9000, 1, root_);       // wider than the loader takes
  const std::vector<unsigned char> many = PngBytes(2100, 2100, root_);    // more pixels than it takes
  struct Case {
    const char* name;
    const std::vector<unsigned char>* bytes;
    imageform::LoadResult result;
    int width;
  } cases[] = {
      {"good", &good, imageform::LoadResult::Loaded, 30},
      {"corrupt", &corrupt, imageform::LoadResult::NotAPicture, 0},
      {"cut short", &cut, imageform::LoadResult::NotAPicture, 0},
      {"too wide", &wide, imageform::LoadResult::NotAPicture, 0},
      {"too many pixels", &many, imageform::LoadResult::NotAPicture, 0},
  };
  std::vector<unsigned char> empty;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HBITMAP picture = reinterpret_cast<HBITMAP>(1);
    const std::vector<unsigned char> decoded = imageform::DecodeImageData(DataText(*c.bytes));
    EXPECT_EQ(imageform::LoadPicture(theApp.m_strImageFolder, decoded, &picture), c.result);
    EXPECT_FALSE(TempFileExists());
    BITMAP bm{};
    if (picture != nullptr) GetObject(picture, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, c.width);
    if (picture != nullptr) DeleteObject(picture);
  }
  // Nothing decoded: an empty file, no picture.
  HBITMAP picture = nullptr;
  EXPECT_EQ(imageform::LoadPicture(theApp.m_strImageFolder, empty, &picture), imageform::LoadResult::NotAPicture);
  EXPECT_FALSE(TempFileExists());
  // A folder that cannot take the file: nothing is written anywhere.
  EXPECT_EQ(imageform::LoadPicture(u"\\Program Files\\Quilla\\Missing\\", good, &picture),
            imageform::LoadResult::CannotCreate);
  EXPECT_EQ(picture, nullptr);
  EXPECT_FALSE(fs::exists(root_ / "Program Files" / "Quilla" / "Missing"));
}

// ---- Scroll arithmetic ----------------------------------------------------------------------

TEST(ImageRulesTest, ScrollLayoutAtBothSizes) {
  struct Case {
    imageform::Metrics m;
    bool horizontal;
    int hMax;
    RECT hBar;
    bool vertical;
    int vMax;
    RECT vBar;
    RECT view;
  } cases[] = {
      // QVGA, bars 24 / 36, button bar 20: the room between the bars is 240 high.
      {{240, 320, 24, 36, 20, 200, 150}, false, 0, {}, false, 0, {}, {0, 24, 240, 264}},
      {{240, 320, 24, 36, 20, 600, 200}, true, 380, {0, 244, 218, 264}, false, 0, {}, {0, 24, 240, 244}},
      {{240, 320, 24, 36, 20, 200, 500}, false, 0, {}, true, 280, {220, 24, 240, 244}, {0, 24, 220, 264}},
      {{240, 320, 24, 36, 20, 600, 760}, true, 380, {0, 244, 218, 264}, true, 540, {220, 24, 240, 244},
       {0, 24, 220, 244}},
      // Without actions there is no button bar: the view reaches the bottom bar.
      {{240, 320, 24, 36, 0, 200, 270}, false, 0, {}, true, 30, {220, 24, 240, 264}, {0, 24, 220, 284}},
      {{240, 320, 24, 36, 0, 200, 260}, false, 0, {}, false, 0, {}, {0, 24, 240, 284}},
      // VGA, bars 48 / 72, button bar 42: the room is 478 high.
      {{480, 640, 48, 72, 42, 600, 760}, true, 140, {0, 506, 458, 526}, true, 302, {460, 48, 480, 506},
       {0, 48, 460, 506}},
      {{480, 640, 48, 72, 42, 400, 300}, false, 0, {}, false, 0, {}, {0, 48, 480, 526}},
      // QVGA landscape.
      {{320, 240, 24, 36, 20, 600, 760}, true, 300, {0, 164, 298, 184}, true, 620, {300, 24, 320, 164},
       {0, 24, 300, 164}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.m.clientWidth) + " " + std::to_string(c.m.pictureWidth) + "x" +
                 std::to_string(c.m.pictureHeight));
    const imageform::ScrollLayout s = imageform::LayoutScroll(c.m);
    EXPECT_EQ(s.horizontal, c.horizontal);
    EXPECT_EQ(s.vertical, c.vertical);
    if (c.horizontal) {
      EXPECT_EQ(s.hMax, c.hMax);
      EXPECT_TRUE(EqualRect(&s.hBar, &c.hBar)) << s.hBar.left << "," << s.hBar.top << "," << s.hBar.right << ","
                                               << s.hBar.bottom;
    }
    if (c.vertical) {
      EXPECT_EQ(s.vMax, c.vMax);
      EXPECT_TRUE(EqualRect(&s.vBar, &c.vBar)) << s.vBar.left << "," << s.vBar.top << "," << s.vBar.right << ","
                                               << s.vBar.bottom;
    }
    const RECT view = imageform::ViewRect(c.m, s.horizontal, s.vertical);
    EXPECT_TRUE(EqualRect(&view, &c.view)) << view.right << "," << view.bottom;
    // At the end of each range the view shows the picture's far edge (or 20 pixels past it).
    if (s.horizontal) {
      EXPECT_GE(s.hMax + (view.right - view.left), c.m.pictureWidth);
    }
    if (s.vertical) {
      EXPECT_GE(s.vMax + (view.bottom - view.top), c.m.pictureHeight);
    }
  }
}

TEST(ImageRulesTest, PictureOriginCodesAndDrags) {
  struct Origin {
    int vw, vh, pw, ph, h, v;
    POINT origin;
  } origins[] = {
      {240, 240, 200, 150, 0, 0, {20, 45}},     // smaller both ways: centred
      {240, 220, 600, 200, 37, 0, {-37, 0}},   // wider only: from the left edge at the position
      {220, 240, 200, 500, 0, 12, {0, -12}},
      {240, 240, 240, 100, 0, 0, {0, 0}},      // as wide as the view: not centred
  };
  for (const auto& o : origins) {
    const POINT p = imageform::PictureOrigin(o.vw, o.vh, o.pw, o.ph, o.h, o.v);
    EXPECT_EQ(p.x, o.origin.x);
    EXPECT_EQ(p.y, o.origin.y);
  }
  struct Code {
    UINT code;
    int thumb, pos, next;
  } codes[] = {
      {SB_LINEDOWN, 0, 5, 6},   {SB_PAGEDOWN, 0, 5, 6},        {SB_LINEDOWN, 0, 380, 380},
      {SB_LINEUP, 0, 5, 4},     {SB_PAGEUP, 0, 0, 0},          {SB_THUMBPOSITION, 120, 5, 120},
      {SB_THUMBPOSITION, 999, 5, 380}, {SB_THUMBPOSITION, -3, 5, 5}, {SB_THUMBTRACK, 120, 5, 5},
  };
  for (const auto& c : codes) EXPECT_EQ(imageform::ScrollPosition(c.code, c.thumb, c.pos, 0, 380), c.next) << c.code;
  struct Drag {
    int dx, dy;
    POINT move;
  } drags[] = {{-30, 10, {-30, 0}}, {5, -20, {0, -20}}, {7, 7, {7, 0}}, {-7, 7, {-7, 0}}, {0, 0, {0, 0}}};
  for (const auto& d : drags) {
    const POINT m = imageform::DragMovement(d.dx, d.dy);
    EXPECT_EQ(m.x, d.move.x);
    EXPECT_EQ(m.y, d.move.y);
  }
}

// ---- The form -------------------------------------------------------------------------------

class ImageFormTest : public formtest::PageFormWindowTest<CImageForm, IDD_IMAGE_FORM> {
 protected:
  CDataPage* PicturePage(int w, int h, int actions = 2) {
    auto* page = new CDataPage(U("MarketPicture"));
    page->title = U("行情走势图");
    page->pageType = 18;
    page->data = DataText(PngBytes(w, h, root_));
    if (actions > 0) page->AddAction(U("NewsDetail"), U("快讯"));
    if (actions > 1) page->AddAction(U("info_main"), U("资讯"));
    return page;
  }
  fs::path TempFile() const { return root_ / "Program Files" / "Quilla" / "ImageSmall" / "TempImage.png"; }
};

// The bar commands of the generic page form.
TEST_F(ImageFormTest, BarCommands) {
  Open(PicturePage(10, 10));
  EXPECT_EQ(NavAction(ID_BOTTOMBAR_FAVOURITES), "自选股 T _SA");
  EXPECT_EQ(NavAction(ID_BOTTOMBAR_QUOTES), "行情 _DefaultPage T");
  EXPECT_EQ(NavAction(ID_BOTTOMBAR_TRADING), "在线交易 _STATIONCODE _ACOUNT1 PWD KV");
  EXPECT_EQ(NavAction(ID_BOTTOMBAR_MARKET), "沪深A T TA TB PG");
}

TEST_F(ImageFormTest, ASmallPictureIsCentredWithoutBars) {
  Open(PicturePage(200, 150));
  EXPECT_EQ(form_->m_pictureWidth, 200);
  EXPECT_FALSE(form_->HasHorizontalBar());
  EXPECT_FALSE(form_->HasVerticalBar());
  EXPECT_FALSE(fs::exists(TempFile()));
  // The view is 240 x 240 from y 24: the picture at (20, 24 + 45), white around it.
  EXPECT_EQ(formstest::Pixel(20, 69), formstest::Rgb(kCorner));
  EXPECT_EQ(formstest::Pixel(19, 69), formstest::Rgb(RGB(255, 255, 255)));
  EXPECT_EQ(formstest::Pixel(219, 218), formstest::Rgb(kInk));
  EXPECT_EQ(formstest::Pixel(220, 218), formstest::Rgb(RGB(255, 255, 255)));
  EXPECT_EQ(form_->m_buttonBarHeight, 20);
  EXPECT_EQ(form_->m_actionButtonCount, 2);
  formstest::Shot("image_form_small_240x320");
}

TEST_F(ImageFormTest, AWidePictureScrollsByBarKeysAndDrags) {
  Open(PicturePage(600, 200));
  ASSERT_TRUE(form_->HasHorizontalBar());
  EXPECT_FALSE(form_->HasVerticalBar());
  int minPos = -1, maxPos = -1;
  form_->m_hBar.GetScrollRange(&minPos, &maxPos);
  EXPECT_EQ(minPos, 0);
  EXPECT_EQ(maxPos, 380);
  // Drawn from the left edge, not centred.
  EXPECT_EQ(formstest::Pixel(0, 24), formstest::Rgb(kCorner));

  Key(VK_RIGHT);
  EXPECT_EQ(form_->m_hPos, 1);
  Key(VK_LEFT);
  Key(VK_LEFT);
  EXPECT_EQ(form_->m_hPos, 0);
  Key(VK_DOWN);  // no vertical bar
  EXPECT_EQ(form_->m_vPos, 0);

  // 30 pixels left and 10 down pans 30 pixels horizontally only.
  Drag(150, 150, 120, 160);
  EXPECT_EQ(form_->m_hPos, 30);
  EXPECT_EQ(form_->m_hBar.GetScrollPos(), 30);
  EXPECT_EQ(formstest::Pixel(0, 24), formstest::Rgb(kInk));

  form_->SendMessage(WM_HSCROLL, MAKELONG(SB_THUMBPOSITION, 999), reinterpret_cast<LPARAM>(form_->m_hBar.m_hWnd));
  EXPECT_EQ(form_->m_hPos, 380);
  Key(VK_RIGHT);  // at the maximum nothing moves
  EXPECT_EQ(form_->m_hPos, 380);
  form_->SendMessage(WM_HSCROLL, MAKELONG(SB_LINEUP, 0), reinterpret_cast<LPARAM>(form_->m_hBar.m_hWnd));
  EXPECT_EQ(form_->m_hPos, 379);
  // Past the picture's right edge the view is white.
  EXPECT_EQ(formstest::Pixel(239, 100), formstest::Rgb(RGB(255, 255, 255)));
  EXPECT_EQ(formstest::Pixel(200, 100), formstest::Rgb(kInk));
  for (int i = 0; i < 3; ++i) Drag(50, 150, 200, 150);  // never below the range
  EXPECT_EQ(form_->m_hPos, 0);
}

TEST_F(ImageFormTest, APageWithoutActionsHasNoButtonBar) {
  Open(PicturePage(200, 270, 0));
  EXPECT_EQ(form_->m_buttonBarHeight, 0);
  EXPECT_EQ(form_->m_actionButtonCount, 0);
  ASSERT_TRUE(form_->HasVerticalBar());
  int minPos = 0, maxPos = 0;
  form_->m_vBar.GetScrollRange(&minPos, &maxPos);
  EXPECT_EQ(maxPos, 270 - 260 + 20);
  Key(VK_DOWN);
  EXPECT_EQ(form_->m_vPos, 1);
  // The view reaches the bottom bar.
  EXPECT_EQ(formstest::Pixel(100, 283), formstest::Rgb(kInk));
}

TEST_F(ImageFormTest, NoPictureForBadDataAndAMessageForAFolderWithoutRoom) {
  auto* corrupt = new CDataPage(U("MarketPicture"));
  corrupt->pageType = 18;
  corrupt->data = U("AAAAAAAAAAAAAAAAAAAAAAAA");
  Open(corrupt);
  EXPECT_EQ(form_->m_picture.GetSafeHandle(), nullptr);
  EXPECT_FALSE(form_->HasHorizontalBar());
  EXPECT_FALSE(form_->HasVerticalBar());
  EXPECT_FALSE(fs::exists(TempFile()));
  form_->DestroyWindow();

  theApp.m_strImageFolder = u"\\Program Files\\Quilla\\Missing\\";
  quilla::win::SetPendingMessageBoxAnswer(IDOK);
  testing::internal::CaptureStdout();
  Open(PicturePage(200, 150));
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("message-box \"打开文件错误！\""), std::string::npos) << log;
  EXPECT_EQ(form_->m_picture.GetSafeHandle(), nullptr);
}

TEST_F(ImageFormTest, TurningTheScreenPlacesTheBarsAgain) {
  // 300 x 200: wider than the portrait screen, higher than the 160 between the landscape bars.
  Open(PicturePage(300, 200));
  ASSERT_TRUE(form_->HasHorizontalBar());
  ASSERT_FALSE(form_->HasVerticalBar());
  Key(VK_RIGHT);
  ASSERT_EQ(form_->m_hPos, 1);
  quilla::win::Rotate();
  formstest::Pump();
  EXPECT_EQ(form_->m_screenWidth, 320);
  EXPECT_FALSE(form_->HasHorizontalBar());
  ASSERT_TRUE(form_->HasVerticalBar());
  EXPECT_EQ(form_->m_hPos, 0);
  EXPECT_EQ(form_->m_vPos, 0);
  CRect rect;
  form_->m_vBar.GetWindowRect(&rect);
  EXPECT_EQ(rect.left, 300);
  EXPECT_EQ(rect.bottom, 240 - 20 - 36 - 20);
  int minPos = 0, maxPos = 0;
  form_->m_vBar.GetScrollRange(&minPos, &maxPos);
  EXPECT_EQ(maxPos, 200 - 160 + 20);
  ASSERT_GT(form_->m_actionButtonCount, 0);
  form_->m_actionButtons[0]->GetWindowRect(&rect);
  EXPECT_EQ(rect.bottom, 240 - 36);
  Key(VK_RIGHT);  // no horizontal bar any more
  EXPECT_EQ(form_->m_hPos, 0);
  formstest::Shot("image_form_320x240");
  quilla::win::Rotate();
  formstest::Pump();
  EXPECT_TRUE(form_->HasHorizontalBar());
  EXPECT_FALSE(form_->HasVerticalBar());
  form_->m_hBar.GetScrollRange(&minPos, &maxPos);
  EXPECT_EQ(maxPos, 300 - 240 + 20);
}

// The picture larger than the screen at both sizes, scrolled to its far corner.
class ImageScreenTest : public ImageFormTest, public testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(ImageScreenTest, ALargePictureScrollsToItsFarCorner) {
  const auto [w, h] = GetParam();
  Screen(w, h);
  PushHistoryUrl(U("info_main"));
  Open(PicturePage(600, 760));
  ASSERT_TRUE(form_->HasHorizontalBar());
  ASSERT_TRUE(form_->HasVerticalBar());
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  formstest::Shot("image_form_" + size);
  EXPECT_EQ(formstest::Pixel(0, form_->m_titleBarHeight), formstest::Rgb(kCorner));
  form_->SendMessage(WM_HSCROLL, MAKELONG(SB_THUMBPOSITION, 9999), reinterpret_cast<LPARAM>(form_->m_hBar.m_hWnd));
  form_->SendMessage(WM_VSCROLL, MAKELONG(SB_THUMBPOSITION, 9999), reinterpret_cast<LPARAM>(form_->m_vBar.m_hWnd));
  formstest::Pump();
  formstest::Shot("image_form_end_" + size);
  const RECT view = imageform::ViewRect(
      imageform::Metrics{w, h, form_->m_titleBarHeight, form_->m_bottomBarHeight, form_->m_buttonBarHeight, 600, 760},
      true, true);
  // The picture's last pixel sits at the view's bottom-right corner.
  EXPECT_EQ(formstest::Pixel(view.right - 1, view.bottom - 1), formstest::Rgb(kInk));
  EXPECT_EQ(form_->m_hPos + (view.right - view.left), 600);
  EXPECT_EQ(form_->m_vPos + (view.bottom - view.top), 760);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ImageScreenTest, testing::Values(std::pair{240, 320}, std::pair{480, 640}));

}  // namespace
