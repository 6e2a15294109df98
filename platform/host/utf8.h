#pragma once
// UTF-8 text as code points: the text events of the window and the key names of
// the browser both arrive so.

#include <cstddef>
#include <span>
#include <string_view>

namespace vostek {

// Decodes UTF-8 text into code points; a malformed sequence gives U+FFFD. Returns
// how many were written (at most out.size()).
std::size_t DecodeUtf8(std::string_view text, std::span<char32_t> out);

}  // namespace vostek
