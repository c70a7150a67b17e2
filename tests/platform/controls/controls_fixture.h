// A clean window system for every control test: virtual clock, a QVGA screen, a white form that
// records the notifications its controls send, and helpers that act as the user does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/win/host.h"
#include "platform/win/win.h"

namespace ctltest {

struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  UINT code;  // WM_NOTIFY: the header's code
  UINT_PTR from;
};

// A full-screen white popup that records WM_COMMAND, WM_NOTIFY, WM_VSCROLL and WM_HSCROLL.
class Form : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND || message == WM_VSCROLL || message == WM_HSCROLL) {
      seen.push_back({message, wParam, lParam, 0, 0});
    } else if (message == WM_NOTIFY) {
      const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
      seen.push_back({message, wParam, lParam, nm->code, nm->idFrom});
    } else if (message == WM_TIMER || message == WM_USER + 7) {
      seen.push_back({message, wParam, lParam, 0, 0});
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  BOOL Open(int w = 240, int h = 320) { return CreateEx(0, u"", u"form", WS_POPUP | WS_VISIBLE, CRect(0, 0, w, h), nullptr, 0); }
  int Count(UINT message, UINT code) const {
    int n = 0;
    for (const Seen& s : seen) {
      if (s.message != message) continue;
      if (message == WM_NOTIFY ? s.code == code : HIWORD(s.wParam) == code) ++n;
    }
    return n;
  }
  std::vector<Seen> seen;
};

inline void Pump() {
  quilla::win::PaintAll();
  quilla::win::PumpPending();
  quilla::win::PaintAll();
}

inline void Tap(int x, int y) {
  quilla::win::InjectPenDown(x, y);
  quilla::win::InjectPenUp(x, y);
}

inline void Key(UINT vk) {
  keybd_event(static_cast<BYTE>(vk), 0, 0, 0);
  keybd_event(static_cast<BYTE>(vk), 0, KEYEVENTF_KEYUP, 0);
}

inline void Type(std::u16string_view text) {
  for (char16_t ch : text) quilla::win::InjectChar(ch);
}

inline std::u16string TextOf(HWND h) {
  const int n = ::GetWindowTextLength(h);
  std::u16string s(static_cast<size_t>(n) + 1, u'\0');
  s.resize(static_cast<size_t>(::GetWindowText(h, s.data(), n + 1)));
  return s;
}

// The screen pixel (0x00RRGGBB).
inline std::uint32_t Pixel(int x, int y) {
  const quilla::gdi::Surface& s = quilla::win::Screen();
  return s.pixels[static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x)];
}

inline std::uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// Keeps a screenshot under build/screens/controls/.
inline void Shot(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(QUILLA_SCREENS) / "controls";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(quilla::gdi::WritePng(quilla::win::Screen(), (dir / (name + ".png")).string()));
}

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quilla::win::ResetForTests();
    quilla::win::InitScreen(240, 320);
    quilla::controls::ResetShellForTests();
    quilla::win::TakePendingMessageBoxAnswer();
    ASSERT_TRUE(form.Open());
    Pump();
  }
  void TearDown() override {
    form.DestroyWindow();
    quilla::win::ResetForTests();
  }
  Form form;
};

}  // namespace ctltest
