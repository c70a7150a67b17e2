// The download queue and its one worker thread. A window asks for a URL with QueueDownload,
// keeps running its message loop and is told with WM_DOWNLOAD_DONE when the answer is there;
// it collects the body with GetDownloadResult. The worker serves one request at a time through
// g_httpClient: foreground requests newest first, then background ones.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "core/item_array.h"
#include "core/utf8_string.h"
#include "platform/afx.h"
#include "platform/win/window_api.h"

// Posted to the window whose request is done (wParam 0, lParam 0).
constexpr UINT WM_DOWNLOAD_DONE = WM_USER + 301;  // 1325

// Page fetches of the wait strip and the start-up version check.
constexpr int DOWNLOAD_FOREGROUND = 0;
// Periodic refreshes (ticker, intraday chart, quote table) and the quick-entry list.
constexpr int DOWNLOAD_BACKGROUND = 1;

// One request, identified by its window and its URL (exact comparison).
class CDownloadRequest {
 public:
  HWND hwnd = nullptr;  // the window that asked and that is notified
  CString url;          // "http://" + server + path
  CUtf8String body;     // the answer; empty when the exchange failed
  int done = 0;         // 1 once the worker has served the request
  int taken = 0;        // 1 once GetDownloadResult has handed the body out
  int kind = DOWNLOAD_FOREGROUND;
};

// The queue state, shared by the UI thread and the worker.
extern CItemArray g_downloadRequests;      // CDownloadRequest pointers in order of arrival, owned here
extern std::mutex g_downloadBusy;          // the queue lock: the array and every request's fields
extern std::atomic<int> g_downloadPending;  // work for the worker
extern std::atomic<int> g_downloadStop;     // the worker ends
extern std::thread g_downloadThread;        // the worker; not joinable while none runs

// TRUE when the request is queued or already queued; FALSE when refused (the queue lock was not
// obtained within ten waits of 20 ms, or kind is neither DOWNLOAD_FOREGROUND nor
// DOWNLOAD_BACKGROUND). A new foreground request cancels the exchange in progress.
BOOL QueueDownload(HWND window, CString url, int kind);
// The body of that window's request for that URL once it is done (the request is then taken
// and goes with the next purge); the empty string while it is not done, or for an unknown one.
CUtf8String GetDownloadResult(HWND window, CString url);
// Starts the worker (when none runs); TRUE.
BOOL StartDownloadThread();
// Cancels the exchange in progress, lets the worker end (it is asked to stop and its exchange
// is cancelled again while it runs; it is never killed), then deletes every request; TRUE.
BOOL StopDownloadThread();
