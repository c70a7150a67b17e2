// The skin: every PNG of the image folder held in one cache, and the three button groups that
// every screen shares (the title bar's buttons, the bottom bar's four commands and the home
// button in the bottom-left corner), painted from the cache and hit-tested by the screens'
// pen handlers.
#pragma once

#include "platform/afx.h"

// More pixels than this (320 × 240) make a big screen, which uses the "BIG_" images.
constexpr int BIG_SCREEN_PIXELS = 76800;

// One cached image: the bitmap (NULL when the file could not be loaded) and the file name as
// the folder listing gave it.
struct CSkinImage {
  HBITMAP m_hBitmap = nullptr;
  CString m_strName;
};

// CSkinImage pointers in the order of the folder listing.
extern CPtrArray g_skinImages;

// Bar state: the layout of the last paint and the pressed buttons (-1: none). A pressed index
// lasts from a pen-down to the next paint of the bar. Reset() gives the state at start.
struct SkinBarState {
  int topButtonDown = -1;
  int bottomButtonDown = -1;
  int homeButtonDown = -1;
  int topBarHeight = 0;
  int topButtonCount = 0;
  int bottomBarHeight = 0;
  RECT homeButtonRect = {0, 0, 0, 0};
  void Reset() { *this = SkinBarState(); }
};
extern SkinBarState g_skinBarState;
// The program's names for its members.
extern int& g_topButtonDown;
extern int& g_bottomButtonDown;
extern int& g_homeButtonDown;
extern int& g_topBarHeight;
extern int& g_topButtonCount;
extern int& g_bottomBarHeight;
extern RECT& g_homeButtonRect;

// Whole bitmaps (skin images or files loaded on their own) drawn onto a DC; a null bitmap
// counts as 0 x 0 and draws nothing.
SIZE BitmapSize(HBITMAP bitmap);
void CopyImage(CDC* dc, HBITMAP bitmap, int x, int y);
void StretchImage(CDC* dc, HBITMAP bitmap, int x, int y, int w, int h);
// Leaves out the pixels of the key colour.
void KeyedImage(CDC* dc, HBITMAP bitmap, int x, int y, COLORREF key);

// Loads every folder + "*.png" and appends it to the cache (a file that fails to load is kept
// with a NULL bitmap). Always TRUE.
BOOL LoadSkinImages(const CString& folder);
// The cached bitmap of the name ("BIG_" + name on a big screen), compared exactly; NULL when
// there is none. The cache keeps the bitmap.
HBITMAP GetSkinImage(const CString& name);
// Empties the cache, freeing its entries and their bitmaps.
void ClearSkinImages();

// The image names of the buttons; an index outside 0-3 gives the empty string.
CString GetTopButtonImage(int i);
CString GetTopButtonDownImage(int i);
CString GetBottomButtonImage(int i);
CString GetBottomButtonDownImage(int i);
CString GetHomeButtonImage();
CString GetHomeButtonDownImage();

// Button rectangles in the window's client coordinates; empty for a missing image.
RECT GetTopButtonRect(CWnd* window, int i);
RECT GetBottomButtonRect(CWnd* window, int i);
// Also stores the rectangle in g_homeButtonRect.
RECT GetHomeButtonRect(CWnd* window);

// The painters, called from a screen's bar painter with its back-buffer DC.
void DrawTopButtons(CWnd* window, CDC* dc, int metric, int barHeight, BOOL showBack, BOOL fourButtons);
void DrawBottomButtons(CWnd* window, CDC* dc, int barHeight);
void DrawHomeButton(CWnd* window, CDC* dc);
// Copies one image at once onto the window's own DC at (x, y).
void DrawButtonImage(CWnd* window, const CString& image, int x, int y);

// The pen handlers' hook: penDown TRUE from WM_LBUTTONDOWN, FALSE from WM_LBUTTONUP, withBack
// as the screen paints its back button. A pen-down shows the button pressed; a pen-up shows it
// normal and posts its command to the window.
void HitTestButtonBars(CWnd* window, int x, int y, BOOL withBack, BOOL penDown);
