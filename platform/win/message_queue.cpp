// The UI thread's queue in the device's order: posted messages, then input, then WM_PAINT
// (while a window is invalid), then WM_TIMER (one pending per timer, when due). Work from other
// threads (injected input, tasks) enters here under one lock.
#include "platform/win/message_queue.h"

#include "platform/win/wnd.h"

namespace quilla::win::detail {

QueueState& Queue() {
  static auto& state = *new QueueState();
  return state;
}

RawInput Raw(RawInput::Kind kind, int x, int y) {
  RawInput in;
  in.kind = kind;
  in.x = x;
  in.y = y;
  return in;
}

namespace {

bool MatchesFilter(const MSG& m, HWND filter, UINT min, UINT max) {
  if (filter && m.hwnd != filter) return false;
  if (min == 0 && max == 0) return true;
  return m.message >= min && m.message <= max;
}

bool RangeIncludes(UINT min, UINT max, UINT message) {
  return (min == 0 && max == 0) || (message >= min && message <= max);
}

bool TimerDueLocked(std::uint64_t now) {
  for (const auto& [key, t] : Queue().timers)
    if (t.due <= now) return true;
  return false;
}

}  // namespace

std::uint64_t MinDueLocked() {
  std::uint64_t best = UINT64_MAX;
  for (const auto& [key, t] : Queue().timers) best = std::min(best, t.due);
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

namespace {

// Turns one input event into a message for the window it reaches now (UI thread).
std::optional<MSG> Cook(const RawInput& in) {
  switch (in.kind) {
    case RawInput::PenDown:
    case RawInput::PenMove:
    case RawInput::PenUp: {
      if (in.kind == RawInput::PenMove && !Queue().penDown) return std::nullopt;
      if (in.kind == RawInput::PenDown) Queue().penDown = true;
      if (in.kind == RawInput::PenUp) Queue().penDown = false;
      const POINT screen{in.x, in.y};
      SetCursor(screen);
      HWND target = CaptureWindow();
      if (!target) target = HitTest(screen);
      if (!target) {
        // A release on the desktop: its handler runs next, outside the queue's lock.
        if (in.kind == RawInput::PenUp) {
          if (std::function<void()> tap = DesktopTap(screen)) {
            RawInput task = Raw(RawInput::Task);
            task.task = std::move(tap);
            Queue().raw.push_front(std::move(task));
          }
        }
        return std::nullopt;
      }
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
      if ((in.vk == VK_F1 || in.vk == VK_F2) && Queue().softKeyRouter != nullptr) {
        if (HWND bar = Queue().softKeyRouter(target)) target = bar;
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

}  // namespace

void PushRaw(RawInput in) {
  {
    std::lock_guard<std::mutex> lock(Queue().lock);
    if (Queue().uiEnded) return;
    Queue().raw.push_back(std::move(in));
  }
  Queue().cv.notify_all();
}

namespace {

// What a look at the queue asks for: the window and message range, and whether the message
// found is taken out.
struct Look {
  HWND filter;
  UINT min;
  UINT max;
  bool remove;
  bool Unfiltered() const { return !filter && min == 0 && max == 0; }
};

// Under the lock: the first message of the list the look matches (messages of windows that are
// gone are dropped on the way).
bool TakeFrom(std::deque<MSG>& list, const Look& look, MSG* out) {
  for (auto it = list.begin(); it != list.end();) {
    if (it->hwnd && !IsLive(it->hwnd)) {
      it = list.erase(it);
      continue;
    }
    if (MatchesFilter(*it, look.filter, look.min, look.max)) {
      *out = *it;
      if (look.remove) list.erase(it);
      return true;
    }
    ++it;
  }
  return false;
}

void CookFrontEvent() {
  RawInput in = std::move(Queue().raw.front());
  Queue().raw.pop_front();
  if (auto m = Cook(in)) Queue().cooked.push_back(*m);
}

// Under the lock, which a task is run without: input events are turned into messages when they
// are reached; a filtered look turns every pending event (up to the next task) into its
// message. A task that ran gives WM_NULL.
bool TakeInput(std::unique_lock<std::mutex>& lk, const Look& look, MSG* out) {
  for (;;) {
    if (TakeFrom(Queue().cooked, look, out)) return true;
    if (Queue().raw.empty()) return false;
    if (Queue().raw.front().kind == RawInput::Task) {
      if (!look.Unfiltered() || !look.remove) return false;
      std::function<void()> task = std::move(Queue().raw.front().task);
      Queue().raw.pop_front();
      lk.unlock();
      if (task) task();
      lk.lock();
      *out = MakeMsg(nullptr, WM_NULL, 0, 0);
      return true;
    }
    if (look.Unfiltered()) {
      CookFrontEvent();
      continue;
    }
    while (!Queue().raw.empty() && Queue().raw.front().kind != RawInput::Task) CookFrontEvent();
    // One more pass over the cooked messages, then stop.
    return TakeFrom(Queue().cooked, look, out);
  }
}

// Under the lock: the due timer of the look that fell due first.
bool TakeTimer(const Look& look, MSG* out) {
  const std::uint64_t now = ClockNowMs();
  auto best = Queue().timers.end();
  for (auto it = Queue().timers.begin(); it != Queue().timers.end(); ++it) {
    const HWND h = reinterpret_cast<HWND>(it->first.first);
    if (it->second.due > now) continue;
    if (look.filter && h != look.filter) continue;
    if (h && !IsLive(h)) continue;
    if (best == Queue().timers.end() || it->second.due < best->second.due) best = it;
  }
  if (best == Queue().timers.end()) return false;
  *out = MakeMsg(reinterpret_cast<HWND>(best->first.first), WM_TIMER, best->first.second,
                 reinterpret_cast<LPARAM>(best->second.proc));
  if (look.remove) best->second.due = now + best->second.period;
  return true;
}

// Under the lock: waits for work, at most until the next timer is due on the real clock and
// for the idle hook's poll.
void WaitForWork(std::unique_lock<std::mutex>& lk) {
  Queue().uiWaiting = true;
  std::chrono::milliseconds timeout = std::chrono::milliseconds::max();
  if (Queue().idleHook) timeout = std::chrono::milliseconds(Queue().idlePollMs);
  if (!Queue().virtualClock) {
    const std::uint64_t due = MinDueLocked();
    if (due != UINT64_MAX) {
      const std::uint64_t now = ClockNowMs();
      const auto untilDue = std::chrono::milliseconds(due > now ? due - now : 0);
      timeout = std::min(timeout, untilDue);
    }
  }
  if (timeout == std::chrono::milliseconds::max())
    Queue().cv.wait(lk);
  else
    Queue().cv.wait_for(lk, timeout);
  Queue().uiWaiting = false;
}

}  // namespace

Next NextMessage(MSG* out, HWND filter, UINT min, UINT max, bool remove, bool wait) {
  const Look look{filter, min, max, remove};
  std::unique_lock<std::mutex> lk(Queue().lock);
  bool hookRan = false;
  for (;;) {
    if (TakeFrom(Queue().posted, look, out)) return Next::Message;
    if (TakeInput(lk, look, out)) return Next::Message;
    if (RangeIncludes(min, max, WM_PAINT)) {
      if (Window* w = FirstInvalid(filter)) {
        *out = MakeMsg(ToHandle(w), WM_PAINT, 0, 0);
        return Next::Message;
      }
    }
    if (RangeIncludes(min, max, WM_TIMER) && TakeTimer(look, out)) return Next::Message;
    if (Queue().quit && look.Unfiltered()) {
      *out = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(Queue().quitCode), 0);
      if (remove) Queue().quit = false;
      return Next::Quit;
    }
    if (!wait) return Next::None;
    if (Queue().idleHook && !hookRan) {
      hookRan = true;
      std::function<void()> hook = Queue().idleHook;
      lk.unlock();
      hook();
      lk.lock();
      continue;
    }
    WaitForWork(lk);
    hookRan = false;
  }
}

bool IsIdleImpl(bool countRequests) {
  if (countRequests && Queue().openRequests.load() != 0) return false;
  std::lock_guard<std::mutex> lock(Queue().lock);
  if (Queue().uiEnded) return true;
  if (!Queue().uiWaiting) return false;
  for (const MSG& m : Queue().posted)
    if (!m.hwnd || IsLive(m.hwnd)) return false;
  if (!Queue().raw.empty() || !Queue().cooked.empty() || Queue().quit) return false;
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

void BindUiThreadOnce() {
  std::lock_guard<std::mutex> lock(Queue().threadLock);
  if (!Queue().uiBound) {
    Queue().uiBound = true;
    Queue().uiThread = std::this_thread::get_id();
  }
}

void RemoveTimersOf(HWND hwnd) {
  std::lock_guard<std::mutex> lock(Queue().lock);
  const auto id = reinterpret_cast<std::uintptr_t>(hwnd);
  for (auto it = Queue().timers.begin(); it != Queue().timers.end();) {
    if (it->first.first == id)
      it = Queue().timers.erase(it);
    else
      ++it;
  }
}

void QueueState::Reset() {
  {
    std::lock_guard<std::mutex> guard(lock);
    posted.clear();
    raw.clear();
    cooked.clear();
    timers.clear();
    quit = false;
    penDown = false;
    uiEnded = false;
    idleHook = nullptr;
    idlePollMs = 10;
  }
  openRequests = 0;
  virtualClock = true;
  virtualNow = 0;
  std::lock_guard<std::mutex> guard(answerLock);
  answer.reset();
}

void NotifyQueue() { Queue().cv.notify_all(); }

bool PreTranslateWalk(MSG* msg) {
  for (HWND h = msg->hwnd; h;) {
    CWnd* object = CWnd::FromHandlePermanent(h);
    if (object && object->PreTranslateMessage(msg)) return true;
    h = ::GetParent(h);
  }
  return false;
}


}  // namespace quilla::win::detail
