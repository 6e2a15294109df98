// The title picture drawn by code and reduced to the title palette.
#include "tools/make_data/title_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string_view>
#include <vector>

#include "platform/font.h"
#include "tools/make_data/quantize.h"
#include "tools/make_data/title_canvas.h"
#include "tools/make_data/title_logo.h"

namespace vostek::data {
namespace {

using namespace title;  // the canvas and the logo

const Rgb kWarmWhite{1.0, 0.93, 0.7};
// Picked by index: the wheel's rim and the tents rely on entry 0 being the yellow one, and the rim
// alternates it with entry 2, the light blue.
const std::array<Rgb, 5> kBulbColours = {
    {{1.0, 0.85, 0.3}, {1.0, 0.35, 0.3}, {0.45, 0.9, 1.0}, {0.6, 1.0, 0.45}, {1.0, 0.5, 0.9}}};

// Must run first, because it assigns each pixel of the canvas outright, where later steps mostly
// blend or add to what is there.
void Sky(Canvas& c) {
  const Rgb top{0.02, 0.015, 0.09}, middle{0.09, 0.03, 0.2}, horizon{0.42, 0.1, 0.3};
  for (int y = 0; y < kHeight; ++y) {
    const double t = y / 160.0;
    // The blend changes pair at t = 0.55, which is row 88, and reaches the full horizon colour at
    // row 160; min() holds it there for the rows below.
    const Rgb row = t < 0.55 ? Mix(top, middle, t / 0.55) : Mix(middle, horizon, std::min(1.0, (t - 0.55) / 0.45));
    for (int x = 0; x < kWidth; ++x) c.At(x, y) = row;
  }
  Sequence random;
  for (int i = 0; i < 170; ++i) {
    // The exponent crowds the stars towards the top: a draw of 0.5 gives row 46 instead of 70.
    // Each star takes three draws in a fixed order, so an extra draw would move all the stars
    // after it.
    const double x = random.Next() * kWidth, y = std::pow(random.Next(), 1.6) * 140;
    const double b = 0.25 + 0.75 * random.Next() * (1 - y / 170);
    c.Add(static_cast<int>(x), static_cast<int>(y), {0.8, 0.85, 1.0}, b);
    // Height dims b, so only stars above about row 45 can pass 0.8 and get the four-armed sparkle.
    // An arm may fall outside the canvas, where Add drops it.
    if (b > 0.8) {
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        c.Add(static_cast<int>(x) + dx, static_cast<int>(y) + dy, {0.6, 0.7, 1.0}, 0.35);
      }
    }
  }
  // The moon, with a soft halo and a few darker seas.
  c.Glow(288, 26, 30, {0.35, 0.3, 0.5}, 0.35);
  // Centre x, centre y and radius of each sea, in canvas pixels.
  constexpr double kSeas[][3] = {{284.5, 22.5, 3.2}, {292.0, 29.0, 2.6}, {286.0, 31.0, 1.8}, {293.0, 21.0, 1.5}};
  for (int y = 10; y < 42; ++y) {
    for (int x = 272; x < 304; ++x) {
      const double d = std::hypot(x + 0.5 - 288, y + 0.5 - 26);
      Rgb moon{0.97, 0.94, 0.82};
      for (const auto& sea : kSeas) {
        if (std::hypot(x + 0.5 - sea[0], y + 0.5 - sea[1]) < sea[2]) moon = {0.82, 0.8, 0.72};
      }
      // Shaded towards the lower right.
      moon = Scale(moon, 1.0 - 0.012 * std::max(0.0, (x - 288) + (y - 26) + 4.0));
      // Full cover up to 10.5 pixels from the centre and none from 11.5 on, which gives a smooth
      // edge and hides the stars behind the disc.
      c.Blend(x, y, moon, std::clamp(11.5 - d, 0.0, 1.0));
    }
  }
}

void FerrisWheel(Canvas& c) {
  const Point hub{242, 112};
  const double radius = 58;
  const Rgb steel{0.22, 0.16, 0.32};
  // Legs down to the ground.
  for (double side : {-1.0, 1.0}) {
    c.Line(hub, {hub.x + side * 36, 188}, 3.0, steel);
    // At row 150 a leg is halfway down, so 18 of its 36 pixels out. Each half of the brace runs 4
    // pixels past the centre, and the two overlap into one bar.
    c.Line({hub.x + side * 18, 150}, {hub.x - side * 4, 150}, 1.5, steel);
  }
  for (int i = 0; i < 16; ++i) {
    const double a = i * kPi / 8;
    c.Line(hub, {hub.x + radius * std::cos(a), hub.y + radius * std::sin(a)}, 1.0, Scale(steel, 1.3));
  }
  // Each ring is 240 short chords, about 1.5 pixels long on the outer one, so the corners don't
  // show. Drawn after the spokes to cover their ends.
  for (int i = 0; i < 240; ++i) {
    const double a0 = i * 2 * kPi / 240, a1 = (i + 1) * 2 * kPi / 240;
    for (double r : {radius, radius - 5}) {
      c.Line({hub.x + r * std::cos(a0), hub.y + r * std::sin(a0)}, {hub.x + r * std::cos(a1), hub.y + r * std::sin(a1)},
             1.6, Scale(steel, 1.5));
    }
  }
  // Gondolas hanging from the rim, each a different colour.
  for (int i = 0; i < 8; ++i) {
    // The eighth-turn steps start a sixteenth of a turn in, so the gondolas hang from every second
    // spoke and none sits at the very top.
    const double a = i * kPi / 4 + kPi / 8;
    const Point p{hub.x + radius * std::cos(a), hub.y + radius * std::sin(a)};
    const Rgb colour = Scale(kBulbColours[static_cast<std::size_t>(i % 5)], 0.75);
    c.Line(p, {p.x, p.y + 5}, 1.0, steel);
    for (int y = 0; y < 7; ++y) {
      for (int x = -5; x <= 5; ++x) {
        const double round = (y == 6 && std::abs(x) == 5) ? 0.3 : 1.0;
        c.Blend(static_cast<int>(p.x) + x, static_cast<int>(p.y) + 5 + y, Scale(colour, 0.7 + 0.3 * (y < 3)), round);
      }
    }
    c.Glow(p.x, p.y + 7, 9, colour, 0.2);
  }
  // Bulbs round the rim.
  for (int i = 0; i < 32; ++i) {
    const double a = i * kPi / 16;
    // Radius 55.5 lies midway between the rings at 58 and 53.
    c.Bulb(hub.x + (radius - 2.5) * std::cos(a), hub.y + (radius - 2.5) * std::sin(a),
           kBulbColours[static_cast<std::size_t>(i % 2 == 0 ? 0 : 2)], 0.7);
  }
  c.Glow(hub.x, hub.y, 8, kWarmWhite, 0.6);
  c.Bulb(hub.x, hub.y, kWarmWhite, 1.2);
}

// A circus tent, red and white stripes, lit from within.
void Tent(Canvas& c, double cx, double base, double halfWidth, double height, double brightness) {
  // The roof takes the upper 55% of the height. For the first tent, base 184 and height 62 put the
  // apex at 122 and the eaves at 156.1.
  const double eaves = base - height * 0.45, apex = base - height;
  for (int y = static_cast<int>(apex); y < static_cast<int>(base); ++y) {
    for (int x = static_cast<int>(cx - halfWidth - 2); x <= static_cast<int>(cx + halfWidth + 2); ++x) {
      const double px = x + 0.5, py = y + 0.5;
      double half;
      if (py < eaves) {
        // The callers' apexes are whole numbers, so the first pixel centre is half a pixel below
        // and t stays positive, as pow needs with a fractional exponent.
        const double t = (py - apex) / (eaves - apex);
        half = halfWidth * std::pow(t, 1.3);
      } else {
        half = halfWidth * 0.9;
      }
      // Position across the tent, -1 to 1 at this row's width, so the roof stripes narrow towards
      // the apex. The 0.5 floor keeps the division sound where the roof is almost a point.
      const double u = (px - cx) / std::max(half, 0.5);
      if (std::abs(u) > 1) continue;
      const int stripe = static_cast<int>(std::floor((u + 1) * (py < eaves ? 5 : 6)));
      const Rgb canvas = stripe % 2 == 0 ? Rgb{0.85, 0.12, 0.14} : Rgb{0.95, 0.9, 0.8};
      const double light =
          brightness * (1 - 0.6 * u * u) * (py < eaves ? 1.0 : 0.85 - 0.3 * (py - eaves) / (base - eaves));
      Rgb colour = Scale(canvas, light);
      // The door: an arch of warm light from within, brightest low down.
      const double doorHalf = halfWidth * 0.22, doorTop = base - height * 0.36;
      const double arch = (py - doorTop) / doorHalf;
      // The top of the door is a half circle: at arch 0.5 it is 0.87 of doorHalf wide, from arch 1
      // down the sides are straight. max() covers rows above the door, where the product is
      // negative.
      const double doorEdge = arch >= 1 ? doorHalf : doorHalf * std::sqrt(std::max(0.0, arch * (2 - arch)));
      if (py > doorTop && std::abs(px - cx) < doorEdge) {
        const double low = (py - doorTop) / (base - doorTop);
        colour = Scale(Mix({0.85, 0.45, 0.12}, {1.0, 0.8, 0.4}, low), brightness * 1.1);
      }
      c.Blend(x, y, colour, std::clamp(half - std::abs(px - cx) + 0.5, 0.0, 1.0));
    }
  }
  // Scalloped hem and bulbs along it.
  for (double x = cx - halfWidth; x <= cx + halfWidth; x += 6) c.Bulb(x, eaves + 1, kBulbColours[0], 0.55 * brightness);
  c.Line({cx, apex - 8}, {cx, apex + 1}, 1.0, {0.4, 0.3, 0.2});
  for (int i = 0; i < 7; ++i)
    c.Line({cx + 1, apex - 8 + i * 0.5}, {cx + 9 - i, apex - 6 + i * 0.3}, 1.0, {0.9, 0.2, 0.2});
}

void Fairground(Canvas& c) {
  // Ground: dark grass with a path of light.
  for (int y = 176; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double t = (y - 176) / 24.0;
      // Overwrites rather than blends, so the feet of the wheel's legs, which reach row 188,
      // vanish behind the ground. The wheel therefore has to be drawn before this.
      c.At(x, y) = Mix({0.05, 0.05, 0.12}, {0.02, 0.02, 0.05}, t);
    }
  }
  Tent(c, 58, 184, 44, 62, 0.9);
  Tent(c, 150, 186, 26, 40, 0.65);
  Tent(c, 300, 187, 30, 44, 0.6);
  // Lamp posts along the path.
  for (double x : {18.0, 112.0, 196.0, 290.0}) {
    c.Line({x, 190}, {x, 160}, 1.4, {0.12, 0.1, 0.16});
    c.Bulb(x, 158, kWarmWhite, 1.1);
  }
}

// Strings of bulbs hanging across the top of the picture.
void Garland(Canvas& c) {
  auto sag = [](double x, double x0, double x1, double y0, double depth) {
    // A parabola that is 0 at both ends and 1 at the middle, so the first span hangs from row 6 to
    // row 32 at x = 75.
    const double t = (x - x0) / (x1 - x0);
    return y0 + depth * 4 * t * (1 - t);
  };
  const double spans[][4] = {{-10, 160, 6, 26}, {160, 330, 6, 26}};
  // Not reset between spans: the first hangs 13 bulbs, so the second carries on with colour 3.
  int n = 0;
  for (const auto& s : spans) {
    for (double x = s[0]; x < s[1]; x += 1.0) {
      c.Line({x, sag(x, s[0], s[1], s[2], s[3])}, {x + 1, sag(x + 1, s[0], s[1], s[2], s[3])}, 1.0, {0.08, 0.06, 0.1});
    }
    for (double x = s[0] + 9; x < s[1] - 4; x += 12.5) {
      c.Bulb(x, sag(x, s[0], s[1], s[2], s[3]) + 2.5, kBulbColours[static_cast<std::size_t>(n++ % 5)], 0.85);
    }
  }
}

// Text in the PC's 8x16 ROM font, with a dark shadow; `scale` doubles pixels.
void Text(Canvas& c, std::string_view text, int left, int top, const Rgb& colour, int scale = 1) {
  // The shadow of the whole text goes down first, so no letter's shadow darkens its neighbour.
  for (int pass = 0; pass < 2; ++pass) {
    const int offset = pass == 0 ? 1 : 0;
    const Rgb ink = pass == 0 ? Rgb{0.05, 0.0, 0.05} : colour;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // The cast matters where char is signed: 0x86 would otherwise be a negative index.
      const auto& glyph = kFont8x16[static_cast<std::uint8_t>(text[i])];
      for (int row = 0; row < 16; ++row) {
        for (int col = 0; col < 8; ++col) {
          if (!(glyph[static_cast<std::size_t>(row)] & (0x80 >> col))) continue;
          for (int sy = 0; sy < scale; ++sy) {
            for (int sx = 0; sx < scale; ++sx) {
              c.Blend(left + (static_cast<int>(i) * 8 + col) * scale + sx + offset, top + row * scale + sy + offset,
                      ink, 1.0);
            }
          }
        }
      }
    }
  }
}

// A red ribbon with folded ends behind the edition line.
void Ribbon(Canvas& c, int left, int right, int top, int height) {
  const Rgb red{0.75, 0.08, 0.12}, dark{0.38, 0.03, 0.07};
  for (int y = top; y < top + height; ++y) {
    const double t = static_cast<double>(y - top) / height;
    for (int x = left - 14; x <= right + 14; ++x) {
      const bool end = x < left || x > right;
      const int into = x < left ? left - x : x - right;
      if (end) {
        // Swallow-tailed ends, set lower and darker.
        const int yy = y - 4;
        if (yy < top || yy >= top + height) continue;
        // 0 at the middle row of the tail and 1 at its top, so the tail is 8 pixels long in the
        // middle and 14 at the top, which cuts the notch.
        const double notch = std::abs((yy - top) - height / 2.0) / (height / 2.0);
        if (into > 14 - 6 * (1 - notch)) continue;
        c.Blend(x, y + 0, dark, 1.0);
      } else {
        c.Blend(x, y, Scale(red, 1.1 - 0.4 * t), 1.0);
      }
    }
  }
  for (int x = left; x <= right; ++x) {
    c.Blend(x, top, {1.0, 0.8, 0.3}, 1.0);
    c.Blend(x, top + height - 1, {0.8, 0.5, 0.15}, 1.0);
  }
}

}  // namespace

// Paints back to front, so the order of the calls decides what covers what; the prompt comes last
// because it lies over the ground and the middle tent.
TitlePicture MakeTitle() {
  Canvas canvas;
  Sky(canvas);
  FerrisWheel(canvas);
  Fairground(canvas);
  Garland(canvas);
  const Logo logo("VOSTEK", 30, 46, 36, 46, 9, 5.6);
  logo.Paint(canvas);
  constexpr std::string_view kEdition = "Special Quillvane Edition";
  // 25 characters of 8 pixels make 200, so the text starts at x = 60 and the ribbon's body runs
  // from 52 to 268.
  const int editionWidth = static_cast<int>(kEdition.size()) * 8;
  const int editionLeft = (kWidth - editionWidth) / 2;
  Ribbon(canvas, editionLeft - 8, editionLeft + editionWidth + 8, 106, 20);
  Text(canvas, kEdition, editionLeft, 108, {1.0, 0.95, 0.8});
  // One byte per character, as Text indexes the font by byte and the centring counts bytes. The
  // space after \x86 also ends the hex escape.
  constexpr std::string_view kPrompt = "Tryk p\x86 ENTER";
  Text(canvas, kPrompt, (kWidth - static_cast<int>(kPrompt.size()) * 8) / 2, 181, {0.75, 0.95, 1.0});

  // Reduced only once all light is added: Add doesn't clamp, so overlapping glows may have pushed
  // channels above 1 by now.
  Quantized q = Quantize(canvas.Take(), kTitleColours);
  q.palette.resize(kTitleColours);  // a picture of fewer colours leaves the rest black
  return {q.indices, q.palette};
}

}  // namespace vostek::data
