// A clean window system for every test: virtual clock at 0, a QVGA screen, the test templates.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/host.h"
#include "platform/win/win.h"

namespace wintest {

// Template ids of the tests.
constexpr UINT kPopupDialog = 9001;     // 100x80 DLU popup, no controls
constexpr UINT kChildDialog = 9002;     // child dialog, no controls
constexpr UINT kControlsDialog = 9003;  // popup with an edit 1011 (tab stop) and a static 1012

struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A window that records every message it gets.
class Probe : public CWnd {
 public:
  explicit Probe(std::vector<Seen>* log = nullptr) : log_(log) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (log_) log_->push_back({m_hWnd, message, wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
  BOOL CreatePopup(int x, int y, int w, int h, CWnd* owner = nullptr, DWORD extra = 0) {
    return CreateEx(0, u"", u"probe", WS_POPUP | WS_VISIBLE | extra, CRect(x, y, x + w, y + h), owner, 0);
  }
  BOOL CreateChild(CWnd* parent, int x, int y, int w, int h, UINT id, DWORD extra = 0) {
    return Create(u"", u"child", WS_CHILD | WS_VISIBLE | extra, CRect(x, y, x + w, y + h), parent, id);
  }
  std::vector<Seen>* log_;
};

inline int Count(const std::vector<Seen>& log, UINT message, HWND hwnd = nullptr) {
  int n = 0;
  for (const Seen& s : log)
    if (s.message == message && (!hwnd || s.hwnd == hwnd)) ++n;
  return n;
}

// Takes and dispatches every message there is now (of the window when one is named); the
// messages that came out, in order.
inline std::vector<UINT> DrainMessages(HWND filter = nullptr) {
  std::vector<UINT> order;
  MSG m;
  while (PeekMessage(&m, filter, 0, 0, PM_REMOVE)) {
    if (m.message == WM_NULL) continue;
    order.push_back(m.message);
    DispatchMessage(&m);
  }
  return order;
}

class WinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quilla::win::ResetForTests();
    quilla::win::InitScreen(240, 320);
    static bool registered = false;
    if (!registered) {
      registered = true;
      quilla::win::DialogTemplate popup;
      popup.id = kPopupDialog;
      popup.style = WS_POPUP | WS_VISIBLE | DS_SETFONT;
      popup.cx = 100;
      popup.cy = 80;
      popup.caption = u"popup";
      popup.fontFace = u"System";
      popup.fontPoints = 9;
      quilla::win::RegisterDialogTemplate(popup);
      quilla::win::DialogTemplate child;
      child.id = kChildDialog;
      child.style = WS_CHILD | WS_VISIBLE;
      child.cx = 60;
      child.cy = 40;
      quilla::win::RegisterDialogTemplate(child);
      quilla::win::DialogTemplate controls = popup;
      controls.id = kControlsDialog;
      controls.controls.push_back({u"EDIT", u"", 1011, WS_VISIBLE | WS_TABSTOP, 0, 4, 4, 80, 12});
      controls.controls.push_back({u"STATIC", u"label", 1012, WS_VISIBLE, 0, 4, 20, 80, 12});
      quilla::win::RegisterDialogTemplate(controls);
    }
  }
  void TearDown() override { quilla::win::ResetForTests(); }
};

}  // namespace wintest
