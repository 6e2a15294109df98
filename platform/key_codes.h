#pragma once
// The BIOS keyboard's codes, named once: the character codes of the keys that
// have one (a one-byte KeyText), the scan codes that follow byte 0 in the KeyText
// of a key that has none, the KeyTexts the game compares with, and which host key
// gives which code.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/host/host.h"

namespace vostek::key {

// Character codes.
inline constexpr char kBackspace = 8;
inline constexpr char kTab = 9;
inline constexpr char kEnter = 13;  // the main Enter and the keypad's alike
inline constexpr char kEscape = 27;
inline constexpr char kSpace = 32;  // also the first printable character

// BIOS scan codes of keys without a character. The separate cursor and
// navigation keys read like their keypad counterparts.
inline constexpr std::uint8_t kScanF1 = 59;  // F1 to F10 are 59 to 68
inline constexpr std::uint8_t kScanHome = 71;
inline constexpr std::uint8_t kScanUp = 72;
inline constexpr std::uint8_t kScanPageUp = 73;
inline constexpr std::uint8_t kScanLeft = 75;
inline constexpr std::uint8_t kScanKeypad5 = 76;
inline constexpr std::uint8_t kScanRight = 77;
inline constexpr std::uint8_t kScanEnd = 79;
inline constexpr std::uint8_t kScanDown = 80;
inline constexpr std::uint8_t kScanPageDown = 81;
inline constexpr std::uint8_t kScanInsert = 82;
inline constexpr std::uint8_t kScanDelete = 83;
inline constexpr std::uint8_t kScanF11 = 133;
inline constexpr std::uint8_t kScanF12 = 134;

// The KeyTexts the game looks for.
inline constexpr std::array<char, 1> kEnterBytes = {kEnter};
inline constexpr std::array<char, 1> kSpaceBytes = {kSpace};
inline constexpr std::array<char, 2> kLeftArrowBytes = {0, static_cast<char>(kScanLeft)};
inline constexpr std::array<char, 2> kRightArrowBytes = {0, static_cast<char>(kScanRight)};
inline constexpr std::string_view kEnterText(kEnterBytes.data(), kEnterBytes.size());
inline constexpr std::string_view kSpaceText(kSpaceBytes.data(), kSpaceBytes.size());
inline constexpr std::string_view kLeftArrowText(kLeftArrowBytes.data(), kLeftArrowBytes.size());
inline constexpr std::string_view kRightArrowText(kRightArrowBytes.data(), kRightArrowBytes.size());
// The answer to "Vil du spille igen ?" that ends the game, once upper-cased:
// N or n.
inline constexpr std::string_view kNoText = "N";

// What each host key that the BIOS reports gives: its character code, or 0 and
// its scan code. Keys not listed (and Character keys, which come as text) give
// no KeyText.
struct HostKeyCode {
  HostKey key;
  char character;
  std::uint8_t scan;
};
inline constexpr HostKeyCode kHostKeyCodes[] = {
    {HostKey::Enter, kEnter, 0},           {HostKey::KeypadEnter, kEnter, 0}, {HostKey::Backspace, kBackspace, 0},
    {HostKey::Escape, kEscape, 0},         {HostKey::Tab, kTab, 0},           {HostKey::Up, 0, kScanUp},
    {HostKey::Down, 0, kScanDown},         {HostKey::Left, 0, kScanLeft},     {HostKey::Right, 0, kScanRight},
    {HostKey::Home, 0, kScanHome},         {HostKey::End, 0, kScanEnd},       {HostKey::PageUp, 0, kScanPageUp},
    {HostKey::PageDown, 0, kScanPageDown}, {HostKey::Insert, 0, kScanInsert}, {HostKey::Delete, 0, kScanDelete},
    {HostKey::Keypad5, 0, kScanKeypad5},   {HostKey::F1, 0, kScanF1},         {HostKey::F2, 0, kScanF1 + 1},
    {HostKey::F3, 0, kScanF1 + 2},         {HostKey::F4, 0, kScanF1 + 3},     {HostKey::F5, 0, kScanF1 + 4},
    {HostKey::F6, 0, kScanF1 + 5},         {HostKey::F7, 0, kScanF1 + 6},     {HostKey::F8, 0, kScanF1 + 7},
    {HostKey::F9, 0, kScanF1 + 8},         {HostKey::F10, 0, kScanF1 + 9},    {HostKey::F11, 0, kScanF11},
    {HostKey::F12, 0, kScanF12},
};

// The row of `key`, or nullptr.
constexpr const HostKeyCode* FindHostKeyCode(HostKey key) {
  for (const HostKeyCode& code : kHostKeyCodes) {
    if (code.key == key) return &code;
  }
  return nullptr;
}

// The host key that types the character code `ch` (the main Enter for 13), or
// HostKey::Character for a character typed as text.
constexpr HostKey HostKeyTyping(char ch) {
  for (const HostKeyCode& code : kHostKeyCodes) {
    if (code.character != 0 && code.character == ch) return code.key;
  }
  return HostKey::Character;
}

}  // namespace vostek::key
