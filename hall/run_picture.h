#pragma once
// A run's picture for its page and its previews: the round's last frame as the
// game drew it, each pixel made 2x2 (640x400, sharp), as an indexed PNG.

#include <cstdint>
#include <vector>

#include "hall/confined_replay.h"

namespace vostek::hall {

inline constexpr int kPictureScale = 2;

// The PNG's bytes; empty for a picture that holds no frame.
std::vector<std::uint8_t> PicturePng(const RoundPicture& picture);

}  // namespace vostek::hall
