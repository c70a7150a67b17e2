// The device host's real window, on a virtual X display (Xvfb): a start, a tap that opens a
// dialog, a screenshot and the end, with the window drawn through memory only (no OpenGL
// library mapped). Skipped where Xvfb is not installed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/device/test_app.h"
#include "tests/support/wait_until.h"

namespace {

namespace fs = std::filesystem;
using quilla::test_support::WaitUntil;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteAll(int fd, const std::string& text) {
  return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// An X server of its own on a free display; 0 when none could be started.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    const char* const candidates[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
    std::string xvfb;
    for (const char* c : candidates)
      if (::access(c, X_OK) == 0) xvfb = c;
    if (xvfb.empty()) return;
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      const std::string fd = std::to_string(fds[1]);
      ::execl(xvfb.c_str(), xvfb.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Name() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

TEST(HostWindow, StartTapShotAndQuitInARealWindow) {
  VirtualDisplay display;
  if (display.Name().empty()) GTEST_SKIP() << "no Xvfb to open a window on";
  char pattern[] = "/tmp/quilla-window-XXXXXX";
  const fs::path base = ::mkdtemp(pattern);
  const fs::path log = base / "run.log", shot = base / "dialog.png";
  const devicetest::TestApp app = devicetest::StartTestApp(
      log, {"--virtual-clock", "--root", (base / "root").string(), "--script", "-"}, display.Name());
  ASSERT_GE(app.pid, 0);
  const pid_t pid = app.pid;
  EXPECT_TRUE(WriteAll(app.input, "wait-window CTestMain 5000\ntap 30 30\nwait-window CTestDialog 5000\nidle\nshot " +
                                     shot.string() + "\n"));
  const bool shotTaken = WaitUntil([&] { return fs::exists(shot) && fs::file_size(shot) > 0; }, std::chrono::seconds(20));
  EXPECT_TRUE(shotTaken) << ReadAll(log);
  // The window's frame is drawn in memory: no OpenGL driver or its compiler is mapped.
  const std::string maps = ReadAll("/proc/" + std::to_string(pid) + "/maps");
  EXPECT_NE(maps.find("libSDL2"), std::string::npos) << "the window did not open";
  for (const char* library : {"libGL", "libEGL", "swrast", "libLLVM", "libgallium"})
    EXPECT_EQ(maps.find(library), std::string::npos) << library;
  EXPECT_TRUE(WriteAll(app.input, "key RETURN\nidle\nquit\n"));
  ::close(app.input);
  int raw = 0;
  const bool ended = WaitUntil([&] { return ::waitpid(pid, &raw, WNOHANG) == pid; }, std::chrono::seconds(20));
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &raw, 0);
  }
  EXPECT_TRUE(ended);
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << ReadAll(log);
  const std::string text = ReadAll(log);
  for (const char* line : {"modal-begin CTestDialog", "modal-end CTestDialog IDOK", "exit 0"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in:\n" << text;
  fs::remove_all(base);
}

}  // namespace
