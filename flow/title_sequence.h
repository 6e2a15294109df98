#pragma once
// The title, shown once at start: the title palette loads under two flashing
// texts, the picture appears in four strips, and the game waits for Enter.

#include "platform/assets.h"
#include "platform/platform.h"

namespace vostek {

void RunTitleSequence(Platform& platform, PictureBuffer& picture);

}  // namespace vostek
