// The K-line chart form on a device of its own: how it opens on the demo's page, the keys, the
// taps on the chart, the zoom bar, the indicator pane and the favourites button, the link list,
// a chart without bars, and a turn of the screen.
#include "charts/kline_form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "charts/indicators/indicator.h"
#include "custom_form_fixture.h"
#include "forms/link_list.h"
#include "platform/win/host.h"
#include "shell/http_wait_form.h"
#include "tools/klinegen/kline_walk.h"
#include "tools/minutegen/market.h"

namespace {

using formtest::CustomFormTest;

class KLineFormTest : public CustomFormTest {
 protected:
  void TearDown() override {
    if (form_ && form_->m_hWnd != nullptr) form_->DestroyWindow();
    form_.reset();
    page_.reset();
    g_barWidth = 2;
    CustomFormTest::TearDown();
  }
  // The demo's page of the security (0: the first with a link row, 1: the second).
  static CPage* DemoPage(int security) {
    const klinegen::Security& s = market::KLineSecurities()[static_cast<size_t>(security)];
    const std::string file = klinegen::PageFile(s, market::KLineBars(s));
    return ReadWaitReply(CUtf8String(file.c_str()));
  }
  // Opens the page in a modeless form on a screen of the size. Without a page manager an action
  // only closes the form, so that the action it built can be read.
  void Open(CPage* page, int width = 240, int height = 320) {
    Screen(width, height);
    page_.reset(page);
    ASSERT_NE(page, nullptr);
    form_ = std::make_unique<CHCustomForm>();
    form_->m_pPage = page;
    ASSERT_TRUE(form_->Create(105));
    formstest::Pump();
  }
  void Key(UINT vk) {
    quilla::win::InjectKey(vk, true);
    quilla::win::InjectKey(vk, false);
    formstest::Pump();
  }
  void Tap(int x, int y) {
    quilla::win::InjectPenDown(x, y);
    quilla::win::InjectPenUp(x, y);
    formstest::Pump();
  }
  CKLineChart& Chart() { return form_->m_chart; }
  // A window point of the chart zone at bar i, halfway down the volume pane (below the box).
  POINT AtBar(int i) {
    const CKLineChart& c = Chart();
    return {c.BarX(i) + 1, c.metrics.titleBarHeight + c.volumePane.top + c.volumePane.height / 2};
  }
  std::unique_ptr<CHCustomForm> form_;
  std::unique_ptr<CPage> page_;
};

TEST_F(KLineFormTest, OpensOnTheNewestBars) {
  for (const auto& size : {std::pair{240, 320}, std::pair{480, 640}}) {
    SCOPED_TRACE(size.first);
    Open(DemoPage(0), size.first, size.second);
    const CKLineChart& c = Chart();
    EXPECT_EQ(c.BarCount(), 242);
    EXPECT_STREQ(c.code.GetString(), market::KLineSecurities()[0].code);
    EXPECT_STREQ(c.name.GetString(), market::KLineSecurities()[0].name);
    EXPECT_EQ(c.cursor, 241);
    EXPECT_EQ(c.warmUp, 20);
    EXPECT_EQ(c.firstVisible, 242 - c.visibleCount);
    EXPECT_EQ(c.visibleCount, (size.first - c.labelMargin - 3) / 4);
    EXPECT_EQ(c.pricePane.left, c.labelMargin);
    EXPECT_EQ(c.indicatorKind, 0);
    EXPECT_EQ(g_barWidth, 2);
    EXPECT_EQ(c.metrics.linkRows, 1);
    ASSERT_NE(form_->m_links.List(), nullptr);
    EXPECT_EQ(form_->m_links.Count(), 1);
    formstest::Shot("kline-form-" + std::to_string(size.first));
    form_->DestroyWindow();
  }
}

TEST_F(KLineFormTest, KeysMoveTheCursorScrollAndZoom) {
  Open(DemoPage(0));
  CKLineChart& c = Chart();
  // Down at the narrowest bars only marks the box as shown.
  Key(VK_DOWN);
  EXPECT_EQ(c.readoutShown, 1);
  EXPECT_EQ(g_barWidth, 2);
  Key(VK_LEFT);
  EXPECT_EQ(c.cursor, 240);
  // The cursor line stands at the cursor's bar, in white, on the screen.
  const int x = c.BarX(240) + g_barWidth / 2;
  EXPECT_EQ(formstest::Pixel(x, c.metrics.titleBarHeight + c.pricePane.top + 2), 0xFFFFFFu);
  // Left until the window scrolls: the first visible bar follows the cursor.
  const int first = c.firstVisible;
  for (int i = 0; i < 240 - first + 3; ++i) Key(VK_LEFT);
  EXPECT_EQ(c.cursor, first - 3);
  EXPECT_EQ(c.firstVisible, first - 3);
  Key(VK_UP);
  EXPECT_EQ(g_barWidth, 4);
  EXPECT_EQ(c.visibleCount, (240 - c.labelMargin - 3) / 8);
  Key(VK_UP);
  Key(VK_UP);
  Key(VK_UP);
  EXPECT_EQ(g_barWidth, 16);
  Key(VK_DOWN);
  EXPECT_EQ(g_barWidth, 8);
  for (int i = 0; i < 300; ++i) Key(VK_RIGHT);
  EXPECT_EQ(c.cursor, 241);
  EXPECT_EQ(c.firstVisible + c.visibleCount, 242);
  // Enter only redraws; the form stays.
  Key(VK_RETURN);
  EXPECT_TRUE(form_->IsWindowVisible());
  EXPECT_EQ(c.cursor, 241);
}

TEST_F(KLineFormTest, TapsPlaceTheCursorAndTheBoxAwayFromIt) {
  Open(DemoPage(0));
  CKLineChart& c = Chart();
  const int left = c.firstVisible + 5;
  POINT p = AtBar(left);
  Tap(p.x, p.y);
  EXPECT_EQ(c.cursor, left);
  EXPECT_EQ(c.readoutShown, 1);
  EXPECT_EQ(c.readoutOnLeft, 0);  // the box stands in the middle
  EXPECT_EQ(c.readoutRect.left, c.pricePane.left + c.pricePane.width / 2);
  const int right = c.firstVisible + c.visibleCount - 3;
  p = AtBar(right);
  p.y = c.metrics.titleBarHeight + c.readoutRect.top - 1;  // the box reaches into the volume pane: above it
  Tap(p.x, p.y);
  EXPECT_EQ(c.cursor, right);
  EXPECT_EQ(c.readoutRect.left, c.pricePane.left);
  formstest::Shot("kline-form-readout");
  // A tap inside the box hides it and the cursor line.
  Tap(c.readoutRect.left + 5, c.metrics.titleBarHeight + c.readoutRect.top + 5);
  EXPECT_EQ(c.readoutShown, 0);
  EXPECT_TRUE(IsRectEmpty(&c.readoutRect));
}

TEST_F(KLineFormTest, TheIndicatorPaneCyclesThroughTheNineKinds) {
  Open(DemoPage(0));
  CKLineChart& c = Chart();
  const RECT zone = c.IndicatorZone();
  for (int i = 1; i <= 9; ++i) {
    Tap((zone.left + zone.right) / 2, (zone.top + zone.bottom) / 2);
    EXPECT_EQ(c.indicatorKind, i % 9);
  }
}

TEST_F(KLineFormTest, TheZoomBarsButtons) {
  Open(DemoPage(0));
  CKLineChart& c = Chart();
  auto centre = [&](int button) {
    const RECT& r = c.zoomButtons[button];
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  POINT p = centre(2);  // back: half a window
  Tap(p.x, p.y);
  EXPECT_EQ(c.cursor, 241 - c.visibleCount / 2);
  p = centre(3);  // forward
  Tap(p.x, p.y);
  EXPECT_EQ(c.cursor, 241);
  p = centre(0);  // zoom in
  Tap(p.x, p.y);
  EXPECT_EQ(g_barWidth, 4);
  p = centre(1);  // zoom out
  Tap(p.x, p.y);
  Tap(p.x, p.y);
  EXPECT_EQ(g_barWidth, 2);
  // A pen that leaves the button before it is lifted does nothing.
  p = centre(0);
  quilla::win::InjectPenDown(p.x, p.y);
  quilla::win::InjectPenUp(p.x, p.y + 60);
  formstest::Pump();
  EXPECT_EQ(g_barWidth, 2);
}

TEST_F(KLineFormTest, TheFavouritesButtonRunsTheInfoMineAction) {
  Open(DemoPage(0));
  ASSERT_EQ(form_->FavouritesAction(), 0);
  RECT fav = form_->GetFavButtonRect();
  OffsetRect(&fav, 0, form_->m_titleBarHeight);
  Tap((fav.left + fav.right) / 2, (fav.top + fav.bottom) / 2);
  ASSERT_NE(form_->m_pPendingAction, nullptr);
  EXPECT_STREQ(form_->m_pPendingAction->code.GetString(), "info_mine");
}

TEST_F(KLineFormTest, TheLinkRowOpensAtOnce) {
  Open(DemoPage(0));
  EXPECT_TRUE(form_->ActivateItem(0));
  ASSERT_NE(form_->m_pPendingAction, nullptr);
  EXPECT_STREQ(form_->m_pPendingAction->code.GetString(), "StockInfo");
  EXPECT_FALSE(form_->ActivateItem(1));
}

TEST_F(KLineFormTest, WithoutBarsKeysAndTapsChangeNothing) {
  auto* page = new CChartPage(CUtf8String("kline"));
  page->pageType = 4;
  auto* record = new CDrawData;
  record->data = CUtf8String("0,D,600000,A,~1");
  page->AddDrawData(record);
  Open(page);
  CKLineChart& c = Chart();
  ASSERT_EQ(c.BarCount(), 0);
  for (UINT vk : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_RETURN}) Key(vk);
  const RECT zone = c.IndicatorZone();
  Tap((zone.left + zone.right) / 2, (zone.top + zone.bottom) / 2);
  Tap(c.pricePane.left + 10, c.metrics.titleBarHeight + c.pricePane.top + 30);
  EXPECT_EQ(c.cursor, 0);
  EXPECT_EQ(c.readoutShown, 0);
  EXPECT_EQ(c.indicatorKind, 0);
  EXPECT_EQ(g_barWidth, 2);
  EXPECT_EQ(form_->FavouritesAction(), -1);
  formstest::Shot("kline-form-empty");
}

TEST_F(KLineFormTest, TurningTheScreenLaysTheChartOutAgain) {
  Open(DemoPage(1));
  CKLineChart& c = Chart();
  const int portraitVisible = c.visibleCount;
  const int portraitPriceHeight = c.pricePane.height;
  // A size message without a new screen width changes nothing.
  form_->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(240, 320));
  EXPECT_EQ(c.visibleCount, portraitVisible);
  quilla::win::Rotate();
  formstest::Pump();
  EXPECT_EQ(c.landscape, 1);
  EXPECT_EQ(c.metrics.screenWidth, 320);
  EXPECT_EQ(c.visibleCount, (320 - c.labelMargin - 3) / 4);
  EXPECT_LT(c.pricePane.height, portraitPriceHeight);
  EXPECT_EQ(c.cursor, 241);
  EXPECT_EQ(c.firstVisible + c.visibleCount, 242);
  EXPECT_EQ(form_->m_backBuffer.Width(), 320);
  formstest::Shot("kline-form-landscape");
  quilla::win::Rotate();
  formstest::Pump();
  EXPECT_EQ(c.landscape, 0);
  EXPECT_EQ(c.visibleCount, portraitVisible);
}

}  // namespace
