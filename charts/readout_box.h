// The read-out box over a chart.
#pragma once

#include "platform/afx.h"

namespace charts {

// A light grey rounded outline (corner 5), then a white rounded rectangle with a grey border
// (corner 10) blended over the chart at a constant alpha of 150.
void DrawReadoutBox(CDC* dc, const RECT& box);

}  // namespace charts
