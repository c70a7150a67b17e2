// The download queue and its worker against an in-process page server: what is served in which
// order, cancellation by a new foreground request, duplicates, windows that go away, the queue
// lock's bounded wait, and stopping while the server hangs.
#include "core/download_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/globals.h"
#include "core/http_client.h"
#include "core/variable_store.h"
#include "platform/net/wininet.h"
#include "platform/win/host.h"
#include "platform/win/win.h"
#include "tools/pageserver/page_server.h"

namespace {

using quilla::pageserver::Fault;
using quilla::pageserver::PageServer;
using Clock = std::chrono::steady_clock;

const char kPages[] = "127.3.0.5:8080";
const char kDistributor[] = "127.3.0.1:8080";

Fault MakeFault(const std::string& text) {
  Fault f;
  EXPECT_TRUE(Fault::Parse(text, &f)) << text;
  return f;
}

long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A window that counts the WM_DOWNLOAD_DONE it is sent and collects its answer then.
class Receiver : public CWnd {
 public:
  BOOL CreateHidden() { return CreateEx(0, u"", u"receiver", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_DOWNLOAD_DONE) {
      ++done;
      EXPECT_EQ(wParam, 0u);
      EXPECT_EQ(lParam, 0);
      if (collect) bodies.emplace_back(GetDownloadResult(m_hWnd, collect).GetString());
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  int done = 0;
  CString collect;  // the URL collected on WM_DOWNLOAD_DONE (none when empty)
  std::vector<std::string> bodies;
};

class DownloadQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quilla::win::ResetForTests();
    quilla::win::InitScreen(240, 320);
    quilla::win::BindUiThread();
    server_.AddServer(kPages, "pages");
    for (const char* code : {"P1", "P2", "P3", "P4", "P5", "HOME", "SLOW", "HANG"})
      server_.SetPage(kPages, code, std::string("page ") + code);
    server_.SetFault(kPages, "SLOW", MakeFault("slow 100 2"));  // 9 bytes: about half a second
    server_.SetFault(kPages, "HANG", MakeFault("hang"));
    std::string error;
    ASSERT_TRUE(server_.StartOnFreeAddress(8080, &error)) << error;
    g_wapProxy = CUtf8String(server_.Address().c_str());
    ClearVariables();
    SetVar("_GetServersOK", "true");  // the server list is known
    SetHttpConnectionHooks({});
    // Long enough that only a cancel ends a hanging exchange within a test.
    quilla::net::SetTimeouts(20000, 20000, 20000);
    g_httpClient.Reset();
  }
  void TearDown() override {
    StopDownloadThread();
    ClearVariables();
    quilla::net::ResetSettings();
    quilla::win::ResetForTests();
  }

  static CString Url(const char* code) { return CUtf8String((std::string("http://") + kPages + "/K9/" + code).c_str()).ToWide(); }
  static std::string Body(const CUtf8String& s) { return std::string(s.GetString()); }

  // Runs the UI queue until the condition holds; false after timeoutMs.
  static bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    const auto start = Clock::now();
    for (;;) {
      quilla::win::PumpPending();
      if (condition()) return true;
      if (MsSince(start) > timeoutMs) return false;
      Sleep(5);
    }
  }
  // Runs the UI queue for a while (to see that nothing more comes).
  static void PumpFor(int ms) { PumpUntil([] { return false; }, ms); }

  // The page codes the server was asked for, in order.
  std::vector<std::string> Served() const {
    std::vector<std::string> codes;
    for (const auto& r : server_.Requests()) codes.push_back(r.target.substr(4));
    return codes;
  }
  int QueuedCount() {
    std::lock_guard<std::mutex> lock(g_downloadBusy);
    return g_downloadRequests.GetCount();
  }

  PageServer server_{""};
};

TEST_F(DownloadQueueTest, ForegroundNewestFirstThenBackgroundEachToItsWindow) {
  Receiver a, b;
  ASSERT_TRUE(a.CreateHidden());
  ASSERT_TRUE(b.CreateHidden());
  struct Queued {
    Receiver* window;
    const char* code;
    int kind;
  };
  // Queued while the worker is not running, so that it finds the whole burst.
  const Queued burst[] = {
      {&a, "P1", DOWNLOAD_BACKGROUND}, {&b, "P2", DOWNLOAD_BACKGROUND}, {&a, "P3", DOWNLOAD_FOREGROUND},
      {&b, "P4", DOWNLOAD_BACKGROUND}, {&b, "P5", DOWNLOAD_FOREGROUND},
  };
  for (const Queued& q : burst) EXPECT_TRUE(QueueDownload(*q.window, Url(q.code), q.kind)) << q.code;
  ASSERT_TRUE(StartDownloadThread());
  ASSERT_TRUE(PumpUntil([&] { return a.done + b.done == 5; }));
  EXPECT_EQ(Served(), (std::vector<std::string>{"P5", "P3", "P4", "P2", "P1"}));
  EXPECT_EQ(a.done, 2);
  EXPECT_EQ(b.done, 3);
  for (const Queued& q : burst) {
    SCOPED_TRACE(q.code);
    Receiver* other = q.window == &a ? &b : &a;
    // Only the window that asked gets the answer.
    EXPECT_EQ(Body(GetDownloadResult(*other, Url(q.code))), "");
    EXPECT_EQ(Body(GetDownloadResult(*q.window, Url(q.code))), std::string("page ") + q.code);
  }
  // Taken requests go with the next purge.
  EXPECT_TRUE(QueueDownload(a, Url("HOME"), DOWNLOAD_BACKGROUND));
  EXPECT_EQ(QueuedCount(), 1);
}

TEST_F(DownloadQueueTest, FailedExchangeStillCompletesWithAnEmptyBody) {
  struct Case {
    const char* name;
    const char* fault;
    const char* body;
  };
  const Case cases[] = {
      {"answer", "", "page HOME"},
      {"status 404", "status 404", ""},
      {"server down", "down", ""},
      {"cut short", "cut", ""},
  };
  ASSERT_TRUE(StartDownloadThread());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.SetFault(kPages, "HOME", MakeFault(c.fault));
    Receiver w;
    ASSERT_TRUE(w.CreateHidden());
    w.collect = Url("HOME");
    ASSERT_TRUE(QueueDownload(w, Url("HOME"), DOWNLOAD_FOREGROUND));
    ASSERT_TRUE(PumpUntil([&] { return w.done == 1; }));
    EXPECT_EQ(w.bodies, std::vector<std::string>{c.body});
    w.DestroyWindow();
  }
}

// A background exchange in progress: a new foreground request cancels it (it completes with an
// empty body) and is served next; a new background request waits its turn.
TEST_F(DownloadQueueTest, NewForegroundRequestCancelsTheExchangeInProgress) {
  struct Case {
    const char* name;
    const char* running;  // the page of the exchange in progress
    int newKind;
    const char* runningBody;
  };
  const Case cases[] = {
      {"foreground cancels a hanging exchange", "HANG", DOWNLOAD_FOREGROUND, ""},
      {"foreground cancels a slow exchange", "SLOW", DOWNLOAD_FOREGROUND, ""},
      {"background waits", "SLOW", DOWNLOAD_BACKGROUND, "page SLOW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.ClearRequests();
    Receiver running, fresh;
    ASSERT_TRUE(running.CreateHidden());
    ASSERT_TRUE(fresh.CreateHidden());
    running.collect = Url(c.running);
    fresh.collect = Url("HOME");
    // Three background requests; the newest is in progress.
    ASSERT_TRUE(QueueDownload(running, Url("P1"), DOWNLOAD_BACKGROUND));
    ASSERT_TRUE(QueueDownload(running, Url("P2"), DOWNLOAD_BACKGROUND));
    ASSERT_TRUE(QueueDownload(running, running.collect, DOWNLOAD_BACKGROUND));
    ASSERT_TRUE(StartDownloadThread());
    ASSERT_TRUE(PumpUntil([&] { return !Served().empty() && g_httpClient.IsBusy(); }));
    ASSERT_EQ(Served()[0], c.running);
    const auto start = Clock::now();
    ASSERT_TRUE(QueueDownload(fresh, fresh.collect, c.newKind));
    ASSERT_TRUE(PumpUntil([&] { return running.done >= 1; }));
    EXPECT_LT(MsSince(start), 2000);
    ASSERT_FALSE(running.bodies.empty());
    EXPECT_EQ(running.bodies[0], c.runningBody);
    ASSERT_TRUE(PumpUntil([&] { return fresh.done == 1; }));
    EXPECT_EQ(fresh.bodies, std::vector<std::string>{"page HOME"});
    const auto served = Served();
    ASSERT_GE(served.size(), 2u);
    // A foreground request comes before the older background ones, and a background one is the
    // newest, so it comes next either way.
    EXPECT_EQ(served[1], "HOME");
    ASSERT_TRUE(PumpUntil([&] { return running.done == 3; }));
    StopDownloadThread();
    running.DestroyWindow();
    fresh.DestroyWindow();
  }
}

TEST_F(DownloadQueueTest, OneExchangePerWindowAndUrlUntilCollected) {
  Receiver w, other;
  ASSERT_TRUE(w.CreateHidden());
  ASSERT_TRUE(other.CreateHidden());
  const CString url = Url("P1");
  // Twice before the answer: one exchange, one message. Another window asking the same URL
  // has a request of its own.
  EXPECT_TRUE(QueueDownload(w, url, DOWNLOAD_BACKGROUND));
  EXPECT_TRUE(QueueDownload(w, url, DOWNLOAD_FOREGROUND));
  EXPECT_TRUE(QueueDownload(other, url, DOWNLOAD_BACKGROUND));
  EXPECT_EQ(QueuedCount(), 2);
  ASSERT_TRUE(StartDownloadThread());
  ASSERT_TRUE(PumpUntil([&] { return w.done == 1 && other.done == 1; }));
  PumpFor(150);
  EXPECT_EQ(w.done, 1);
  EXPECT_EQ(server_.Requests().size(), 2u);

  // Done but not collected: the message again, no new exchange.
  EXPECT_TRUE(QueueDownload(w, url, DOWNLOAD_BACKGROUND));
  ASSERT_TRUE(PumpUntil([&] { return w.done == 2; }));
  PumpFor(150);
  EXPECT_EQ(server_.Requests().size(), 2u);

  // Collected: asking again is a new exchange.
  EXPECT_EQ(Body(GetDownloadResult(w, url)), "page P1");
  EXPECT_TRUE(QueueDownload(w, url, DOWNLOAD_BACKGROUND));
  ASSERT_TRUE(PumpUntil([&] { return w.done == 3; }));
  EXPECT_EQ(server_.Requests().size(), 3u);
  EXPECT_EQ(Body(GetDownloadResult(w, url)), "page P1");
  // URLs compare exactly.
  EXPECT_TRUE(QueueDownload(w, Url("p1"), DOWNLOAD_BACKGROUND));
  ASSERT_TRUE(PumpUntil([&] { return w.done == 4; }));
  EXPECT_EQ(server_.Requests().size(), 4u);
}

TEST_F(DownloadQueueTest, UnknownKindsAreRefused) {
  Receiver w;
  ASSERT_TRUE(w.CreateHidden());
  for (int kind : {2, -1, 100}) {
    SCOPED_TRACE(kind);
    EXPECT_FALSE(QueueDownload(w, Url("P1"), kind));
    EXPECT_EQ(QueuedCount(), 0);
  }
  EXPECT_EQ(Body(GetDownloadResult(w, Url("P1"))), "");
  ASSERT_TRUE(StartDownloadThread());
  PumpFor(150);
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_EQ(w.done, 0);
}

TEST_F(DownloadQueueTest, DestroyedWindowIsNeverServed) {
  {
    Receiver dead, alive;
    ASSERT_TRUE(dead.CreateHidden());
    ASSERT_TRUE(alive.CreateHidden());
    EXPECT_TRUE(QueueDownload(dead, Url("P1"), DOWNLOAD_FOREGROUND));
    EXPECT_TRUE(QueueDownload(alive, Url("P2"), DOWNLOAD_BACKGROUND));
    dead.DestroyWindow();
    ASSERT_TRUE(StartDownloadThread());
    ASSERT_TRUE(PumpUntil([&] { return alive.done == 1; }));
    PumpFor(150);
    EXPECT_EQ(dead.done, 0);
    EXPECT_EQ(Served(), std::vector<std::string>{"P2"});
    // Its request went with the purge.
    EXPECT_EQ(QueuedCount(), 1);
  }
}

// The window closes while its request is in service: the request stays until the exchange
// ends (the purge of a new request leaves it alone), then nothing is posted and it is purged.
TEST_F(DownloadQueueTest, RequestInServiceOutlivesItsWindow) {
  Receiver closing, next;
  ASSERT_TRUE(closing.CreateHidden());
  ASSERT_TRUE(next.CreateHidden());
  ASSERT_TRUE(StartDownloadThread());
  ASSERT_TRUE(QueueDownload(closing, Url("SLOW"), DOWNLOAD_BACKGROUND));
  ASSERT_TRUE(PumpUntil([&] { return g_httpClient.IsBusy(); }));
  closing.DestroyWindow();
  ASSERT_TRUE(QueueDownload(next, Url("P1"), DOWNLOAD_BACKGROUND));
  EXPECT_EQ(QueuedCount(), 2);
  ASSERT_TRUE(PumpUntil([&] { return next.done == 1; }));
  EXPECT_EQ(closing.done, 0);
  EXPECT_EQ(Served(), (std::vector<std::string>{"SLOW", "P1"}));
  EXPECT_EQ(Body(GetDownloadResult(next, Url("P1"))), "page P1");
  ASSERT_TRUE(QueueDownload(next, Url("P2"), DOWNLOAD_BACKGROUND));
  EXPECT_EQ(QueuedCount(), 1);
}

TEST_F(DownloadQueueTest, QueueLockIsWaitedForAtMostTenTimesTwentyMs) {
  struct Case {
    int holdMs;
    BOOL queued;
  };
  const Case cases[] = {{60, TRUE}, {400, FALSE}};
  Receiver w;
  ASSERT_TRUE(w.CreateHidden());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holdMs);
    std::atomic<bool> held{false};
    std::thread holder([&] {
      std::lock_guard<std::mutex> lock(g_downloadBusy);
      held = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(c.holdMs));
    });
    while (!held) std::this_thread::yield();
    const auto start = Clock::now();
    EXPECT_EQ(QueueDownload(w, Url("P1"), DOWNLOAD_FOREGROUND), c.queued);
    const long long waited = MsSince(start);
    holder.join();
    if (c.queued) {
      EXPECT_EQ(QueuedCount(), 1);
    } else {
      EXPECT_GE(waited, 200);
      EXPECT_LT(waited, c.holdMs);
      EXPECT_EQ(QueuedCount(), 0);
    }
    StopDownloadThread();  // empties the queue
  }
}

// Stopping while the server hangs ends well within 5 s, whether the worker is in a page exchange
// or in the server-list question (which resets the client, and with it the first cancel).
TEST_F(DownloadQueueTest, StopEndsAHangingExchangeWithinFiveSeconds) {
  struct Case {
    const char* name;
    bool askServers;
  };
  const Case cases[] = {{"page exchange", false}, {"server-list question", true}};
  g_defaultDistributor1 = CUtf8String((std::string(kDistributor) + "/DB").c_str());
  g_defaultDistributor2 = g_defaultDistributor1;
  server_.AddServer(kDistributor, "distributor", {{"result", "0"}, {"server1", kPages}, {"fault", "hang"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.ClearRequests();
    if (c.askServers) SetVar("_GetServersOK", "");
    Receiver w;
    ASSERT_TRUE(w.CreateHidden());
    w.collect = Url("HANG");
    ASSERT_TRUE(StartDownloadThread());
    ASSERT_TRUE(QueueDownload(w, w.collect, DOWNLOAD_FOREGROUND));
    ASSERT_TRUE(PumpUntil([&] { return !server_.Requests().empty() && g_httpClient.IsBusy(); }));
    EXPECT_EQ(server_.Requests()[0].server, c.askServers ? kDistributor : kPages);
    const auto start = Clock::now();
    EXPECT_TRUE(StopDownloadThread());
    EXPECT_LT(MsSince(start), 5000);
    EXPECT_FALSE(g_downloadThread.joinable());
    EXPECT_FALSE(g_httpClient.IsBusy());
    EXPECT_EQ(QueuedCount(), 0);
    // The request was emptied with the queue: nothing to collect.
    PumpFor(50);
    EXPECT_EQ(Body(GetDownloadResult(w, w.collect)), "");
    w.DestroyWindow();
  }
}

TEST_F(DownloadQueueTest, WorkerCanBeStartedAgainAfterAStop) {
  Receiver w;
  ASSERT_TRUE(w.CreateHidden());
  w.collect = Url("P1");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(StartDownloadThread());
    ASSERT_TRUE(StartDownloadThread());  // one worker only
    ASSERT_TRUE(QueueDownload(w, w.collect, DOWNLOAD_FOREGROUND));
    ASSERT_TRUE(PumpUntil([&] { return w.done == round + 1; }));
    EXPECT_TRUE(StopDownloadThread());
    EXPECT_FALSE(g_downloadThread.joinable());
  }
  EXPECT_EQ(w.bodies, (std::vector<std::string>{"page P1", "page P1", "page P1"}));
  EXPECT_EQ(server_.Requests().size(), 3u);
  // Stopping a stopped worker only empties the queue.
  ASSERT_TRUE(QueueDownload(w, w.collect, DOWNLOAD_FOREGROUND));
  EXPECT_TRUE(StopDownloadThread());
  EXPECT_EQ(QueuedCount(), 0);
}

}  // namespace

namespace {

// A request the worker has not answered yet keeps the device from counting as idle, so that a
// script's "idle" waits for it; the count returns to zero when it is answered or dropped.
TEST_F(DownloadQueueTest, WaitingRequestsCountAsWorkInProgress) {
  Receiver a;
  ASSERT_TRUE(a.CreateHidden());
  ASSERT_TRUE(StartDownloadThread());
  const int before = quilla::win::OpenRequestCount().load();
  ASSERT_TRUE(QueueDownload(a.m_hWnd, Url("HANG"), DOWNLOAD_FOREGROUND));
  EXPECT_GT(quilla::win::OpenRequestCount().load(), before);
  StopDownloadThread();
  EXPECT_EQ(quilla::win::OpenRequestCount().load(), before);

  ASSERT_TRUE(StartDownloadThread());
  a.collect = Url("P1");
  ASSERT_TRUE(QueueDownload(a.m_hWnd, Url("P1"), DOWNLOAD_FOREGROUND));
  ASSERT_TRUE(PumpUntil([&] { return a.done == 1; }));
  EXPECT_TRUE(PumpUntil([&] { return quilla::win::OpenRequestCount().load() == before; }));

  // Queued while no worker runs, nothing is waited for; once a worker starts, the request counts
  // at once (not from the worker's first pass over the queue).
  StopDownloadThread();
  ASSERT_TRUE(QueueDownload(a.m_hWnd, Url("HANG"), DOWNLOAD_FOREGROUND));
  EXPECT_EQ(quilla::win::OpenRequestCount().load(), before);
  ASSERT_TRUE(StartDownloadThread());
  EXPECT_GT(quilla::win::OpenRequestCount().load(), before);
  StopDownloadThread();
  EXPECT_EQ(quilla::win::OpenRequestCount().load(), before);
}

}  // namespace
