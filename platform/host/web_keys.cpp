/*
 * Turns the two strings a browser gives for a key, its position (`code`) and its meaning (`key`),
 * into a HostKey and, for typed keys, a code point. The position is tried first, then the keypad's
 * navigation meanings, and last whether `key` is a single printable character. The same decoder
 * makes that last decision and supplies the character, so both answers agree.
 */
#include "platform/host/web_keys.h"

#include <array>
#include <cstdint>
#include <utility>

namespace vostek {

namespace {

using Name = std::pair<std::string_view, HostKey>;

// Keys without a character, by where they are.
constexpr std::array<Name, 28> kByCode{{
    {"Enter", HostKey::Enter},       {"NumpadEnter", HostKey::KeypadEnter},
    {"Backspace", HostKey::Backspace}, {"Escape", HostKey::Escape},
    {"Tab", HostKey::Tab},           {"ArrowLeft", HostKey::Left},
    {"ArrowRight", HostKey::Right},  {"ArrowUp", HostKey::Up},
    {"ArrowDown", HostKey::Down},    {"Home", HostKey::Home},
    {"End", HostKey::End},           {"PageUp", HostKey::PageUp},
    {"PageDown", HostKey::PageDown}, {"Insert", HostKey::Insert},
    {"Delete", HostKey::Delete},     {"F1", HostKey::F1},
    {"F2", HostKey::F2},             {"F3", HostKey::F3},
    {"F4", HostKey::F4},             {"F5", HostKey::F5},
    {"F6", HostKey::F6},             {"F7", HostKey::F7},
    {"F8", HostKey::F8},             {"F9", HostKey::F9},
    {"F10", HostKey::F10},           {"F11", HostKey::F11},
    {"F12", HostKey::F12},           {"NumpadClear", HostKey::Keypad5},
}};

// What the keypad's digit keys give with NumLock off, by what the layout says.
constexpr std::array<Name, 11> kKeypadNavigation{{
    {"ArrowLeft", HostKey::Left},
    {"ArrowRight", HostKey::Right},
    {"ArrowUp", HostKey::Up},
    {"ArrowDown", HostKey::Down},
    {"Home", HostKey::Home},
    {"End", HostKey::End},
    {"PageUp", HostKey::PageUp},
    {"PageDown", HostKey::PageDown},
    {"Insert", HostKey::Insert},
    {"Delete", HostKey::Delete},
    {"Clear", HostKey::Keypad5},
}};

// Unknown can stand for "not found" because neither table holds it as a value. Names must match
// exactly, case included.
template <std::size_t N>
HostKey Find(const std::array<Name, N>& names, std::string_view name) {
  for (const auto& [n, key] : names) {
    if (n == name) return key;
  }
  return HostKey::Unknown;
}

}  // namespace

HostKey HostKeyOfWebKey(std::string_view code, std::string_view key) {
  if (const HostKey named = Find(kByCode, code); named != HostKey::Unknown) return named;
  // Only the keypad needs `key` for navigation, and `key` already reflects NumLock: Numpad4 with
  // "ArrowLeft" gives Left, while with "4" it falls through to Character.
  if (code.starts_with("Numpad")) {
    if (const HostKey navigation = Find(kKeypadNavigation, key); navigation != HostKey::Unknown) return navigation;
  }
  return CharacterOfWebKey(key) != 0 ? HostKey::Character : HostKey::Unknown;
}

// Returns 0 unless `key` is exactly one UTF-8 sequence for a character that can be typed.
char32_t CharacterOfWebKey(std::string_view key) {
  if (key.empty()) return 0;
  const auto lead = static_cast<std::uint8_t>(key[0]);
  std::size_t length = 0;
  char32_t ch = 0;
  if (lead < 0x80) {
    length = 1;
    ch = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    ch = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    ch = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    ch = lead & 0x07u;
  } else {
    return 0;
  }
  // This separates names from characters: "Shift" starts with an ASCII byte, so length is 1 but
  // size is 5, and the result is 0.
  if (key.size() != length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<std::uint8_t>(key[i]);
    if ((b & 0xC0) != 0x80) return 0;
    // For "å" (C3 A5), 0x03 shifted by six with 0x25 added gives 0xE5.
    ch = (ch << 6) | (b & 0x3Fu);
  }
  // Control characters are never typed as text.
  if (ch < 0x20 || ch == 0x7F) return 0;
  return ch;
}

}  // namespace vostek
