// One paint of the selected indicator kind: its object is created, computed over the bars, drawn
// into the pane and deleted again.
#include <memory>
#include <new>

#include "charts/indicators/indicators.h"

namespace {

template <class Kind>
int ComputeKind(Kind* object, const KLineBarArray* bars, int first, int n) {
  return object->Compute(bars, first, n);
}

int ComputeKind(CRsiIndicator* object, const KLineBarArray* bars, int first, int n) {
  const int periods[3] = {6, 12, 24};
  return object->Compute(bars, first, n, periods, 1);
}

template <class Kind>
void ComputeAndDraw(CDC* dc, const KLineBarArray* bars, int first, int n, int left, int top, int width, int height,
                    int labelLeft) {
  std::unique_ptr<Kind> object(new (std::nothrow) Kind());
  if (!object) return;  // no memory: no indicator in this paint
  ComputeKind(object.get(), bars, first, n);
  object->Draw(dc, left, top, width, height, labelLeft);
}

using KindPainter = void (*)(CDC*, const KLineBarArray*, int, int, int, int, int, int, int);

constexpr KindPainter kPainters[INDICATOR_KIND_COUNT] = {
    &ComputeAndDraw<CMacdIndicator>, &ComputeAndDraw<CKdjIndicator>,   &ComputeAndDraw<CRocIndicator>,
    &ComputeAndDraw<CDmaIndicator>,  &ComputeAndDraw<CRsiIndicator>,   &ComputeAndDraw<CRangeIndicator>,
    &ComputeAndDraw<CDmiIndicator>,  &ComputeAndDraw<CBollIndicator>,  &ComputeAndDraw<CSarIndicator>,
};

}  // namespace

void DrawIndicatorKind(int kind, CDC* dc, const KLineBarArray* bars, int first, int n, int left, int top, int width,
                       int height, int labelLeft) {
  if (kind < 0 || kind >= INDICATOR_KIND_COUNT) return;
  kPainters[kind](dc, bars, first, n, left, top, width, height, labelLeft);
}
