// Fuzz target: the three settings values of the registry ("_SA", "_SETTINGINFO" and
// "_SETTINGINFO1", the input's NUL-separated parts as UTF-8) written with the profile functions
// and read back by the application object's LoadSettings, which sets the variables from them,
// opens the protected personal key and chooses the server.
//
// The device of this target has a fixed protection key (32 bytes of 0x51), so that a seed may
// hold a personal key in the protected form that this device opens.
//
// Invariants: what LoadSettings reads, SaveSettings writes so that the next LoadSettings reads
// the same variables, personal key and server again.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/globals.h"
#include "core/variable_store.h"
#include "platform/device.h"
#include "platform/unicode.h"
#include "shell/quilla_app.h"
#include "tests/fuzz/driver/surface_canvas.h"

namespace {

std::string g_root;

void RemoveRoot() {
  std::error_code ec;
  std::filesystem::remove_all(g_root, ec);
}

void SetUpDevice() {
  // Every registry write is flushed to its file: in memory where the system has a memory
  // file system, the target runs many times faster.
  std::error_code ec;
  std::string pattern = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
  pattern += "/quilla-fuzz-settings-XXXXXX";
  const char* made = mkdtemp(pattern.data());
  if (made == nullptr) std::abort();
  g_root = made;
  std::atexit(RemoveRoot);
  quilla::device::SetRoot(g_root);
  std::filesystem::create_directories(std::filesystem::path(g_root) / "Program Files" / "Quilla");
  std::ofstream(std::filesystem::path(g_root) / "protect.key", std::ios::binary) << std::string(32, '\x51');
  AfxWinInit();
  theApp.SetRegistryKey(u"ZVK");
}

// The next NUL-separated part of the input.
std::u16string TakePart(std::string_view* rest) {
  const size_t end = rest->find('\0');
  const std::string_view part = rest->substr(0, end);
  *rest = end == std::string_view::npos ? std::string_view() : rest->substr(end + 1);
  return quilla::unicode::Utf8ToUtf16(part);
}

// What a load left: the saved variables (their "name,value|" pieces in any order), the
// personal key and the server.
struct Loaded {
  std::vector<std::string> vars;
  CUtf8String key;
  CUtf8String server;
  bool operator==(const Loaded& other) const {
    return vars == other.vars && key == other.key && server == other.server;
  }
};
Loaded TakeLoaded() {
  const CUtf8String all = GetPersistentVars();
  std::vector<std::string> pieces;
  std::string_view rest(all.GetString(), static_cast<size_t>(all.GetLength()));
  while (!rest.empty()) {
    const size_t end = rest.find('|');
    pieces.emplace_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  std::sort(pieces.begin(), pieces.end());
  return Loaded{pieces, GetVar(CUtf8String("_RC4KEY")), GetCurrentServer()};
}

void Reset() {
  ClearVariables();
  SetCurrentServer(CUtf8String());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (SetUpDevice(), true);
  (void)ready;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::u16string sa = TakePart(&rest);
  const std::u16string info = TakePart(&rest);
  const std::u16string info1 = TakePart(&rest);
  theApp.WriteProfileString(u"QuillaOTA", u"_SA", sa.c_str());
  theApp.WriteProfileString(u"QuillaOTA", u"_SETTINGINFO", info.c_str());
  theApp.WriteProfileString(u"QuillaOTA", u"_SETTINGINFO1", info1.c_str());
  theApp.LoadSettings();
  theApp.SaveSettings();
  const Loaded first = TakeLoaded();
  Reset();
  theApp.LoadSettings();
  theApp.SaveSettings();
  fuzzing::Check(TakeLoaded() == first, "the settings saved read back as they were read");
  Reset();
  return 0;
}
