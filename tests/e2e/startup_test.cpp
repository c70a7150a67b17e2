// The real program's start-up end to end, headless on the virtual clock against the page server:
// a first start provisions the operator network and checks the version with the program's
// headers, a second copy leaves at once, and the settings of one run are there in the next.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/fixture.h"

namespace {

using namespace e2e;

constexpr const char* kOtherServer = "127.0.0.1:8444";
constexpr const char* kVersion = "W2.32.10500.110315.11800";
constexpr const char* kSerial = "356938035643809";  // the default profile's

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Startup : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    Server().AddServer(kOtherServer, "pages");
  }
  std::vector<LoggedRequest> VersionChecks() const { return PageRequests("CheckVersion"); }

  // Up to the home screen, the version check sent and answered, then quit.
  static constexpr const char* kStartAndQuit =
      "wait-window CQuillaMainDialog 10000\n"
      "advance 200\n"
      "idle 10000\n"
      "advance 1000\n"
      "idle 10000\n"
      "quit\n";
};

TEST_F(Startup, FirstStartProvisionsTheNetworkAndChecksTheVersion) {
  const HostRun run = Run(kStartAndQuit, kQvga);
  EXPECT_EQ(run.status, 0) << run.Log();
  EXPECT_TRUE(run.Has("modal-begin CQuillaMainDialog")) << run.Log();
  EXPECT_TRUE(run.Has("exit 0")) << run.Log();

  // The empty phone book gained the operator's entry with the access point "tolvi".
  const std::string profile = ReadFile(Root() / "device.ini");
  EXPECT_NE(profile.find("description = Kestranet"), std::string::npos) << profile;
  EXPECT_NE(profile.find("apn = tolvi"), std::string::npos) << profile;
  EXPECT_NE(profile.find("{E2FF19B3-D363-463F-BE70-5E675B3B650E}"), std::string::npos) << profile;

  // The version check went through the gateway to built-in server 1 with the program's headers.
  const std::vector<LoggedRequest> checks = VersionChecks();
  ASSERT_FALSE(checks.empty());
  for (const LoggedRequest& r : checks) {
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.Header("X-Online-Host"), kServer1);
    EXPECT_EQ(r.Header("CVER"), kVersion);
    EXPECT_EQ(r.Header("IMEI"), kSerial);
    EXPECT_EQ(r.Header("User-Agent").rfind("QuillaPPC ", 0), 0u) << r.Header("User-Agent");
    EXPECT_EQ(r.status, 200);
  }
  // The first start uses the built-in servers without asking the distribution server.
  for (const LoggedRequest& r : run.requests) EXPECT_NE(r.server, kDistributor) << r.target;
  // The gateway's JSON log holds the same requests.
  const std::string log = ReadFile(RequestLog());
  EXPECT_NE(log.find("\"target\":\"/K9/CheckVersion?"), std::string::npos) << log;
  EXPECT_NE(log.find(std::string("[\"CVER\",\"") + kVersion + "\"]"), std::string::npos) << log;
  EXPECT_NE(log.find(std::string("[\"IMEI\",\"") + kSerial + "\"]"), std::string::npos) << log;
}

TEST_F(Startup, AConfiguredTolviEntryIsUsedWithoutProvisioning) {
  fs::create_directories(Root());
  std::ofstream(Root() / "device.ini") << "[screen]\nwidth = 240\nheight = 320\n"
                                       << "[phone]\nserial = " << kSerial << "\nsubscriber = 13800000000\n"
                                       << "[network]\nup = yes\n[browser]\ncommand =\n"
                                       << "[phonebook]\ncount = 1\n"
                                       << "[phonebook.1]\ndescription = Operator WAP\ntype = cellular\n"
                                       << "guid = {44444444-0000-0000-0000-000000000004}\nstatus = disconnected\n"
                                       << "apn = TOLVI\n";
  KeepRoot(true);
  const HostRun run = Run(kStartAndQuit, kQvga);
  EXPECT_EQ(run.status, 0) << run.Log();
  const std::string profile = ReadFile(Root() / "device.ini");
  EXPECT_EQ(profile.find("Kestranet"), std::string::npos) << profile;
  EXPECT_NE(profile.find("count = 1"), std::string::npos) << profile;
  EXPECT_FALSE(VersionChecks().empty());
}

TEST_F(Startup, ASecondCopyLeavesAndBringsTheFirstForward) {
  // The first copy runs in the fixture; once its main dialog is up, a second copy starts on the
  // same root from here.
  KeepRoot(true);
  std::string registryBefore, registryAfter;
  std::string secondOut;
  int secondRaw = -1;
  bool secondRan = false;
  // The first copy stays until the second one has ended (during() runs it to its end).
  const std::string firstScript =
      "wait-window CQuillaMainDialog 10000\nadvance 200\n" + Await([&] { return secondRan; }) + "windows\nquit\n";
  const HostRun first = Run(firstScript, kQvga, [&] {
    if (secondRan || Count(LinesSoFar(), "modal-begin CQuillaMainDialog") == 0) return;
    secondRan = true;
    registryBefore = ReadFile(Root() / "registry.dat");
    const fs::path script = Base() / "second.script";
    // A copy that did not leave at once would stay 3 s (real time: the second copy must end
    // without its script).
    std::ofstream(script) << "sleep 3000\nquit\n";
    const std::string command = Program().string() + " --headless --virtual-clock --root '" + Root().string() +
                                "' --script '" + script.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe)) secondOut += buffer;
    secondRaw = pclose(pipe);
    registryAfter = ReadFile(Root() / "registry.dat");
  });
  ASSERT_TRUE(secondRan) << first.Log();
  std::vector<std::string> second;
  std::istringstream in(secondOut);
  for (std::string line; std::getline(in, line);) second.push_back(line);

  // The second copy shows nothing, ends at once and leaves the registry as it was.
  EXPECT_TRUE(WIFEXITED(secondRaw) && WEXITSTATUS(secondRaw) == 0) << secondOut;
  EXPECT_EQ(Count(second, "exit 0"), 1) << secondOut;
  EXPECT_EQ(CountPrefix(second, "window-shown"), 0) << secondOut;
  EXPECT_EQ(registryAfter, registryBefore);

  // The first copy's window is still the active one, and that copy ends normally later.
  EXPECT_TRUE(first.HasPrefix("window 0x10010 CQuillaMainDialog \"Taviro\" 0,0 240x320 visible")) << first.Log();
  EXPECT_TRUE(first.Has("exit 0")) << first.Log();
  EXPECT_EQ(first.status, 0);
}

TEST_F(Startup, SettingsSurviveQuitAndANewStart) {
  KeepRoot(true);
  const HostRun firstRun = Run(kStartAndQuit, kQvga);
  ASSERT_EQ(firstRun.status, 0) << firstRun.Log();
  ASSERT_FALSE(firstRun.PageRequests("CheckVersion").empty());
  EXPECT_EQ(firstRun.PageRequests("CheckVersion").back().Header("X-Online-Host"), kServer1);

  // A new deployment names another built-in server 1. The settings of the first run ("_Svr1"
  // and the server in use when it ended) win over it in the next run.
  deployment.pageServer = deployment.server1 = kOtherServer;
  const HostRun secondRun = Run(kStartAndQuit, kQvga);
  ASSERT_EQ(secondRun.status, 0) << secondRun.Log();
  const std::vector<LoggedRequest> checks = secondRun.PageRequests("CheckVersion");
  ASSERT_FALSE(checks.empty());
  for (const LoggedRequest& r : checks) EXPECT_EQ(r.Header("X-Online-Host"), kServer1);
  // The phone book was provisioned once: the second start found the entry.
  const std::string profile = ReadFile(Root() / "device.ini");
  EXPECT_NE(profile.find("count = 1"), std::string::npos) << profile;
}

TEST_F(Startup, AFreshRootLinksTheProgramFile) {
  const HostRun run = Run("wait-window CQuillaMainDialog 10000\nquit\n", kQvga);
  EXPECT_EQ(run.status, 0) << run.Log();
  const fs::path program = Root() / "Program Files" / "Quilla" / "Quilla.exe";
  ASSERT_TRUE(fs::is_symlink(program));
  EXPECT_TRUE(fs::equivalent(program, Program()));
  EXPECT_TRUE(fs::exists(Root() / "Program Files" / "Quilla" / "ImageSmall" / "top0.png"));
}

}  // namespace
