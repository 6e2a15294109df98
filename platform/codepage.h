#pragma once
// Code page 865, the character set of a Danish PC: code page 437 except for
// 155 = ø, 157 = Ø and 175 = ¤. The Unicode character of every byte, and the byte
// of a Unicode character; the keyboard and the glyphs both follow it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vostek {

// The standard mapping, with the graphic characters of bytes 1-31 and 127.
const std::array<char32_t, 256>& CodePageToUnicode();
std::optional<std::uint8_t> UnicodeToCodePage(char32_t ch);
// Code-page text as UTF-8 (for the console and the window title).
std::string CodePageToUtf8(std::string_view text);

}  // namespace vostek
