#pragma once
// The title picture, drawn by code in full colour and then reduced to the title
// palette: the fairground at night with a lit Ferris wheel and tents under a
// garland of bulbs, and the name "Vostek" in big fairground letters.

#include <vector>

#include "tools/make_data/palette_table.h"
#include "tools/make_data/sprite.h"

namespace vostek::data {

inline constexpr int kTitleColours = 233;  // palette entries 0 to 232

struct TitlePicture {
  Sprite picture;                // 320 x 200, indices below kTitleColours
  std::vector<Colour6> palette;  // kTitleColours entries, darkest first
};

TitlePicture MakeTitle();

}  // namespace vostek::data
