// The quote-panel page: the two framed boxes and their colours, each panel's code, a tap and
// Enter opening "h_quote" for the right panel, the arrow keys, the pressed box, and screens at
// both sizes and orientations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/page_cache.h"
#include "custom_form_fixture.h"
#include "forms/canvas.h"

namespace {

using formtest::CustomFormTest;
using formtest::Steps;
using formtest::U;

constexpr COLORREF BOX_FILL = 0x400000;
constexpr COLORREF RED = 0x0000FF;
constexpr COLORREF WHITE = 0xFFFFFF;

const char* const UPPER = "上证指数|000001|<cr>3258.41</cr>|<cr>+12.36</cr>|<cr>+0.38%</cr>|最高 <cr>3262.05</cr>|";
const char* const LOWER = "深证成指|399001|<cg>10485.20</cg>|<cg>-35.62</cg>|<cg>-0.34%</cg>|最低 <cg>10461.02</cg>|";

CPanelPage* PanelPage(const char* sh, const char* sz, const char* sf = "") {
  auto* page = new CPanelPage(U("PANELS"));
  page->pageType = 11;
  page->title = U("大盘指数");
  page->sh = U(sh);
  page->sz = U(sz);
  page->sf = U(sf);
  page->AddAction(U("START"), U("返回"));
  return page;
}

// The single-line height and width of "中" in a new DC (the painters' font).
CSize MiddleSize() {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  const CSize size = canvas::SingleLineSize(&dc, u"中");
  dc.DeleteDC();
  return size;
}

class QuotePanelsTest : public formtest::FormWindowTest {};

TEST_F(QuotePanelsTest, BoxesSitInTheTopLeftOfEachHalf) {
  for (const auto& size : {std::pair{240, 320}, std::pair{480, 640}, std::pair{320, 240}}) {
    const auto [w, h] = size;
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    Screen(w, h);
    Open(PanelPage(UPPER, LOWER, "演示数据|"));
    const int title = form_->m_titleBarHeight;
    const int bar = form_->m_buttonBarHeight;
    const int panels = h - 2 * bar - form_->m_bottomBarHeight - title - 2;
    const int column = h < w ? w / 3 : w / 2;
    const int boxBottom = 4 + MiddleSize().cy * 25 / 6;
    // The boxes' insides (inside two frames), in client coordinates.
    EXPECT_EQ(form_->m_upperPanelRect, CRect(5, title + 6, column - 5, title + boxBottom - 2));
    EXPECT_EQ(form_->m_lowerPanelRect,
              CRect(5, title + panels / 2 + 6, column - 5, title + panels / 2 + boxBottom - 2));
    for (const CRect& box : {form_->m_upperPanelRect, form_->m_lowerPanelRect}) {
      // Two frames, white on the top and left, grey at the bottom (where the text may cross
      // it); the inside is dark blue under its text.
      const CRect outer(box.left - 2, box.top - 2, box.right + 2, box.bottom + 2);
      EXPECT_EQ(formstest::CountPixels(CRect(outer.left, outer.top, outer.right - 1, outer.top + 1), WHITE),
                outer.Width() - 1);
      EXPECT_EQ(formstest::CountPixels(CRect(outer.left, outer.top, outer.left + 2, outer.bottom - 2), WHITE),
                2 * (outer.Height() - 2));
      EXPECT_GT(formstest::CountPixels(CRect(outer.left, outer.bottom - 1, outer.right, outer.bottom), 0x585858),
                outer.Width() / 2);
      EXPECT_GT(formstest::CountPixels(box, BOX_FILL), box.Width() * box.Height() / 3);
    }
    EXPECT_STREQ(form_->m_upperPanelCode.GetString(), "000001");
    EXPECT_STREQ(form_->m_lowerPanelCode.GetString(), "399001");
    formstest::Shot("quote_panels_" + std::to_string(w) + "x" + std::to_string(h));
  }
}

// A prefix is white and a tagged value red; without tags the whole field is white.
TEST_F(QuotePanelsTest, PrefixWhiteValueInItsColour) {
  Open(PanelPage("", ""));
  struct Case {
    const char* text;
    bool red;
  } cases[] = {{"最高<cr>3262</cr>|", true}, {"最高3262|", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    formtest::MemoryCanvas memory(240, 120);
    CUtf8String code;
    form_->DrawQuotePanel(memory.dc(), U(c.text), 0, 0, 240, 120, &code);
    int whiteRight = -1;
    int redLeft = 1000;
    int reds = 0;
    for (int y = 6; y < 5 + MiddleSize().cy; ++y) {
      for (int x = 0; x < 120; ++x) {
        const COLORREF p = memory.Pixel(x, y);
        if (p == WHITE && x > 4 && x > whiteRight) whiteRight = x;  // the frame is at x 3 and 4
        if (p == RED) {
          ++reds;
          if (x < redLeft) redLeft = x;
        }
      }
    }
    EXPECT_GT(whiteRight, 5);
    if (c.red) {
      EXPECT_GT(reds, 10);
      EXPECT_LT(whiteRight, redLeft);
    } else {
      EXPECT_EQ(reds, 0);
    }
  }
}

TEST_F(QuotePanelsTest, PenDownInvertsTheBoxAndPenUpRestoresIt) {
  Open(PanelPage(UPPER, LOWER));
  const CRect box = form_->m_lowerPanelRect;
  const int dark = formstest::CountPixels(box, BOX_FILL);
  ASSERT_GT(dark, 0);
  const CPoint inside = box.CenterPoint();
  form_->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(inside.x, inside.y));
  EXPECT_TRUE(form_->m_lowerPanelSelected);
  EXPECT_FALSE(form_->m_upperPanelSelected);
  EXPECT_EQ(formstest::CountPixels(box, BOX_FILL), 0);
  EXPECT_EQ(formstest::CountPixels(box, 0xBFFFFF), dark);  // the inverted fill
  // Lifted outside every box: the box is restored and nothing opens.
  form_->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(inside.x, form_->m_lowerPanelRect.bottom + 40));
  EXPECT_EQ(formstest::CountPixels(box, BOX_FILL), dark);
  EXPECT_EQ(form_->m_pPendingAction, nullptr);
}

// ---- Opening a panel's quote, in the modal loop ----------------------------------------------

class QuotePanelsModalTest : public CustomFormTest {
 protected:
  void SetUp() override {
    CustomFormTest::SetUp();
    SetVar(U("MN"), U("5"));
    // The quote pages are in the page cache: the run step takes them without a request.
    for (const char* code : {"000001", "399001", ""}) {
      CAction action(U("h_quote"), U("HQ"));
      action.AddParam(U("MN"), U("5"));
      action.AddParam(U("SecuCode"), U(code));
      auto* quote = new CPage(U("QUOTE"));
      quote->url = action.BuildUrl();
      CachePage(quote);
    }
  }
  void TearDown() override {
    SetVar(U("MN"), U(""));
    CustomFormTest::TearDown();
  }
  // Runs the page with the steps; the security code the form asks "h_quote" for, or "none".
  std::string Opened(CPanelPage* page, const std::function<void(CCustomForm&)>& input) {
    std::unique_ptr<CPanelPage> owned(page);
    CCustomForm form;
    form.m_pPage = page;
    form.m_pPageManager = &manager_;
    Steps steps;
    steps.Then([&] { input(form); }).Then([&] {
      if (form.IsModalRunning()) form.EndDialog(IDOK);
    });
    steps.Start();
    const INT_PTR result = form.DoModal();
    formstest::Pump();
    if (form.m_pPendingAction == nullptr) return "none";
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_STREQ(form.m_pPendingAction->code.GetString(), "h_quote");
    EXPECT_STREQ(form.m_pPendingAction->label.GetString(), "HQ");
    EXPECT_STREQ(form.m_pPendingAction->GetParamValue(U("MN")).GetString(), "5");
    EXPECT_NE(form.m_pNextPage, nullptr);  // the cached quote page
    return form.m_pPendingAction->GetParamValue(U("SecuCode")).GetString();
  }
  static void TapBox(CCustomForm& form, const CRect& box) {
    const CPoint p = box.CenterPoint();
    form.PostMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(p.x, p.y));
    form.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  CPageManager manager_;
};

// Each panel opens its own code, on every painting, whatever the other panel holds.
TEST_F(QuotePanelsModalTest, ATapOpensThatPanelsOwnCode) {
  struct Case {
    const char* sh;
    const char* sz;
    bool lower;
    const char* code;
  } cases[] = {
      {UPPER, LOWER, false, "000001"},
      {UPPER, LOWER, true, "399001"},
      // An upper panel without a code never hands its place to the lower panel's code.
      {"上证指数|", LOWER, false, ""},
      {"上证指数|", LOWER, true, "399001"},
      {UPPER, "深证成指||", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sh << " / " << c.sz << (c.lower ? " lower" : " upper"));
    const std::string code = Opened(PanelPage(c.sh, c.sz), [&](CCustomForm& form) {
      form.Invalidate();  // a second painting
      formstest::Pump();
      TapBox(form, c.lower ? form.m_lowerPanelRect : form.m_upperPanelRect);
    });
    EXPECT_EQ(code, c.code);
  }
}

// The first arrow key selects the upper panel, the next the lower one, and so on; Enter opens
// the panel selected last (the upper one before any key).
TEST_F(QuotePanelsModalTest, ArrowKeysAlternateAndEnterOpens) {
  struct Case {
    std::vector<UINT> keys;
    const char* code;
  } cases[] = {
      {{}, "000001"},
      {{VK_DOWN}, "000001"},
      {{VK_DOWN, VK_UP}, "399001"},
      {{VK_LEFT, VK_RIGHT, VK_DOWN}, "000001"},
      {{VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_LEFT}, "399001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys.size());
    const std::string code = Opened(PanelPage(UPPER, LOWER), [&](CCustomForm& form) {
      for (UINT key : c.keys) form.PostMessage(WM_KEYDOWN, key, 0);
      form.PostMessage(WM_KEYDOWN, VK_RETURN, 0);
    });
    EXPECT_EQ(code, c.code);
  }
}

}  // namespace
