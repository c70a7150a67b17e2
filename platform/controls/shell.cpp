// The shell calls without a visible effect here: each records its state for the tests and the
// device host.
#include <map>

#include "platform/controls/controls.h"
#include "platform/controls/internal.h"

namespace quilla::controls {
namespace {
ShellState& State() {
  static auto& state = *new ShellState();
  return state;
}
std::map<HWND, DWORD>& DoneButtons() {
  static auto& buttons = *new std::map<HWND, DWORD>();
  return buttons;
}
}  // namespace

const ShellState& GetShellState() { return State(); }

DWORD DoneButtonState(HWND hwnd) {
  auto it = DoneButtons().find(hwnd);
  return it == DoneButtons().end() || !::IsWindow(hwnd) ? 0 : it->second;
}

bool PressDoneButton() {
  HWND active = ::GetActiveWindow();
  const DWORD state = DoneButtonState(active);
  if (state != SHDB_SHOW && state != SHDB_SHOWCANCEL) return false;
  return ::PostMessage(active, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(state == SHDB_SHOW ? IDOK : IDCANCEL), 0), 0) !=
         FALSE;
}

void ResetShellForTests() {
  State() = ShellState{};
  DoneButtons().clear();
}

}  // namespace quilla::controls

using namespace quilla::controls;

BOOL SHFullScreen(HWND hwnd, DWORD state) {
  if (!::IsWindow(hwnd)) return FALSE;
  ShellState& s = State();
  ++s.fullScreenCalls;
  s.fullScreenWindow = hwnd;
  s.fullScreenFlags = state;
  if (state & SHFS_HIDETASKBAR) s.taskbarHidden = true;
  if (state & SHFS_SHOWTASKBAR) s.taskbarHidden = false;
  if (state & SHFS_HIDESIPBUTTON) s.sipButtonHidden = true;
  if (state & SHFS_SHOWSIPBUTTON) s.sipButtonHidden = false;
  if (state & SHFS_HIDESTARTICON) s.startIconHidden = true;
  if (state & SHFS_SHOWSTARTICON) s.startIconHidden = false;
  return TRUE;
}

BOOL SHDoneButton(HWND hwnd, DWORD state) {
  if (!::IsWindow(hwnd)) return FALSE;
  if (state != SHDB_SHOW && state != SHDB_HIDE && state != SHDB_SHOWCANCEL) return FALSE;
  DoneButtons()[hwnd] = state == SHDB_HIDE ? 0 : state;
  ++State().doneButtonCalls;
  return TRUE;
}

BOOL SipShowIM(DWORD flags) {
  ShellState& s = State();
  s.sipShown = (flags & SIPF_ON) != 0;
  ++s.sipCalls;
  return TRUE;
}

BOOL SHSipInfo(UINT action, UINT, void* info, UINT) {
  if (action != SPI_GETSIPINFO || !info) return FALSE;
  auto* si = static_cast<SIPINFO*>(info);
  const int cx = GetSystemMetrics(SM_CXSCREEN);
  const int cy = GetSystemMetrics(SM_CYSCREEN);
  const ShellState& s = State();
  const int sipHeight = Scaled(80);
  si->fdwFlags = s.sipShown ? SIPF_ON : SIPF_OFF;
  // The visible desktop starts below the taskbar unless a full-screen call hid it.
  si->rcVisibleDesktop = RECT{0, s.taskbarHidden ? 0 : Scaled(26), cx, s.sipShown ? cy - sipHeight : cy};
  si->rcSipRect = RECT{0, cy - sipHeight, cx, cy};
  si->dwImDataSize = 0;
  si->pvImData = nullptr;
  return TRUE;
}

BOOL SHInitDialog(SHINITDLGINFO* info) {
  if (!info || !::IsWindow(info->hDlg)) return FALSE;
  if (info->dwFlags & SHIDIF_DONEBUTTON) SHDoneButton(info->hDlg, SHDB_SHOW);
  if (info->dwFlags & SHIDIF_SIPDOWN) SipShowIM(SIPF_OFF);
  if (info->dwFlags & (SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR))
    ::MoveWindow(info->hDlg, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), TRUE);
  return TRUE;
}
