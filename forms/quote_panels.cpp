// The quote-panel page of the generic form: two framed quote panels one above the other and a
// footer, painted through the canvas below the title bar; a tap or Enter opens the quote of a
// panel's security, the arrow keys move between the panels.
#include <vector>

#include "forms/canvas.h"
#include "forms/custom_form.h"
#include "forms/quote_text.h"

namespace {

constexpr COLORREF BOX_FILL = 0x400000;
constexpr COLORREF BOX_SHADOW = 0x585858;

}  // namespace

void CCustomForm::PaintQuotePanels() {
  auto* page = dynamic_cast<CPanelPage*>(m_pPage);
  if (page == nullptr) return;
  PaintThroughCanvas([&](int width, int yBottom, int /*height*/) {
    const int h = yBottom - 2 * m_buttonBarHeight - m_bottomBarHeight - m_titleBarHeight - 2;
    m_upperPanelRect = DrawQuotePanel(&m_canvasDC, page->sh, 0, 0, width, h / 2, &m_upperPanelCode);
    m_lowerPanelRect = DrawQuotePanel(&m_canvasDC, page->sz, 0, h / 2, width, h, &m_lowerPanelCode);

    const CUtf8String footer = quotetext::FooterText(page->sf);
    if (!footer.IsEmpty()) {
      m_canvasDC.SetTextColor(quotetext::WHITE);
      m_canvasDC.SetBkMode(TRANSPARENT);
      CRect r(5, h + 5, width, h + m_buttonBarHeight + 3);
      m_canvasDC.DrawText(footer.ToWide(), &r, DT_WORDBREAK);
    }
  });
}

CRect CCustomForm::DrawQuotePanel(CDC* dc, const CUtf8String& text, int left, int top, int right, int bottom,
                                  CUtf8String* code) {
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const bool landscape = CurrentClientHeight() < screenWidth;
  const CSize middle = canvas::SingleLineSize(dc, u"中");
  const int width = right - left;
  const int columnWidth = landscape ? width / 3 : width / 2;

  // The framed box: two nested 3D frames around the dark fill.
  CRect box(left + 3, top + 4, left + 2 + columnWidth - 5, top + 4 + middle.cy * 25 / 6);
  dc->Draw3dRect(&box, quotetext::WHITE, BOX_SHADOW);
  box.DeflateRect(1, 1);
  dc->Draw3dRect(&box, quotetext::WHITE, BOX_SHADOW);
  box.DeflateRect(1, 1);
  dc->FillSolidRect(&box, BOX_FILL);

  // Every painting reads this panel's own code from its own text.
  const std::vector<quotetext::PanelLine> lines = quotetext::PanelLines(text, code);

  LOGFONT boldLook{};
  boldLook.lfHeight = middle.cy * 11 / 6;
  boldLook.lfWidth = middle.cx * 5 / 6;
  boldLook.lfWeight = 700;
  CFont bold;
  bold.CreateFontIndirect(&boldLook);

  dc->SetBkMode(TRANSPARENT);
  int column = 0;
  int x = left + 2;
  int y = top + 5;
  bool firstInColumn = true;
  for (const quotetext::PanelLine& line : lines) {
    CFont* oldFont = line.bold ? dc->SelectObject(&bold) : nullptr;
    const UINT align = line.bold ? DT_CENTER : 0;
    const CString prefix = line.prefix.ToWide();
    const CString value = line.value.ToWide();
    auto lineRight = [&] {
      if (column == 0) return columnWidth;
      return x + (landscape && !firstInColumn ? width / 2 : columnWidth);
    };
    auto lineHeight = [&] {
      const int prefixWidth = prefix.IsEmpty() ? 0 : canvas::SingleLineSize(dc, prefix).cx;
      const int h = canvas::WrappedHeight(dc, value, lineRight() - x - prefixWidth, align);
      const int p = canvas::WrappedHeight(dc, prefix, lineRight() - x, 0);
      return h > p ? h : p;
    };
    int h = lineHeight();
    if (y + h >= bottom) {
      // The column is full: the next one starts at the top, under a rule below the panel.
      ++column;
      x = 5 + column * columnWidth;
      y = top + 5;
      firstInColumn = true;
      CPen rule(PS_SOLID, 1, quotetext::WHITE);
      CPen* oldPen = dc->SelectObject(&rule);
      dc->MoveTo(right, bottom + 2);
      dc->LineTo(left, bottom + 2);
      dc->SelectObject(oldPen);
      if (x >= width || columnWidth <= 0) {
        if (oldFont != nullptr) dc->SelectObject(oldFont);
        break;
      }
      h = lineHeight();
    }
    const int r = lineRight();
    int valueLeft = x;
    if (!prefix.IsEmpty()) {
      dc->SetTextColor(quotetext::WHITE);
      CRect pr(x, y, r, y + h);
      dc->DrawText(prefix, &pr, DT_WORDBREAK);
      valueLeft += canvas::SingleLineSize(dc, prefix).cx;
    }
    dc->SetTextColor(line.colour);
    CRect vr(valueLeft, y, r, y + h);
    dc->DrawText(value, &vr, DT_WORDBREAK | align);
    if (oldFont != nullptr) dc->SelectObject(oldFont);
    y += h;
    firstInColumn = false;
  }

  box.OffsetRect(0, m_titleBarHeight);
  return box;
}

void CCustomForm::InvertPanel(const CRect& box) {
  CDC* window = GetDC();
  if (window == nullptr) return;
  window->InvertRect(&box);
  ReleaseDC(window);
}

BOOL CCustomForm::OnPanelKey(UINT key) {
  switch (key) {
    case VK_RETURN:
      ActivateItem(m_currentPanel);
      return TRUE;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      // Each arrow key moves to the other panel, the upper one first.
      if (m_panelKeyCount % 2 == 0) {
        m_upperPanelSelected = TRUE;
        m_lowerPanelSelected = FALSE;
        m_currentPanel = ID_UPPER_PANEL;
      } else {
        m_upperPanelSelected = FALSE;
        m_lowerPanelSelected = TRUE;
        m_currentPanel = ID_LOWER_PANEL;
      }
      ++m_panelKeyCount;
      PaintQuotePanels();
      return TRUE;
    default:
      return FALSE;
  }
}
