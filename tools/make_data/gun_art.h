#pragma once
// The gun in its seven aims, drawn by code: a brass swivel mount on the counter,
// a wooden stock and a steel barrel turned towards each aim, the muzzle ending
// where the muzzle flash of that aim is drawn.

#include "tools/make_data/palette_table.h"
#include "tools/make_data/text_art.h"

namespace vostek::data {

// Adds gun_aim1 .. gun_aim7.
void MakeGunSprites(const PaletteTable& palette, SpriteSet& sprites);

}  // namespace vostek::data
