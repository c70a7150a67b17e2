// The scrolling ticker.
#include "forms/text_scroll.h"

#include <algorithm>

#include "core/download_queue.h"
#include "core/globals.h"
#include "core/tilde_codec.h"
#include "core/variable_store.h"
#include "forms/form_host.h"

const char16_t* const TICKER_WELCOME_TEXT = u"欢迎使用Taviro金融业务平台";

CCtrlTextScroll g_ticker QUILLA_GLOBAL(4);

namespace {

const char16_t* const kColourTags[] = {u"<cr>", u"</cr>", u"<cg>", u"</cg>", u"<cy>", u"</cy>", u"<cw>", u"</cw>"};

// An opening tag and the colour it gives.
struct OpeningTag {
  const char16_t* tag;
  COLORREF color;
};
const OpeningTag kOpeningTags[] = {
    {u"<cr>", TICKER_RED}, {u"<cg>", TICKER_GREEN}, {u"<cy>", TICKER_BLUE}, {u"<cw>", TICKER_WHITE}};

constexpr int kOpeningTagLength = 4;
constexpr int kClosingTagLength = 5;

TickerSegment MakeSegment(const CString& part) {
  TickerSegment segment;
  segment.text = part;
  segment.color = TICKER_WHITE;
  for (const OpeningTag& t : kOpeningTags) {
    if (part.Left(kOpeningTagLength) == t.tag) {
      segment.text = part.Mid(kOpeningTagLength);
      segment.color = t.color;
      break;
    }
  }
  return segment;
}

// Width and height of a PNG of the folder; 0 × 0 when it cannot be loaded.
SIZE ImageFileSize(const CString& path) {
  SIZE size = {0, 0};
  HBITMAP bitmap = SHLoadImageFile(path);
  if (bitmap == nullptr) return size;
  BITMAP info{};
  if (::GetObject(bitmap, sizeof(info), &info) != 0) {
    size.cx = info.bmWidth;
    size.cy = info.bmHeight;
  }
  ::DeleteObject(bitmap);
  return size;
}

}  // namespace

std::vector<TickerSegment> SplitTickerSegments(const CString& text) {
  std::vector<TickerSegment> segments;
  const int length = text.GetLength();
  // The rest of the text starts at pos; each search starts there, so every character is looked
  // at a bounded number of times. Every pass moves past the "<c" it found, so the loop ends on
  // any text.
  int pos = 0;
  for (int b = text.Find(u"<c", pos); b >= 0; b = text.Find(u"<c", pos)) {
    if (b > pos) segments.push_back(MakeSegment(text.Mid(pos, b - pos)));
    pos = b;
    const int close = text.Find(u"</c", pos);
    if (close < 0) {
      segments.push_back(MakeSegment(text.Mid(pos)));
      pos = length;
      break;
    }
    segments.push_back(MakeSegment(text.Mid(pos, close - pos)));
    // A closing tag cut short at the end takes the rest of the text with it.
    pos = std::min(close + kClosingTagLength, length);
  }
  if (pos < length) segments.push_back(MakeSegment(text.Mid(pos)));
  return segments;
}

CString StripTickerTags(const CString& text) {
  CString stripped = text;
  for (const char16_t* tag : kColourTags) stripped.Replace(tag, u"");
  return stripped;
}

CString TickerRequestUrl() {
  return CString(u"http://") + GetCurrentServer().ToWide() + u"/K9/" + u"RollInfo";
}

BOOL ParseTickerReply(const CUtf8String& body, CString& text) {
  if (body.IsEmpty()) return FALSE;
  const CUtf8String open("<content>");
  const int i = body.Find(open);
  const int j = body.Find(CUtf8String("</content>"));
  if (i < 0 || j <= i) return FALSE;
  text = TildeDecode(body.Substring(i + open.GetLength(), j)).ToWide();
  return TRUE;
}

// ---- CCtrlTextScroll -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCtrlTextScroll, CDialog)
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CCtrlTextScroll::CCtrlTextScroll() : CDialog(IDD_TEXTSCROLL, nullptr), m_strText(TICKER_WELCOME_TEXT) {}

CCtrlTextScroll::~CCtrlTextScroll() = default;

void CCtrlTextScroll::SetPosition() {
  if (m_hWnd == nullptr) return;
  CRect area(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  if (CWnd* parent = GetParent()) parent->GetClientRect(&area);
  MoveWindow(area.left + m_nHomeImageWidth, area.bottom - m_nBarImageHeight,
             area.right - area.left - m_nHomeImageWidth, m_nBarImageHeight / 2, TRUE);
}

void CCtrlTextScroll::SetText(CString text) {
  m_strText = text;
  m_rcText = RECT{0, 0, 0, 0};
  if (m_hWnd == nullptr) {
    m_nStep = m_nStepBase;
    return;
  }
  const CString plain = StripTickerTags(m_strText);
  {
    CClientDC dc(this);
    if (dc.GetSafeHdc() != nullptr) dc.DrawText(plain, &m_rcText, DT_CALCRECT | DT_SINGLELINE);
  }
  CRect client;
  GetClientRect(&client);
  const int height = m_rcText.bottom - m_rcText.top;
  OffsetRect(&m_rcText, 0, (client.Height() - height) / 2);
  m_nStep = m_nStepBase;
}

void CCtrlTextScroll::DrawTicker() {
  if (m_hWnd == nullptr || !m_back.IsOpen()) return;
  CDC* dc = GetDC();
  if (dc == nullptr || dc->GetSafeHdc() == nullptr) return;
  CRect client;
  GetClientRect(&client);

  m_back.SetBkMode(TRANSPARENT);
  m_back.FillSolidRect(&client, TICKER_BACKGROUND);
  int x = m_rcText.left;
  for (const TickerSegment& segment : SplitTickerSegments(m_strText)) {
    // Segments that start beyond the right edge would draw nothing into the back buffer.
    if (x >= client.right) break;
    CRect measure(0, 0, 0, 0);
    m_back.DrawText(segment.text, &measure, DT_CALCRECT | DT_SINGLELINE);
    CRect place(x, m_rcText.top, m_rcText.right, m_rcText.bottom);
    m_back.SetTextColor(segment.color);
    m_back.DrawText(segment.text, &place, DT_SINGLELINE);
    x += measure.Width();
  }
  m_back.CopyTo(dc, 0, 0, client.Width(), client.Height());
  ReleaseDC(dc);
}

BOOL CCtrlTextScroll::PreTranslateMessage(MSG* msg) {
  if (m_hWnd != nullptr && msg->hwnd == m_hWnd) {
    if (msg->message == WM_TICKER_REDRAW) {
      MSG queued;
      while (::PeekMessage(&queued, m_hWnd, WM_TICKER_REDRAW, WM_TICKER_REDRAW, PM_REMOVE)) {
      }
      DrawTicker();
      return TRUE;
    }
    if (msg->message == WM_DOWNLOAD_DONE) {
      OnDownloadDone();
      return TRUE;
    }
  }
  return CDialog::PreTranslateMessage(msg);
}

BOOL CCtrlTextScroll::OnInitDialog() {
  CDialog::OnInitDialog();
  const bool big = FormHost().IsBigScreen() != FALSE;
  m_nStepBase = big ? 5 : 2;

  const CString folder = FormHost().ImageFolder();
  const SIZE bar = ImageFileSize(folder + (big ? u"BIG_btbg.png" : u"btbg.png"));
  m_nBarImageHeight = bar.cy;
  m_nBarImageWidth = bar.cx;
  const SIZE home = ImageFileSize(folder + (big ? u"BIG_bt.png" : u"bt.png"));
  m_nHomeImageHeight = home.cy;
  m_nHomeImageWidth = home.cx;

  CreateBackBuffer();
  m_nScreenWidth = GetSystemMetrics(SM_CXSCREEN);
  SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  SetText(m_strText);
  SetTimer(TIMER_TICKER_SCROLL, TICKER_SCROLL_PERIOD, nullptr);
  SetTimer(TIMER_TICKER_FETCH, TICKER_FETCH_PERIOD, nullptr);
  QueueFetch();
  m_bLaidOut = TRUE;
  return TRUE;
}

void CCtrlTextScroll::OnCancel() {
  KillTimer(TIMER_TICKER_FETCH);
  KillTimer(TIMER_TICKER_SCROLL);
  CDialog::OnCancel();
}

void CCtrlTextScroll::OnTimer(UINT_PTR id) {
  if (id == TIMER_TICKER_SCROLL) {
    // The whole text has left the window: it starts again at the left edge.
    if (m_rcText.right <= 0) OffsetRect(&m_rcText, m_rcText.right - m_rcText.left, 0);
    if (m_strText.IsEmpty()) SetText(TICKER_WELCOME_TEXT);
    OffsetRect(&m_rcText, -m_nStep, 0);
    PostMessage(WM_TICKER_REDRAW, 0, 0);
    return;
  }
  if (id == TIMER_TICKER_FETCH) {
    QueueFetch();
    return;
  }
  CDialog::OnTimer(id);
}

void CCtrlTextScroll::OnDownloadDone() {
  const CUtf8String body = GetDownloadResult(m_hWnd, TickerRequestUrl());
  CString text = m_strText;
  ParseTickerReply(body, text);
  if (text.IsEmpty() || text == TICKER_WELCOME_TEXT) {
    text = TICKER_WELCOME_TEXT;
  } else {
    SetTimer(TIMER_TICKER_FETCH, TICKER_FETCH_PERIOD_LONG, nullptr);
  }
  SetText(text);
}

void CCtrlTextScroll::OnPaint() {
  CPaintDC paint(this);
  DrawTicker();
}

BOOL CCtrlTextScroll::OnEraseBkgnd(CDC* dc) {
  (void)dc;
  return TRUE;
}

void CCtrlTextScroll::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  if (!m_bLaidOut) return;
  if (GetSystemMetrics(SM_CXSCREEN) == m_nScreenWidth) {
    // The text was centred in the window as it was before this size (the template's size when
    // the main dialog places the ticker): centre it again in the new height, keeping the
    // scroll position.
    CRect client;
    GetClientRect(&client);
    const int height = m_rcText.bottom - m_rcText.top;
    m_rcText.top = (client.Height() - height) / 2;
    m_rcText.bottom = m_rcText.top + height;
    return;
  }
  m_nScreenWidth = GetSystemMetrics(SM_CXSCREEN);
  CreateBackBuffer();
  SetText(m_strText);
}

void CCtrlTextScroll::OnLButtonDown(UINT flags, CPoint point) {
  // The ticker reacts to no taps.
  (void)flags;
  (void)point;
}

void CCtrlTextScroll::OnDestroy() {
  CDialog::OnDestroy();
  // The drawing resources go with the window; a new window makes its own.
  m_bLaidOut = FALSE;
  m_back.Release();
}

void CCtrlTextScroll::QueueFetch() { QueueDownload(m_hWnd, TickerRequestUrl(), DOWNLOAD_BACKGROUND); }

void CCtrlTextScroll::CreateBackBuffer() {
  CClientDC dc(this);
  if (dc.GetSafeHdc() == nullptr) return;
  CRect client;
  GetClientRect(&client);
  m_back.Create(&dc, client.Width(), client.Height());
}
