#pragma once
// Code page 865 glyphs of the IBM PC ROM fonts, converted at build time: 8x8 cells
// for the 320x200 screen, 8x16 for the 640x480 and 80-column text screens. Each
// byte is one row, bit 7 the leftmost pixel.

#include <array>
#include <cstdint>

namespace vostek {

extern const std::array<std::array<std::uint8_t, 8>, 256> kFont8x8;
extern const std::array<std::array<std::uint8_t, 16>, 256> kFont8x16;

}  // namespace vostek
