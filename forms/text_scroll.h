// The scrolling ticker: the one line of news text in the upper half of every screen's bottom
// bar, right of the home button. There is one object, g_ticker, and one window, created once
// by the main dialog (Create(IDD_TEXTSCROLL, mainDialog), then SetPosition) and destroyed by
// it. The forms and the quick-entry dialog borrow the window with SetParent while they are open
// (its client position is kept) and give it back when they go.
//
// The ticker fetches its text in the background ("RollInfo"), shows a welcome text until a
// real text arrives, and draws the text in the colours of its colour tags.
#pragma once

#include <vector>

#include "core/utf8_string.h"
#include "platform/afx.h"
#include "platform/gdi/memory_dc.h"

// Posted by the scroll timer; the repaint of a batch of them is done once.
constexpr UINT WM_TICKER_REDRAW = WM_USER + 300;  // 1324

// The ticker's dialog template: a child dialog whose size matters only until it is placed.
constexpr UINT IDD_TEXTSCROLL = 248;

constexpr UINT_PTR TIMER_TICKER_SCROLL = 11;  // every 100 ms
constexpr UINT_PTR TIMER_TICKER_FETCH = 12;   // every 30 s, every 5 minutes once real text came

constexpr UINT TICKER_SCROLL_PERIOD = 100;
constexpr UINT TICKER_FETCH_PERIOD = 30000;
constexpr UINT TICKER_FETCH_PERIOD_LONG = 300000;

// The text shown until the server sends one.
extern const char16_t* const TICKER_WELCOME_TEXT;  // "欢迎使用Taviro金融业务平台"

// The ticker's colours (COLORREF, red in the low byte).
constexpr COLORREF TICKER_BACKGROUND = 0x070F6C;
constexpr COLORREF TICKER_RED = 0x0000FF;    // "<cr>"
constexpr COLORREF TICKER_GREEN = 0x00FF00;  // "<cg>"
constexpr COLORREF TICKER_BLUE = 0xFF0000;   // "<cy>": blue on screen
constexpr COLORREF TICKER_WHITE = 0xFFFFFF;  // "<cw>" and untagged text

// One run of text of one colour, its tag removed.
struct TickerSegment {
  CString text;
  COLORREF color = TICKER_WHITE;
};

// Splits the ticker text into its coloured runs, in order. A run opened by "<c?>" lasts to the
// next "</c" and its closing tag; text outside tags is white; a tag of another letter stays
// visible as text. Every step consumes text, so any input ends.
std::vector<TickerSegment> SplitTickerSegments(const CString& text);
// The text without its eight colour tags ("<cr>", "</cr>", "<cg>", "</cg>", "<cy>", "</cy>",
// "<cw>", "</cw>"): what is measured for the scroll.
CString StripTickerTags(const CString& text);
// "http://" + the current server + "/K9/RollInfo".
CString TickerRequestUrl();
// The text of a "RollInfo" reply: the "~"-decoded text between "<content>" and "</content>";
// FALSE (text untouched) when the reply holds no such element in that order.
BOOL ParseTickerReply(const CUtf8String& body, CString& text);

class CCtrlTextScroll : public CDialog {
 public:
  // No parent: the window is made later by the main dialog.
  CCtrlTextScroll();
  ~CCtrlTextScroll() override;

  // Places the window in the bottom strip of its current parent (of the screen without one):
  // right of the home button, the upper half of the bottom bar.
  void SetPosition();
  // Takes the text, measures it without its tags and restarts the scroll at the left edge.
  void SetText(CString text);
  // Draws the ticker into the back buffer and copies it to the window.
  void DrawTicker();

  // Takes WM_TICKER_REDRAW (coalesced: one drawing per batch) and WM_DOWNLOAD_DONE for the
  // ticker window.
  BOOL PreTranslateMessage(MSG* msg) override;

  // State, in the order the object keeps it.
  RECT m_rcText = {0, 0, 0, 0};  // the whole text in client coordinates; left is the position
  CString m_strText;             // with colour tags
  int m_nStep = 0;               // pixels per scroll tick
  int m_nBarImageHeight = 0;     // "btbg.png"
  int m_nBarImageWidth = 0;
  int m_nHomeImageHeight = 0;    // "bt.png"
  int m_nHomeImageWidth = 0;
  BOOL m_bLaidOut = FALSE;
  int m_nScreenWidth = 0;        // SM_CXSCREEN at the last layout
  CMemoryDC m_back;              // the client area
  int m_nStepBase = 0;           // 5 on a big screen, else 2

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnTimer(UINT_PTR id);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnSize(UINT type, int cx, int cy);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnDestroy();
  void OnDownloadDone();
  DECLARE_MESSAGE_MAP()

 private:
  void QueueFetch();
  // A back buffer of the client's size; the DC and what is selected into it stay.
  void CreateBackBuffer();
};

extern CCtrlTextScroll g_ticker;
