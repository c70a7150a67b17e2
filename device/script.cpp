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
#include <vector>

#include "device/host.h"
#include "platform/device.h"
#include "platform/gdi/surface.h"
#include "platform/text_file.h"
#include "platform/unicode.h"
#include "platform/win/host.h"
#include "platform/win/messages.h"

namespace quilla::host {
namespace {

constexpr int kDefaultTimeoutMs = 10000;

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

bool WaitFor(int timeoutMs, const std::function<bool()>& done) { return WaitForProgram(timeoutMs, done); }

// What a command's words after its name must be.
enum class Form {
  kNone,           // nothing (further words are ignored)
  kPoint,          // X Y
  kKey,            // a key name
  kText,           // the rest of the line, as it is
  kMs,             // MS
  kOptionalMs,     // [MS], the default time-out when missing
  kClassOptionalMs,  // CLASS [MS]
  kAnswer,         // IDYES, IDNO, IDOK or IDCANCEL
  kFile,           // FILE.png
};

// A command's arguments once read by its form.
struct Args {
  std::string line;  // the whole command, for error messages
  int x = 0, y = 0;
  UINT vk = 0;
  std::string text;  // kText; the class of kClassOptionalMs; the file of kFile
  long long ms = 0;
  int answer = 0;
};

// Reads the words after the command's name; false with the reason when they do not fit.
bool ReadArgs(Form form, const std::vector<std::string>& w, size_t nameLength, Args* a, std::string* why) {
  long long n = 0, m = 0;
  auto optionalMs = [&](size_t index) {
    a->ms = kDefaultTimeoutMs;
    return w.size() <= index || (ToInt(w[index], &a->ms) && a->ms >= 0);
  };
  switch (form) {
    case Form::kNone:
      return true;
    case Form::kPoint:
      *why = "expected X Y";
      if (w.size() != 3 || !ToInt(w[1], &n) || !ToInt(w[2], &m) || n < INT_MIN || n > INT_MAX || m < INT_MIN ||
          m > INT_MAX)
        return false;
      a->x = static_cast<int>(n);
      a->y = static_cast<int>(m);
      return true;
    case Form::kKey:
      *why = "unknown key";
      a->vk = w.size() == 2 ? KeyByName(w[1]) : 0;
      return a->vk != 0;
    case Form::kText:
      a->text = a->line.size() > nameLength + 1 ? a->line.substr(nameLength + 1) : std::string();
      return true;
    case Form::kMs:
      *why = "expected MS";
      if (w.size() != 2 || !ToInt(w[1], &a->ms) || a->ms < 0) return false;
      return true;
    case Form::kOptionalMs:
      *why = "expected MS";
      return optionalMs(1);
    case Form::kClassOptionalMs:
      *why = "expected CLASS [MS]";
      if (w.size() < 2 || !optionalMs(2)) return false;
      a->text = w[1];
      return true;
    case Form::kAnswer:
      *why = "expected IDYES, IDNO, IDOK or IDCANCEL";
      a->answer = w.size() == 2 ? AnswerByName(w[1]) : 0;
      return a->answer != 0;
    case Form::kFile:
      *why = "expected FILE.png";
      if (w.size() != 2) return false;
      a->text = w[1];
      return true;
  }
  return false;
}

int Ms(const Args& a) { return static_cast<int>(std::min<long long>(a.ms, INT_MAX)); }

// The handlers: false when the command timed out.
bool Tap(const Args& a) {
  quilla::win::InjectPenDown(a.x, a.y);
  quilla::win::InjectPenUp(a.x, a.y);
  return true;
}
bool PenDown(const Args& a) {
  quilla::win::InjectPenDown(a.x, a.y);
  return true;
}
bool PenMove(const Args& a) {
  quilla::win::InjectPenMove(a.x, a.y);
  return true;
}
bool PenUp(const Args& a) {
  quilla::win::InjectPenUp(a.x, a.y);
  return true;
}
bool Key(const Args& a) {
  quilla::win::InjectKey(a.vk, true);
  quilla::win::InjectKey(a.vk, false);
  return true;
}
bool Type(const Args& a) {
  for (char16_t ch : quilla::unicode::Utf8ToUtf16(a.text)) quilla::win::InjectChar(ch);
  return true;
}
bool Advance(const Args& a) { return quilla::win::AdvanceClock(static_cast<std::uint64_t>(a.ms), kDefaultTimeoutMs); }
bool Idle(const Args& a) { return quilla::win::WaitIdle(Ms(a)); }
bool SleepFor(const Args& a) {
  WaitFor(Ms(a), [] { return false; });  // ends with the program
  return true;
}
bool WaitWindow(const Args& a) {
  return WaitFor(Ms(a), [&] { return quilla::win::HasVisibleWindow(a.text); });
}
bool Answer(const Args& a) {
  quilla::win::SetPendingMessageBoxAnswer(a.answer);
  quilla::win::PostToUiThread([] {});  // wakes a message box that is already open
  return true;
}
bool RotateScreen(const Args&) {
  return quilla::win::RunOnUiThread([] { quilla::win::Rotate(); }, kDefaultTimeoutMs);
}
bool Shot(const Args& a) {
  auto copy = std::make_shared<quilla::gdi::Surface>();
  const bool ran = quilla::win::RunOnUiThread(
      [copy] {
        quilla::win::PaintAll();
        *copy = quilla::win::Screen();
      },
      kDefaultTimeoutMs);
  if (!ran) return false;
  std::error_code ec;
  const std::filesystem::path path(a.text);
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (!quilla::gdi::WritePng(*copy, a.text)) Error(a.line, "cannot write the picture");
  return true;
}
bool Windows(const Args&) {
  return quilla::win::RunOnUiThread(
      [] {
        for (const std::string& l : quilla::win::DescribeWindows()) quilla::device::Log(l);
      },
      kDefaultTimeoutMs);
}
bool Quit(const Args&) {
  quilla::win::RequestClose();
  return WaitFor(kDefaultTimeoutMs, [] { return ProgramFinished(); });
}

struct Command {
  const char* name;
  Form form;
  bool (*run)(const Args&);
};

constexpr Command kCommands[] = {
    {"tap", Form::kPoint, Tap},
    {"down", Form::kPoint, PenDown},
    {"move", Form::kPoint, PenMove},
    {"up", Form::kPoint, PenUp},
    {"key", Form::kKey, Key},
    {"type", Form::kText, Type},
    {"advance", Form::kMs, Advance},
    {"idle", Form::kOptionalMs, Idle},
    {"sleep", Form::kMs, SleepFor},
    {"wait-window", Form::kClassOptionalMs, WaitWindow},
    {"answer", Form::kAnswer, Answer},
    {"rotate", Form::kNone, RotateScreen},
    {"shot", Form::kFile, Shot},
    {"windows", Form::kNone, Windows},
    {"quit", Form::kNone, Quit},
};

}  // namespace

bool ScriptDriver::RunCommand(const std::string& raw) {
  std::string line = raw;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos || line[first] == '#') return true;
  line = line.substr(first);
  const std::vector<std::string_view> words = quilla::text_file::Words(line);
  if (words.empty()) return true;  // blanks of other kinds only (a vertical tab, a form feed)
  const std::vector<std::string> w(words.begin(), words.end());
  for (const Command& command : kCommands) {
    if (w[0] != command.name) continue;
    Args args;
    args.line = line;
    std::string why;
    if (!ReadArgs(command.form, w, w[0].size(), &args, &why)) {
      Error(line, why);
      return true;
    }
    return command.run(args);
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
