// SDL keys as the game's host keys.

#include "backends/sdl/sdl_keys.h"

#include <SDL.h>

namespace vostek {

// The scancode is tried first, so Enter, the arrows and the keypad mean the same on every layout;
// the keycode is consulted only for scancodes the switch does not name.
HostKey HostKeyOfSdlKey(int scancode, std::int32_t keycode, bool numLock, bool shift) {
  // Exclusive or: with NumLock on and Shift held this is false, so keypad 4 gives Left; with
  // NumLock off and Shift held it is true, and the same key is a Character.
  const bool keypadDigits = numLock != shift;
  switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
      return HostKey::Enter;
    // Kept apart from the main Enter keys, which share one HostKey, so that callers can tell the
    // two places.
    case SDL_SCANCODE_KP_ENTER:
      return HostKey::KeypadEnter;
    case SDL_SCANCODE_BACKSPACE:
      return HostKey::Backspace;
    case SDL_SCANCODE_ESCAPE:
      return HostKey::Escape;
    case SDL_SCANCODE_TAB:
      return HostKey::Tab;
    case SDL_SCANCODE_PAUSE:
      return HostKey::Pause;
    case SDL_SCANCODE_LEFT:
      return HostKey::Left;
    case SDL_SCANCODE_RIGHT:
      return HostKey::Right;
    case SDL_SCANCODE_UP:
      return HostKey::Up;
    case SDL_SCANCODE_DOWN:
      return HostKey::Down;
    case SDL_SCANCODE_HOME:
      return HostKey::Home;
    case SDL_SCANCODE_END:
      return HostKey::End;
    case SDL_SCANCODE_PAGEUP:
      return HostKey::PageUp;
    case SDL_SCANCODE_PAGEDOWN:
      return HostKey::PageDown;
    case SDL_SCANCODE_INSERT:
      return HostKey::Insert;
    case SDL_SCANCODE_DELETE:
      return HostKey::Delete;
    case SDL_SCANCODE_KP_4:
      return keypadDigits ? HostKey::Character : HostKey::Left;
    case SDL_SCANCODE_KP_6:
      return keypadDigits ? HostKey::Character : HostKey::Right;
    case SDL_SCANCODE_KP_8:
      return keypadDigits ? HostKey::Character : HostKey::Up;
    case SDL_SCANCODE_KP_2:
      return keypadDigits ? HostKey::Character : HostKey::Down;
    case SDL_SCANCODE_KP_7:
      return keypadDigits ? HostKey::Character : HostKey::Home;
    case SDL_SCANCODE_KP_1:
      return keypadDigits ? HostKey::Character : HostKey::End;
    case SDL_SCANCODE_KP_9:
      return keypadDigits ? HostKey::Character : HostKey::PageUp;
    case SDL_SCANCODE_KP_3:
      return keypadDigits ? HostKey::Character : HostKey::PageDown;
    case SDL_SCANCODE_KP_0:
      return keypadDigits ? HostKey::Character : HostKey::Insert;
    case SDL_SCANCODE_KP_PERIOD:
      return keypadDigits ? HostKey::Character : HostKey::Delete;
    case SDL_SCANCODE_KP_5:
      return keypadDigits ? HostKey::Character : HostKey::Keypad5;
    // These four type the same with or without NumLock. They need their own cases because SDL's
    // keypad keycodes carry SDLK_SCANCODE_MASK, and the test at the end would make them Unknown.
    case SDL_SCANCODE_KP_DIVIDE:
    case SDL_SCANCODE_KP_MULTIPLY:
    case SDL_SCANCODE_KP_MINUS:
    case SDL_SCANCODE_KP_PLUS:
      return HostKey::Character;
    case SDL_SCANCODE_F1:
      return HostKey::F1;
    case SDL_SCANCODE_F2:
      return HostKey::F2;
    case SDL_SCANCODE_F3:
      return HostKey::F3;
    case SDL_SCANCODE_F4:
      return HostKey::F4;
    case SDL_SCANCODE_F5:
      return HostKey::F5;
    case SDL_SCANCODE_F6:
      return HostKey::F6;
    case SDL_SCANCODE_F7:
      return HostKey::F7;
    case SDL_SCANCODE_F8:
      return HostKey::F8;
    case SDL_SCANCODE_F9:
      return HostKey::F9;
    case SDL_SCANCODE_F10:
      return HostKey::F10;
    case SDL_SCANCODE_F11:
      return HostKey::F11;
    case SDL_SCANCODE_F12:
      return HostKey::F12;
    default:
      break;
  }
  // Keys whose layout gives them a character (letters, digits, space,
  // punctuation, national letters); the character itself comes as text.
  const bool printable = keycode >= 0x20 && keycode != 0x7F && (keycode & SDLK_SCANCODE_MASK) == 0;
  // SDL sets the mask bit in keycodes that stand for no character, such as Shift or F13, so these
  // give Unknown, as does keycode 0, which is below 0x20. The letter a (0x61) and é (0xE9) pass
  // all three tests and give Character.
  return printable ? HostKey::Character : HostKey::Unknown;
}

}  // namespace vostek
