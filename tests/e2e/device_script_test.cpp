// The device host end to end: a script taps, types keys, waits for windows, takes screenshots
// and quits; the device log and the pictures show what happened.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "tests/e2e/e2e_harness.h"

namespace {

using namespace e2e;

namespace fs = std::filesystem;

struct HostRun {
  int status = -1;
  std::vector<std::string> lines;
};

class DeviceScript : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = fs::temp_directory_path() / ("quilla-e2e-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    screens_ = fs::path(QUILLA_SCREENS) / "e2e";
    fs::create_directories(screens_);
  }
  void TearDown() override { fs::remove_all(root_); }

  HostRun RunScript(const std::string& script, const std::string& extra = "") {
    const fs::path file = root_.string() + ".script";
    std::ofstream(file) << script;
    const std::string command = std::string(QUILLA_BINARY) + " --headless --virtual-clock --root '" + root_.string() +
                                "' --script '" + file.string() + "' " + extra + " 2>&1";
    HostRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::string out;
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    fs::remove(file);
    return run;
  }

  fs::path root_;
  fs::path screens_;
};

TEST_F(DeviceScript, TapKeyWaitShotQuit) {
  const fs::path home = screens_ / "home.png";
  const fs::path dialog = screens_ / "dialog.png";
  fs::remove(home);
  fs::remove(dialog);
  const HostRun run = RunScript(
      "# the home screen, then the dialog opened by a tap and closed with Enter\n"
      "wait-window CTestMain 5000\n"
      "idle\n"
      "shot " + home.string() + "\n"
      "tap 30 30\n"
      "wait-window CTestDialog 5000\n"
      "advance 3000\n"
      "idle\n"
      "shot " + dialog.string() + "\n"
      "key RETURN\n"
      "idle\n"
      "quit\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(InOrder(run.lines, {"window-shown CTestMain \"Taviro\"", "modal-begin CTestMain",
                                  "window-shown CTestDialog \"Test dialog\"", "modal-begin CTestDialog",
                                  "modal-end CTestDialog IDOK", "window-destroyed CTestDialog",
                                  "modal-end CTestMain IDCANCEL", "window-destroyed CTestMain", "exit 0"}));
  Picture p;
  ASSERT_TRUE(ReadPng(home, &p));
  EXPECT_EQ(p.width, 240);
  EXPECT_EQ(p.height, 320);
  EXPECT_EQ(p.Pixel(25, 25), 0xFFFFFFu);   // the button area
  EXPECT_EQ(p.Pixel(200, 300), 0x000080u);  // the home screen
  ASSERT_TRUE(ReadPng(dialog, &p));
  EXPECT_EQ(p.Pixel(100, 120), 0x00A000u);  // the dialog, above the home screen
  EXPECT_EQ(p.Pixel(25, 25), 0xFFFFFFu);
  // The root was laid out.
  EXPECT_TRUE(fs::exists(root_ / "device.ini"));
  EXPECT_TRUE(fs::is_directory(root_ / "Program Files" / "Quilla"));
}

TEST_F(DeviceScript, TimeOutsExitWithStatusThreeAndBadLinesAreReported) {
  struct Case {
    const char* script;
    int status;
    const char* line;
  } const cases[] = {
      {"wait-window CNoSuchWindow 200\nquit\n", 3, "script-timeout wait-window CNoSuchWindow 200"},
      {"  wait-window   CTestMain 5000  \nkey NOPE\nquit\n", 0, "script-error \"key NOPE\": unknown key"},
      {"frobnicate\nquit\n", 0, "script-error \"frobnicate\": unknown command"},
  };
  for (const Case& c : cases) {
    const HostRun run = RunScript(c.script);
    EXPECT_EQ(run.status, c.status) << c.script;
    EXPECT_TRUE(InOrder(run.lines, {c.line})) << c.script;
  }
}

TEST_F(DeviceScript, RotateAndDeploymentAndScreenOption) {
  const fs::path deployment = root_.string() + ".ini";
  std::ofstream(deployment) << "[deployment]\npage_server = 127.0.0.7:8080\n";
  const fs::path shot = screens_ / "rotated.png";
  fs::remove(shot);
  const HostRun run = RunScript("wait-window CTestMain 5000\nrotate\nidle\nshot " + shot.string() + "\nwindows\nquit\n",
                            "--screen 480x640 --deployment '" + deployment.string() + "'");
  fs::remove(deployment);
  EXPECT_EQ(run.status, 0);
  Picture p;
  ASSERT_TRUE(ReadPng(shot, &p));
  EXPECT_EQ(p.width, 640);
  EXPECT_EQ(p.height, 480);
  EXPECT_EQ(p.Pixel(600, 400), 0x000080u);  // the full-screen dialog followed the rotation
  EXPECT_TRUE(InOrder(run.lines, {"window 0x10010 CTestMain \"Taviro\" 0,0 640x480 visible active focus"}) ||
              InOrder(run.lines, {"window 0x10010 CTestMain \"Taviro\" 0,0 640x480 visible focus active"}));
  std::ifstream copied(root_ / "Program Files" / "Quilla" / "deployment.ini");
  std::string text((std::istreambuf_iterator<char>(copied)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("127.0.0.7:8080"), std::string::npos);
}

TEST_F(DeviceScript, ASecondCopyClosesTheFirstThroughTheWindowDirectory) {
  // The first copy waits long enough for the second one; its window goes before the script ends.
  const fs::path script = root_.string() + ".first";
  // (The sleep ends with the program: 8 s is only the longest the second copy may take.)
  std::ofstream(script) << "wait-window CTestMain 5000\nsleep 8000\nquit\n";
  const std::string first = std::string(QUILLA_BINARY) + " --headless --virtual-clock --root '" + root_.string() +
                            "' --script '" + script.string() + "' 2>&1";
  FILE* pipe = popen(first.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  ASSERT_TRUE(fgets(buffer, sizeof buffer, pipe));  // the first copy's window is up
  out += buffer;
  const HostRun second = RunScript("quit\n");
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  const int raw = pclose(pipe);
  fs::remove(script);
  EXPECT_EQ(second.status, 5);
  EXPECT_TRUE(InOrder(second.lines, {"exit 5"}));
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_TRUE(InOrder(lines, {"window-shown CTestMain \"Taviro\"", "window-destroyed CTestMain", "exit 0"}));
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
}

}  // namespace
