// The device's screen in an SDL2 window: the surface scaled by the zoom, the mouse as the
// stylus, the keyboard as the phone's keys and typing (key_input.h); closing the window asks the
// program to close. Everything here runs on the UI thread.
#pragma once

#include <memory>
#include <string>

namespace quilla::host {

class SdlScreen {
 public:
  static std::unique_ptr<SdlScreen> Open(int zoom, std::string* error);
  ~SdlScreen();
  SdlScreen(const SdlScreen&) = delete;
  SdlScreen& operator=(const SdlScreen&) = delete;

  // Delivers the window's events to the device and shows the screen when it changed.
  void Poll();

 private:
  SdlScreen() = default;
  void Present();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quilla::host
