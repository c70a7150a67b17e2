// The owner-drawn link list.
#include "forms/link_list.h"

#include <algorithm>

#include "core/skin.h"
#include "platform/gdi/memory_dc.h"

namespace {

// Combines a skin bitmap into the DC with SRCAND: its white leaves the destination as it was.
void BlitAnd(CDC& dc, HBITMAP bitmap, int x, int y) {
  if (bitmap == nullptr) return;
  const SIZE size = BitmapSize(bitmap);
  CDC source;
  source.CreateCompatibleDC(&dc);
  HGDIOBJ old = source.SelectObject(static_cast<HGDIOBJ>(bitmap));
  dc.BitBlt(x, y, size.cx, size.cy, &source, 0, 0, SRCAND);
  source.SelectObject(old);
}

}  // namespace

BEGIN_MESSAGE_MAP(CMyListCtrl, CListCtrl)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
  ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CMyListCtrl::CMyListCtrl() = default;

CMyListCtrl::~CMyListCtrl() = default;

int CMyListCtrl::OnCreate(LPCREATESTRUCT cs) {
  const int result = CListCtrl::OnCreate(cs);
  if (result == -1) return -1;
  const SIZE icon = BitmapSize(GetSkinImage(u"zxicon.png"));
  m_iconWidth = icon.cx;
  m_iconHeight = icon.cy;
  SetTimer(TIMER_MARQUEE, MARQUEE_PERIOD, nullptr);
  return result;
}

void CMyListCtrl::OnDestroy() {
  CListCtrl::OnDestroy();
  KillTimer(TIMER_MARQUEE);
}

int CMyListCtrl::TextWidthOf(int item) {
  if (item < 0) return 0;
  const CString text = GetItemText(item, 0);
  CClientDC dc(this);
  if (dc.GetSafeHdc() == nullptr) return 0;
  CRect measure(0, 0, 0, 0);
  dc.DrawText(text, &measure, DT_CALCRECT | DT_SINGLELINE);
  return measure.Width();
}

int CMyListCtrl::RowTop(int row, int rowHeight) const {
  POINT at = {0, 0};
  if (GetItemPosition(row, &at)) return at.y;
  // No position for rows past the last item: they follow the last one at the row height.
  const int count = GetItemCount();
  POINT last = {0, 0};
  if (count > 0 && row >= count && GetItemPosition(count - 1, &last)) return last.y + (row - count + 1) * rowHeight;
  return row * rowHeight;
}

void CMyListCtrl::DrawList() {
  if (m_hWnd == nullptr) return;
  CClientDC dc(this);
  if (dc.GetSafeHdc() == nullptr) return;
  CRect client;
  GetClientRect(&client);

  CMemoryDC memory(&dc, client);
  memory.FillSolidRect(&client, m_colorBack);

  const int selected = GetNextItem(-1, LVNI_SELECTED);
  m_selectedRow = selected;

  const int count = GetItemCount();
  int rowHeight = 0;
  CRect first(0, 0, 0, 0);
  if (count > 0 && GetItemRect(0, &first, LVIR_BOUNDS)) rowHeight = first.Height();
  if (rowHeight <= 0) rowHeight = 1;

  // The bands, one per row and for the empty rows of the page.
  const int rows = std::max(count, GetCountPerPage());
  for (int i = 0; i <= rows; ++i) {
    const int top = RowTop(i, rowHeight);
    const int bottom = RowTop(i + 1, rowHeight);
    const COLORREF color = i == selected ? m_colorSelected : (i % 2 == 0 ? m_colorEven : m_colorOdd);
    memory.FillSolidRect(CRect(client.left, top, client.right, bottom), color);
  }

  HBITMAP icon = GetSkinImage(u"zxicon.png");
  memory.SetBkMode(TRANSPARENT);
  for (int i = 0; i < count; ++i) {
    const int top = RowTop(i, rowHeight);
    const int bottom = RowTop(i + 1, rowHeight);
    const int shift = i == selected ? m_marqueeRect.left : 0;
    BlitAnd(memory, icon, 5 + shift, top + (bottom - top - m_iconHeight) / 2);
    CRect text(m_iconWidth * 3 / 2 + 5 + shift, top, GetSystemMetrics(SM_CXSCREEN) + shift, bottom);
    memory.SetTextColor(i == selected ? 0xFFFFFF : 0x000000);
    memory.DrawText(GetItemText(i, 0), &text, DT_VCENTER | DT_SINGLELINE);
  }

  HBITMAP watermark = GetSkinImage(u"watermark.png");
  const SIZE mark = BitmapSize(watermark);
  BlitAnd(memory, watermark, (client.Width() - mark.cx) / 2, (client.Height() - mark.cy) / 2);

  memory.CopyTo(&dc, 0, 0);
}

void CMyListCtrl::OnTimer(UINT_PTR id) {
  if (id != TIMER_MARQUEE) {
    CListCtrl::OnTimer(id);
    return;
  }
  const int selected = GetNextItem(-1, LVNI_SELECTED);
  m_selectedRow = selected;
  if (selected < 0) return;
  const int width = TextWidthOf(selected);
  CRect client;
  GetClientRect(&client);
  if (width + m_iconWidth * 3 / 2 + 5 < client.Width()) {
    // The text fits: nothing moves.
    m_marqueeRect = RECT{0, 0, width + MARQUEE_TAIL, 0};
    m_marqueeRow = -1;
    return;
  }
  if (selected != m_marqueeRow) {
    m_marqueeRow = selected;
    m_marqueeRect = RECT{0, 0, width + MARQUEE_TAIL, 0};
  }
  // The text and its tail have left the row: it comes back in from the right edge.
  if (m_marqueeRect.right < 1)
    OffsetRect(&m_marqueeRect, GetSystemMetrics(SM_CXSCREEN) + (m_marqueeRect.right - m_marqueeRect.left), 0);
  OffsetRect(&m_marqueeRect, -MARQUEE_STEP, 0);
  DrawList();
}

void CMyListCtrl::OnPaint() {
  CPaintDC paint(this);
  // Every repaint puts the scrolling text back at its place.
  m_marqueeRect = RECT{0, 0, TextWidthOf(m_selectedRow) + MARQUEE_TAIL, 0};
  DrawList();
}

BOOL CMyListCtrl::OnEraseBkgnd(CDC* dc) {
  (void)dc;
  DrawList();
  return TRUE;
}

void CMyListCtrl::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
  // The list paints itself whole; item drawing is not used.
  (void)id;
  (void)item;
}
