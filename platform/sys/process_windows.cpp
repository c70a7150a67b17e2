// The cross-process window directory. Each process that shows top-level windows keeps one entry
// file in <root>/run/windows/ naming its process (id and start time, so that a reused process
// id is not taken for the old process), its socket and its windows. Another process reads the
// entries to find a window and connects to the owner's socket to deliver a request; a listener
// thread of the owner accepts it, checks that the peer runs as the same user, and passes it to
// the executor the window system installed.
#include "platform/process_windows.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "platform/device.h"
#include "platform/sys/sys_util.h"
#include "platform/text_file.h"
#include "platform/unicode.h"

namespace quilla::procwin {
namespace {

constexpr std::uint32_t kMagic = 0x51505731;  // "QPW1"
constexpr int kTimeoutMs = 2000;

struct Message {
  std::uint32_t magic;
  std::uint32_t request;
  std::uint64_t id;
  std::int32_t argument;
  std::uint32_t reserved;
};

struct Window {
  std::u16string className;
  std::u16string caption;
};

struct State {
  std::mutex lock;      // the socket, the listener and the entry file
  std::mutex dataLock;  // the windows and the executor (taken after lock, never before)
  std::string root;          // the root the listener serves; empty before the first use
  std::string entryFile;
  std::string socketAddress;  // a path, or "@" and an abstract name
  int listenFd = -1;
  int stopPipe[2] = {-1, -1};
  std::thread* listener = nullptr;
  std::map<std::uint64_t, Window> windows;
  std::function<void(std::uint64_t, Request, int)> executor;
  bool exitHandler = false;
};

// Never destroyed: the listener may still run while the process exits.
State& S() {
  static State* state = new State;
  return *state;
}

std::string Encode(const std::u16string& text) {
  const std::string hex = quilla::sys::ToHex(quilla::unicode::Utf16ToUtf8(text));
  return hex.empty() ? "-" : hex;
}

std::u16string Decode(const std::string& field) {
  if (field == "-") return {};
  const std::optional<std::string> bytes = quilla::sys::FromHex(field);
  return bytes ? quilla::unicode::Utf8ToUtf16(*bytes) : std::u16string();
}

// Field 22 of /proc/<pid>/stat: the process's start time; 0 when the process does not exist.
unsigned long long StartTime(int pid) {
  const std::optional<std::string> text = quilla::text_file::Read("/proc/" + std::to_string(pid) + "/stat");
  if (!text || text->empty()) return 0;
  const std::string_view line = std::string_view(*text).substr(0, text->find('\n'));
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  // The fields after the command name in parentheses start at field 3.
  const std::vector<std::string_view> fields = quilla::text_file::Words(line.substr(close + 1));
  if (fields.size() < 22 - 2) return 0;
  return std::strtoull(std::string(fields[22 - 3]).c_str(), nullptr, 10);
}

std::string WindowsFolder(const std::string& root) { return root + "/run/windows"; }

bool MakeAddress(const std::string& address, sockaddr_un& addr, socklen_t& length) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (!address.empty() && address[0] == '@') {
    if (address.size() > sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path + 1, address.data() + 1, address.size() - 1);
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size());
    return true;
  }
  if (address.empty() || address.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, address.data(), address.size());
  length = static_cast<socklen_t>(sizeof addr);
  return true;
}

// The peer runs as this user (and, when pid is given, is that process).
bool PeerIsSameUser(int fd, int pid = 0) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid() &&
         (pid == 0 || cred.pid == pid);
}

void SetTimeouts(int fd) {
  timeval tv{kTimeoutMs / 1000, (kTimeoutMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool ReadAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void Serve(int client) {
  SetTimeouts(client);
  char ack = 0;
  Message m{};
  if (PeerIsSameUser(client) && ReadAll(client, &m, sizeof m) && m.magic == kMagic &&
      m.request <= static_cast<std::uint32_t>(Request::Close)) {
    std::function<void(std::uint64_t, Request, int)> executor;
    {
      State& s = S();
      std::lock_guard<std::mutex> lock(s.dataLock);
      if (s.windows.count(m.id)) executor = s.executor;
    }
    if (executor) {
      executor(m.id, static_cast<Request>(m.request), m.argument);
      ack = 1;
    }
  }
  quilla::sys::WriteAll(client, &ack, 1);
}

void Listen(int listenFd, int stopFd) {
  for (;;) {
    pollfd fds[2] = {{listenFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (fds[0].revents & POLLIN) {
      const int client = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      Serve(client);
      ::close(client);
    }
  }
}

// Caller holds both locks.
void WriteEntry(State& s) {
  if (s.entryFile.empty()) return;
  if (s.windows.empty()) {
    ::unlink(s.entryFile.c_str());
    return;
  }
  std::string text = "pid " + std::to_string(::getpid()) + " " + std::to_string(StartTime(::getpid())) + "\n";
  text += "socket " + quilla::sys::ToHex(s.socketAddress) + "\n";
  for (const auto& [id, w] : s.windows)
    text += "window " + std::to_string(id) + " " + Encode(w.className) + " " + Encode(w.caption) + "\n";
  const std::string tmp = s.entryFile + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const bool ok = quilla::sys::WriteAll(fd, text.data(), text.size());
  ::close(fd);
  if (!ok || std::rename(tmp.c_str(), s.entryFile.c_str()) != 0) ::unlink(tmp.c_str());
}

// Caller holds the lock.
void StopListener(State& s) {
  if (s.listener) {
    const char b = 1;
    quilla::sys::WriteAll(s.stopPipe[1], &b, 1);
    s.listener->join();
    delete s.listener;
    s.listener = nullptr;
  }
  for (int* fd : {&s.listenFd, &s.stopPipe[0], &s.stopPipe[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  if (!s.socketAddress.empty() && s.socketAddress[0] != '@') ::unlink(s.socketAddress.c_str());
  if (!s.entryFile.empty()) ::unlink(s.entryFile.c_str());
  s.socketAddress.clear();
  s.entryFile.clear();
  s.root.clear();
}

void AtExit() {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.lock);
  if (!s.socketAddress.empty() && s.socketAddress[0] != '@') ::unlink(s.socketAddress.c_str());
  if (!s.entryFile.empty()) ::unlink(s.entryFile.c_str());
}

// Caller holds the lock. Starts (or moves to a new root) the socket and its listener.
bool EnsureListening(State& s) {
  const std::string& root = quilla::device::Root();
  if (root.empty()) return false;
  if (s.root == root && s.listener) return true;
  StopListener(s);
  const std::string run = quilla::sys::RunFolder();
  const std::string folder = WindowsFolder(root);
  ::mkdir(folder.c_str(), 0700);
  const std::string pid = std::to_string(::getpid());
  std::string address = run + "/" + pid + ".sock";
  sockaddr_un addr{};
  socklen_t length = 0;
  if (!MakeAddress(address, addr, length)) {
    // The root's path is too long for a socket path: an abstract name instead.
    std::random_device rd;
    address = "@quilla-procwin-" + pid + "-" + std::to_string(rd());
    MakeAddress(address, addr, length);
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (address[0] != '@') ::unlink(address.c_str());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), length) != 0 || ::listen(fd, 8) != 0 ||
      ::pipe2(s.stopPipe, O_CLOEXEC) != 0) {
    ::close(fd);
    return false;
  }
  if (address[0] != '@') ::chmod(address.c_str(), 0600);
  s.listenFd = fd;
  s.socketAddress = address;
  s.entryFile = folder + "/" + pid + ".entry";
  s.root = root;
  s.listener = new std::thread(Listen, s.listenFd, s.stopPipe[0]);
  if (!s.exitHandler) {
    s.exitHandler = true;
    std::atexit(AtExit);
  }
  return true;
}

struct Entry {
  int pid = 0;
  unsigned long long start = 0;
  std::string socket;
  std::vector<std::pair<std::uint64_t, Window>> windows;
};

std::optional<Entry> ReadEntry(const std::string& file) {
  Entry e;
  for (const std::string& line : quilla::text_file::ReadLines(file)) {
    const std::vector<std::string_view> f = quilla::text_file::Words(line);
    if (f.empty()) continue;
    if (f[0] == "pid") {
      if (f.size() > 1 && quilla::text_file::Number(f[1], &e.pid) && f.size() > 2)
        quilla::text_file::Number(f[2], &e.start);
    } else if (f[0] == "socket") {
      e.socket = quilla::sys::FromHex(f.size() > 1 ? f[1] : std::string_view()).value_or("");
    } else if (f[0] == "window") {
      std::uint64_t id = 0;
      if (f.size() > 3 && quilla::text_file::Number(f[1], &id))
        e.windows.push_back({id, Window{Decode(std::string(f[2])), Decode(std::string(f[3]))}});
    }
  }
  if (e.pid <= 0 || e.socket.empty()) return std::nullopt;
  return e;
}

bool Alive(const Entry& e) { return e.start != 0 && StartTime(e.pid) == e.start; }

// The live entries of other processes, in process id order; dead ones are removed.
std::vector<Entry> LiveEntries() {
  std::vector<Entry> entries;
  const std::string& root = quilla::device::Root();
  if (root.empty()) return entries;
  const std::string folder = WindowsFolder(root);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return entries;
  std::vector<std::string> names;
  while (const dirent* d = ::readdir(dir)) {
    const std::string name = d->d_name;
    if (name.size() > 6 && name.compare(name.size() - 6, 6, ".entry") == 0) names.push_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : names) {
    const std::string file = folder + "/" + name;
    std::optional<Entry> e = ReadEntry(file);
    if (!e) continue;
    if (e->pid == ::getpid()) continue;
    if (!Alive(*e)) {
      ::unlink(file.c_str());
      if (e->socket[0] != '@') ::unlink(e->socket.c_str());
      continue;
    }
    entries.push_back(std::move(*e));
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.pid < b.pid; });
  return entries;
}

}  // namespace

void Publish(std::uint64_t id, const std::u16string& className, const std::u16string& caption) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.lock);
  if (!EnsureListening(s)) return;
  std::lock_guard<std::mutex> data(s.dataLock);
  s.windows[id] = Window{className, caption};
  WriteEntry(s);
}

void Unpublish(std::uint64_t id) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.lock);
  std::lock_guard<std::mutex> data(s.dataLock);
  if (s.windows.erase(id)) WriteEntry(s);
}

std::optional<RemoteWindow> Find(const std::u16string* className, const std::u16string* caption) {
  for (const Entry& e : LiveEntries()) {
    for (const auto& [id, w] : e.windows) {
      if ((className == nullptr || *className == w.className) && (caption == nullptr || *caption == w.caption))
        return RemoteWindow{e.pid, id};
    }
  }
  return std::nullopt;
}

bool Send(const RemoteWindow& window, Request request, int argument) {
  const std::string& root = quilla::device::Root();
  if (root.empty() || window.pid <= 0 || window.pid == ::getpid()) return false;
  const std::optional<Entry> e =
      ReadEntry(WindowsFolder(root) + "/" + std::to_string(window.pid) + ".entry");
  if (!e || e->pid != window.pid || !Alive(*e)) return false;
  sockaddr_un addr{};
  socklen_t length = 0;
  if (!MakeAddress(e->socket, addr, length)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  SetTimeouts(fd);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), length) == 0 && PeerIsSameUser(fd, window.pid);
  if (ok) {
    const Message m{kMagic, static_cast<std::uint32_t>(request), window.id, argument, 0};
    char ack = 0;
    ok = quilla::sys::WriteAll(fd, &m, sizeof m) && ReadAll(fd, &ack, 1) && ack == 1;
  }
  ::close(fd);
  return ok;
}

void SetExecutor(std::function<void(std::uint64_t id, Request request, int argument)> executor) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.dataLock);
  s.executor = std::move(executor);
}

}  // namespace quilla::procwin
