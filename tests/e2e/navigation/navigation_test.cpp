// The main road of the real program, headless on the virtual clock against the page server
// with the demo pages: a home icon becomes its request, the wait strip shows while it runs, the
// list page appears, "back" returns to the home screen; with the page servers down, five
// attempts alternate between them, the error page appears and "重试" fetches the page again.
// Every step is photographed at both screen sizes.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/pageserver/page_server.h"
#include "tests/e2e/e2e_harness.h"

namespace {

using namespace e2e;

namespace fs = std::filesystem;
using quilla::pageserver::Fault;
using quilla::pageserver::LoggedRequest;
using quilla::pageserver::PageServer;

constexpr const char* kServer1 = "127.0.0.1:8080";
constexpr const char* kServer2 = "127.0.0.1:8090";
constexpr const char* kDistributor = "127.0.0.1:80";

// A screen size and the places on it that the scripts tap.
struct Screen {
  int width, height;
  std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
  int Scale() const { return width * height > 76800 ? 2 : 1; }
};

class Navigation : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("quilla-nav-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                         "-" + std::to_string(::getpid()));
    fs::remove_all(base_);
    root_ = base_ / "root";
    content_ = base_ / "content";
    fs::create_directories(content_ / "pages");
    // The demo's pages, on two page servers of this test's own.
    for (const auto& entry : fs::directory_iterator(fs::path(QUILLA_SOURCE_DIR) / "tools/pageserver/content/demo/pages"))
      fs::copy_file(entry.path(), content_ / "pages" / entry.path().filename());
    std::ofstream(content_ / "servers.ini") << "[" << kServer1 << "]\nkind = pages\n"
                                            << "[" << kServer2 << "]\nkind = pages\n"
                                            << "[" << kDistributor << "]\nkind = distributor\nresult = 0\n"
                                            << "server1 = " << kServer1 << "\nserver2 = " << kServer2 << "\n";
    server_ = std::make_unique<PageServer>(content_.string());
    std::string error;
    ASSERT_TRUE(server_->StartOnFreeAddress(8080, &error)) << error;
    std::ofstream(base_ / "deployment.ini") << "[deployment]\nwap_proxy = " << server_->Address() << "\n"
                                            << "distributor1 = " << kDistributor << "/DB\n"
                                            << "distributor2 = " << kDistributor << "/DB\n"
                                            << "page_server = " << kServer1 << "\nserver1 = " << kServer1 << "\n"
                                            << "server2 = " << kServer2 << "\n";
    screens_ = fs::path(QUILLA_SCREENS) / "navigation";
    fs::create_directories(screens_);
  }
  void TearDown() override {
    if (server_) server_->Stop();
    fs::remove_all(base_);
  }

  // Runs the program with the script at the screen size; while it runs, during() is called
  // every 10 ms on the test's thread.
  HostRun Run(const std::string& script, const Screen& screen, const std::function<void()>& during = {}) {
    fs::remove_all(root_);
    const fs::path file = base_ / "run.script";
    std::ofstream(file) << script;
    const std::string command = std::string(QUILLA_BINARY) + " --headless --virtual-clock --root '" + root_.string() +
                                "' --script '" + file.string() + "' --deployment '" +
                                (base_ / "deployment.ini").string() + "' --screen " + screen.Name() + " 2>&1";
    HostRun run;
    std::string out;
    std::atomic<bool> done{false};
    std::thread host([&] {
      FILE* pipe = popen(command.c_str(), "r");
      if (pipe) {
        char buffer[4096];
        while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
        const int raw = pclose(pipe);
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      }
      done = true;
    });
    while (!done) {
      if (during) during();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    host.join();
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
  }

  // The splash with both version requests answered, the skin loaded, then the 30 s after which
  // the splash goes: the home screen.
  static std::string UpToTheHomeScreen() {
    return "wait-window CStartUpDlg 10000\n"
           "advance 200\n"
           "sleep 1500\n"
           "idle 10000\n"
           "advance 1000\n"
           "idle 10000\n"
           "advance 29000\n"
           "idle 10000\n";
  }

  // The centre of home icon 1 (the second of the top row), from the skin's sizes.
  static std::string TapIconOne(const Screen& s) {
    const bool big = s.Scale() == 2;
    const fs::path folder = fs::path(QUILLA_SKIN_DIR) / (big ? "ImageBig" : "ImageSmall");
    int iw = 0, ih = 0, tw = 0, th = 0;
    EXPECT_TRUE(ImageSize(folder / (big ? "BIG_01.png" : "01.png"), &iw, &ih));
    EXPECT_TRUE(ImageSize(folder / (big ? "BIG_top0.png" : "top0.png"), &tw, &th));
    const int gx = (s.width - 3 * iw) / 4;
    const int gy = (s.height - 3 * th - 3 * ih) / 4;
    const int x = gx + (iw + gx) + iw / 2;
    const int y = th + gy + ih / 2;
    return "tap " + std::to_string(x) + " " + std::to_string(y) + "\n";
  }
  // "back" at the right end of the top bar.
  static std::string TapBack(const Screen& s) {
    return "tap " + std::to_string(s.width - 12 * s.Scale()) + " " + std::to_string(11 * s.Scale()) + "\n";
  }
  // The first action button ("重试" on the error page), just above the bottom bar.
  static std::string TapFirstButton(const Screen& s) {
    return "tap " + std::to_string(18 * s.Scale()) + " " + std::to_string(s.height - 49 * s.Scale()) + "\n";
  }

  std::vector<LoggedRequest> PageRequests(const std::string& code) const {
    std::vector<LoggedRequest> out;
    for (const LoggedRequest& r : server_->Requests())
      if (r.target.rfind("/K9/" + code, 0) == 0) out.push_back(r);
    return out;
  }

  fs::path base_, root_, content_, screens_;
  std::unique_ptr<PageServer> server_;
};

const Screen kScreens[] = {{240, 320}, {480, 640}};

TEST_F(Navigation, AHomeIconFetchesItsListPageThroughTheWaitStripAndBackReturnsHome) {
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(s.Name());
    server_->ClearRequests();
    // Slow enough for the strip to be photographed.
    Fault slow;
    ASSERT_TRUE(Fault::Parse("slow 150 64", &slow));
    server_->SetFault(kServer1, "DefaultPage", slow);
    const fs::path wait = screens_ / ("wait-strip-" + s.Name() + ".png");
    const fs::path list = screens_ / ("list-" + s.Name() + ".png");
    const fs::path home = screens_ / ("back-home-" + s.Name() + ".png");
    for (const fs::path& p : {wait, list, home}) fs::remove(p);
    const HostRun run = Run(UpToTheHomeScreen() + TapIconOne(s) +
                                "wait-window CHttpWaitForm 10000\n"
                                "shot " + wait.string() + "\n"
                                "wait-window CCustomForm 20000\n"
                                "idle 10000\n"
                                "shot " + list.string() + "\n" +
                                TapBack(s) +
                                "idle 10000\n"
                                "shot " + home.string() + "\n"
                                "quit\n",
                            s);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(InOrder(run.lines, {"modal-begin CQuillaMainDialog", "window-shown CHttpWaitForm \"\"",
                                    "modal-begin CHttpWaitForm", "modal-end CHttpWaitForm IDCANCEL",
                                    "modal-begin CCustomForm", "modal-end CCustomForm IDCANCEL",
                                    "modal-end CQuillaMainDialog IDCANCEL"}));
    EXPECT_EQ(Count(run.lines, "modal-begin CCustomForm"), 1);  // "back" led home, to no other page
    EXPECT_EQ(Count(run.lines, "modal-begin CHttpWaitForm"), 1);
    const std::vector<LoggedRequest> asked = PageRequests("DefaultPage");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].target.rfind("/K9/DefaultPage?T=0", 0), 0u) << asked[0].target;
    EXPECT_EQ(asked[0].server, kServer1);
    EXPECT_EQ(asked[0].status, 200);

    const int k = s.Scale();
    Picture p;
    // The strip: lit across the screen just above the bottom bar, the home screen behind it.
    ASSERT_TRUE(ReadPng(wait, &p));
    EXPECT_EQ(p.width, s.width);
    EXPECT_GT(p.Lit(0, s.height - 60 * k, s.width, s.height - 40 * k), s.width * 10 * k);
    // The list page: its rows cover the middle of the screen, which is black on the home screen.
    ASSERT_TRUE(ReadPng(list, &p));
    EXPECT_NE(p.Pixel(3 * k, s.height / 2), 0u);
    EXPECT_GT(p.Lit(0, 30 * k, s.width, 120 * k), s.width * 80 * k);
    // Home again: black between the icons.
    ASSERT_TRUE(ReadPng(home, &p));
    EXPECT_EQ(p.Pixel(3 * k, s.height / 2), 0u);
    EXPECT_NE(p.Pixel(s.width * 3 / 4, 2), 0u);
  }
}

TEST_F(Navigation, ServersDownGiveFiveAlternatingAttemptsTheErrorPageAndRetry) {
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(s.Name());
    server_->ClearRequests();
    Fault down;
    ASSERT_TRUE(Fault::Parse("down", &down));
    server_->SetFault(kServer1, "DefaultPage", down);
    server_->SetFault(kServer2, "DefaultPage", down);
    const fs::path error = screens_ / ("error-page-" + s.Name() + ".png");
    const fs::path retried = screens_ / ("after-retry-" + s.Name() + ".png");
    for (const fs::path& p : {error, retried}) fs::remove(p);
    bool healed = false;
    const HostRun run = Run(UpToTheHomeScreen() + TapIconOne(s) +
                                "wait-window CCustomForm 30000\n"
                                "idle 10000\n"
                                "shot " + error.string() + "\n"
                                "sleep 500\n" +  // the servers come back meanwhile
                                TapFirstButton(s) +
                                "sleep 500\n"
                                "idle 10000\n"
                                "shot " + retried.string() + "\n"
                                "quit\n",
                            s, [&] {
                              if (!healed && PageRequests("DefaultPage").size() >= 5) {
                                server_->SetFault(kServer1, "DefaultPage", Fault{});
                                server_->SetFault(kServer2, "DefaultPage", Fault{});
                                healed = true;
                              }
                            });
    EXPECT_EQ(run.status, 0);
    const std::vector<LoggedRequest> asked = PageRequests("DefaultPage");
    std::string seen;
    for (const LoggedRequest& r : asked) seen += r.server + " " + r.target + " " + std::to_string(r.status) + "\n";
    ASSERT_GE(asked.size(), 6u) << seen;
    const char* const servers[] = {kServer1, kServer2, kServer1, kServer2, kServer1};
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(asked[i].server, servers[i]) << i;
      EXPECT_EQ(asked[i].status, 502) << i;
    }
    // "重试" asks for the same page again, now answered.
    for (size_t i = 5; i < asked.size(); ++i) EXPECT_EQ(asked[i].target, asked[0].target) << i;
    EXPECT_EQ(asked.back().status, 200) << seen;
    EXPECT_EQ(Count(run.lines, "modal-begin CHttpWaitForm"), static_cast<int>(asked.size()));
    EXPECT_EQ(Count(run.lines, "modal-begin CCustomForm"), 2);  // the error page, then the list
    EXPECT_TRUE(InOrder(run.lines, {"modal-begin CCustomForm", "modal-begin CHttpWaitForm",
                                    "modal-end CCustomForm IDCANCEL", "modal-begin CCustomForm"}));

    const int k = s.Scale();
    Picture p;
    ASSERT_TRUE(ReadPng(error, &p));
    EXPECT_EQ(p.width, s.width);
    // White text on black under the title bar, and the action buttons above the bottom bar.
    EXPECT_GT(p.Lit(0, 30 * k, s.width, 120 * k), 100 * k * k);
    EXPECT_LT(p.Lit(0, 30 * k, s.width, 120 * k), s.width * 60 * k);
    EXPECT_GT(p.Lit(0, s.height - 57 * k, 60 * k, s.height - 41 * k), 200 * k * k);
    ASSERT_TRUE(ReadPng(retried, &p));
    EXPECT_GT(p.Lit(0, 30 * k, s.width, 120 * k), s.width * 80 * k);  // the list's rows
  }
}

}  // namespace
