// The HTTP subset. A plain request to a numeric IPv4 address (the gateway's, in every
// deployment) is dialled here; for a secure request or a server named by its host name,
// libcurl resolves, connects and does the TLS handshake with verification. Either way the
// request bytes are written and the answer read here, so that the request leaves exactly as
// built and the body is pulled in the pieces asked for.
//
// libcurl is loaded when the first connection needs it, not with the program: a run that
// only speaks plain HTTP never maps it nor what it brings (two TLS stacks, Kerberos, LDAP, SSH).
#include "platform/net/wininet.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/unicode.h"
#include "platform/win/host.h"

namespace quilla::net {
namespace {

constexpr int kSliceMs = 50;              // how often a blocking wait looks for a close
constexpr size_t kMaxHeaderBytes = 65536;  // an answer's header blocks, interim ones included
constexpr int kMaxInterimAnswers = 16;     // "100 Continue" and the like before the answer
constexpr size_t kMaxChunkLine = 4096;

std::atomic<int> g_connectTimeoutMs{30000};
std::atomic<int> g_sendTimeoutMs{30000};
std::atomic<int> g_receiveTimeoutMs{30000};
std::atomic<int> g_openRequests{0};
std::mutex g_caLock;
std::string g_caBundle;

#ifndef QUILLA_CURL_LIBRARY
#define QUILLA_CURL_LIBRARY "libcurl.so.4"
#endif

// The libcurl functions in use, from the library loaded (and initialised) once, on first use.
struct CurlLibrary {
  decltype(&::curl_global_init) globalInit = nullptr;
  decltype(&::curl_easy_init) init = nullptr;
  decltype(&::curl_easy_setopt) setopt = nullptr;
  decltype(&::curl_easy_perform) perform = nullptr;
  decltype(&::curl_easy_getinfo) getinfo = nullptr;
  decltype(&::curl_easy_send) send = nullptr;
  decltype(&::curl_easy_recv) recv = nullptr;
  decltype(&::curl_easy_cleanup) cleanup = nullptr;
};

// Null when the library cannot be loaded.
const CurlLibrary* Curl() {
  static const CurlLibrary* library = []() -> const CurlLibrary* {
    void* handle = ::dlopen(QUILLA_CURL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    auto* c = new CurlLibrary;
    bool all = true;
    auto resolve = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(handle, name));
      all = all && fn != nullptr;
    };
    resolve(c->globalInit, "curl_global_init");
    resolve(c->init, "curl_easy_init");
    resolve(c->setopt, "curl_easy_setopt");
    resolve(c->perform, "curl_easy_perform");
    resolve(c->getinfo, "curl_easy_getinfo");
    resolve(c->send, "curl_easy_send");
    resolve(c->recv, "curl_easy_recv");
    resolve(c->cleanup, "curl_easy_cleanup");
    if (!all || c->globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      delete c;
      return nullptr;
    }
    return c;
  }();
  return library;
}

enum class Kind { Session, Connection, Request };
enum class Framing { None, Length, Chunked, UntilClose };
enum class ChunkState { Size, Data, DataEnd, Trailer, Done };

struct Handle {
  Kind kind;
  std::atomic<bool> closed{false};
  std::shared_ptr<Handle> parent;
  std::vector<std::weak_ptr<Handle>> children;  // under the table lock

  // Session
  std::string agent;
  // Connection
  std::string host;
  INTERNET_PORT port = 0;
  // Request
  std::string verb;
  std::string target;
  std::string version;
  std::string accept;
  bool secure = false;

  // The exchange of a request: libcurl's connection, or a socket of our own when curl is null.
  CURL* curl = nullptr;
  curl_socket_t sock = CURL_SOCKET_BAD;
  bool sent = false;
  std::string rawHeaders;  // normalised to CR LF
  std::string rx;           // received, not yet consumed
  size_t rxPos = 0;
  Framing framing = Framing::None;
  unsigned long long remaining = 0;
  ChunkState chunk = ChunkState::Size;
  bool peerClosed = false;
  bool bodyDone = false;

  explicit Handle(Kind k) : kind(k) {}
  ~Handle() { CloseConnection(); }

  void CloseConnection() {
    if (curl) Curl()->cleanup(curl);  // closes its socket
    else if (sock != CURL_SOCKET_BAD) ::close(sock);
    curl = nullptr;
    sock = CURL_SOCKET_BAD;
  }

  bool Aborted() const {
    for (const Handle* h = this; h; h = h->parent.get())
      if (h->closed.load()) return true;
    return false;
  }
};

// The handle table outlives every other object of the process (it is never destroyed), so that
// a global that closes its handles while the program ends still finds it.
struct HandleTable {
  std::mutex lock;
  std::map<std::uintptr_t, std::shared_ptr<Handle>> handles;
  std::uintptr_t next = 0x1000;
};
HandleTable& Table() {
  static HandleTable* table = new HandleTable;
  return *table;
}

// Open requests keep the device host from counting the phone as idle.
void CountRequest(int delta) {
  g_openRequests += delta;
  quilla::win::OpenRequestCount() += delta;
}

HINTERNET Register(const std::shared_ptr<Handle>& h) {
  std::lock_guard<std::mutex> lock(Table().lock);
  const std::uintptr_t id = Table().next++;
  Table().handles[id] = h;
  if (h->parent) h->parent->children.push_back(h);
  if (h->kind == Kind::Request) CountRequest(+1);
  return reinterpret_cast<HINTERNET>(id);
}

std::shared_ptr<Handle> Lookup(HINTERNET handle, Kind kind) {
  std::lock_guard<std::mutex> lock(Table().lock);
  auto it = Table().handles.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == Table().handles.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (it->second->kind != kind) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  return it->second;
}

// Under the table lock: marks the handle and its children closed and drops them from the table.
void CloseLocked(const std::shared_ptr<Handle>& h) {
  if (h->closed.exchange(true)) return;
  if (h->kind == Kind::Request) CountRequest(-1);
  for (auto& weak : h->children)
    if (auto child = weak.lock()) CloseLocked(child);
  for (auto it = Table().handles.begin(); it != Table().handles.end(); ++it) {
    if (it->second == h) {
      Table().handles.erase(it);
      break;
    }
  }
}

std::string Narrow(LPCWSTR text) { return text ? quilla::unicode::Utf16ToUtf8(text) : std::string(); }

bool IsTokenChar(unsigned char c) {
  if (c <= 0x20 || c >= 0x7F) return false;
  return std::strchr("()<>@,;:\\\"/[]?={}", c) == nullptr;
}

bool IsValidHost(const std::string& host) {
  if (host.empty() || host.size() > 255) return false;
  for (unsigned char c : host)
    if (!(std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == ':' || c == '[' || c == ']')) return false;
  return true;
}

// The target as sent: blanks and non-ASCII bytes percent-escaped; control characters refused.
bool EncodeTarget(LPCWSTR object, std::string* out) {
  const std::string raw = object && *object ? Narrow(object) : std::string("/");
  static const char kHex[] = "0123456789ABCDEF";
  out->clear();
  for (unsigned char c : raw) {
    if (c < 0x20 || c == 0x7F) return false;
    if (c == ' ' || c >= 0x80) {
      out->push_back('%');
      out->push_back(kHex[c >> 4]);
      out->push_back(kHex[c & 15]);
    } else {
      out->push_back(static_cast<char>(c));
    }
  }
  return true;
}

// Splits the program's header block into lines; FALSE for a block that is refused.
bool ParseHeaderBlock(LPCWSTR headers, DWORD length, std::vector<std::string>* lines) {
  lines->clear();
  if (!headers) return true;
  std::u16string block;
  if (length == static_cast<DWORD>(-1)) {
    block = headers;
  } else {
    block.assign(headers, length);
  }
  size_t pos = 0;
  std::vector<std::u16string> raw;
  while (pos < block.size()) {
    size_t end = block.find(u"\r\n", pos);
    if (end == std::u16string::npos) end = block.size();
    raw.push_back(block.substr(pos, end - pos));
    pos = end + 2;
  }
  while (!raw.empty() && raw.back().empty()) raw.pop_back();  // a closing blank line
  for (const std::u16string& line : raw) {
    if (line.empty()) return false;  // a blank line would end the headers early
    for (char16_t c : line)
      if (c == u'\r' || c == u'\n' || c == 0) return false;
    const size_t colon = line.find(u':');
    if (colon == 0 || colon == std::u16string::npos) return false;
    for (size_t i = 0; i < colon; ++i)
      if (line[i] > 0x7F || !IsTokenChar(static_cast<unsigned char>(line[i]))) return false;
    lines->push_back(quilla::unicode::Utf16ToUtf8(line));
  }
  return true;
}

bool HasHeader(const std::vector<std::string>& lines, const char* name) {
  const size_t n = std::strlen(name);
  for (const std::string& line : lines)
    if (line.size() > n && line[n] == ':' && strncasecmp(line.c_str(), name, n) == 0) return true;
  return false;
}

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int XferInfo(void* clientp, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Handle*>(clientp)->Aborted() ? 1 : 0;
}

DWORD MapCurlError(CURLcode code, const char* detail) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_OPERATION_TIMEDOUT:
      return ERROR_INTERNET_TIMEOUT;
    case CURLE_ABORTED_BY_CALLBACK:
      return ERROR_INTERNET_OPERATION_CANCELLED;
    case CURLE_PEER_FAILED_VERIFICATION:
      // libcurl names the reason only in its message.
      if (std::strstr(detail, "expired") || std::strstr(detail, "not yet valid")) return ERROR_INTERNET_SEC_CERT_DATE_INVALID;
      if (std::strstr(detail, "subject name") || std::strstr(detail, "host name")) return ERROR_INTERNET_SEC_CERT_CN_INVALID;
      return ERROR_INTERNET_INVALID_CA;
    case CURLE_SSL_CONNECT_ERROR:
      if (std::strstr(detail, "expired") || std::strstr(detail, "not yet valid")) return ERROR_INTERNET_SEC_CERT_DATE_INVALID;
      if (std::strstr(detail, "certificate")) return ERROR_INTERNET_INVALID_CA;
      return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_SSL_CACERT_BADFILE:
      return ERROR_INTERNET_INVALID_CA;
    default:
      return ERROR_INTERNET_CANNOT_CONNECT;
  }
}

void ResetExchange(Handle& r) {
  r.CloseConnection();
  r.sent = false;
  r.rawHeaders.clear();
  r.rx.clear();
  r.rxPos = 0;
  r.framing = Framing::None;
  r.remaining = 0;
  r.chunk = ChunkState::Size;
  r.peerClosed = false;
  r.bodyDone = false;
}

// Resolves, connects and (secure) completes the TLS handshake through libcurl. Sets the last
// error on failure.
bool ConnectThroughCurl(Handle& r) {
  const CurlLibrary* lib = Curl();
  r.curl = lib != nullptr ? lib->init() : nullptr;
  if (!r.curl) {
    SetLastError(ERROR_INTERNET_CANNOT_CONNECT);
    return false;
  }
  const Handle& c = *r.parent;
  const std::string url = std::string(r.secure ? "https://" : "http://") + c.host + ":" + std::to_string(c.port) + "/";
  char detail[CURL_ERROR_SIZE] = {};
  lib->setopt(r.curl, CURLOPT_URL, url.c_str());
  lib->setopt(r.curl, CURLOPT_CONNECT_ONLY, 1L);
  lib->setopt(r.curl, CURLOPT_NOSIGNAL, 1L);
  lib->setopt(r.curl, CURLOPT_PROXY, "");
  lib->setopt(r.curl, CURLOPT_NOPROXY, "*");
  lib->setopt(r.curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(g_connectTimeoutMs.load()));
  lib->setopt(r.curl, CURLOPT_ERRORBUFFER, detail);
  lib->setopt(r.curl, CURLOPT_NOPROGRESS, 0L);
  lib->setopt(r.curl, CURLOPT_XFERINFOFUNCTION, XferInfo);
  lib->setopt(r.curl, CURLOPT_XFERINFODATA, &r);
  if (r.secure) {
    lib->setopt(r.curl, CURLOPT_SSL_VERIFYPEER, 1L);
    lib->setopt(r.curl, CURLOPT_SSL_VERIFYHOST, 2L);
    std::lock_guard<std::mutex> lock(g_caLock);
    if (!g_caBundle.empty()) lib->setopt(r.curl, CURLOPT_CAINFO, g_caBundle.c_str());  // copied by curl
  }
  const CURLcode code = lib->perform(r.curl);
  lib->setopt(r.curl, CURLOPT_ERRORBUFFER, nullptr);
  if (code != CURLE_OK) {
    SetLastError(r.Aborted() ? ERROR_INTERNET_OPERATION_CANCELLED : MapCurlError(code, detail));
    return false;
  }
  curl_socket_t sock = CURL_SOCKET_BAD;
  if (lib->getinfo(r.curl, CURLINFO_ACTIVESOCKET, &sock) != CURLE_OK || sock == CURL_SOCKET_BAD) {
    SetLastError(ERROR_INTERNET_CANNOT_CONNECT);
    return false;
  }
  r.sock = sock;
  return true;
}

// Waits until the socket is ready for the events, the handle is closed or the time-out passes.
// Returns 1 ready, 0 timed out, -1 closed (the last error is set for the last two).
int Wait(Handle& r, short events, long long deadline) {
  for (;;) {
    if (r.Aborted()) {
      SetLastError(ERROR_INTERNET_OPERATION_CANCELLED);
      return -1;
    }
    const long long left = deadline - NowMs();
    if (left <= 0) {
      SetLastError(ERROR_INTERNET_TIMEOUT);
      return 0;
    }
    pollfd fd{r.sock, events, 0};
    const int n = poll(&fd, 1, static_cast<int>(std::min<long long>(left, kSliceMs)));
    if (n > 0) return 1;
  }
}

// A plain connection to an IPv4 address, with the connect time-out, cancelled when the handle
// closes; the errors are libcurl's for the same cases. Sets the last error on failure.
bool ConnectDirect(Handle& r, const in_addr& address) {
  const curl_socket_t sock = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (sock < 0) {
    SetLastError(ERROR_INTERNET_CANNOT_CONNECT);
    return false;
  }
  r.sock = sock;  // closed with the exchange
  const int one = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(r.parent->port);
  to.sin_addr = address;
  if (::connect(sock, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return true;
  if (errno != EINPROGRESS) {
    SetLastError(ERROR_INTERNET_CANNOT_CONNECT);
    return false;
  }
  if (Wait(r, POLLOUT, NowMs() + g_connectTimeoutMs.load()) <= 0) return false;
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(sock, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
    SetLastError(ERROR_INTERNET_CANNOT_CONNECT);
    return false;
  }
  return true;
}

bool Connect(Handle& r) {
  in_addr address{};
  if (!r.secure && ::inet_pton(AF_INET, r.parent->host.c_str(), &address) == 1) return ConnectDirect(r, address);
  return ConnectThroughCurl(r);
}

// One send or receive on the exchange's connection, with libcurl's results: CURLE_AGAIN when
// the socket is not ready, CURLE_OK with 0 bytes received at the end of the stream.
CURLcode SendOnce(Handle& r, const char* data, size_t size, size_t* n) {
  *n = 0;
  if (r.curl) return Curl()->send(r.curl, data, size, n);
  const ssize_t sent = ::send(r.sock, data, size, MSG_NOSIGNAL);
  if (sent >= 0) {
    *n = static_cast<size_t>(sent);
    return CURLE_OK;
  }
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? CURLE_AGAIN : CURLE_SEND_ERROR;
}

CURLcode ReceiveOnce(Handle& r, char* buffer, size_t size, size_t* n) {
  *n = 0;
  if (r.curl) return Curl()->recv(r.curl, buffer, size, n);
  const ssize_t got = ::recv(r.sock, buffer, size, 0);
  if (got >= 0) {
    *n = static_cast<size_t>(got);
    return CURLE_OK;
  }
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? CURLE_AGAIN : CURLE_RECV_ERROR;
}

bool SendAll(Handle& r, const std::string& data) {
  size_t done = 0;
  long long deadline = NowMs() + g_sendTimeoutMs.load();
  while (done < data.size()) {
    if (r.Aborted()) {
      SetLastError(ERROR_INTERNET_OPERATION_CANCELLED);
      return false;
    }
    size_t n = 0;
    const CURLcode code = SendOnce(r, data.data() + done, data.size() - done, &n);
    if (code == CURLE_AGAIN) {
      if (Wait(r, POLLOUT, deadline) <= 0) return false;
      continue;
    }
    if (code != CURLE_OK) {
      SetLastError(ERROR_INTERNET_CONNECTION_RESET);
      return false;
    }
    done += n;
    deadline = NowMs() + g_sendTimeoutMs.load();
  }
  return true;
}

// Receives what is there into rx, waiting until the deadline when nothing is. Sets peerClosed
// at the end of the stream. FALSE on failure, with the last error set.
bool ReceiveSome(Handle& r, long long deadline) {
  if (r.peerClosed) return true;
  if (r.rxPos > 0 && r.rxPos == r.rx.size()) {
    r.rx.clear();
    r.rxPos = 0;
  }
  char buf[16384];
  for (;;) {
    if (r.Aborted()) {
      SetLastError(ERROR_INTERNET_OPERATION_CANCELLED);
      return false;
    }
    size_t n = 0;
    const CURLcode code = ReceiveOnce(r, buf, sizeof buf, &n);
    if (code == CURLE_AGAIN) {
      if (Wait(r, POLLIN, deadline) <= 0) return false;
      continue;
    }
    if (code != CURLE_OK) {
      SetLastError(ERROR_INTERNET_CONNECTION_RESET);
      return false;
    }
    if (n == 0) {
      r.peerClosed = true;
      return true;
    }
    r.rx.append(buf, n);
    return true;
  }
}

bool ParseUnsigned(const std::string& s, int base, unsigned long long* out) {
  if (s.empty()) return false;
  unsigned long long v = 0;
  for (char ch : s) {
    int d;
    if (ch >= '0' && ch <= '9') d = ch - '0';
    else if (base == 16 && ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
    else if (base == 16 && ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
    else return false;
    if (v > (~0ULL - static_cast<unsigned>(d)) / static_cast<unsigned>(base)) return false;
    v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
  }
  *out = v;
  return true;
}

std::string TrimWs(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Reads the answer's header block (interim 1xx blocks are skipped) and sets the framing. The
// whole header phase has one deadline (the receive time-out), at most kMaxInterimAnswers
// interim blocks and kMaxHeaderBytes in all, so a server that floods interim answers or drips
// its headers cannot hold the caller longer.
bool ReceiveHeaders(Handle& r) {
  const long long deadline = NowMs() + g_receiveTimeoutMs.load();
  size_t earlierBlocks = 0;  // bytes of the interim blocks already taken
  int interim = 0;
  for (;;) {
    size_t end = std::string::npos;
    size_t sepLen = 0;
    size_t checked = 0;  // bytes after rxPos in which no block end can start
    while (true) {
      const size_t from = r.rxPos + checked;
      const size_t crlf = r.rx.find("\r\n\r\n", from);
      const size_t lf = r.rx.find("\n\n", from);
      if (crlf != std::string::npos && (lf == std::string::npos || crlf <= lf)) {
        end = crlf;
        sepLen = 4;
      } else if (lf != std::string::npos) {
        end = lf;
        sepLen = 2;
      }
      if (end != std::string::npos) break;
      const size_t pending = r.rx.size() - r.rxPos;
      if (earlierBlocks + pending > kMaxHeaderBytes || r.peerClosed) {
        SetLastError(r.peerClosed ? ERROR_INTERNET_CONNECTION_ABORTED : ERROR_HTTP_INVALID_SERVER_RESPONSE);
        return false;
      }
      // An end may still start in the last three bytes, completed by what comes next.
      checked = pending > 3 ? pending - 3 : 0;
      if (!ReceiveSome(r, deadline)) return false;
    }
    // The limit holds however the block arrived: in pieces or in one read.
    if (end - r.rxPos > kMaxHeaderBytes) {
      SetLastError(ERROR_HTTP_INVALID_SERVER_RESPONSE);
      return false;
    }
    const std::string block = r.rx.substr(r.rxPos, end - r.rxPos);
    earlierBlocks += end + sepLen - r.rxPos;
    r.rxPos = end + sepLen;
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos <= block.size()) {
      size_t nl = block.find('\n', pos);
      if (nl == std::string::npos) nl = block.size();
      std::string line = block.substr(pos, nl - pos);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      pos = nl + 1;
    }
    const std::string& status = lines[0];
    if (status.size() < 12 || status.compare(0, 5, "HTTP/") != 0) {
      SetLastError(ERROR_HTTP_INVALID_SERVER_RESPONSE);
      return false;
    }
    const size_t sp = status.find(' ');
    unsigned long long code = 0;
    if (sp == std::string::npos || sp + 4 > status.size() || !ParseUnsigned(status.substr(sp + 1, 3), 10, &code) ||
        (sp + 4 < status.size() && status[sp + 4] != ' ')) {
      SetLastError(ERROR_HTTP_INVALID_SERVER_RESPONSE);
      return false;
    }
    if (code >= 100 && code < 200) {  // an interim answer: the real one follows
      if (++interim > kMaxInterimAnswers) {
        SetLastError(ERROR_HTTP_INVALID_SERVER_RESPONSE);
        return false;
      }
      continue;
    }
    bool chunked = false;
    bool haveLength = false;
    unsigned long long length = 0;
    r.rawHeaders.clear();
    for (const std::string& line : lines) {
      r.rawHeaders += line;
      r.rawHeaders += "\r\n";
      const size_t colon = line.find(':');
      if (&line == &lines[0] || colon == std::string::npos) continue;
      const std::string name = line.substr(0, colon);
      const std::string value = TrimWs(line.substr(colon + 1));
      if (strcasecmp(name.c_str(), "Transfer-Encoding") == 0) {
        std::string lower = value;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        chunked = lower.size() >= 7 && lower.compare(lower.size() - 7, 7, "chunked") == 0;
      } else if (strcasecmp(name.c_str(), "Content-Length") == 0) {
        unsigned long long v = 0;
        if (!ParseUnsigned(value, 10, &v) || (haveLength && v != length)) {
          SetLastError(ERROR_HTTP_INVALID_SERVER_RESPONSE);
          return false;
        }
        haveLength = true;
        length = v;
      }
    }
    r.rawHeaders += "\r\n";
    if (r.verb == "HEAD" || code == 204 || code == 304) {
      r.framing = Framing::None;
      r.bodyDone = true;
    } else if (chunked) {
      r.framing = Framing::Chunked;
      r.chunk = ChunkState::Size;
    } else if (haveLength) {
      r.framing = Framing::Length;
      r.remaining = length;
      r.bodyDone = length == 0;
    } else {
      r.framing = Framing::UntilClose;
    }
    return true;
  }
}

// Takes one line (without its end) from rx when a whole one is there.
bool TakeLine(Handle& r, std::string* line, bool* bad) {
  const size_t nl = r.rx.find('\n', r.rxPos);
  if (nl == std::string::npos) {
    *bad = r.rx.size() - r.rxPos > kMaxChunkLine;
    return false;
  }
  *line = r.rx.substr(r.rxPos, nl - r.rxPos);
  if (!line->empty() && line->back() == '\r') line->pop_back();
  r.rxPos = nl + 1;
  *bad = false;
  return true;
}

// Moves body bytes that are already there into out (at most max). Returns -1 on a framing
// error, otherwise the bytes given; sets bodyDone at the end of the body.
long long TakeBody(Handle& r, char* out, size_t max) {
  size_t given = 0;
  while (given < max && !r.bodyDone) {
    const size_t avail = r.rx.size() - r.rxPos;
    if (r.framing == Framing::Length || r.framing == Framing::UntilClose) {
      size_t n = std::min(avail, max - given);
      if (r.framing == Framing::Length) n = static_cast<size_t>(std::min<unsigned long long>(n, r.remaining));
      if (n == 0) break;
      std::memcpy(out + given, r.rx.data() + r.rxPos, n);
      r.rxPos += n;
      given += n;
      if (r.framing == Framing::Length) {
        r.remaining -= n;
        if (r.remaining == 0) r.bodyDone = true;
      }
      continue;
    }
    // chunked
    std::string line;
    bool bad = false;
    if (r.chunk == ChunkState::Size) {
      if (!TakeLine(r, &line, &bad)) return bad ? -1 : static_cast<long long>(given);
      const size_t semi = line.find(';');
      unsigned long long size = 0;
      if (!ParseUnsigned(TrimWs(line.substr(0, semi)), 16, &size)) return -1;
      if (size == 0) {
        r.chunk = ChunkState::Trailer;
      } else {
        r.chunk = ChunkState::Data;
        r.remaining = size;
      }
    } else if (r.chunk == ChunkState::Data) {
      const size_t n = static_cast<size_t>(std::min<unsigned long long>(std::min(avail, max - given), r.remaining));
      if (n == 0) break;
      std::memcpy(out + given, r.rx.data() + r.rxPos, n);
      r.rxPos += n;
      given += n;
      r.remaining -= n;
      if (r.remaining == 0) r.chunk = ChunkState::DataEnd;
    } else if (r.chunk == ChunkState::DataEnd) {
      if (!TakeLine(r, &line, &bad)) return bad ? -1 : static_cast<long long>(given);
      if (!line.empty()) return -1;
      r.chunk = ChunkState::Size;
    } else if (r.chunk == ChunkState::Trailer) {
      if (!TakeLine(r, &line, &bad)) return bad ? -1 : static_cast<long long>(given);
      if (line.empty()) {
        r.chunk = ChunkState::Done;
        r.bodyDone = true;
      }
    }
  }
  return static_cast<long long>(given);
}

std::string HostHeader(const Handle& r) {
  const Handle& c = *r.parent;
  const INTERNET_PORT def = r.secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
  return c.port == def ? c.host : c.host + ":" + std::to_string(c.port);
}

}  // namespace

int OpenRequestCount() { return g_openRequests.load(); }

void SetCaBundle(const std::string& pemPath) {
  std::lock_guard<std::mutex> lock(g_caLock);
  g_caBundle = pemPath;
}

void SetTimeouts(int connectMs, int sendMs, int receiveMs) {
  g_connectTimeoutMs = std::max(1, connectMs);
  g_sendTimeoutMs = std::max(1, sendMs);
  g_receiveTimeoutMs = std::max(1, receiveMs);
}

}  // namespace quilla::net

using namespace quilla::net;

BOOL InternetCrackUrl(LPCWSTR url, DWORD urlLength, DWORD /*flags*/, URL_COMPONENTS* uc) {
  if (!url || !uc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::u16string text = urlLength ? std::u16string(url, urlLength) : std::u16string(url);
  const size_t schemeEnd = text.find(u"://");
  if (schemeEnd == std::u16string::npos || schemeEnd == 0) {
    SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    return FALSE;
  }
  std::u16string scheme = text.substr(0, schemeEnd);
  for (char16_t& ch : scheme)
    if (ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch - u'A' + u'a');
  INTERNET_SCHEME nScheme;
  INTERNET_PORT port;
  if (scheme == u"http") {
    nScheme = INTERNET_SCHEME_HTTP;
    port = INTERNET_DEFAULT_HTTP_PORT;
  } else if (scheme == u"https") {
    nScheme = INTERNET_SCHEME_HTTPS;
    port = INTERNET_DEFAULT_HTTPS_PORT;
  } else {
    SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    return FALSE;
  }
  const size_t authStart = schemeEnd + 3;
  size_t authEnd = text.find_first_of(u"/?#", authStart);
  if (authEnd == std::u16string::npos) authEnd = text.size();
  std::u16string authority = text.substr(authStart, authEnd - authStart);
  size_t userPos = 0, userLen = 0, passPos = 0, passLen = 0;
  const size_t at = authority.rfind(u'@');
  size_t hostPos = authStart;
  if (at != std::u16string::npos) {
    const size_t colon = authority.find(u':');
    userPos = authStart;
    if (colon != std::u16string::npos && colon < at) {
      userLen = colon;
      passPos = authStart + colon + 1;
      passLen = at - colon - 1;
    } else {
      userLen = at;
    }
    hostPos = authStart + at + 1;
    authority = authority.substr(at + 1);
  }
  size_t hostLen = authority.size();
  const size_t portColon = authority.rfind(u':');
  if (portColon != std::u16string::npos && authority.find(u']', portColon) == std::u16string::npos) {
    const std::u16string digits = authority.substr(portColon + 1);
    unsigned long v = 0;
    if (digits.empty() || digits.size() > 5) {
      SetLastError(ERROR_INTERNET_INVALID_URL);
      return FALSE;
    }
    for (char16_t d : digits) {
      if (d < u'0' || d > u'9') {
        SetLastError(ERROR_INTERNET_INVALID_URL);
        return FALSE;
      }
      v = v * 10 + static_cast<unsigned long>(d - u'0');
    }
    if (v == 0 || v > 65535) {
      SetLastError(ERROR_INTERNET_INVALID_URL);
      return FALSE;
    }
    port = static_cast<INTERNET_PORT>(v);
    hostLen = portColon;
  }
  if (hostLen == 0) {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return FALSE;
  }
  size_t pathEnd = text.find_first_of(u"?#", authEnd);
  if (pathEnd == std::u16string::npos) pathEnd = text.size();
  const bool wantExtra = uc->dwExtraInfoLength != 0;
  const size_t pathPos = authEnd;
  const size_t pathLen = (wantExtra ? pathEnd : text.size()) - authEnd;
  const size_t extraPos = pathEnd;
  const size_t extraLen = text.size() - pathEnd;

  // Fills one part: a pointer into the caller's URL, or a copy into the caller's buffer.
  auto part = [&](LPWSTR* ptr, DWORD* len, size_t pos, size_t n) -> bool {
    if (*len == 0) return true;
    if (*ptr == nullptr) {
      *ptr = const_cast<LPWSTR>(url) + pos;
      *len = static_cast<DWORD>(n);
      return true;
    }
    if (n + 1 > *len) {
      *len = static_cast<DWORD>(n + 1);
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return false;
    }
    std::memcpy(*ptr, text.data() + pos, n * sizeof(char16_t));
    (*ptr)[n] = 0;
    *len = static_cast<DWORD>(n);
    return true;
  };
  uc->nScheme = nScheme;
  uc->nPort = port;
  if (!part(&uc->lpszScheme, &uc->dwSchemeLength, 0, schemeEnd)) return FALSE;
  if (!part(&uc->lpszHostName, &uc->dwHostNameLength, hostPos, hostLen)) return FALSE;
  if (!part(&uc->lpszUserName, &uc->dwUserNameLength, userPos, userLen)) return FALSE;
  if (!part(&uc->lpszPassword, &uc->dwPasswordLength, passPos, passLen)) return FALSE;
  if (!part(&uc->lpszUrlPath, &uc->dwUrlPathLength, pathPos, pathLen)) return FALSE;
  if (!part(&uc->lpszExtraInfo, &uc->dwExtraInfoLength, extraPos, extraLen)) return FALSE;
  return TRUE;
}

HINTERNET InternetOpen(LPCWSTR agent, DWORD accessType, LPCWSTR, LPCWSTR, DWORD) {
  if (accessType != INTERNET_OPEN_TYPE_DIRECT && accessType != INTERNET_OPEN_TYPE_PRECONFIG) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto h = std::make_shared<Handle>(Kind::Session);
  h->agent = Narrow(agent);
  for (char ch : h->agent) {
    if (ch == '\r' || ch == '\n' || ch == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  }
  return Register(h);
}

HINTERNET InternetConnect(HINTERNET session, LPCWSTR serverName, INTERNET_PORT port, LPCWSTR, LPCWSTR,
                          DWORD service, DWORD, DWORD_PTR) {
  auto s = Lookup(session, Kind::Session);
  if (!s) return nullptr;
  const std::string host = Narrow(serverName);
  if (service != INTERNET_SERVICE_HTTP || !IsValidHost(host)) {
    SetLastError(service != INTERNET_SERVICE_HTTP ? ERROR_INVALID_PARAMETER : ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  auto h = std::make_shared<Handle>(Kind::Connection);
  h->parent = s;
  h->host = host;
  h->port = port ? port : INTERNET_DEFAULT_HTTP_PORT;
  return Register(h);
}

HINTERNET HttpOpenRequest(HINTERNET connection, LPCWSTR verb, LPCWSTR objectName, LPCWSTR version, LPCWSTR,
                          LPCWSTR* acceptTypes, DWORD flags, DWORD_PTR) {
  auto c = Lookup(connection, Kind::Connection);
  if (!c) return nullptr;
  auto h = std::make_shared<Handle>(Kind::Request);
  h->parent = c;
  h->verb = verb && *verb ? Narrow(verb) : "GET";
  h->version = version && *version ? Narrow(version) : "HTTP/1.1";
  for (unsigned char ch : h->verb)
    if (!IsTokenChar(ch)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  if (h->version != "HTTP/1.0" && h->version != "HTTP/1.1") {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!EncodeTarget(objectName, &h->target)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (acceptTypes) {
    for (LPCWSTR* t = acceptTypes; *t; ++t) {
      const std::string type = Narrow(*t);
      for (char ch : type)
        if (ch == '\r' || ch == '\n') {
          SetLastError(ERROR_INVALID_PARAMETER);
          return nullptr;
        }
      if (!h->accept.empty()) h->accept += ", ";
      h->accept += type;
    }
  }
  h->secure = (flags & INTERNET_FLAG_SECURE) != 0;
  return Register(h);
}

BOOL HttpSendRequest(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID optional,
                     DWORD optionalLength) {
  auto r = Lookup(request, Kind::Request);
  if (!r) return FALSE;
  std::vector<std::string> lines;
  if (!ParseHeaderBlock(headers, headersLength, &lines)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ResetExchange(*r);
  const Handle& session = *r->parent->parent;
  std::string out = r->verb + " " + r->target + " " + r->version + "\r\n";
  out += "Host: " + HostHeader(*r) + "\r\n";
  if (!session.agent.empty() && !HasHeader(lines, "User-Agent")) out += "User-Agent: " + session.agent + "\r\n";
  if (!r->accept.empty()) out += "Accept: " + r->accept + "\r\n";
  const DWORD bodyLength = optional ? optionalLength : 0;
  if (r->verb == "POST" || bodyLength > 0) out += "Content-Length: " + std::to_string(bodyLength) + "\r\n";
  if (r->version == "HTTP/1.1") out += "Connection: close\r\n";
  for (const std::string& line : lines) out += line + "\r\n";
  out += "\r\n";
  if (bodyLength) out.append(static_cast<const char*>(optional), bodyLength);

  if (!Connect(*r)) return FALSE;
  if (!SendAll(*r, out)) return FALSE;
  if (!ReceiveHeaders(*r)) return FALSE;
  r->sent = true;
  return TRUE;
}

BOOL HttpQueryInfo(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD) {
  auto r = Lookup(request, Kind::Request);
  if (!r) return FALSE;
  if (!bufferLength) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!r->sent) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    return FALSE;
  }
  if (infoLevel != HTTP_QUERY_RAW_HEADERS_CRLF) {
    SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
    return FALSE;
  }
  const size_t chars = r->rawHeaders.size();
  const DWORD needed = static_cast<DWORD>((chars + 1) * sizeof(char16_t));
  if (!buffer || *bufferLength < needed) {
    *bufferLength = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  char16_t* out = static_cast<char16_t*>(buffer);
  for (size_t i = 0; i < chars; ++i) out[i] = static_cast<unsigned char>(r->rawHeaders[i]);  // bytes as Latin-1
  out[chars] = 0;
  *bufferLength = static_cast<DWORD>(chars * sizeof(char16_t));
  return TRUE;
}

BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead) {
  if (!bytesRead) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *bytesRead = 0;
  auto r = Lookup(file, Kind::Request);
  if (!r) return FALSE;
  if (!r->sent) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    return FALSE;
  }
  if (bytesToRead == 0) return TRUE;
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (;;) {
    if (r->Aborted()) {
      SetLastError(ERROR_INTERNET_OPERATION_CANCELLED);
      return FALSE;
    }
    const long long n = TakeBody(*r, static_cast<char*>(buffer), bytesToRead);
    if (n < 0) {
      SetLastError(ERROR_HTTP_INVALID_SERVER_RESPONSE);
      return FALSE;
    }
    if (n > 0 || r->bodyDone) {
      *bytesRead = static_cast<DWORD>(n);
      return TRUE;
    }
    if (r->peerClosed) {
      if (r->framing == Framing::UntilClose) {
        r->bodyDone = true;
        return TRUE;
      }
      SetLastError(ERROR_INTERNET_CONNECTION_ABORTED);  // the body was cut short
      return FALSE;
    }
    if (!ReceiveSome(*r, NowMs() + g_receiveTimeoutMs.load())) return FALSE;
  }
}

BOOL InternetCloseHandle(HINTERNET handle) {
  std::lock_guard<std::mutex> lock(Table().lock);
  auto it = Table().handles.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == Table().handles.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  CloseLocked(it->second);
  return TRUE;
}
