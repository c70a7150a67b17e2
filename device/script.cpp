#include "device/script.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "device/host.h"
#include "platform/device.h"
#include "platform/gdi/surface.h"
#include "platform/unicode.h"
#include "platform/win/host.h"
#include "platform/win/messages.h"

namespace quilla::host {
namespace {

constexpr int kDefaultTimeoutMs = 10000;

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

bool ToInt(const std::string& s, long long* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != 0) return false;
  *out = v;
  return true;
}

UINT KeyByName(const std::string& name) {
  static const std::pair<const char*, UINT> names[] = {
      {"LEFT", VK_LEFT},     {"RIGHT", VK_RIGHT}, {"UP", VK_UP}, {"DOWN", VK_DOWN}, {"RETURN", VK_RETURN},
      {"ESCAPE", VK_ESCAPE}, {"BACK", VK_BACK},   {"F1", VK_F1}, {"F2", VK_F2}};
  for (const auto& [n, vk] : names)
    if (name == n) return vk;
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= '0' && c <= '9') return static_cast<UINT>(c);
    if (c >= 'A' && c <= 'Z') return static_cast<UINT>(c);
    if (c >= 'a' && c <= 'z') return static_cast<UINT>(c - 'a' + 'A');
  }
  return 0;
}

int AnswerByName(const std::string& name) {
  if (name == "IDYES") return IDYES;
  if (name == "IDNO") return IDNO;
  if (name == "IDOK") return IDOK;
  if (name == "IDCANCEL") return IDCANCEL;
  return 0;
}

void Error(const std::string& line, const std::string& why) {
  quilla::device::Log("script-error \"" + line + "\": " + why);
}

bool WaitFor(int timeoutMs, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (done() || ProgramFinished()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

bool ScriptDriver::RunCommand(const std::string& raw) {
  std::string line = raw;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos || line[first] == '#') return true;
  line = line.substr(first);
  const std::vector<std::string> w = Words(line);
  const std::string& cmd = w[0];
  long long a = 0, b = 0;
  auto optionalMs = [&](size_t index, long long* ms) {
    *ms = kDefaultTimeoutMs;
    return w.size() <= index || (ToInt(w[index], ms) && *ms >= 0);
  };

  if (cmd == "tap" || cmd == "down" || cmd == "move" || cmd == "up") {
    if (w.size() != 3 || !ToInt(w[1], &a) || !ToInt(w[2], &b)) {
      Error(line, "expected X Y");
      return true;
    }
    const int x = static_cast<int>(a), y = static_cast<int>(b);
    if (cmd == "tap" || cmd == "down") quilla::win::InjectPenDown(x, y);
    if (cmd == "move") quilla::win::InjectPenMove(x, y);
    if (cmd == "tap" || cmd == "up") quilla::win::InjectPenUp(x, y);
    return true;
  }
  if (cmd == "key") {
    const UINT vk = w.size() == 2 ? KeyByName(w[1]) : 0;
    if (!vk) {
      Error(line, "unknown key");
      return true;
    }
    quilla::win::InjectKey(vk, true);
    quilla::win::InjectKey(vk, false);
    return true;
  }
  if (cmd == "type") {
    const std::string text = line.size() > 5 ? line.substr(5) : std::string();
    for (char16_t ch : quilla::unicode::Utf8ToUtf16(text)) quilla::win::InjectChar(ch);
    return true;
  }
  if (cmd == "advance") {
    if (w.size() != 2 || !ToInt(w[1], &a) || a < 0) {
      Error(line, "expected MS");
      return true;
    }
    return quilla::win::AdvanceClock(static_cast<std::uint64_t>(a), kDefaultTimeoutMs);
  }
  if (cmd == "idle") {
    if (!optionalMs(1, &a)) {
      Error(line, "expected MS");
      return true;
    }
    return quilla::win::WaitIdle(static_cast<int>(a));
  }
  if (cmd == "sleep") {
    if (w.size() != 2 || !ToInt(w[1], &a) || a < 0) {
      Error(line, "expected MS");
      return true;
    }
    WaitFor(static_cast<int>(std::min<long long>(a, INT_MAX)), [] { return false; });  // ends with the program
    return true;
  }
  if (cmd == "wait-window") {
    if (w.size() < 2 || !optionalMs(2, &a)) {
      Error(line, "expected CLASS [MS]");
      return true;
    }
    const std::string cls = w[1];
    return WaitFor(static_cast<int>(a), [&] { return quilla::win::HasVisibleWindow(cls); });
  }
  if (cmd == "answer") {
    const int answer = w.size() == 2 ? AnswerByName(w[1]) : 0;
    if (!answer) {
      Error(line, "expected IDYES, IDNO, IDOK or IDCANCEL");
      return true;
    }
    quilla::win::SetPendingMessageBoxAnswer(answer);
    quilla::win::PostToUiThread([] {});  // wakes a message box that is already open
    return true;
  }
  if (cmd == "rotate") return quilla::win::RunOnUiThread([] { quilla::win::Rotate(); }, kDefaultTimeoutMs);
  if (cmd == "shot") {
    if (w.size() != 2) {
      Error(line, "expected FILE.png");
      return true;
    }
    auto copy = std::make_shared<quilla::gdi::Surface>();
    const bool ran = quilla::win::RunOnUiThread(
        [copy] {
          quilla::win::PaintAll();
          *copy = quilla::win::Screen();
        },
        kDefaultTimeoutMs);
    if (!ran) return false;
    std::error_code ec;
    const std::filesystem::path path(w[1]);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (!quilla::gdi::WritePng(*copy, w[1])) Error(line, "cannot write the picture");
    return true;
  }
  if (cmd == "windows") {
    return quilla::win::RunOnUiThread(
        [] {
          for (const std::string& l : quilla::win::DescribeWindows()) quilla::device::Log(l);
        },
        kDefaultTimeoutMs);
  }
  if (cmd == "quit") {
    quilla::win::RequestClose();
    return WaitFor(kDefaultTimeoutMs, [] { return ProgramFinished(); });
  }
  Error(line, "unknown command");
  return true;
}

std::unique_ptr<ScriptDriver> ScriptDriver::Start(const std::string& path, std::string* error) {
  std::unique_ptr<ScriptDriver> d(new ScriptDriver());
  if (path == "-") {
    d->fd_ = STDIN_FILENO;
  } else {
    d->fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (d->fd_ < 0) {
      *error = "cannot read the script " + path;
      return nullptr;
    }
    d->ownsFd_ = true;
  }
  if (::pipe2(d->stopPipe_, O_CLOEXEC) != 0) {
    *error = "cannot start the script";
    return nullptr;
  }
  d->thread_ = std::thread([raw = d.get()] { raw->Run(); });
  return d;
}

ScriptDriver::~ScriptDriver() {
  if (stopPipe_[1] >= 0) {
    const char wake = 1;
    while (::write(stopPipe_[1], &wake, 1) < 0 && errno == EINTR) {
    }
  }
  if (thread_.joinable()) thread_.join();
  for (int fd : stopPipe_)
    if (fd >= 0) ::close(fd);
  if (ownsFd_) ::close(fd_);
}

bool ScriptDriver::ReadLine(std::string* line) {
  for (;;) {
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      *line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return true;
    }
    if (atEnd_) {
      if (pending_.empty()) return false;
      *line = std::move(pending_);  // the last line without its "\n"
      pending_.clear();
      return true;
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (fds[1].revents) return false;
    char chunk[4096];
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      atEnd_ = true;
      continue;
    }
    pending_.append(chunk, static_cast<size_t>(n));
  }
}

void ScriptDriver::Run() {
  std::string line;
  while (ReadLine(&line)) {
    if (ProgramFinished()) return;
    if (!RunCommand(line)) {
      // A wait that the program's end cut short is no time-out.
      if (ProgramFinished()) return;
      std::string shown = line;
      if (!shown.empty() && shown.back() == '\r') shown.pop_back();
      const size_t first = shown.find_first_not_of(" \t");
      quilla::device::Log("script-timeout " + (first == std::string::npos ? shown : shown.substr(first)));
      std::fflush(stdout);
      // The program may hang: leave without waiting for it.
      std::_Exit(3);
    }
  }
}

}  // namespace quilla::host
