// The read-out box over a chart.
#include "charts/readout_box.h"

#include "platform/gdi/memory_dc.h"

namespace charts {

namespace {

constexpr COLORREF BOX_GREY = RGB(192, 192, 192);

}  // namespace

void DrawReadoutBox(CDC* dc, const RECT& box) {
  const int width = box.right - box.left;
  const int height = box.bottom - box.top;
  CPen grey(PS_SOLID, 1, BOX_GREY);
  CPen* oldPen = dc->SelectObject(&grey);
  HGDIOBJ oldBrush = dc->SelectObject(::GetStockObject(HOLLOW_BRUSH));
  dc->RoundRect(box.left, box.top, box.right, box.bottom, 5, 5);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);

  CMemoryDC layer(dc, width, height);
  if (!layer.IsOpen()) return;
  CPen* oldLayerPen = layer.SelectObject(&grey);
  HGDIOBJ oldLayerBrush = layer.SelectObject(::GetStockObject(WHITE_BRUSH));
  layer.RoundRect(0, 0, width, height, 10, 10);
  layer.SelectObject(oldLayerBrush);
  layer.SelectObject(oldLayerPen);
  const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 150, 0};
  ::AlphaBlend(dc->GetSafeHdc(), box.left, box.top, width, height, layer.GetSafeHdc(), 0, 0, width, height, blend);
}

}  // namespace charts
