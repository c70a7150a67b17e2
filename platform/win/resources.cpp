// The resource tables registered by the program and the dialog font.
#include "platform/win/resources.h"

#include <map>
#include <mutex>
#include <set>

#include "platform/win/host.h"

namespace quilla::win {
namespace detail {
DialogFont MeasureDialogFontGdi(const std::u16string& face, int points, int dpi);
}
namespace {

struct Tables {
  std::mutex lock;
  std::map<UINT, DialogTemplate> dialogs;
  std::map<UINT, MenuTemplate> menus;
  std::set<UINT> icons;
  DialogFontProvider fontProvider = nullptr;
};

Tables& T() {
  static auto& tables = *new Tables();  // never destroyed: registrars and exit paths use it
  return tables;
}

int MulDivRound(int a, int b, int c) {
  if (c == 0) return 0;
  const long long p = static_cast<long long>(a) * b;
  const long long half = c / 2;
  return static_cast<int>(p >= 0 ? (p + half) / c : (p - half) / c);
}

}  // namespace

void RegisterDialogTemplate(const DialogTemplate& dialog) {
  std::lock_guard<std::mutex> lock(T().lock);
  T().dialogs[dialog.id] = dialog;
}

const DialogTemplate* FindDialogTemplate(UINT id) {
  std::lock_guard<std::mutex> lock(T().lock);
  auto it = T().dialogs.find(id);
  return it == T().dialogs.end() ? nullptr : &it->second;
}

void RegisterMenuTemplate(const MenuTemplate& menu) {
  std::lock_guard<std::mutex> lock(T().lock);
  T().menus[menu.id] = menu;
}

const MenuTemplate* FindMenuTemplate(UINT id) {
  std::lock_guard<std::mutex> lock(T().lock);
  auto it = T().menus.find(id);
  return it == T().menus.end() ? nullptr : &it->second;
}

void RegisterIcon(UINT id) {
  std::lock_guard<std::mutex> lock(T().lock);
  T().icons.insert(id);
}

void SetDialogFontProvider(DialogFontProvider provider) {
  std::lock_guard<std::mutex> lock(T().lock);
  T().fontProvider = provider;
}

DialogFont GetDialogFont(const std::u16string& face, int points) {
  DialogFontProvider provider;
  {
    std::lock_guard<std::mutex> lock(T().lock);
    provider = T().fontProvider;
  }
  const int dpi = ScreenDpi();
  if (provider) return provider(face, points, dpi);
  return detail::MeasureDialogFontGdi(face, points, dpi);
}

RECT DialogUnitsToPixels(const DialogFont& font, int x, int y, int cx, int cy) {
  RECT r;
  r.left = MulDivRound(x, font.baseUnitX, 4);
  r.top = MulDivRound(y, font.baseUnitY, 8);
  r.right = r.left + MulDivRound(cx, font.baseUnitX, 4);
  r.bottom = r.top + MulDivRound(cy, font.baseUnitY, 8);
  return r;
}

}  // namespace quilla::win
