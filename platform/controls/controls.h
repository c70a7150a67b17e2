// The system controls, menus, message boxes and the shell, with the class library's wrappers.
#pragma once

#include "platform/controls/control_api.h"
#include "platform/controls/wrappers.h"

namespace quilla::controls {

// What the shell calls without a visible effect recorded (for tests and the device host).
struct ShellState {
  int fullScreenCalls = 0;
  HWND fullScreenWindow = nullptr;  // of the last SHFullScreen
  DWORD fullScreenFlags = 0;        // of the last SHFullScreen
  bool taskbarHidden = false;
  bool sipButtonHidden = false;
  bool startIconHidden = false;
  int doneButtonCalls = 0;
  bool sipShown = false;
  int sipCalls = 0;
};
const ShellState& GetShellState();
// SHDB_SHOW, SHDB_SHOWCANCEL or 0 (hidden, never set) for a window.
DWORD DoneButtonState(HWND hwnd);
// A tap on the shell's done button of the active window: WM_COMMAND IDOK (SHDB_SHOW) or
// IDCANCEL (SHDB_SHOWCANCEL) to it; false when it shows none.
bool PressDoneButton();
void ResetShellForTests();

}  // namespace quilla::controls
