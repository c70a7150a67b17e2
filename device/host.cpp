#include "device/host.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "device/script.h"
#include "device/sdl_screen.h"
#include "platform/device.h"
#include "platform/net/net.h"
#include "platform/sys/registry.h"
#include "platform/unicode.h"
#include "platform/win/host.h"

namespace quilla::host {
namespace {

std::atomic<bool> g_finished{false};

void Usage() {
  std::cerr << "usage: quilla [--root DIR] [--screen WxH] [--headless] [--zoom N] [--script FILE|-]\n"
               "              [--virtual-clock] [--start-time YYYY-MM-DDTHH:MM] [--deployment FILE]\n";
}

int ProfileInt(const char* section, const char* key, int fallback) {
  const std::string v = quilla::device::ProfileValue(section, key);
  if (v.empty() || v.size() > 5 || v.find_first_not_of("0123456789") != std::string::npos) return fallback;
  const int n = std::atoi(v.c_str());
  return n >= 16 && n <= 4096 ? n : fallback;
}

// The phone book's entries of device.ini have their "DevCfg" block in the device registry, as
// the device keeps it for its connections. Written only when one is missing or stale.
void SyncPhoneBookRegistry() {
  for (const quilla::net::PhoneBookEntry& entry : quilla::net::ReadPhoneBook()) {
    const std::vector<BYTE> wanted = quilla::net::DevCfgBlock(entry.apn);
    const std::u16string path = u"Comm\\RasBook\\" + quilla::unicode::Utf8ToUtf16(entry.description);
    std::vector<BYTE> stored(wanted.size() + 1, 0);
    DWORD size = static_cast<DWORD>(stored.size());
    DWORD type = 0;
    HKEY key = nullptr;
    LONG result = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
    if (result == 0) {
      result = RegQueryValueExW(key, u"DevCfg", nullptr, &type, stored.data(), &size);
      RegCloseKey(key);
    }
    stored.resize(result == 0 ? size : 0);
    if (result != 0 || stored != wanted) {
      quilla::net::WritePhoneBookRegistry();
      return;
    }
  }
}

}  // namespace

bool ProgramFinished() { return g_finished.load(); }

int HostMain(int argc, char** argv, ProgramEntry program) {
  std::string error;
  std::optional<Options> options = ParseOptions(argc, argv, &error);
  if (!options) {
    std::cerr << "quilla: " << error << "\n";
    Usage();
    return 2;
  }
  const std::string root = options->root.empty() ? DefaultRoot() : options->root;
  if (!LayOutRoot(root, options->deployment, &error)) {
    std::cerr << "quilla: " << error << "\n";
    return 2;
  }
  quilla::device::SetRoot(root);
  SyncPhoneBookRegistry();

  int width = options->screenWidth;
  int height = options->screenHeight;
  if (!width) {
    width = ProfileInt("screen", "width", 240);
    height = ProfileInt("screen", "height", 320);
  }
  quilla::win::BindUiThread();
  if (options->virtualClock) quilla::win::UseVirtualClock(true);
  if (options->startTime) quilla::win::SetStartLocalTime(*options->startTime);
  quilla::win::InitScreen(width, height);

  std::unique_ptr<SdlScreen> window;
  if (!options->headless) {
    window = SdlScreen::Open(options->zoom, &error);
    if (!window) {
      std::cerr << "quilla: " << error << " (use --headless without a display)\n";
      return 2;
    }
    SdlScreen* raw = window.get();
    quilla::win::SetIdleHook([raw] { raw->Poll(); }, 10);
  }

  std::unique_ptr<ScriptDriver> script;
  if (!options->script.empty()) {
    script = ScriptDriver::Start(options->script, &error);
    if (!script) {
      std::cerr << "quilla: " << error << "\n";
      return 2;
    }
  }

  const int code = program();
  g_finished = true;
  // A script command still waiting on this thread returns now; the driver runs no more.
  quilla::win::EndUiThread();
  quilla::win::SetIdleHook(nullptr, 10);
  quilla::device::Log("exit " + std::to_string(code));
  std::fflush(stdout);
  script.reset();
  window.reset();
  return code;
}

}  // namespace quilla::host
