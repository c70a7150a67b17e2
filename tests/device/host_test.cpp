// The device host's options, root layout and script commands that need no program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "device/host.h"
#include "device/script.h"
#include "platform/device.h"
#include "platform/win/host.h"

namespace {

namespace fs = std::filesystem;
using quilla::host::Options;

std::optional<Options> Parse(std::vector<std::string> args, std::string* error) {
  std::vector<char*> argv;
  static std::string name = "quilla";
  argv.push_back(name.data());
  for (std::string& a : args) argv.push_back(a.data());
  return quilla::host::ParseOptions(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(HostOptions, EveryOption) {
  std::string error;
  auto o = Parse({"--root", "/r", "--screen", "480x640", "--headless", "--zoom", "3", "--script", "-",
                  "--virtual-clock", "--start-time", "2024-02-29T09:30", "--deployment", "d.ini"},
                 &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->root, "/r");
  EXPECT_EQ(o->screenWidth, 480);
  EXPECT_EQ(o->screenHeight, 640);
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->zoom, 3);
  EXPECT_EQ(o->script, "-");
  EXPECT_TRUE(o->virtualClock);
  ASSERT_TRUE(o->startTime);
  EXPECT_EQ(o->startTime->wYear, 2024);
  EXPECT_EQ(o->startTime->wDay, 29);
  EXPECT_EQ(o->startTime->wHour, 9);
  EXPECT_EQ(o->startTime->wMinute, 30);
  EXPECT_EQ(o->deployment, "d.ini");
}

TEST(HostOptions, BadValuesAreRefused) {
  const std::vector<std::vector<std::string>> bad = {
      {"--screen", "240"},           {"--screen", "0x320"},        {"--screen", "240x320x1"},
      {"--zoom", "0"},               {"--zoom", "9"},              {"--zoom"},
      {"--start-time", "2023-02-29T10:00"}, {"--start-time", "2024-13-01T10:00"},
      {"--start-time", "2024-01-01 10:00"}, {"--start-time", "2024-01-01T24:00"},
      {"--bogus"},
  };
  for (const auto& args : bad) {
    std::string error;
    EXPECT_FALSE(Parse(args, &error)) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_FALSE(error.empty());
  }
}

// The window's zoom when none is given: the largest at which the phone fits the display's usable
// area upright and turned.
TEST(HostOptions, TheZoomThatFitsTheDisplay) {
  const struct {
    int w, h, usableW, usableH, zoom;
  } cases[] = {
      {240, 320, 1920, 1040, 3},  // 960 high
      {480, 640, 1920, 1040, 1},  // not 960x1280
      {320, 240, 1920, 1040, 3},  // landscape: turned it is 960 high too
      {640, 480, 1920, 1040, 1},
      {240, 320, 1366, 728, 2},
      {240, 320, 1024, 768, 2},
      {240, 320, 3840, 2160, 6},
      {240, 320, 8000, 8000, 8},  // at most 8
      {480, 640, 600, 400, 1},    // at least 1, even when it does not fit
      {240, 320, 960, 960, 3},    // exactly fits
      {240, 320, 959, 2000, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quilla::host::FittingZoom(c.w, c.h, c.usableW, c.usableH), c.zoom)
        << c.w << "x" << c.h << " on " << c.usableW << "x" << c.usableH;
  // Without --zoom the host asks the display; an explicit one is kept.
  std::string error;
  EXPECT_EQ(Parse({}, &error)->zoom, 0);
  EXPECT_EQ(Parse({"--zoom", "2"}, &error)->zoom, 2);
}

class HostRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("quilla-host-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(HostRoot, LaysOutANewRootAndKeepsAnExistingProfile) {
  std::string error;
  ASSERT_TRUE(quilla::host::LayOutRoot(root_.string(), "", &error)) << error;
  EXPECT_TRUE(fs::is_directory(root_ / "Program Files" / "Quilla" / "ImageSmall"));
  EXPECT_TRUE(fs::is_directory(root_ / "Program Files" / "Quilla" / "ImageBig"));
  quilla::device::SetRoot(root_.string());
  EXPECT_EQ(quilla::device::ProfileValue("screen", "width"), "240");
  EXPECT_EQ(quilla::device::ProfileValue("phone", "serial"), "356938035643809");
  EXPECT_EQ(quilla::device::ProfileValue("network", "up"), "yes");
  ASSERT_TRUE(quilla::device::SetProfileValue("screen", "width", "480"));

  const fs::path deployment = root_.string() + ".deployment";
  std::ofstream(deployment) << "[deployment]\nserver1 = 127.0.0.9:8080\n";
  ASSERT_TRUE(quilla::host::LayOutRoot(root_.string(), deployment.string(), &error)) << error;
  fs::remove(deployment);
  EXPECT_EQ(quilla::device::ProfileValue("screen", "width"), "480");  // reused, not rewritten
  std::ifstream copied(root_ / "Program Files" / "Quilla" / "deployment.ini");
  std::string text((std::istreambuf_iterator<char>(copied)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("127.0.0.9:8080"), std::string::npos);
  EXPECT_FALSE(quilla::host::LayOutRoot(root_.string(), (root_ / "missing.ini").string(), &error));
}

TEST(HostScript, CommandsWithoutAProgram) {
  quilla::win::ResetForTests();
  quilla::win::UseVirtualClock(true);
  // Malformed lines are reported and the script goes on; blank lines and comments are skipped.
  for (const char* line : {"", "   # a comment", "\v", " \f ", "tap 1", "key NOPE", "advance x", "answer MAYBE", "jump 1 2"})
    EXPECT_TRUE(quilla::host::ScriptDriver::RunCommand(line)) << line;
  // Nothing is there to wait for: these time out.
  EXPECT_FALSE(quilla::host::ScriptDriver::RunCommand("wait-window CNothing 20"));
  // A message-box answer is kept for the next box.
  EXPECT_TRUE(quilla::host::ScriptDriver::RunCommand("answer IDNO"));
  EXPECT_EQ(quilla::win::TakePendingMessageBoxAnswer(), IDNO);
  EXPECT_FALSE(quilla::win::TakePendingMessageBoxAnswer());
  quilla::win::ResetForTests();
}

// A malformed or unknown command is reported with the line and the reason, and the script goes
// on (RunCommand is true).
TEST(HostScript, MalformedCommandsAreReported) {
  quilla::win::ResetForTests();
  quilla::win::UseVirtualClock(true);
  const struct {
    const char* line;
    const char* reported;  // the whole log line
  } cases[] = {
      {"tap", "script-error \"tap\": expected X Y"},
      {"tap 1", "script-error \"tap 1\": expected X Y"},
      {"tap 1 2 3", "script-error \"tap 1 2 3\": expected X Y"},
      {"down x 2", "script-error \"down x 2\": expected X Y"},
      {"move 1 2y", "script-error \"move 1 2y\": expected X Y"},
      {"up 1 99999999999", "script-error \"up 1 99999999999\": expected X Y"},
      {"key", "script-error \"key\": unknown key"},
      {"key NOPE", "script-error \"key NOPE\": unknown key"},
      {"key A B", "script-error \"key A B\": unknown key"},
      {"key !", "script-error \"key !\": unknown key"},
      {"advance", "script-error \"advance\": expected MS"},
      {"advance x", "script-error \"advance x\": expected MS"},
      {"advance -5", "script-error \"advance -5\": expected MS"},
      {"advance 1 2", "script-error \"advance 1 2\": expected MS"},
      {"idle -1", "script-error \"idle -1\": expected MS"},
      {"idle soon", "script-error \"idle soon\": expected MS"},
      {"sleep", "script-error \"sleep\": expected MS"},
      {"sleep 1.5", "script-error \"sleep 1.5\": expected MS"},
      {"wait-window", "script-error \"wait-window\": expected CLASS [MS]"},
      {"wait-window CFoo -3", "script-error \"wait-window CFoo -3\": expected CLASS [MS]"},
      {"answer", "script-error \"answer\": expected IDYES, IDNO, IDOK or IDCANCEL"},
      {"answer MAYBE", "script-error \"answer MAYBE\": expected IDYES, IDNO, IDOK or IDCANCEL"},
      {"shot", "script-error \"shot\": expected FILE.png"},
      {"shot a.png b.png", "script-error \"shot a.png b.png\": expected FILE.png"},
      {"jump 1 2", "script-error \"jump 1 2\": unknown command"},
      {"TAP 1 2", "script-error \"TAP 1 2\": unknown command"},
      {"typewrite x", "script-error \"typewrite x\": unknown command"},
      {"  \tquitnow\r", "script-error \"quitnow\": unknown command"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    const bool ran = quilla::host::ScriptDriver::RunCommand(c.line);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ran) << c.line;
    EXPECT_EQ(out, std::string(c.reported) + "\n") << c.line;
  }
  // A refused answer is not kept for the next message box.
  EXPECT_FALSE(quilla::win::TakePendingMessageBoxAnswer());
  quilla::win::ResetForTests();
}

}  // namespace
