// The read-out box over a chart.
#include "charts/readout_box.h"

namespace charts {

namespace {

// Draws an outline straight onto the target, then blends a cached picture of the box over it,
// redrawing that picture only when the size changes.
constexpr COLORREF BOX_GREY = RGB(192, 192, 192);

}  // namespace

void ReadoutBox::Draw(CDC* dc, const RECT& box) {
  const int width = box.right - box.left;
  const int height = box.bottom - box.top;
  CPen grey(PS_SOLID, 1, BOX_GREY);
  CPen* oldPen = dc->SelectObject(&grey);
  HGDIOBJ oldBrush = dc->SelectObject(::GetStockObject(HOLLOW_BRUSH));
  dc->RoundRect(box.left, box.top, box.right, box.bottom, 5, 5);
  // The old objects go back before the pen is destroyed, as GDI must not delete a selected pen.
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
  if (width <= 0 || height <= 0) return;

  if (!layer_.IsOpen() || layer_.Width() != width || layer_.Height() != height) {
    // A new bitmap is black; the rounded rectangle leaves its corners so.
    layer_.Release();
    // On failure just the outline shows.
    if (!layer_.Create(dc, width, height)) return;
    CPen* oldLayerPen = layer_.SelectObject(&grey);
    HGDIOBJ oldLayerBrush = layer_.SelectObject(::GetStockObject(WHITE_BRUSH));
    layer_.RoundRect(0, 0, width, height, 10, 10);
    layer_.SelectObject(oldLayerBrush);
    layer_.SelectObject(oldLayerPen);
  }
  // Alpha 150 of 255 is about 59 percent: white over black gives a grey of 150.
  const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 150, 0};
  ::AlphaBlend(dc->GetSafeHdc(), box.left, box.top, width, height, layer_.GetSafeHdc(), 0, 0, width, height, blend);
}

}  // namespace charts
