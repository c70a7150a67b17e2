#include "platform/sys/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/device.h"
#include "platform/sys/paths.h"
#include "platform/sys/sys_util.h"
#include "platform/text_file.h"
#include "platform/unicode.h"

extern char** environ;

namespace {

struct MutexObject {
  int fd = -1;  // holds the lock for as long as the process lives
};

std::mutex g_mutexLock;
std::vector<std::unique_ptr<MutexObject>> g_mutexes;

HANDLE ProcessHandle(pid_t pid) {
  return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x50000000u) + static_cast<std::uintptr_t>(pid));
}

// Starts a host program; its exit status is collected by a waiting thread so that no zombie
// is left behind.
std::optional<pid_t> Spawn(const std::vector<std::string>& args, bool searchPath) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = searchPath ? ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ)
                            : ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (rc != 0) return std::nullopt;
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return pid;
}

// A device program's host file: a regular, executable file inside the root.
std::optional<std::string> ProgramFile(LPCWSTR devicePath) {
  if (devicePath == nullptr) return std::nullopt;
  std::optional<std::string> host = quilla::sys::HostPath(devicePath);
  if (!host) return std::nullopt;
  struct stat st {};
  if (::stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(host->c_str(), X_OK) != 0)
    return std::nullopt;
  return host;
}

std::optional<pid_t> StartDeviceProgram(const std::string& hostFile) {
  std::error_code ec;
  std::string root = std::filesystem::absolute(quilla::device::Root(), ec).string();
  if (ec) root = quilla::device::Root();
  return Spawn({hostFile, "--root", root}, false);
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (quilla::sys::FoldAscii(text[i]) != quilla::sys::FoldAscii(prefix[i])) return false;
  return true;
}

bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix) {
  return text.size() >= suffix.size() && StartsWithNoCase(text.substr(text.size() - suffix.size()), suffix);
}


void Fail(LPSHELLEXECUTEINFOW info, DWORD error, std::uintptr_t shellCode) {
  info->hInstApp = reinterpret_cast<HINSTANCE>(shellCode);
  SetLastError(error);
}

}  // namespace

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL, LPCWSTR name) {
  auto object = std::make_unique<MutexObject>();
  SetLastError(ERROR_SUCCESS);
  if (name != nullptr && *name != 0) {
    const std::string run = quilla::sys::RunFolder();
    if (run.empty()) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return nullptr;
    }
    const std::string file = run + "/mutex-" + quilla::sys::ToHex(quilla::unicode::Utf16ToUtf8(name)) + ".lock";
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      object->fd = fd;
    } else {
      ::close(fd);
      SetLastError(ERROR_ALREADY_EXISTS);
    }
  }
  std::lock_guard<std::mutex> lock(g_mutexLock);
  g_mutexes.push_back(std::move(object));
  return g_mutexes.back().get();
}

BOOL CreateProcessW(LPCWSTR imageName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD, LPVOID, LPWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION processInfo) {
  if (commandLine != nullptr && *commandLine != 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  const std::optional<std::string> host = ProgramFile(imageName);
  if (!host) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  const std::optional<pid_t> pid = StartDeviceProgram(*host);
  if (!pid) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (processInfo != nullptr) {
    processInfo->hProcess = ProcessHandle(*pid);
    processInfo->hThread = ProcessHandle(*pid);
    processInfo->dwProcessId = static_cast<DWORD>(*pid);
    processInfo->dwThreadId = static_cast<DWORD>(*pid);
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL ShellExecuteExW(LPSHELLEXECUTEINFOW info) {
  if (info == nullptr || info->cbSize != kShellExecuteInfoDeviceSize) {
    SetLastError(quilla::sys::kErrorInvalidParameter);
    return FALSE;
  }
  const std::u16string_view target = info->lpFile ? std::u16string_view(info->lpFile) : std::u16string_view();
  quilla::device::Log("shell-open " + quilla::device::LogQuoted(target));
  info->hProcess = nullptr;
  if (info->lpVerb != nullptr && *info->lpVerb != 0 && !(std::u16string_view(info->lpVerb).size() == 4 &&
                                                         StartsWithNoCase(info->lpVerb, u"open"))) {
    Fail(info, ERROR_NO_ASSOCIATION, 31);
    return FALSE;
  }
  std::optional<pid_t> pid;
  if (StartsWithNoCase(target, u"http://") || StartsWithNoCase(target, u"https://")) {
    // The profile's browser command, split at blanks (no shell); the URL is its last argument.
    const std::string command = quilla::device::ProfileValue("browser", "command");
    const std::vector<std::string_view> words = quilla::text_file::Words(command);
    std::vector<std::string> args(words.begin(), words.end());
    if (args.empty()) {
      Fail(info, ERROR_NO_ASSOCIATION, 31);
      return FALSE;
    }
    args.push_back(quilla::unicode::Utf16ToUtf8(target));
    pid = Spawn(args, true);
    if (!pid) {
      Fail(info, ERROR_FILE_NOT_FOUND, 2);
      return FALSE;
    }
  } else if (EndsWithNoCase(target, u".exe")) {
    const std::u16string path(target);
    const std::optional<std::string> host = ProgramFile(path.c_str());
    pid = host ? StartDeviceProgram(*host) : std::nullopt;
    if (!pid) {
      Fail(info, ERROR_FILE_NOT_FOUND, 2);
      return FALSE;
    }
  } else {
    Fail(info, ERROR_NO_ASSOCIATION, 31);
    return FALSE;
  }
  info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(42));
  if (info->fMask & SEE_MASK_NOCLOSEPROCESS) info->hProcess = ProcessHandle(*pid);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
