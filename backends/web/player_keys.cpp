// A recorded player's key events turned into labelled presses and releases.
#include "backends/web/player_keys.h"

#include <array>
#include <cstdint>
#include <utility>

namespace vostek {

namespace {

// Follows a player's keys from press to release and gives both the same label. A named key is told
// at its KeyDown, but a character key is only remembered there and told at the Text event that
// follows, which brings the character. Told presses are noted in held_ by physical key, and the
// KeyUp takes its label from there.
constexpr std::array<std::pair<HostKey, std::string_view>, 31> kNames{{
    {HostKey::Enter, "Enter"},
    {HostKey::KeypadEnter, "Enter"},
    {HostKey::Backspace, "Backspace"},
    {HostKey::Escape, "Esc"},
    {HostKey::Tab, "Tab"},
    {HostKey::Left, "Left"},
    {HostKey::Right, "Right"},
    {HostKey::Up, "Up"},
    {HostKey::Down, "Down"},
    {HostKey::Home, "Home"},
    {HostKey::End, "End"},
    {HostKey::PageUp, "PageUp"},
    {HostKey::PageDown, "PageDown"},
    {HostKey::Insert, "Insert"},
    {HostKey::Delete, "Delete"},
    {HostKey::Keypad5, "5"},
    {HostKey::F1, "F1"},
    {HostKey::F2, "F2"},
    {HostKey::F3, "F3"},
    {HostKey::F4, "F4"},
    {HostKey::F5, "F5"},
    {HostKey::F6, "F6"},
    {HostKey::F7, "F7"},
    {HostKey::F8, "F8"},
    {HostKey::F9, "F9"},
    {HostKey::F10, "F10"},
    {HostKey::F11, "F11"},
    {HostKey::F12, "F12"},
    {HostKey::Pause, "Pause"},
    {HostKey::Unknown, "?"},
    {HostKey::Character, "?"},
}};

std::string LabelOfCharacter(char32_t ch) {
  if (ch == U' ') return "Space";
  const auto c = static_cast<std::uint32_t>(ch);
  std::string out;
  const auto add = [&out](std::uint32_t byte) { out += static_cast<char>(byte); };
  // UTF-8 by hand, one to four bytes by size: U+00E9 takes the second branch and becomes C3 A9.
  if (c < 0x80) {
    add(c);
  } else if (c < 0x800) {
    add(0xC0 | (c >> 6));
    add(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    add(0xE0 | (c >> 12));
    add(0x80 | ((c >> 6) & 0x3F));
    add(0x80 | (c & 0x3F));
  } else {
    add(0xF0 | (c >> 18));
    add(0x80 | ((c >> 12) & 0x3F));
    add(0x80 | ((c >> 6) & 0x3F));
    add(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace

std::string_view NameOfHostKey(HostKey key) {
  for (const auto& [k, name] : kNames) {
    if (k == key) return name;
  }
  return "?";
}

void PlayerKeys::Note(int physical, const std::string& label) {
  // Two passes: first a slot that already has this key, then a free one. A single pass could
  // settle on a free slot and leave an older entry for the same key behind it. With all slots
  // taken nothing is noted, and that key's release goes untold.
  for (const bool same : {true, false}) {
    for (Held& h : held_) {
      if (same ? h.physical == physical : h.physical == 0) {
        h = {physical, label};
        return;
      }
    }
  }
}

std::optional<PlayerKey> PlayerKeys::Take(const HostEvent& event) {
  switch (event.type) {
    case HostEvent::Type::KeyDown:
      if (event.repeat) return std::nullopt;
      if (event.key == HostKey::Character) {
        // Another character press before the Text event replaces this one.
        pendingCharacter_ = event.physical;
        return std::nullopt;
      }
      Note(event.physical, std::string(NameOfHostKey(event.key)));
      return PlayerKey{true, std::string(NameOfHostKey(event.key)), event.physical};
    case HostEvent::Type::Text: {
      if (pendingCharacter_ == 0) return std::nullopt;
      // Cleared as it is read, so one press is told once and further text without a new press is
      // dropped.
      const int physical = std::exchange(pendingCharacter_, 0);
      const std::string label = LabelOfCharacter(event.character);
      Note(physical, label);
      return PlayerKey{true, label, physical};
    }
    case HostEvent::Type::KeyUp:
      for (Held& h : held_) {
        // Zero marks a free slot, so an event with physical key 0 must not match one.
        if (h.physical != event.physical || h.physical == 0) continue;
        PlayerKey up{false, std::move(h.label), h.physical};
        // Frees the slot; the label has already moved into the result.
        h = {};
        return up;
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace vostek
