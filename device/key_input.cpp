#include "device/key_input.h"

#include "platform/unicode.h"
#include "platform/win/messages.h"

namespace quilla::host {
namespace {

// The phone key of a PC key; 0 for none.
UINT PhoneKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_F1: return VK_F1;
    case SDLK_F2: return VK_F2;
    default: break;
  }
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<UINT>('0' + (key - SDLK_0));
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<UINT>('A' + (key - SDLK_a));
  return 0;
}

// The character the window system makes of a digit or letter key press.
char16_t CharOfKey(UINT vk) {
  if (vk >= '0' && vk <= '9') return static_cast<char16_t>(vk);
  if (vk >= 'A' && vk <= 'Z') return static_cast<char16_t>(vk - 'A' + 'a');
  return 0;
}

}  // namespace

std::vector<PhoneKeyEvent> KeyTranslator::Translate(const SDL_Event& e) {
  using Kind = PhoneKeyEvent::Kind;
  std::vector<PhoneKeyEvent> out;
  switch (e.type) {
    case SDL_KEYDOWN: {
      fromKey_ = 0;  // a text event follows its own key press, never a later one
      const SDL_Keycode sym = e.key.keysym.sym;
      if (sym == SDLK_F3) {
        if (!e.key.repeat) out.push_back({Kind::kRotate});
        break;
      }
      const UINT vk = PhoneKey(sym);
      if (!vk) break;
      const char16_t ch = CharOfKey(vk);
      // A digit or letter typed with Shift, Caps Lock or AltGr is another character: its text
      // event brings it.
      if (ch && (e.key.keysym.mod & (KMOD_SHIFT | KMOD_CAPS | KMOD_MODE | KMOD_RALT))) break;
      fromKey_ = ch;
      down_.insert(sym);
      out.push_back({Kind::kKeyDown, vk});
      break;
    }
    case SDL_KEYUP: {
      const SDL_Keycode sym = e.key.keysym.sym;
      if (down_.erase(sym)) out.push_back({Kind::kKeyUp, PhoneKey(sym)});
      break;
    }
    case SDL_TEXTINPUT: {
      for (char16_t ch : quilla::unicode::Utf8ToUtf16(e.text.text)) {
        if (ch == fromKey_) {
          fromKey_ = 0;
          continue;
        }
        if (ch >= 0x20 && ch != 0x7F) out.push_back({Kind::kChar, 0, ch});
      }
      fromKey_ = 0;
      break;
    }
    default:
      break;
  }
  return out;
}

}  // namespace quilla::host
