// The rules' tables restated in full, literally, and checked entry by entry: the
// default palette of the 320x200 screen (all 256 entries, after the first switch
// into it and after a second one from the text screen), the code page's byte and
// character for every byte, typed and converted both ways, and the key codes of
// every key without a character. Nothing here is read from the code under test.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/codepage.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "tests/support/code_page_865.h"
#include "tests/support/default_palette.h"

namespace vostek {
namespace {

using test::CodePageChar;
using test::kCodePageRows;
using test::kDefaultPalette;

void ExpectDefaultPalette(const Display& d, const char* when) {
  for (int i = 0; i < 256; ++i) {
    const auto& want = kDefaultPalette[static_cast<std::size_t>(i)];
    const Rgb6 got = d.PaletteEntry(i);
    EXPECT_EQ((std::array<int, 3>{got.r, got.g, got.b}), want) << when << ": entry " << i;
  }
}

TEST(RulesTables, TheWholeDefaultPalette) {
  Display d;
  d.SetScreenMode(DisplayMode::GraphicsMode256);
  ExpectDefaultPalette(d, "the first switch from the text screen");
  for (int i = 0; i < 256; ++i) d.SetPaletteEntry(i, 63 + 256 * 17);  // the round's own colours
  d.SetScreenMode(DisplayMode::GraphicsMode16);
  d.SetScreenMode(DisplayMode::TextMode);
  d.SetScreenMode(DisplayMode::GraphicsMode256);
  ExpectDefaultPalette(d, "a second round, after the results' text screen");
}

TEST(RulesTables, TheWholeCodePage) {
  for (int row = 0; row < 16; ++row) ASSERT_EQ(std::u32string_view(kCodePageRows[row], 16).size(), 16u) << row;
  for (int b = 0; b < 256; ++b) {
    const char32_t c = CodePageChar(b);
    EXPECT_EQ(static_cast<std::uint32_t>(CodePageToUnicode()[static_cast<std::size_t>(b)]),
              static_cast<std::uint32_t>(c))
        << "byte " << b;
    if (b < 32 || b == 127) continue;  // control bytes are not typed as text
    EXPECT_EQ(UnicodeToCodePage(c), std::optional<std::uint8_t>(static_cast<std::uint8_t>(b))) << "byte " << b;
    // Typed as a character, it gives the one-byte KeyText of its byte.
    Keyboard k;
    k.Feed(HostEvent{HostEvent::Type::KeyDown, HostKey::Character, 9, false, 0}, 0);
    k.Feed(HostEvent{HostEvent::Type::Text, HostKey::Unknown, 0, false, c}, 0);
    EXPECT_EQ(k.Take(), std::string(1, static_cast<char>(b))) << "byte " << b << " typed";
  }
  // Characters of code page 437 that code page 865 replaced cannot be typed.
  for (const char32_t gone : {U'¢', U'¥', U'»'}) EXPECT_FALSE(UnicodeToCodePage(gone)) << static_cast<int>(gone);
}

TEST(RulesTables, EveryKeyWithoutACharacter) {
  struct Key {
    HostKey key;
    int scan;  // the second byte after 0; or the one byte when `single`
    bool single = false;
  };
  const Key keys[] = {
      {HostKey::Left, 75},
      {HostKey::Right, 77},
      {HostKey::Up, 72},
      {HostKey::Down, 80},
      {HostKey::Home, 71},
      {HostKey::End, 79},
      {HostKey::PageUp, 73},
      {HostKey::PageDown, 81},
      {HostKey::Insert, 82},
      {HostKey::Delete, 83},
      {HostKey::F1, 59},
      {HostKey::F2, 60},
      {HostKey::F3, 61},
      {HostKey::F4, 62},
      {HostKey::F5, 63},
      {HostKey::F6, 64},
      {HostKey::F7, 65},
      {HostKey::F8, 66},
      {HostKey::F9, 67},
      {HostKey::F10, 68},
      {HostKey::F11, 133},
      {HostKey::F12, 134},
      {HostKey::Enter, 13, true},
      {HostKey::KeypadEnter, 13, true},
      {HostKey::Backspace, 8, true},
      {HostKey::Escape, 27, true},
      {HostKey::Tab, 9, true},
  };
  for (const Key& key : keys) {
    Keyboard k;
    k.Feed(HostEvent{HostEvent::Type::KeyDown, key.key, 3, false, 0}, 0);
    const std::string want =
        key.single ? std::string(1, static_cast<char>(key.scan)) : std::string{'\0', static_cast<char>(key.scan)};
    EXPECT_EQ(k.Take(), want) << "key " << static_cast<int>(key.key);
    EXPECT_TRUE(k.Empty());
  }
}

}  // namespace
}  // namespace vostek
