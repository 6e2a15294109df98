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

namespace vostek {
namespace {

// The standard VGA palette of mode 13h: the 16 text colours, the grey ramp, nine
// rings of 24, eight times black.
constexpr std::array<std::array<int, 3>, 256> kDefaultPalette = {{
    {{0, 0, 0}},    {{0, 0, 42}},   {{0, 42, 0}},   {{0, 42, 42}},
    {{42, 0, 0}},   {{42, 0, 42}},  {{42, 21, 0}},  {{42, 42, 42}},  // 0-7
    {{21, 21, 21}}, {{21, 21, 63}}, {{21, 63, 21}}, {{21, 63, 63}},
    {{63, 21, 21}}, {{63, 21, 63}}, {{63, 63, 21}}, {{63, 63, 63}},  // 8-15
    {{0, 0, 0}},    {{5, 5, 5}},    {{8, 8, 8}},    {{11, 11, 11}},
    {{14, 14, 14}}, {{17, 17, 17}}, {{20, 20, 20}}, {{24, 24, 24}},  // 16-23
    {{28, 28, 28}}, {{32, 32, 32}}, {{36, 36, 36}}, {{40, 40, 40}},
    {{45, 45, 45}}, {{50, 50, 50}}, {{56, 56, 56}}, {{63, 63, 63}},  // 24-31
    {{0, 0, 63}},   {{16, 0, 63}},  {{31, 0, 63}},  {{47, 0, 63}},
    {{63, 0, 63}},  {{63, 0, 47}},  {{63, 0, 31}},  {{63, 0, 16}},  // 32-39
    {{63, 0, 0}},   {{63, 16, 0}},  {{63, 31, 0}},  {{63, 47, 0}},
    {{63, 63, 0}},  {{47, 63, 0}},  {{31, 63, 0}},  {{16, 63, 0}},  // 40-47
    {{0, 63, 0}},   {{0, 63, 16}},  {{0, 63, 31}},  {{0, 63, 47}},
    {{0, 63, 63}},  {{0, 47, 63}},  {{0, 31, 63}},  {{0, 16, 63}},  // 48-55
    {{31, 31, 63}}, {{39, 31, 63}}, {{47, 31, 63}}, {{55, 31, 63}},
    {{63, 31, 63}}, {{63, 31, 55}}, {{63, 31, 47}}, {{63, 31, 39}},  // 56-63
    {{63, 31, 31}}, {{63, 39, 31}}, {{63, 47, 31}}, {{63, 55, 31}},
    {{63, 63, 31}}, {{55, 63, 31}}, {{47, 63, 31}}, {{39, 63, 31}},  // 64-71
    {{31, 63, 31}}, {{31, 63, 39}}, {{31, 63, 47}}, {{31, 63, 55}},
    {{31, 63, 63}}, {{31, 55, 63}}, {{31, 47, 63}}, {{31, 39, 63}},  // 72-79
    {{45, 45, 63}}, {{49, 45, 63}}, {{54, 45, 63}}, {{58, 45, 63}},
    {{63, 45, 63}}, {{63, 45, 58}}, {{63, 45, 54}}, {{63, 45, 49}},  // 80-87
    {{63, 45, 45}}, {{63, 49, 45}}, {{63, 54, 45}}, {{63, 58, 45}},
    {{63, 63, 45}}, {{58, 63, 45}}, {{54, 63, 45}}, {{49, 63, 45}},  // 88-95
    {{45, 63, 45}}, {{45, 63, 49}}, {{45, 63, 54}}, {{45, 63, 58}},
    {{45, 63, 63}}, {{45, 58, 63}}, {{45, 54, 63}}, {{45, 49, 63}},  // 96-103
    {{0, 0, 28}},   {{7, 0, 28}},   {{14, 0, 28}},  {{21, 0, 28}},
    {{28, 0, 28}},  {{28, 0, 21}},  {{28, 0, 14}},  {{28, 0, 7}},  // 104-111
    {{28, 0, 0}},   {{28, 7, 0}},   {{28, 14, 0}},  {{28, 21, 0}},
    {{28, 28, 0}},  {{21, 28, 0}},  {{14, 28, 0}},  {{7, 28, 0}},  // 112-119
    {{0, 28, 0}},   {{0, 28, 7}},   {{0, 28, 14}},  {{0, 28, 21}},
    {{0, 28, 28}},  {{0, 21, 28}},  {{0, 14, 28}},  {{0, 7, 28}},  // 120-127
    {{14, 14, 28}}, {{17, 14, 28}}, {{21, 14, 28}}, {{24, 14, 28}},
    {{28, 14, 28}}, {{28, 14, 24}}, {{28, 14, 21}}, {{28, 14, 17}},  // 128-135
    {{28, 14, 14}}, {{28, 17, 14}}, {{28, 21, 14}}, {{28, 24, 14}},
    {{28, 28, 14}}, {{24, 28, 14}}, {{21, 28, 14}}, {{17, 28, 14}},  // 136-143
    {{14, 28, 14}}, {{14, 28, 17}}, {{14, 28, 21}}, {{14, 28, 24}},
    {{14, 28, 28}}, {{14, 24, 28}}, {{14, 21, 28}}, {{14, 17, 28}},  // 144-151
    {{20, 20, 28}}, {{22, 20, 28}}, {{24, 20, 28}}, {{26, 20, 28}},
    {{28, 20, 28}}, {{28, 20, 26}}, {{28, 20, 24}}, {{28, 20, 22}},  // 152-159
    {{28, 20, 20}}, {{28, 22, 20}}, {{28, 24, 20}}, {{28, 26, 20}},
    {{28, 28, 20}}, {{26, 28, 20}}, {{24, 28, 20}}, {{22, 28, 20}},  // 160-167
    {{20, 28, 20}}, {{20, 28, 22}}, {{20, 28, 24}}, {{20, 28, 26}},
    {{20, 28, 28}}, {{20, 26, 28}}, {{20, 24, 28}}, {{20, 22, 28}},  // 168-175
    {{0, 0, 16}},   {{4, 0, 16}},   {{8, 0, 16}},   {{12, 0, 16}},
    {{16, 0, 16}},  {{16, 0, 12}},  {{16, 0, 8}},   {{16, 0, 4}},  // 176-183
    {{16, 0, 0}},   {{16, 4, 0}},   {{16, 8, 0}},   {{16, 12, 0}},
    {{16, 16, 0}},  {{12, 16, 0}},  {{8, 16, 0}},   {{4, 16, 0}},  // 184-191
    {{0, 16, 0}},   {{0, 16, 4}},   {{0, 16, 8}},   {{0, 16, 12}},
    {{0, 16, 16}},  {{0, 12, 16}},  {{0, 8, 16}},   {{0, 4, 16}},  // 192-199
    {{8, 8, 16}},   {{10, 8, 16}},  {{12, 8, 16}},  {{14, 8, 16}},
    {{16, 8, 16}},  {{16, 8, 14}},  {{16, 8, 12}},  {{16, 8, 10}},  // 200-207
    {{16, 8, 8}},   {{16, 10, 8}},  {{16, 12, 8}},  {{16, 14, 8}},
    {{16, 16, 8}},  {{14, 16, 8}},  {{12, 16, 8}},  {{10, 16, 8}},  // 208-215
    {{8, 16, 8}},   {{8, 16, 10}},  {{8, 16, 12}},  {{8, 16, 14}},
    {{8, 16, 16}},  {{8, 14, 16}},  {{8, 12, 16}},  {{8, 10, 16}},  // 216-223
    {{11, 11, 16}}, {{12, 11, 16}}, {{13, 11, 16}}, {{15, 11, 16}},
    {{16, 11, 16}}, {{16, 11, 15}}, {{16, 11, 13}}, {{16, 11, 12}},  // 224-231
    {{16, 11, 11}}, {{16, 12, 11}}, {{16, 13, 11}}, {{16, 15, 11}},
    {{16, 16, 11}}, {{15, 16, 11}}, {{13, 16, 11}}, {{12, 16, 11}},  // 232-239
    {{11, 16, 11}}, {{11, 16, 12}}, {{11, 16, 13}}, {{11, 16, 15}},
    {{11, 16, 16}}, {{11, 15, 16}}, {{11, 13, 16}}, {{11, 12, 16}},  // 240-247
    {{0, 0, 0}},    {{0, 0, 0}},    {{0, 0, 0}},    {{0, 0, 0}},
    {{0, 0, 0}},    {{0, 0, 0}},    {{0, 0, 0}},    {{0, 0, 0}},  // 248-255
}};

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

// Code page 865, row by row of 16 bytes: code page 437 with ø at 155, Ø at 157 and
// ¤ at 175. Bytes 1 to 31 and 127 are the PC's graphic characters; 0 is U+0000.
const char32_t* const kCodePageRows[16] = {
    U"\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼", U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼",  U" !\"#$%&'()*+,-./", U"0123456789:;<=>?",
    U"@ABCDEFGHIJKLMNO",      U"PQRSTUVWXYZ[\\]^_", U"`abcdefghijklmno",  U"pqrstuvwxyz{|}~⌂",
    U"ÇüéâäàåçêëèïîìÄÅ",      U"ÉæÆôöòûùÿÖÜø£Ø₧ƒ",  U"áíóúñÑªº¿⌐¬½¼¡«¤",  U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧",      U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",  U"αßΓπΣσµτΦΘΩδ∞φε∩",  U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",
};

char32_t CodePageChar(int byte) {
  const std::u32string_view row(kCodePageRows[byte / 16], 16);
  return row[static_cast<std::size_t>(byte % 16)];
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
