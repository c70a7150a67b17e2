// The directory of top-level windows across the device programs running on one device root,
// so that one program can find another's window by caption and ask it to come forward, show
// itself or close. The window system publishes its top-level windows here and carries out the
// requests that arrive; FindWindow, SetForegroundWindow, ShowWindow and DestroyWindow on a
// window of another process go through Find and Send.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quilla::procwin {

enum class Request { Foreground, Show, Destroy, Close };

struct RemoteWindow {
  int pid = 0;
  std::uint64_t id = 0;  // the window's handle value in its own process
};

// Adds or updates a top-level window of this process.
void Publish(std::uint64_t id, const std::u16string& className, const std::u16string& caption);
void Unpublish(std::uint64_t id);

// A window of another running process on this root whose class and caption match (a null
// pointer matches anything); entries of processes that have died are ignored.
std::optional<RemoteWindow> Find(const std::u16string* className, const std::u16string* caption);

// Delivers a request to the owning process; false when it cannot be reached.
bool Send(const RemoteWindow& window, Request request, int argument);

// Installs the function that carries out requests for this process's windows. It is called on
// a listener thread; the window system hands the request to its UI thread.
void SetExecutor(std::function<void(std::uint64_t id, Request request, int argument)> executor);

}  // namespace quilla::procwin
