// The HTTP client: one exchange at a time, always through the operator's WAP proxy, with the
// real server named in "X-Online-Host". g_httpClient is the one instance; the download worker
// uses it for every queued request, the distribution-server settings page while the worker is
// stopped.
#pragma once

#include <atomic>
#include <mutex>

#include "core/utf8_string.h"
#include "platform/afx.h"
#include "platform/win/window_api.h"

// Progress of the transfer in progress, shown by the wait strip. The counters are atomics; the
// progress lock guards them together with g_httpStatusText (core/globals.h), and readers take a
// copy of the status text under it.
extern std::atomic<int> g_httpContentLength;  // 0 when unknown
extern std::atomic<int> g_httpBytesReceived;
std::mutex& HttpProgressMutex();
CString GetHttpStatusText();

// The application object's connection calls, which the client makes before every exchange: is
// the line connected, provision the network, establish the connection to the program's network
// destination. The application object installs them when it is constructed; until then (and in
// tests that install none) the line counts as connected.
struct HttpConnectionHooks {
  BOOL (*isConnected)() = nullptr;
  HRESULT (*provisionNetwork)() = nullptr;
  HRESULT (*establishConnection)() = nullptr;
};
void SetHttpConnectionHooks(const HttpConnectionHooks& hooks);

// A distribution server's answer, plain text rather than the page language. It is taken when
// its result (the text between the first "<result>" and the first "</result>") is "0"; the two
// page servers are the texts between "<server1>" and "</server1>", "<server2>" and
// "</server2>", empty when a pair is missing.
struct ServerListAnswer {
  BOOL accepted = FALSE;
  CUtf8String server1;
  CUtf8String server2;
};
ServerListAnswer ReadServerListAnswer(const CUtf8String& answer);

class CHttpClient {
 public:
  CHttpClient();
  virtual ~CHttpClient();
  CHttpClient(const CHttpClient&) = delete;
  CHttpClient& operator=(const CHttpClient&) = delete;

  // One exchange; the body (inside the client's buffer, valid until the next Reset or
  // exchange) or null.
  char* Request(LPCWSTR url, BOOL post, const char* data, int length);
  void Reset();
  // Sets the cancel flag; setting it also ends a blocking network call of the exchange in
  // progress at once (its handles are closed), so a cancelled worker always comes back.
  void SetCancel(BOOL cancel);
  BOOL IsBusy() const { return busy.load(); }
  void CloseHandles();
  void FetchServerList();

  // The error text of the most recent failure that set one (a copy: the error page reads it
  // on the UI thread while the worker may be writing it), and the last error code.
  CString GetErrorText() const;
  int GetLastErrorCode() const { return lastError; }

  static constexpr int kBufferSize = 50000;
  static constexpr int kMaxBody = 49000;
  static constexpr int kReadPiece = 512;
  static constexpr int kTimeoutMs = 30000;
  static constexpr int kLongUrl = 1256;
  static constexpr int kUrlChars = 4096;
  static constexpr int kHeaderBytes = 4096;

 protected:
  BOOL Perform();
  BOOL SendGet();
  BOOL SendPost();

 private:
  BOOL Send(bool post);
  ServerListAnswer QuestionDistributor(const CUtf8String& address);
  void SetErrorText(const char16_t* format, int code = 0);

  CString postQuery;
  CUtf8String postBody;
  CString errorText;  // under errorLock
  mutable std::mutex errorLock;
  std::atomic<BYTE> cancel{0};
  BYTE complete = 0;
  int bytesReceived = 0;
  int lastError = 0;
  char* buffer = nullptr;
  char* body = nullptr;
  char16_t rawHeaders[kHeaderBytes / 2] = {};
  std::atomic<HINTERNET> session{nullptr};
  std::atomic<HINTERNET> request{nullptr};
  std::atomic<HINTERNET> connection{nullptr};
  char16_t url[kUrlChars] = {};
  char16_t onlineHost[kUrlChars] = {};
  BYTE postMode = 0;
  const char* postData = nullptr;
  int postLength = 0;
  std::atomic<int> busy{0};
};

extern CHttpClient g_httpClient;
