// SDL keys as host keys.

#include "backends/sdl/sdl_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string_view>

namespace vostek {
namespace {

// Calls HostKeyOfSdlKey directly with a key and its modifier states, so neither an SDL window nor
// an event queue is needed. Each row of the table is one call and the host key it must give, and
// the loop at the end runs them in turn. The rows do not depend on each other, so a new key needs
// only a new row.
struct KeyCase {
  // Printed when a row fails, as the failing line in the loop is the same for all of them.
  const char* name;
  // The key's place on the keyboard, whatever the layout. It tells the keypad keys apart from the
  // separate keys that share their meaning.
  SDL_Scancode scancode;
  // What the layout puts on the key. SDL gives a printing key its character code, such as 0xE5 for
  // the a-ring, while arrows and keypad keys get their scancode with a high bit set. A keypad
  // digit therefore does not look like a character here.
  SDL_Keycode keycode;
  // For the keypad digits the two cancel out: keypad 6 is Right with neither or both, and
  // Character with just one. Left arrow and keypad Enter have rows with NumLock on to show that it
  // leaves them alone.
  bool numLock, shift;
  // Character says only that the key types something; which character it is does not show in this
  // result.
  HostKey key;
};

TEST(HostKeyOfSdlKey, TranslatesEveryKindOfKey) {
  const KeyCase cases[] = {
      {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, false, false, HostKey::Enter},
      {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, true, false, HostKey::KeypadEnter},
      {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, false, false, HostKey::Backspace},
      {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false, false, HostKey::Escape},
      {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, false, false, HostKey::Tab},
      {"F1", SDL_SCANCODE_F1, SDLK_F1, false, false, HostKey::F1},
      {"F10", SDL_SCANCODE_F10, SDLK_F10, false, false, HostKey::F10},
      {"F12", SDL_SCANCODE_F12, SDLK_F12, false, false, HostKey::F12},
      // The separate navigation keys and the keypad without NumLock read alike.
      {"left arrow", SDL_SCANCODE_LEFT, SDLK_LEFT, true, false, HostKey::Left},
      {"keypad 4", SDL_SCANCODE_KP_4, SDLK_KP_4, false, false, HostKey::Left},
      {"right arrow", SDL_SCANCODE_RIGHT, SDLK_RIGHT, false, false, HostKey::Right},
      {"keypad 6", SDL_SCANCODE_KP_6, SDLK_KP_6, false, false, HostKey::Right},
      {"keypad 8", SDL_SCANCODE_KP_8, SDLK_KP_8, false, false, HostKey::Up},
      {"keypad 2", SDL_SCANCODE_KP_2, SDLK_KP_2, false, false, HostKey::Down},
      {"Home", SDL_SCANCODE_HOME, SDLK_HOME, false, false, HostKey::Home},
      {"keypad 7", SDL_SCANCODE_KP_7, SDLK_KP_7, false, false, HostKey::Home},
      {"keypad 1", SDL_SCANCODE_KP_1, SDLK_KP_1, false, false, HostKey::End},
      {"keypad 9", SDL_SCANCODE_KP_9, SDLK_KP_9, false, false, HostKey::PageUp},
      {"keypad 3", SDL_SCANCODE_KP_3, SDLK_KP_3, false, false, HostKey::PageDown},
      {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, false, false, HostKey::Insert},
      {"keypad 0", SDL_SCANCODE_KP_0, SDLK_KP_0, false, false, HostKey::Insert},
      {"Delete (keycode 127 is no character)", SDL_SCANCODE_DELETE, SDLK_DELETE, false, false, HostKey::Delete},
      {"keypad point", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, false, false, HostKey::Delete},
      {"keypad 5", SDL_SCANCODE_KP_5, SDLK_KP_5, false, false, HostKey::Keypad5},
      // With NumLock on, or Shift held without it, the keypad types digits.
      {"keypad 4 with NumLock", SDL_SCANCODE_KP_4, SDLK_KP_4, true, false, HostKey::Character},
      {"keypad 5 with NumLock", SDL_SCANCODE_KP_5, SDLK_KP_5, true, false, HostKey::Character},
      {"Shift+keypad 6", SDL_SCANCODE_KP_6, SDLK_KP_6, false, true, HostKey::Character},
      {"Shift+keypad 6 with NumLock", SDL_SCANCODE_KP_6, SDLK_KP_6, true, true, HostKey::Right},
      {"keypad plus", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, false, false, HostKey::Character},
      // Characters, whatever the layout puts on the key.
      {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, false, false, HostKey::Character},
      {"letter n", SDL_SCANCODE_N, SDLK_n, false, false, HostKey::Character},
      {"digit 7", SDL_SCANCODE_7, SDLK_7, false, false, HostKey::Character},
      {"comma", SDL_SCANCODE_COMMA, SDLK_COMMA, false, false, HostKey::Character},
      {"Danish a-ring key", SDL_SCANCODE_LEFTBRACKET, 0xE5, false, false, HostKey::Character},
      // Keys the game has no use for.
      {"left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false, false, HostKey::Unknown},
      {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, false, false, HostKey::Unknown},
  };
  for (const KeyCase& c : cases) {
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
    EXPECT_EQ(HostKeyOfSdlKey(c.scancode, c.keycode, c.numLock, c.shift), c.key) << c.name;
  }
}

}  // namespace
}  // namespace vostek
