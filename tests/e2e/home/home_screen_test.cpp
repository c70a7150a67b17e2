// The real program's first screens end to end, headless on the virtual clock against the page
// server: the splash, then the home screen at both screen sizes, and the upgrade prompt that a
// version answer offering a new version brings up.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tools/pageserver/page_server.h"
#include "tests/e2e/e2e_harness.h"

namespace {

using namespace e2e;

namespace fs = std::filesystem;
using quilla::pageserver::PageServer;

constexpr const char* kServer1 = "127.0.0.1:8080";
constexpr const char* kServer2 = "127.0.0.1:8090";
constexpr const char* kDistributor = "127.0.0.1:80";

int CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) ++n;
  return n;
}

class HomeScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string safe;
    for (char c : name) safe += (c == '/' ? '_' : c);
    base_ = fs::temp_directory_path() / ("quilla-home-" + safe + "-" + std::to_string(::getpid()));
    fs::remove_all(base_);
    root_ = base_ / "root";
    content_ = base_ / "content";
    fs::create_directories(content_ / "pages");
    std::ofstream(content_ / "servers.ini") << "[" << kServer1 << "]\nkind = pages\n"
                                            << "[" << kServer2 << "]\nkind = pages\n"
                                            << "[" << kDistributor << "]\nkind = distributor\nresult = 0\n"
                                            << "server1 = " << kServer1 << "\nserver2 = " << kServer2 << "\n";
    SetVersionAnswer("<need>false</need><url></url><text></text><post></post>");
    server_ = std::make_unique<PageServer>(content_.string());
    std::string error;
    ASSERT_TRUE(server_->StartOnFreeAddress(8080, &error)) << error;
    std::ofstream(base_ / "deployment.ini") << "[deployment]\nwap_proxy = " << server_->Address() << "\n"
                                            << "distributor1 = " << kDistributor << "/DB\n"
                                            << "distributor2 = " << kDistributor << "/DB\n"
                                            << "page_server = " << kServer1 << "\nserver1 = " << kServer1 << "\n"
                                            << "server2 = " << kServer2 << "\n";
    screens_ = fs::path(QUILLA_SCREENS) / "home";
    fs::create_directories(screens_);
  }
  void TearDown() override {
    if (server_) server_->Stop();
    fs::remove_all(base_);
  }
  void SetVersionAnswer(const std::string& body) { std::ofstream(content_ / "pages" / "CheckVersion.page") << body; }

  HostRun Run(const std::string& script, const std::string& extra = "") {
    const fs::path file = base_ / "run.script";
    std::ofstream(file) << script;
    const std::string command = std::string(QUILLA_BINARY) + " --headless --virtual-clock --root '" + root_.string() +
                                "' --script '" + file.string() + "' --deployment '" +
                                (base_ / "deployment.ini").string() + "' " + extra + " 2>&1";
    HostRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::string out;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
  }

  // The splash with both version requests answered (real time for the worker), the skin loaded
  // a second later, then the 30 s after which the splash goes and the main dialog reads its
  // answer.
  static std::string UpToTheAnswer(const std::string& splashShot) {
    std::string s =
        "wait-window CStartUpDlg 10000\n"
        "advance 200\n"
        "sleep 1500\n"
        "idle 10000\n";
    if (!splashShot.empty()) s += "shot " + splashShot + "\n";
    s +=
        "advance 1000\n"
        "idle 10000\n"
        "advance 29000\n"
        "idle 10000\n";
    return s;
  }

  fs::path base_, root_, content_, screens_;
  std::unique_ptr<PageServer> server_;
};

constexpr unsigned kSplashRed = 0xBF1920;  // RGB 191, 25, 32

TEST_F(HomeScreen, SplashThenHomeScreenAtBothSizes) {
  struct Case {
    int width, height;
  } const cases[] = {{240, 320}, {480, 640}};
  for (const Case& c : cases) {
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    const fs::path splash = screens_ / ("splash-" + size + ".png");
    const fs::path home = screens_ / ("home-" + size + ".png");
    fs::remove(splash);
    fs::remove(home);
    fs::remove_all(root_);
    const HostRun run = Run(UpToTheAnswer(splash.string()) + "shot " + home.string() + "\nquit\n", "--screen " + size);
    EXPECT_EQ(run.status, 0) << size;
    EXPECT_TRUE(InOrder(run.lines, {"window-shown CStartUpDlg \"\"", "window-shown CQuillaMainDialog \"Taviro\"",
                                    "modal-begin CQuillaMainDialog", "window-destroyed CStartUpDlg",
                                    "modal-end CQuillaMainDialog IDCANCEL", "exit 0"}))
        << size;
    EXPECT_EQ(CountPrefix(run.lines, "window-shown CArbiterRefreshDlg"), 0) << size;

    Picture p;
    ASSERT_TRUE(ReadPng(splash, &p)) << size;
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.Pixel(2, 2), kSplashRed) << size;
    EXPECT_EQ(p.Pixel(c.width - 3, c.height - 3), kSplashRed) << size;
    // The text box between 5/8 and 7/8 of the height is not the background.
    EXPECT_NE(p.Pixel(c.width / 2, c.height * 6 / 8), kSplashRed) << size;

    ASSERT_TRUE(ReadPng(home, &p)) << size;
    EXPECT_EQ(p.width, c.width);
    // Black between the icons, the title bar at the top, the bottom bar at the bottom; no
    // splash red left anywhere in the middle.
    EXPECT_EQ(p.Pixel(3, c.height / 2), 0u) << size;
    EXPECT_NE(p.Pixel(c.width * 3 / 4, 2), 0u) << size;
    EXPECT_NE(p.Pixel(c.width * 3 / 4, c.height - 3), 0u) << size;
    int red = 0;
    for (int y = c.height / 8; y < c.height * 3 / 4; ++y)
      for (int x = 0; x < c.width; ++x) red += p.Pixel(x, y) == kSplashRed;
    EXPECT_EQ(red, 0) << size;
  }
}

// The prompt's buttons lie at 4/5 of the height, "确定" left of the centre and "取消" right of
// it, one button width apart: a tap one typical button width beside the centre hits each.
constexpr const char* kTapOk = "tap 84 262\n";
constexpr const char* kTapCancel = "tap 156 262\n";

TEST_F(HomeScreen, AnOfferedVersionIsOpenedInTheBrowserOnOk) {
  SetVersionAnswer(
      "<need>true</need><url>http://127.0.0.1:8080/Quilla.cab</url><text>~{新版本：行情更快}</text><post></post>");
  const fs::path prompt = screens_ / "upgrade-prompt.png";
  fs::remove(prompt);
  const HostRun run = Run(UpToTheAnswer("") + "wait-window CArbiterRefreshDlg 5000\nidle 5000\nshot " +
                          prompt.string() + "\n" + kTapOk + "idle 5000\nquit\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(InOrder(run.lines, {"modal-begin CArbiterRefreshDlg", "modal-end CArbiterRefreshDlg IDOK",
                                  "shell-open \"http://127.0.0.1:8080/Quilla.cab\"", "modal-end CQuillaMainDialog IDCANCEL"}));
  EXPECT_EQ(CountPrefix(run.lines, "shell-open"), 1);
  EXPECT_EQ(CountPrefix(run.lines, "modal-begin CArbiterRefreshDlg"), 1);  // acted on once
  Picture p;
  ASSERT_TRUE(ReadPng(prompt, &p));
  EXPECT_EQ(p.Pixel(3, 200), 0u);       // black under the question
  EXPECT_NE(p.Pixel(120, 3), 0u);       // the title bar across the top
}

TEST_F(HomeScreen, CancelOrAnAddressThatIsNotAWebAddressOpensNothing) {
  struct Case {
    const char* url;
    const char* tap;
    const char* result;
  } const cases[] = {
      {"http://127.0.0.1:8080/Quilla.cab", kTapCancel, "IDCANCEL"},
      {"\\Windows\\calc.exe", kTapOk, "IDOK"},
      {"file:///Program Files/Quilla/Quilla.exe", kTapOk, "IDOK"},
  };
  for (const Case& c : cases) {
    SetVersionAnswer(std::string("<need>true</need><url>") + c.url + "</url><text></text>");
    fs::remove_all(root_);
    const HostRun run = Run(UpToTheAnswer("") + "wait-window CArbiterRefreshDlg 5000\nidle 5000\n" + c.tap +
                            "idle 5000\nquit\n");
    EXPECT_EQ(run.status, 0) << c.url;
    EXPECT_TRUE(InOrder(run.lines, {"modal-begin CArbiterRefreshDlg", std::string("modal-end CArbiterRefreshDlg ") + c.result,
                                    "modal-end CQuillaMainDialog IDCANCEL"}))
        << c.url;
    EXPECT_EQ(CountPrefix(run.lines, "shell-open"), 0) << c.url;
  }
}

}  // namespace
