#include "core/download_queue.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include "core/http_client.h"
#include "platform/win/host.h"

// The queue's globals. They come first among the page engine's objects: the request array is
// constructed before the client and the application object.
// The queue's globals are defined with the other program-wide objects in core/globals.cpp.

namespace {

// The request the worker is serving (under the queue lock): the purge leaves it alone.
CDownloadRequest* g_inService = nullptr;
// Set by the worker as the last thing it does.
std::atomic<int> g_workerEnded{1};
// Wakes the worker from its sleeps when it is asked to stop, and the stopping thread when the
// worker has ended, so that a stop takes no longer than the step in progress.
std::mutex g_wakeLock;
std::condition_variable g_wake;

// Sleeps ms, or less when the stop is asked meanwhile.
void WorkerSleep(DWORD ms) {
  std::unique_lock<std::mutex> lock(g_wakeLock);
  g_wake.wait_for(lock, std::chrono::milliseconds(ms), [] { return g_downloadStop != 0; });
}

constexpr int kLockWaits = 10;
constexpr DWORD kLockWaitMs = 20;
constexpr DWORD kIdleMs = 30;
constexpr DWORD kMoreWorkMs = 20;
constexpr int kStopPollMs = 10;
constexpr int kRecancelMs = 50;

// The queue lock with its bounded wait: while it is held, wait 20 ms, at most ten times.
bool TryLockQueue() {
  if (g_downloadBusy.try_lock()) return true;
  for (int i = 0; i < kLockWaits; ++i) {
    Sleep(kLockWaitMs);
    if (g_downloadBusy.try_lock()) return true;
  }
  return false;
}

CDownloadRequest* RequestAt(int index) { return static_cast<CDownloadRequest*>(g_downloadRequests.GetAt(index)); }

// Under the queue lock: deletes the requests whose window is gone and those that were taken,
// keeping the order of the others; never the one in service.
void PurgeLocked() {
  for (int i = 0; i < g_downloadRequests.GetCount();) {
    CDownloadRequest* r = RequestAt(i);
    if (r != g_inService && (r->taken || !IsWindow(r->hwnd))) {
      g_downloadRequests.RemoveAt(i);
      delete r;
    } else {
      ++i;
    }
  }
}

CDownloadRequest* FindLocked(HWND window, const CString& url) {
  for (int i = 0; i < g_downloadRequests.GetCount(); ++i) {
    CDownloadRequest* r = RequestAt(i);
    if (r->hwnd == window && r->url == url) return r;
  }
  return nullptr;
}

// Newest first: the first foreground request that is not done and whose window exists, else
// the first such background request.
CDownloadRequest* ChooseLocked() {
  for (int kind : {DOWNLOAD_FOREGROUND, DOWNLOAD_BACKGROUND}) {
    for (int i = g_downloadRequests.GetCount() - 1; i >= 0; --i) {
      CDownloadRequest* r = RequestAt(i);
      if (r->kind == kind && !r->done && IsWindow(r->hwnd)) return r;
    }
  }
  return nullptr;
}

// Requests the worker is still to serve count as work in progress for the device host's idle
// test, like an open HTTP request: a script's "idle" then waits until the queue is served and
// the worker is back to waiting.
std::atomic<int> g_countedAsBusy{0};  // written under the queue lock
// A worker has been started and not yet asked to stop (under the queue lock).
bool g_workerServes = false;

void SyncIdleCountLocked() {
  int waiting = 0;
  if (g_workerServes && !g_downloadStop) {
    for (int i = 0; i < g_downloadRequests.GetCount(); ++i) {
      const CDownloadRequest* r = RequestAt(i);
      if (!r->done && IsWindow(r->hwnd)) ++waiting;
    }
  }
  const int counted = g_countedAsBusy.load();
  if (waiting != counted) {
    quilla::win::OpenRequestCount() += waiting - counted;
    g_countedAsBusy = waiting;
  }
}

bool AnyNotDoneLocked() {
  for (int i = 0; i < g_downloadRequests.GetCount(); ++i)
    if (!RequestAt(i)->done) return true;
  return false;
}

void ServeOne() {
  {
    std::lock_guard<std::mutex> lock(g_downloadBusy);
    if (g_downloadRequests.IsEmpty()) return;
  }
  if (g_downloadStop) return;
  g_httpClient.FetchServerList();

  CDownloadRequest* chosen = nullptr;
  CString url;
  {
    std::lock_guard<std::mutex> lock(g_downloadBusy);
    if (g_downloadStop) return;
    chosen = ChooseLocked();
    if (!chosen) return;
    g_inService = chosen;
    url = chosen->url;
    // Reset clears the client's cancel flag. Done under the lock, a new foreground request
    // queued from here on cancels this exchange (QueueDownload sees the request in service).
    g_httpClient.Reset();
  }
  const CUtf8String body(g_httpClient.Request(url, FALSE, nullptr, 0));
  {
    std::lock_guard<std::mutex> lock(g_downloadBusy);
    chosen->body = body;
    chosen->done = 1;
    g_inService = nullptr;
    if (IsWindow(chosen->hwnd)) PostMessage(chosen->hwnd, WM_DOWNLOAD_DONE, 0, 0);
    SyncIdleCountLocked();
  }
}

void WorkerMain() {
  while (!g_downloadStop) {
    WorkerSleep(kIdleMs);
    if (g_downloadStop) break;
    if (!g_downloadPending) {
      // A window that went away takes its waiting requests out of the count.
      if (g_countedAsBusy > 0 && g_downloadBusy.try_lock()) {
        std::lock_guard<std::mutex> lock(g_downloadBusy, std::adopt_lock);
        SyncIdleCountLocked();
      }
      continue;
    }
    if (TryLockQueue()) {
      std::lock_guard<std::mutex> lock(g_downloadBusy, std::adopt_lock);
      PurgeLocked();
      SyncIdleCountLocked();
    }
    ServeOne();
    g_downloadPending = 0;
    bool more;
    {
      std::lock_guard<std::mutex> lock(g_downloadBusy);
      more = AnyNotDoneLocked();
    }
    if (more) {
      g_downloadPending = 1;
      WorkerSleep(kMoreWorkMs);
    }
  }
  {
    std::lock_guard<std::mutex> lock(g_wakeLock);
    g_workerEnded = 1;
  }
  g_wake.notify_all();
}

}  // namespace

BOOL QueueDownload(HWND window, CString url, int kind) {
  if (!TryLockQueue()) return FALSE;
  std::lock_guard<std::mutex> lock(g_downloadBusy, std::adopt_lock);
  PurgeLocked();
  if (kind != DOWNLOAD_FOREGROUND && kind != DOWNLOAD_BACKGROUND) return FALSE;

  if (CDownloadRequest* queued = FindLocked(window, url)) {
    // No second request while the first has not been collected.
    if (queued->done && !queued->taken && IsWindow(window)) PostMessage(window, WM_DOWNLOAD_DONE, 0, 0);
    g_downloadPending = 1;
    return TRUE;
  }

  CDownloadRequest* request = new CDownloadRequest;
  request->hwnd = window;
  request->url = url;
  request->kind = kind;
  g_downloadRequests.Add(request);
  // A new foreground request takes over the connection: the exchange in progress (or about to
  // start for the request in service) is cancelled and ends done with an empty body.
  if (kind == DOWNLOAD_FOREGROUND && (g_httpClient.IsBusy() || g_inService)) g_httpClient.SetCancel(TRUE);
  g_downloadPending = 1;
  SyncIdleCountLocked();
  return TRUE;
}

CUtf8String GetDownloadResult(HWND window, CString url) {
  std::lock_guard<std::mutex> lock(g_downloadBusy);
  CDownloadRequest* r = FindLocked(window, url);
  if (!r || !r->done) return CUtf8String();
  r->taken = 1;
  return r->body;
}

BOOL StartDownloadThread() {
  g_downloadStop = 0;
  if (g_downloadThread.joinable()) return TRUE;  // one worker only
  g_workerEnded = 0;
  try {
    g_downloadThread = std::thread(WorkerMain);
  } catch (const std::system_error&) {
    g_workerEnded = 1;
    return FALSE;
  }
  // Requests queued while no worker ran count from now on, not from the worker's first pass.
  std::lock_guard<std::mutex> lock(g_downloadBusy);
  g_workerServes = true;
  SyncIdleCountLocked();
  return TRUE;
}

BOOL StopDownloadThread() {
  if (g_httpClient.IsBusy()) g_httpClient.SetCancel(TRUE);
  if (g_downloadThread.joinable()) {
    {
      std::lock_guard<std::mutex> lock(g_wakeLock);
      g_downloadStop = 1;
    }
    g_wake.notify_all();
    // The worker ends at its next step. An exchange it starts meanwhile (the server list
    // question resets the cancel flag, and so does every request) is cancelled again while
    // the client is busy. Every blocking network call returns when cancelled, so this takes
    // far less than the 5 s allowed; the thread is never killed, and should it still run after
    // them the wait goes on (the queue cannot be emptied under a running worker).
    auto lastCancel = std::chrono::steady_clock::now();
    while (!g_workerEnded) {
      const auto now = std::chrono::steady_clock::now();
      if (now - lastCancel >= std::chrono::milliseconds(kRecancelMs)) {
        lastCancel = now;
        if (g_httpClient.IsBusy()) g_httpClient.SetCancel(TRUE);
      }
      std::unique_lock<std::mutex> lock(g_wakeLock);
      g_wake.wait_for(lock, std::chrono::milliseconds(kStopPollMs), [] { return g_workerEnded != 0; });
    }
    g_downloadThread.join();
  }
  std::lock_guard<std::mutex> lock(g_downloadBusy);
  g_workerServes = false;
  for (int i = 0; i < g_downloadRequests.GetCount(); ++i) delete RequestAt(i);
  g_downloadRequests.RemoveAll();
  g_inService = nullptr;
  g_downloadPending = 0;
  SyncIdleCountLocked();
  return TRUE;
}
