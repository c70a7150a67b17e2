// A clean device for every widget test: its own device root with the generated skin installed
// where the program looks for it, a window system on the virtual clock, an empty download
// queue, and helpers that read the screen and keep screenshots.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "core/download_queue.h"
#include "core/variable_store.h"
#include "platform/afx.h"
#include "platform/device.h"
#include "platform/gdi/surface.h"
#include "platform/win/host.h"
#include "tests/support/download_worker.h"

namespace formstest {

namespace fs = std::filesystem;

inline bool InstallSkin(const fs::path& root) {
  const fs::path program = root / "Program Files" / "Quilla";
  std::error_code ec;
  for (const char* folder : {"ImageSmall", "ImageBig"}) {
    const fs::path from = fs::path(QUILLA_SKIN_DIR) / folder;
    if (!fs::is_directory(from)) return false;
    fs::create_directories(program / folder, ec);
    fs::copy(from, program / folder, fs::copy_options::overwrite_existing | fs::copy_options::recursive, ec);
    if (ec) return false;
  }
  return true;
}

// The screen pixel as 0x00RRGGBB.
inline std::uint32_t Pixel(int x, int y) {
  const quilla::gdi::Surface& s = quilla::win::Screen();
  return s.pixels[static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x)];
}

// A COLORREF (0x00BBGGRR) as a screen pixel.
inline std::uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// How many screen pixels of the rectangle have exactly that colour.
inline int CountPixels(const RECT& r, COLORREF color) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (Pixel(x, y) == Rgb(color)) ++n;
  return n;
}

inline void Shot(const std::string& name) {
  const fs::path dir = fs::path(QUILLA_SCREENS) / "forms";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(quilla::gdi::WritePng(quilla::win::Screen(), (dir / (name + ".png")).string()));
}

// A new screen of that size, with the application's skin choice made as at start-up.
void SetScreen(int width, int height);

inline void Pump() {
  quilla::win::PaintAll();
  quilla::win::PumpPending();
  quilla::win::PaintAll();
}

// A key pressed and released, or a tap at a screen point, and everything it causes handled.
inline void Key(UINT vk) {
  quilla::win::InjectKey(vk, true);
  quilla::win::InjectKey(vk, false);
  Pump();
}
inline void Tap(int x, int y) {
  quilla::win::InjectPenDown(x, y);
  quilla::win::InjectPenUp(x, y);
  Pump();
}

// The download worker as these tests play it.
using testsupport::ClearRequests;
using testsupport::RequestsFor;
using testsupport::Serve;

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quilla::win::ResetForTests();
    char tmpl[] = "/tmp/quilla-forms-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    quilla::device::SetRoot(root_.string());
    ASSERT_TRUE(InstallSkin(root_)) << "no generated skin in " << QUILLA_SKIN_DIR;
    SetCurrentServer("127.0.0.5:8080");
    ClearRequests();
    SetScreen(240, 320);
  }
  void TearDown() override {
    quilla::win::ResetForTests();
    ClearRequests();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path root_;
};

}  // namespace formstest
