#pragma once
// The picture a host shows while it draws something of its own over the game's:
// the frame at its native size enlarged to about 640 pixels wide, dimmed under
// the help card, with the card, the paused mark, the cue that the game waits for
// Enter, the first rounds' rat cue and the close hint drawn in the 8x16 ROM
// font. The game's display is only read.

#include <cstdint>
#include <span>
#include <vector>

#include "backends/overlay/help_text.h"
#include "backends/pixels/render.h"
#include "platform/host/frame.h"
#include "platform/host/host.h"

namespace vostek {

// The size of the composed picture for a frame: its native size times the whole
// number that makes it at least 640 wide (640x400 for the 320x200 screen); for
// no frame at all 640x400.
RenderSize OverlayPictureSize(const FrameView* frame);

// Draws the composed picture into `out` (resized to OverlayPictureSize), row
// after row. `frame` may be null (nothing shown yet): the picture is then black.
void ComposeOverlayPicture(const FrameView* frame, const HostOverlay& overlay, HelpLanguage language,
                           std::vector<std::uint32_t>& out);

// Where the parts are drawn, for the tests: the card, the paused mark, the
// Enter cue, the rat cues and the close hint, in composed-picture pixels, for a
// picture of `size`.
struct OverlayPlaces {
  PixelRect card, paused, cue, ratLeft, ratRight, closeHint;
};
OverlayPlaces OverlayPlacesFor(RenderSize size, HelpLanguage language);

}  // namespace vostek
