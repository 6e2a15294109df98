#pragma once
// Where one frame differs from the one before inside an area, as bands of
// changed rows.

#include <cstddef>
#include <cstdint>
#include <span>

#include "backends/pixels/pixel_rect.h"

namespace vostek {

// Where frame `after` differs from frame `before` inside `area` (both frames
// rows of `stride` pixels; the area within them): bands of consecutive changed
// rows, each as wide as the changed columns of its rows together. Writes at
// most out.size() bands (the last one then reaches to the last changed row)
// and returns how many.
std::size_t ChangedBands(const std::uint32_t* before, const std::uint32_t* after, int stride, PixelRect area,
                         std::span<PixelRect> out);

// The parts a display names, narrowed to the bands whose pixels in `next`
// really differ from `shown` (games often draw the same thing again in the
// same place); `shown` then takes those bands in. A single part may use all of
// `out`, several at most `bandsPerPart` each. Returns the bands, in `out`.
std::span<const PixelRect> TakeChangedBands(std::uint32_t* shown, const std::uint32_t* next, int stride,
                                            std::span<const PixelRect> parts, std::span<PixelRect> out,
                                            std::size_t bandsPerPart);

}  // namespace vostek
