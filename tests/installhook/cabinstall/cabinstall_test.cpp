// quilla-cabinstall run for real on a temporary device root, with the system-service test
// helper as the program it installs.
#include <sys/wait.h>

#include <chrono>
#include <fstream>

#include "tests/platform/sys/sys_fixture.h"

namespace {

using systest::Child;

class CabInstallTest : public systest::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    images_ = root_ + "-images";
    std::filesystem::create_directories(images_ + "/ImageSmall");
    std::filesystem::create_directories(images_ + "/ImageBig");
    std::ofstream(images_ + "/ImageSmall/01.png") << "small";
    std::ofstream(images_ + "/ImageBig/01.png") << "big";
    folder_ = root_ + "/Program Files/Quilla";
  }
  void TearDown() override {
    std::filesystem::remove_all(images_);
    TempRoot::TearDown();
  }
  // Runs the installer to its end; returns its exit code and its output (with that of the
  // programs it started).
  int Run(const std::string& mode, const std::string& program, std::vector<std::string>* lines) {
    Child installer({QUILLA_CABINSTALL, mode, "--root", root_, "--program", program, "--images", images_});
    while (std::optional<std::string> line = installer.ReadLine(20000)) lines->push_back(*line);
    const int status = installer.Wait();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::string images_;
  std::string folder_;
};

TEST_F(CabInstallTest, InstallStartsTheInstalledProgramAndUninstallRemovesIt) {
  std::vector<std::string> lines;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Run("install", systest::HelperPath(), &lines), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4900));  // the hook's wait
  EXPECT_TRUE(Has(lines, "program-started \\Program Files\\Quilla\\Quilla.exe")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(Has(lines, "cab-install done"));
  EXPECT_TRUE(std::filesystem::exists(folder_ + "/Quilla.exe"));
  EXPECT_TRUE(std::filesystem::exists(folder_ + "/libOndrel.so"));
  EXPECT_TRUE(std::filesystem::exists(folder_ + "/ImageSmall/01.png"));
  EXPECT_TRUE(std::filesystem::exists(folder_ + "/ImageBig/01.png"));

  lines.clear();
  ASSERT_EQ(Run("uninstall", systest::HelperPath(), &lines), 0);
  EXPECT_TRUE(Has(lines, "cab-uninstall done")) << ::testing::PrintToString(lines);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/Quilla.exe"));
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/ImageBig"));
  EXPECT_FALSE(std::filesystem::exists(folder_));
}

TEST_F(CabInstallTest, AProgramThatCannotStartUndoesTheInstallation) {
  std::vector<std::string> lines;
  EXPECT_EQ(Run("install", root_ + "/no-such-program", &lines), 1);
  EXPECT_TRUE(Has(lines, "shell-open \"\\Program Files\\Quilla\\Quilla.exe\"")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(Has(lines, "cab-install undone"));
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/Quilla.exe"));
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/ImageSmall"));
  EXPECT_FALSE(std::filesystem::exists(folder_));
}

TEST_F(CabInstallTest, InstallClosesARunningCopyFirst) {
  Child running({systest::HelperPath(), "window", root_, "Dialog", "Quilla.exe"});
  ASSERT_EQ(running.ReadLine(), std::optional<std::string>("ready"));
  std::vector<std::string> lines;
  ASSERT_EQ(Run("install", systest::HelperPath(), &lines), 0);
  // The running copy was asked to go away (destroy or close).
  const std::optional<std::string> request = running.ReadLine();
  ASSERT_TRUE(request);
  EXPECT_TRUE(*request == "request 7 2 0" || *request == "request 7 3 0") << *request;
}

}  // namespace
