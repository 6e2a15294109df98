// SDL keys and text as the game's host keys and code points.

#include "platform/host/sdl_keys.h"

#include <SDL.h>

namespace vostek {

// The position decides first: `keycode` is looked at only for scancodes the switch does not name,
// so Enter or an arrow gives the same HostKey under every layout. `numLock` and `shift` matter
// only to the keypad's digit and period keys.
HostKey HostKeyOfSdlKey(int scancode, std::int32_t keycode, bool numLock, bool shift) {
  // True when exactly one of the two is on. NumLock alone makes keypad 4 a Character; NumLock with
  // Shift makes it Left, and so does neither.
  const bool keypadDigits = numLock != shift;
  switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2: return HostKey::Enter;
    case SDL_SCANCODE_KP_ENTER: return HostKey::KeypadEnter;
    case SDL_SCANCODE_BACKSPACE: return HostKey::Backspace;
    case SDL_SCANCODE_ESCAPE: return HostKey::Escape;
    case SDL_SCANCODE_TAB: return HostKey::Tab;
    case SDL_SCANCODE_LEFT: return HostKey::Left;
    case SDL_SCANCODE_RIGHT: return HostKey::Right;
    case SDL_SCANCODE_UP: return HostKey::Up;
    case SDL_SCANCODE_DOWN: return HostKey::Down;
    case SDL_SCANCODE_HOME: return HostKey::Home;
    case SDL_SCANCODE_END: return HostKey::End;
    case SDL_SCANCODE_PAGEUP: return HostKey::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return HostKey::PageDown;
    case SDL_SCANCODE_INSERT: return HostKey::Insert;
    case SDL_SCANCODE_DELETE: return HostKey::Delete;
    case SDL_SCANCODE_KP_4: return keypadDigits ? HostKey::Character : HostKey::Left;
    case SDL_SCANCODE_KP_6: return keypadDigits ? HostKey::Character : HostKey::Right;
    case SDL_SCANCODE_KP_8: return keypadDigits ? HostKey::Character : HostKey::Up;
    case SDL_SCANCODE_KP_2: return keypadDigits ? HostKey::Character : HostKey::Down;
    case SDL_SCANCODE_KP_7: return keypadDigits ? HostKey::Character : HostKey::Home;
    case SDL_SCANCODE_KP_1: return keypadDigits ? HostKey::Character : HostKey::End;
    case SDL_SCANCODE_KP_9: return keypadDigits ? HostKey::Character : HostKey::PageUp;
    case SDL_SCANCODE_KP_3: return keypadDigits ? HostKey::Character : HostKey::PageDown;
    case SDL_SCANCODE_KP_0: return keypadDigits ? HostKey::Character : HostKey::Insert;
    case SDL_SCANCODE_KP_PERIOD: return keypadDigits ? HostKey::Character : HostKey::Delete;
    case SDL_SCANCODE_KP_5: return keypadDigits ? HostKey::Character : HostKey::Keypad5;
    // These give the same character whatever NumLock says. They need their own cases because SDL's
    // keycodes for keypad keys carry SDLK_SCANCODE_MASK, which the test after the switch turns
    // into Unknown.
    case SDL_SCANCODE_KP_DIVIDE:
    case SDL_SCANCODE_KP_MULTIPLY:
    case SDL_SCANCODE_KP_MINUS:
    case SDL_SCANCODE_KP_PLUS: return HostKey::Character;
    case SDL_SCANCODE_F1: return HostKey::F1;
    case SDL_SCANCODE_F2: return HostKey::F2;
    case SDL_SCANCODE_F3: return HostKey::F3;
    case SDL_SCANCODE_F4: return HostKey::F4;
    case SDL_SCANCODE_F5: return HostKey::F5;
    case SDL_SCANCODE_F6: return HostKey::F6;
    case SDL_SCANCODE_F7: return HostKey::F7;
    case SDL_SCANCODE_F8: return HostKey::F8;
    case SDL_SCANCODE_F9: return HostKey::F9;
    case SDL_SCANCODE_F10: return HostKey::F10;
    case SDL_SCANCODE_F11: return HostKey::F11;
    case SDL_SCANCODE_F12: return HostKey::F12;
    default: break;
  }
  // Keys whose layout gives them a character (letters, digits, space,
  // punctuation, national letters); the character itself comes as text.
  const bool printable = keycode >= 0x20 && keycode != 0x7F && (keycode & SDLK_SCANCODE_MASK) == 0;
  // SDL sets the mask bit in keycodes of keys without a character, such as Shift, so those give
  // Unknown, as does keycode 0. A keycode of 0x61 (a) or 0xE6 (æ) gives Character.
  return printable ? HostKey::Character : HostKey::Unknown;
}

// Each pass writes one code point and moves `i` on by at least one byte, so the loop ends and `n`
// stays within `out`. Text left over when `out` is full is dropped.
std::size_t DecodeUtf8(std::string_view text, std::span<char32_t> out) {
  constexpr char32_t kReplacement = 0xFFFD;
  std::size_t n = 0;
  std::size_t i = 0;
  while (i < text.size() && n < out.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    // The smallest code point that needs a sequence of this length, kept for the overlong check at
    // the end.
    char32_t least = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, cp = lead & 0x1Fu, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, cp = lead & 0x0Fu, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, cp = lead & 0x07u, least = 0x10000;
    } else {
      // A continuation byte without a lead (0x80 to 0xBF), or 0xF8 and above, costs one
      // replacement and one byte.
      out[n++] = kReplacement;
      ++i;
      continue;
    }
    // Counts the bytes taken, lead included, so a complete sequence leaves `j` at `extra` + 1.
    std::size_t j = 1;
    for (; j <= static_cast<std::size_t>(extra); ++j) {
      // The length test must come first, as it keeps a sequence cut off by the end of the text
      // from reading past it.
      if (i + j >= text.size() || (static_cast<unsigned char>(text[i + j]) & 0xC0) != 0x80) {
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + j]) & 0x3Fu);
    }
    if (j <= static_cast<std::size_t>(extra)) {
      out[n++] = kReplacement;  // truncated: resume at the byte that broke it
      i += j;
      continue;
    }
    // Well-formed bits can still spell a forbidden value: C0 80 gives 0, below its least of 0x80,
    // and ED A0 80 gives the surrogate 0xD800. The whole sequence then becomes one replacement.
    const bool valid = cp >= least && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    out[n++] = valid ? cp : kReplacement;
    i += j;
  }
  return n;
}

}  // namespace vostek
