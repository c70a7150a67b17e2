// Ondrel, the setup library of the CAB package: closes a running copy of the program before it
// is installed or removed, and starts the program once it is installed.
#include "installhook/setup_dll.h"
#include "platform/afx.h"

namespace {

// The caption searched for is the program file's name.
constexpr char16_t kProgramFile[] = u"Quilla.exe";
constexpr DWORD kStartWaitMs = 5000;

// Appends text at pos without passing the last unit of the buffer (kept for the NUL); false
// when the text does not fit.
bool Append(char16_t* buffer, size_t& pos, const char16_t* text) {
  for (; *text != 0; ++text) {
    if (pos + 1 >= MAX_PATH) return false;
    buffer[pos++] = *text;
  }
  return true;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) BOOL DllMain(HANDLE, DWORD, LPVOID) { return TRUE; }

__attribute__((visibility("default"))) codINSTALL_INIT Install_Init(HWND, BOOL, BOOL, LPCWSTR) {
  HWND running = FindWindow(nullptr, kProgramFile);
  if (running != nullptr) DestroyWindow(running);
  return codINSTALL_INIT_CONTINUE;
}

__attribute__((visibility("default"))) codINSTALL_EXIT Install_Exit(HWND, LPCWSTR installFolder, WORD, WORD, WORD,
                                                                    WORD, WORD) {
  if (installFolder == nullptr) return codINSTALL_EXIT_UNINSTALL;
  char16_t path[MAX_PATH] = {};
  size_t pos = 0;
  if (!Append(path, pos, installFolder) || !Append(path, pos, u"\\") || !Append(path, pos, kProgramFile))
    return codINSTALL_EXIT_UNINSTALL;

  PROCESS_INFORMATION process{};
  BOOL started = CreateProcess(path, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &process);
  if (!started) {
    SHELLEXECUTEINFO info{};
    info.cbSize = 60;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = u"open";
    info.lpFile = path;
    info.nShow = SW_SHOWNORMAL;
    started = ShellExecuteEx(&info);
  }
  if (!started) return codINSTALL_EXIT_UNINSTALL;
  Sleep(kStartWaitMs);
  return codINSTALL_EXIT_DONE;
}

__attribute__((visibility("default"))) codUNINSTALL_INIT Uninstall_Init(HWND, LPCWSTR) {
  HWND running = FindWindow(nullptr, kProgramFile);
  if (running != nullptr) {
    DestroyWindow(running);
    return codUNINSTALL_INIT_CONTINUE;
  }
  Sleep(kStartWaitMs);
  return codUNINSTALL_INIT_CONTINUE;
}

__attribute__((visibility("default"))) codUNINSTALL_EXIT Uninstall_Exit(HWND) { return codUNINSTALL_EXIT_DONE; }

}  // extern "C"
