// The owner-drawn link list (rows, icons, selection, watermark, marquee) and the transparent
// label.
#include "forms/link_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/skin.h"
#include "forms/static_ex.h"
#include "forms_fixture.h"

namespace {

using formstest::CountPixels;
using formstest::Pixel;
using formstest::Pump;
using formstest::Rgb;

// A full-screen form of one colour that records the commands its children send.
class ColourForm : public CWnd {
 public:
  explicit ColourForm(COLORREF color) : color_(color) {}
  BOOL Open() {
    return CreateEx(0, u"", u"form", WS_POPUP | WS_VISIBLE,
                    CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)), nullptr, 0);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND || message == WM_LBUTTONDOWN) ++commands;
    if (message == WM_ERASEBKGND) {
      CRect client;
      GetClientRect(&client);
      CDC::FromHandle(reinterpret_cast<HDC>(wParam))->FillSolidRect(&client, color_);
      return TRUE;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  int commands = 0;

 private:
  COLORREF color_;
};

constexpr int kListTop = 40;  // the list's place on the screen
constexpr int kListHeight = 200;

class LinkListTest : public formstest::FormsTest {
 protected:
  void SetUp() override {
    formstest::FormsTest::SetUp();
    Open(240, 320);
  }
  void Open(int width, int height) {
    formstest::SetScreen(width, height);
    ClearSkinImages();
    const bool big = width * height > BIG_SCREEN_PIXELS;
    ASSERT_TRUE(LoadSkinImages(big ? u"\\Program Files\\Quilla\\ImageBig\\" : u"\\Program Files\\Quilla\\ImageSmall\\"));
    ASSERT_TRUE(form.Open());
    // As the forms make their link lists: one column, full-row selection, the row height of a
    // square image list.
    ASSERT_TRUE(list.Create(0x5000E001, CRect(0, kListTop, width, kListTop + kListHeight), &form, 5500));
    list.SetExtendedStyle(0x60);
    list.InsertColumn(0, u"", LVCFMT_LEFT, width);
    const int row = big ? 48 : 24;
    images.Create(row, row, ILC_COLORDDB | ILC_MASK, 1, 1);
    list.SetImageList(&images, LVSIL_SMALL);
  }
  void TearDown() override {
    if (::IsWindow(list.m_hWnd)) list.DestroyWindow();
    if (::IsWindow(form.m_hWnd)) form.DestroyWindow();
    ClearSkinImages();
    formstest::FormsTest::TearDown();
  }
  void Fill(const std::vector<CString>& texts) {
    for (size_t i = 0; i < texts.size(); ++i)
      list.InsertItem(LVIF_TEXT | LVIF_IMAGE, static_cast<int>(i), texts[i], 0, 0, 0, 0);
  }
  // One selected row, as a tap leaves it.
  void Select(int row) {
    for (int i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  // Row i's band on the screen.
  CRect Band(int i) {
    POINT a{}, b{};
    list.GetItemPosition(i, &a);
    list.GetItemPosition(i + 1, &b);
    CRect client;
    list.GetClientRect(&client);
    return CRect(0, kListTop + a.y, client.Width(), kListTop + b.y);
  }
  int TextWidth(const CString& text) {
    CClientDC dc(&list);
    CRect r(0, 0, 0, 0);
    dc.DrawText(text, &r, DT_CALCRECT | DT_SINGLELINE);
    return r.Width();
  }
  void Tick() { ASSERT_TRUE(quilla::win::AdvanceClock(MARQUEE_PERIOD)); }

  ColourForm form{0x808080};
  CMyListCtrl list;
  CImageList images;
};

TEST_F(LinkListTest, ConstructedAsDescribed) {
  CMyListCtrl fresh;
  EXPECT_EQ(fresh.m_colorEven, 0xF1F1F1u);
  EXPECT_EQ(fresh.m_colorOdd, 0xCDCDCDu);
  EXPECT_EQ(fresh.m_colorSelected, 0x5050A6u);
  EXPECT_EQ(fresh.m_colorBack, 0xFFFFFFu);
  EXPECT_EQ(fresh.m_selectedRow, 0);
  EXPECT_EQ(fresh.m_marqueeRow, -1);
  EXPECT_EQ(fresh.m_iconWidth, 0);
  EXPECT_TRUE(IsRectEmpty(&fresh.m_marqueeRect));
}

TEST_F(LinkListTest, CreationReadsTheIconSize) {
  EXPECT_EQ(list.m_iconWidth, 12);
  EXPECT_EQ(list.m_iconHeight, 12);
  list.DestroyWindow();
  form.DestroyWindow();
  Open(480, 640);
  EXPECT_EQ(list.m_iconWidth, 24);
  EXPECT_EQ(list.m_iconHeight, 24);
}

TEST_F(LinkListTest, RowsAlternateWithoutSelection) {
  Fill({u"沪深行情", u"港股行情", u"基金净值"});
  Pump();
  EXPECT_EQ(list.m_selectedRow, -1);
  const int perPage = list.GetCountPerPage();
  ASSERT_GE(perPage, 3);
  // Every band to the count per page, the empty ones too; sampled at the right edge, clear of
  // the text and the watermark.
  for (int i = 0; i <= perPage; ++i) {
    const CRect band = Band(i);
    if (band.top >= kListTop + kListHeight) break;
    SCOPED_TRACE(i);
    const int y = std::min((band.top + band.bottom) / 2, kListTop + kListHeight - 1);
    EXPECT_EQ(Pixel(band.right - 2, y), Rgb(i % 2 == 0 ? 0xF1F1F1 : 0xCDCDCD));
  }
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const CRect band = Band(i);
    // The icon at x 5, centred in the band, combined with the band (SRCAND).
    const int y = band.top + (band.Height() - list.m_iconHeight) / 2;
    const CRect icon(5, y, 5 + list.m_iconWidth, y + list.m_iconHeight);
    const COLORREF bandColor = i % 2 == 0 ? 0xF1F1F1 : 0xCDCDCD;
    EXPECT_LT(CountPixels(icon, bandColor), icon.Width() * icon.Height());
    EXPECT_EQ(CountPixels(CRect(0, band.top, 5, band.bottom), bandColor), 5 * band.Height());
    // Black text right of the icon.
    const CRect text(list.m_iconWidth * 3 / 2 + 5, band.top, band.right, band.bottom);
    EXPECT_GT(CountPixels(text, 0x000000), 5);
    EXPECT_EQ(CountPixels(text, 0xFFFFFF), 0);
  }
  formstest::Shot("link_list_240x320");
}

TEST_F(LinkListTest, SelectedRowThatFitsStaysStill) {
  Fill({u"沪深行情", u"港股行情", u"基金净值"});
  Select(1);
  Pump();
  EXPECT_EQ(list.m_selectedRow, 1);
  const CRect band = Band(1);
  EXPECT_EQ(Pixel(band.right - 2, (band.top + band.bottom) / 2), Rgb(0x5050A6));
  const CRect text(list.m_iconWidth * 3 / 2 + 5, band.top, band.right, band.bottom);
  EXPECT_GT(CountPixels(text, 0xFFFFFF), 5);
  EXPECT_EQ(CountPixels(text, 0x000000), 0);
  // The marquee timer runs but draws nothing while the text fits: a mark put on the list's
  // surface stays.
  {
    CClientDC dc(&list);
    dc.FillSolidRect(CRect(100, 0, 110, 10), 0x123456);
  }
  for (int i = 0; i < 10; ++i) Tick();
  EXPECT_EQ(CountPixels(CRect(100, kListTop, 110, kListTop + 10), 0x123456), 100);
  EXPECT_EQ(list.m_marqueeRect.left, 0);
  EXPECT_EQ(list.m_marqueeRect.right, TextWidth(u"港股行情") + MARQUEE_TAIL);
  EXPECT_EQ(list.m_marqueeRow, -1);
  formstest::Shot("link_list_selected_240x320");
}

// The long text moves 5 pixels a tick; once it and its tail have gone, it comes back in from
// the right edge of the screen.
TEST_F(LinkListTest, MarqueeScrollsALongSelectedText) {
  for (const auto& size : {std::pair{240, 320}, std::pair{480, 640}}) {
    SCOPED_TRACE(size.first);
    if (size.first != 240) {
      list.DestroyWindow();
      form.DestroyWindow();
      Open(size.first, size.second);
    }
    const CString longText = u"上证综合指数今日收于三千一百点，成交额较昨日放大百分之二十";
    Fill({u"短行", longText});
    const int width = TextWidth(longText);
    ASSERT_GT(width + list.m_iconWidth * 3 / 2 + 5, size.first);
    Select(1);
    Pump();
    int left = 0;
    int right = width + MARQUEE_TAIL;
    bool cameBack = false;
    const int ticks = (width + MARQUEE_TAIL) / MARQUEE_STEP + 5;
    const CRect band = Band(1);
    const CRect iconPlace(0, band.top, 5 + list.m_iconWidth, band.bottom);
    for (int i = 0; i < ticks; ++i) {
      const bool wrap = right < 1;
      if (wrap) {
        const int shift = size.first + (right - left);
        left += shift;
        right += shift;
        cameBack = true;
      }
      left -= MARQUEE_STEP;
      right -= MARQUEE_STEP;
      Tick();
      ASSERT_EQ(list.m_marqueeRect.left, left) << "tick " << i;
      ASSERT_EQ(list.m_marqueeRect.right, right) << "tick " << i;
      ASSERT_EQ(list.m_marqueeRow, 1);
      if (i == 3) {
        // Moved left: the icon starts left of x 5.
        EXPECT_LT(CountPixels(CRect(0, band.top, 5, band.bottom), 0x5050A6), 5 * band.Height());
        formstest::Shot("link_list_marquee_" + std::to_string(size.first) + "x" + std::to_string(size.second));
      }
      if (wrap) {
        // Back at the right edge: the row's start is empty.
        EXPECT_EQ(CountPixels(iconPlace, 0x5050A6), iconPlace.Width() * iconPlace.Height());
      }
    }
    EXPECT_TRUE(cameBack);
    list.DeleteAllItems();
  }
}

TEST_F(LinkListTest, MarqueeRestartsOnAnotherRowAndOnRepaint) {
  const CString longA = u"深证成份指数今日收于一万点，创业板指数同步走高，两市成交活跃";
  const CString longB = u"香港恒生指数午后回落，国企指数跌幅收窄，南向资金净流入扩大";
  Fill({longA, longB});
  Select(0);
  Pump();
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(list.m_marqueeRect.left, -15);
  Select(1);
  Tick();
  EXPECT_EQ(list.m_marqueeRow, 1);
  EXPECT_EQ(list.m_marqueeRect.left, -5);
  EXPECT_EQ(list.m_marqueeRect.right, TextWidth(longB) + MARQUEE_TAIL - 5);
  Tick();
  // A repaint puts the text back at its place; the next tick moves it on from there.
  list.Invalidate();
  Pump();
  EXPECT_EQ(list.m_marqueeRect.left, 0);
  Tick();
  EXPECT_EQ(list.m_marqueeRect.left, -5);
}

TEST_F(LinkListTest, NoSelectionNoMarquee) {
  Fill({u"上证综合指数今日收于三千一百点，成交额较昨日放大百分之二十"});
  Pump();
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_EQ(list.m_selectedRow, -1);
  EXPECT_EQ(list.m_marqueeRow, -1);
  EXPECT_EQ(list.m_marqueeRect.left, 0);
}

TEST_F(LinkListTest, EmptyListShowsBandsAndWatermark) {
  Pump();
  const CRect band = Band(0);
  EXPECT_EQ(Pixel(band.right - 2, (band.top + band.bottom) / 2), Rgb(0xF1F1F1));
  // The watermark in the middle leaves something that is not a band colour.
  CRect client;
  list.GetClientRect(&client);
  const CRect middle(client.Width() / 2 - 20, kListTop + client.Height() / 2 - 10, client.Width() / 2 + 20,
                     kListTop + client.Height() / 2 + 10);
  EXPECT_LT(CountPixels(middle, 0xF1F1F1) + CountPixels(middle, 0xCDCDCD), middle.Width() * middle.Height());
}

// ---- The label -------------------------------------------------------------------------------

TEST_F(LinkListTest, LabelShowsTheFormBehindItsLetters) {
  list.DestroyWindow();
  form.DestroyWindow();
  struct Case {
    const char* name;
    bool transparent;
  } cases[] = {{"plain static", false}, {"CStaticEx", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColourForm blue(0x996633);
    ASSERT_TRUE(blue.Open());
    Pump();  // the form's background is on the screen before the label comes
    CStatic plain;
    CStaticEx label;
    CStatic& use = c.transparent ? label : plain;
    const CRect place(10, 100, 150, 120);
    ASSERT_TRUE(use.Create(u"股票代码", WS_CHILD | WS_VISIBLE, place, &blue, 6500));
    Pump();
    EXPECT_GT(CountPixels(place, 0x000000), 5);  // the letters
    if (c.transparent) {
      EXPECT_GT(CountPixels(place, 0x996633), place.Width() * place.Height() / 2);
      EXPECT_EQ(CountPixels(place, 0xFFFFFF), 0);
      formstest::Shot("label_240x320");
    } else {
      EXPECT_GT(CountPixels(place, 0xFFFFFF), place.Width() * place.Height() / 2);
    }
    use.DestroyWindow();
    blue.DestroyWindow();
  }
}

TEST_F(LinkListTest, LabelIgnoresTaps) {
  list.DestroyWindow();
  form.DestroyWindow();
  ColourForm blue(0x996633);
  ASSERT_TRUE(blue.Open());
  CStaticEx label;
  // As the forms make them: WS_CHILD | WS_TABSTOP | style 4; shown here to be tapped.
  ASSERT_TRUE(label.Create(u"密码", 0x40010004 | WS_VISIBLE, CRect(10, 100, 150, 120), &blue, 6501));
  Pump();
  const HWND focus = ::GetFocus();
  quilla::win::InjectPenDown(20, 110);
  quilla::win::InjectPenUp(20, 110);
  Pump();
  EXPECT_EQ(blue.commands, 0);
  EXPECT_EQ(::GetFocus(), focus);
  // The reflected colour message: transparent, the null brush.
  CClientDC dc(&label);
  EXPECT_EQ(label.CtlColor(&dc, CTLCOLOR_STATIC), static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)));
  EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
  CString text;
  label.GetWindowText(text);
  EXPECT_EQ(text, CString(u"密码"));
}

}  // namespace
