// The UI thread as the device host and the tests drive it (host.h): injected input, tasks run
// on the UI thread, the pump for pending work, idleness, the virtual clock, message-box answers
// and the reset between tests.
#include <chrono>
#include <memory>
#include <thread>

#include "platform/win/message_queue.h"
#include "platform/win/window_api.h"

namespace quilla::win {
namespace {

const std::chrono::steady_clock::time_point g_realStart = std::chrono::steady_clock::now();

}  // namespace

using namespace detail;

void InjectPenDown(int x, int y) { PushRaw(Raw(RawInput::PenDown, x, y)); }
void InjectPenMove(int x, int y) { PushRaw(Raw(RawInput::PenMove, x, y)); }
void InjectPenUp(int x, int y) { PushRaw(Raw(RawInput::PenUp, x, y)); }
void SetSoftKeyRouter(HWND (*router)(HWND focus)) { Queue().softKeyRouter = router; }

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
  std::lock_guard<std::mutex> lock(Queue().threadLock);
  Queue().uiBound = true;
  Queue().uiThread = std::this_thread::get_id();
}

bool IsUiThread() {
  std::lock_guard<std::mutex> lock(Queue().threadLock);
  return !Queue().uiBound || Queue().uiThread == std::this_thread::get_id();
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
    std::lock_guard<std::mutex> lock(Queue().lock);
    Queue().uiEnded = true;
    Queue().posted.clear();
    Queue().raw.clear();
    Queue().cooked.clear();
    Queue().timers.clear();
  }
  Queue().cv.notify_all();
}

bool UiThreadEnded() {
  std::lock_guard<std::mutex> lock(Queue().lock);
  return Queue().uiEnded;
}

void SetIdleHook(std::function<void()> hook, int pollMs) {
  std::lock_guard<std::mutex> lock(Queue().lock);
  Queue().idleHook = std::move(hook);
  Queue().idlePollMs = pollMs > 0 ? pollMs : 10;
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

std::atomic<int>& OpenRequestCount() { return Queue().openRequests; }

void UseVirtualClock(bool on) {
  if (on && !Queue().virtualClock) Queue().virtualNow = ClockNowMs();
  Queue().virtualClock = on;
  NotifyQueue();
}

bool IsVirtualClock() { return Queue().virtualClock; }

std::uint64_t ClockNowMs() {
  if (Queue().virtualClock) return Queue().virtualNow.load();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_realStart).count());
}

bool AdvanceClock(std::uint64_t ms, int stepTimeoutMs) {
  if (!Queue().virtualClock) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return true;
  }
  const bool onUi = IsUiThread();
  const std::uint64_t target = Queue().virtualNow.load() + ms;
  for (;;) {
    std::uint64_t next;
    {
      std::lock_guard<std::mutex> lock(Queue().lock);
      next = std::min(MinDueLocked(), target);
      if (next < Queue().virtualNow.load()) next = Queue().virtualNow.load();
      Queue().virtualNow = next;
    }
    Queue().cv.notify_all();
    if (onUi) {
      PumpPending();
    } else if (!WaitIdleImpl(stepTimeoutMs, false)) {
      return false;
    }
    if (next >= target) {
      std::lock_guard<std::mutex> lock(Queue().lock);
      if (MinDueLocked() > target) return true;
    }
  }
}

void SetPendingMessageBoxAnswer(int answer) {
  std::lock_guard<std::mutex> lock(Queue().answerLock);
  Queue().answer = answer;
}

std::optional<int> TakePendingMessageBoxAnswer() {
  std::lock_guard<std::mutex> lock(Queue().answerLock);
  std::optional<int> a = Queue().answer;
  Queue().answer.reset();
  return a;
}

void SetVirtualClockForTests(std::uint64_t ms) {
  Queue().virtualClock = true;
  Queue().virtualNow = ms;
  Queue().cv.notify_all();
}

void ResetForTests() {
  BindUiThread();
  ResetWindowState();
  Queue().Reset();
}

}  // namespace quilla::win
