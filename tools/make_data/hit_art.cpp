// The hit sprites drawn by code.
#include "tools/make_data/hit_art.h"

#include <cmath>
#include <numbers>

namespace vostek::data {
namespace {

struct Burst {
  int width, height;
  int points;    // spikes of the star
  double turn;   // rotation of the spikes, in turns
  double inner;  // radius between spikes, as a share of the full radius
};

Sprite PaintBurst(const PaletteTable& p, const Burst& b) {
  Sprite s(b.width, b.height, 0);
  const double cx = b.width / 2.0, cy = b.height / 2.0;
  const double rx = b.width / 2.0, ry = b.height / 2.0;
  // From the white-hot middle out to red tips.
  const int rings[] = {p.Index("white"),    p.Index("bulb_on"),  p.Ramp("gold", 8),
                       p.Ramp("orange", 6), p.Ramp("orange", 4), p.Ramp("red", 7)};
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      const double r = std::hypot(dx, dy);
      const double angle = std::atan2(dy, dx) + 2 * std::numbers::pi * b.turn;
      const double spike = std::pow(std::abs(std::cos(angle * b.points / 2.0)), 3.0);
      const double edge = b.inner + (1.0 - b.inner) * spike;
      if (r > edge) continue;
      const double depth = r / edge;
      const int ring = depth < 0.3 ? 0 : depth < 0.5 ? 1 : depth < 0.66 ? 2 : depth < 0.8 ? 3 : depth < 0.92 ? 4 : 5;
      s.At(x, y) = static_cast<std::uint8_t>(rings[ring]);
    }
  }
  return s;
}

}  // namespace

void MakeHitSprites(const PaletteTable& palette, SpriteSet& sprites) {
  Sprite upper = PaintBurst(palette, {34, 23, 9, 0.03, 0.42});
  // Sparks thrown clear of the burst.
  const int spark = palette.Index("bulb_on");
  for (auto [x, y] : {std::pair{2, 3}, {31, 2}, {1, 18}, {32, 19}, {16, 0}, {17, 22}}) upper.Set(x, y, spark);
  sprites["upper_hit"] = upper;
  sprites["ground_hit"] = PaintBurst(palette, {14, 10, 7, 0.11, 0.45});
}

}  // namespace vostek::data
