#pragma once
// The still parts of the round's scene, drawn by code: the striped fairground
// tent drawn twice behind the targets (with the decoration's first phase on its
// sign) and the counter along the bottom edge that the gun stands on.

#include "tools/make_data/palette_table.h"
#include "tools/make_data/text_art.h"

namespace vostek::data {

// Adds "booth" (needs "lights_plus") and "counter".
void MakeScenery(const PaletteTable& palette, SpriteSet& sprites);

}  // namespace vostek::data
