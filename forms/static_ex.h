// CStaticEx: the text label of the input-form pages. It paints its text with a transparent
// background, so that the form's own background shows around the letters, and ignores taps.
#pragma once

#include "platform/afx.h"

class CStaticEx : public CStatic {
 public:
  CStaticEx();

  // The reflected control-colour message: transparent text on the null brush.
  HBRUSH CtlColor(CDC* dc, UINT ctlColor);

  CString m_strText;  // kept with the label; nothing reads it

 protected:
  void OnLButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
