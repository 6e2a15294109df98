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

}  // namespace vostek
