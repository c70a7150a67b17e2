// Full-screen windows.
#include "forms/full_screen.h"

void HideShellBars(HWND window) {
  if (HWND bar = ::SHFindMenuBar(window)) ::ShowWindow(bar, SW_HIDE);
  ::SHFullScreen(window, FULL_SCREEN_FLAGS);
}
