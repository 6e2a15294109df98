// The gun's seven aims drawn by code.
#include "tools/make_data/gun_art.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vostek::data {
namespace {

struct Point {
  double x, y;
};

// Screen geometry of one aim: the sprite's rectangle (its place in the GunTable
// and its size) and the centre of the muzzle, next to that aim's flash.
struct GunAim {
  int x, y, width, height;
  Point muzzle;
};
constexpr GunAim kGunAims[] = {
    {137, 171, 38, 22, {139.0, 175.0}},  // 1: low left, flash at (132, 173)
    {143, 162, 28, 31, {145.0, 163.6}},  // 2: flash at (139, 158)
    {150, 162, 19, 31, {151.0, 163.6}},  // 3: flash at (148, 158)
    {150, 163, 16, 30, {157.5, 164.6}},  // 4: straight up, flash at (155, 158)
    {150, 162, 19, 31, {166.5, 163.6}},  // 5: flash at (167, 158)
    {150, 162, 28, 31, {176.0, 163.6}},  // 6: flash at (177, 158)
    {148, 171, 38, 22, {184.0, 175.0}},  // 7: low right, flash at (186, 173)
};

// The swivel: the same screen place in every aim, so that turning looks like turning.
constexpr Point kPivot{157.5, 186.0};
constexpr double kMountLeft = 150, kMountRight = 165, kPlinthTop = 190;

// Light comes from the upper left.
constexpr Point kLight{-0.6, -0.8};

double DistanceToSegment(Point p, Point a, Point b, double& along, double& across) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  const double ux = dx / length, uy = dy / length;
  const double px = p.x - a.x, py = p.y - a.y;
  along = std::clamp(px * ux + py * uy, 0.0, length);
  across = px * -uy + py * ux;  // signed, across the segment
  const double cx = a.x + ux * along, cy = a.y + uy * along;
  return std::hypot(p.x - cx, p.y - cy);
}

class GunPainter {
 public:
  GunPainter(const PaletteTable& palette, const GunAim& aim)
      : palette_(palette), aim_(aim), sprite_(aim.width, aim.height) {}

  Sprite Paint() {
    const Point muzzle = aim_.muzzle;
    const double dx = muzzle.x - kPivot.x, dy = muzzle.y - kPivot.y;
    const double length = std::hypot(dx, dy);
    const Point stockEnd{kPivot.x + dx * 8.5 / length, kPivot.y + dy * 8.5 / length};
    const Point ringStart{muzzle.x - dx * 2.6 / length, muzzle.y - dy * 2.6 / length};
    const Point bandFrom{kPivot.x + dx * 10.0 / length, kPivot.y + dy * 10.0 / length};
    const Point bandTo{kPivot.x + dx * 11.2 / length, kPivot.y + dy * 11.2 / length};
    // Which side of the barrel faces the light.
    const double lightSide = (-dy * kLight.x + dx * kLight.y) / length > 0 ? 1.0 : -1.0;

    ForEachPixel([&](int sx, int sy, Point p) {
      // Mount: a brass dome on a plinth standing on the counter.
      if (p.y >= kPlinthTop && p.x >= kMountLeft && p.x <= kMountRight) {
        Put(sx, sy, palette_.Ramp("gold", p.y < kPlinthTop + 1 ? 6 : 3));
        if (p.x < kMountLeft + 1 || p.x > kMountRight - 1) Put(sx, sy, palette_.Ramp("gold", 1));
      }
      const double ex = (p.x - kPivot.x) / 7.4, ey = (p.y - kPlinthTop) / 7.6;
      if (p.y < kPlinthTop && ex * ex + ey * ey <= 1.0) {
        const double lit = -(ex * kLight.x + ey * kLight.y);  // sphere-like shading
        Put(sx, sy, palette_.Ramp("gold", static_cast<int>(std::lround(4.5 + 4.5 * lit))));
      }
    });
    // Barrel, then the stock over its back end, then the muzzle ring and the bead.
    Capsule(kPivot, muzzle, 1.75, 1.6, "steel", 3, 11, lightSide);
    Capsule(ringStart, muzzle, 2.1, 2.1, "steel", 4, 11, lightSide);
    Capsule(bandFrom, bandTo, 2.0, 2.0, "gold", 3, 9, lightSide);
    Capsule(kPivot, stockEnd, 3.6, 2.3, "wood", 1, 7, lightSide);
    ForEachPixel([&](int sx, int sy, Point p) {
      // The swivel's bolt.
      if (std::hypot(p.x - kPivot.x, p.y - kPivot.y) <= 0.8) Put(sx, sy, palette_.Ramp("gold", 9));
    });
    return sprite_;
  }

 private:
  template <typename F>
  void ForEachPixel(F f) {
    for (int sy = 0; sy < aim_.height; ++sy) {
      for (int sx = 0; sx < aim_.width; ++sx) f(sx, sy, Point{aim_.x + sx + 0.5, aim_.y + sy + 0.5});
    }
  }
  void Put(int sx, int sy, int index) { sprite_.At(sx, sy) = static_cast<std::uint8_t>(index); }

  // A round-ended bar from radius ra at a to rb at b, shaded across its width
  // from `dark` to `light`.
  void Capsule(Point a, Point b, double ra, double rb, const char* ramp, int dark, int light, double lightSide) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    ForEachPixel([&](int sx, int sy, Point p) {
      double along = 0, across = 0;
      const double d = DistanceToSegment(p, a, b, along, across);
      const double radius = ra + (rb - ra) * along / length;
      if (d > radius) return;
      const double t = std::clamp(0.5 + 0.5 * lightSide * across / radius, 0.0, 1.0);
      Put(sx, sy, palette_.Ramp(ramp, static_cast<int>(std::lround(dark + (light - dark) * t))));
    });
  }

  const PaletteTable& palette_;
  const GunAim& aim_;
  Sprite sprite_;
};

}  // namespace

void MakeGunSprites(const PaletteTable& palette, SpriteSet& sprites) {
  for (int aim = 1; aim <= 7; ++aim) {
    const GunAim& g = kGunAims[aim - 1];
    sprites["gun_aim" + std::to_string(aim)] = GunPainter(palette, g).Paint();
  }
}

}  // namespace vostek::data
