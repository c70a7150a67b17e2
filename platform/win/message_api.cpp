// The message calls of window_api.h: posting, peeking and getting, translation and dispatch,
// the quit message, timers and keybd_event.
#include <algorithm>

#include "platform/win/message_queue.h"
#include "platform/win/window_api.h"

using namespace quilla::win;
using namespace quilla::win::detail;

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsRemoteHandle(hwnd)) return (message == WM_CLOSE && SendRemote(hwnd, 3, 0)) ? TRUE : FALSE;
  if (hwnd && !IsLive(hwnd)) return FALSE;
  MSG m{};
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = GetTickCount();
  {
    std::lock_guard<std::mutex> lock(Queue().lock);
    Queue().posted.push_back(m);
  }
  Queue().cv.notify_all();
  return TRUE;
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  const Next next = NextMessage(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0, false);
  return next == Next::None ? FALSE : TRUE;
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) return FALSE;
  BindUiThreadOnce();
  const Next next = NextMessage(msg, hwnd, filterMin, filterMax, true, true);
  return next == Next::Quit ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN) return FALSE;
  const UINT vk = static_cast<UINT>(msg->wParam);
  char16_t ch = 0;
  if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_SPACE)
    ch = static_cast<char16_t>(vk);
  else if (vk >= '0' && vk <= '9')
    ch = static_cast<char16_t>(vk);
  else if (vk >= 'A' && vk <= 'Z')
    ch = static_cast<char16_t>(vk - 'A' + 'a');
  if (!ch) return FALSE;
  MSG m = *msg;
  m.message = WM_CHAR;
  m.wParam = ch;
  m.lParam = msg->lParam;
  {
    std::lock_guard<std::mutex> lock(Queue().lock);
    Queue().posted.push_front(m);
  }
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  if (!Find(msg->hwnd)) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, static_cast<UINT_PTR>(msg->wParam), GetTickCount());
    return 0;
  }
  if (msg->message == WM_PAINT) {
    Window* w = Find(msg->hwnd);
    const std::uint64_t serial = w->paintSerial;
    const LRESULT r = CallPaint(msg->hwnd);
    // A handler that never begins painting would get WM_PAINT without end.
    if (Window* again = Find(msg->hwnd); again && again->invalid && again->paintSerial == serial) {
      again->invalid = false;
      again->erase = false;
    }
    return r;
  }
  return CallWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
  {
    std::lock_guard<std::mutex> lock(Queue().lock);
    Queue().quit = true;
    Queue().quitCode = exitCode;
  }
  Queue().cv.notify_all();
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (hwnd && !Find(hwnd)) return 0;
  // The device's minimum period; a zero period would fire without end.
  const std::uint32_t period = std::max<UINT>(elapse, 10);
  {
    std::lock_guard<std::mutex> lock(Queue().lock);
    if (!hwnd) id = ++Queue().nextThreadTimer;
    Timer& t = Queue().timers[{reinterpret_cast<std::uintptr_t>(hwnd), id}];
    t.period = period;
    t.due = ClockNowMs() + period;
    t.proc = proc;
  }
  Queue().cv.notify_all();
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::lock_guard<std::mutex> lock(Queue().lock);
  return Queue().timers.erase({reinterpret_cast<std::uintptr_t>(hwnd), id}) ? TRUE : FALSE;
}

void keybd_event(BYTE vk, BYTE scan, DWORD flags, DWORD_PTR) {
  RawInput in = Raw((flags & KEYEVENTF_KEYUP) ? RawInput::KeyUp : RawInput::KeyDown);
  in.vk = vk;
  in.scan = scan;
  PushRaw(std::move(in));
}
