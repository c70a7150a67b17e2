// The layer's handles: a session, a connection (host and port) or a request with its exchange,
// in one table by handle value. Handle values are never reused in a run; closing a handle
// closes its children.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/curl_loader.h"
#include "platform/net/http_wire.h"
#include "platform/net/wininet.h"

namespace quilla::net::detail {

enum class Kind { Session, Connection, Request };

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
  wire::Answer answer;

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
HandleTable& Table();

// Adds the handle (a request counts as open until it is closed).
HINTERNET Register(const std::shared_ptr<Handle>& h);
// The handle of that kind; null with the last error set otherwise.
std::shared_ptr<Handle> Lookup(HINTERNET handle, Kind kind);
// Under the table lock: marks the handle and its children closed and drops them from the table.
void CloseLocked(const std::shared_ptr<Handle>& h);

}  // namespace quilla::net::detail
