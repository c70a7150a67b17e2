// The About screen: the watermark, the version picture, the display name with the client
// version, two notice lines, the customer-service line and one "确定" button.
#pragma once

#include "platform/afx.h"

constexpr UINT IDD_ABOUT = 138;

class CAbout : public CDialog {
 public:
  CAbout();

  // The OK button's place for a text of w x h pixels in the area (0, 0, width, height).
  static RECT ButtonRect(int textWidth, int textHeight, int width, int height);

  BOOL m_layoutDone = FALSE;
  int m_screenWidth = 0;
  int m_clientHeightPortrait = 0;
  int m_clientHeightLandscape = 0;

 protected:
  BOOL OnInitDialog() override;
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  void PlaceButton(int width, int height);
};
