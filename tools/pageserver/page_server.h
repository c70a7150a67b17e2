// quilla-pageserver as a library: the operator's WAP gateway on one loopback address, routing
// every request by its "X-Online-Host" header to the virtual distribution and page servers
// that a content folder defines (README.md gives the folder's format).
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quilla::pageserver {

// What a virtual server (or one page of it) does instead of answering normally.
struct Fault {
  enum class Kind {
    None,
    Down,      // the real server cannot be reached: the gateway answers 502
    Slow,      // the answer in pieces of `bytes` bytes, `ms` apart
    Hang,      // the request is read and never answered (until the server stops)
    Stall,     // headers and the first half of the body, then nothing
    Cut,       // headers announcing the whole body, half of it, then the connection closes
    Wml,       // the gateway's own "<wml>" page for the next `count` requests
    Status,    // the answer with status `status` (and its body)
    Oversize,  // a body of exactly `bytes` bytes
    Reset,     // the request is read, then the connection is reset (no answer)
    Junk,      // bytes that are not HTTP (no status line), then the connection closes
    BadChunk,  // a chunked body whose second chunk-size line is not a number, then the close
    BigHead,   // the answer after a header block of at least `bytes` bytes
  };
  Kind kind = Kind::None;
  int ms = 0;
  int bytes = 0;
  int count = 0;
  int status = 0;

  // "down", "slow 200 16", "hang", "stall", "cut", "wml 1", "status 404", "oversize 49001",
  // "reset", "junk", "badchunk", "bighead 71680"; the empty text is no fault. FALSE for anything
  // else.
  static bool Parse(const std::string& text, Fault* out);
};

// One request as the gateway saw it.
struct LoggedRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order received
  std::string body;
  std::string server;  // the "X-Online-Host" value (the served server with ServeAs)
  int status = 0;      // the status answered (0 when none was)
  std::string fault;   // the fault applied, empty when none

  std::string Header(const std::string& name) const;  // first one, name case-insensitive
  std::string ToJson() const;
};

class PageServer {
 public:
  // contentDir may be empty: then only servers added with AddServer exist.
  PageServer(std::string contentDir, std::string logFile = "");
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  // Listens on host:port. FALSE (and the reason) when the content folder cannot be read or the
  // address cannot be bound.
  bool Start(const std::string& host, int port, std::string* error = nullptr);
  // Starts on the first free 127.0.0.N (N from 2 up, beginning at a place of this process's own
  // so that test programs run side by side) at the port.
  bool StartOnFreeAddress(int port = 8080, std::string* error = nullptr);
  // Stops listening, ends every connection (hanging ones too) and joins the threads.
  void Stop();
  // Makes this instance one real server behind a gateway instead of the gateway: every request
  // is answered as the virtual server hostPort, whatever its "X-Online-Host" says (or without
  // one). Call before Start; LoggedRequest::server is then hostPort.
  void ServeAs(const std::string& hostPort) { servesAs_ = hostPort; }

  std::string Host() const { return host_; }
  int Port() const { return port_; }
  std::string Address() const { return host_ + ":" + std::to_string(port_); }

  // Virtual servers added or changed at run time (tests). kind is "distributor" or "pages";
  // values as in servers.ini ("result", "server1", "server2", "folder", "fault").
  void AddServer(const std::string& hostPort, const std::string& kind,
                 const std::map<std::string, std::string>& values = {});
  // A fault for a virtual server (page empty) or for one page code of it; Fault{} clears it.
  void SetFault(const std::string& hostPort, const std::string& page, const Fault& fault);
  // A page answer given at run time; it wins over the content folder.
  void SetPage(const std::string& hostPort, const std::string& page, const std::string& body);

  std::vector<LoggedRequest> Requests() const;
  void ClearRequests();

 private:
  struct Server;
  // What goes back for one request: the normal answer and the fault that changes it.
  struct Reply {
    int status = 200;
    std::string body;
    Fault fault;
    int delayMs = 0;  // held back this long before anything is sent
  };

  bool LoadContent(std::string* error);
  // network.ini, when the content folder has one: the delays of servers.ini's servers.
  bool LoadNetwork(std::string* error);
  // How long the network holds the answers to the page code (the server's delay without one).
  int DelayFor(const Server& server, const std::string& code) const;
  void AcceptLoop();
  void Serve(int fd);
  // Chooses the answer, logs the request and sends the answer as its fault has it sent.
  void Answer(int fd, LoggedRequest& request, const std::string& version);
  Reply Choose(const LoggedRequest& request);
  void Send(int fd, const Reply& reply, const std::string& version);
  std::shared_ptr<Server> FindServer(const std::string& hostPort) const;
  // The server's fault for the page code (its own, else the server's); counts a "wml" answer.
  Fault TakeFault(Server& server, const std::string& code);
  static std::string DistributorBody(const Server& server);
  // The page's answer with its directives filled in; FALSE when the server has no such page.
  bool PageBody(Server& server, const std::string& code, const std::string& query, std::string* body);
  bool Stopping() const { return stop_.load(); }
  void Log(const LoggedRequest& request);

  std::string contentDir_;
  std::string logFile_;
  std::string servesAs_;
  std::string host_;
  int port_ = 0;
  int listenFd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;

  mutable std::mutex lock_;  // servers_, requests_, connections_, the log file
  std::map<std::string, std::shared_ptr<Server>> servers_;
  std::vector<LoggedRequest> requests_;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Worker> connections_;  // joined once done, or at Stop
};

}  // namespace quilla::pageserver
