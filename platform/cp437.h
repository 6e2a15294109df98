#pragma once
// Code page 437, the PC's character set: the Unicode character of every byte, and
// the byte of a Unicode character.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vostek {

// The standard mapping, with the graphic characters of bytes 1-31 and 127.
const std::array<char32_t, 256>& Cp437ToUnicode();
std::optional<std::uint8_t> UnicodeToCp437(char32_t ch);
// Code page 437 text as UTF-8 (for the console and the window title).
std::string Cp437ToUtf8(std::string_view text);

}  // namespace vostek
