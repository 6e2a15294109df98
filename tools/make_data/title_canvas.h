#pragma once
// The title picture's drawing surface: a 320x200 true-colour canvas with
// blending, colour mixing, a distance to a line segment, and a fixed sequence of
// pseudo-random numbers so that every build draws the same picture.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "tools/make_data/quantize.h"

namespace vostek::data::title {

inline constexpr int kWidth = 320, kHeight = 200;
inline constexpr double kPi = std::numbers::pi;

inline Rgb Mix(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline Rgb Scale(const Rgb& a, double k) { return {a.r * k, a.g * k, a.b * k}; }

struct Point {
  double x, y;
};

inline double SegmentDistance(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  const double t = len2 == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// A fixed sequence of pseudo-random numbers, so the stars are the same every build.
class Sequence {
 public:
  double Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) / 9007199254740992.0;
  }

 private:
  std::uint64_t state_ = 0x5EED1997;
};

class Canvas {
 public:
  Canvas() : pixels_(kWidth * kHeight) {}
  Rgb& At(int x, int y) { return pixels_[static_cast<std::size_t>(y * kWidth + x)]; }
  // Paints `colour` over the pixel with coverage `alpha` (0..1).
  void Blend(int x, int y, const Rgb& colour, double alpha) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || alpha <= 0) return;
    Rgb& p = At(x, y);
    p = Mix(p, colour, std::min(alpha, 1.0));
  }
  void Add(int x, int y, const Rgb& colour, double amount) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || amount <= 0) return;
    Rgb& p = At(x, y);
    p = {p.r + colour.r * amount, p.g + colour.g * amount, p.b + colour.b * amount};
  }
  // A soft round light: a bright core and a halo falling off with distance.
  void Glow(double cx, double cy, double radius, const Rgb& colour, double strength) {
    const int r = static_cast<int>(std::ceil(radius));
    for (int y = static_cast<int>(cy) - r; y <= static_cast<int>(cy) + r; ++y) {
      for (int x = static_cast<int>(cx) - r; x <= static_cast<int>(cx) + r; ++x) {
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
        if (d < 1) Add(x, y, colour, strength * (1 - d) * (1 - d));
      }
    }
  }
  void Bulb(double cx, double cy, const Rgb& colour, double size = 1.0) {
    Glow(cx, cy, 5.5 * size, colour, 0.45);
    for (int y = static_cast<int>(cy) - 2; y <= static_cast<int>(cy) + 2; ++y) {
      for (int x = static_cast<int>(cx) - 2; x <= static_cast<int>(cx) + 2; ++x) {
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        Blend(x, y, Mix(colour, {1, 1, 0.9}, 0.55), std::clamp(0.5 + 0.9 * size - d, 0.0, 1.0));
      }
    }
  }
  // A line of the given width with soft edges.
  void Line(Point a, Point b, double width, const Rgb& colour) {
    const int x0 = static_cast<int>(std::floor(std::min(a.x, b.x) - width - 1));
    const int x1 = static_cast<int>(std::ceil(std::max(a.x, b.x) + width + 1));
    const int y0 = static_cast<int>(std::floor(std::min(a.y, b.y) - width - 1));
    const int y1 = static_cast<int>(std::ceil(std::max(a.y, b.y) + width + 1));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const double d = SegmentDistance({x + 0.5, y + 0.5}, a, b);
        Blend(x, y, colour, std::clamp(width / 2 + 0.5 - d, 0.0, 1.0));
      }
    }
  }
  Picture Take() const { return {kWidth, kHeight, pixels_}; }

 private:
  std::vector<Rgb> pixels_;
};

}  // namespace vostek::data::title
