// UTF-8 text as code points.

#include "platform/host/utf8.h"

namespace vostek {

// Stops at whichever runs out first, the text or `out`; if either is empty the result is 0. Bad
// input never ends the decoding early.
std::size_t DecodeUtf8(std::string_view text, std::span<char32_t> out) {
  constexpr char32_t kReplacement = 0xFFFD;
  std::size_t n = 0;
  std::size_t i = 0;
  while (i < text.size() && n < out.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, cp = lead & 0x1Fu, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, cp = lead & 0x0Fu, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, cp = lead & 0x07u, least = 0x10000;
    } else {
      out[n++] = kReplacement;
      ++i;
      continue;
    }
    std::size_t j = 1;
    for (; j <= static_cast<std::size_t>(extra); ++j) {
      if (i + j >= text.size() || (static_cast<unsigned char>(text[i + j]) & 0xC0) != 0x80) {
        break;
      }
      // Each continuation byte adds six low bits: for E2 82 AC, 0x2 becomes 0x82, then 0x20AC.
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + j]) & 0x3Fu);
    }
    // E2 82 41 breaks at `j` = 2, giving one replacement for two bytes; 0x41 is then decoded as A.
    if (j <= static_cast<std::size_t>(extra)) {
      out[n++] = kReplacement;  // truncated: resume at the byte that broke it
      i += j;
      continue;
    }
    // F4 90 80 80 decodes to 0x110000, past the last code point, and is replaced.
    const bool valid = cp >= least && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    out[n++] = valid ? cp : kReplacement;
    i += j;
  }
  return n;
}

}  // namespace vostek
