// Where one frame differs from the one before inside an area, as bands of
// changed rows.

#include "backends/pixels/changed_bands.h"

#include <algorithm>
#include <cstring>

namespace vostek {

// Compares two frames row by row inside given areas and reports the changed rows as rectangles.
// ChangedBands does this for one area and only reads the frames; TakeChangedBands runs it for each
// part and copies the bands found into `shown`, which is thus ready for the next comparison. No
// frame height is passed, so the caller must keep the areas within the last row.
std::size_t ChangedBands(const std::uint32_t* before, const std::uint32_t* after, int stride, PixelRect area,
                         std::span<PixelRect> out) {
  if (out.empty() || area.Empty() || area.x < 0 || area.y < 0 || area.x + area.w > stride) {
    return 0;
  }
  const auto w = static_cast<std::size_t>(area.w);
  std::size_t count = 0;
  bool open = false;  // the last band reaches the row above
  for (int y = area.y; y < area.y + area.h; ++y) {
    const std::size_t start =
        static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(area.x);
    const std::uint32_t* a = before + start;
    const std::uint32_t* b = after + start;
    if (std::memcmp(a, b, w * sizeof(std::uint32_t)) == 0) {
      open = false;
      continue;
    }
    // The row is known to differ, so both scans stop at a changed pixel without a bounds check.
    int first = 0;
    while (a[first] == b[first]) ++first;
    int last = area.w - 1;
    while (a[last] == b[last]) --last;
    first += area.x, last += area.x;
    if (open || count == out.size()) {  // a full list's last band takes in every later change
      PixelRect& band = out[count - 1];
      // Taken before band.x moves, as it needs the old left edge: columns 10 to 14 joined with 8
      // to 12 give x = 8, w = 7.
      const int right = std::max(band.x + band.w - 1, last);
      band.x = std::min(band.x, first);
      band.w = right - band.x + 1;
      band.h = y - band.y + 1;
    } else {
      out[count++] = PixelRect{first, y, last - first + 1, 1};
    }
    open = true;
  }
  return count;
}

std::span<const PixelRect> TakeChangedBands(std::uint32_t* shown, const std::uint32_t* next, int stride,
                                            std::span<const PixelRect> parts, std::span<PixelRect> out,
                                            std::size_t bandsPerPart) {
  std::size_t taken = 0;
  for (const PixelRect& part : parts) {
    // For several parts to have their full share, `out` needs parts.size() * bandsPerPart places:
    // 3 parts of 4 bands need 12.
    const std::size_t room = parts.size() == 1 ? out.size() : std::min(bandsPerPart, out.size() - taken);
    const std::size_t n = ChangedBands(shown, next, stride, part, out.subspan(taken, room));
    for (std::size_t i = taken; i < taken + n; ++i) {
      const PixelRect& band = out[i];
      for (int y = band.y; y < band.y + band.h; ++y) {
        const std::size_t first =
            static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(band.x);
        // Copied before the next part is compared, so pixels taken in here no longer count as
        // changed where parts overlap.
        std::copy_n(next + first, band.w, shown + first);
      }
    }
    taken += n;
  }
  return out.first(taken);
}

}  // namespace vostek
