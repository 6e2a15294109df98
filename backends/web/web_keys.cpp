// Browser key names and codes turned into host keys.
#include "backends/web/web_keys.h"

#include <array>
#include <cstdint>
#include <utility>

#include "platform/host/utf8.h"

namespace vostek {

namespace {

using Name = std::pair<std::string_view, HostKey>;

// Keys without a character, by where they are.
constexpr std::array<Name, 29> kByCode{{
    {"Enter", HostKey::Enter},
    {"NumpadEnter", HostKey::KeypadEnter},
    {"Backspace", HostKey::Backspace},
    {"Escape", HostKey::Escape},
    {"Tab", HostKey::Tab},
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
    {"F1", HostKey::F1},
    {"F2", HostKey::F2},
    {"F3", HostKey::F3},
    {"F4", HostKey::F4},
    {"F5", HostKey::F5},
    {"F6", HostKey::F6},
    {"F7", HostKey::F7},
    {"F8", HostKey::F8},
    {"F9", HostKey::F9},
    {"F10", HostKey::F10},
    {"F11", HostKey::F11},
    {"F12", HostKey::F12},
    {"NumpadClear", HostKey::Keypad5},
    {"Pause", HostKey::Pause},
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
  if (code.starts_with("Numpad")) {
    if (const HostKey navigation = Find(kKeypadNavigation, key); navigation != HostKey::Unknown) return navigation;
  }
  return CharacterOfWebKey(key) != 0 ? HostKey::Character : HostKey::Unknown;
}

char32_t CharacterOfWebKey(std::string_view key) {
  std::array<char32_t, 2> decoded{};
  // One well-formed character only; a key name ("Shift") decodes to more.
  if (DecodeUtf8(key, decoded) != 1 || decoded[0] == 0xFFFD) return 0;
  const char32_t ch = decoded[0];
  // Control characters are never typed as text.
  if (ch < 0x20 || ch == 0x7F) return 0;
  return ch;
}

}  // namespace vostek
