// The window system as the device host and the tests drive it: the screen surface, rotation,
// input injection, work handed to the UI thread, idleness, the device clock, window classes.
// Functions marked "any thread" are thread-safe; the rest belong to the UI thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/surface.h"
#include "platform/win/messages.h"

class CWnd;

namespace quilla::win {

// ---- Screen ----
// Sets the screen size (pixels) and clears it; the dpi follows (192 when the shorter side is at
// least 480, else 96).
void InitScreen(int width, int height);
gdi::Surface& Screen();
int ScreenDpi();  // any thread
// Swaps width and height, resizes the top-level windows that covered the screen, then sends
// WM_SIZE and WM_SETTINGCHANGE to every top-level window.
void Rotate();
// Grows whenever pixels of the screen may have changed (any thread).
std::uint64_t ScreenGeneration();
// The window's visible region in screen coordinates: its rectangle within its ancestors, minus
// its visible children and the windows above it.
std::vector<RECT> VisibleRegion(HWND hwnd);
// Paints every window that is waiting for WM_PAINT.
void PaintAll();

// ---- Input (any thread): screen coordinates, enters the queue as input ----
void InjectPenDown(int x, int y);
void InjectPenMove(int x, int y);
void InjectPenUp(int x, int y);
void InjectKey(UINT vk, bool down);
void InjectChar(char16_t ch);

// ---- The UI thread ----
// Makes the calling thread the UI thread (the first window's thread otherwise).
void BindUiThread();
bool IsUiThread();
// Runs the task on the UI thread in input order (any thread).
void PostToUiThread(std::function<void()> task);
// The same, waiting until it ran; false when it did not run within timeoutMs.
bool RunOnUiThread(const std::function<void()>& task, int timeoutMs);
// Called on the UI thread whenever the pump has nothing to do, and at least every pollMs while
// it waits (the host polls its window and presents the screen there).
void SetIdleHook(std::function<void()> hook, int pollMs);
// Called on the UI thread when the program has returned: queued work is dropped, later work is
// refused, and every wait for the UI thread (RunOnUiThread, WaitIdle, AdvanceClock) ends at once.
void EndUiThread();
bool UiThreadEnded();  // any thread
// Handles every message that is available now (input, paint, due timers included), then
// returns: a pump for tests and for the host's own work.
void PumpPending();

// ---- Idleness (any thread) ----
// The UI thread waits in the pump, its queue is empty, no timer is due and no HTTP request is
// open.
bool IsIdle();
bool WaitIdle(int timeoutMs);
// Requests in flight in the network layer; it counts up and down around each one.
std::atomic<int>& OpenRequestCount();

// ---- The device clock ----
// Real by default; the virtual clock moves only by AdvanceClock.
void UseVirtualClock(bool on);
bool IsVirtualClock();
// The local time at start-up (the host's local time otherwise).
void SetStartLocalTime(const SYSTEMTIME& time);
// Milliseconds since start-up (any thread).
std::uint64_t ClockNowMs();
// Moves the virtual clock by ms, stopping at every timer that falls due on the way until the UI
// thread has handled it (on the UI thread itself the messages are pumped here); false when the
// UI thread did not get idle within stepTimeoutMs of real time.
bool AdvanceClock(std::uint64_t ms, int stepTimeoutMs = 10000);

// ---- Windows ----
struct WindowClassInfo {
  std::u16string name;
  WNDPROC proc = nullptr;           // the class behaviour (DefWindowProc for what it leaves)
  std::optional<COLORREF> background;  // the default WM_ERASEBKGND fill
};
void RegisterWindowClass(const WindowClassInfo& info);
// One pointer of per-window data for a class implementation.
void SetWindowData(HWND hwnd, void* data);
void* GetWindowData(HWND hwnd);
// The class name scripts and the device log use: the program object's C++ class, else the window
// class.
std::string LogClassName(HWND hwnd);
// Whether a visible window of that log class exists (any thread).
bool HasVisibleWindow(const std::string& logClass);
// The window tree, one window a line.
std::vector<std::string> DescribeWindows();
// Asks the program to close: WM_CLOSE to the running modal dialogs, innermost first, and to the
// main window (any thread).
void RequestClose();
// The soft keys (F1, F2) go to the window the router names for the focus window, when it names
// one, instead of the focus window: the shell's menu bar installs it.
void SetSoftKeyRouter(HWND (*router)(HWND focus));
// The application's main window (the framework installs the query).
void SetMainWindowQuery(CWnd* (*query)());
CWnd* MainWindow();

// IDOK, IDCANCEL, IDYES... by name for the device log; other values as numbers.
std::string ResultName(int result);

// ---- The desktop ----
// What the device shows while the program has windows but none of them in view (each hidden or
// minimised): the device host draws it (paint, onto the whole screen through GetDC(nullptr)) and
// takes the pen releases that reach no window then (tap, screen coordinates). Both run on the UI
// thread. Without a desktop, or before the program's first window, the bare screen is black.
struct Desktop {
  std::function<void()> paint;
  std::function<void(POINT)> tap;
};
void SetDesktop(Desktop desktop);
// Whether the desktop is on the screen now.
bool DesktopShown();

// ---- Message boxes ----
// The script's answer for the next message box (any thread); the message box takes it.
void SetPendingMessageBoxAnswer(int answer);
std::optional<int> TakePendingMessageBoxAnswer();

// ---- Tests ----
// Destroys every window, empties the queue, kills the timers, resets focus, capture, the desktop
// and the clock (virtual at 0). Handles stay unique.
void ResetForTests();
// Puts the virtual clock at ms without handling anything.
void SetVirtualClockForTests(std::uint64_t ms);

}  // namespace quilla::win
