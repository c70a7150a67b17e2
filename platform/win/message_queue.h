// The UI thread's queue: its state and the steps that take the next message from it, shared by
// the queue itself (message_queue.cpp), the host's side of it (ui_thread.cpp) and the message
// calls (message_api.cpp).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/win/internal.h"

namespace quilla::win::detail {

// One event from another thread (injected input, a task), turned into a message when the queue
// reaches it.
struct RawInput {
  enum Kind { PenDown, PenMove, PenUp, KeyDown, KeyUp, Char, Task } kind = PenDown;
  int x = 0;
  int y = 0;
  UINT vk = 0;
  UINT scan = 0;
  char16_t ch = 0;
  std::function<void()> task;
};

RawInput Raw(RawInput::Kind kind, int x = 0, int y = 0);

struct Timer {
  std::uint64_t due = 0;
  std::uint32_t period = 0;
  TIMERPROC proc = nullptr;
};

// The queue's state, never destroyed (as the window tree's).
struct QueueState {
  std::mutex lock;  // the queue, the timers and the flags below
  std::condition_variable cv;
  std::deque<MSG> posted;
  std::deque<RawInput> raw;
  std::deque<MSG> cooked;
  std::map<std::pair<std::uintptr_t, UINT_PTR>, Timer> timers;
  bool quit = false;
  int quitCode = 0;
  bool uiWaiting = false;
  bool uiEnded = false;  // the UI thread has left for good: no task runs, nothing is left to wait for
  bool penDown = false;
  UINT_PTR nextThreadTimer = 0x7F00;

  std::atomic<int> openRequests{0};
  std::function<void()> idleHook;
  int idlePollMs = 10;

  std::mutex threadLock;
  std::thread::id uiThread;
  bool uiBound = false;

  std::mutex answerLock;
  std::optional<int> answer;

  HWND (*softKeyRouter)(HWND) = nullptr;

  // The virtual clock.
  std::atomic<bool> virtualClock{false};
  std::atomic<std::uint64_t> virtualNow{0};

  // Empty queues, no timers, no idle hook, no pending answer, the UI thread not ended, no open
  // request, the virtual clock at 0.
  void Reset();
};
QueueState& Queue();

// Under the lock: the earliest due time of a timer (UINT64_MAX when there is none).
std::uint64_t MinDueLocked();
MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PushRaw(RawInput in);

enum class Next { None, Message, Quit };
// Finds the next message for the filter; optionally removes it and waits for one.
Next NextMessage(MSG* out, HWND filter, UINT min, UINT max, bool remove, bool wait);

bool IsIdleImpl(bool countRequests);
bool WaitIdleImpl(int timeoutMs, bool countRequests);

}  // namespace quilla::win::detail
