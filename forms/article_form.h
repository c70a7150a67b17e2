// CDlgInfoDetail: the page form of articles (type 12): a news item or information text with its
// title, a second line (date and source) and a body, on a white sheet between the title bar and
// the action-button bar. The body is wrapped once, as a hidden multi-line edit breaks it, and the
// sheet scrolls by its scroll bar or by a finger drag; turning the screen wraps it again.
//
// The navigator creates it with new, sets m_pPage and m_pPageManager, runs DoModal, then copies
// m_pPendingAction, takes over m_pNextPage and deletes the form.
#pragma once

#include <functional>
#include <vector>

#include "forms/page_form.h"
#include "platform/afx.h"
#include "platform/gdi/memory_dc.h"

constexpr UINT IDD_ARTICLE_FORM = 105;
constexpr UINT ID_ARTICLE_WRAP_EDIT = 5001;
constexpr UINT ID_ARTICLE_SCROLL = 7002;

// The rules of the article form, without a window.
namespace article {

constexpr COLORREF kBackground = 0x969696;
constexpr COLORREF kSheet = 0xFFFFFF;
constexpr COLORREF kFrameLight = 0xF0F0F0;
constexpr COLORREF kFrameDark = 0x000000;
constexpr COLORREF kTitleColour = 0x282896;
constexpr COLORREF kSecondLineColour = 0xA5A5A5;
constexpr COLORREF kBodyColour = 0x000000;
constexpr int kLineStep = 5;   // SB_LINEUP / SB_LINEDOWN, pixels
constexpr int kPageStep = 20;  // SB_PAGEUP / SB_PAGEDOWN, pixels
// The body is broken in pieces of about this many characters (every line of a piece but its
// last is a line of the whole text), so that a body of any length costs time in proportion to
// its length; a piece grows up to the longest the edit hands out as one line.
constexpr int kWrapPiece = 512;
constexpr int kMaxWrapPiece = 0xFFFF;
constexpr int kPieceLineEnds = 32;

// The body as wrapped and drawn: the colour tags removed; the text ends at a NUL character.
CString PrepareBody(const CString& body);

// The line height L for a text height h: (int)(1.4 h).
int LineHeight(int textHeight);
// E: every body line and the second line take L, each title line 2L.
long long TextHeight(int lineHeight, int bodyLines, int titleLines, int secondLines);

// One wrapped line: where it starts in the text and how many characters are drawn.
struct LineSpan {
  int start = 0;
  int length = 0;
};
// Breaks text[0, length) into lines as the wrap does it, positions relative to text.
using PieceBreaker = std::function<std::vector<LineSpan>(const char16_t* text, int length)>;
// The lines of the whole text, broken piece by piece: each piece of about pieceLength
// characters (and at most kPieceLineEnds line ends) keeps all its lines but the last, and the next piece starts where that last line
// starts. A piece that is one line only is tried again twice as long; at maxPieceLength it is
// kept as one line (*forcedCuts counts those, when given).
std::vector<LineSpan> WrapInPieces(const CString& text, int pieceLength, const PieceBreaker& breaker,
                                   int* forcedCuts = nullptr, int maxPieceLength = kMaxWrapPiece);
// The lines of text as the edit control breaks it (its width, margins and font as set).
std::vector<LineSpan> EditLines(CEdit& edit, const char16_t* text, int length);

// The places of the sheet, from the client area and the bars.
struct Geometry {
  int clientWidth = 0;
  int clientBottom = 0;
  int titleBarHeight = 0;
  int bottomBarHeight = 0;
  int buttonBarHeight = 0;
  bool hasActions = false;
  int lineHeight = 0;  // L
};
RECT EditRect(const Geometry& g);       // the hidden edit that wraps the body
RECT ViewRect(const Geometry& g);       // between the title bar and the button (or bottom) bar
RECT InsetViewRect(const Geometry& g);  // the view less 4 pixels on every side
SIZE SheetSize(const Geometry& g);      // the back buffer: the inset view less the bar's room
RECT ScrollBarRect(const Geometry& g);
// Where the sheet's top-left corner goes on the screen: beside the scroll bar when the text is
// taller than the sheet, else centred in the room of the absent bar.
POINT SheetPlace(const Geometry& g, long long textHeight);
// The scroll range's maximum: E + 2L - inset height (0 .. INT_MAX).
int ScrollMax(long long textHeight, int lineHeight, int insetHeight);

// The bar's position after a scroll code (SB_*), thumb being SB_THUMBPOSITION's position.
int ScrollPosition(UINT code, int thumb, int pos, int minPos, int maxPos);
// The bar's position after a drag step from lastY to y: the text follows the finger, within
// 0 .. maxPos.
int DragPosition(int pos, int lastY, int y, int maxPos);

// The body lines [first, end) whose slots overlap a sheet of that height, the slot of line i
// being [top + (i + 1) L, top + (i + 2) L) with top the second line's slot top.
struct LineRange {
  int first = 0;
  int end = 0;
};
LineRange VisibleBodyLines(long long secondLineTop, int lineHeight, int count, int sheetHeight);

}  // namespace article

class CDlgInfoDetail : public CPageForm {
  DECLARE_DYNAMIC(CDlgInfoDetail)

 public:
  explicit CDlgInfoDetail(CWnd* parent = nullptr);
  ~CDlgInfoDetail() override;

  CString m_title;       // "tl"
  CString m_secondLine;  // "tm"
  CString m_body;        // "ct", as wrapped: without its colour tags
  int m_titleLineCount = 0;
  int m_secondLineCount = 0;
  std::vector<article::LineSpan> m_lines;  // the body's wrapped lines, in m_body
  int m_lineHeight = 0;                    // L
  int m_scrollOffset = 0;                  // 0 at the top, negative when scrolled down
  CScrollBar m_scrollBar;                  // 7002, created when the text is taller than the sheet
  CMemoryDC m_sheet;                       // the sheet, drawn at the scroll offset
  BOOL m_dragging = FALSE;
  int m_lastDragY = 0;
  BOOL m_initialised = FALSE;

  int BodyLineCount() const { return static_cast<int>(m_lines.size()); }
  CString BodyLine(int i) const;
  long long TextHeight() const;
  article::Geometry CurrentGeometry() const;
  BOOL HasScrollBar() const;

  // Wraps the body and the title for the current width.
  void LayoutText();
  // Wraps again, makes the back buffer for the current size, configures the scroll bar and
  // builds the button bar.
  void CreateBackBuffer();
  // Draws the sheet at the scroll offset and copies it to the window.
  void DrawContent();
  void DrawBars(CDC* dc);
  void DestroyControls();

 protected:
  BOOL OnInitDialog() override;

  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnSize(UINT type, int cx, int cy);
  void OnDestroy();
  void OnActivate(UINT state, CWnd* other, BOOL minimized);
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  int MeasureTextHeight();
  // The title font: the dialog font one and a half times as high (height h without one).
  BOOL CreateTitleFont(CFont* font, int textHeight);
  // Moves the bar to the position and the text with it; TRUE when it moved.
  BOOL SetScrollPosition(int next);
};
