// Broken servers, end to end: the program against the page server's faults, each a kind of
// failure a phone network produces. A page request ends in the network-error page after the
// page manager's five attempts, alternating between the two page servers; the page's text ends
// in the HTTP client's code for the failure; "重试" fetches the page once the server is well
// again; the program goes on answering taps and exits normally. A fault on a start-up request
// (the version check, the ticker, the server list) leaves the home screen coming up as usual.
//
// The program's own time-outs (the wait strip's and the client's 30 s) read the device clock, so
// a server that never answers, or answers a byte at a time, costs one "advance" per attempt and
// no real waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/fixture.h"

namespace {

using namespace e2e;

// Whether the server has answered the page again without a fault: the retry has gone out. The
// script waits for this before it settles (on a loaded machine the retry's request has once not
// reached the server by the time "idle" found the phone idle).
bool Retried(const std::vector<LoggedRequest>& requests) {
  for (const LoggedRequest& r : requests)
    if (r.target.rfind("/K9/DefaultPage", 0) == 0 && r.fault.empty()) return true;
  return false;
}

struct ServerFault {
  const char* name;
  const char* fault;  // as servers.ini writes it
  bool timesOut;      // the attempt ends by the 30 s give-up (device clock)
  const char* code;   // the client's error text at the end of the error page
};

// Codes: "1-%d" a failed send with the system error, "3" the 30 s read limit; a read that fails
// (a body cut short, broken framing, too long) sets none, so the page shows the earlier code,
// none in a fresh run. A request that never answers ends when the next attempt's request takes
// the connection over: "1-12017" (cancelled).
const ServerFault kFaults[] = {
    {"NeverAnswers", "hang", true, "1-12017"},
    {"ResetsTheConnection", "reset", false, "1-12031"},
    {"JunkInsteadOfHttp", "junk", false, "1-12152"},
    {"TenMegabytes", "oversize 10485760", false, ""},
    {"LengthLongerThanTheBodyThenClose", "cut", false, ""},
    {"BrokenChunkedBody", "badchunk", false, ""},
    {"HeaderBlockOf70K", "bighead 71680", false, "1-12152"},
    {"SlowByteByByte", "slow 100 1", true, "3"},
};

std::string FaultName(const ::testing::TestParamInfo<ServerFault>& info) { return info.param.name; }

constexpr const char* kErrorTextEnd = "请打开菜单项[网络连接设置指导]查看具体原因和解决途径。-";

// Attempt `index` (from 0) of a page request that ends by the strip's 30 s give-up: the strip is
// up and its request at the server, then the device clock moves past it.
std::string TimedOutAttempt(const char* page, size_t index) {
  return "wait-window CHttpWaitForm 10000\n" + DeviceTest::AwaitRequests(page, index + 1) + DeviceTest::IdleUi() +
         "advance 30100\n";
}

// ---- A page request ---------------------------------------------------------------------------

class PageFault : public DeviceTest, public ::testing::WithParamInterface<ServerFault> {};

TEST_P(PageFault, EndsInTheErrorPageAfterFiveAttemptsAndRetryWorks) {
  const ServerFault& f = GetParam();
  const Screen s = kQvga;
  SetFault(kServer1, "DefaultPage", f.fault);
  SetFault(kServer2, "DefaultPage", f.fault);
  std::string attempts;
  for (size_t i = 0; i < 5; ++i) attempts += f.timesOut ? TimedOutAttempt("DefaultPage", i) : "";
  const fs::path error = ScreenFile(std::string(f.name) + "-error-page");
  const fs::path retried = ScreenFile(std::string(f.name) + "-after-retry");
  // The server is well again once the error page is up.
  bool healed = false;
  const HostRun run = Run(UpToTheHomeScreen() + Tap(HomeIcon(1, s)) + attempts +
                              "wait-window CCustomForm 30000\n" + IdleUi() + Await([&] { return healed; }) +
                              "windows\nshot " + error.string() + "\n" +
                              Tap(BarButton(0, s)) + Await([&] { return Retried(Server().Requests()); }) +
                              "idle 10000\nwindows\nshot " + retried.string() +
                              "\nquit\n",
                          s, [&] {
                            if (healed || Count(LinesSoFar(), "modal-begin CCustomForm") == 0) return;
                            Server().SetFault(kServer1, "DefaultPage", Fault{});
                            Server().SetFault(kServer2, "DefaultPage", Fault{});
                            healed = true;
                          });
  EXPECT_EQ(run.status, 0) << run.Log();
  EXPECT_TRUE(run.Has("exit 0")) << run.Log();

  // Five attempts, alternating between the servers, each met by the fault (a send that failed
  // is sent once more within its attempt); then the retry.
  const std::vector<LoggedRequest> asked = run.PageRequests("DefaultPage");
  std::string seen;
  for (const LoggedRequest& r : asked) seen += r.server + " " + r.target + " " + r.fault + "\n";
  std::vector<std::string> faultedServers;
  size_t faulted = 0;
  for (; faulted < asked.size() && asked[faulted].fault == f.fault; ++faulted)
    if (faultedServers.empty() || faultedServers.back() != asked[faulted].server)
      faultedServers.push_back(asked[faulted].server);
  EXPECT_EQ(faultedServers, std::vector<std::string>({kServer1, kServer2, kServer1, kServer2, kServer1})) << seen;
  EXPECT_GE(faulted, 5u) << seen;
  EXPECT_LE(faulted, 10u) << seen;
  // The retry asks for the same page again. (After the second server failed, the worker first
  // fetches the server list; the strip of that attempt no longer matches the current server and
  // the page manager makes one more attempt.)
  ASSERT_GT(asked.size(), faulted) << seen << run.Log();
  for (size_t i = faulted; i < asked.size(); ++i) {
    EXPECT_EQ(asked[i].target, asked[0].target) << i;
    EXPECT_TRUE(asked[i].fault.empty()) << i;
  }
  EXPECT_EQ(asked.back().status, 200) << seen;
  const std::vector<std::string> untilError(run.lines.begin(),
                                            std::find(run.lines.begin(), run.lines.end(), "modal-begin CCustomForm"));
  EXPECT_EQ(Count(untilError, "modal-begin CHttpWaitForm"), 5) << run.Log();
  EXPECT_EQ(Count(run.lines, "modal-begin CHttpWaitForm"), 5 + static_cast<int>(asked.size() - faulted));

  // The error page, its text ending in the client's code.
  const std::vector<std::string> texts = WindowTexts(run.lines, "id=6500");
  ASSERT_FALSE(texts.empty()) << run.Log();
  EXPECT_EQ(texts[0].substr(texts[0].size() - std::min(texts[0].size(), std::string(kErrorTextEnd).size() +
                                                                         std::string(f.code).size())),
            kErrorTextEnd + std::string(f.code));
  // "重试" led to the list page: a second form, showing the list.
  EXPECT_EQ(Count(run.lines, "modal-begin CCustomForm"), 2);
  EXPECT_TRUE(InOrder(run.lines, {"modal-begin CCustomForm", "modal-end CCustomForm IDCANCEL", "modal-begin CCustomForm",
                                  "modal-end CCustomForm IDCANCEL", "modal-end CQuillaMainDialog IDCANCEL", "exit 0"}));
  EXPECT_EQ(Listed(run.lines, " id=5500").size(), 1u) << run.Log();  // the list, in the second listing only

  Picture p;
  ASSERT_TRUE(ReadPng(error, &p));
  EXPECT_GT(p.Lit(0, 30, s.width, 120), 100);  // the error text
  ASSERT_TRUE(ReadPng(retried, &p));
  EXPECT_GT(p.Lit(0, 30, s.width, 120), s.width * 80);  // the list's rows
  // The faults cost device time, not real time.
  EXPECT_LT(run.seconds, 60) << run.Log();
}

INSTANTIATE_TEST_SUITE_P(Faults, PageFault, ::testing::ValuesIn(kFaults), FaultName);

// ---- The start-up requests --------------------------------------------------------------------

enum class StartRequest { VersionCheck, Ticker, ServerList };

struct StartCase {
  StartRequest request;
  ServerFault fault;
};

std::string CaseName(const StartCase& c) {
  const char* request = c.request == StartRequest::VersionCheck ? "VersionCheck"
                        : c.request == StartRequest::Ticker     ? "Ticker"
                                                                : "ServerList";
  return std::string(request) + c.fault.name;
}

std::string StartName(const ::testing::TestParamInfo<StartCase>& info) { return CaseName(info.param); }

std::vector<StartCase> StartCases() {
  std::vector<StartCase> cases;
  for (StartRequest r : {StartRequest::VersionCheck, StartRequest::Ticker, StartRequest::ServerList})
    for (const ServerFault& f : kFaults) cases.push_back({r, f});
  return cases;
}

class StartUpFault : public DeviceTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUpFault, TheHomeScreenStillComesUp) {
  const StartCase& c = GetParam();
  const Screen s = kQvga;
  if (c.request == StartRequest::ServerList) {
    // A phone whose last session failed over to the second server asks the distribution
    // server for the list at its next start.
    KeepRoot(true);
    SetFault(kServer1, "DefaultPage", "down");
    SetFault(kServer2, "DefaultPage", "down");
    const HostRun before = Run(UpToTheHomeScreen() + Tap(HomeIcon(1, s)) + WaitForPage(30000) + "quit\n", s);
    ASSERT_EQ(before.status, 0) << before.Log();
    SetFault(kServer1, "DefaultPage", "");
    SetFault(kServer2, "DefaultPage", "");
    SetFault(kDistributor, "", c.fault.fault);
  } else {
    const char* code = c.request == StartRequest::VersionCheck ? "CheckVersion" : "RollInfo";
    SetFault(kServer1, code, c.fault.fault);
    SetFault(kServer2, code, c.fault.fault);
  }
  const fs::path home = ScreenFile(CaseName(c) + "-home");
  const fs::path list = ScreenFile(CaseName(c) + "-list");
  // Up to the home screen without waiting for the network, then, once the start-up request is at
  // the server, the road to the list page and back: the program answers taps whatever that
  // request is doing.
  const size_t seenBefore = Server().Requests().size();
  const std::string code = c.request == StartRequest::VersionCheck ? "CheckVersion" : "RollInfo";
  auto atTheServer = [&] {
    const std::vector<LoggedRequest> all = Server().Requests();
    for (size_t i = seenBefore; i < all.size(); ++i) {
      const bool theRequest = c.request == StartRequest::ServerList ? all[i].server == kDistributor
                                                                    : all[i].target.rfind("/K9/" + code, 0) == 0;
      if (theRequest) return true;
    }
    return false;
  };
  const HostRun run = Run(UpToTheHomeScreenWhileBusy() + Await(atTheServer) + "shot " + home.string() + "\n" + Tap(HomeIcon(1, s)) +
                              "wait-window CCustomForm 20000\n" + IdleUi() + "shot " + list.string() + "\n" +
                              Tap(Back(s)) + IdleUi() + "windows\nquit\n",
                          s);
  EXPECT_EQ(run.status, 0) << run.Log();
  EXPECT_TRUE(InOrder(run.lines, {"window-shown CStartUpDlg \"\"", "modal-begin CQuillaMainDialog",
                                  "window-destroyed CStartUpDlg", "modal-begin CCustomForm",
                                  "modal-end CCustomForm IDCANCEL", "modal-end CQuillaMainDialog IDCANCEL", "exit 0"}))
      << run.Log();
  EXPECT_TRUE(Visible(run.lines, "CQuillaMainDialog")) << run.Log();

  // The start-up request met its fault.
  const std::vector<LoggedRequest> faulted =
      c.request == StartRequest::ServerList ? run.ServerRequests(kDistributor)
                                            : run.PageRequests(c.request == StartRequest::VersionCheck ? "CheckVersion"
                                                                                                       : "RollInfo");
  ASSERT_FALSE(faulted.empty()) << run.Log();
  EXPECT_EQ(faulted[0].fault, c.fault.fault);
  // The page of the home icon came from the server, once.
  const std::vector<LoggedRequest> pages = run.PageRequests("DefaultPage");
  ASSERT_EQ(pages.size(), 1u) << run.Log();
  EXPECT_EQ(pages[0].status, 200);

  Picture p;
  ASSERT_TRUE(ReadPng(home, &p));
  EXPECT_EQ(p.Pixel(3, s.height / 2), 0u);     // black between the icons: no splash
  EXPECT_NE(p.Pixel(s.width * 3 / 4, 2), 0u);  // the title bar
  ASSERT_TRUE(ReadPng(list, &p));
  EXPECT_GT(p.Lit(0, 30, s.width, 120), s.width * 80);  // the list's rows
  EXPECT_LT(run.seconds, 60) << run.Log();
}

INSTANTIATE_TEST_SUITE_P(Faults, StartUpFault, ::testing::ValuesIn(StartCases()), StartName);

}  // namespace
