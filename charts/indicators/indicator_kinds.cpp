// One paint of the selected indicator kind: its object is created, computed over the bars, drawn
// into the pane and deleted again.
#include <memory>
#include <new>

#include "charts/indicators/indicators.h"

namespace {

template <class Kind>
void ComputeAndDraw(CDC* dc, const KLineBarArray* bars, int first, int n, int left, int top, int width, int height,
                    int labelLeft) {
  std::unique_ptr<Kind> object(new (std::nothrow) Kind());
  if (!object) return;  // no memory: no indicator in this paint
  object->Compute(bars, first, n);
  object->Draw(dc, left, top, width, height, labelLeft);
}

}  // namespace

void DrawIndicatorKind(int kind, CDC* dc, const KLineBarArray* bars, int first, int n, int left, int top, int width,
                       int height, int labelLeft) {
  switch (kind) {
    case 0:
      ComputeAndDraw<CMacdIndicator>(dc, bars, first, n, left, top, width, height, labelLeft);
      break;
    case 1:
      ComputeAndDraw<CKdjIndicator>(dc, bars, first, n, left, top, width, height, labelLeft);
      break;
    case 2:
      ComputeAndDraw<CRocIndicator>(dc, bars, first, n, left, top, width, height, labelLeft);
      break;
    case 3:
      ComputeAndDraw<CDmaIndicator>(dc, bars, first, n, left, top, width, height, labelLeft);
      break;
    case 4: {
      std::unique_ptr<CRsiIndicator> rsi(new (std::nothrow) CRsiIndicator());
      if (!rsi) return;
      const int periods[3] = {6, 12, 24};
      rsi->Compute(bars, first, n, periods, 1);
      rsi->Draw(dc, left, top, width, height, labelLeft);
      break;
    }
    case 5:
      ComputeAndDraw<CRangeIndicator>(dc, bars, first, n, left, top, width, height, labelLeft);
      break;
    case 6:
      ComputeAndDraw<CDmiIndicator>(dc, bars, first, n, left, top, width, height, labelLeft);
      break;
    case 7:
      ComputeAndDraw<CBollIndicator>(dc, bars, first, n, left, top, width, height, labelLeft);
      break;
    case 8:
      ComputeAndDraw<CSarIndicator>(dc, bars, first, n, left, top, width, height, labelLeft);
      break;
    default:
      break;
  }
}
