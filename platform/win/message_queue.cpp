// The UI thread's queue in the device's order: posted messages, then input, then WM_PAINT
// (while a window is invalid), then WM_TIMER (one pending per timer, when due). Work from other
// threads (injected input, tasks) enters here under one lock.
#include <chrono>
#include <thread>

#include "platform/win/internal.h"
#include "platform/win/wnd.h"

namespace quilla::win {
namespace detail {
namespace {

struct RawInput {
  enum Kind { PenDown, PenMove, PenUp, KeyDown, KeyUp, Char, Task } kind = PenDown;
  int x = 0;
  int y = 0;
  UINT vk = 0;
  UINT scan = 0;
  char16_t ch = 0;
  std::function<void()> task;
};

RawInput Raw(RawInput::Kind kind, int x = 0, int y = 0) {
  RawInput in;
  in.kind = kind;
  in.x = x;
  in.y = y;
  return in;
}

struct Timer {
  std::uint64_t due = 0;
  std::uint32_t period = 0;
  TIMERPROC proc = nullptr;
};

std::mutex g_lock;
auto& g_cv = *new std::condition_variable();  // never destroyed, as the window state
auto& g_posted = *new std::deque<MSG>();
auto& g_raw = *new std::deque<RawInput>();
auto& g_cooked = *new std::deque<MSG>();
auto& g_timers = *new std::map<std::pair<std::uintptr_t, UINT_PTR>, Timer>();
bool g_quit = false;
int g_quitCode = 0;
bool g_uiWaiting = false;
bool g_uiEnded = false;  // the UI thread has left for good: no task runs, nothing is left to wait for
bool g_penDown = false;
UINT_PTR g_nextThreadTimer = 0x7F00;

std::atomic<int> g_openRequests{0};
auto& g_idleHook = *new std::function<void()>();
int g_idlePollMs = 10;

std::mutex g_threadLock;
std::thread::id g_uiThread;
bool g_uiBound = false;

std::mutex g_answerLock;
std::optional<int> g_answer;

// The clock.
std::atomic<bool> g_virtual{false};
std::atomic<std::uint64_t> g_virtualNow{0};
const std::chrono::steady_clock::time_point g_realStart = std::chrono::steady_clock::now();

bool MatchesFilter(const MSG& m, HWND filter, UINT min, UINT max) {
  if (filter && m.hwnd != filter) return false;
  if (min == 0 && max == 0) return true;
  return m.message >= min && m.message <= max;
}

bool RangeIncludes(UINT min, UINT max, UINT message) {
  return (min == 0 && max == 0) || (message >= min && message <= max);
}

bool TimerDueLocked(std::uint64_t now) {
  for (const auto& [key, t] : g_timers)
    if (t.due <= now) return true;
  return false;
}

std::uint64_t MinDueLocked() {
  std::uint64_t best = UINT64_MAX;
  for (const auto& [key, t] : g_timers) best = std::min(best, t.due);
  return best;
}

MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = GetTickCount();
  ::GetCursorPos(&m.pt);
  return m;
}

HWND (*g_softKeyRouter)(HWND) = nullptr;

// Turns one input event into a message for the window it reaches now (UI thread).
std::optional<MSG> Cook(const RawInput& in) {
  switch (in.kind) {
    case RawInput::PenDown:
    case RawInput::PenMove:
    case RawInput::PenUp: {
      if (in.kind == RawInput::PenMove && !g_penDown) return std::nullopt;
      if (in.kind == RawInput::PenDown) g_penDown = true;
      if (in.kind == RawInput::PenUp) g_penDown = false;
      const POINT screen{in.x, in.y};
      SetCursor(screen);
      HWND target = CaptureWindow();
      if (!target) target = HitTest(screen);
      if (!target) return std::nullopt;
      POINT client = screen;
      ::ScreenToClient(target, &client);
      const UINT message = in.kind == RawInput::PenDown   ? WM_LBUTTONDOWN
                           : in.kind == RawInput::PenMove ? WM_MOUSEMOVE
                                                          : WM_LBUTTONUP;
      const WPARAM keys = in.kind == RawInput::PenUp ? 0 : MK_LBUTTON;
      return MakeMsg(target, message, keys,
                     MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(client.x)), static_cast<WORD>(static_cast<SHORT>(client.y))));
    }
    case RawInput::KeyDown:
    case RawInput::KeyUp: {
      HWND target = KeyTarget();
      if ((in.vk == VK_F1 || in.vk == VK_F2) && g_softKeyRouter != nullptr) {
        if (HWND bar = g_softKeyRouter(target)) target = bar;
      }
      if (!target) return std::nullopt;
      LPARAM lp = 1 | (static_cast<LPARAM>(in.scan & 0xFF) << 16);
      if (in.kind == RawInput::KeyUp) lp |= static_cast<LPARAM>(0xC0000000u);
      return MakeMsg(target, in.kind == RawInput::KeyDown ? WM_KEYDOWN : WM_KEYUP, in.vk, lp);
    }
    case RawInput::Char: {
      HWND target = KeyTarget();
      if (!target) return std::nullopt;
      return MakeMsg(target, WM_CHAR, in.ch, 1);
    }
    case RawInput::Task:
      break;
  }
  return std::nullopt;
}

void PushRaw(RawInput in) {
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_uiEnded) return;
    g_raw.push_back(std::move(in));
  }
  g_cv.notify_all();
}

enum class Next { None, Message, Quit };

// Finds the next message for the filter; optionally removes it and waits for one.
Next NextMessage(MSG* out, HWND filter, UINT min, UINT max, bool remove, bool wait) {
  std::unique_lock<std::mutex> lk(g_lock);
  bool hookRan = false;
  for (;;) {
    // Posted messages.
    for (auto it = g_posted.begin(); it != g_posted.end();) {
      if (it->hwnd && !IsLive(it->hwnd)) {
        it = g_posted.erase(it);
        continue;
      }
      if (MatchesFilter(*it, filter, min, max)) {
        *out = *it;
        if (remove) g_posted.erase(it);
        return Next::Message;
      }
      ++it;
    }
    // Input: events are turned into messages when they are reached; a filtered look turns
    // every pending event (up to the next task) into its message.
    const bool unfiltered = !filter && min == 0 && max == 0;
    for (;;) {
      for (auto it = g_cooked.begin(); it != g_cooked.end();) {
        if (!IsLive(it->hwnd)) {
          it = g_cooked.erase(it);
          continue;
        }
        if (MatchesFilter(*it, filter, min, max)) {
          *out = *it;
          if (remove) g_cooked.erase(it);
          return Next::Message;
        }
        ++it;
      }
      if (g_raw.empty()) break;
      if (g_raw.front().kind == RawInput::Task) {
        if (!unfiltered || !remove) break;
        std::function<void()> task = std::move(g_raw.front().task);
        g_raw.pop_front();
        lk.unlock();
        if (task) task();
        lk.lock();
        *out = MakeMsg(nullptr, WM_NULL, 0, 0);
        return Next::Message;
      }
      if (unfiltered) {
        RawInput in = std::move(g_raw.front());
        g_raw.pop_front();
        if (auto m = Cook(in)) g_cooked.push_back(*m);
        continue;
      }
      while (!g_raw.empty() && g_raw.front().kind != RawInput::Task) {
        RawInput in = std::move(g_raw.front());
        g_raw.pop_front();
        if (auto m = Cook(in)) g_cooked.push_back(*m);
      }
      // One more pass over the cooked messages, then stop.
      for (auto it = g_cooked.begin(); it != g_cooked.end(); ++it) {
        if (IsLive(it->hwnd) && MatchesFilter(*it, filter, min, max)) {
          *out = *it;
          if (remove) g_cooked.erase(it);
          return Next::Message;
        }
      }
      break;
    }
    // Paint.
    if (RangeIncludes(min, max, WM_PAINT)) {
      if (Window* w = FirstInvalid(filter)) {
        *out = MakeMsg(ToHandle(w), WM_PAINT, 0, 0);
        return Next::Message;
      }
    }
    // Timers: the one due first.
    if (RangeIncludes(min, max, WM_TIMER)) {
      const std::uint64_t now = ClockNowMs();
      auto best = g_timers.end();
      for (auto it = g_timers.begin(); it != g_timers.end(); ++it) {
        const HWND h = reinterpret_cast<HWND>(it->first.first);
        if (it->second.due > now) continue;
        if (filter && h != filter) continue;
        if (h && !IsLive(h)) continue;
        if (best == g_timers.end() || it->second.due < best->second.due) best = it;
      }
      if (best != g_timers.end()) {
        *out = MakeMsg(reinterpret_cast<HWND>(best->first.first), WM_TIMER, best->first.second,
                       reinterpret_cast<LPARAM>(best->second.proc));
        if (remove) best->second.due = now + best->second.period;
        return Next::Message;
      }
    }
    if (g_quit && unfiltered) {
      *out = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(g_quitCode), 0);
      if (remove) g_quit = false;
      return Next::Quit;
    }
    if (!wait) return Next::None;
    if (g_idleHook && !hookRan) {
      hookRan = true;
      std::function<void()> hook = g_idleHook;
      lk.unlock();
      hook();
      lk.lock();
      continue;
    }
    g_uiWaiting = true;
    std::chrono::milliseconds timeout = std::chrono::milliseconds::max();
    if (g_idleHook) timeout = std::chrono::milliseconds(g_idlePollMs);
    if (!g_virtual) {
      const std::uint64_t due = MinDueLocked();
      if (due != UINT64_MAX) {
        const std::uint64_t now = ClockNowMs();
        const auto untilDue = std::chrono::milliseconds(due > now ? due - now : 0);
        timeout = std::min(timeout, untilDue);
      }
    }
    if (timeout == std::chrono::milliseconds::max())
      g_cv.wait(lk);
    else
      g_cv.wait_for(lk, timeout);
    g_uiWaiting = false;
    hookRan = false;
  }
}

bool IsIdleImpl(bool countRequests) {
  if (countRequests && g_openRequests.load() != 0) return false;
  std::lock_guard<std::mutex> lock(g_lock);
  if (g_uiEnded) return true;
  if (!g_uiWaiting) return false;
  for (const MSG& m : g_posted)
    if (!m.hwnd || IsLive(m.hwnd)) return false;
  if (!g_raw.empty() || !g_cooked.empty() || g_quit) return false;
  return !TimerDueLocked(ClockNowMs());
}

bool WaitIdleImpl(int timeoutMs, bool countRequests) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (IsIdleImpl(countRequests)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

void BindUiThreadOnce() {
  std::lock_guard<std::mutex> lock(g_threadLock);
  if (!g_uiBound) {
    g_uiBound = true;
    g_uiThread = std::this_thread::get_id();
  }
}

void RemoveTimersOf(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_lock);
  const auto id = reinterpret_cast<std::uintptr_t>(hwnd);
  for (auto it = g_timers.begin(); it != g_timers.end();) {
    if (it->first.first == id)
      it = g_timers.erase(it);
    else
      ++it;
  }
}

void ClearQueues() {
  std::lock_guard<std::mutex> lock(g_lock);
  g_posted.clear();
  g_raw.clear();
  g_cooked.clear();
  g_timers.clear();
  g_quit = false;
  g_penDown = false;
}

void NotifyQueue() { g_cv.notify_all(); }

bool PreTranslateWalk(MSG* msg) {
  for (HWND h = msg->hwnd; h;) {
    CWnd* object = CWnd::FromHandlePermanent(h);
    if (object && object->PreTranslateMessage(msg)) return true;
    h = ::GetParent(h);
  }
  return false;
}

}  // namespace detail

using namespace detail;

// ---- host.h ----

void InjectPenDown(int x, int y) { PushRaw(Raw(RawInput::PenDown, x, y)); }
void InjectPenMove(int x, int y) { PushRaw(Raw(RawInput::PenMove, x, y)); }
void InjectPenUp(int x, int y) { PushRaw(Raw(RawInput::PenUp, x, y)); }
void SetSoftKeyRouter(HWND (*router)(HWND focus)) { detail::g_softKeyRouter = router; }

void InjectKey(UINT vk, bool down) {
  RawInput in = Raw(down ? RawInput::KeyDown : RawInput::KeyUp);
  in.vk = vk;
  PushRaw(std::move(in));
}
void InjectChar(char16_t ch) {
  RawInput in = Raw(RawInput::Char);
  in.ch = ch;
  PushRaw(std::move(in));
}

void BindUiThread() {
  std::lock_guard<std::mutex> lock(g_threadLock);
  g_uiBound = true;
  g_uiThread = std::this_thread::get_id();
}

bool IsUiThread() {
  std::lock_guard<std::mutex> lock(g_threadLock);
  return !g_uiBound || g_uiThread == std::this_thread::get_id();
}

void PostToUiThread(std::function<void()> task) {
  RawInput in = Raw(RawInput::Task);
  in.task = std::move(task);
  PushRaw(std::move(in));
}

bool RunOnUiThread(const std::function<void()>& task, int timeoutMs) {
  if (IsUiThread()) {
    task();
    return true;
  }
  struct State {
    std::mutex lock;
    std::condition_variable cv;
    bool done = false;
  };
  auto state = std::make_shared<State>();
  PostToUiThread([state, task] {
    task();
    std::lock_guard<std::mutex> lock(state->lock);
    state->done = true;
    state->cv.notify_all();
  });
  // In slices, so that a wait ends soon after the UI thread has ended.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock<std::mutex> lock(state->lock);
  for (;;) {
    if (state->done) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline || UiThreadEnded()) return false;
    state->cv.wait_for(lock, std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(5)));
  }
}

void EndUiThread() {
  {
    std::lock_guard<std::mutex> lock(g_lock);
    g_uiEnded = true;
    g_posted.clear();
    g_raw.clear();
    g_cooked.clear();
    g_timers.clear();
  }
  g_cv.notify_all();
}

bool UiThreadEnded() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_uiEnded;
}

void SetIdleHook(std::function<void()> hook, int pollMs) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_idleHook = std::move(hook);
  g_idlePollMs = pollMs > 0 ? pollMs : 10;
}

void PumpPending() {
  BindUiThreadOnce();
  for (int guard = 0; guard < 1000000; ++guard) {
    MSG msg;
    const Next next = NextMessage(&msg, nullptr, 0, 0, true, false);
    if (next == Next::None) return;
    if (next == Next::Quit) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (!PreTranslateWalk(&msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
}

bool IsIdle() { return IsIdleImpl(true); }

bool WaitIdle(int timeoutMs) { return WaitIdleImpl(timeoutMs, true); }

std::atomic<int>& OpenRequestCount() { return g_openRequests; }

void UseVirtualClock(bool on) {
  if (on && !g_virtual) g_virtualNow = ClockNowMs();
  g_virtual = on;
  NotifyQueue();
}

bool IsVirtualClock() { return g_virtual; }

std::uint64_t ClockNowMs() {
  if (g_virtual) return g_virtualNow.load();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_realStart).count());
}

bool AdvanceClock(std::uint64_t ms, int stepTimeoutMs) {
  if (!g_virtual) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return true;
  }
  const bool onUi = IsUiThread();
  const std::uint64_t target = g_virtualNow.load() + ms;
  for (;;) {
    std::uint64_t next;
    {
      std::lock_guard<std::mutex> lock(g_lock);
      next = std::min(MinDueLocked(), target);
      if (next < g_virtualNow.load()) next = g_virtualNow.load();
      g_virtualNow = next;
    }
    g_cv.notify_all();
    if (onUi) {
      PumpPending();
    } else if (!WaitIdleImpl(stepTimeoutMs, false)) {
      return false;
    }
    if (next >= target) {
      std::lock_guard<std::mutex> lock(g_lock);
      if (MinDueLocked() > target) return true;
    }
  }
}

void SetPendingMessageBoxAnswer(int answer) {
  std::lock_guard<std::mutex> lock(g_answerLock);
  g_answer = answer;
}

std::optional<int> TakePendingMessageBoxAnswer() {
  std::lock_guard<std::mutex> lock(g_answerLock);
  std::optional<int> a = g_answer;
  g_answer.reset();
  return a;
}

void SetVirtualClockForTests(std::uint64_t ms) {
  g_virtual = true;
  g_virtualNow = ms;
  g_cv.notify_all();
}

void ResetForTests() {
  BindUiThread();
  ResetWindowState();
  ClearQueues();
  {
    std::lock_guard<std::mutex> lock(g_lock);
    g_uiEnded = false;
  }
  g_openRequests = 0;
  g_virtual = true;
  g_virtualNow = 0;
  {
    std::lock_guard<std::mutex> lock(g_answerLock);
    g_answer.reset();
  }
  SetIdleHook(nullptr, 10);
}

}  // namespace quilla::win

using namespace quilla::win;
using namespace quilla::win::detail;

// ---- window_api.h ----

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
    std::lock_guard<std::mutex> lock(g_lock);
    g_posted.push_back(m);
  }
  g_cv.notify_all();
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
    std::lock_guard<std::mutex> lock(g_lock);
    g_posted.push_front(m);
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
    std::lock_guard<std::mutex> lock(g_lock);
    g_quit = true;
    g_quitCode = exitCode;
  }
  g_cv.notify_all();
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (hwnd && !Find(hwnd)) return 0;
  // The device's minimum period; a zero period would fire without end.
  const std::uint32_t period = std::max<UINT>(elapse, 10);
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (!hwnd) id = ++g_nextThreadTimer;
    Timer& t = g_timers[{reinterpret_cast<std::uintptr_t>(hwnd), id}];
    t.period = period;
    t.due = ClockNowMs() + period;
    t.proc = proc;
  }
  g_cv.notify_all();
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_timers.erase({reinterpret_cast<std::uintptr_t>(hwnd), id}) ? TRUE : FALSE;
}

void keybd_event(BYTE vk, BYTE scan, DWORD flags, DWORD_PTR) {
  RawInput in = Raw((flags & KEYEVENTF_KEYUP) ? RawInput::KeyUp : RawInput::KeyDown);
  in.vk = vk;
  in.scan = scan;
  PushRaw(std::move(in));
}
