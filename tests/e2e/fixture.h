// The device-script fixture: what a test of the real program (build/quilla) needs around its
// script. Each test gets a content folder of its own (the demo's servers and pages, plus the
// pages the test adds), the page server on a free 127.0.0.N playing the operator's gateway, a
// deployment file pointing the phone at it, and one call that runs the program headless on the
// virtual clock and hands back its exit status, its device log, the requests the server saw and
// where its screenshots are. A test states its pages, its script and what it checks.
//
//   class MyRoad : public e2e::DeviceTest {};
//   TEST_F(MyRoad, AHomeIconShowsItsList) {
//     AddPage("DefaultPage.page", "<package>...</package>");
//     for (const e2e::Screen& s : e2e::kBothSizes) {
//       const fs::path shot = ScreenFile("list-" + s.Name());
//       const e2e::HostRun run = Run(UpToTheHomeScreen() + Tap(HomeIcon(1, s)) +
//                                    "wait-window CCustomForm 20000\nidle 10000\nshot " + shot.string() + "\nquit\n", s);
//       EXPECT_EQ(run.status, 0) << run.Log();
//     }
//   }
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/e2e_harness.h"
#include "tools/pageserver/page_server.h"

namespace e2e {

namespace fs = std::filesystem;
using quilla::pageserver::Fault;
using quilla::pageserver::LoggedRequest;
using quilla::pageserver::PageServer;

// The virtual servers of the demo content, as the phone names them in "X-Online-Host" (never
// dialled: every request goes to the gateway).
inline constexpr const char* kServer1 = "127.0.0.1:8080";
inline constexpr const char* kServer2 = "127.0.0.1:8090";
inline constexpr const char* kDistributor = "127.0.0.1:80";

// A screen size of the device.
struct Screen {
  int width = 240, height = 320;
  std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
  // 2 on the big screen (more than 76,800 pixels), where the skin's "BIG_" images are used.
  int Scale() const { return width * height > 76800 ? 2 : 1; }
  bool Big() const { return Scale() == 2; }
};

inline constexpr Screen kQvga{240, 320}, kVga{480, 640};

// How much longer real-time bounds are in this build: sanitizer builds run several times slower.
#ifdef QUILLA_SLOW_BUILD
inline constexpr double kRealTimeFactor = 5.0;
#else
inline constexpr double kRealTimeFactor = 1.0;
#endif
inline constexpr Screen kQvgaLandscape{320, 240}, kVgaLandscape{640, 480};
inline constexpr Screen kBothSizes[] = {kQvga, kVga};

struct Point {
  int x = 0, y = 0;
};

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  Point Centre() const { return Point{(left + right) / 2, (top + bottom) / 2}; }
};

// One run of the program.
struct HostRun {
  int status = -1;                     // the exit status; -1 when it did not exit normally
  bool killed = false;                 // it overran the run's limit and was killed
  std::vector<std::string> lines;      // the device log (stdout and stderr), one event a line
  std::vector<LoggedRequest> requests;  // what the page server saw during this run, in order
  fs::path screens;                    // the folder of this suite's screenshots
  double seconds = 0;                  // real time the run took

  // The device log as one text, for failure messages.
  std::string Log() const;
  // The requests of one page code ("/K9/<code>" with or without a query), in order.
  std::vector<LoggedRequest> PageRequests(const std::string& code) const;
  // The requests to a virtual server (its "X-Online-Host"), in order.
  std::vector<LoggedRequest> ServerRequests(const std::string& hostPort) const;
  // Lines of the log that begin with the text.
  int CountPrefix(const std::string& prefix) const;
  bool Has(const std::string& line) const;
  bool HasPrefix(const std::string& prefix) const;
};

// The deployment file the host copies beside the program.
struct Deployment {
  std::string wapProxy;  // empty: the page server's own address
  std::string distributor1 = std::string(kDistributor) + "/DB";
  std::string distributor2 = std::string(kDistributor) + "/DB";
  std::string pageServer = kServer1;
  std::string server1 = kServer1;
  std::string server2 = kServer2;
};

// Sizes of the skin images the bars are built from, as this build drew them.
struct Bars {
  int titleHeight = 0;   // "top0.png"
  int bottomHeight = 0;  // "btbg.png"
  int homeWidth = 0;     // "bt.png", the home button at the left of the bottom bar
};

class DeviceTest : public ::testing::Test {
 protected:
  DeviceTest();
  ~DeviceTest() override;
  void SetUp() override;
  void TearDown() override;

  // ---- Content ----------------------------------------------------------------------------
  // A page file in the page server's pages/ (wins over the demo's file of that name).
  void AddPage(const std::string& fileName, const std::string& text);
  void RemovePage(const std::string& fileName);
  // Any file of the content folder, by its path inside it ("pages/chart.txt").
  void AddFile(const std::string& relativePath, const std::string& bytes);
  // Replaces servers.ini and restarts the page server so that it reads it (the address may
  // change; the next run's deployment follows it).
  void SetServersIni(const std::string& text);
  // A fault from its servers.ini text ("hang", "slow 100 1", ...) for a virtual server (page
  // empty) or one page code of it; the empty text clears it.
  void SetFault(const std::string& hostPort, const std::string& page, const std::string& fault);

  PageServer& Server();
  fs::path ContentDir() const { return content_; }
  fs::path RequestLog() const { return base_ / "requests.jsonl"; }  // the server's JSON lines
  // The requests the server saw (since the last ClearRequests) of one page code.
  std::vector<LoggedRequest> PageRequests(const std::string& code) const;

  // ---- Running the program ----------------------------------------------------------------
  // Runs build/quilla headless on the virtual clock with the script at the screen size and
  // waits for it to end. The root is laid out afresh unless KeepRoot(true). While it runs,
  // during() is called every 10 ms on the test's thread (HostPid and LinesSoFar work there).
  // A run that overruns RunLimitSeconds() is killed (killed, status -1).
  HostRun Run(const std::string& script, const Screen& screen, const std::function<void()>& during = {});
  // With KeepRoot(true) the runs share one root (first laid out by the host), so that what one
  // run stored is there in the next; a test may also prepare files in Root() before a run.
  void KeepRoot(bool keep) { keepRoot_ = keep; }
  static fs::path Program();  // build/quilla
  fs::path Root() const { return root_; }
  fs::path Base() const { return base_; }  // the test's own temporary folder
  // Options added to the host's command line ("--start-time", "2024-03-04T09:30").
  std::vector<std::string> hostOptions;
  Deployment deployment;
  double runLimitSeconds = 180;
  // During a run: the host's process id (0 when none runs) and its log so far.
  pid_t HostPid() const { return hostPid_.load(); }
  std::vector<std::string> LinesSoFar() const;

  // build/screens/<suite>/<name>.png; an old file of that name is removed first.
  fs::path ScreenFile(const std::string& name);
  fs::path ScreenFolder() const;

 public:
  // ---- Script pieces (static: free helpers of a test file may use them too) ----------------
  // The splash with its version requests answered (real time for the worker), the skin loaded,
  // then the 30 s after which the splash goes: the home screen, idle.
  static std::string UpToTheHomeScreen();
  // The same up to the splash's answer, with a shot of the splash when the path is not empty.
  static std::string UpToTheHomeScreen(const fs::path& splashShot);
  // The same for runs in which a request may stay open (a server that never answers): "idle"
  // waits for open requests, so this lets the UI thread settle instead (IdleUi).
  static std::string UpToTheHomeScreenWhileBusy();
  static std::string Tap(Point p);
  static std::string Tap(int x, int y) { return Tap(Point{x, y}); }
  // A pause of the script until the page server has seen `count` requests of the page code in
  // this run (kept by the fixture, never sent to the host): a request that stays open on a
  // server that hangs has then surely begun. Fails the test after 20 s.
  static std::string AwaitRequests(const std::string& code, size_t count);
  // The same until the test's condition holds (asked on the test's thread, as during() is, for
  // the next run only).
  std::string Await(std::function<bool()> done);
  // The UI thread settles (the queue handled, no timer due) without waiting for the network:
  // "idle" for runs in which a request stays open ("advance 0").
  static std::string IdleUi();
  // "wait-window CCustomForm MS" and "idle": the page form of a request is up.
  static std::string WaitForPage(int ms = 20000);

  // Places on the screen, from the skin's image sizes and the layout rules of the forms.
  static Bars SkinBars(const Screen& s);
  static bool SkinImageSize(const Screen& s, const std::string& name, int* width, int* height);
  // The centre of home icon index (0..8, three rows of three).
  static Point HomeIcon(int index, const Screen& s);
  // The height of a list row and of the action-button bar: the text height of the forms' font
  // + 4, times 3/2, at least 20 (20 on the small screen, 51 on the big one with this build's
  // fonts).
  static int ButtonBarHeight(const Screen& s);
  // The middle of row `row` (from 0) of a list page's list, which starts under the title bar.
  static Point ListRow(int row, const Screen& s);
  // The first action button (index 0) of the bar above the bottom bar: "重试" on the error page.
  // The places of further buttons depend on their captions: take them from a "windows" listing
  // (ControlRect with 5000 + index).
  static Point BarButton(int index, const Screen& s);
  // "back" at the right end of the title bar.
  static Point Back(const Screen& s);
  // The keyboard button in the middle of the title bar (opens the quick-entry dialog).
  static Point KeyboardButton(const Screen& s);

  // ---- Reading "windows" listings ---------------------------------------------------------
  // The screen rectangle of the first visible window of the class in the listing.
  static std::optional<Rect> WindowRect(const std::vector<std::string>& lines, const std::string& windowClass);
  // The same for a control id (any class), e.g. 5500 the list, 265 the wait strip's "取消".
  static std::optional<Rect> ControlRect(const std::vector<std::string>& lines, int id);
  // Whether a visible window of the class is listed.
  static bool Visible(const std::vector<std::string>& lines, const std::string& windowClass);
  // The listed text of every window of the class (or with " id=N" when windowClass is "id=N"),
  // visible or not, in listing order; line breaks of a text are listed as "\n".
  static std::vector<std::string> WindowTexts(const std::vector<std::string>& lines, const std::string& windowClass);

 protected:

 private:
  void WriteDeployment() const;
  bool StartServer(std::string* error);

  fs::path base_, root_, content_;
  std::unique_ptr<PageServer> server_;
  bool keepRoot_ = false;
  std::atomic<pid_t> hostPid_{0};
  std::vector<std::function<bool()>> awaits_;
  mutable std::mutex outputLock_;
  std::string output_;
};

// One window line of a "windows" listing: `window ID CLASS "TEXT" L,T WxH [id=N] flags`.
struct ListedWindow {
  std::string windowClass, text;
  Rect rect;
  int id = 0;
  bool visible = false;
};
bool ParseWindowLine(const std::string& line, ListedWindow* out);
// Every listed window whose line holds the mark (a class name with blanks around it, or
// " id=N"), in listing order.
std::vector<ListedWindow> Listed(const std::vector<std::string>& lines, const std::string& mark);

}  // namespace e2e
