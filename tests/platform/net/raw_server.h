// A loopback server for the HTTP tests: it takes connections one at a time on 127.0.0.1 at a
// free port, records each request's bytes (up to the blank line and a Content-Length body) and
// plays a script of answer pieces, each sent after its delay; it can also hold the connection
// open without answering.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

struct Piece {
  std::string bytes;
  int delayMs = 0;  // before the piece
};

struct Script {
  std::vector<Piece> pieces;
  bool closeAfter = true;  // false: keep the connection open until the test ends
  bool answer = true;      // false: read the request, never answer
};

class RawServer {
 public:
  explicit RawServer(Script script) : script_(std::move(script)) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    listen(fd_, 8);
    thread_ = std::thread([this] { Run(); });
  }
  ~RawServer() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }

  int Port() const { return port_; }
  int Connections() const { return connections_.load(); }
  std::string Request() {
    std::lock_guard<std::mutex> lock(lock_);
    return request_;
  }

 private:
  bool Sleep(int ms) {
    for (int waited = 0; waited < ms; waited += 5) {
      if (stop_) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !stop_;
  }

  void Run() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const int c = accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      ++connections_;
      Serve(c);
      close(c);
    }
  }

  void Serve(int c) {
    std::string in;
    char buf[4096];
    size_t end;
    while ((end = in.find("\r\n\r\n")) == std::string::npos && !stop_) {
      pollfd p{c, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = recv(c, buf, sizeof buf, 0);
      if (n <= 0) return;
      in.append(buf, static_cast<size_t>(n));
    }
    size_t length = 0;
    const char* cl = strcasestr(in.c_str(), "\r\nContent-Length: ");
    if (cl && static_cast<size_t>(cl - in.c_str()) < end) length = std::strtoul(cl + 18, nullptr, 10);
    while (in.size() < end + 4 + length && !stop_) {
      const ssize_t n = recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      in.append(buf, static_cast<size_t>(n));
    }
    {
      std::lock_guard<std::mutex> lock(lock_);
      request_ = in;
    }
    if (script_.answer) {
      for (const Piece& piece : script_.pieces) {
        if (!Sleep(piece.delayMs)) return;
        send(c, piece.bytes.data(), piece.bytes.size(), MSG_NOSIGNAL);
      }
    }
    if (!script_.answer || !script_.closeAfter)
      while (!stop_) {
        pollfd p{c, POLLIN, 0};
        if (poll(&p, 1, 20) > 0 && recv(c, buf, sizeof buf, 0) <= 0) return;
      }
  }

  Script script_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::mutex lock_;
  std::string request_;
  std::thread thread_;
};

}  // namespace nettest
