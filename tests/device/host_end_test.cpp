// The device host's end: once the program has returned, the host ends normally (its threads
// joined, the process's exit handlers run) and at once, whatever the script was doing: waiting
// on the UI thread, sleeping, or reading a script that is still open.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/device/test_app.h"

namespace {

namespace fs = std::filesystem;

struct Ended {
  bool exited = false;  // within the time allowed
  int status = -1;
  double seconds = 0;
  std::string log;
};

class HostEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quilla-host-end-XXXXXX";
    base_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(base_); }

  // Runs the test program with the script; "-" feeds it through standard input, which stays
  // open until the program has ended (or the time allowed has passed).
  Ended Run(const std::string& script, bool throughStdin) {
    const fs::path file = base_ / "run.script";
    const fs::path log = base_ / "run.log";
    std::ofstream(file) << script;
    const auto start = std::chrono::steady_clock::now();
    const std::string scriptArg = throughStdin ? "-" : file.string();
    const devicetest::TestApp app = devicetest::StartTestApp(
        log, {"--headless", "--virtual-clock", "--root", (base_ / "root").string(), "--script", scriptArg});
    if (app.pid < 0) return {};
    const pid_t pid = app.pid;
    if (throughStdin) {
      const ssize_t written = ::write(app.input, script.data(), script.size());
      EXPECT_EQ(written, static_cast<ssize_t>(script.size()));
    }
    Ended ended;
    int raw = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(kAllowedSeconds)) {
      if (::waitpid(pid, &raw, WNOHANG) == pid) {
        ended.exited = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ended.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ended.exited) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &raw, 0);
    }
    ::close(app.input);
    ended.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(log);
    ended.log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return ended;
  }

  // Far less than any wait of the scripts below, and enough for a sanitizer build.
  static constexpr int kAllowedSeconds = 8;
  fs::path base_;
};

TEST_F(HostEnd, TheProgramsEndEndsTheHostWhateverTheScriptIsDoing) {
  // Escape ends the test program's main dialog, and with it the program.
  const std::string start = "wait-window CTestMain 5000\nidle\nkey ESCAPE\n";
  struct Case {
    const char* name;
    std::string script;
    bool throughStdin;
  } const cases[] = {
      {"sleeping", start + "sleep 30000\nquit\n", false},
      {"waiting for a window", start + "wait-window CNoSuchWindow 30000\n", false},
      {"advancing the clock", start + "advance 600000\nadvance 600000\nidle 30000\n", false},
      {"asking the UI thread", start + "windows\nrotate\nshot " + (base_ / "x.png").string() + "\nwindows\n", false},
      {"reading an open script", start, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ended ended = Run(c.script, c.throughStdin);
    EXPECT_TRUE(ended.exited) << ended.log;
    EXPECT_EQ(ended.status, 0) << ended.log;
    EXPECT_NE(ended.log.find("exit 0\n"), std::string::npos) << ended.log;
    EXPECT_EQ(ended.log.find("script-timeout"), std::string::npos) << ended.log;
    EXPECT_LT(ended.seconds, 5.0);
  }
}

TEST_F(HostEnd, AScriptThatTimesOutStillEndsWithStatusThree) {
  const Ended ended = Run("wait-window CTestMain 5000\nwait-window CNoSuchWindow 100\nquit\n", false);
  EXPECT_TRUE(ended.exited);
  EXPECT_EQ(ended.status, 3);
  EXPECT_NE(ended.log.find("script-timeout wait-window CNoSuchWindow 100"), std::string::npos) << ended.log;
}

}  // namespace
