// The browser backend's key translation: KeyboardEvent.code and .key to host
// keys, and the character a key types.

#include "backends/web/web_keys.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace vostek {
namespace {

struct KeyCase {
  std::string_view code, key;
  HostKey expected;
};

TEST(WebKeys, CodeAndKeyGiveTheHostKey) {
  const KeyCase cases[] = {
      {"Enter", "Enter", HostKey::Enter},
      {"NumpadEnter", "Enter", HostKey::KeypadEnter},
      {"Backspace", "Backspace", HostKey::Backspace},
      {"Escape", "Escape", HostKey::Escape},
      {"Tab", "Tab", HostKey::Tab},
      {"ArrowLeft", "ArrowLeft", HostKey::Left},
      {"ArrowRight", "ArrowRight", HostKey::Right},
      {"ArrowUp", "ArrowUp", HostKey::Up},
      {"ArrowDown", "ArrowDown", HostKey::Down},
      {"Delete", "Delete", HostKey::Delete},
      {"F5", "F5", HostKey::F5},
      {"F12", "F12", HostKey::F12},
      // The location decides, whatever a layout calls the key.
      {"Enter", "", HostKey::Enter},
      // The keypad: navigation with NumLock off, characters with it on.
      {"Numpad4", "ArrowLeft", HostKey::Left},
      {"Numpad6", "ArrowRight", HostKey::Right},
      {"Numpad7", "Home", HostKey::Home},
      {"Numpad0", "Insert", HostKey::Insert},
      {"NumpadDecimal", "Delete", HostKey::Delete},
      {"Numpad5", "Clear", HostKey::Keypad5},
      {"Numpad4", "4", HostKey::Character},
      {"NumpadAdd", "+", HostKey::Character},
      // Characters by what they type, on any layout.
      {"KeyA", "a", HostKey::Character},
      {"Space", " ", HostKey::Character},
      {"Semicolon", "\xC3\xA6", HostKey::Character},    // æ on a Danish layout
      {"Quote", "\xC3\xB8", HostKey::Character},        // ø
      {"BracketLeft", "\xC3\xA5", HostKey::Character},  // å
      // Keys that type nothing and are none of the above.
      {"ShiftLeft", "Shift", HostKey::Unknown},
      {"ControlLeft", "Control", HostKey::Unknown},
      {"BracketRight", "Dead", HostKey::Unknown},
      {"KeyA", "", HostKey::Unknown},  // a shortcut with Ctrl: the page sends no character
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(HostKeyOfWebKey(c.code, c.key), c.expected) << c.code << " / " << c.key;
  }
}

TEST(WebKeys, CharacterIsTheOneCodePointOfTheKey) {
  const std::pair<std::string_view, char32_t> cases[] = {
      {"a", U'a'},
      {"N", U'N'},
      {" ", U' '},
      {"\xC3\xA6", U'\u00E6'},      // æ
      {"\xC3\x98", U'\u00D8'},      // Ø
      {"\xC2\xA4", U'\u00A4'},      // ¤
      {"\xE2\x82\xAC", U'\u20AC'},  // €
      {"\xF0\x9F\x98\x80", U'\U0001F600'},
      {"", 0},
      {"ab", 0},
      {"Shift", 0},
      {"\xC3", 0},       // cut short
      {"\xC3\xA6x", 0},  // two characters
      {"\x80", 0},       // a continuation byte alone
      {"\x7F", 0},       // control characters are never text
      {"\t", 0},
  };
  for (const auto& [key, expected] : cases) {
    EXPECT_EQ(CharacterOfWebKey(key), expected) << key;
  }
}

}  // namespace
}  // namespace vostek
