// Which parts of a frame changed since the frame shown last, from the display's
// record of its changes.

#include "backends/pixels/change_tracker.h"

#include <algorithm>
#include <limits>

namespace vostek {

namespace {

// Turns the display's ring of numbered changes into a short list of rectangles to draw again.
// Since compares the frame with what it remembers of the last one, converts each newer change to
// pixels and hands it to Add, which joins it with the parts it touches. The remembered state moves
// on with every call, so a caller must draw what one call reports before making the next; the
// returned span points into the tracker and is overwritten then.
std::int64_t Area(const PixelRect& r) { return static_cast<std::int64_t>(r.w) * r.h; }

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  const int right = std::max(a.x + a.w, b.x + b.w), bottom = std::max(a.y + a.h, b.y + b.h);
  return {left, top, right - left, bottom - top};
}

// Overlapping or side by side: joined, they cover little that neither does.
bool Touch(const PixelRect& a, const PixelRect& b) {
  // The <= makes shared edges and corners count: x = 0, w = 8 touches x = 8.
  return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

}  // namespace

std::span<const PixelRect> ChangeTracker::Since(const FrameView& frame, bool& all) {
  const RenderSize size = FrameSize(frame);
  const std::uint64_t shown = version_;
  // The test for a version that went back comes before the subtraction, which is unsigned and
  // would wrap.
  const bool fresh = frame.changes == nullptr || frame.changes != record_ || frame.mode != mode_ ||
                     size.width != size_.width || size.height != size_.height || frame.version < shown ||
                     frame.version - shown > kChangeRecordSize;
  record_ = frame.changes;
  version_ = frame.version;
  mode_ = frame.mode;
  size_ = size;
  count_ = 0;
  all = fresh;
  if (fresh || size.width <= 0 || size.height <= 0) {
    return {};
  }
  // Text-mode areas are in cells.
  const bool text = frame.mode == DisplayMode::TextMode && frame.columns > 0 && frame.rows > 0;
  const std::int64_t cellW = text ? size.width / frame.columns : 1;
  const std::int64_t cellH = text ? size.height / frame.rows : 1;
  // An unchanged version skips the loop, giving no parts with `all` false.
  for (std::uint64_t v = shown + 1; v <= frame.version; ++v) {
    const ChangedArea& a = frame.changes[v % kChangeRecordSize];
    const auto clampX = [&](std::int64_t x) { return static_cast<int>(std::clamp<std::int64_t>(x, 0, size.width)); };
    const auto clampY = [&](std::int64_t y) { return static_cast<int>(std::clamp<std::int64_t>(y, 0, size.height)); };
    // The products are 64-bit and are clamped to the frame before they are narrowed to int.
    const int left = clampX(a.x * cellW), right = clampX((static_cast<std::int64_t>(a.x) + a.w) * cellW);
    const int top = clampY(a.y * cellH), bottom = clampY((static_cast<std::int64_t>(a.y) + a.h) * cellH);
    if (left >= right || top >= bottom) {
      continue;
    }
    if (left == 0 && top == 0 && right == size.width && bottom == size.height) {
      all = true;
      count_ = 0;
      return {};
    }
    Add(PixelRect{left, top, right - left, bottom - top});
  }
  return std::span<const PixelRect>(parts_.data(), count_);
}

// Keeps the parts from touching one another. Every repeat of the loop follows the removal of a
// part, so it ends at the latest when none is left.
void ChangeTracker::Add(PixelRect r) {
  for (;;) {
    bool joined = false;
    for (std::size_t i = 0; i < count_; ++i) {
      if (Touch(parts_[i], r)) {
        r = Union(parts_[i], r);
        // The last part fills the gap, so the parts are in no particular order.
        parts_[i] = parts_[--count_];
        joined = true;
        break;
      }
    }
    if (joined) {
      continue;  // the larger rectangle may now touch another
    }
    if (count_ < parts_.size()) {
      parts_[count_++] = r;
      return;
    }
    // Full: joined to the part whose rectangle grows least by it.
    std::size_t best = 0;
    std::int64_t bestGrowth = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i < count_; ++i) {
      // Growth is the area that the union adds to the part: 8x16 at x = 0 joined with 8x16 at x =
      // 24 gives 512 - 128 = 384.
      const std::int64_t growth = Area(Union(parts_[i], r)) - Area(parts_[i]);
      if (growth < bestGrowth) {
        best = i, bestGrowth = growth;
      }
    }
    // The union is not stored here but goes round again, as it may touch other parts; there is now
    // room for it.
    r = Union(parts_[best], r);
    parts_[best] = parts_[--count_];
  }
}

}  // namespace vostek
