// The PC keyboard as the phone's keys: SDL's key and text events become the key and character
// input the phone gets. Keys with a meaning on the phone (arrows, Enter, Escape, Backspace,
// F1/F2 the soft keys, digits and letters) arrive as key presses, which the window system turns
// into characters where they have one (a digit, a small letter); every other printable character
// typed, with Shift or from an input method, arrives as a character, as a script's "type" sends
// it. F3 turns the phone. Pure: no SDL call, no input injected.
#pragma once

#include <SDL.h>

#include <set>
#include <vector>

#include "platform/wintypes.h"

namespace quilla::host {

struct PhoneKeyEvent {
  enum class Kind { kKeyDown, kKeyUp, kChar, kRotate };
  Kind kind = Kind::kChar;
  UINT vk = 0;       // kKeyDown, kKeyUp
  char16_t ch = 0;   // kChar
  bool operator==(const PhoneKeyEvent&) const = default;
};

class KeyTranslator {
 public:
  // What the event means to the phone (nothing for events that are not keys or text).
  std::vector<PhoneKeyEvent> Translate(const SDL_Event& event);

 private:
  // The character the window system makes of the last key press, which SDL's text event for
  // that press repeats: it is not passed on a second time.
  char16_t fromKey_ = 0;
  std::set<SDL_Keycode> down_;  // phone keys pressed and not yet released
};

}  // namespace quilla::host
