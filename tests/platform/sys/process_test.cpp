#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/process_windows.h"
#include "platform/sys/sys.h"
#include "sys_fixture.h"

namespace {

using systest::Child;
using systest::TempRoot;
using systest::WaitFor;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class MutexTest : public TempRoot {};

TEST_F(MutexTest, ASecondCopySeesTheMutexOfTheFirst) {
  auto child = std::make_unique<Child>(std::vector<std::string>{systest::HelperPath(), "hold-mutex", root_, "ZVK"});
  ASSERT_EQ(child->ReadLine(), std::optional<std::string>("created 0"));

  SetLastError(0);
  EXPECT_NE(CreateMutexW(nullptr, TRUE, u"ZVK"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Another name is not taken.
  EXPECT_NE(CreateMutexW(nullptr, TRUE, u"Other"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

  // Once the first copy has gone, the next one is the first again.
  child.reset();
  EXPECT_NE(CreateMutex(nullptr, TRUE, u"ZVK"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // This process now holds it: a second helper sees it.
  Child second({systest::HelperPath(), "hold-mutex", root_, "ZVK"});
  EXPECT_EQ(second.ReadLine(), std::optional<std::string>("created 183"));
}

class WindowDirectoryTest : public TempRoot {};

TEST_F(WindowDirectoryTest, AnotherProcessFindsTheWindowAndBringsItForward) {
  Child owner({systest::HelperPath(), "window", root_, "Dialog", "Taviro"});
  ASSERT_EQ(owner.ReadLine(), std::optional<std::string>("ready"));

  const std::u16string caption = u"Taviro";
  const std::optional<quilla::procwin::RemoteWindow> w = quilla::procwin::Find(nullptr, &caption);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->pid, owner.Pid());
  EXPECT_EQ(w->id, 7u);

  EXPECT_TRUE(quilla::procwin::Send(*w, quilla::procwin::Request::Foreground, 0));
  EXPECT_EQ(owner.ReadLine(), std::optional<std::string>("request 7 0 0"));
  EXPECT_TRUE(quilla::procwin::Send(*w, quilla::procwin::Request::Show, 12));
  EXPECT_EQ(owner.ReadLine(), std::optional<std::string>("request 7 1 12"));

  // A window that is not there gets nothing.
  EXPECT_FALSE(quilla::procwin::Send({w->pid, 99}, quilla::procwin::Request::Foreground, 0));

  // Destroying it removes it from the directory.
  EXPECT_TRUE(quilla::procwin::Send(*w, quilla::procwin::Request::Destroy, 0));
  EXPECT_EQ(owner.ReadLine(), std::optional<std::string>("request 7 2 0"));
  EXPECT_EQ(owner.ReadLine(), std::optional<std::string>("destroyed"));
  EXPECT_FALSE(quilla::procwin::Find(nullptr, &caption));
}

TEST_F(WindowDirectoryTest, MatchesClassAndCaptionExactly) {
  Child owner({systest::HelperPath(), "window", root_, "Dialog", "Quilla.exe"});
  ASSERT_EQ(owner.ReadLine(), std::optional<std::string>("ready"));
  const std::u16string cls = u"Dialog";
  const std::u16string otherCls = u"Edit";
  const std::u16string cap = u"Quilla.exe";
  const std::u16string lower = u"quilla.exe";
  const std::u16string part = u"Quilla";
  struct Case {
    const std::u16string* cls;
    const std::u16string* cap;
    bool found;
  };
  const Case cases[] = {
      {nullptr, &cap, true},    {&cls, &cap, true},       {&cls, nullptr, true},    {nullptr, nullptr, true},
      {&otherCls, &cap, false}, {nullptr, &lower, false}, {nullptr, &part, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(quilla::procwin::Find(c.cls, c.cap).has_value(), c.found)
        << (c.cap ? quilla::unicode::Utf16ToUtf8(*c.cap) : "null");
}

TEST_F(WindowDirectoryTest, DeadProcessesAndOwnWindowsAreNotFound) {
  const std::u16string caption = u"Taviro";
  quilla::procwin::Publish(1, u"Dialog", caption);
  EXPECT_FALSE(quilla::procwin::Find(nullptr, &caption));  // only other processes count

  auto owner = std::make_unique<Child>(std::vector<std::string>{systest::HelperPath(), "window", root_, "D", "Taviro"});
  ASSERT_EQ(owner->ReadLine(), std::optional<std::string>("ready"));
  const std::optional<quilla::procwin::RemoteWindow> w = quilla::procwin::Find(nullptr, &caption);
  ASSERT_TRUE(w);
  const std::string entry = root_ + "/run/windows/" + std::to_string(w->pid) + ".entry";
  EXPECT_TRUE(std::filesystem::exists(entry));

  owner.reset();  // killed: its entry stays behind until someone looks
  EXPECT_FALSE(quilla::procwin::Send(*w, quilla::procwin::Request::Foreground, 0));
  EXPECT_FALSE(quilla::procwin::Find(nullptr, &caption));
  EXPECT_FALSE(std::filesystem::exists(entry));
  quilla::procwin::Unpublish(1);
}

TEST_F(WindowDirectoryTest, WorksUnderARootTooLongForASocketPath) {
  const std::string deep = root_ + "/" + std::string(120, 'd');
  std::filesystem::create_directories(deep);
  quilla::device::SetRoot(deep);
  Child owner({systest::HelperPath(), "window", deep, "Dialog", "Taviro"});
  ASSERT_EQ(owner.ReadLine(), std::optional<std::string>("ready"));
  const std::u16string caption = u"Taviro";
  const std::optional<quilla::procwin::RemoteWindow> w = quilla::procwin::Find(nullptr, &caption);
  ASSERT_TRUE(w);
  EXPECT_TRUE(quilla::procwin::Send(*w, quilla::procwin::Request::Show, 12));
  EXPECT_EQ(owner.ReadLine(), std::optional<std::string>("request 7 1 12"));
}

class CreateProcessTest : public TempRoot {
 protected:
  void InstallProgram() {
    std::filesystem::create_directories(root_ + "/Program Files/Quilla");
    std::filesystem::copy_file(systest::HelperPath(), root_ + "/Program Files/Quilla/Quilla.exe");
  }
  std::string Started() const { return ReadFile(root_ + "/started.txt"); }
};

TEST_F(CreateProcessTest, StartsADeviceProgramInTheRoot) {
  InstallProgram();
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcess(u"\\Program Files\\Quilla\\Quilla.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, nullptr, &pi));
  EXPECT_NE(pi.dwProcessId, 0u);
  EXPECT_NE(pi.hProcess, nullptr);
  // The program knows its own device path and was given the root.
  EXPECT_TRUE(WaitFor([&] { return !Started().empty(); }));
  EXPECT_EQ(Started(), "\\Program Files\\Quilla\\Quilla.exe 3\n");
}

TEST_F(CreateProcessTest, RefusesWhatIsNotADeviceProgram) {
  InstallProgram();
  std::ofstream(root_ + "/Program Files/Quilla/data.txt") << "not a program";
  std::u16string commandLine = u"--evil";
  struct Case {
    const char16_t* image;
    char16_t* commandLine;
  };
  const Case cases[] = {
      {u"\\Program Files\\Quilla\\Missing.exe", nullptr},
      {u"\\Program Files\\Quilla\\data.txt", nullptr},  // not executable
      {u"\\Program Files\\Quilla", nullptr},            // a folder
      {u"\\..\\..\\..\\bin\\true", nullptr},            // outside the root
      {nullptr, nullptr},
      {u"\\Program Files\\Quilla\\Quilla.exe", commandLine.data()},
  };
  for (const Case& c : cases) {
    PROCESS_INFORMATION pi{};
    EXPECT_FALSE(CreateProcess(c.image, c.commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi))
        << (c.image ? quilla::unicode::Utf16ToUtf8(c.image) : "null");
    EXPECT_NE(GetLastError(), ERROR_SUCCESS);
  }
  EXPECT_FALSE(WaitFor([&] { return !Started().empty(); }, 100));
}

class ShellExecuteTest : public CreateProcessTest {
 protected:
  SHELLEXECUTEINFO Info(const char16_t* file, const char16_t* verb = u"Open") {
    SHELLEXECUTEINFO info{};
    info.cbSize = 60;
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = verb;
    info.lpFile = file;
    info.nShow = 5;
    return info;
  }
  // A browser command that records its arguments, one a line.
  void SetBrowser() {
    const std::string script = root_ + "/browser.sh";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"" << root_
                          << "/opened.txt\"\n";
    ::chmod(script.c_str(), 0755);
    ASSERT_TRUE(quilla::device::SetProfileValue("browser", "command", script + " --new-window"));
  }
  std::string Opened() const { return ReadFile(root_ + "/opened.txt"); }
};

TEST_F(ShellExecuteTest, OpensHttpTargetsWithTheProfilesBrowser) {
  SetBrowser();
  const char16_t url[] = u"http://127.0.0.1:8080/update?a=1&b=$(touch pwned);x";
  testing::internal::CaptureStdout();
  SHELLEXECUTEINFO info = Info(url);
  const BOOL ok = ShellExecuteEx(&info);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(ok);
  EXPECT_NE(info.hProcess, nullptr);
  EXPECT_EQ(log, "shell-open \"http://127.0.0.1:8080/update?a=1&b=$(touch pwned);x\"\n");
  // The URL is one argument, never read by a shell.
  EXPECT_TRUE(WaitFor([&] { return !Opened().empty(); }));
  EXPECT_EQ(Opened(), "--new-window\nhttp://127.0.0.1:8080/update?a=1&b=$(touch pwned);x\n");
  EXPECT_FALSE(std::filesystem::exists(root_ + "/pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned"));

  SHELLEXECUTEINFO secure = Info(u"HTTPS://example.test/", u"open");
  EXPECT_TRUE(ShellExecuteEx(&secure));
}

TEST_F(ShellExecuteTest, RefusesEverythingElseButStillLogsIt) {
  SetBrowser();
  const char16_t* targets[] = {u"ftp://127.0.0.1/x", u"file:///etc/passwd", u"javascript:alert(1)",
                               u"\\Program Files\\Quilla\\data.txt", u"/bin/sh", u"", u"http:/x",
                               u" http://127.0.0.1/"};
  for (const char16_t* target : targets) {
    testing::internal::CaptureStdout();
    SHELLEXECUTEINFO info = Info(target);
    EXPECT_FALSE(ShellExecuteEx(&info)) << quilla::unicode::Utf16ToUtf8(target);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.rfind("shell-open \"", 0), 0u) << log;
    EXPECT_EQ(info.hProcess, nullptr);
  }
  // A line break in the target cannot forge a log line.
  testing::internal::CaptureStdout();
  SHELLEXECUTEINFO info = Info(u"ftp://x\nexit 0\"");
  ShellExecuteEx(&info);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "shell-open \"ftp://x\\x0aexit 0\\\"\"\n");

  SHELLEXECUTEINFO other = Info(u"http://127.0.0.1/", u"print");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(ShellExecuteEx(&other));
  testing::internal::GetCapturedStdout();
  SHELLEXECUTEINFO wrongSize = Info(u"http://127.0.0.1/");
  wrongSize.cbSize = sizeof(SHELLEXECUTEINFO);
  EXPECT_FALSE(ShellExecuteEx(&wrongSize));
  EXPECT_FALSE(WaitFor([&] { return !Opened().empty(); }, 100));
}

TEST_F(ShellExecuteTest, NoBrowserMeansNothingOpens) {
  testing::internal::CaptureStdout();
  SHELLEXECUTEINFO info = Info(u"http://127.0.0.1/");
  EXPECT_FALSE(ShellExecuteEx(&info));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "shell-open \"http://127.0.0.1/\"\n");
  EXPECT_EQ(GetLastError(), ERROR_NO_ASSOCIATION);
}

TEST_F(ShellExecuteTest, StartsADeviceProgramAsCreateProcessDoes) {
  InstallProgram();
  testing::internal::CaptureStdout();
  SHELLEXECUTEINFO info = Info(u"\\Program Files\\Quilla\\Quilla.exe", u"open");
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.nShow = 1;
  EXPECT_TRUE(ShellExecuteEx(&info));
  testing::internal::GetCapturedStdout();
  EXPECT_NE(info.hProcess, nullptr);
  EXPECT_TRUE(WaitFor([&] { return !Started().empty(); }));
}

}  // namespace
