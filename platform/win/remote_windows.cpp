// Windows of other device programs: top-level windows are published in the process-window
// directory, FindWindow looks there after this program's own windows, and requests for this
// program's windows are carried out on the UI thread.
#include <map>
#include <mutex>

#include "platform/unicode.h"
#include "platform/win/internal.h"
#include "platform/win/wnd.h"

#include "platform/process_windows.h"

namespace quilla::win::detail {
namespace {

// Handles for remote windows come from a range of their own, far above the local ones.
constexpr std::uintptr_t kRemoteBase = 0x7F0000000000ull;

// The remote windows seen so far, by the handles given to them.
struct RemoteTable {
  std::mutex lock;
  std::map<std::uintptr_t, std::pair<int, std::uint64_t>> windows;  // handle -> (pid, id)
  std::uintptr_t next = kRemoteBase;
};

RemoteTable& State() {
  static auto& state = *new RemoteTable();
  return state;
}

HWND RemoteHandleFor(const procwin::RemoteWindow& rw) {
  std::lock_guard<std::mutex> lock(State().lock);
  for (const auto& [h, key] : State().windows)
    if (key.first == rw.pid && key.second == rw.id) return reinterpret_cast<HWND>(h);
  State().next += 4;
  State().windows[State().next] = {rw.pid, rw.id};
  return reinterpret_cast<HWND>(State().next);
}

}  // namespace

bool IsRemoteHandle(HWND hwnd) {
  const auto v = reinterpret_cast<std::uintptr_t>(hwnd);
  if (v < kRemoteBase) return false;
  std::lock_guard<std::mutex> lock(State().lock);
  return State().windows.count(v) != 0;
}

bool SendRemote(HWND hwnd, int request, int argument) {
  std::pair<int, std::uint64_t> key;
  {
    std::lock_guard<std::mutex> lock(State().lock);
    auto it = State().windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    if (it == State().windows.end()) return false;
    key = it->second;
  }
  procwin::RemoteWindow rw;
  rw.pid = key.first;
  rw.id = key.second;
  return procwin::Send(rw, static_cast<procwin::Request>(request), argument);
}

void PublishTopLevel(const Window* w) {
  procwin::Publish(w->id, w->className, w->text);
}

void UnpublishTopLevel(const Window* w) {
  procwin::Unpublish(w->id);
}

void InstallRemoteExecutor() {
  static std::once_flag once;
  std::call_once(once, [] {
    procwin::SetExecutor([](std::uint64_t id, procwin::Request request, int argument) {
      PostToUiThread([id, request, argument] {
        HWND h = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id));
        if (!Find(h)) return;
        switch (request) {
          case procwin::Request::Foreground:
            ::SetForegroundWindow(h);
            break;
          case procwin::Request::Show:
            ::ShowWindow(h, argument);
            break;
          case procwin::Request::Destroy:
            ::DestroyWindow(h);
            break;
          case procwin::Request::Close:
            ::PostMessage(h, WM_CLOSE, 0, 0);
            break;
        }
      });
    });
  });
}

}  // namespace quilla::win::detail

using namespace quilla::win::detail;

HWND FindWindow(LPCWSTR className, LPCWSTR windowName) {
  for (Window* t : TopLevels()) {
    if (t->destroying) continue;
    if (className && t->className != className) continue;
    if (windowName && t->text != windowName) continue;
    return ToHandle(t);
  }
  std::u16string cls = className ? className : u"";
  std::u16string caption = windowName ? windowName : u"";
  auto found = quilla::procwin::Find(className ? &cls : nullptr, windowName ? &caption : nullptr);
  if (found) return RemoteHandleFor(*found);
  return nullptr;
}
