#pragma once
// Code page 865 as the rules give it, every byte's character written out for the
// tests (never read from the game's own table).

#include <string_view>

namespace vostek::test {

// Code page 865, row by row of 16 bytes: code page 437 with ø at 155, Ø at 157 and
// ¤ at 175. Bytes 1 to 31 and 127 are the PC's graphic characters; 0 is U+0000.
inline constexpr const char32_t* kCodePageRows[16] = {
    U"\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼", U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼",  U" !\"#$%&'()*+,-./", U"0123456789:;<=>?",
    U"@ABCDEFGHIJKLMNO",      U"PQRSTUVWXYZ[\\]^_", U"`abcdefghijklmno",  U"pqrstuvwxyz{|}~⌂",
    U"ÇüéâäàåçêëèïîìÄÅ",      U"ÉæÆôöòûùÿÖÜø£Ø₧ƒ",  U"áíóúñÑªº¿⌐¬½¼¡«¤",  U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧",      U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",  U"αßΓπΣσµτΦΘΩδ∞φε∩",  U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",
};

inline char32_t CodePageChar(int byte) {
  const std::u32string_view row(kCodePageRows[byte / 16], 16);
  return row[static_cast<std::size_t>(byte % 16)];
}

}  // namespace vostek::test
