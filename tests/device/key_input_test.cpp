// The PC keyboard in the window as the phone's input: SDL's key and text events in, the phone's
// key presses and characters out.
#include "device/key_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win/messages.h"

namespace {

using quilla::host::KeyTranslator;
using quilla::host::PhoneKeyEvent;
using Kind = PhoneKeyEvent::Kind;

SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}

// One key as SDL reports it: the press, its text (when it has one), the release.
std::vector<SDL_Event> Press(SDL_Keycode sym, const char* text, Uint16 mod = KMOD_NONE) {
  std::vector<SDL_Event> events = {Key(SDL_KEYDOWN, sym, mod)};
  if (text) events.push_back(Text(text));
  events.push_back(Key(SDL_KEYUP, sym, mod));
  return events;
}

PhoneKeyEvent Down(UINT vk) { return {Kind::kKeyDown, vk}; }
PhoneKeyEvent Up(UINT vk) { return {Kind::kKeyUp, vk}; }
PhoneKeyEvent Char(char16_t ch) { return {Kind::kChar, 0, ch}; }
PhoneKeyEvent Turn() { return {Kind::kRotate}; }

std::string Show(const std::vector<PhoneKeyEvent>& events) {
  std::string out;
  for (const PhoneKeyEvent& e : events) {
    switch (e.kind) {
      case Kind::kKeyDown: out += "down(" + std::to_string(e.vk) + ") "; break;
      case Kind::kKeyUp: out += "up(" + std::to_string(e.vk) + ") "; break;
      case Kind::kChar: out += "char(" + std::to_string(static_cast<int>(e.ch)) + ") "; break;
      case Kind::kRotate: out += "rotate "; break;
    }
  }
  return out;
}

TEST(KeyInput, EventsBecomeThePhonesKeysAndCharacters) {
  const struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    std::vector<PhoneKeyEvent> phone;
  } cases[] = {
      // Printable characters without a phone key arrive as characters.
      {"a full stop", Press(SDLK_PERIOD, "."), {Char(u'.')}},
      {"a colon, with Shift", Press(SDLK_SEMICOLON, ":", KMOD_LSHIFT), {Char(u':')}},
      {"a space", Press(SDLK_SPACE, " "), {Char(u' ')}},
      {"a minus", Press(SDLK_MINUS, "-"), {Char(u'-')}},
      {"a keypad digit", Press(SDLK_KP_7, "7"), {Char(u'7')}},
      {"an input method's text", {Text("中文")}, {Char(u'中'), Char(u'文')}},
      // Digits and letters are the phone's keys; their text is the character the key press makes.
      {"a digit", Press(SDLK_1, "1"), {Down('1'), Up('1')}},
      {"a letter", Press(SDLK_q, "q"), {Down('Q'), Up('Q')}},
      {"a digit without a text event", Press(SDLK_5, nullptr), {Down('5'), Up('5')}},
      // With Shift, Caps Lock or AltGr they are other characters.
      {"Shift and a letter", Press(SDLK_q, "Q", KMOD_LSHIFT), {Char(u'Q')}},
      {"Caps Lock and a letter", Press(SDLK_q, "Q", KMOD_CAPS), {Char(u'Q')}},
      {"Shift and a digit", Press(SDLK_1, "!", KMOD_RSHIFT), {Char(u'!')}},
      {"AltGr and a letter", Press(SDLK_q, "@", KMOD_RALT), {Char(u'@')}},
      // The phone's other keys.
      {"left", Press(SDLK_LEFT, nullptr), {Down(VK_LEFT), Up(VK_LEFT)}},
      {"right", Press(SDLK_RIGHT, nullptr), {Down(VK_RIGHT), Up(VK_RIGHT)}},
      {"up", Press(SDLK_UP, nullptr), {Down(VK_UP), Up(VK_UP)}},
      {"down", Press(SDLK_DOWN, nullptr), {Down(VK_DOWN), Up(VK_DOWN)}},
      {"Enter", Press(SDLK_RETURN, nullptr), {Down(VK_RETURN), Up(VK_RETURN)}},
      {"the keypad's Enter", Press(SDLK_KP_ENTER, nullptr), {Down(VK_RETURN), Up(VK_RETURN)}},
      {"Escape", Press(SDLK_ESCAPE, nullptr), {Down(VK_ESCAPE), Up(VK_ESCAPE)}},
      {"Backspace", Press(SDLK_BACKSPACE, nullptr), {Down(VK_BACK), Up(VK_BACK)}},
      {"F1", Press(SDLK_F1, nullptr), {Down(VK_F1), Up(VK_F1)}},
      {"F2", Press(SDLK_F2, nullptr), {Down(VK_F2), Up(VK_F2)}},
      {"an arrow held", {Key(SDL_KEYDOWN, SDLK_UP), Key(SDL_KEYDOWN, SDLK_UP, KMOD_NONE, true), Key(SDL_KEYUP, SDLK_UP)},
       {Down(VK_UP), Down(VK_UP), Up(VK_UP)}},
      // F3 turns the phone once however long it is held.
      {"F3", {Key(SDL_KEYDOWN, SDLK_F3), Key(SDL_KEYDOWN, SDLK_F3, KMOD_NONE, true), Key(SDL_KEYUP, SDLK_F3)}, {Turn()}},
      // Keys that mean nothing to the phone.
      {"Shift alone", Press(SDLK_LSHIFT, nullptr, KMOD_LSHIFT), {}},
      {"F5", Press(SDLK_F5, nullptr), {}},
      {"a release without its press", {Key(SDL_KEYUP, SDLK_1)}, {}},
      // A digit key's text is taken for that key only: a later text of the same digit arrives.
      {"a digit key, then the keypad's same digit",
       [] {
         std::vector<SDL_Event> e = Press(SDLK_1, nullptr);
         for (const SDL_Event& k : Press(SDLK_KP_1, "1")) e.push_back(k);
         return e;
       }(),
       {Down('1'), Up('1'), Char(u'1')}},
  };
  for (const Case& c : cases) {
    KeyTranslator keys;
    std::vector<PhoneKeyEvent> got;
    for (const SDL_Event& e : c.events)
      for (const PhoneKeyEvent& k : keys.Translate(e)) got.push_back(k);
    EXPECT_EQ(got, c.phone) << c.what << ": " << Show(got);
  }
}

// A server address typed on the PC keyboard reaches the phone whole, each character once.
TEST(KeyInput, AServerAddressTypedWhole) {
  KeyTranslator keys;
  std::u16string typed;
  auto feed = [&](const std::vector<SDL_Event>& events) {
    for (const SDL_Event& e : events)
      for (const PhoneKeyEvent& k : keys.Translate(e)) {
        if (k.kind == Kind::kChar) typed += k.ch;
        // The window system makes a digit's character of its key press.
        if (k.kind == Kind::kKeyDown && k.vk >= '0' && k.vk <= '9') typed += static_cast<char16_t>(k.vk);
      }
  };
  for (char c : std::string("127.0.0.1:8090")) {
    const std::string text(1, c);
    if (c >= '0' && c <= '9')
      feed(Press(SDLK_0 + (c - '0'), text.c_str()));
    else if (c == '.')
      feed(Press(SDLK_PERIOD, "."));
    else
      feed(Press(SDLK_SEMICOLON, ":", KMOD_LSHIFT));
  }
  EXPECT_EQ(typed, u"127.0.0.1:8090");
}

}  // namespace
