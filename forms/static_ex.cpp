// The transparent label.
#include "forms/static_ex.h"

BEGIN_MESSAGE_MAP(CStaticEx, CStatic)
  ON_WM_CTLCOLOR_REFLECT()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CStaticEx::CStaticEx() = default;

HBRUSH CStaticEx::CtlColor(CDC* dc, UINT ctlColor) {
  (void)ctlColor;
  if (dc != nullptr) dc->SetBkMode(TRANSPARENT);
  return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

void CStaticEx::OnLButtonDown(UINT flags, CPoint point) {
  // Taps on a label do nothing.
  (void)flags;
  (void)point;
}
