// The device's desktop: what the screen shows while the program has windows but none of them in
// view (minimised or hidden). A plain screen with the program's icon and name; a tap on the icon
// starts the program again, and the new copy's own one-copy logic brings the running one
// forward (the copy itself ends at once).
#pragma once

#include <string>

#include "platform/wintypes.h"

namespace quilla::host {

// Installs the desktop for the device root (the program started again runs there, headless).
void InstallDesktop(const std::string& root);

// Where the icon lies on a screen of that size.
RECT DesktopIconRect(int screenWidth, int screenHeight);

}  // namespace quilla::host
