#pragma once
// The hit sprites, drawn by code: a star-shaped burst over the place where a
// target was shot, large enough to hide every walking frame it replaces.

#include "tools/make_data/palette_table.h"
#include "tools/make_data/text_art.h"

namespace vostek::data {

// Adds "upper_hit" and "ground_hit".
void MakeHitSprites(const PaletteTable& palette, SpriteSet& sprites);

}  // namespace vostek::data
