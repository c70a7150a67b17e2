// quilla-cabinstall: the device's CAB installer, as far as the program's package needs it.
//
//   quilla-cabinstall install|uninstall --root DIR [--program FILE] [--hook FILE] [--images DIR]
//
// install: puts the setup library into "\Program Files\Quilla\", loads it, calls Install_Init,
// copies the program (as Quilla.exe) and its ImageSmall\ and ImageBig\ folders, then calls
// Install_Exit with the installation folder and undoes everything when it answers 1.
// uninstall: loads the installed setup library, calls Uninstall_Init, removes the files and
// calls Uninstall_Exit. The setup library imports its system calls from this process.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "installhook/setup_dll.h"
#include "platform/afx.h"
#include "platform/device.h"

namespace fs = std::filesystem;

namespace {

// The calls a setup library may import: referenced here so that they are linked in and exported.
[[gnu::used]] const void* const kSetupImports[] = {
    reinterpret_cast<const void*>(&FindWindow),     reinterpret_cast<const void*>(&DestroyWindow),
    reinterpret_cast<const void*>(&Sleep),          reinterpret_cast<const void*>(&CreateProcessW),
    reinterpret_cast<const void*>(&ShellExecuteExW),
};

constexpr char16_t kInstallFolder[] = u"\\Program Files\\Quilla";
constexpr char kProgramName[] = "Quilla.exe";
constexpr char kHookName[] = "libOndrel.so";
const char* const kImageFolders[] = {"ImageSmall", "ImageBig"};

struct Options {
  std::string mode;
  std::string root;
  std::string program = QUILLA_DEFAULT_PROGRAM;
  std::string hook = QUILLA_DEFAULT_HOOK;
  std::string images = QUILLA_DEFAULT_IMAGES;
};

int Usage() {
  std::fprintf(stderr,
               "usage: quilla-cabinstall install|uninstall --root DIR [--program FILE] [--hook FILE] "
               "[--images DIR]\n");
  return 2;
}

// Copies a file under a temporary name and renames it into place, so that a running copy of
// the old file is not disturbed.
bool CopyFile(const fs::path& from, const fs::path& to, fs::perms perms) {
  std::error_code ec;
  const fs::path tmp = to.string() + ".new";
  fs::copy_file(from, tmp, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::permissions(tmp, perms, ec);
  if (!ec) fs::rename(tmp, to, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

void RemoveInstalled(const fs::path& folder) {
  std::error_code ec;
  fs::remove(folder / kProgramName, ec);
  for (const char* images : kImageFolders) fs::remove_all(folder / images, ec);
}

// The installation folder goes once nothing else is left in it.
void RemoveFolderIfEmpty(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_empty(folder, ec) && !ec) fs::remove(folder, ec);
}

struct Hook {
  void* handle = nullptr;
  InstallInitFn installInit = nullptr;
  InstallExitFn installExit = nullptr;
  UninstallInitFn uninstallInit = nullptr;
  UninstallExitFn uninstallExit = nullptr;

  bool Load(const fs::path& file) {
    handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      std::fprintf(stderr, "quilla-cabinstall: %s\n", dlerror());
      return false;
    }
    auto dllMain = reinterpret_cast<DllMainFn>(dlsym(handle, "DllMain"));
    installInit = reinterpret_cast<InstallInitFn>(dlsym(handle, "Install_Init"));
    installExit = reinterpret_cast<InstallExitFn>(dlsym(handle, "Install_Exit"));
    uninstallInit = reinterpret_cast<UninstallInitFn>(dlsym(handle, "Uninstall_Init"));
    uninstallExit = reinterpret_cast<UninstallExitFn>(dlsym(handle, "Uninstall_Exit"));
    if (!dllMain || !installInit || !installExit || !uninstallInit || !uninstallExit ||
        !dllMain(handle, DLL_PROCESS_ATTACH, nullptr)) {
      std::fprintf(stderr, "quilla-cabinstall: %s is not a setup library\n", file.c_str());
      return false;
    }
    return true;
  }
  ~Hook() {
    if (handle) dlclose(handle);
  }
};

int Install(const Options& options, const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  const bool previouslyInstalled = fs::exists(folder / kProgramName);
  const fs::path hookFile = folder / kHookName;
  if (!CopyFile(options.hook, hookFile, fs::perms(0755))) {
    std::fprintf(stderr, "quilla-cabinstall: cannot copy %s\n", options.hook.c_str());
    return 2;
  }
  Hook hook;
  if (!hook.Load(hookFile)) {
    fs::remove(hookFile, ec);
    return 2;
  }
  if (hook.installInit(nullptr, TRUE, previouslyInstalled, kInstallFolder) != codINSTALL_INIT_CONTINUE) {
    quilla::device::Log("cab-install cancelled");
    fs::remove(hookFile, ec);
    return 1;
  }
  WORD failedFolders = 0;
  WORD failedFiles = 0;
  if (!CopyFile(options.program, folder / kProgramName, fs::perms(0755))) ++failedFiles;
  for (const char* images : kImageFolders) {
    const fs::path from = fs::path(options.images) / images;
    if (!fs::is_directory(from)) continue;
    fs::remove_all(folder / images, ec);
    fs::copy(from, folder / images, fs::copy_options::recursive, ec);
    if (ec) ++failedFolders;
  }
  if (hook.installExit(nullptr, kInstallFolder, failedFolders, failedFiles, 0, 0, 0) == codINSTALL_EXIT_UNINSTALL) {
    RemoveInstalled(folder);
    fs::remove(hookFile, ec);
    RemoveFolderIfEmpty(folder);
    quilla::device::Log("cab-install undone");
    return 1;
  }
  quilla::device::Log("cab-install done");
  return 0;
}

int Uninstall(const fs::path& folder) {
  const fs::path hookFile = folder / kHookName;
  Hook hook;
  if (!fs::exists(hookFile) || !hook.Load(hookFile)) {
    std::fprintf(stderr, "quilla-cabinstall: nothing installed in %s\n", folder.c_str());
    return 2;
  }
  if (hook.uninstallInit(nullptr, kInstallFolder) != codUNINSTALL_INIT_CONTINUE) {
    quilla::device::Log("cab-uninstall cancelled");
    return 1;
  }
  RemoveInstalled(folder);
  hook.uninstallExit(nullptr);
  std::error_code ec;
  fs::remove(hookFile, ec);
  RemoveFolderIfEmpty(folder);
  quilla::device::Log("cab-uninstall done");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  Options options;
  options.mode = argv[1];
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--root") {
      options.root = value;
    } else if (flag == "--program") {
      options.program = value;
    } else if (flag == "--hook") {
      options.hook = value;
    } else if (flag == "--images") {
      options.images = value;
    } else {
      return Usage();
    }
  }
  if (argc % 2 != 0 || options.root.empty() || (options.mode != "install" && options.mode != "uninstall"))
    return Usage();
  std::error_code ec;
  fs::create_directories(options.root, ec);
  quilla::device::SetRoot(fs::absolute(options.root, ec).string());
  const std::optional<std::string> folder = quilla::sys::HostPath(kInstallFolder);
  if (!folder) return Usage();
  return options.mode == "install" ? Install(options, *folder) : Uninstall(*folder);
}
