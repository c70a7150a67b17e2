// The read-out box over a chart.
#pragma once

#include "platform/afx.h"
#include "platform/gdi/memory_dc.h"

namespace charts {

// A light grey rounded outline (corner 5), then a white rounded rectangle with a grey border
// (corner 10) blended over the chart at a constant alpha of 150. The rounded rectangle is drawn
// once for a size and kept: a box of the same size blends the same picture.
class ReadoutBox {
 public:
  ReadoutBox() = default;
  ReadoutBox(const ReadoutBox&) = delete;
  ReadoutBox& operator=(const ReadoutBox&) = delete;

  void Draw(CDC* dc, const RECT& box);

 private:
  CMemoryDC layer_;
};

}  // namespace charts
