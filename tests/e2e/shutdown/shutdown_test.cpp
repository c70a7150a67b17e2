// Closing the phone while a page request hangs: the script's quit (the same close request the
// window's close button makes) and SIGTERM, each while the wait strip stands over a page server
// that never answers. The program ends within two seconds of the request, with status 0, the
// download worker stopped and the settings saved; the next start resumes with what was saved.
// And the keys that give up in the wait strip: Escape and Enter act as "取消".
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/e2e/fixture.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

class ClosingThePhone : public DeviceTest {
 protected:
  // The first home icon's list never comes.
  void SetUp() override {
    DeviceTest::SetUp();
    SetFault(kServer1, "QXR", "hang");
    SetFault(kServer2, "QXR", "hang");
  }
  static bool StripUp(const std::vector<std::string>& lines) { return Count(lines, "modal-begin CHttpWaitForm") > 0; }
};

TEST_F(ClosingThePhone, WhileTheWaitStripIsUpEndsWithinTwoSecondsAndSavesTheSettings) {
  const Screen s = kQvga;
  struct Case {
    const char* what;
    const char* afterStrip;  // the script's lines once the strip is up
    bool signal;             // SIGTERM from outside once the strip is up
  } const cases[] = {
      {"quit", "quit\n", false},
      {"SIGTERM", "sleep 20000\n", true},  // a script still running when the signal comes; ends with the program
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeepRoot(false);
    Clock::time_point stripUp{}, lastAlive{};
    bool seen = false;
    // The script goes on once the test has seen the strip: the time runs from there.
    const HostRun run = Run(UpToTheHomeScreenWhileBusy() + Tap(HomeIcon(0, s)) + "wait-window CHttpWaitForm 10000\n" +
                                Await([&] { return seen; }) + c.afterStrip,
                            s, [&] {
                              // The last moment the program was seen running: its end is at
                              // most one poll later, whatever the test does after it.
                              if (HostPid() != 0) lastAlive = Clock::now();
                              if (seen || !StripUp(LinesSoFar())) return;
                              seen = true;
                              stripUp = Clock::now();
                              if (c.signal) kill(HostPid(), SIGTERM);
                            });
    // A program that ends within one poll of the strip coming up is never seen running with it.
    const bool endedAtOnce = !seen && !c.signal && StripUp(run.lines);
    const double seconds = seen ? std::chrono::duration<double>(lastAlive - stripUp).count() : 0.0;
    ASSERT_TRUE(seen || endedAtOnce) << run.Log();
    EXPECT_LT(seconds, 2.0 * kRealTimeFactor) << run.Log();
    EXPECT_EQ(run.status, 0) << run.Log();
    EXPECT_TRUE(InOrder(run.lines, {"modal-begin CHttpWaitForm", "modal-end CHttpWaitForm IDCANCEL",
                                    "modal-end CQuillaMainDialog IDCANCEL", "exit 0"}))
        << run.Log();
    EXPECT_EQ(run.CountPrefix("modal-begin CHttpWaitForm"), 1) << "no further attempt";
    EXPECT_FALSE(run.HasPrefix("message-box")) << "a close request asks nothing";
    EXPECT_LE(run.PageRequests("QXR").size(), 1u);

    // The settings were saved: the next start goes on with the server the closed run ended on
    // (the cancelled fetch moved it to the second page server), where a first start would use
    // the first one.
    KeepRoot(true);
    const HostRun next = Run(UpToTheHomeScreen() + "quit\n", s);
    EXPECT_EQ(next.status, 0) << next.Log();
    const std::vector<LoggedRequest> checks = next.PageRequests("CheckVersion");
    ASSERT_FALSE(checks.empty()) << next.Log();
    EXPECT_EQ(checks.front().server, kServer2);
  }
}

TEST_F(ClosingThePhone, EscapeAndEnterInTheWaitStripActAsCancel) {
  const Screen s = kQvga;
  for (const char* key : {"ESCAPE", "RETURN"}) {
    SCOPED_TRACE(key);
    const HostRun run = Run(UpToTheHomeScreenWhileBusy() + Tap(HomeIcon(0, s)) + "wait-window CHttpWaitForm 10000\n" +
                                AwaitRequests("QXR", 1) + IdleUi() + "key " + key + "\n" + IdleUi() +
                                // Real time for a second request, which must not come, to reach the server.
                                "sleep 500\nwindows\nquit\n",
                            s);
    EXPECT_EQ(run.status, 0) << run.Log();
    // One attempt (its request reached the server before the key), back on the home screen: no
    // second request to the other server, no page.
    EXPECT_EQ(run.CountPrefix("modal-begin CHttpWaitForm"), 1) << run.Log();
    EXPECT_EQ(run.PageRequests("QXR").size(), 1u) << run.Log();
    EXPECT_FALSE(Visible(run.lines, "CCustomForm")) << run.Log();
    EXPECT_FALSE(run.HasPrefix("message-box")) << run.Log();
  }
}

}  // namespace
