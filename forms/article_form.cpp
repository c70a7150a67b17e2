// The article form: the body wrapped through a hidden edit, the sheet drawn into a back buffer,
// scrolling by the bar and by drags, and the re-wrap after a turn of the screen.
#include "forms/article_form.h"

#include <algorithm>
#include <climits>

#include "core/globals.h"
#include "core/skin.h"
#include "core/variable_store.h"
#include "platform/unicode.h"

namespace {

const char16_t* const kColourTags[] = {u"<cr>", u"</cr>", u"<cg>", u"</cg>", u"<cy>", u"</cy>", u"<cw>", u"</cw>"};

using quilla::unicode::IsHighSurrogate;
using quilla::unicode::IsLowSurrogate;

}  // namespace

// ---- Rules --------------------------------------------------------------------------------

namespace article {

CString PrepareBody(const CString& body) {
  CString text = body;
  const int nul = static_cast<int>(text.Str().find(u'\0'));
  if (nul >= 0) text = text.Left(nul);
  for (const char16_t* tag : kColourTags) text.Replace(tag, u"");
  return text;
}

int LineHeight(int textHeight) { return static_cast<int>(textHeight * 1.4); }

long long TextHeight(int lineHeight, int bodyLines, int titleLines, int secondLines) {
  return static_cast<long long>(lineHeight) *
         (static_cast<long long>(bodyLines) + 2LL * titleLines + static_cast<long long>(secondLines));
}

std::vector<LineSpan> WrapInPieces(const CString& text, int pieceLength, const PieceBreaker& breaker,
                                   int* forcedCuts, int maxPieceLength) {
  std::vector<LineSpan> lines;
  if (forcedCuts != nullptr) *forcedCuts = 0;
  const char16_t* s = text.GetString();
  const int n = text.GetLength();
  pieceLength = std::max(pieceLength, 4);
  maxPieceLength = std::max(maxPieceLength, pieceLength);
  int pos = 0;
  int length = pieceLength;
  for (;;) {
    int end = static_cast<int>(std::min<long long>(n, static_cast<long long>(pos) + length));
    // A piece holds a bounded number of line ends (CR LF counts once): each begins a line.
    int lineEnds = 0;
    for (int i = pos; i < end; ++i) {
      const bool lineEnd = s[i] == u'\n' || (s[i] == u'\r' && !(i + 1 < n && s[i + 1] == u'\n'));
      if (lineEnd && ++lineEnds == kPieceLineEnds) {
        end = i + 1;
        break;
      }
    }
    if (end == n) {
      for (const LineSpan& l : breaker(s + pos, n - pos)) lines.push_back(LineSpan{pos + l.start, l.length});
      return lines;
    }
    // A piece never ends between the halves of a line end or of a surrogate pair.
    if ((s[end - 1] == u'\r' && s[end] == u'\n') || (IsHighSurrogate(s[end - 1]) && IsLowSurrogate(s[end]))) --end;
    const std::vector<LineSpan> piece = breaker(s + pos, end - pos);
    // The last line may go on past the piece: the next piece starts with it.
    const int next = piece.empty() ? 0 : piece.back().start;
    if (next <= 0 || next > end - pos) {
      if (length < maxPieceLength) {
        length = std::min(length * 2, maxPieceLength);
        continue;
      }
      // One line of a whole piece of the longest kind (characters without width): kept so.
      if (forcedCuts != nullptr) ++*forcedCuts;
      lines.push_back(LineSpan{pos, end - pos});
      pos = end;
      length = pieceLength;
      continue;
    }
    for (size_t i = 0; i + 1 < piece.size(); ++i) lines.push_back(LineSpan{pos + piece[i].start, piece[i].length});
    pos += next;
    length = pieceLength;
  }
}

std::vector<LineSpan> EditLines(CEdit& edit, const char16_t* text, int length) {
  std::vector<LineSpan> lines;
  edit.SetWindowText(CString(text, length).GetString());
  const int count = edit.GetLineCount();
  if (count <= 0) return lines;
  // Room for the longest possible line: a line is never cut.
  std::vector<char16_t> buffer(static_cast<size_t>(std::max(length, 1)));
  lines.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int start = edit.LineIndex(i);
    const int drawn = edit.GetLine(i, buffer.data(), static_cast<int>(buffer.size()));
    lines.push_back(LineSpan{std::clamp(start, 0, length), std::clamp(drawn, 0, length - std::clamp(start, 0, length))});
  }
  return lines;
}

RECT EditRect(const Geometry& g) {
  const int l = g.lineHeight;
  return RECT{l / 2 + 6, g.titleBarHeight, g.clientWidth - l / 2 - 3 * g.buttonBarHeight / 4 - 6,
              g.clientBottom - g.buttonBarHeight - g.bottomBarHeight};
}

RECT ViewRect(const Geometry& g) {
  RECT view{0, g.titleBarHeight, g.clientWidth, g.clientBottom - g.bottomBarHeight};
  if (g.hasActions) view.bottom -= g.buttonBarHeight;
  return view;
}

RECT InsetViewRect(const Geometry& g) {
  RECT inset = ViewRect(g);
  ::InflateRect(&inset, -4, -4);
  return inset;
}

SIZE SheetSize(const Geometry& g) {
  const RECT view = ViewRect(g);
  return SIZE{view.right - view.left - 3 * g.buttonBarHeight / 4 - 8, view.bottom - view.top - 8};
}

RECT ScrollBarRect(const Geometry& g) {
  const RECT view = ViewRect(g);
  const RECT inset = InsetViewRect(g);
  return RECT{inset.right - 3 * g.buttonBarHeight / 4 + 2, inset.top, view.right - 2, inset.bottom};
}

POINT SheetPlace(const Geometry& g, long long textHeight) {
  const RECT inset = InsetViewRect(g);
  const int x = textHeight > inset.bottom - inset.top ? 4 : 3 * g.buttonBarHeight / 8 + 4;
  return POINT{x, g.titleBarHeight + 4};
}

int ScrollMax(long long textHeight, int lineHeight, int insetHeight) {
  return static_cast<int>(std::clamp(textHeight + 2LL * lineHeight - insetHeight, 0LL, static_cast<long long>(INT_MAX)));
}

int ScrollPosition(UINT code, int thumb, int pos, int minPos, int maxPos) {
  switch (code) {
    case SB_LINEUP: return pos > minPos ? std::max(pos - kLineStep, minPos) : pos;
    case SB_LINEDOWN: return pos < maxPos ? std::min(pos + kLineStep, maxPos) : pos;
    case SB_PAGEUP: return pos > minPos ? std::max(pos - kPageStep, minPos) : pos;
    case SB_PAGEDOWN: return pos < maxPos ? std::min(pos + kPageStep, maxPos) : pos;
    case SB_THUMBPOSITION: return thumb >= minPos ? std::min(thumb, maxPos) : pos;
    default: return pos;
  }
}

int DragPosition(int pos, int lastY, int y, int maxPos) {
  const long long next = std::max(static_cast<long long>(pos) + lastY - y, 0LL);
  return static_cast<int>(std::min(next, static_cast<long long>(std::max(maxPos, 0))));
}

LineRange VisibleBodyLines(long long secondLineTop, int lineHeight, int count, int sheetHeight) {
  LineRange range;
  if (lineHeight <= 0 || count <= 0) return range;
  const long long l = lineHeight;
  long long first = std::max(0LL, -secondLineTop / l - 2);
  while (first < count && secondLineTop + l * (first + 2) <= 0) ++first;
  long long end = first;
  while (end < count && secondLineTop + l * (end + 1) < sheetHeight) ++end;
  range.first = static_cast<int>(std::min<long long>(first, count));
  range.end = static_cast<int>(end);
  return range;
}

}  // namespace article

// ---- The form -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDlgInfoDetail, CPageForm)

BEGIN_MESSAGE_MAP(CDlgInfoDetail, CPageForm)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_ACTIVATE()
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_WM_VSCROLL()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CDlgInfoDetail::CDlgInfoDetail(CWnd* parent) : CPageForm(IDD_ARTICLE_FORM, parent) {}

CDlgInfoDetail::~CDlgInfoDetail() = default;

CString CDlgInfoDetail::BodyLine(int i) const {
  if (i < 0 || i >= BodyLineCount()) return CString();
  const article::LineSpan& l = m_lines[static_cast<size_t>(i)];
  return m_body.Mid(l.start, l.length);
}

long long CDlgInfoDetail::TextHeight() const {
  return article::TextHeight(m_lineHeight, BodyLineCount(), m_titleLineCount, m_secondLineCount);
}

article::Geometry CDlgInfoDetail::CurrentGeometry() const {
  CRect client;
  GetClientRect(&client);
  article::Geometry g;
  g.clientWidth = client.Width();
  g.clientBottom = client.bottom;
  g.titleBarHeight = m_titleBarHeight;
  g.bottomBarHeight = m_bottomBarHeight;
  g.buttonBarHeight = m_buttonBarHeight;
  g.hasActions = m_pPage != nullptr && m_pPage->GetActionCount() > 0;
  g.lineHeight = m_lineHeight;
  return g;
}

BOOL CDlgInfoDetail::HasScrollBar() const {
  return m_scrollBar.GetSafeHwnd() != nullptr && m_scrollBar.IsWindowVisible();
}

int CDlgInfoDetail::MeasureTextHeight() {
  CDC* dc = GetDC();
  if (dc == nullptr) return 0;
  CRect middle(0, 0, 0, 0);
  dc->DrawText(u"中", &middle, DT_CALCRECT | DT_SINGLELINE);
  ReleaseDC(dc);
  return middle.Height();
}

BOOL CDlgInfoDetail::CreateTitleFont(CFont* font, int textHeight) {
  LOGFONT logFont{};
  HFONT dialogFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0));
  if (dialogFont != nullptr && ::GetObject(dialogFont, sizeof logFont, &logFont) != 0) {
    logFont.lfHeight = logFont.lfHeight * 3 / 2;
  } else {
    logFont = LOGFONT{};
    logFont.lfHeight = textHeight;
  }
  return font->CreateFontIndirect(&logFont);
}

BOOL CDlgInfoDetail::OnInitDialog() {
  CDialog::OnInitDialog();
  CoverScreen();
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);

  CRect client;
  GetClientRect(&client);
  formrules::ClientHeights(client.right, client.bottom, screenHeight, &m_clientHeightPortrait, &m_clientHeightLandscape);
  MeasureBars();
  m_initialised = TRUE;
  m_screenWidth = screenWidth;

  const int h = MeasureTextHeight();
  if (h + 4 > m_buttonBarHeight) m_buttonBarHeight = (h + 4) * 3 / 2;
  m_halfTextHeight = (h + 1) / 2;

  if (m_pPage == nullptr) return FALSE;
  if (m_pPage->GetVarCount() > 0) ImportVars(&m_pPage->variables);
  m_title = m_pPage->tl.ToWide();
  m_secondLine = m_pPage->tm.ToWide();
  m_body = article::PrepareBody(m_pPage->ct.ToWide());

  // The wrap, the back buffer, the scroll bar and the buttons.
  CreateBackBuffer();

  TakeTicker();
  return TRUE;
}

void CDlgInfoDetail::LayoutText() {
  const int h = MeasureTextHeight();
  m_lineHeight = article::LineHeight(h);
  m_secondLineCount = 1;

  CEdit edit;
  if (!edit.Create(WS_CHILD | ES_MULTILINE, article::EditRect(CurrentGeometry()), this, ID_ARTICLE_WRAP_EDIT)) {
    m_lines.clear();
    m_titleLineCount = 0;
    return;
  }
  edit.SetMargins(0, 0);
  m_lines = article::WrapInPieces(m_body, article::kWrapPiece, [&edit](const char16_t* text, int length) {
    return article::EditLines(edit, text, length);
  });

  CFont titleFont;
  CreateTitleFont(&titleFont, h);
  edit.SetFont(&titleFont, FALSE);
  edit.SetWindowText(m_title.GetString());
  m_titleLineCount = edit.GetLineCount();
  edit.DestroyWindow();
}

void CDlgInfoDetail::DestroyControls() {
  m_sheet.Release();
  DestroyActionButtons();
}

void CDlgInfoDetail::CreateBackBuffer() {
  if (m_pPage == nullptr || m_pPage->pageType != 12) return;
  DestroyControls();
  LayoutText();

  const article::Geometry g = CurrentGeometry();
  const SIZE sheet = article::SheetSize(g);
  if (CDC* dc = GetDC()) {
    m_sheet.Create(dc, sheet.cx, sheet.cy);
    ReleaseDC(dc);
  }

  const RECT inset = article::InsetViewRect(g);
  const int insetHeight = inset.bottom - inset.top;
  if (insetHeight < TextHeight()) {
    const RECT bar = article::ScrollBarRect(g);
    if (m_scrollBar.GetSafeHwnd() != nullptr) {
      m_scrollBar.MoveWindow(&bar);
    } else {
      m_scrollBar.Create(WS_CHILD | SBS_VERT | SBS_RIGHTALIGN, bar, this, ID_ARTICLE_SCROLL);
    }
    m_scrollBar.SetScrollRange(0, article::ScrollMax(TextHeight(), m_lineHeight, insetHeight));
    m_scrollBar.SetScrollPos(0);
    m_scrollBar.ShowWindow(SW_SHOW);
    m_scrollOffset = 0;
    m_scrollBar.SetFocus();
  } else {
    // A text that fits after a turn shows from its top, without the bar.
    if (m_scrollBar.GetSafeHwnd() != nullptr) m_scrollBar.ShowWindow(SW_HIDE);
    m_scrollOffset = 0;
  }
  BuildButtonBar();
}

void CDlgInfoDetail::DrawContent() {
  if (!m_sheet.IsOpen()) return;
  const int h = MeasureTextHeight();
  const int l = article::LineHeight(h);
  const article::Geometry g = CurrentGeometry();
  const SIZE size = article::SheetSize(g);
  const long long textHeight = article::TextHeight(l, BodyLineCount(), m_titleLineCount, m_secondLineCount);
  const POINT place = article::SheetPlace(g, textHeight);
  const CRect sheet(0, 0, size.cx, size.cy);
  CDC& dc = m_sheet;

  dc.FillSolidRect(&sheet, article::kSheet);
  dc.Draw3dRect(&sheet, article::kFrameLight, article::kFrameDark);
  dc.SetBkMode(TRANSPARENT);

  // Title: each of its lines has two line heights; the text sits two thirds down its slot.
  const int left = l / 2 + 2;
  const int right = sheet.right - l / 2 - 2;
  const long long titleTop = m_scrollOffset;
  const long long titleHeight = 2LL * l * m_titleLineCount;
  const auto clampY = [](long long y) { return static_cast<int>(std::clamp<long long>(y, INT_MIN / 2, INT_MAX / 2)); };
  if (!m_title.IsEmpty() && titleTop + titleHeight > 0 && titleTop < sheet.bottom) {
    CFont titleFont;
    CreateTitleFont(&titleFont, h);
    CFont* oldFont = dc.SelectObject(&titleFont);
    CRect measured(left, 0, right, 0);
    dc.DrawText(m_title, &measured, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    CRect slot(left, clampY(titleTop), right, clampY(titleTop + titleHeight));
    slot.top = clampY(titleTop + (titleHeight - measured.Height()) * 2 / 3);
    dc.SetTextColor(article::kTitleColour);
    dc.DrawText(m_title, &slot, DT_WORDBREAK | DT_CENTER);
    dc.SelectObject(oldFont);
  }

  // The second line, and the separator under it when that is on the sheet.
  const long long secondTop = titleTop + titleHeight;
  if (secondTop + l > 0 && secondTop < sheet.bottom) {
    CRect slot(left, clampY(secondTop), right, clampY(secondTop + l));
    dc.SetTextColor(article::kSecondLineColour);
    dc.DrawText(m_secondLine, &slot, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  const POINT separatorCorner{left, clampY(secondTop + l)};
  if (::PtInRect(&sheet, separatorCorner)) dc.FillSolidRect(left, separatorCorner.y - 2, right - left, 2, article::kTitleColour);

  // The body: only the lines on the sheet are drawn.
  dc.SetTextColor(article::kBodyColour);
  const article::LineRange visible = article::VisibleBodyLines(secondTop, l, BodyLineCount(), sheet.bottom);
  for (int i = visible.first; i < visible.end; ++i) {
    const article::LineSpan& line = m_lines[static_cast<size_t>(i)];
    const long long top = secondTop + static_cast<long long>(l) * (i + 1);
    CRect slot(left, clampY(top), right, clampY(top + l));
    dc.DrawText(m_body.GetString() + line.start, line.length, &slot, DT_SINGLELINE | DT_VCENTER);
  }

  // The end mark: at the sheet's bottom when the text fits, else under the last line.
  HBITMAP mark = GetSkinImage(u"zx.png");
  const SIZE markSize = BitmapSize(mark);
  const long long endSlotBottom = secondTop + static_cast<long long>(l) * (BodyLineCount() + 2);
  const RECT inset = article::InsetViewRect(g);
  const bool fits = textHeight <= inset.bottom - inset.top;
  const long long markTop = fits ? sheet.bottom - markSize.cy : endSlotBottom + l - markSize.cy;
  if (markTop < sheet.bottom && markTop + markSize.cy > 0) CopyImage(&dc, mark, sheet.right - markSize.cx, clampY(markTop));

  if (CDC* window = GetDC()) {
    m_sheet.CopyTo(window, place.x, place.y, sheet.Width(), sheet.Height());
    ReleaseDC(window);
  }
}

void CDlgInfoDetail::DrawBars(CDC* dc) {
  if (dc == nullptr) return;
  CRect window;
  GetWindowRect(&window);
  const int width = window.Width();
  const int height = window.Height();
  dc->FillSolidRect(0, 0, width, height, article::kBackground);

  HBITMAP top = GetSkinImage(u"top0.png");
  const SIZE topSize = BitmapSize(top);
  StretchImage(dc, top, 0, 0, width, topSize.cy);
  HBITMAP bottom = GetSkinImage(u"btbg.png");
  const SIZE bottomSize = BitmapSize(bottom);
  StretchImage(dc, bottom, 0, height - bottomSize.cy, width, bottomSize.cy);

  const CString title = formrules::TitleText(m_pPage != nullptr ? m_pPage->title : CUtf8String(), GetTitleCharCount());
  m_showBack = g_history.GetCount() >= 1 ? TRUE : FALSE;
  DrawTopButtons(this, dc, m_titleImageWidth, m_titleBarHeight, m_showBack, FALSE);
  DrawHomeButton(this, dc);
  DrawBottomButtons(this, dc, m_bottomBarHeight);

  dc->SetTextColor(RGB(255, 255, 255));
  dc->SetBkMode(TRANSPARENT);
  CRect titleRect(0, 0, width / 2, m_titleBarHeight);
  dc->DrawText(title, &titleRect, DT_SINGLELINE | DT_VCENTER);
}

BOOL CDlgInfoDetail::OnEraseBkgnd(CDC* dc) {
  DrawBars(dc);
  return TRUE;
}

void CDlgInfoDetail::OnPaint() {
  CPaintDC paint(this);
  DrawContent();
}

BOOL CDlgInfoDetail::SetScrollPosition(int next) {
  const int old = m_scrollBar.GetScrollPos();
  if (next == old) return FALSE;
  m_scrollBar.SetScrollPos(next);
  m_scrollOffset += old - next;
  return TRUE;
}

void CDlgInfoDetail::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (m_scrollBar.GetSafeHwnd() == nullptr) return;
  int minPos = 0;
  int maxPos = 0;
  m_scrollBar.GetScrollRange(&minPos, &maxPos);
  SetScrollPosition(article::ScrollPosition(code, static_cast<int>(pos), m_scrollBar.GetScrollPos(), minPos, maxPos));
  DrawContent();
  (void)bar;
}

void CDlgInfoDetail::OnLButtonDown(UINT flags, CPoint point) {
  m_dragging = TRUE;
  SetCapture();
  m_lastDragY = point.y;
  HitTestButtonBars(this, point.x, point.y, m_showBack, TRUE);
  CPageForm::OnLButtonDown(flags, point);
}

void CDlgInfoDetail::OnMouseMove(UINT flags, CPoint point) {
  if (m_dragging) {
    CRect client;
    GetClientRect(&client);
    const int room = client.bottom - m_bottomBarHeight - m_buttonBarHeight - m_titleBarHeight - 8;
    if (room < TextHeight() && HasScrollBar()) {
      int minPos = 0;
      int maxPos = 0;
      m_scrollBar.GetScrollRange(&minPos, &maxPos);
      const int next = article::DragPosition(m_scrollBar.GetScrollPos(), m_lastDragY, point.y, maxPos);
      m_lastDragY = point.y;
      if (SetScrollPosition(next)) DrawContent();
    }
  }
  CPageForm::OnMouseMove(flags, point);
}

void CDlgInfoDetail::OnLButtonUp(UINT flags, CPoint point) {
  if (m_dragging) {
    m_dragging = FALSE;
    ::ReleaseCapture();
  }
  HitTestButtonBars(this, point.x, point.y, m_showBack, FALSE);
  CPageForm::OnLButtonUp(flags, point);
}

void CDlgInfoDetail::OnSize(UINT type, int cx, int cy) {
  if (!m_initialised) return;
  CPageForm::OnSize(type, cx, cy);
  HideShellBars();
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  if (screenWidth != m_screenWidth) {
    m_screenWidth = screenWidth;
    CreateBackBuffer();
    Invalidate();
  }
}

void CDlgInfoDetail::OnActivate(UINT state, CWnd* other, BOOL minimized) { OnActivateShared(state, other, minimized); }

void CDlgInfoDetail::OnDestroy() {
  ReleaseTicker();
  ::SipShowIM(SIPF_OFF);
  DestroyControls();
  CPageForm::OnDestroy();
}
