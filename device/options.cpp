// Command-line options of the device host.
#include <algorithm>
#include <cstdlib>

#include "device/host.h"

namespace quilla::host {
namespace {

bool ParseInt(const std::string& s, int* out) {
  if (s.empty() || s.size() > 9) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

}  // namespace

bool ParseScreen(const std::string& text, int* width, int* height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  int w = 0, h = 0;
  if (!ParseInt(text.substr(0, x), &w) || !ParseInt(text.substr(x + 1), &h)) return false;
  if (w < 16 || h < 16 || w > 4096 || h > 4096) return false;
  *width = w;
  *height = h;
  return true;
}

int FittingZoom(int screenWidth, int screenHeight, int usableWidth, int usableHeight) {
  // Upright and turned (the window follows the screen when the phone turns): the longer side
  // within the shorter side of the display.
  const int longer = std::max(screenWidth, screenHeight);
  const int room = std::min(usableWidth, usableHeight);
  int zoom = 8;
  while (zoom > 1 && longer * zoom > room) --zoom;
  return zoom;
}

std::optional<SYSTEMTIME> ParseStartTime(const std::string& t) {
  // YYYY-MM-DDTHH:MM
  if (t.size() != 16 || t[4] != '-' || t[7] != '-' || (t[10] != 'T' && t[10] != 't') || t[13] != ':')
    return std::nullopt;
  int y, mo, d, h, mi;
  if (!ParseInt(t.substr(0, 4), &y) || !ParseInt(t.substr(5, 2), &mo) || !ParseInt(t.substr(8, 2), &d) ||
      !ParseInt(t.substr(11, 2), &h) || !ParseInt(t.substr(14, 2), &mi))
    return std::nullopt;
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1601 || mo < 1 || mo > 12 || d < 1 || d > days[mo - 1] || h > 23 || mi > 59) return std::nullopt;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (mo == 2 && d == 29 && !leap) return std::nullopt;
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(mo);
  st.wDay = static_cast<WORD>(d);
  st.wHour = static_cast<WORD>(h);
  st.wMinute = static_cast<WORD>(mi);
  return st;
}

std::string DefaultRoot() {
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/quilla-device";
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string* error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        *error = "missing value for " + a;
        return false;
      }
      *out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--virtual-clock") {
      o.virtualClock = true;
    } else if (a == "--root") {
      if (!value(&o.root)) return std::nullopt;
    } else if (a == "--script") {
      if (!value(&o.script)) return std::nullopt;
    } else if (a == "--deployment") {
      if (!value(&o.deployment)) return std::nullopt;
    } else if (a == "--screen") {
      if (!value(&v)) return std::nullopt;
      if (!ParseScreen(v, &o.screenWidth, &o.screenHeight)) {
        *error = "bad --screen " + v + " (WxH)";
        return std::nullopt;
      }
    } else if (a == "--zoom") {
      if (!value(&v)) return std::nullopt;
      if (!ParseInt(v, &o.zoom) || o.zoom < 1 || o.zoom > 8) {
        *error = "bad --zoom " + v + " (1 to 8)";
        return std::nullopt;
      }
    } else if (a == "--start-time") {
      if (!value(&v)) return std::nullopt;
      o.startTime = ParseStartTime(v);
      if (!o.startTime) {
        *error = "bad --start-time " + v + " (YYYY-MM-DDTHH:MM)";
        return std::nullopt;
      }
    } else {
      *error = "unknown option " + a;
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace quilla::host
