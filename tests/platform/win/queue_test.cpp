// The queue: order, PeekMessage filters, posting from another thread, handles, timers, clock.
#include <set>
#include <thread>

#include "tests/platform/win/win_fixture.h"

namespace wintest {
namespace {

using QueueTest = WinTest;

TEST_F(QueueTest, PostedThenInputThenPaintThenTimer) {
  std::vector<Seen> log;
  Probe w(&log);
  ASSERT_TRUE(w.CreatePopup(0, 0, 240, 320));
  DrainMessages();
  // Queued in the reverse of the order they come out.
  w.SetTimer(7, 100);
  quilla::win::SetVirtualClockForTests(100);
  w.Invalidate();
  quilla::win::InjectPenDown(5, 5);
  quilla::win::InjectPenUp(5, 5);
  w.PostMessage(WM_USER + 1);
  w.PostMessage(WM_USER + 2);
  EXPECT_EQ(DrainMessages(), (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_PAINT,
                                                 WM_TIMER}));
}

TEST_F(QueueTest, OneTimerMessagePendingHoweverLate) {
  Probe w;
  ASSERT_TRUE(w.CreatePopup(0, 0, 10, 10));
  DrainMessages();
  w.SetTimer(1, 100);
  quilla::win::SetVirtualClockForTests(1000);  // ten periods late
  EXPECT_EQ(DrainMessages(), std::vector<UINT>{WM_TIMER});
  quilla::win::SetVirtualClockForTests(1099);
  EXPECT_TRUE(DrainMessages().empty());
  quilla::win::SetVirtualClockForTests(1100);
  EXPECT_EQ(DrainMessages(), std::vector<UINT>{WM_TIMER});
}

TEST_F(QueueTest, PeekMessageFiltersByWindowAndRange) {
  Probe a, b;
  ASSERT_TRUE(a.CreatePopup(0, 0, 100, 100));
  ASSERT_TRUE(b.CreatePopup(100, 100, 100, 100));
  DrainMessages();
  for (int i = 0; i < 3; ++i) a.PostMessage(1324, static_cast<WPARAM>(i));
  b.PostMessage(1324);
  a.PostMessage(WM_KEYDOWN, VK_LEFT);
  a.PostMessage(1325);

  MSG m;
  EXPECT_TRUE(PeekMessage(&m, a.m_hWnd, 1324, 1324, PM_NOREMOVE));  // looks without taking
  int coalesced = 0;
  while (PeekMessage(&m, a.m_hWnd, 1324, 1324, PM_REMOVE)) {
    EXPECT_EQ(m.hwnd, a.m_hWnd);
    EXPECT_EQ(m.wParam, static_cast<WPARAM>(coalesced));
    ++coalesced;
  }
  EXPECT_EQ(coalesced, 3);
  EXPECT_TRUE(PeekMessage(&m, a.m_hWnd, 0x100, 0x108, PM_REMOVE));
  EXPECT_EQ(m.message, WM_KEYDOWN);
  EXPECT_FALSE(PeekMessage(&m, a.m_hWnd, 0x100, 0x108, PM_REMOVE));
  // What the filters left is still there, in order.
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, b.m_hWnd);
  EXPECT_EQ(m.message, 1324u);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, 1325u);
}

TEST_F(QueueTest, PeekMessageFlushesOneWindowsTaps) {
  Probe form, other;
  ASSERT_TRUE(form.CreatePopup(0, 0, 120, 320));
  ASSERT_TRUE(other.CreatePopup(120, 0, 120, 320));
  DrainMessages();
  quilla::win::InjectPenDown(10, 10);
  quilla::win::InjectPenDown(130, 10);
  quilla::win::InjectPenUp(10, 10);
  MSG m;
  int flushed = 0;
  while (PeekMessage(&m, form.m_hWnd, WM_LBUTTONDOWN, WM_LBUTTONUP, PM_REMOVE)) ++flushed;
  EXPECT_EQ(flushed, 2);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, other.m_hWnd);
  EXPECT_EQ(m.message, WM_LBUTTONDOWN);
}

TEST_F(QueueTest, PostMessageFromAnotherThreadLosesNothing) {
  constexpr int kCount = 100000;
  std::vector<WPARAM> got;
  got.reserve(kCount);
  class Sink : public CWnd {
   public:
    std::vector<WPARAM>* got = nullptr;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_USER + 9) got->push_back(wParam);
      return CWnd::WindowProc(message, wParam, lParam);
    }
  } sink;
  sink.got = &got;
  ASSERT_TRUE(sink.CreateEx(0, u"", u"sink", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0));
  HWND target = sink.m_hWnd;
  std::atomic<int> windowSeen{0};
  std::thread worker([&] {
    for (int i = 0; i < kCount; ++i) {
      if (IsWindow(target)) windowSeen.fetch_add(1);
      ASSERT_TRUE(PostMessage(target, WM_USER + 9, static_cast<WPARAM>(i), 0));
    }
  });
  MSG m;
  while (static_cast<int>(got.size()) < kCount && GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
  worker.join();
  ASSERT_EQ(static_cast<int>(got.size()), kCount);
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(got[static_cast<size_t>(i)], static_cast<WPARAM>(i));
  EXPECT_EQ(windowSeen.load(), kCount);
}

TEST_F(QueueTest, HandlesAreNeverReusedAndDieWithTheirWindow) {
  std::set<HWND> handles;
  std::vector<Seen> log;
  for (int i = 0; i < 500; ++i) {
    Probe w(&log);
    ASSERT_TRUE(w.CreatePopup(0, 0, 10, 10));
    HWND h = w.m_hWnd;
    EXPECT_TRUE(handles.insert(h).second);
    EXPECT_TRUE(IsWindow(h));
    w.PostMessage(WM_USER + 3);
    w.DestroyWindow();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(w.m_hWnd, nullptr);
    EXPECT_FALSE(PostMessage(h, WM_USER + 4, 0, 0));
  }
  quilla::win::ResetForTests();
  Probe after;
  ASSERT_TRUE(after.CreatePopup(0, 0, 10, 10));
  EXPECT_EQ(handles.count(after.m_hWnd), 0u);
  DrainMessages();
  EXPECT_EQ(Count(log, WM_USER + 3), 0);  // posted before the destroy: dropped
  EXPECT_EQ(Count(log, WM_USER + 4), 0);
}

TEST_F(QueueTest, DestroyWindowDestroysChildrenAndKillsTimers) {
  std::vector<Seen> log;
  Probe parent(&log), child(&log), owned(&log);
  ASSERT_TRUE(parent.CreatePopup(0, 0, 100, 100));
  ASSERT_TRUE(child.CreateChild(&parent, 0, 0, 10, 10, 1));
  ASSERT_TRUE(owned.CreatePopup(0, 0, 20, 20, &parent));
  child.SetTimer(1, 100);
  parent.SetTimer(2, 100);
  HWND ph = parent.m_hWnd, ch = child.m_hWnd;
  parent.DestroyWindow();
  EXPECT_FALSE(IsWindow(ch));
  EXPECT_EQ(owned.m_hWnd, nullptr);
  std::vector<UINT> destroys;
  std::vector<HWND> who;
  for (const Seen& s : log)
    if (s.message == WM_DESTROY) who.push_back(s.hwnd);
  ASSERT_EQ(who.size(), 3u);
  EXPECT_EQ(who[1], ph);  // the owned popup went first, then parent before child
  EXPECT_EQ(who[2], ch);
  quilla::win::SetVirtualClockForTests(1000);
  log.clear();
  DrainMessages();
  EXPECT_EQ(Count(log, WM_TIMER), 0);
}

TEST_F(QueueTest, TimerFiresTenTimesInOneSecondOfAdvance) {
  std::vector<Seen> log;
  Probe w(&log);
  ASSERT_TRUE(w.CreatePopup(0, 0, 10, 10));
  w.SetTimer(5, 100);
  ASSERT_TRUE(quilla::win::AdvanceClock(1000));
  EXPECT_EQ(Count(log, WM_TIMER), 10);
  // Re-arming replaces the period.
  w.SetTimer(5, 500);
  log.clear();
  ASSERT_TRUE(quilla::win::AdvanceClock(1000));
  EXPECT_EQ(Count(log, WM_TIMER), 2);
  w.KillTimer(5);
  log.clear();
  ASSERT_TRUE(quilla::win::AdvanceClock(1000));
  EXPECT_EQ(Count(log, WM_TIMER), 0);
}

TEST_F(QueueTest, AdvanceFromAnotherThreadStepsTimersInsideAModalLoop) {
  class Ticking : public CDialog {
   public:
    Ticking() : CDialog(kPopupDialog) {}
    int ticks = 0;
    BOOL OnInitDialog() override {
      CDialog::OnInitDialog();
      SetTimer(1, 100);
      return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_TIMER) ++ticks;
      if (message == WM_USER + 50) EndDialog(IDOK);
      return CDialog::WindowProc(message, wParam, lParam);
    }
  } dlg;
  std::thread script([&] {
    ASSERT_TRUE(quilla::win::WaitIdle(5000));
    EXPECT_TRUE(quilla::win::AdvanceClock(1000));
    quilla::win::PostToUiThread([&] { dlg.PostMessage(WM_USER + 50); });
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  script.join();
  EXPECT_EQ(dlg.ticks, 10);
}

TEST_F(QueueTest, TickCountWrapsAndLocalTimeFollowsTheClock) {
  quilla::win::SetVirtualClockForTests((1ull << 32) + 5);
  EXPECT_EQ(GetTickCount(), 5u);
  quilla::win::SetVirtualClockForTests(0);
  SYSTEMTIME start{2024, 2, 0, 29, 23, 59, 30, 0};
  quilla::win::SetStartLocalTime(start);
  quilla::win::SetVirtualClockForTests(45000);  // 45 s later: into March 1st
  SYSTEMTIME now{};
  GetLocalTime(&now);
  EXPECT_EQ(now.wYear, 2024);
  EXPECT_EQ(now.wMonth, 3);
  EXPECT_EQ(now.wDay, 1);
  EXPECT_EQ(now.wHour, 0);
  EXPECT_EQ(now.wMinute, 0);
  EXPECT_EQ(now.wSecond, 15);
  EXPECT_EQ(now.wDayOfWeek, 5);  // a Friday
}

TEST_F(QueueTest, IdleOnlyWhenNothingIsLeftToDo) {
  class Slow : public CWnd {
   public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_USER + 1) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      return CWnd::WindowProc(message, wParam, lParam);
    }
  } w;
  ASSERT_TRUE(w.CreateEx(0, u"", u"", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0));
  HWND h = w.m_hWnd;
  std::atomic<bool> stop{false};
  bool idleSeen = false, idleWithRequest = true, idleWhileBusy = true;
  std::thread checker([&] {
    idleSeen = quilla::win::WaitIdle(5000);
    quilla::win::OpenRequestCount().fetch_add(1);
    idleWithRequest = quilla::win::IsIdle();
    quilla::win::OpenRequestCount().fetch_sub(1);
    PostMessage(h, WM_USER + 1, 0, 0);  // queued or being handled: busy either way
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    idleWhileBusy = quilla::win::IsIdle();
    stop = true;
    PostMessage(h, WM_USER + 2, 0, 0);
  });
  MSG m;
  while (!stop && GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
  checker.join();
  EXPECT_TRUE(idleSeen);
  EXPECT_FALSE(idleWithRequest);
  EXPECT_FALSE(idleWhileBusy);
}

}  // namespace
}  // namespace wintest
