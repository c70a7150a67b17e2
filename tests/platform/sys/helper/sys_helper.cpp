// A small device program for the system-service tests, run in a process of its own:
//   sys_helper hold-mutex ROOT NAME           creates the named mutex, prints the last error, waits
//   sys_helper window ROOT CLASS CAPTION      publishes window 7, prints each request it receives
//   sys_helper registry-killed ROOT           writes a value and dies half way through writing it
//   sys_helper registry-many ROOT PREFIX N    writes N values PREFIX0.. into one key
//   sys_helper --root ROOT                    as a started device program: notes its start
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/device.h"
#include "platform/process_windows.h"
#include "platform/sys/sys.h"
#include "platform/unicode.h"

namespace {

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

[[noreturn]] void WaitForever() {
  for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string command = argv[1];
  quilla::device::SetRoot(argv[2]);
  if (command == "--root") {
    // Started by CreateProcess or ShellExecuteEx: leave a note in the root.
    char16_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::ofstream(std::string(argv[2]) + "/started.txt", std::ios::app)
        << quilla::unicode::Utf16ToUtf8(path) << " " << argc << "\n";
    quilla::device::Log("program-started " + quilla::unicode::Utf16ToUtf8(path));
    return 0;
  }
  if (command == "hold-mutex" && argc == 4) {
    const std::u16string name = quilla::unicode::Utf8ToUtf16(argv[3]);
    HANDLE h = CreateMutexW(nullptr, TRUE, name.c_str());
    Say(std::string(h ? "created " : "failed ") + std::to_string(GetLastError()));
    WaitForever();
  }
  if (command == "window" && argc == 5) {
    quilla::procwin::SetExecutor([](std::uint64_t id, quilla::procwin::Request request, int argument) {
      Say("request " + std::to_string(id) + " " + std::to_string(static_cast<int>(request)) + " " +
          std::to_string(argument));
      if (request == quilla::procwin::Request::Destroy) {
        quilla::procwin::Unpublish(id);
        Say("destroyed");
      }
    });
    quilla::procwin::Publish(7, quilla::unicode::Utf8ToUtf16(argv[3]), quilla::unicode::Utf8ToUtf16(argv[4]));
    Say("ready");
    WaitForever();
  }
  if (command == "registry-killed") {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    const DWORD first = 1;
    RegSetValueExW(key, u"Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&first), 4);
    Say("first written");
    quilla::sys::SetRegistryWriteHookForTesting([] { ::kill(::getpid(), SIGKILL); });
    const DWORD second = 2;
    RegSetValueExW(key, u"Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&second), 4);
    Say("not killed");
    return 1;
  }
  if (command == "registry-many" && argc == 5) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Many", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    const int n = std::atoi(argv[4]);
    for (int i = 0; i < n; ++i) {
      const std::u16string name = quilla::unicode::Utf8ToUtf16(argv[3] + std::to_string(i));
      const DWORD value = static_cast<DWORD>(i);
      if (RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4) != 0) return 1;
    }
    Say("done");
    return 0;
  }
  return 2;
}
