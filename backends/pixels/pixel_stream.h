#pragma once
// Copying pixels into memory that another process reads next, such as a window
// surface shared with the X server.

#include <cstddef>
#include <cstdint>

namespace vostek {

// Copies `count` pixels from `from` to `to` (which must not overlap). Whole
// cache lines of `to` are written past the cache where the processor can: this
// process never reads them again, and a line that the X server read last needs
// no fetching before it is overwritten. Call FinishStreaming before the memory
// is handed on.
void StreamPixels(std::uint32_t* to, const std::uint32_t* from, std::size_t count);
// Makes the pixels streamed so far visible to every reader.
void FinishStreaming();

}  // namespace vostek
