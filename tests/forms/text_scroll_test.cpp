// The scrolling ticker: colour runs, the scroll, fetching, the redraw batching, placement and
// the hand-over between screens.
#include "forms/text_scroll.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/tilde_codec.h"
#include "forms_fixture.h"

namespace {

using formstest::CountPixels;
using formstest::Pixel;
using formstest::Pump;
using formstest::Rgb;

std::string Utf8(const CString& s) {
  CUtf8String u = CUtf8String::FromWide(s);
  return u.GetString();
}

// ---- Colour runs -----------------------------------------------------------------------------

struct Run {
  const char16_t* text;
  COLORREF color;
};

struct SplitCase {
  const char* name;
  const char16_t* input;
  std::vector<Run> runs;
};

constexpr COLORREF W = TICKER_WHITE;
constexpr COLORREF R = TICKER_RED;
constexpr COLORREF G = TICKER_GREEN;
constexpr COLORREF B = TICKER_BLUE;

TEST(TickerSegments, SplitTable) {
  const std::vector<SplitCase> cases = {
      {"empty", u"", {}},
      {"plain", u"上证指数 3000", {{u"上证指数 3000", W}}},
      {"mixed", u"A<cr>red</cr>B<cg>green</cg>", {{u"A", W}, {u"red", R}, {u"B", W}, {u"green", G}}},
      {"cy is blue", u"<cy>涨</cy>", {{u"涨", B}}},
      {"cw", u"<cw>w</cw>tail", {{u"w", W}, {u"tail", W}}},
      {"empty run", u"<cr></cr>x", {{u"", R}, {u"x", W}}},
      {"unknown tag stays visible", u"<cz>q</cz>r", {{u"<cz>q", W}, {u"r", W}}},
      {"unclosed tag", u"a<cr>bc", {{u"a", W}, {u"bc", R}}},
      {"unclosed unknown tag", u"a<cq", {{u"a", W}, {u"<cq", W}}},
      {"bare opening", u"<c", {{u"<c", W}}},
      {"closing at the very end", u"a<cr>b</cr>", {{u"a", W}, {u"b", R}}},
      {"closing cut to four", u"a<cr>b</cr", {{u"a", W}, {u"b", R}}},
      {"closing cut to three", u"a<cr>b</c", {{u"a", W}, {u"b", R}}},
      {"cut closing then nothing more", u"<cg>x</c", {{u"x", G}}},
      {"stray closing tag is text", u"</cr>abc", {{u"</cr>abc", W}}},
      {"closing of another letter", u"<cr>a</cg>b", {{u"a", R}, {u"b", W}}},
      {"nested opening belongs to the run", u"<cr>a<cg>b</cg>c", {{u"a<cg>b", R}, {u"c", W}}},
      {"five characters taken blindly", u"<cr>a</cr_b", {{u"a", R}, {u"b", W}}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TickerSegment> got = SplitTickerSegments(c.input);
    ASSERT_EQ(got.size(), c.runs.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(Utf8(got[i].text), Utf8(c.runs[i].text)) << "run " << i;
      EXPECT_EQ(got[i].color, c.runs[i].color) << "run " << i;
    }
  }
}

// Every text made of tag fragments ends, and the runs never hold more than the text.
TEST(TickerSegments, EveryFragmentTextEnds) {
  const char16_t alphabet[] = {u'<', u'c', u'/', u'r', u'>', u'x'};
  constexpr int kAlphabet = 6;
  constexpr int kLength = 6;
  int combos = 1;
  for (int i = 0; i < kLength; ++i) combos *= kAlphabet;
  for (int n = 0; n < combos; ++n) {
    CString text;
    for (int k = 0, v = n; k < kLength; ++k, v /= kAlphabet) text.AppendChar(alphabet[v % kAlphabet]);
    int total = 0;
    for (const TickerSegment& s : SplitTickerSegments(text)) total += s.text.GetLength();
    ASSERT_LE(total, text.GetLength()) << Utf8(text);
  }
}

TEST(TickerSegments, LongTextOfCutTagsEnds) {
  CString text;
  for (int i = 0; i < 5000; ++i) text += u"<cr>x</c";
  const std::vector<TickerSegment> runs = SplitTickerSegments(text);
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(Utf8(runs.front().text), "x");
  EXPECT_EQ(runs.front().color, TICKER_RED);
  int total = 0;
  for (const TickerSegment& s : runs) total += s.text.GetLength();
  EXPECT_LE(total, text.GetLength());
}

// A flood of colour runs from the server: the split takes time in proportion to the text (it
// once copied the rest of the text for every run). 400,000 runs take a tenth of a second; the bound
// leaves room for sanitizer builds and slow machines, while the copying took a minute.
TEST(TickerSegments, AFloodOfRunsSplitsInLinearTime) {
  constexpr int kRuns = 400000;
  CString text;
  for (int i = 0; i < kRuns; ++i) text += (i % 2 ? u"<cg>up</cg>" : u"<cr>down</cr>");
  const auto start = std::chrono::steady_clock::now();
  const std::vector<TickerSegment> runs = SplitTickerSegments(text);
  const auto spent = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(runs.size(), static_cast<size_t>(kRuns));
  EXPECT_EQ(Utf8(runs[0].text), "down");
  EXPECT_EQ(runs[1].color, TICKER_GREEN);
  EXPECT_EQ(Utf8(runs.back().text), "up");
  EXPECT_LT(spent, std::chrono::seconds(20));
}

TEST(TickerSegments, StripRemovesTheEightTags) {
  EXPECT_EQ(Utf8(StripTickerTags(u"a<cr>b</cr><cg>c</cg><cy>d</cy><cw>e</cw><cz>f</cz>")), "abcde<cz>f</cz>");
}

// ---- The reply -------------------------------------------------------------------------------

TEST(TickerReply, ContentTable) {
  const CUtf8String armoured = TildeEncode(CUtf8String("今日<cr>大盘</cr>上涨"));
  struct Case {
    const char* name;
    CUtf8String body;
    bool taken;
    const char* text;  // when taken
  } cases[] = {
      {"plain", "<content>hello</content>", true, "hello"},
      {"surrounded", "<a><content>x y</content></a>", true, "x y"},
      {"armoured", CUtf8String("<content>") + armoured + CUtf8String("</content>"), true, "今日<cr>大盘</cr>上涨"},
      {"empty content", "<content></content>", true, ""},
      {"empty body", "", false, nullptr},
      {"no element", "hello", false, nullptr},
      {"closing before opening", "</content>x<content>", false, nullptr},
      {"only closing", "ab</content>", false, nullptr},
      {"only opening", "<content>ab", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CString text = u"before";
    EXPECT_EQ(ParseTickerReply(c.body, text) != FALSE, c.taken);
    EXPECT_EQ(Utf8(text), c.taken ? c.text : "before");
  }
}

TEST(TickerReply, UrlUsesTheCurrentServer) {
  SetCurrentServer("127.1.2.3:8090");
  EXPECT_EQ(Utf8(TickerRequestUrl()), "http://127.1.2.3:8090/K9/RollInfo");
}

// ---- The window ------------------------------------------------------------------------------

// The main dialog as far as the ticker sees it: a full-screen window that paints a bottom bar
// and places the ticker again whenever it is resized.
class HomeStandIn : public CWnd {
 public:
  BOOL Open() {
    return CreateEx(0, u"", u"home", WS_POPUP | WS_VISIBLE,
                    CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)), nullptr, 0);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SIZE && ticker != nullptr && ::IsWindow(ticker->m_hWnd)) ticker->SetPosition();
    if (message == WM_ERASEBKGND) return TRUE;
    if (message == WM_PAINT) {
      CPaintDC dc(this);
      PaintBars(dc);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  CCtrlTextScroll* ticker = nullptr;

 private:
  void PaintBars(CDC& dc) {
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, 0xF1F1F1);
    const bool big = GetSystemMetrics(SM_CXSCREEN) * GetSystemMetrics(SM_CYSCREEN) > 76800;
    const CString folder = big ? u"\\Program Files\\Quilla\\ImageBig\\BIG_" : u"\\Program Files\\Quilla\\ImageSmall\\";
    Blit(dc, folder + u"btbg.png", 0, client.bottom, true, client.Width());
    Blit(dc, folder + u"bt.png", 0, client.bottom, false, 0);
  }
  static void Blit(CDC& dc, const CString& path, int x, int bottom, bool stretch, int width) {
    HBITMAP bitmap = SHLoadImageFile(path);
    if (bitmap == nullptr) return;
    BITMAP info{};
    ::GetObject(bitmap, sizeof(info), &info);
    CDC src;
    src.CreateCompatibleDC(&dc);
    HGDIOBJ old = src.SelectObject(static_cast<HGDIOBJ>(bitmap));
    const int y = bottom - info.bmHeight;
    if (stretch)
      dc.StretchBlt(x, y, width, info.bmHeight, &src, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    else
      dc.BitBlt(x, y, info.bmWidth, info.bmHeight, &src, 0, 0, SRCCOPY);
    src.SelectObject(old);
    ::DeleteObject(bitmap);
  }
};

// A plain full-screen form that borrows the ticker.
class FormStandIn : public CWnd {
 public:
  BOOL Open() {
    return CreateEx(0, u"", u"form", WS_POPUP | WS_VISIBLE,
                    CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)), nullptr, 0);
  }
};

struct Geometry {
  int width, height;
  int homeWidth, barHeight;  // of the generated skin
  int step;
};
const Geometry kQvga = {240, 320, 46, 36, 2};
const Geometry kVga = {480, 640, 92, 72, 5};

class TickerTest : public formstest::FormsTest {
 protected:
  void OpenAt(const Geometry& g) {
    formstest::SetScreen(g.width, g.height);
    ASSERT_TRUE(home.Open());
    home.ticker = &ticker;
    ASSERT_TRUE(ticker.Create(IDD_TEXTSCROLL, &home));
    ticker.SetPosition();
    Pump();
  }
  void TearDown() override {
    if (::IsWindow(ticker.m_hWnd)) ticker.DestroyWindow();
    if (::IsWindow(home.m_hWnd)) home.DestroyWindow();
    formstest::FormsTest::TearDown();
  }
  CRect ScreenRect() {
    CRect r;
    ticker.GetWindowRect(&r);
    return r;
  }
  int TextWidth() const { return ticker.m_rcText.right - ticker.m_rcText.left; }
  // Advances the clock in 100 ms steps, each a scroll tick.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(quilla::win::AdvanceClock(100));
  }

  HomeStandIn home;
  CCtrlTextScroll ticker;
};

TEST_F(TickerTest, InitialisationPlacesAndStarts) {
  for (const Geometry& g : {kQvga, kVga}) {
    SCOPED_TRACE(g.width);
    OpenAt(g);
    EXPECT_EQ(ScreenRect(), CRect(g.homeWidth, g.height - g.barHeight, g.width, g.height - g.barHeight + g.barHeight / 2));
    EXPECT_TRUE(ticker.IsWindowVisible());
    EXPECT_TRUE(ticker.m_bLaidOut);
    EXPECT_EQ(ticker.m_nStepBase, g.step);
    EXPECT_EQ(ticker.m_nStep, g.step);
    EXPECT_EQ(ticker.m_nScreenWidth, g.width);
    EXPECT_EQ(Utf8(ticker.m_strText), Utf8(TICKER_WELCOME_TEXT));
    EXPECT_EQ(ticker.m_rcText.left, 0);
    EXPECT_GT(TextWidth(), 0);
    // The first request is queued at once, in the background.
    const std::vector<CDownloadRequest*> requests = formstest::RequestsFor(ticker.m_hWnd);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(Utf8(requests[0]->url), "http://127.0.0.5:8080/K9/RollInfo");
    EXPECT_EQ(requests[0]->kind, DOWNLOAD_BACKGROUND);
    // A tap does nothing and takes no focus.
    const HWND focus = ::GetFocus();
    quilla::win::InjectPenDown(g.homeWidth + 10, g.height - g.barHeight + 2);
    quilla::win::InjectPenUp(g.homeWidth + 10, g.height - g.barHeight + 2);
    Pump();
    EXPECT_EQ(::GetFocus(), focus);
    ticker.DestroyWindow();
    home.DestroyWindow();
    formstest::ClearRequests();
  }
}

TEST_F(TickerTest, TextIsCentredVertically) {
  OpenAt(kQvga);
  CRect client;
  ticker.GetClientRect(&client);
  const int h = ticker.m_rcText.bottom - ticker.m_rcText.top;
  EXPECT_EQ(ticker.m_rcText.top, (client.Height() - h) / 2);
}

// Each tick moves the text left by the step; once the whole text has left, the next tick
// brings it back by its own width before moving on.
TEST_F(TickerTest, ScrollStepAndWrapAround) {
  for (const Geometry& g : {kQvga, kVga}) {
    SCOPED_TRACE(g.width);
    OpenAt(g);
    const int width = TextWidth();
    ASSERT_GT(width, 0);
    int left = 0;
    int wrappedAt = 0;  // the position right after the wrap
    const int ticks = width / g.step + 10;
    for (int i = 0; i < ticks; ++i) {
      const bool wrap = left + width <= 0;
      if (wrap) left += width;
      left -= g.step;
      if (wrap) wrappedAt = left;
      Ticks(1);
      ASSERT_EQ(ticker.m_rcText.left, left) << "tick " << i;
      ASSERT_EQ(TextWidth(), width);
    }
    // The text came back at the left edge, not beyond the right one.
    EXPECT_LT(wrappedAt, 0);
    EXPECT_GE(wrappedAt, -2 * g.step);
    ticker.DestroyWindow();
    home.DestroyWindow();
    formstest::ClearRequests();
  }
}

TEST_F(TickerTest, EmptyTextFallsBackToWelcome) {
  OpenAt(kQvga);
  ticker.SetText(u"");
  Ticks(1);
  EXPECT_EQ(Utf8(ticker.m_strText), Utf8(TICKER_WELCOME_TEXT));
  EXPECT_EQ(ticker.m_rcText.left, -2);
}

// Whether timer 12 fires at the given time from now: the queue is emptied first and looked at
// after the advance.
class TickerFetchTest : public TickerTest {
 protected:
  size_t RequestsAfter(int ms) {
    formstest::ClearRequests();
    EXPECT_TRUE(quilla::win::AdvanceClock(static_cast<std::uint64_t>(ms)));
    return formstest::RequestsFor(ticker.m_hWnd).size();
  }
  void Reply(const CUtf8String& body) {
    ASSERT_TRUE(formstest::Serve(ticker.m_hWnd, TickerRequestUrl(), body));
    Pump();
  }
};

TEST_F(TickerFetchTest, EveryThirtySecondsUntilRealText) {
  OpenAt(kQvga);
  EXPECT_EQ(RequestsAfter(29900), 0u);
  EXPECT_EQ(RequestsAfter(100), 1u);
  EXPECT_EQ(RequestsAfter(29900), 0u);
  EXPECT_EQ(RequestsAfter(100), 1u);
}

TEST_F(TickerFetchTest, ReplyTable) {
  struct Case {
    const char* name;
    CUtf8String body;
    const char* text;  // the ticker's text afterwards
    int period;        // of timer 12 afterwards
  } cases[] = {
      {"real text", "<content>新闻<cr>快讯</cr></content>", "新闻<cr>快讯</cr>", 300000},
      {"armoured text", CUtf8String("<content>") + TildeEncode(CUtf8String("沪指收涨")) + CUtf8String("</content>"),
       "沪指收涨", 300000},
      {"the welcome text", CUtf8String("<content>") + CUtf8String::FromWide(TICKER_WELCOME_TEXT) + CUtf8String("</content>"),
       "欢迎使用Taviro金融业务平台", 30000},
      {"empty content", "<content></content>", "欢迎使用Taviro金融业务平台", 30000},
      {"failed transfer", "", "欢迎使用Taviro金融业务平台", 30000},
      {"other form", "<wml>gateway</wml>", "欢迎使用Taviro金融业务平台", 30000},
      {"tags in the wrong order", "</content>x<content>", "欢迎使用Taviro金融业务平台", 30000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenAt(kQvga);
    Ticks(3);  // the scroll has moved on
    ASSERT_LT(ticker.m_rcText.left, 0);
    Reply(c.body);
    EXPECT_EQ(Utf8(ticker.m_strText), c.text);
    EXPECT_EQ(ticker.m_rcText.left, 0);  // every reply restarts the scroll
    EXPECT_EQ(TextWidth(), [&] {
      CClientDC dc(&ticker);
      CRect r(0, 0, 0, 0);
      dc.DrawText(StripTickerTags(ticker.m_strText), &r, DT_CALCRECT | DT_SINGLELINE);
      return r.Width();
    }());
    // The long period counts from the reply; the short one goes on from the window's creation.
    const int elapsed = c.period == 300000 ? 0 : 300;
    EXPECT_EQ(RequestsAfter(c.period - elapsed - 100), 0u);
    EXPECT_EQ(RequestsAfter(100), 1u);
    ticker.DestroyWindow();
    home.DestroyWindow();
    formstest::ClearRequests();
  }
}

TEST_F(TickerFetchTest, RealTextStaysUntilABetterReply) {
  OpenAt(kQvga);
  Reply("<content>第一条</content>");
  EXPECT_EQ(RequestsAfter(300000), 1u);
  Reply("garbage");  // malformed: the text stays, the period stays long
  EXPECT_EQ(Utf8(ticker.m_strText), "第一条");
  EXPECT_EQ(RequestsAfter(299900), 0u);
  EXPECT_EQ(RequestsAfter(100), 1u);
  Reply("<content>第二条</content>");
  EXPECT_EQ(Utf8(ticker.m_strText), "第二条");
}

// ---- Redraw batching -------------------------------------------------------------------------

TEST_F(TickerTest, QueuedRedrawsLeadToOneDrawing) {
  OpenAt(kQvga);
  // The drawing of one redraw, counted by what it does to the screen.
  const auto generationsFor = [&](int posted) {
    for (int i = 0; i < posted; ++i) ticker.PostMessage(WM_TICKER_REDRAW);
    const std::uint64_t before = quilla::win::ScreenGeneration();
    MSG msg;
    EXPECT_TRUE(::PeekMessage(&msg, ticker.m_hWnd, WM_TICKER_REDRAW, WM_TICKER_REDRAW, PM_REMOVE));
    EXPECT_TRUE(ticker.PreTranslateMessage(&msg));  // consumed
    EXPECT_FALSE(::PeekMessage(&msg, ticker.m_hWnd, WM_TICKER_REDRAW, WM_TICKER_REDRAW, PM_NOREMOVE));
    return quilla::win::ScreenGeneration() - before;
  };
  const std::uint64_t one = generationsFor(1);
  EXPECT_GT(one, 0u);
  EXPECT_EQ(generationsFor(20), one);
}

TEST_F(TickerTest, BatchingLeavesOtherWindowsAlone) {
  OpenAt(kQvga);
  for (int i = 0; i < 5; ++i) ticker.PostMessage(WM_TICKER_REDRAW);
  home.PostMessage(WM_TICKER_REDRAW);
  ticker.PostMessage(WM_DOWNLOAD_DONE);
  MSG msg;
  ASSERT_TRUE(::PeekMessage(&msg, ticker.m_hWnd, WM_TICKER_REDRAW, WM_TICKER_REDRAW, PM_REMOVE));
  EXPECT_TRUE(ticker.PreTranslateMessage(&msg));
  EXPECT_TRUE(::PeekMessage(&msg, home.m_hWnd, WM_TICKER_REDRAW, WM_TICKER_REDRAW, PM_NOREMOVE));
  EXPECT_TRUE(::PeekMessage(&msg, ticker.m_hWnd, WM_DOWNLOAD_DONE, WM_DOWNLOAD_DONE, PM_NOREMOVE));
  // Messages for other windows are not the ticker's business.
  MSG other = {home.m_hWnd, WM_TICKER_REDRAW, 0, 0, 0, {0, 0}};
  EXPECT_FALSE(ticker.PreTranslateMessage(&other));
}

// ---- Drawing ---------------------------------------------------------------------------------

TEST_F(TickerTest, WelcomeTextIsWhiteOnTheTickerColour) {
  OpenAt(kQvga);
  Ticks(1);
  const CRect r = ScreenRect();
  EXPECT_GT(CountPixels(r, TICKER_WHITE), 20);
  EXPECT_GT(CountPixels(r, TICKER_BACKGROUND), r.Width() * r.Height() / 2);
  EXPECT_EQ(Pixel(r.right - 1, r.top), Rgb(TICKER_BACKGROUND));
  formstest::Shot("ticker_welcome_240x320");
}

TEST_F(TickerTest, ColourRunsAreDrawnInTheirColours) {
  for (const Geometry& g : {kQvga, kVga}) {
    SCOPED_TRACE(g.width);
    OpenAt(g);
    ticker.SetText(u"沪指<cr>跌1%</cr>深成指<cg>涨2%</cg><cy>蓝字</cy>");
    ticker.DrawTicker();
    const CRect r = ScreenRect();
    EXPECT_GT(CountPixels(r, TICKER_WHITE), 10);
    EXPECT_GT(CountPixels(r, TICKER_RED), 10);
    EXPECT_GT(CountPixels(r, TICKER_GREEN), 10);
    EXPECT_GT(CountPixels(r, TICKER_BLUE), 10);   // 0xFF0000 as COLORREF: blue
    EXPECT_EQ(CountPixels(r, 0x00FFFF), 0);       // never yellow
    // Where the red run is drawn, nothing of the tag is visible: the runs follow each other.
    std::vector<TickerSegment> runs = SplitTickerSegments(ticker.m_strText);
    ASSERT_EQ(runs.size(), 5u);
    CClientDC dc(&ticker);
    int x = r.left;
    std::vector<std::pair<int, int>> spans;
    for (const TickerSegment& s : runs) {
      CRect m(0, 0, 0, 0);
      dc.DrawText(s.text, &m, DT_CALCRECT | DT_SINGLELINE);
      spans.push_back({x, x + m.Width()});
      x += m.Width();
    }
    EXPECT_LE(x - r.left, TextWidth() + 2);
    EXPECT_GT(CountPixels(CRect(spans[1].first, r.top, spans[1].second, r.bottom), TICKER_RED), 10);
    EXPECT_EQ(CountPixels(CRect(spans[1].first, r.top, spans[1].second, r.bottom), TICKER_GREEN), 0);
    EXPECT_GT(CountPixels(CRect(spans[3].first, r.top, spans[3].second, r.bottom), TICKER_GREEN), 10);
    formstest::Shot("ticker_colours_" + std::to_string(g.width) + "x" + std::to_string(g.height));
    ticker.DestroyWindow();
    home.DestroyWindow();
    formstest::ClearRequests();
  }
}

TEST_F(TickerTest, PaintDrawsTheTicker) {
  OpenAt(kQvga);
  const CRect r = ScreenRect();
  // Cover the ticker's place on the screen, then let a paint bring it back.
  {
    CClientDC dc(&ticker);
    dc.FillSolidRect(CRect(0, 0, r.Width(), r.Height()), 0x000000);
  }
  EXPECT_EQ(CountPixels(r, TICKER_BACKGROUND), 0);
  ticker.Invalidate();
  Pump();
  EXPECT_GT(CountPixels(r, TICKER_BACKGROUND), 0);
}

// ---- Placement and hand-over -----------------------------------------------------------------

TEST_F(TickerTest, SetPositionWithAndWithoutParent) {
  struct Case {
    const char* name;
    bool parent;
    CRect parentRect;  // screen rectangle of a popup parent
    CRect expected;    // the ticker's screen rectangle
  } cases[] = {
      {"full-screen parent", true, CRect(0, 0, 240, 320), CRect(46, 284, 240, 302)},
      {"smaller parent", true, CRect(10, 20, 210, 220), CRect(56, 184, 210, 202)},
      {"no parent", false, CRect(), CRect(46, 284, 240, 302)},
  };
  OpenAt(kQvga);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormStandIn parent;
    if (c.parent) {
      ASSERT_TRUE(parent.CreateEx(0, u"", u"p", WS_POPUP | WS_VISIBLE, c.parentRect, nullptr, 0));
      ticker.SetParent(&parent);
    } else {
      ticker.SetParent(nullptr);
    }
    ticker.SetPosition();
    EXPECT_EQ(ScreenRect(), c.expected);
    ticker.SetParent(&home);
    if (c.parent) parent.DestroyWindow();
  }
}

TEST_F(TickerTest, HandOverKeepsThePlaceAndComesBack) {
  OpenAt(kQvga);
  const CRect place = ScreenRect();
  Ticks(5);
  {
    FormStandIn form;
    ASSERT_TRUE(form.Open());
    // The form borrows the ticker while it is open.
    ticker.SetParent(&form);
    EXPECT_EQ(::GetParent(ticker.m_hWnd), form.m_hWnd);
    EXPECT_EQ(ScreenRect(), place);
    Pump();
    Ticks(2);
    EXPECT_EQ(CountPixels(place, TICKER_BACKGROUND) > 0, true);  // drawn over the form
    formstest::Shot("ticker_on_form_240x320");
    // It keeps scrolling and fetching while borrowed.
    EXPECT_EQ(ticker.m_rcText.left, -14);
    // Given back before the form goes.
    ticker.SetParent(&home);
    form.DestroyWindow();
  }
  ASSERT_TRUE(::IsWindow(ticker.m_hWnd));
  EXPECT_EQ(::GetParent(ticker.m_hWnd), home.m_hWnd);
  EXPECT_EQ(ScreenRect(), place);
  Ticks(1);
  EXPECT_EQ(ticker.m_rcText.left, -16);
  // Given back to no parent (no main window) it stays where it is on the screen.
  ticker.SetParent(nullptr);
  EXPECT_EQ(ScreenRect(), place);
}

TEST_F(TickerTest, DestroyedWithTheMainWindowAndCreatedAgain) {
  OpenAt(kQvga);
  Ticks(3);
  home.DestroyWindow();
  EXPECT_FALSE(::IsWindow(ticker.m_hWnd));
  EXPECT_EQ(ticker.m_hWnd, nullptr);
  // The object lives on; a new main window makes a new ticker window that works as the first.
  formstest::ClearRequests();
  OpenAt(kQvga);
  EXPECT_EQ(ticker.m_rcText.left, 0);
  Ticks(1);
  EXPECT_EQ(ticker.m_rcText.left, -2);
  EXPECT_EQ(formstest::RequestsFor(ticker.m_hWnd).size(), 1u);
}

TEST_F(TickerTest, CancelStopsBothTimers) {
  OpenAt(kQvga);
  ticker.SendMessage(WM_COMMAND, IDCANCEL, 0);
  const int left = ticker.m_rcText.left;
  formstest::ClearRequests();
  ASSERT_TRUE(quilla::win::AdvanceClock(31000));
  EXPECT_EQ(ticker.m_rcText.left, left);
  EXPECT_TRUE(formstest::RequestsFor(ticker.m_hWnd).empty());
}

TEST_F(TickerTest, RotationRebuildsTheBufferAndRestarts) {
  OpenAt(kQvga);
  Ticks(4);
  ASSERT_EQ(ticker.m_rcText.left, -8);
  quilla::win::Rotate();
  Pump();
  EXPECT_EQ(ticker.m_nScreenWidth, 320);
  EXPECT_EQ(ticker.m_rcText.left, 0);
  // Placed again by the main window's size handling.
  EXPECT_EQ(ScreenRect(), CRect(46, 240 - 36, 320, 240 - 36 + 18));
  // The back buffer has the new client size.
  BITMAP info{};
  ASSERT_NE(ticker.m_back.Bitmap()->GetBitmap(&info), 0);
  CRect client;
  ticker.GetClientRect(&client);
  EXPECT_EQ(info.bmWidth, client.Width());
  EXPECT_EQ(info.bmHeight, client.Height());
  Ticks(1);
  EXPECT_EQ(CountPixels(ScreenRect(), TICKER_BACKGROUND) > 0, true);
  formstest::Shot("ticker_rotated_320x240");
  // A resize without a new screen width keeps the buffer and the scroll.
  Ticks(2);
  const HGDIOBJ buffer = ticker.m_back.Bitmap()->GetSafeHandle();
  ticker.MoveWindow(46, 204, 200, 18);
  EXPECT_EQ(ticker.m_back.Bitmap()->GetSafeHandle(), buffer);
  EXPECT_EQ(ticker.m_rcText.left, -6);
}

TEST(TickerGlobal, ConstructedWithTheWelcomeText) {
  EXPECT_EQ(Utf8(g_ticker.m_strText), Utf8(TICKER_WELCOME_TEXT));
  EXPECT_EQ(g_ticker.m_nStepBase, 0);
  EXPECT_FALSE(g_ticker.m_bLaidOut);
  EXPECT_EQ(g_ticker.m_hWnd, nullptr);
}

}  // namespace
