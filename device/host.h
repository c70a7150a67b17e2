// The device host: parses the options, lays out the device root, sets up the screen (an SDL2
// window or headless), the clock and the script driver, then runs the program on this thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/wintypes.h"

namespace quilla::host {

struct Options {
  std::string root;  // empty: the default root
  int screenWidth = 0;
  int screenHeight = 0;  // 0: from the profile
  bool headless = false;
  int zoom = 0;  // 0: the largest that fits the display (FittingZoom)
  std::string script;  // "-" for standard input
  bool virtualClock = false;
  std::optional<SYSTEMTIME> startTime;
  std::string deployment;
};

// Parses argv; on a bad option returns nullopt and sets error.
std::optional<Options> ParseOptions(int argc, char** argv, std::string* error);
// "YYYY-MM-DDTHH:MM".
std::optional<SYSTEMTIME> ParseStartTime(const std::string& text);
// "WxH".
bool ParseScreen(const std::string& text, int* width, int* height);
// The window's zoom when none is given: the largest factor (1 to 8) at which the phone's screen,
// upright or turned, fits the display's usable area; 1 when even that does not fit.
int FittingZoom(int screenWidth, int screenHeight, int usableWidth, int usableHeight);
std::string DefaultRoot();

// Creates the root's folders and profile when missing; copies the deployment file beside the
// program when one is given. False when the root cannot be made.
bool LayOutRoot(const std::string& root, const std::string& deployment, std::string* error);

// The program: returns its exit code. Runs on the UI thread.
using ProgramEntry = int (*)();

int HostMain(int argc, char** argv, ProgramEntry program);

// Set when the program has returned (the script's quit waits for it).
bool ProgramFinished();
// Waits until done() holds or the program has returned (true), or timeoutMs pass (false). The
// condition is asked again whenever the UI thread has run out of work, not on a clock.
bool WaitForProgram(int timeoutMs, const std::function<bool()>& done);

}  // namespace quilla::host
