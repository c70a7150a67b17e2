// The window system's own state, shared by its sources.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/gdi/surface.h"
#include "platform/win/host.h"
#include "platform/win/messages.h"

class CWnd;

namespace quilla::win::detail {

struct Window {
  std::uintptr_t id = 0;
  std::u16string className;
  std::u16string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT ctrlId = 0;
  Window* parent = nullptr;  // child windows
  HWND owner = nullptr;      // popups
  std::vector<Window*> children;  // z-order, topmost first
  RECT rect{};  // in the parent's client coordinates (child) or on the screen (top-level)
  CWnd* object = nullptr;
  std::unique_ptr<CWnd> wrapper;  // the object made for a window the program has none for
  const WindowClassInfo* wndClass = nullptr;
  HFONT font = nullptr;
  HICON icons[2] = {nullptr, nullptr};
  bool minimized = false;
  bool topmost = false;
  bool invalid = false;
  bool erase = false;
  RECT update{};  // client coordinates
  std::vector<RECT> paintClip;  // screen coordinates, during BeginPaint..EndPaint
  bool destroying = false;
  bool logged = false;      // shows in the device log and for wait-window
  bool visibleNow = false;  // as last published for wait-window
  bool shownOnce = false;
  bool paintedInFull = false;  // `window-painted` logged
  std::string logClass;
  HWND savedFocus = nullptr;
  void* userData = nullptr;
  LONG userLong = 0;
  bool isDialog = false;
  std::uint64_t paintSerial = 0;  // counts BeginPaint calls
};

HWND ToHandle(const Window* w);
Window* Find(HWND hwnd);  // live windows only
Window* FindAny(HWND hwnd);

// Window-manager entry points used by the queue.
HWND HitTest(POINT screen);
HWND KeyTarget();
HWND CaptureWindow();
void SetCursor(POINT screen);
RECT ScreenRect(const Window* w);
bool EffectivelyVisible(const Window* w);
Window* FirstInvalid(HWND filter);
void RemoveTimersOf(HWND hwnd);
void MarkLive(HWND hwnd, bool live);
bool IsLive(HWND hwnd);  // any thread
CWnd* WrapperFor(HWND hwnd);
bool IsWrapper(const Window* w);
void BindUiThreadOnce();
std::vector<Window*> TopLevels();
void DestroyAllWindows();
void ResetWindowState();

// Calls the window's procedure (its object's message map, then its class).
LRESULT CallWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Sends WM_PAINT and notes the first paint of a logged window in full view (the device log's
// `window-painted CLASS`).
LRESULT CallPaint(HWND hwnd);

// Creates a window and attaches the object before WM_CREATE.
HWND CreateWindowFor(CWnd* object, DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, UINT id, LPVOID param, bool dialog);

// Dialog records for the log.
std::string ClassNameOf(HWND hwnd);

// Modal stack (for RequestClose), innermost last.
void PushModal(HWND hwnd);
void PopModal(HWND hwnd);

// The remote-window range.
bool IsRemoteHandle(HWND hwnd);
bool SendRemote(HWND hwnd, int request, int argument);  // procwin::Request as int
void PublishTopLevel(const Window* w);
void UnpublishTopLevel(const Window* w);
void InstallRemoteExecutor();

// What the desktop does with a pen release that reached no window: empty when the desktop is not
// on the screen.
std::function<void()> DesktopTap(POINT screen);

// The pump's PreTranslateMessage walk from the target up through parents and owners.
bool PreTranslateWalk(MSG* msg);
// Queue internals for the window manager.
void NotifyQueue();
}  // namespace quilla::win::detail
