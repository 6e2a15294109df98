// The round's still scenery drawn by code.
#include "tools/make_data/scenery_art.h"

#include <algorithm>
#include <cmath>

namespace vostek::data {
namespace {

constexpr int kBoothWidth = 92, kBoothHeight = 80;
constexpr double kCentre = 46.0;                // the tent is symmetric about x = 46
constexpr int kSignX = 38, kSignY = 29;         // where the decoration is drawn on it
constexpr double kApexY = 8.5, kEavesY = 31.0;  // roof
constexpr double kRoofHalfWidth = 44.5;
constexpr double kWallTop = 35.0, kWallBottom = 76.0, kWallHalfWidth = 40.0;
constexpr double kDoorHalfWidth = 11.5, kDoorTop = 43.0, kDoorArch = 7.0;

int Level(double v, int n) { return std::clamp(static_cast<int>(std::lround(v * (n - 1))), 0, n - 1); }

// Half the roof's width at height y: narrow near the apex and flaring out at the
// eaves, as canvas sags between its pole and its edge.
double RoofHalfWidth(double y) {
  const double t = std::clamp((y - kApexY) / (kEavesY - kApexY), 0.0, 1.0);
  return kRoofHalfWidth * std::pow(t, 1.35);
}

class BoothPainter {
 public:
  explicit BoothPainter(const PaletteTable& palette) : p_(palette), s_(kBoothWidth, kBoothHeight, 0) {}

  Sprite Paint(const Sprite& sign) {
    Ground();
    Walls();
    Door();
    Roof();
    Valance();
    Flag();
    RoofLights();
    s_.Paste(sign, kSignX, kSignY);
    return s_;
  }

 private:
  void Put(int x, int y, int index) { s_.Set(x, y, index); }
  // Red and cream canvas with light falling off towards the edges of a round shape.
  int Canvas(bool red, double light) {
    return red ? p_.Ramp("red", 2 + Level(light, 8)) : p_.Ramp("cream", Level(light, 8));
  }

  void Ground() {
    for (int y = 74; y < kBoothHeight; ++y) {
      for (int x = 0; x < kBoothWidth; ++x) {
        const double u = (x + 0.5 - kCentre) / 46.0, v = (y + 0.5 - 76.5) / 3.6;
        if (u * u + v * v <= 1.0) Put(x, y, p_.Index(u * u + v * v < 0.55 ? "ink" : "dusk"));
      }
    }
  }

  void Walls() {
    for (int y = static_cast<int>(kWallTop); y < kWallBottom; ++y) {
      const double flare = kWallHalfWidth + (y - kWallTop) * 0.05;
      for (int x = 0; x < kBoothWidth; ++x) {
        const double dx = x + 0.5 - kCentre;
        if (std::abs(dx) > flare) continue;
        const double u = dx / flare;
        const bool red = static_cast<int>(std::floor((dx + 3.5) / 7.0)) % 2 == 0;
        // Round like a drum: bright in the middle, dark at the sides and the bottom.
        const double light =
            std::clamp(1.0 - 0.75 * u * u - 0.25 * (y - kWallTop) / (kWallBottom - kWallTop), 0.0, 1.0);
        Put(x, y, Canvas(red, light * 0.85));
      }
    }
    // The hem along the ground.
    for (int x = 0; x < kBoothWidth; ++x) {
      if (std::abs(x + 0.5 - kCentre) <= kWallHalfWidth + 2.0)
        Put(x, static_cast<int>(kWallBottom) - 1, p_.Ramp("red", 1));
    }
  }

  static bool InDoor(double x, double y) {
    const double dx = std::abs(x - kCentre);
    if (y < kDoorTop || y >= kWallBottom - 1) return false;
    if (y >= kDoorTop + kDoorArch) return dx <= kDoorHalfWidth;
    const double v = (kDoorTop + kDoorArch - y) / kDoorArch;
    return dx <= kDoorHalfWidth * std::sqrt(std::max(0.0, 1.0 - v * v));
  }

  void Door() {
    for (int y = 0; y < kBoothHeight; ++y) {
      for (int x = 0; x < kBoothWidth; ++x) {
        const double cx = x + 0.5, cy = y + 0.5;
        if (!InDoor(cx, cy)) {
          // Gold trim around the opening.
          bool edge = false;
          for (int d = 0; d < 4 && !edge; ++d) {
            const int ox = (d == 0) - (d == 1), oy = (d == 2) - (d == 3);
            edge = InDoor(cx + ox, cy + oy) && cy >= kDoorTop - 1;
          }
          if (edge) Put(x, y, p_.Ramp("gold", 6));
          continue;
        }
        // Warm light inside, brightest low in the middle.
        const double dx = (cx - kCentre) / kDoorHalfWidth, dy = (cy - 64.0) / 22.0;
        const double light = std::clamp(1.05 - 0.55 * dx * dx - 0.7 * dy * dy, 0.0, 1.0);
        Put(x, y, p_.Ramp("glow", Level(light, 8)));
      }
    }
    // A prize shelf with a row of small prizes, and the stall's counter in front.
    const int prizes[] = {p_.Ramp("blue", 6), p_.Ramp("pink", 4), p_.Ramp("green", 6), p_.Ramp("purple", 4)};
    for (int x = 37; x <= 54; ++x) Put(x, 57, p_.Ramp("wood", 3));
    for (int i = 0; i < 4; ++i) {
      const int px = 38 + i * 5;
      Put(px, 56, prizes[i]);
      Put(px + 1, 56, prizes[i]);
      Put(px, 55, prizes[i]);
      Put(px + 1, 55, prizes[i]);
      Put(px, 54, p_.Index("ink"));
      Put(px + 1, 54, p_.Index("ink"));
    }
    for (int y = 67; y < 75; ++y) {
      for (int x = 35; x <= 56; ++x) {
        if (!InDoor(x + 0.5, y + 0.5)) continue;
        Put(x, y, y == 67 ? p_.Ramp("gold", 6) : p_.Ramp("wood", (x + y) % 5 == 0 ? 2 : 4 - (y - 68) / 3));
      }
    }
    // Curtains drawn aside and tied back.
    for (int y = static_cast<int>(kDoorTop); y < 62; ++y) {
      const double reach = 5.5 * (1.0 - (y - kDoorTop) / (62.0 - kDoorTop));
      for (int side : {-1, 1}) {
        for (int i = 0; i < 12; ++i) {
          const double x = kCentre + side * (kDoorHalfWidth - i);
          if (i > reach || !InDoor(x, y + 0.5)) continue;
          Put(static_cast<int>(std::floor(x)), y, p_.Ramp("red", i == static_cast<int>(reach) ? 3 : 6));
        }
      }
    }
    for (int side : {-1, 1}) {
      Put(static_cast<int>(kCentre + side * 11.0 - (side < 0 ? 1 : 0)), 61, p_.Ramp("gold", 8));
      Put(static_cast<int>(kCentre + side * 10.0 - (side < 0 ? 1 : 0)), 61, p_.Ramp("gold", 6));
    }
  }

  void Roof() {
    for (int y = 0; y < static_cast<int>(kEavesY); ++y) {
      const double cy = y + 0.5;
      const double half = RoofHalfWidth(cy);
      for (int x = 0; x < kBoothWidth; ++x) {
        const double dx = x + 0.5 - kCentre;
        if (cy < kApexY || std::abs(dx) > half || half < 0.5) continue;
        const double u = dx / half;
        const bool red = static_cast<int>(std::floor((u + 1.0) * 4.5)) % 2 == 0;
        const double light = std::clamp(1.0 - 0.8 * std::pow(std::abs(u), 1.6) - 0.15 * (cy - kApexY) / 22.0, 0.0, 1.0);
        Put(x, y, Canvas(red, light));
      }
    }
  }

  // Scalloped hem of the roof: half-discs hanging from the eaves, red and gold.
  void Valance() {
    for (int y = static_cast<int>(kEavesY) - 1; y < static_cast<int>(kEavesY) + 5; ++y) {
      for (int x = 0; x < kBoothWidth; ++x) {
        const double dx = x + 0.5 - kCentre;
        if (std::abs(dx) > kRoofHalfWidth) continue;
        const double cell = std::floor((dx + 3.5) / 7.0);
        const double cx = cell * 7.0;
        const double r = (dx - cx) / 3.5;
        const double bottom = kEavesY + 1.0 + 2.8 * std::sqrt(std::max(0.0, 1.0 - r * r));
        if (y + 0.5 > bottom) continue;
        const bool red = static_cast<int>(cell) % 2 == 0;
        if (y == static_cast<int>(kEavesY) - 1) {
          Put(x, y, p_.Ramp("gold", 5));
        } else {
          Put(x, y,
              red ? p_.Ramp("red", 6 - (y - static_cast<int>(kEavesY)) / 2)
                  : p_.Ramp("gold", 6 - (y - static_cast<int>(kEavesY)) / 2));
        }
      }
    }
  }

  void Flag() {
    for (int y = 1; y <= static_cast<int>(kApexY) + 1; ++y) {
      Put(45, y, p_.Ramp("wood", 6));
      Put(46, y, p_.Ramp("wood", 3));
    }
    Put(45, 0, p_.Ramp("gold", 8));
    Put(46, 0, p_.Ramp("gold", 6));
    // A pennant narrowing from the pole, with a ripple along it.
    for (int x = 47; x <= 56; ++x) {
      const double t = (x - 47) / 9.0;
      const double middle = 3.2 + 0.7 * std::sin(t * 5.0);
      const double half = 2.3 * (1.0 - t) + 0.4;
      for (int y = 0; y < 9; ++y) {
        const double d = y + 0.5 - middle;
        if (std::abs(d) <= half) Put(x, y, p_.Ramp("red", d < 0 ? 8 : 5));
      }
    }
  }

  // Bulbs along the roof's edges and its hem.
  void RoofLights() {
    for (int side : {-1, 1}) {
      for (double y = kApexY + 3.0; y < kEavesY; y += 3.3) {
        const double x = kCentre + side * (RoofHalfWidth(y) - 0.8);
        Put(static_cast<int>(std::floor(x)), static_cast<int>(y), p_.Index("bulb_on"));
      }
    }
    for (double dx = 3.5; dx < kRoofHalfWidth; dx += 7.0) {
      for (int side : {-1, 1}) {
        const int x = static_cast<int>(std::floor(kCentre + side * dx));
        Put(x, static_cast<int>(kEavesY) - 1, p_.Index("bulb_on"));
      }
    }
  }

  const PaletteTable& p_;
  Sprite s_;
};

// The counter's front along the bottom edge: a brass rail over red and cream
// stripes, with a dark line where it meets the floor.
Sprite Counter(const PaletteTable& p) {
  Sprite s(320, 7);
  for (int x = 0; x < s.width; ++x) {
    s.At(x, 0) = static_cast<std::uint8_t>(p.Ramp("gold", x % 8 == 3 ? 9 : 7));
    s.At(x, 1) = static_cast<std::uint8_t>(p.Ramp("gold", 4));
    s.At(x, 2) = static_cast<std::uint8_t>(p.Index("ink"));
    for (int y = 3; y < 7; ++y) {
      const bool red = ((x + y) / 5) % 2 == 0;
      const int light = 6 - (y - 3);
      s.At(x, y) = static_cast<std::uint8_t>(red ? p.Ramp("red", light + 1) : p.Ramp("cream", light));
    }
  }
  return s;
}

}  // namespace

void MakeScenery(const PaletteTable& palette, SpriteSet& sprites) {
  sprites["booth"] = BoothPainter(palette).Paint(Find(sprites, "lights_plus"));
  sprites["counter"] = Counter(palette);
}

}  // namespace vostek::data
