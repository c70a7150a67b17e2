// The install hook loaded into a host whose system calls are fakes: every call the hook makes
// is recorded, and the five-second wait costs nothing.
#include <dlfcn.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "installhook/setup_dll.h"
#include "platform/afx.h"

namespace {

struct Fakes {
  HWND window = nullptr;  // what FindWindow answers
  bool createSucceeds = false;
  bool shellSucceeds = false;
  std::vector<std::string> calls;
  std::u16string createdPath;
  std::u16string findCaption;
  bool findClassWasNull = false;
  SHELLEXECUTEINFO shell{};
  std::u16string shellFile;
  std::u16string shellVerb;
};
Fakes g;

std::string Narrow(const char16_t* s) {
  std::string out;
  for (; s && *s; ++s) out += static_cast<char>(*s < 0x80 ? *s : '?');
  return out;
}

}  // namespace

// The host's system calls, as the hook imports them.
HWND FindWindow(LPCWSTR className, LPCWSTR windowName) {
  g.calls.push_back("FindWindow");
  g.findClassWasNull = className == nullptr;
  g.findCaption = windowName ? windowName : u"";
  return g.window;
}
BOOL DestroyWindow(HWND hwnd) {
  g.calls.push_back(hwnd == g.window ? "DestroyWindow found" : "DestroyWindow other");
  return TRUE;
}
void Sleep(DWORD ms) { g.calls.push_back("Sleep " + std::to_string(ms)); }
BOOL CreateProcessW(LPCWSTR image, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD,
                    LPVOID, LPWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION info) {
  g.calls.push_back(commandLine == nullptr ? "CreateProcess" : "CreateProcess with command line");
  g.createdPath = image ? image : u"";
  if (g.createSucceeds && info) info->dwProcessId = 42;
  return g.createSucceeds;
}
BOOL ShellExecuteExW(LPSHELLEXECUTEINFOW info) {
  g.calls.push_back("ShellExecuteEx");
  g.shell = *info;
  g.shellFile = info->lpFile ? info->lpFile : u"";
  g.shellVerb = info->lpVerb ? info->lpVerb : u"";
  return g.shellSucceeds;
}

namespace {

class OndrelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    handle_ = dlopen(QUILLA_ONDREL_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  void SetUp() override {
    ASSERT_NE(handle_, nullptr);
    g = Fakes{};
    installInit_ = reinterpret_cast<InstallInitFn>(dlsym(handle_, "Install_Init"));
    installExit_ = reinterpret_cast<InstallExitFn>(dlsym(handle_, "Install_Exit"));
    uninstallInit_ = reinterpret_cast<UninstallInitFn>(dlsym(handle_, "Uninstall_Init"));
    uninstallExit_ = reinterpret_cast<UninstallExitFn>(dlsym(handle_, "Uninstall_Exit"));
    dllMain_ = reinterpret_cast<DllMainFn>(dlsym(handle_, "DllMain"));
    ASSERT_TRUE(installInit_ && installExit_ && uninstallInit_ && uninstallExit_ && dllMain_);
  }
  int InstallExit(const std::u16string& folder) { return installExit_(nullptr, folder.c_str(), 0, 0, 0, 0, 0); }

  static void* handle_;
  InstallInitFn installInit_ = nullptr;
  InstallExitFn installExit_ = nullptr;
  UninstallInitFn uninstallInit_ = nullptr;
  UninstallExitFn uninstallExit_ = nullptr;
  DllMainFn dllMain_ = nullptr;
};
void* OndrelTest::handle_ = nullptr;

HWND FakeWindow() { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234)); }

TEST_F(OndrelTest, EntryPointAndExitsAnswerAsTheInstallerExpects) {
  EXPECT_EQ(dllMain_(nullptr, DLL_PROCESS_ATTACH, nullptr), TRUE);
  EXPECT_EQ(uninstallExit_(nullptr), codUNINSTALL_EXIT_DONE);
  EXPECT_TRUE(g.calls.empty());
  // Nothing but the setup interface is exported.
  EXPECT_EQ(dlsym(handle_, "_ZN12_GLOBAL__N_16AppendEPDsRmPKDs"), nullptr);
}

TEST_F(OndrelTest, InitsCloseARunningCopyAndWaitOnlyForUninstallWithoutOne) {
  struct Case {
    bool uninstall;
    bool windowRunning;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {false, true, {"FindWindow", "DestroyWindow found"}},
      {false, false, {"FindWindow"}},
      {true, true, {"FindWindow", "DestroyWindow found"}},
      {true, false, {"FindWindow", "Sleep 5000"}},
  };
  for (const Case& c : cases) {
    g = Fakes{};
    g.window = c.windowRunning ? FakeWindow() : nullptr;
    const int result = c.uninstall ? static_cast<int>(uninstallInit_(nullptr, u"\\Program Files\\Quilla"))
                                   : static_cast<int>(installInit_(nullptr, TRUE, FALSE, u"\\Program Files\\Quilla"));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(g.calls, c.calls) << c.uninstall << c.windowRunning;
    EXPECT_TRUE(g.findClassWasNull);
    EXPECT_EQ(g.findCaption, u"Quilla.exe");
  }
}

TEST_F(OndrelTest, InstallExitStartsTheProgramOrAsksForUndo) {
  struct Case {
    bool create;
    bool shell;
    int result;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {true, false, 0, {"CreateProcess", "Sleep 5000"}},
      {false, true, 0, {"CreateProcess", "ShellExecuteEx", "Sleep 5000"}},
      {false, false, 1, {"CreateProcess", "ShellExecuteEx"}},
  };
  for (const Case& c : cases) {
    g = Fakes{};
    g.createSucceeds = c.create;
    g.shellSucceeds = c.shell;
    EXPECT_EQ(InstallExit(u"\\Program Files\\Quilla"), c.result);
    EXPECT_EQ(g.calls, c.calls);
    EXPECT_EQ(g.createdPath, u"\\Program Files\\Quilla\\Quilla.exe");
  }
  // The shell is asked with the device's record.
  EXPECT_EQ(g.shell.cbSize, 60u);
  EXPECT_EQ(g.shell.fMask, SEE_MASK_NOCLOSEPROCESS);
  EXPECT_EQ(g.shellVerb, u"open");
  EXPECT_EQ(g.shellFile, u"\\Program Files\\Quilla\\Quilla.exe");
  EXPECT_EQ(g.shell.nShow, SW_SHOWNORMAL);
}

TEST_F(OndrelTest, AProgramPathMustFitInMaxPath) {
  // folder + "\" + "Quilla.exe" + NUL: 248 characters fit exactly, 249 do not.
  struct Case {
    size_t length;
    int result;
  };
  const Case cases[] = {{248, 0}, {249, 1}, {300, 1}};
  for (const Case& c : cases) {
    g = Fakes{};
    g.createSucceeds = true;
    const std::u16string folder = u"\\" + std::u16string(c.length - 1, u'a');
    EXPECT_EQ(InstallExit(folder), c.result) << c.length;
    if (c.result == 0) {
      EXPECT_EQ(g.createdPath.size(), 259u);
      EXPECT_EQ(g.createdPath, folder + u"\\Quilla.exe");
    } else {
      EXPECT_TRUE(g.calls.empty()) << Narrow(g.createdPath.c_str());
    }
  }
  g = Fakes{};
  EXPECT_EQ(installExit_(nullptr, nullptr, 0, 0, 0, 0, 0), 1);
  EXPECT_TRUE(g.calls.empty());
}

}  // namespace
