// The real program's start-up end to end, headless on the virtual clock against the page server:
// a first start provisions the operator network and checks the version with the program's
// headers, a second copy leaves at once, and the settings of one run are there in the next.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/pageserver/page_server.h"
#include "tests/e2e/e2e_harness.h"

namespace {

using namespace e2e;

namespace fs = std::filesystem;
using quilla::pageserver::LoggedRequest;
using quilla::pageserver::PageServer;

// The virtual servers behind the gateway (never dialled: every request goes to the gateway).
constexpr const char* kServer1 = "127.0.0.1:8080";
constexpr const char* kServer2 = "127.0.0.1:8090";
constexpr const char* kOtherServer = "127.0.0.1:8444";
constexpr const char* kDistributor = "127.0.0.1:80";
constexpr const char* kVersion = "W2.32.10500.110315.11800";
constexpr const char* kSerial = "356938035643809";  // the default profile's

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Has(const std::vector<std::string>& lines, const std::string& wanted) {
  for (const std::string& l : lines)
    if (l == wanted) return true;
  return false;
}

bool HasPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) return true;
  return false;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += "  " + l + "\n";
  return all;
}

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    base_ = fs::temp_directory_path() / ("quilla-startup-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(base_);
    root_ = base_ / "root";
    content_ = base_ / "content";
    fs::create_directories(content_ / "pages");
    std::ofstream(content_ / "servers.ini") << "[" << kServer1 << "]\nkind = pages\n"
                                            << "[" << kServer2 << "]\nkind = pages\n"
                                            << "[" << kOtherServer << "]\nkind = pages\n"
                                            << "[" << kDistributor << "]\nkind = distributor\nresult = 0\n"
                                            << "server1 = " << kServer1 << "\nserver2 = " << kServer2 << "\n";
    std::ofstream(content_ / "pages" / "CheckVersion.page") << "<need>false</need><url></url><text></text><post></post>";
    log_ = base_ / "requests.jsonl";
    server_ = std::make_unique<PageServer>(content_.string(), log_.string());
    std::string error;
    ASSERT_TRUE(server_->StartOnFreeAddress(8080, &error)) << error;
    WriteDeployment(kServer1);
  }
  void TearDown() override {
    if (server_) server_->Stop();
    fs::remove_all(base_);
  }

  // The deployment file the host copies beside the program, built-in server 1 given.
  void WriteDeployment(const std::string& server1) {
    std::ofstream(base_ / "deployment.ini") << "[deployment]\nwap_proxy = " << server_->Address() << "\n"
                                            << "distributor1 = " << kDistributor << "/DB\n"
                                            << "distributor2 = " << kDistributor << "/DB\n"
                                            << "page_server = " << server1 << "\nserver1 = " << server1 << "\n"
                                            << "server2 = " << kServer2 << "\n";
  }
  std::string Command(const fs::path& script) const {
    return std::string(QUILLA_BINARY) + " --headless --virtual-clock --root '" + root_.string() + "' --script '" +
           script.string() + "' --deployment '" + (base_ / "deployment.ini").string() + "' 2>&1";
  }
  HostRun Run(const std::string& script) {
    const fs::path file = base_ / "run.script";
    std::ofstream(file) << script;
    HostRun run;
    FILE* pipe = popen(Command(file).c_str(), "r");
    if (!pipe) return run;
    std::string out;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.lines = SplitLines(out);
    return run;
  }
  std::vector<LoggedRequest> VersionChecks() const {
    std::vector<LoggedRequest> found;
    for (const LoggedRequest& r : server_->Requests())
      if (r.target.find("/K9/CheckVersion?") != std::string::npos) found.push_back(r);
    return found;
  }

  // Up to the home screen, the version check sent and answered, then quit. (A queued download
  // that the worker has not begun yet does not keep the host from being idle: real time is
  // given for it.)
  static constexpr const char* kStartAndQuit =
      "wait-window CQuillaMainDialog 10000\n"
      "advance 200\n"
      "sleep 1500\n"
      "idle 10000\n"
      "advance 1000\n"
      "sleep 500\n"
      "idle 10000\n"
      "quit\n";

  fs::path base_, root_, content_, log_;
  std::unique_ptr<PageServer> server_;
};

TEST_F(Startup, FirstStartProvisionsTheNetworkAndChecksTheVersion) {
  const HostRun run = Run(kStartAndQuit);
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_TRUE(Has(run.lines, "modal-begin CQuillaMainDialog")) << Joined(run.lines);
  EXPECT_TRUE(Has(run.lines, "exit 0")) << Joined(run.lines);

  // The empty phone book gained the operator's entry with the access point "tolvi".
  const std::string profile = ReadFile(root_ / "device.ini");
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
  for (const LoggedRequest& r : server_->Requests()) EXPECT_NE(r.server, kDistributor) << r.target;
  // The gateway's JSON log holds the same requests.
  const std::string log = ReadFile(log_);
  EXPECT_NE(log.find("\"target\":\"/K9/CheckVersion?"), std::string::npos) << log;
  EXPECT_NE(log.find(std::string("[\"CVER\",\"") + kVersion + "\"]"), std::string::npos) << log;
  EXPECT_NE(log.find(std::string("[\"IMEI\",\"") + kSerial + "\"]"), std::string::npos) << log;
}

TEST_F(Startup, AConfiguredTolviEntryIsUsedWithoutProvisioning) {
  fs::create_directories(root_);
  std::ofstream(root_ / "device.ini") << "[screen]\nwidth = 240\nheight = 320\n"
                                      << "[phone]\nserial = " << kSerial << "\nsubscriber = 13800000000\n"
                                      << "[network]\nup = yes\n[browser]\ncommand =\n"
                                      << "[phonebook]\ncount = 1\n"
                                      << "[phonebook.1]\ndescription = Operator WAP\ntype = cellular\n"
                                      << "guid = {44444444-0000-0000-0000-000000000004}\nstatus = disconnected\n"
                                      << "apn = TOLVI\n";
  const HostRun run = Run(kStartAndQuit);
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  const std::string profile = ReadFile(root_ / "device.ini");
  EXPECT_EQ(profile.find("Kestranet"), std::string::npos) << profile;
  EXPECT_NE(profile.find("count = 1"), std::string::npos) << profile;
  EXPECT_FALSE(VersionChecks().empty());
}

TEST_F(Startup, ASecondCopyLeavesAndBringsTheFirstForward) {
  const fs::path firstScript = base_ / "first.script";
  std::ofstream(firstScript) << "wait-window CQuillaMainDialog 10000\nadvance 200\nsleep 4000\n"
                                "windows\nquit\n";
  FILE* pipe = popen(Command(firstScript).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  while (fgets(buffer, sizeof buffer, pipe)) {  // until the first copy's main dialog runs
    out += buffer;
    if (std::string(buffer) == "modal-begin CQuillaMainDialog\n") break;
  }
  const std::string registryBefore = ReadFile(root_ / "registry.dat");
  const HostRun second = Run("sleep 3000\nquit\n");
  const std::string registryAfter = ReadFile(root_ / "registry.dat");
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  const int raw = pclose(pipe);

  // The second copy shows nothing, ends at once and leaves the registry as it was.
  EXPECT_EQ(second.status, 0) << Joined(second.lines);
  EXPECT_TRUE(Has(second.lines, "exit 0")) << Joined(second.lines);
  EXPECT_FALSE(HasPrefix(second.lines, "window-shown")) << Joined(second.lines);
  EXPECT_EQ(registryAfter, registryBefore);

  // The first copy's window is still the active one, and that copy ends normally later.
  const std::vector<std::string> first = SplitLines(out);
  EXPECT_TRUE(HasPrefix(first, "window 0x10010 CQuillaMainDialog \"Taviro\" 0,0 240x320 visible")) << Joined(first);
  EXPECT_TRUE(Has(first, "exit 0")) << Joined(first);
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
}

TEST_F(Startup, SettingsSurviveQuitAndANewStart) {
  const HostRun firstRun = Run(kStartAndQuit);
  ASSERT_EQ(firstRun.status, 0) << Joined(firstRun.lines);
  ASSERT_FALSE(VersionChecks().empty());
  EXPECT_EQ(VersionChecks().back().Header("X-Online-Host"), kServer1);

  // A new deployment names another built-in server 1. The settings of the first run ("_Svr1"
  // and the server in use when it ended) win over it in the next run.
  server_->ClearRequests();
  WriteDeployment(kOtherServer);
  const HostRun secondRun = Run(kStartAndQuit);
  ASSERT_EQ(secondRun.status, 0) << Joined(secondRun.lines);
  const std::vector<LoggedRequest> checks = VersionChecks();
  ASSERT_FALSE(checks.empty());
  for (const LoggedRequest& r : checks) EXPECT_EQ(r.Header("X-Online-Host"), kServer1);
  // The phone book was provisioned once: the second start found the entry.
  const std::string profile = ReadFile(root_ / "device.ini");
  EXPECT_NE(profile.find("count = 1"), std::string::npos) << profile;
}

TEST_F(Startup, AFreshRootLinksTheProgramFile) {
  const HostRun run = Run("wait-window CQuillaMainDialog 10000\nquit\n");
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  const fs::path program = root_ / "Program Files" / "Quilla" / "Quilla.exe";
  ASSERT_TRUE(fs::is_symlink(program));
  EXPECT_TRUE(fs::equivalent(program, fs::path(QUILLA_BINARY)));
  EXPECT_TRUE(fs::exists(root_ / "Program Files" / "Quilla" / "ImageSmall" / "top0.png"));
}

}  // namespace
