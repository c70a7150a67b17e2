// The download worker as the tests play it: no worker thread runs, the tests read the queued
// requests of a window, answer one as the worker would (its body, done, WM_DOWNLOAD_DONE posted
// to the window) or drop every request.
#pragma once

#include <mutex>
#include <vector>

#include "core/download_queue.h"
#include "core/utf8_string.h"
#include "platform/afx.h"

namespace testsupport {

// The queued requests of the window, in order.
inline std::vector<CDownloadRequest*> RequestsFor(HWND hwnd) {
  std::vector<CDownloadRequest*> out;
  std::lock_guard<std::mutex> lock(g_downloadBusy);
  for (int i = 0; i < g_downloadRequests.GetCount(); ++i) {
    auto* r = static_cast<CDownloadRequest*>(g_downloadRequests.GetAt(i));
    if (r->hwnd == hwnd) out.push_back(r);
  }
  return out;
}

// Deletes every queued request.
inline void ClearRequests() {
  std::lock_guard<std::mutex> lock(g_downloadBusy);
  for (int i = 0; i < g_downloadRequests.GetCount(); ++i) delete static_cast<CDownloadRequest*>(g_downloadRequests.GetAt(i));
  g_downloadRequests.RemoveAll();
}

// Answers the window's first open request for the URL with the body and posts WM_DOWNLOAD_DONE
// to the window; false without such a request.
inline bool Serve(HWND hwnd, const CString& url, const CUtf8String& body) {
  std::lock_guard<std::mutex> lock(g_downloadBusy);
  for (int i = 0; i < g_downloadRequests.GetCount(); ++i) {
    auto* r = static_cast<CDownloadRequest*>(g_downloadRequests.GetAt(i));
    if (r->hwnd == hwnd && r->url == url && !r->done) {
      r->body = body;
      r->done = 1;
      return ::PostMessage(hwnd, WM_DOWNLOAD_DONE, 0, 0) != FALSE;
    }
  }
  return false;
}

}  // namespace testsupport
