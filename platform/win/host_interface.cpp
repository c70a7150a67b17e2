// The window system's side of the device host's interface (host.h): the screen surface and its
// rotation, visible regions and painting, window classes and per-window data, the window list
// for scripts, close requests and the main-window query.
#include <algorithm>
#include <functional>

#include "platform/unicode.h"
#include "platform/win/window_tree.h"
#include "platform/win/wnd.h"

#include "platform/gdi/gdi.h"

namespace quilla::win {

using namespace detail;
using quilla::unicode::Utf16ToUtf8;

void InitScreen(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  Tree().screen.Resize(width, height, kDesktopPixel);
  Tree().cx = width;
  Tree().cy = height;
  Tree().dpi = std::min(width, height) >= 480 ? 192 : 96;
  quilla::gdi::SetScreenDpi(Tree().dpi);
  Tree().generation.fetch_add(1);
  ExposeArea(ScreenBounds());
}

gdi::Surface& Screen() {
  if (Tree().screen.width == 0) Tree().screen.Resize(Tree().cx, Tree().cy, kDesktopPixel);
  return Tree().screen;
}

int ScreenDpi() { return Tree().dpi; }

std::uint64_t ScreenGeneration() { return Tree().generation.load(); }

void Rotate() {
  const int oldW = Tree().cx;
  const int oldH = Tree().cy;
  const RECT oldScreen{0, 0, oldW, oldH};
  Tree().screen.Resize(oldH, oldW, kDesktopPixel);
  Tree().cx = oldH;
  Tree().cy = oldW;
  Tree().dpi = std::min(oldW, oldH) >= 480 ? 192 : 96;
  const std::vector<Window*> tops = Tree().top;
  for (Window* t : tops) {
    if (!Find(ToHandle(t))) continue;
    if (EqualRect(&t->rect, &oldScreen)) {
      const RECT full{0, 0, oldH, oldW};
      t->rect = full;
    }
  }
  for (Window* t : tops) {
    if (!Find(ToHandle(t))) continue;
    CallWindow(ToHandle(t), WM_SIZE, SIZE_RESTORED,
               MAKELPARAM(static_cast<WORD>(t->rect.right - t->rect.left), static_cast<WORD>(t->rect.bottom - t->rect.top)));
  }
  for (Window* t : tops) {
    if (!Find(ToHandle(t))) continue;
    CallWindow(ToHandle(t), WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
  }
  ExposeArea(ScreenBounds());
}

std::vector<RECT> VisibleRegion(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || w->destroying || !EffectivelyVisible(w)) return {};
  RECT r = Intersect(ScreenRect(w), ScreenBounds());
  for (Window* a = w->parent; a; a = a->parent) r = Intersect(r, ScreenRect(a));
  if (RectEmpty(r)) return {};
  std::vector<RECT> region{r};
  for (Window* c : w->children)
    if (!c->destroying && (c->style & WS_VISIBLE)) Subtract(region, ScreenRect(c));
  for (Window* x = w; x && !region.empty(); x = x->parent) {
    for (Window* s : SiblingsOf(x)) {
      if (s == x) break;
      if (!s->destroying && EffectivelyVisible(s)) Subtract(region, ScreenRect(s));
    }
  }
  return region;
}

void PaintAll() {
  for (int guard = 0; guard < 10000; ++guard) {
    Window* w = FirstInvalid(nullptr);
    if (!w) return;
    HWND h = ToHandle(w);
    CallPaint(h);
    if (Window* again = Find(h); again && again == FirstInvalid(h)) {
      // A handler that never validates would repaint forever.
      again->invalid = false;
      again->erase = false;
    }
  }
}

void RegisterWindowClass(const WindowClassInfo& info) { Classes()[info.name] = info; }

void SetWindowData(HWND hwnd, void* data) {
  if (Window* w = Find(hwnd)) w->userData = data;
}

void* GetWindowData(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? w->userData : nullptr;
}

std::string LogClassName(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? w->logClass : std::string();
}

bool HasVisibleWindow(const std::string& logClass) {
  std::lock_guard<std::mutex> lock(Tree().visLock);
  return Tree().visibleClasses.count(logClass) != 0;
}

std::vector<std::string> DescribeWindows() {
  std::vector<std::string> lines;
  std::function<void(Window*, int)> describe = [&](Window* w, int depth) {
    RECT s = ScreenRect(w);
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    char handle[32];
    std::snprintf(handle, sizeof handle, "%#lx", static_cast<unsigned long>(w->id));
    // One window a line: line breaks of the text are written as "\n" and "\r".
    std::string text;
    for (char c : Utf16ToUtf8(w->text)) {
      if (c == '\n') text += "\\n";
      else if (c == '\r') text += "\\r";
      else text += c;
    }
    line += std::string("window ") + handle + " " + w->logClass + " \"" + text + "\" " +
            std::to_string(s.left) + "," + std::to_string(s.top) + " " + std::to_string(s.right - s.left) + "x" +
            std::to_string(s.bottom - s.top);
    line += EffectivelyVisible(w) ? " visible" : " hidden";
    if (w->style & WS_DISABLED) line += " disabled";
    if (w->ctrlId) line += " id=" + std::to_string(w->ctrlId);
    if (Tree().focus == ToHandle(w)) line += " focus";
    if (Tree().active == ToHandle(w)) line += " active";
    lines.push_back(line);
    for (Window* c : w->children) describe(c, depth + 1);
  };
  for (Window* t : Tree().top) describe(t, 0);
  return lines;
}

void RequestClose() {
  PostToUiThread([] {
    std::vector<HWND> modal;
    {
      std::lock_guard<std::mutex> lock(Tree().modalLock);
      modal = Tree().modal;
    }
    bool any = false;
    for (auto it = modal.rbegin(); it != modal.rend(); ++it) any = ::PostMessage(*it, WM_CLOSE, 0, 0) || any;
    if (CWnd* main = MainWindow(); main && main->m_hWnd) {
      bool listed = std::find(modal.begin(), modal.end(), main->m_hWnd) != modal.end();
      if (!listed) any = ::PostMessage(main->m_hWnd, WM_CLOSE, 0, 0) || any;
    }
    if (!any)
      for (Window* t : Tree().top) ::PostMessage(ToHandle(t), WM_CLOSE, 0, 0);
  });
}

void SetDesktop(Desktop desktop) { Tree().desktop = std::move(desktop); }

bool DesktopShown() { return Tree().desktopShown; }

std::function<void()> detail::DesktopTap(POINT screen) {
  if (!Tree().desktopShown || !Tree().desktop.tap) return nullptr;
  return [screen] {
    if (Tree().desktopShown && Tree().desktop.tap) Tree().desktop.tap(screen);
  };
}

void SetMainWindowQuery(CWnd* (*query)()) { Tree().mainQuery = query; }

CWnd* MainWindow() { return Tree().mainQuery ? Tree().mainQuery() : nullptr; }

std::string ResultName(int result) {
  static const char* const names[] = {"IDOK", "IDCANCEL", "IDABORT", "IDRETRY", "IDIGNORE", "IDYES", "IDNO"};
  if (result >= 1 && result <= 7) return names[result - 1];
  return std::to_string(result);
}

CWnd* WndFromHandle(HWND hwnd) { return CWnd::FromHandle(hwnd); }

}  // namespace quilla::win
