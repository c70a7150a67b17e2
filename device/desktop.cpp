#include "device/desktop.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/device.h"
#include "platform/gdi/gdi.h"
#include "platform/win/host.h"
#include "platform/win/win.h"

extern char** environ;

namespace quilla::host {
namespace {

constexpr COLORREF kBackground = RGB(32, 64, 112);
constexpr COLORREF kTile = RGB(0, 120, 215);
constexpr COLORREF kText = RGB(255, 255, 255);

// 1 on the small screen, 2 from 480 pixels on the shorter side (the screen's dpi doubles there).
int Scale(int width, int height) { return std::min(width, height) >= 480 ? 2 : 1; }

// The program's name: its main window's caption, else its file's.
std::u16string ProgramName() {
  if (CWnd* main = quilla::win::MainWindow(); main && ::IsWindow(main->m_hWnd)) {
    char16_t text[64] = {};
    if (::GetWindowText(main->m_hWnd, text, 64) > 0) return text;
  }
  return u"Quilla";
}

void Paint() {
  const quilla::gdi::Surface& screen = quilla::win::Screen();
  const RECT all{0, 0, screen.width, screen.height};
  const RECT icon = DesktopIconRect(screen.width, screen.height);
  const int scale = Scale(screen.width, screen.height);
  const std::u16string name = ProgramName();
  HDC dc = ::GetDC(nullptr);
  HBRUSH background = ::CreateSolidBrush(kBackground);
  ::FillRect(dc, &all, background);
  ::DeleteObject(background);
  // The icon: a tile with the name's first letter.
  HBRUSH tile = ::CreateSolidBrush(kTile);
  HPEN edge = ::CreatePen(PS_SOLID, scale, kText);
  HGDIOBJ oldBrush = ::SelectObject(dc, tile);
  HGDIOBJ oldPen = ::SelectObject(dc, edge);
  ::RoundRect(dc, icon.left, icon.top, icon.right, icon.bottom, 8 * scale, 8 * scale);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(tile);
  ::DeleteObject(edge);
  LOGFONT big{};
  big.lfHeight = -22 * scale;
  big.lfWeight = FW_BOLD;
  HFONT letterFont = ::CreateFontIndirect(&big);
  HGDIOBJ oldFont = ::SelectObject(dc, letterFont);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, kText);
  RECT letter = icon;
  ::DrawText(dc, name.c_str(), name.empty() ? 0 : 1, &letter, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  LOGFONT small{};
  small.lfHeight = -12 * scale;
  HFONT nameFont = ::CreateFontIndirect(&small);
  ::SelectObject(dc, nameFont);
  RECT label{icon.left - 16 * scale, icon.bottom + 2 * scale, icon.right + 16 * scale, icon.bottom + 18 * scale};
  ::DrawText(dc, name.c_str(), static_cast<int>(name.size()), &label, DT_CENTER | DT_TOP | DT_SINGLELINE);
  ::SelectObject(dc, oldFont);
  ::DeleteObject(letterFont);
  ::DeleteObject(nameFont);
  ::ReleaseDC(nullptr, dc);
}

// The program's file in the root, started as the device starts a program: a copy of its own,
// headless (its screen is this one) and with its output left out of this device's log. Its exit
// status is collected so that no zombie stays behind.
void StartProgram(const std::string& root) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string absolute = fs::absolute(root, ec).string();
  const std::string program = (fs::path(ec ? root : absolute) / "Program Files" / "Quilla" / "Quilla.exe").string();
  std::vector<std::string> args = {program, "--root", ec ? root : absolute, "--headless"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    quilla::device::Log("desktop-start-failed");
    return;
  }
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace

RECT DesktopIconRect(int screenWidth, int screenHeight) {
  const int scale = Scale(screenWidth, screenHeight);
  const int size = 40 * scale;
  const int left = 20 * scale;
  const int top = 24 * scale;
  return RECT{left, top, left + size, top + size};
}

void InstallDesktop(const std::string& root) {
  quilla::win::Desktop desktop;
  desktop.paint = &Paint;
  desktop.tap = [root](POINT p) {
    const quilla::gdi::Surface& screen = quilla::win::Screen();
    const RECT icon = DesktopIconRect(screen.width, screen.height);
    if (::PtInRect(&icon, p)) StartProgram(root);
  };
  quilla::win::SetDesktop(std::move(desktop));
}

}  // namespace quilla::host
