#include "core/http_client.h"

#include <cstring>
#include <limits>

#include "core/deployment.h"
#include "core/globals.h"
#include "core/variable_store.h"

std::atomic<int> g_httpContentLength{0};
std::atomic<int> g_httpBytesReceived{0};

// g_httpClient is defined with the other program-wide objects in core/globals.cpp.

namespace {

HttpConnectionHooks g_connectionHooks;
std::mutex g_hooksLock;

void SetStatusText(const char16_t* text) {
  std::lock_guard<std::mutex> lock(HttpProgressMutex());
  g_httpStatusText = text;
}

void SetProgress(int bytes, const CString& text) {
  std::lock_guard<std::mutex> lock(HttpProgressMutex());
  g_httpBytesReceived = bytes;
  g_httpStatusText = text;
}

// The text between the first open tag and the first close tag after it; empty when either is
// missing.
CUtf8String Between(const CUtf8String& text, const char* open, const char* close) {
  const int start = text.Find(open);
  if (start < 0) return CUtf8String();
  const int from = start + static_cast<int>(std::strlen(open));
  const int end = text.Find(close, from);
  if (end < 0) return CUtf8String();
  return text.Substring(from, end);
}

// A header value goes out only without CR, LF and NUL: any of them would end the line early and
// let the rest stand as header lines of its own (a second "X-Online-Host" among them).
bool IsHeaderValue(const CString& value) {
  for (int i = 0; i < value.GetLength(); ++i) {
    const char16_t c = value.GetAt(i);
    if (c == u'\r' || c == u'\n' || c == 0) return false;
  }
  return true;
}

// A page server's name from the server list: host:port, or empty (a missing pair of tags).
bool IsListedServer(const CUtf8String& server) { return server.IsEmpty() || IsAddressForm(server, nullptr); }

bool PlainPort(INTERNET_PORT port, bool post) {
  switch (port) {
    case 80:
    case 8080:
    case 8090:
    case 8444:
      return true;
    case 8899:
      return post;
    default:
      return false;
  }
}

}  // namespace

std::mutex& HttpProgressMutex() {
  static std::mutex lock;
  return lock;
}

CString GetHttpStatusText() {
  std::lock_guard<std::mutex> lock(HttpProgressMutex());
  return g_httpStatusText;
}

void SetHttpConnectionHooks(const HttpConnectionHooks& hooks) {
  std::lock_guard<std::mutex> lock(g_hooksLock);
  g_connectionHooks = hooks;
}

CHttpClient::CHttpClient() {
  buffer = new char[kBufferSize];
  std::memset(buffer, 0, kBufferSize);
}

CHttpClient::~CHttpClient() {
  CloseHandles();
  delete[] buffer;
}

void CHttpClient::CloseHandles() {
  if (HINTERNET h = request.exchange(nullptr)) InternetCloseHandle(h);
  if (HINTERNET h = connection.exchange(nullptr)) InternetCloseHandle(h);
  if (HINTERNET h = session.exchange(nullptr)) InternetCloseHandle(h);
}

void CHttpClient::Reset() {
  CloseHandles();
  complete = 0;
  bytesReceived = 0;
  lastError = 0;
  cancel = 0;
  std::memset(url, 0, sizeof url);
  std::memset(onlineHost, 0, sizeof onlineHost);
  std::memset(buffer, 0, kBufferSize);
  std::memset(rawHeaders, 0, sizeof rawHeaders);
  body = buffer;
}

void CHttpClient::SetCancel(BOOL value) {
  cancel = value ? 1 : 0;
  // Closing the session closes its connection and request, which ends a call blocked on them.
  // The handle stays in place; the exchange's own CloseHandles finds it already closed.
  if (value) {
    if (HINTERNET h = session.load()) InternetCloseHandle(h);
  }
}

char* CHttpClient::Request(LPCWSTR requestUrl, BOOL post, const char* data, int length) {
  int idle = 0;
  if (!busy.compare_exchange_strong(idle, 1)) return nullptr;
  auto fail = [this]() -> char* {
    lastError = -1;
    complete = 0;
    bytesReceived = 0;
    busy = 0;
    return nullptr;
  };
  if (!requestUrl) return fail();

  CString full(requestUrl);
  if (!post && full.Find(u"?AK=") < 0 && full.Find(u"&AK=") < 0) {
    const CUtf8String ak = GetVar("AK");
    if (!ak.IsEmpty()) full += (full.Find(u'?') >= 0 ? u"&AK=" : u"?AK=") + ak.ToWide();
  }
  const CString rest = full.Mid(7);
  const int slash = rest.Find(u'/');
  const CString host = slash >= 0 ? rest.Left(slash) : CString();
  const CString path = slash >= 0 ? rest.Mid(slash) : CString();
  const CString proxied = CString(u"http://") + g_wapProxy.ToWide() + path;
  if (full.GetLength() > kUrlChars - 1 || proxied.GetLength() > kUrlChars - 1 || host.GetLength() > kUrlChars - 1)
    return fail();
  std::memset(onlineHost, 0, sizeof onlineHost);
  std::memcpy(onlineHost, host.GetString(), static_cast<size_t>(host.GetLength()) * sizeof(char16_t));
  std::memset(url, 0, sizeof url);
  std::memcpy(url, proxied.GetString(), static_cast<size_t>(proxied.GetLength()) * sizeof(char16_t));

  postMode = post ? 1 : 0;
  postData = data;
  postLength = length;

  HttpConnectionHooks hooks;
  {
    std::lock_guard<std::mutex> lock(g_hooksLock);
    hooks = g_connectionHooks;
  }
  if (hooks.isConnected && !hooks.isConnected()) {
    const HRESULT provisioned = hooks.provisionNetwork ? hooks.provisionNetwork() : S_OK;
    if (provisioned < 0) return fail();
    const HRESULT established = hooks.establishConnection ? hooks.establishConnection() : S_OK;
    if (established < 0) return fail();
  }

  Perform();
  if (complete && std::strstr(buffer, "<wml>")) Perform();
  if (!complete) body = nullptr;
  busy = 0;
  return body;
}

BOOL CHttpClient::Perform() {
  complete = 0;  // also when cancelled: an earlier answer is never handed out again
  bytesReceived = 0;
  if (cancel) return FALSE;
  const DWORD start = GetTickCount();
  auto failed = [this](bool timeout) {
    std::memset(buffer, 0, 4);
    CloseHandles();
    if (timeout) SetErrorText(u"3");
    complete = 0;
    bytesReceived = 0;
    return FALSE;
  };
  try {
    const CString target(url);
    const int question = target.Find(u'?');
    if (postMode == 0 && target.GetLength() > kLongUrl && question >= 1) {
      postQuery = target.Mid(question + 1);
      postBody = CUtf8String::FromWide(postQuery);
      postData = postBody.GetString();
      postLength = postBody.GetLength();
      std::memset(url + question + 1, 0, sizeof(char16_t) * static_cast<size_t>(kUrlChars - question - 1));
      postMode = 1;
    }
    const BOOL sent = postMode == 1 ? SendPost() : SendGet();
    if (!sent || cancel) {
      if (sent) lastError = static_cast<int>(GetLastError());
      CloseHandles();
      complete = 0;
      bytesReceived = 0;
      return FALSE;
    }
    body = buffer;
    char* at = buffer;
    for (;;) {
      DWORD got = 0;
      const BOOL ok = InternetReadFile(request.load(), at, kReadPiece, &got);
      if (ok && got == 0) break;  // the end of the body
      if (!ok) {
        // A read that fails is no complete answer: the connection dropped, timed out or the
        // exchange was cancelled.
        const DWORD error = GetLastError();
        lastError = static_cast<int>(error);
        return failed(cancel || error == ERROR_INTERNET_TIMEOUT);
      }
      at += got;
      bytesReceived += static_cast<int>(got);
      CString progress(u"正在下载数据");
      const int contentLength = g_httpContentLength.load();
      if (contentLength > 0) {
        const long long thousandths = static_cast<long long>(bytesReceived) * 100000 / contentLength;
        const int clamped = static_cast<int>(std::min<long long>(thousandths, std::numeric_limits<int>::max()));
        CUtf8String number;
        progress += number.FormatFixed(clamped, 2, 0) + u"%";
      } else {
        CString kilobytes;
        kilobytes.Format(u" %.2fK ", bytesReceived / 1024.0);
        progress += kilobytes;
      }
      SetProgress(bytesReceived, progress);
      if (bytesReceived > kMaxBody) return failed(false);
      if (GetTickCount() - start > static_cast<DWORD>(kTimeoutMs) || cancel) return failed(true);
      Sleep(1);
    }
    *at = 0;
    body = buffer;
    complete = 1;
    CloseHandles();
    return TRUE;
  } catch (...) {
    CloseHandles();
    complete = 0;
    bytesReceived = 0;
    lastError = static_cast<int>(GetLastError());
    return FALSE;
  }
}

CString CHttpClient::GetErrorText() const {
  std::lock_guard<std::mutex> lock(errorLock);
  return errorText;
}

void CHttpClient::SetErrorText(const char16_t* format, int code) {
  std::lock_guard<std::mutex> lock(errorLock);
  if (CString(format).Find(u'%') < 0) errorText = format;
  else errorText.Format(format, code);
}

BOOL CHttpClient::SendGet() { return Send(false); }
BOOL CHttpClient::SendPost() { return Send(true); }

BOOL CHttpClient::Send(bool post) {
  CloseHandles();
  char16_t hostName[kUrlChars] = {};
  char16_t urlPath[kUrlChars] = {};
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = hostName;
  parts.dwHostNameLength = kUrlChars;
  parts.lpszUrlPath = urlPath;
  parts.dwUrlPathLength = kUrlChars;
  if (!InternetCrackUrl(url, 0, 0, &parts)) {
    lastError = static_cast<int>(GetLastError());
    return FALSE;
  }
  DWORD flags = INTERNET_FLAG_NO_CACHE_WRITE;
  if (!PlainPort(parts.nPort, post)) flags |= INTERNET_FLAG_SECURE;
  else if (!post) flags |= INTERNET_FLAG_RELOAD;

  const CString host(onlineHost);
  const CString version = GetVar("CVER").ToWide();
  const CString imei = GetVar("IMEI").ToWide();
  CString headers = CString(u"X-Online-Host: ") + host + u"\r\n";
  headers += CString(u"CVER: ") + version + u"\r\n";
  if (post) headers += u"Content-Type: application/x-www-form-urlencoded\r\nUser-Agent: ZOZAVUZAD/1.0\r\n";
  if (!imei.IsEmpty()) headers += CString(u"IMEI: ") + imei + u"\r\n";

  CString agent = GetVar("USERAGENT").ToWide();
  if (agent.IsEmpty()) {
    if (post) agent.Format(u"QuillaPPC %d*%d", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    else agent = u"QuillaPPC 320*240";
  }

  SetStatusText(u"正在连接服务器");
  const char16_t* sendFailure = post ? u"POST1-%d" : u"1-%d";
  // The variable store refuses such values where they enter; a request that would still carry
  // one is not sent.
  if (!IsHeaderValue(host) || !IsHeaderValue(version) || !IsHeaderValue(imei) || !IsHeaderValue(agent)) {
    lastError = static_cast<int>(ERROR_INVALID_PARAMETER);
    SetErrorText(sendFailure, lastError);
    return FALSE;
  }
  auto openFailed = [&]() {
    const DWORD error = GetLastError();
    CloseHandles();
    lastError = static_cast<int>(error);
    SetErrorText(sendFailure, static_cast<int>(error));
    return FALSE;
  };
  session = InternetOpen(agent, post ? INTERNET_OPEN_TYPE_PRECONFIG : INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  if (!session.load()) return openFailed();
  connection = InternetConnect(session.load(), hostName, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  if (!connection.load()) return openFailed();
  LPCWSTR accept[] = {post ? u"application/x-www-form-urlencoded" : u"*/*", nullptr};
  request = HttpOpenRequest(connection.load(), post ? u"POST" : u"GET", urlPath, post ? nullptr : u"HTTP/1.0",
                            nullptr, accept, flags, 0);
  if (!request.load()) return openFailed();
  if (cancel) {
    CloseHandles();
    return FALSE;
  }

  SetStatusText(u"正在发送数据请求");
  void* optional = post ? const_cast<char*>(postData) : nullptr;
  const DWORD optionalLength = post && postData ? static_cast<DWORD>(postLength) : 0;
  if (!HttpSendRequest(request.load(), headers, static_cast<DWORD>(headers.GetLength()), optional, optionalLength)) {
    const DWORD first = GetLastError();
    lastError = static_cast<int>(first);
    SetErrorText(sendFailure, static_cast<int>(first));
    // A cancelled exchange is not sent again.
    if (cancel) return FALSE;
    Sleep(100);
    if (cancel || !HttpSendRequest(request.load(), headers, static_cast<DWORD>(headers.GetLength()), optional,
                                   optionalLength)) {
      lastError = static_cast<int>(first);
      return FALSE;
    }
  }

  std::memset(rawHeaders, 0, sizeof rawHeaders);
  DWORD size = sizeof rawHeaders;
  HttpQueryInfo(request.load(), HTTP_QUERY_RAW_HEADERS_CRLF, rawHeaders, &size, nullptr);
  CString head(rawHeaders);
  head.MakeLower();
  const int lengthAt = head.Find(u"content-length: ");
  if (lengthAt > 0) {
    const int from = lengthAt + 16;
    const int end = head.Find(u"\r\n", from);
    if (end >= 0) {
      long long value = 0;
      for (int i = from; i < end; ++i) {
        const char16_t c = head.GetAt(i);
        if (c < u'0' || c > u'9') break;
        value = std::min<long long>(value * 10 + (c - u'0'), std::numeric_limits<int>::max());
      }
      std::lock_guard<std::mutex> lock(HttpProgressMutex());
      g_httpContentLength = static_cast<int>(value);
    }
  }
  int status = 0;
  if (head.GetLength() >= 12) {
    for (int i = 9; i < 12; ++i) {
      const char16_t c = head.GetAt(i);
      if (c < u'0' || c > u'9') break;
      status = status * 10 + (c - u'0');
    }
  }
  if (status == 200) {
    SetStatusText(u"正在下载数据");
    return TRUE;
  }
  const DWORD error = GetLastError();
  CloseHandles();
  lastError = static_cast<int>(error);
  SetErrorText(post ? u"POST2-%d" : u"GET2-%d", status);
  return FALSE;
}

ServerListAnswer ReadServerListAnswer(const CUtf8String& answer) {
  ServerListAnswer list;
  list.accepted = !answer.IsEmpty() && Between(answer, "<result>", "</result>").ToWide() == CString(u"0");
  if (!list.accepted) return list;
  list.server1 = Between(answer, "<server1>", "</server1>");
  list.server2 = Between(answer, "<server2>", "</server2>");
  return list;
}

ServerListAnswer CHttpClient::QuestionDistributor(const CUtf8String& address) {
  // A distribution server is asked only at host:port/DB.
  if (!IsAddressForm(address, "/DB")) return ServerListAnswer();
  const CString question = CString(u"http://") + address.ToWide();
  const char* reply = Request(question, FALSE, nullptr, 0);
  return ReadServerListAnswer(CUtf8String(reply));
}

void CHttpClient::FetchServerList() {
  if (GetVar("_GetServersOK") == CUtf8String("true")) return;
  Reset();
  ServerListAnswer list;
  if (!GetVar("_distributor").IsEmpty()) {
    list = QuestionDistributor(g_distributorUrl);
  } else {
    list = QuestionDistributor(g_defaultDistributor1);
    if (!list.accepted) list = QuestionDistributor(g_defaultDistributor2);
  }
  if (!list.accepted) return;
  // A list that names a server out of the host:port form is refused as a whole: nothing
  // changes, and the next request asks again.
  if (!IsListedServer(list.server1) || !IsListedServer(list.server2)) return;
  SetVar("_Svr1", list.server1);
  SetCurrentServer(list.server1);
  SetVar("_Svr2", list.server2);
  SetVar("_GetServersOK", "true");
}
