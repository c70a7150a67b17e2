// The connection of one exchange: resolving and connecting (a plain connection to an IPv4
// address dialled here, a secure one or a host name through libcurl), sending, receiving with
// time-outs that a close of the handle cuts short, and reading the answer's header phase.
#include "platform/net/transport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>

#include "platform/net/curl_loader.h"

namespace quilla::net {
namespace detail {
namespace {

constexpr int kSliceMs = 50;  // how often a blocking wait looks for a close
constexpr int kDefaultTimeoutMs = 30000;

// The time-outs and the certificate authorities of every exchange.
struct Settings {
  std::atomic<int> connectTimeoutMs{kDefaultTimeoutMs};
  std::atomic<int> sendTimeoutMs{kDefaultTimeoutMs};
  std::atomic<int> receiveTimeoutMs{kDefaultTimeoutMs};
  std::mutex caLock;
  std::string caBundle;  // empty: the system's

  void Reset() {
    connectTimeoutMs = sendTimeoutMs = receiveTimeoutMs = kDefaultTimeoutMs;
    std::lock_guard<std::mutex> lock(caLock);
    caBundle.clear();
  }
};

Settings& State() {
  static auto& state = *new Settings();
  return state;
}

int XferInfo(void* clientp, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Handle*>(clientp)->Aborted() ? 1 : 0;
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
  lib->setopt(r.curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(State().connectTimeoutMs.load()));
  lib->setopt(r.curl, CURLOPT_ERRORBUFFER, detail);
  lib->setopt(r.curl, CURLOPT_NOPROGRESS, 0L);
  lib->setopt(r.curl, CURLOPT_XFERINFOFUNCTION, XferInfo);
  lib->setopt(r.curl, CURLOPT_XFERINFODATA, &r);
  if (r.secure) {
    lib->setopt(r.curl, CURLOPT_SSL_VERIFYPEER, 1L);
    lib->setopt(r.curl, CURLOPT_SSL_VERIFYHOST, 2L);
    std::lock_guard<std::mutex> lock(State().caLock);
    if (!State().caBundle.empty()) lib->setopt(r.curl, CURLOPT_CAINFO, State().caBundle.c_str());  // copied by curl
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
  if (Wait(r, POLLOUT, NowMs() + State().connectTimeoutMs.load()) <= 0) return false;
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(sock, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
    SetLastError(ERROR_INTERNET_CANNOT_CONNECT);
    return false;
  }
  return true;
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

}  // namespace

bool Connect(Handle& r) {
  in_addr address{};
  if (!r.secure && ::inet_pton(AF_INET, r.parent->host.c_str(), &address) == 1) return ConnectDirect(r, address);
  return ConnectThroughCurl(r);
}

long long ReceiveDeadline() { return NowMs() + State().receiveTimeoutMs.load(); }

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void ResetExchange(Handle& r) {
  r.CloseConnection();
  r.sent = false;
  r.answer = wire::Answer{};
}

bool SendAll(Handle& r, const std::string& data) {
  size_t done = 0;
  long long deadline = NowMs() + State().sendTimeoutMs.load();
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
    deadline = NowMs() + State().sendTimeoutMs.load();
  }
  return true;
}

// Receives what is there into rx, waiting until the deadline when nothing is. Sets peerClosed
// at the end of the stream. FALSE on failure, with the last error set.
bool ReceiveSome(Handle& r, long long deadline) {
  if (r.answer.peerClosed) return true;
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
      r.answer.peerClosed = true;
      return true;
    }
    r.answer.Append(buf, n);
    return true;
  }
}


// The whole header phase has one deadline (the receive time-out), so that a server that floods
// interim answers or drips its headers cannot hold the caller longer.
bool ReceiveHeaders(Handle& r) {
  const long long deadline = ReceiveDeadline();
  for (;;) {
    DWORD error = 0;
    const wire::Step step = wire::ReadHeaders(r.answer, r.verb == "HEAD", &error);
    if (step == wire::Step::Done) return true;
    if (step == wire::Step::Failed) {
      SetLastError(error);
      return false;
    }
    if (!ReceiveSome(r, deadline)) return false;
  }
}


}  // namespace detail

void SetCaBundle(const std::string& pemPath) {
  std::lock_guard<std::mutex> lock(detail::State().caLock);
  detail::State().caBundle = pemPath;
}

void ResetSettings() { detail::State().Reset(); }

void SetTimeouts(int connectMs, int sendMs, int receiveMs) {
  detail::State().connectTimeoutMs = std::max(1, connectMs);
  detail::State().sendTimeoutMs = std::max(1, sendMs);
  detail::State().receiveTimeoutMs = std::max(1, receiveMs);
}

}  // namespace quilla::net
