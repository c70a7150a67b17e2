// A device for the quick-entry dialog tests: a device root with the generated skin where the
// program looks for it, the skin loaded for the screen size, an empty download queue, a clean
// history, and a step runner that drives the dialog from inside its modal loop.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/download_queue.h"
#include "core/history.h"
#include "core/skin.h"
#include "core/variable_store.h"
#include "platform/afx.h"
#include "platform/device.h"
#include "platform/gdi/surface.h"
#include "platform/win/host.h"
#include "shell/quilla_app.h"
#include "tests/support/download_worker.h"

namespace hotktest {

namespace fs = std::filesystem;

// The build folder: the test binary lives in <build>/tests/shell.
inline fs::path BuildDir() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path();
  return self.parent_path().parent_path().parent_path();
}

inline fs::path SkinDir() {
#ifdef QUILLA_SKIN_DIR
  return fs::path(QUILLA_SKIN_DIR);
#else
  return BuildDir() / "skin";
#endif
}

inline fs::path ScreensDir() {
#ifdef QUILLA_SCREENS
  return fs::path(QUILLA_SCREENS) / "hotk";
#else
  return BuildDir() / "screens" / "hotk";
#endif
}

inline bool InstallSkin(const fs::path& root) {
  const fs::path program = root / "Program Files" / "Quilla";
  std::error_code ec;
  for (const char* folder : {"ImageSmall", "ImageBig"}) {
    const fs::path from = SkinDir() / folder;
    if (!fs::is_directory(from)) return false;
    fs::create_directories(program / folder, ec);
    fs::copy(from, program / folder, fs::copy_options::overwrite_existing | fs::copy_options::recursive, ec);
    if (ec) return false;
  }
  return true;
}

// The screen pixel as 0x00RRGGBB, and a COLORREF in that form.
inline std::uint32_t Pixel(int x, int y) {
  const quilla::gdi::Surface& s = quilla::win::Screen();
  return s.pixels[static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x)];
}
inline std::uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

inline void Shot(const std::string& name) {
  const fs::path dir = ScreensDir();
  std::error_code ec;
  fs::create_directories(dir, ec);
  EXPECT_TRUE(quilla::gdi::WritePng(quilla::win::Screen(), (dir / (name + ".png")).string()));
}

// A new screen of that size, the application's skin choice made and its images loaded.
inline void SetScreen(int width, int height) {
  quilla::win::InitScreen(width, height);
  const bool big = width * height > BIG_SCREEN_PIXELS;
  theApp.m_bBigScreen = big ? 1 : 0;
  theApp.m_strImageFolder = big ? u"\\Program Files\\Quilla\\ImageBig\\" : u"\\Program Files\\Quilla\\ImageSmall\\";
  ClearSkinImages();
  LoadSkinImages(theApp.m_strImageFolder);
}

// The download worker as these tests play it.
using testsupport::ClearRequests;
using testsupport::RequestsFor;
using testsupport::Serve;

// Runs its steps one after the other on the UI thread, each after the input the previous one
// injected has been handled (a step that presses "←" needs one more step for the backspace,
// which the key handler injects itself).
class Steps {
 public:
  Steps& Then(std::function<void()> step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  // An empty step: lets input injected by the handlers of the previous step arrive.
  Steps& Settle() { return Then([] {}); }
  void Start() {
    quilla::win::PostToUiThread([this] { Run(); });
  }
  bool Finished() const { return next_ == steps_.size(); }

 private:
  void Run() {
    if (next_ >= steps_.size()) return;
    std::function<void()> step = steps_[next_++];
    step();
    quilla::win::PostToUiThread([this] { Run(); });
  }
  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
};

inline void Tap(const RECT& r) {
  const int x = (r.left + r.right) / 2;
  const int y = (r.top + r.bottom) / 2;
  quilla::win::InjectPenDown(x, y);
  quilla::win::InjectPenUp(x, y);
}

class HotKTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quilla::win::ResetForTests();
    char tmpl[] = "/tmp/quilla-hotk-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    quilla::device::SetRoot(root_.string());
    ASSERT_TRUE(InstallSkin(root_)) << "no generated skin in " << SkinDir();
    SetCurrentServer("127.0.0.7:8080");
    ClearRequests();
    ClearHistory();
    SetScreen(240, 320);
  }
  void TearDown() override {
    quilla::win::ResetForTests();
    ClearRequests();
    ClearHistory();
    ClearSkinImages();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path root_;
};

}  // namespace hotktest
