#pragma once
// A rectangle of pixels, as the scaler and the change tracking pass them on.

namespace vostek {

// A rectangle of pixels: its top-left corner and its size.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

}  // namespace vostek
