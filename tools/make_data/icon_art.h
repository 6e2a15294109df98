#pragma once
// The desktop icon, drawn from the game's own art: a duck of the top row in front
// of a tent's striped awning, above the gallery's wooden counter, on a rounded
// square of night sky. Drawn once as 32 x 32 pixel art and resampled to every size.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/make_data/palette_table.h"
#include "tools/make_data/text_art.h"

namespace vostek::data {

inline constexpr int kIconArtSize = 32;

// Pixels as 0xAARRGGBB, row after row.
struct RgbaPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

// The 32 x 32 picture; transparent outside the rounded square.
RgbaPicture MakeIconArt(const SpriteSet& sprites, const PaletteTable& palette);

// The picture at `size` x `size`, each pixel the average of the area it covers
// (exact pixel copies at whole multiples of 32).
RgbaPicture ResampleIcon(const RgbaPicture& art, int size);

// The picture as an SVG drawing, one rectangle per run of equal pixels.
std::string IconSvg(const RgbaPicture& art);

// The picture as a PNG file's bytes (8-bit RGBA).
std::vector<std::uint8_t> IconPng(const RgbaPicture& picture);

}  // namespace vostek::data
