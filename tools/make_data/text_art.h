#pragma once
// Sprites kept as text pixel art: one character per pixel, mapped to round palette
// colours by a legend. Format of an art file:
//
//   legend              a legend block: CHARACTER COLOUR-NAME per line, until "end";
//   . sky               it adds to (or changes) the legend of the sprites after it
//   end
//   sprite NAME         pixel rows until "end"; every row as long as the first
//   ..kk..
//   end
//   copy NAME from OTHER [mirror] [recolour A:B ...]
//                       another sprite's pixels, optionally mirrored left to right,
//                       with colours exchanged by legend character
//
// "#" starts a comment on legend and command lines (never inside pixel rows).

#include <filesystem>
#include <map>
#include <string>

#include "tools/make_data/palette_table.h"
#include "tools/make_data/sprite.h"

namespace vostek::data {

using SpriteSet = std::map<std::string, Sprite, std::less<>>;

// Adds the sprites of one art file to `sprites`; ArtError with file and line on
// anything malformed.
void LoadTextArt(const std::filesystem::path& file, const PaletteTable& palette, SpriteSet& sprites);

// The sprite of that name; ArtError when there is none.
const Sprite& Find(const SpriteSet& sprites, std::string_view name);

}  // namespace vostek::data
