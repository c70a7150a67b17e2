// The program's resources as C++ tables: dialog templates (sizes in dialog units), menus and
// icons. The tables live with the program (resources/); each registers itself with a
// registrar object so that the window system finds it by id.
#pragma once

#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace quilla::win {

struct DialogControlTemplate {
  std::u16string className;  // "EDIT", "STATIC", "BUTTON", "msctls_progress32", ...
  std::u16string text;
  UINT id = 0;
  DWORD style = 0;  // WS_CHILD is implied
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

struct DialogTemplate {
  UINT id = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::u16string caption;
  std::u16string fontFace;  // with DS_SETFONT
  int fontPoints = 0;
  std::vector<DialogControlTemplate> controls;
};

struct MenuItemTemplate {
  UINT id = 0;
  std::u16string text;
};

struct MenuTemplate {
  UINT id = 0;
  std::vector<MenuItemTemplate> items;
};

void RegisterDialogTemplate(const DialogTemplate& dialog);
const DialogTemplate* FindDialogTemplate(UINT id);
void RegisterMenuTemplate(const MenuTemplate& menu);
const MenuTemplate* FindMenuTemplate(UINT id);
void RegisterIcon(UINT id);

// Registers a table at static initialisation: `static quilla::win::ResourceRegistrar r(t);`.
struct ResourceRegistrar {
  explicit ResourceRegistrar(const DialogTemplate& dialog) { RegisterDialogTemplate(dialog); }
  explicit ResourceRegistrar(const MenuTemplate& menu) { RegisterMenuTemplate(menu); }
  explicit ResourceRegistrar(UINT iconId) { RegisterIcon(iconId); }
};

// The dialog font: the base units that convert dialog units to pixels (x: average character
// width, y: character height) and the font handle given to the dialog and its controls. The GDI
// layer installs the provider that measures the real font; without one the base units follow
// from the point size at the device's dpi.
struct DialogFont {
  HFONT font = nullptr;
  int baseUnitX = 0;
  int baseUnitY = 0;
};
using DialogFontProvider = DialogFont (*)(const std::u16string& face, int points, int dpi);
void SetDialogFontProvider(DialogFontProvider provider);
DialogFont GetDialogFont(const std::u16string& face, int points);

// Dialog units to pixels in a font.
RECT DialogUnitsToPixels(const DialogFont& font, int x, int y, int cx, int cy);

}  // namespace quilla::win
