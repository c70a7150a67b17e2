#include "device/host.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "device/desktop.h"
#include "device/script.h"
#include "device/sdl_screen.h"
#include "platform/device.h"
#include "platform/net/net.h"
#include "platform/sys/registry.h"
#include "platform/unicode.h"
#include "platform/win/host.h"

namespace quilla::host {
namespace {

std::atomic<bool> g_finished{false};

// Waits of the script driver, woken when the UI thread has run out of work and when the program
// has returned.
std::mutex g_changeLock;
std::condition_variable g_changed;
std::uint64_t g_changes = 0;  // under g_changeLock

void NotifyChanged() {
  {
    std::lock_guard<std::mutex> lock(g_changeLock);
    ++g_changes;
  }
  g_changed.notify_all();
}

// How often the UI thread looks in on its own when nothing happens: headless, only the driver's
// waits are woken there, which every burst of work does anyway.
constexpr int kHeadlessHookMs = 1000;
constexpr int kWindowPollMs = 10;

void Usage() {
  std::fputs(
      "usage: quilla [--root DIR] [--screen WxH] [--headless] [--zoom N] [--script FILE|-]\n"
      "              [--virtual-clock] [--start-time YYYY-MM-DDTHH:MM] [--deployment FILE]\n",
      stderr);
}

int ProfileInt(const char* section, const char* key, int fallback) {
  const std::string v = quilla::device::ProfileValue(section, key);
  if (v.empty() || v.size() > 5 || v.find_first_not_of("0123456789") != std::string::npos) return fallback;
  const int n = std::atoi(v.c_str());
  return n >= 16 && n <= 4096 ? n : fallback;
}

// The phone book's entries of device.ini have their "DevCfg" block in the device registry, as
// the device keeps it for its connections. Written only when one is missing or stale.
void SyncPhoneBookRegistry() {
  for (const quilla::net::PhoneBookEntry& entry : quilla::net::ReadPhoneBook()) {
    const std::vector<BYTE> wanted = quilla::net::DevCfgBlock(entry.apn);
    const std::u16string path = u"Comm\\RasBook\\" + quilla::unicode::Utf8ToUtf16(entry.description);
    std::vector<BYTE> stored(wanted.size() + 1, 0);
    DWORD size = static_cast<DWORD>(stored.size());
    DWORD type = 0;
    HKEY key = nullptr;
    LONG result = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
    if (result == 0) {
      result = RegQueryValueExW(key, u"DevCfg", nullptr, &type, stored.data(), &size);
      RegCloseKey(key);
    }
    stored.resize(result == 0 ? size : 0);
    if (result != 0 || stored != wanted) {
      quilla::net::WritePhoneBookRegistry();
      return;
    }
  }
}

// SIGTERM asks the program to close, as closing the window does. The handler only writes to a
// pipe; a thread of its own turns that into the close request, and repeats it every half second
// until the program has ended (a request that came before the main window existed, or while a
// modal window was changing, finds the windows of the moment).
class TermSignalWatcher {
 public:
  TermSignalWatcher() {
    if (::pipe2(s_pipe, O_CLOEXEC) != 0) {
      s_pipe[0] = s_pipe[1] = -1;
      return;
    }
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previous_);
    thread_ = std::thread([this] { Run(); });
  }
  ~TermSignalWatcher() {
    if (!thread_.joinable()) return;
    ::sigaction(SIGTERM, &previous_, nullptr);
    Send(kStop);
    thread_.join();
    ::close(s_pipe[0]);
    ::close(s_pipe[1]);
    s_pipe[0] = s_pipe[1] = -1;
  }
  TermSignalWatcher(const TermSignalWatcher&) = delete;
  TermSignalWatcher& operator=(const TermSignalWatcher&) = delete;

 private:
  static constexpr char kTerm = 'T';
  static constexpr char kStop = 'S';
  static constexpr int kRepeatMs = 500;

  static void Send(char c) {
    const int saved = errno;
    while (::write(s_pipe[1], &c, 1) < 0 && errno == EINTR) {
    }
    errno = saved;
  }
  static void OnSignal(int) { Send(kTerm); }

  void Run() {
    bool closing = false;
    for (;;) {
      pollfd in{s_pipe[0], POLLIN, 0};
      const int ready = ::poll(&in, 1, closing ? kRepeatMs : -1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return;
      if (ready == 0) {
        if (!ProgramFinished()) quilla::win::RequestClose();
        continue;
      }
      char c = 0;
      const ssize_t n = ::read(s_pipe[0], &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || c == kStop) return;
      closing = true;
      quilla::win::RequestClose();
    }
  }

  static inline int s_pipe[2] = {-1, -1};
  struct sigaction previous_ {};
  std::thread thread_;
};

}  // namespace

bool ProgramFinished() { return g_finished.load(); }

bool WaitForProgram(int timeoutMs, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock<std::mutex> lock(g_changeLock);
  for (;;) {
    const std::uint64_t seen = g_changes;
    lock.unlock();
    if (ProgramFinished() || done()) return true;
    lock.lock();
    if (g_changes != seen) continue;  // something happened while the condition was asked
    if (g_changed.wait_until(lock, deadline, [&] { return g_changes != seen; })) continue;
    lock.unlock();
    return ProgramFinished() || done();
  }
}

int HostMain(int argc, char** argv, ProgramEntry program) {
  std::string error;
  std::optional<Options> options = ParseOptions(argc, argv, &error);
  if (!options) {
    std::fprintf(stderr, "quilla: %s\n", error.c_str());
    Usage();
    return 2;
  }
  const std::string root = options->root.empty() ? DefaultRoot() : options->root;
  if (!LayOutRoot(root, options->deployment, &error)) {
    std::fprintf(stderr, "quilla: %s\n", error.c_str());
    return 2;
  }
  quilla::device::SetRoot(root);
  SyncPhoneBookRegistry();

  int width = options->screenWidth;
  int height = options->screenHeight;
  if (!width) {
    width = ProfileInt("screen", "width", 240);
    height = ProfileInt("screen", "height", 320);
  }
  quilla::win::BindUiThread();
  if (options->virtualClock) quilla::win::UseVirtualClock(true);
  if (options->startTime) quilla::win::SetStartLocalTime(*options->startTime);
  quilla::win::InitScreen(width, height);
  InstallDesktop(root);

  std::unique_ptr<SdlScreen> window;
  if (!options->headless) {
    window = SdlScreen::Open(options->zoom, &error);
    if (!window) {
      std::fprintf(stderr, "quilla: %s (use --headless without a display)\n", error.c_str());
      return 2;
    }
    SdlScreen* raw = window.get();
    quilla::win::SetIdleHook(
        [raw] {
          raw->Poll();
          NotifyChanged();
        },
        kWindowPollMs);
  } else {
    quilla::win::SetIdleHook(NotifyChanged, kHeadlessHookMs);
  }
  // Closing the window (SdlScreen) and SIGTERM both end the program through its close request.
  TermSignalWatcher termWatcher;

  std::unique_ptr<ScriptDriver> script;
  if (!options->script.empty()) {
    script = ScriptDriver::Start(options->script, &error);
    if (!script) {
      std::fprintf(stderr, "quilla: %s\n", error.c_str());
      return 2;
    }
  }

  const int code = program();
  g_finished = true;
  NotifyChanged();
  // A script command still waiting on this thread returns now; the driver runs no more.
  quilla::win::EndUiThread();
  quilla::win::SetIdleHook(nullptr, 10);
  quilla::device::Log("exit " + std::to_string(code));
  std::fflush(stdout);
  script.reset();
  window.reset();
  return code;
}

}  // namespace quilla::host
