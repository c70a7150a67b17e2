// The start-up screen: a picture, a progress bar that keeps moving and a box of text scrolling
// upwards, shown modeless over the main dialog while the skin loads and the version check is
// asked. It never closes itself: it asks its owner with WM_SPLASH_DONE, and the owner destroys
// it once the skin images are loaded.
#pragma once

#include "platform/afx.h"

// Posted by the splash to its owner when it may close (both parameters 0).
constexpr UINT WM_SPLASH_DONE = WM_USER + 20;  // 1044

// The splash's dialog template: a visible popup with a border; its size is set at start.
constexpr UINT IDD_STARTUP = 250;

constexpr UINT IDC_SPLASH_PROGRESS = 7050;

constexpr UINT_PTR TIMER_SPLASH_PROGRESS = 1;  // every second
constexpr UINT_PTR TIMER_SPLASH_SCROLL = 2;    // every 100 ms

// The splash's colours (COLORREF, red in the low byte).
constexpr COLORREF SPLASH_BACKGROUND = 0x2019BF;
constexpr COLORREF SPLASH_BOX = 0x453EC7;

// The introduction shown while no start-up text from the server is stored: seven lines joined
// by CR LF.
extern const char16_t* const SPLASH_INTRODUCTION;

// The progress bar's place for a screen of the given size.
RECT SplashProgressRect(int screenWidth, int screenHeight, bool bigScreen);

class CStartUpDlg : public CDialog {
 public:
  CStartUpDlg();
  ~CStartUpDlg() override;

  BOOL PreTranslateMessage(MSG* msg) override;
  // Paints the whole splash, double-buffered.
  void DrawSplash();
  // Paints the scrolling text's box alone, in place: the frame of the scrolling text. The rest
  // of the splash does not change between frames, so a frame needs no full-screen buffer.
  void DrawTextBox();

  CProgressCtrl m_progress;
  DWORD m_startTick = static_cast<DWORD>(-1);
  int m_screenWidth = -1;
  int m_screenHeight = -1;
  BOOL m_layoutDone = FALSE;
  CString m_strText;
  CWnd* m_pOwner = nullptr;
  int m_scrollOffset = 0;
  BOOL m_ownerReady = FALSE;

 protected:
  BOOL OnInitDialog() override;
  void OnTimer(UINT_PTR id);
  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  void OnActivate(UINT state, CWnd* other, BOOL minimized);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void ApplyFullScreen();
  // The picture, decoded once for the splash's life (null when the file is missing).
  HBITMAP Picture();
  void ReleasePicture();
  // The text box onto target (the splash's buffer or its window), dc the window's DC.
  void DrawTextBox(CDC* target, CDC* dc, int width, int height);
  HBITMAP m_picture = nullptr;
  bool m_pictureLoaded = false;
};
