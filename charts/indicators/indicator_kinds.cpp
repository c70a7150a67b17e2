// One paint of the selected indicator kind: its object is created, computed over the bars, drawn
// into the pane and deleted again.
#include <memory>
#include <new>

#include "charts/indicators/indicators.h"

namespace {

// Runs one indicator kind for a single call, either computed alone or computed and drawn. Both
// entry points pick the class by number, one through a switch and the other through a table of
// function pointers, and reach its Compute through the ComputeKind overloads. Each call builds a
// new object, so no results carry over from one paint to the next.
template <class Kind>
int ComputeKind(Kind* object, const KLineBarArray* bars, int first, int n) {
  return object->Compute(bars, first, n);
}

// Overload resolution prefers this non-template to the template above, which could not pass the
// two extra arguments. The periods fill RSI1, RSI2 and RSI3 in this order.
int ComputeKind(CRsiIndicator* object, const KLineBarArray* bars, int first, int n) {
  const int periods[3] = {6, 12, 24};
  return object->Compute(bars, first, n, periods, 1);
}

template <class Kind>
void ComputeAndDraw(CDC* dc, const KLineBarArray* bars, int first, int n, int left, int top, int width, int height,
                    int labelLeft) {
  std::unique_ptr<Kind> object(new (std::nothrow) Kind());
  if (!object) return;  // no memory: no indicator in this paint
  // The result is dropped: Draw is called even after a Compute that returned 0 and has to notice
  // that itself.
  ComputeKind(object.get(), bars, first, n);
  object->Draw(dc, left, top, width, height, labelLeft);
}

using KindPainter = void (*)(CDC*, const KLineBarArray*, int, int, int, int, int, int, int);

// Indexed by kind, so the order must match the cases of ComputeIndicatorKind: entry 4 is RSI in
// both. A missing entry would compile as a null pointer.
constexpr KindPainter kPainters[INDICATOR_KIND_COUNT] = {
    &ComputeAndDraw<CMacdIndicator>, &ComputeAndDraw<CKdjIndicator>,   &ComputeAndDraw<CRocIndicator>,
    &ComputeAndDraw<CDmaIndicator>,  &ComputeAndDraw<CRsiIndicator>,   &ComputeAndDraw<CRangeIndicator>,
    &ComputeAndDraw<CDmiIndicator>,  &ComputeAndDraw<CBollIndicator>,  &ComputeAndDraw<CSarIndicator>,
};

}  // namespace

int ComputeIndicatorKind(int kind, const KLineBarArray* bars, int first, int n) {
  switch (kind) {
    // The temporary owner lives to the end of the full expression, so the object outlasts Compute
    // and is deleted before the function returns.
    case 0: return ComputeKind(std::make_unique<CMacdIndicator>().get(), bars, first, n);
    case 1: return ComputeKind(std::make_unique<CKdjIndicator>().get(), bars, first, n);
    case 2: return ComputeKind(std::make_unique<CRocIndicator>().get(), bars, first, n);
    case 3: return ComputeKind(std::make_unique<CDmaIndicator>().get(), bars, first, n);
    case 4: return ComputeKind(std::make_unique<CRsiIndicator>().get(), bars, first, n);
    case 5: return ComputeKind(std::make_unique<CRangeIndicator>().get(), bars, first, n);
    case 6: return ComputeKind(std::make_unique<CDmiIndicator>().get(), bars, first, n);
    case 7: return ComputeKind(std::make_unique<CBollIndicator>().get(), bars, first, n);
    case 8: return ComputeKind(std::make_unique<CSarIndicator>().get(), bars, first, n);
    default: return 0;
  }
}

void DrawIndicatorKind(int kind, CDC* dc, const KLineBarArray* bars, int first, int n, int left, int top, int width,
                       int height, int labelLeft) {
  // Keeps the index inside the table, negative kinds included.
  if (kind < 0 || kind >= INDICATOR_KIND_COUNT) return;
  kPainters[kind](dc, bars, first, n, left, top, width, height, labelLeft);
}
